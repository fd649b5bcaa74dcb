// The page's parts put together and handed to the program: Module, which
// the program's script, loaded after this one, reads as it starts, with
// Module.qbConsole, the calls the browser backend makes on the page.
'use strict';

(function () {
  const screenBox = document.getElementById('screen-box');
  const stats = window.qbPageStats();
  // The sound listens for the first key before the keys do.
  const sound = window.qbPageSound();
  const canvas = window.qbPageCanvas({
    canvas: document.getElementById('screen'), screenBox, stats,
  });
  const keys = window.qbPageKeys({
    screenBox,
    keysHelp: document.getElementById('keys-help'),
    stats,
    onType: canvas.wakeCursor,
    onIdle: canvas.programWaits,
  });
  const storage = window.qbRecordStorage(() => localStorage);
  const end = window.qbPageEnd(storage);
  end.watchStart();
  // Upright on a phone, the whole screen at once or its legible window.
  const wholeScreen = document.getElementById('whole-screen');
  wholeScreen.addEventListener('click', () => {
    const whole = wholeScreen.getAttribute('aria-pressed') !== 'true';
    wholeScreen.setAttribute('aria-pressed', whole ? 'true' : 'false');
    canvas.showWholeScreen(whole);
  });
  window.qbPageHooks({ canvas, keys, sound, end, stats });

  window.Module = {
    onRuntimeInitialized() {
      const palette = Array.from({ length: 16 },
        (_, color) => '#' + Module._qb_pc_color(color).toString(16).padStart(6, '0'));
      const unicodeOfPc = Array.from({ length: 256 }, (_, code) => Module._qb_unicode_of_pc(code));
      keys.start();
      const textLayer = window.qbTextLayer({
        rowsElement: document.getElementById('screen-text'),
        cursorElement: document.getElementById('screen-cursor'),
        newsElement: document.getElementById('screen-news'),
        unicodeOfPc,
      });
      canvas.start(palette, unicodeOfPc, textLayer);
      const pointer = window.qbPagePointer({
        screenBox,
        cellAt: canvas.cellAt,
        click: keys.click,
        answersAt: (column, row) => Module._qb_click_answers(column, row) !== 0,
        selection: textLayer.selection,
      });
      keys.useTouchKeys(window.qbTouchKeys({
        input: document.getElementById('key-input'),
        panel: document.getElementById('touch-keys'),
        screen: screenBox,
        codesOfKey: keys.codesOfKey,
        codesOfText: keys.codesOfText,
        type: keys.type,
        typeTracked: keys.typeTracked,
        selection: textLayer.selection,
        relayout: canvas.fit,
        answered: pointer.answered,
      }));
      // The canvas may have been fitted already, before there was text to lay out.
      canvas.fit();
      canvas.layoutText();
    },
    onAbort: end.aborted,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    qbConsole: {
      show(screenCells, column, row, borderColor) {
        keys.shown(screenCells, column, row);
        canvas.take(screenCells, column, row, borderColor);
        // Keys still to read will change the screen again: it is drawn with
        // the next frame, not at each of them.
        if (keys.waiting() > 0) canvas.requestFrame();
        else if (canvas.drawNow()) keys.screenDrawn();
      },
      keyWaiting: keys.keyWaiting,
      takeKey: keys.takeKey,
      waitForKey: keys.waitForKey,
      wait: keys.wait,
      bell: sound.bell,
      startTone: sound.startTone,
      stopTone: sound.stopTone,
      ended(code, report) {
        keys.close();
        sound.stopTone();
        end.show(code, report);
      },
    },
    qbRecordFiles: storage,
  };
})();
