// The page's side of the browser console: draws the program's 80x25 screen
// on a canvas (with its text laid over it, screen_text.js), turns keyboard
// events into the PC's key codes (and touches, touch_keys.js), plays the
// speaker through Web Audio and hands the program the browser's storage for
// its record files (record_storage.js).
// The program (uidemo.js) calls the functions of Module.qbConsole and
// Module.qbRecordFiles.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  // The PC's sixteen colours in its order (blue is 1, red 4, brown 6), from
  // the program's own table once it has started.
  let PALETTE = null;
  const CURSOR_BLINK_MS = 114; // the PC's cursor: 8 of its 70 frames a second on, 8 off

  // ---------------------------------------------------------------------------
  // Keys

  // The extended keys in the console's order of them.
  const EXTENDED_KEYS = ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
    'Home', 'ArrowUp', 'PageUp', 'ArrowLeft', 'ArrowRight', 'End', 'ArrowDown', 'PageDown',
    'Insert', 'Delete'];
  // From the program's own tables once it has started: by key name, the
  // scan codes indexed by Shift + 2 Ctrl + 4 Alt; by key position, the scan
  // code of Alt with a letter, a digit, '-' or '='.
  let scanCodes = new Map();
  let altCodes = new Map();

  function buildKeyTables() {
    scanCodes = new Map(EXTENDED_KEYS.map((name, key) => [name,
      Array.from({ length: 8 }, (_, held) =>
        Module._qb_scan_code(key, held & 1, held & 2, held & 4))]));
    const altKeys = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'].map((ch) => ['Key' + ch, ch])
      .concat([...'0123456789'].map((ch) => ['Digit' + ch, ch]), [['Minus', '-'], ['Equal', '=']]);
    altCodes = new Map(altKeys.map(([code, ch]) =>
      [code, Module._qb_alt_scan_code(ch.charCodeAt(0))]));
  }

  // Ctrl with the punctuation keys that make control codes.
  const CTRL_KEYS = { BracketLeft: 27, Backslash: 28, BracketRight: 29 };

  // The PC code of one typed character, or 0 when the PC set lacks it.
  function pcCodeOf(text) {
    const ch = text.codePointAt(0);
    if (ch >= 32 && ch < 127) return ch;
    if (ch < 128) return 0;
    return Module._qb_pc_of_unicode(ch);
  }

  // The key codes a keydown gives, as the terminal build delivers them, or
  // null for a key the PC keyboard has no code for.
  function codesOfKey(e) {
    const extended = scanCodes.get(e.key);
    if (extended) return [0, extended[e.shiftKey + 2 * e.ctrlKey + 4 * e.altKey]];
    switch (e.key) {
      case 'Enter': return e.altKey ? [0, 28] : [13];
      case 'Backspace': return e.altKey ? [0, 14] : [8];
      case 'Tab': return e.shiftKey ? [0, 15] : [9];
      case 'Escape': return [27];
    }
    const letter = /^Key([A-Z])$/.exec(e.code);
    const control = letter ? letter[1].charCodeAt(0) - 64 : 0;   // Ctrl with the letter
    // Ctrl+Alt with a letter reaches a terminal program as Esc and the
    // control code; AltGr, which some systems report as Ctrl+Alt, types
    // its character.
    if (e.ctrlKey && e.altKey && letter && !e.getModifierState('AltGraph')) {
      return [27, control];
    }
    if (e.ctrlKey && !e.altKey) {
      if (letter) return [control];
      if (CTRL_KEYS[e.code]) return [CTRL_KEYS[e.code]];
      if (e.shiftKey && e.code === 'Digit6') return [30];
      if (e.shiftKey && e.code === 'Minus') return [31];
      return null;
    }
    if (e.altKey && !e.ctrlKey) {
      const alt = altCodes.get(e.code);
      return alt ? [0, alt] : null;
    }
    if ([...e.key].length === 1) {
      const code = pcCodeOf(e.key);
      return code ? [code] : null;
    }
    return null;
  }

  // Pasting goes through the browser's own paste, which Ctrl+V and
  // Shift+Insert start.
  function isPasteKey(e) {
    return (e.ctrlKey && !e.altKey && e.code === 'KeyV') ||
      (e.shiftKey && !e.ctrlKey && !e.altKey && e.key === 'Insert');
  }

  // Pasted text arrives as its characters typed one after the other.
  function codesOfText(text) {
    const codes = [];
    for (const ch of text.replace(/\r\n?/g, '\n')) {
      if (ch === '\n') codes.push(13);
      else if (ch === '\t') codes.push(9);
      else {
        const code = pcCodeOf(ch);
        if (code) codes.push(code);
      }
    }
    return codes;
  }

  let screenText = null;    // the screen's text, once the program has started
  let touchKeys = null;     // the phone's keyboard, likewise

  // Keys typed and not yet read, oldest first, each with the paste it came
  // in (0 when typed by hand). A paste can be hundreds of thousands of keys:
  // the queue is read from `keysRead` on and compacted now and then.
  const keys = [];
  const keyPastes = [];
  let keysRead = 0;
  let keyWaiter = null;     // resolves the program's wait for a key
  let keyTypedAt = null;    // when the oldest key not yet on the screen came
  let pastes = 0;           // pastes so far; the next one's number is one more

  // Working through keys typed ahead, the program hands the page back at
  // least this often, so that the screen is drawn and new keys come in.
  const BUSY_MS = 30;
  let busySince = 0;        // when the program last came back from a wait

  const typed = [];         // the latest codes typed, for the tests
  const TYPED_KEPT = 256;

  function keysWaiting() {
    return keys.length - keysRead;
  }

  function dropKeys() {
    keys.length = 0;
    keyPastes.length = 0;
    keysRead = 0;
  }

  // The next key and the paste it came in, as code + 256 * paste.
  function nextKey() {
    const key = keys[keysRead] + 256 * keyPastes[keysRead];
    ++keysRead;
    if (keysRead === keys.length) {
      dropKeys();
    } else if (keysRead >= 4096 && keysRead * 2 >= keys.length) {
      keys.splice(0, keysRead);
      keyPastes.splice(0, keysRead);
      keysRead = 0;
    }
    return key;
  }

  // `at` is when the browser took the key, on the clock of performance.now();
  // `paste` the paste the codes came in, 0 when typed.
  function type(codes, at = performance.now(), paste = 0) {
    if (ended || codes.length === 0) return;
    wakeCursor();
    for (let i = Math.max(0, codes.length - TYPED_KEPT); i < codes.length; ++i) typed.push(codes[i]);
    if (typed.length > TYPED_KEPT) typed.splice(0, typed.length - TYPED_KEPT);
    if (keyTypedAt === null) keyTypedAt = at;
    for (const code of codes) {
      keys.push(code);
      keyPastes.push(paste);
    }
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake(nextKey());
    }
  }

  function typePaste(text) {
    type(codesOfText(text), performance.now(), ++pastes);
  }

  // With text selected on the page (the screen's or the help's), Ctrl+C and
  // Ctrl+Insert copy it, as anywhere else, and do not reach the program.
  function isCopyOfSelection(e) {
    if (!e.ctrlKey || e.altKey || e.shiftKey || (e.code !== 'KeyC' && e.key !== 'Insert')) {
      return false;
    }
    const selection = window.getSelection();
    return selection !== null && selection.toString() !== '';
  }

  // Keys go to the program while the screen has them: the focus on the
  // screen, or on nothing in the page. F10, which the program has no use
  // for and browsers give to their menus, hands the focus on to the help
  // below the screen, so that a visitor without a mouse can leave the
  // screen: Tab goes on from there as anywhere, and Shift+Tab or a click on
  // the screen gives the keys back.
  const keysHelp = document.getElementById('keys-help');
  function screenHasKeys() {
    const focused = document.activeElement;
    return focused === null || focused === document.body || screenBox.contains(focused);
  }
  const isLeaveKey = (e) => e.key === 'F10' && !e.shiftKey && !e.ctrlKey && !e.altKey;

  document.addEventListener('keydown', (e) => {
    // Audio starts from the first key, after the key has been shown: making
    // the audio context takes longer than a frame.
    if (!audible()) setTimeout(startAudio, 0);
    // The PC keyboard has no Meta key: with Cmd or the Windows key held, a
    // key is the browser's or the system's, Cmd+V and Cmd+C among them.
    if (ended || e.isComposing || e.metaKey || !screenHasKeys() || isPasteKey(e) ||
        isCopyOfSelection(e)) {
      return;
    }
    if (isLeaveKey(e)) {
      e.preventDefault();
      keysHelp.focus();
      return;
    }
    const codes = touchKeys ? touchKeys.withCtrl(codesOfKey(e), e) : codesOfKey(e);
    if (codes === null) return;
    e.preventDefault();
    type(codes, e.timeStamp);
  });
  document.addEventListener('paste', (e) => {
    if (!screenHasKeys()) return;
    e.preventDefault();
    typePaste(e.clipboardData ? e.clipboardData.getData('text') : '');
  });
  document.addEventListener('copy', (e) => {
    const text = screenText !== null ? screenText.selection() : '';
    if (text === '' || !e.clipboardData) return;
    e.preventDefault();
    e.clipboardData.setData('text/plain', text);
  });
  document.addEventListener('pointerdown', () => setTimeout(startAudio, 0));

  // ---------------------------------------------------------------------------
  // Speaker

  let audio = null;
  let tone = null;          // the oscillator sounding now
  const sounds = [];        // every tone and bell asked for, for the tests
  let toneStartedAt = 0;
  // A page may start sound only after the user did something; until then
  // tones are counted but silent.
  let audioUnlocked = false;   // the context ran once: it may be woken at will
  function startAudio() {
    if (audio === null && typeof AudioContext === 'function') {
      try {
        audio = new AudioContext();
      } catch (error) {
        audio = false;
      }
    }
    if (!audio || audioUnlocked) return;
    const unlock = () => {
      audioUnlocked = true;
      sleepSoon();
    };
    if (audio.state === 'running') unlock();
    else audio.resume().then(unlock, () => {});
  }

  function audible() {
    return audio && audioUnlocked && audio.state !== 'closed';
  }

  // A running context renders silence all the time: it sleeps while
  // nothing sounds, and wakes for the next tone or bell.
  const AUDIO_SLEEP_MS = 2000;
  let audioSleep = null;
  function wakeAudio() {
    clearTimeout(audioSleep);
    audioSleep = null;
    if (audio.state === 'suspended') audio.resume();
  }
  function sleepSoon(after = AUDIO_SLEEP_MS) {
    clearTimeout(audioSleep);
    audioSleep = setTimeout(() => {
      audioSleep = null;
      if (tone === null && audio.state === 'running') audio.suspend();
    }, after);
  }

  function startTone(hz) {
    stopTone();
    toneStartedAt = performance.now();
    sounds.push({ kind: 'tone', hz, ms: null });
    if (!audible() || hz <= 0) return;
    wakeAudio();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.value = 0.12;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    tone = oscillator;
  }

  function stopTone() {
    const last = sounds[sounds.length - 1];
    if (last && last.kind === 'tone' && last.ms === null) {
      last.ms = Math.round(performance.now() - toneStartedAt);
    }
    if (tone) {
      tone.stop();
      tone = null;
      sleepSoon();
    }
  }

  // The bell: a short struck tone that dies away, unlike the speaker's
  // steady square wave.
  function bell() {
    sounds.push({ kind: 'bell' });
    if (!audible()) return;
    wakeAudio();
    sleepSoon(AUDIO_SLEEP_MS + 350);
    const now = audio.currentTime;
    for (const [hz, level] of [[880, 0.25], [2430, 0.08]]) {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'sine';
      oscillator.frequency.value = hz;
      gain.gain.setValueAtTime(level, now);
      gain.gain.exponentialRampToValueAtTime(0.001, now + 0.35);
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(now);
      oscillator.stop(now + 0.35);
    }
  }

  // ---------------------------------------------------------------------------
  // Screen

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const cells = new Uint8Array(2 * COLUMNS * ROWS);   // character, attribute
  const drawn = new Int32Array(COLUMNS * ROWS);        // what each cell shows: -1 unknown
  let cursorColumn = 1;
  let cursorRow = 1;
  let border = 0;
  let cellWidth = 0;       // device pixels
  let cellHeight = 0;
  let margin = 0;          // the border's width around the cells
  let fittedRatio = 0;     // the device pixel ratio the canvas was made for
  let glyphs = null;       // drawn glyphs: 256 columns, a row per colour
  let glyphsDrawn = null;
  let cursorOn = true;
  let blinkOn = true;
  let blinkFrozen = false;
  let frameRequested = false;
  let borderDrawn = -1;
  let shownOnce = false;
  const stats = { titleDrawnAt: null, keyToDrawnMs: [], keyToFrameMs: [] };
  // The latest figures only: a page left open for days keeps no more.
  const STATS_KEPT = 4096;
  function note(figures, value) {
    if (figures.length >= STATS_KEPT) figures.splice(0, figures.length - STATS_KEPT + 1);
    figures.push(value);
  }
  let blinking = [];   // the cells with the blink bit, as last drawn

  // The Unicode character of each PC code, from the program's own table.
  let unicodeOfPc = null;

  const FONT_FAMILY = '"DejaVu Sans Mono", "Liberation Mono", monospace';
  const screenBox = document.getElementById('screen-box');

  // The widest cell drawn, in device pixels: a page zoomed in further
  // enlarges it (the glyph sheet is 256 cells wide).
  const MAX_CELL_WIDTH = 32;

  // Chooses the largest whole-pixel cell that fits the screen's place on the
  // page, 1:2 as the PC's, with a border one cell wide around the grid. A
  // page zoomed in with two fingers gets more pixels, so that its letters
  // stay sharp.
  function fit() {
    const zoom = window.visualViewport ? Math.max(1, window.visualViewport.scale) : 1;
    const pixels = (window.devicePixelRatio || 1) * zoom;   // device pixels a CSS pixel
    const fitting = Math.min(screenBox.clientWidth / (COLUMNS + 2),
      screenBox.clientHeight / (2 * ROWS + 2));              // CSS pixels a cell's width
    const ratio = Math.min(pixels, Math.max(window.devicePixelRatio || 1,
      MAX_CELL_WIDTH / Math.max(1, fitting)));
    const unit = Math.max(1, Math.floor(fitting * ratio));
    if (unit === cellWidth && ratio === fittedRatio) return;
    fittedRatio = ratio;
    cellWidth = unit;
    cellHeight = 2 * unit;
    margin = unit;
    canvas.width = COLUMNS * cellWidth + 2 * margin;
    canvas.height = ROWS * cellHeight + 2 * margin;
    canvas.style.width = (canvas.width / ratio) + 'px';
    canvas.style.height = (canvas.height / ratio) + 'px';
    if (screenText) layoutText();
    glyphs = document.createElement('canvas');
    glyphs.width = 256 * cellWidth;
    glyphs.height = 16 * cellHeight;
    glyphsDrawn = new Uint8Array(256 * 16);
    drawn.fill(-1);
    borderDrawn = -1;
    requestFrame();
  }

  // The screen's text over the cells as fitted, in CSS pixels.
  function layoutText() {
    screenText.layout(margin / fittedRatio, margin / fittedRatio, cellWidth / fittedRatio,
      cellHeight / fittedRatio, FONT_FAMILY);
  }

  // The box-drawing characters 0xB3-0xDA: the line going up, down, left and
  // right from the middle, 0 none, 1 single, 2 double.
  const BOX_LINES = [
    '1100', '1110', '1120', '2210', '0210', '0120', '2220', '2200', '0220', '2020',
    '2010', '1020', '0110', '1001', '1011', '0111', '1101', '0011', '1111', '1102',
    '2201', '2002', '0202', '2022', '0222', '2202', '0022', '2222', '1022', '2011',
    '0122', '0211', '2001', '1002', '0102', '0201', '2211', '1122', '1010', '0101',
  ];

  function drawBoxGlyph(g, code, x, y) {
    const [up, down, left, right] = [...BOX_LINES[code - 0xB3]].map(Number);
    const t = Math.max(1, Math.round(cellWidth / 8));   // line thickness
    const gap = t + Math.max(1, Math.round(cellWidth / 8));   // a double line's offset
    const cx = x + Math.floor((cellWidth - t) / 2);
    const cy = y + Math.floor((cellHeight - t) / 2);
    const offsets = (weight) => (weight === 2 ? [-gap, gap] : weight === 1 ? [0] : []);
    const gapOf = (weight) => (weight === 2 ? gap : 0);
    // Where a line of an arm stops near the middle: short of a crossing arm
    // on its own side, round the corner to the far line of an arm on the
    // other side, or through the middle when nothing crosses.
    function stop(direction, offset, before, after) {
      const side = offset < 0 ? before : offset > 0 ? after : 0;
      const other = offset < 0 ? after : offset > 0 ? before : 0;
      if (offset === 0) {
        if (before && after) return direction * Math.max(gapOf(before), gapOf(after));
        if (before || after) return -direction * Math.max(gapOf(before), gapOf(after));
        return 0;
      }
      if (side) return direction * gapOf(side);
      if (other) return -direction * gapOf(other);
      return 0;
    }
    for (const offset of offsets(left)) {
      const end = cx + stop(-1, offset, up, down) + t;
      g.fillRect(x, cy + offset, end - x, t);
    }
    for (const offset of offsets(right)) {
      const start = cx + stop(1, offset, up, down);
      g.fillRect(start, cy + offset, x + cellWidth - start, t);
    }
    for (const offset of offsets(up)) {
      const end = cy + stop(-1, offset, left, right) + t;
      g.fillRect(cx + offset, y, t, end - y);
    }
    for (const offset of offsets(down)) {
      const start = cy + stop(1, offset, left, right);
      g.fillRect(cx + offset, start, t, y + cellHeight - start);
    }
  }

  function drawShade(g, code, x, y) {
    const dot = Math.max(1, Math.round(cellWidth / 8));
    for (let row = 0; row * dot < cellHeight; ++row) {
      for (let column = 0; column * dot < cellWidth; ++column) {
        const on = code === 0xB0 ? column % 2 === 0 && row % 2 === 0
          : code === 0xB1 ? (column + row) % 2 === 0
            : !(column % 2 === 1 && row % 2 === 1);
        if (on) g.fillRect(x + column * dot, y + row * dot, dot, dot);
      }
    }
  }

  // Draws the glyph of `code` in colour `color` into the glyph sheet once.
  function glyph(code, color) {
    const index = color * 256 + code;
    if (!glyphsDrawn[index]) {
      glyphsDrawn[index] = 1;
      const g = glyphs.getContext('2d');
      const x = code * cellWidth;
      const y = color * cellHeight;
      // Every glyph stays inside its own cell of the sheet.
      g.save();
      g.beginPath();
      g.rect(x, y, cellWidth, cellHeight);
      g.clip();
      g.fillStyle = PALETTE[color];
      const half = cellHeight / 2;
      if (code >= 0xB3 && code <= 0xDA) {
        drawBoxGlyph(g, code, x, y);
      } else if (code >= 0xB0 && code <= 0xB2) {
        drawShade(g, code, x, y);
      } else if (code === 0xDB) {
        g.fillRect(x, y, cellWidth, cellHeight);
      } else if (code === 0xDC) {
        g.fillRect(x, y + half, cellWidth, half);
      } else if (code === 0xDD) {
        g.fillRect(x, y, Math.ceil(cellWidth / 2), cellHeight);
      } else if (code === 0xDE) {
        g.fillRect(x + Math.floor(cellWidth / 2), y, Math.ceil(cellWidth / 2), cellHeight);
      } else if (code === 0xDF) {
        g.fillRect(x, y, cellWidth, half);
      } else if (code !== 0 && code !== 32 && code !== 255) {
        g.font = Math.round(cellHeight * 0.78) + 'px ' + FONT_FAMILY;
        g.textAlign = 'center';
        g.textBaseline = 'alphabetic';
        g.fillText(String.fromCodePoint(unicodeOfPc[code]), x + cellWidth / 2,
          y + Math.round(cellHeight * 0.76));
      }
      g.restore();
    }
    return [code * cellWidth, color * cellHeight];
  }

  // What a cell looks like now, as one number: character, attribute with
  // the blink phase applied, and the cursor (`cursorIndex`, -1 when it is off).
  function lookOf(index, cursorIndex) {
    let attribute = cells[2 * index + 1];
    let code = cells[2 * index];
    if (attribute & 0x80) {
      if (!blinkOn) code = 32;   // blinking text in its off phase: the background only
      attribute &= 0x7F;
    }
    return (index === cursorIndex ? 0x10000 : 0) | (attribute << 8) | code;
  }

  function drawCell(index, look) {
    const code = look & 0xFF;
    const attribute = (look >> 8) & 0x7F;
    const x = margin + (index % COLUMNS) * cellWidth;
    const y = margin + Math.floor(index / COLUMNS) * cellHeight;
    const color = attribute & 15;
    context.fillStyle = PALETTE[(attribute >> 4) & 7];
    context.fillRect(x, y, cellWidth, cellHeight);
    if (code !== 0 && code !== 32 && code !== 255) {
      const [sx, sy] = glyph(code, color);
      context.drawImage(glyphs, sx, sy, cellWidth, cellHeight, x, y, cellWidth, cellHeight);
    }
    if (look & 0x10000) {
      // The PC's underline cursor: two of sixteen scan lines, in the text colour.
      context.fillStyle = PALETTE[cells[2 * index + 1] & 15];
      const line = Math.max(1, Math.round(cellHeight / 8));
      context.fillRect(x, y + Math.round(cellHeight * 13 / 16), cellWidth, line);
    }
  }

  const EVERY_CELL = Array.from({ length: COLUMNS * ROWS }, (_, index) => index);

  // Draws what changed since the last frame; true when anything did.
  function drawFrame() {
    frameRequested = false;
    if (!unicodeOfPc) return false;
    updateText();
    let changed = false;
    if (borderDrawn !== border) {
      borderDrawn = border;
      context.fillStyle = PALETTE[border];
      context.fillRect(0, 0, canvas.width, margin);
      context.fillRect(0, canvas.height - margin, canvas.width, margin);
      context.fillRect(0, 0, margin, canvas.height);
      context.fillRect(canvas.width - margin, 0, margin, canvas.height);
      changed = true;
    }
    const cursorIndex = cursorOn ? (cursorRow - 1) * COLUMNS + (cursorColumn - 1) : -1;
    blinking = EVERY_CELL.filter((index) => cells[2 * index + 1] & 0x80);
    if (blinking.length > 0) keepBlinking();
    return redrawCells(EVERY_CELL, cursorIndex) || changed;
  }

  // Draws those of the cells whose look changed; true when any did.
  function redrawCells(indices, cursorIndex) {
    const changedCells = [];
    for (const index of indices) {
      const look = lookOf(index, cursorIndex);
      if (drawn[index] !== look) {
        drawn[index] = look;
        changedCells.push(index);
      }
    }
    drawChanged(changedCells);
    return changedCells.length > 0;
  }

  // Every glyph the cells need goes on the sheet before any is copied
  // from it: a sheet drawn on between copies is costly to read.
  function drawChanged(changedCells) {
    for (const index of changedCells) {
      const look = drawn[index];
      if ((look & 0xFF) !== 32) glyph(look & 0xFF, (look >> 8) & 15);
    }
    for (const index of changedCells) drawCell(index, drawn[index]);
  }

  // Shows the program's screen now, in the frame being made, and notes how
  // long the key that led to it waited for the canvas and for the frame.
  function drawShown() {
    if (!drawFrame() || !shownOnce) return;
    const now = performance.now();
    if (keyTypedAt !== null && keysWaiting() === 0) {
      const typedAt = keyTypedAt;
      keyTypedAt = null;
      note(stats.keyToDrawnMs, now - typedAt);
      requestAnimationFrame(() => note(stats.keyToFrameMs, performance.now() - typedAt));
    }
  }

  // The screen's text follows the cells once a frame, and before news.
  let textStale = false;
  function updateText() {
    if (textStale && screenText) {
      textStale = false;
      screenText.update(cells, cursorColumn, cursorRow);
    }
  }

  function requestFrame() {
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(drawFrame);
    }
  }

  // The cursor and blinking text keep the PC's pace; the cursor shows at
  // once after it moves. A tick draws the cursor's cell and, when their
  // phase turns, the blinking cells, and nothing else: no frame for the
  // whole screen. A frame already on its way draws them itself.
  // Five seconds after the visitor's last key or touch the cursor rests,
  // shown steadily, until the next one: a blink that never stops is hard
  // on some eyes, and each blink costs the browser a frame. With nothing
  // blinking on the screen, the tick then stops.
  const CURSOR_REST_MS = 5000;
  let lastActivityAt = performance.now();
  let blinkTicks = 0;
  let blinkTimer = null;
  function blinkTick() {
    if (blinkFrozen) return;
    ++blinkTicks;
    const resting = performance.now() - lastActivityAt >= CURSOR_REST_MS;
    cursorOn = resting || !cursorOn;
    const phaseTurns = blinkTicks % 2 === 0;
    if (phaseTurns) blinkOn = !blinkOn;
    if (resting && blinking.length === 0) {
      clearInterval(blinkTimer);
      blinkTimer = null;
    }
    if (frameRequested || !unicodeOfPc || !shownOnce) return;
    const cursorCell = (cursorRow - 1) * COLUMNS + (cursorColumn - 1);
    const cursorIndex = cursorOn ? cursorCell : -1;
    redrawCells(phaseTurns && blinking.length > 0 ? [cursorCell, ...blinking] : [cursorCell],
      cursorIndex);
  }
  function keepBlinking() {
    if (blinkTimer === null) blinkTimer = setInterval(blinkTick, CURSOR_BLINK_MS);
  }
  function wakeCursor() {
    lastActivityAt = performance.now();
    keepBlinking();
  }
  keepBlinking();
  document.addEventListener('pointerdown', wakeCursor);

  window.addEventListener('resize', fit);
  // Zooming sends many of these: one fit a frame.
  let fitQueued = false;
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', () => {
      if (fitQueued) return;
      fitQueued = true;
      requestAnimationFrame(() => {
        fitQueued = false;
        fit();
      });
    });
  }
  if (typeof ResizeObserver === 'function') new ResizeObserver(fit).observe(screenBox);

  // ---------------------------------------------------------------------------
  // Record files (record_storage.js)

  const recordFiles = window.qbRecordStorage(() => localStorage);

  // ---------------------------------------------------------------------------
  // The end of the program

  let ended = null;

  function showEnd(code, report) {
    ended = { code, report };
    dropKeys();
    stopTone();
    const text = document.getElementById('status-text');
    text.textContent = report
      ? report + ' The program has ended.'
      : 'The program has ended.';
    document.getElementById('status').hidden = false;
    const again = document.getElementById('again');
    again.onclick = () => location.reload();
    // A program that ended in a failure may have failed on what it stored:
    // the visitor can start it again without it.
    const forget = document.getElementById('forget');
    const storedKeys = code !== 0 ? recordFiles.keysOfStoredFiles() : [];
    forget.hidden = storedKeys.length === 0;
    forget.onclick = () => {
      for (const key of storedKeys) localStorage.removeItem(key);
      location.reload();
    };
    again.focus();
  }

  // ---------------------------------------------------------------------------
  // What the program calls

  window.Module = {
    onRuntimeInitialized() {
      PALETTE = Array.from({ length: 16 },
        (_, color) => '#' + Module._qb_pc_color(color).toString(16).padStart(6, '0'));
      unicodeOfPc = Array.from({ length: 256 }, (_, code) => Module._qb_unicode_of_pc(code));
      buildKeyTables();
      screenText = window.qbScreenText({
        rowsElement: document.getElementById('screen-text'),
        cursorElement: document.getElementById('screen-cursor'),
        newsElement: document.getElementById('screen-news'),
        unicodeOfPc,
      });
      touchKeys = window.qbTouchKeys({
        input: document.getElementById('key-input'),
        panel: document.getElementById('touch-keys'),
        screen: screenBox,
        codesOfKey,
        codesOfText,
        type: (codes) => type(codes),
        selection: () => screenText.selection(),
        relayout: fit,
      });
      // The canvas may have been fitted already, before there was text to lay out.
      fit();
      layoutText();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    qbConsole: {
      show(screenCells, column, row, borderColor) {
        cells.set(screenCells);
        if (column !== cursorColumn || row !== cursorRow) {
          cursorColumn = column;
          cursorRow = row;
          if (!blinkFrozen) cursorOn = true;
        }
        border = borderColor;
        shownOnce = true;
        textStale = true;
        // Keys still to read will change the screen again: it is drawn with
        // the next frame, not at each of them.
        if (keysWaiting() > 0) requestFrame(); else drawShown();
      },
      // Whether a key typed ahead is waiting; none is once the program has
      // kept the page busy for long enough: it then waits, and the page draws
      // and takes new keys before the next one is read.
      keyWaiting() {
        return keysWaiting() > 0 && performance.now() - busySince <= BUSY_MS;
      },
      takeKey: nextKey,
      waitForKey() {
        if (keysWaiting() > 0) {
          return new Promise((resolve) => setTimeout(() => {
            busySince = performance.now();
            resolve(keysWaiting() > 0 ? nextKey() : new Promise((r) => { keyWaiter = r; }));
          }, 0));
        }
        const waiting = new Promise((resolve) => {
          keyWaiter = (code) => {
            busySince = performance.now();
            resolve(code);
          };
        });
        if (stats.titleDrawnAt === null && shownOnce) stats.titleDrawnAt = performance.now();
        keyTypedAt = null;   // the keys read changed nothing on the screen
        if (screenText) {
          updateText();
          screenText.tell();
        }
        return waiting;
      },
      wait(ms) {
        return new Promise((resolve) => setTimeout(() => {
          busySince = performance.now();
          resolve();
        }, ms));
      },
      bell,
      startTone,
      stopTone,
      ended: showEnd,
    },
    qbRecordFiles: recordFiles,
  };

  // For the page's tests and benchmark: the screen as the program left it,
  // whether the program waits for a key, the sounds and the timings.
  window.qbPage = {
    screen() {
      return { cells: Array.from(cells), cursor: [cursorColumn, cursorRow], border };
    },
    waitingForKey() {
      return keyWaiter !== null && keysWaiting() === 0 && !frameRequested;
    },
    ended() {
      return ended;
    },
    sounds() {
      return sounds.slice();
    },
    typed() {
      return typed.slice();
    },
    stats() {
      return {
        titleDrawnAt: stats.titleDrawnAt,
        keyToDrawnMs: stats.keyToDrawnMs.slice(),
        keyToFrameMs: stats.keyToFrameMs.slice(),
      };
    },
    // Shows the cursor and blinking text steadily, for pictures.
    holdBlink() {
      blinkFrozen = true;
      cursorOn = true;
      blinkOn = true;
      requestFrame();
    },
  };
})();
