// Keys on a phone or a tablet: a touch on the screen focuses a text input,
// which brings up the system keyboard, and what is typed into it (composed
// text included) goes to the program as typed keys; a row of keys on the
// page gives what a phone keyboard lacks, Ctrl among them as a modifier for
// the next key.
'use strict';

// `input` is the text input, `panel` holds the page's keys (buttons with a
// data-key of a KeyboardEvent key name), `screen` the element a touch on
// which asks for the keyboard. `codesOfKey` and `codesOfText` turn keys and
// text into the PC's codes; `type` hands codes to the program, and
// `typeTracked` hands them and tells whether it took each; `selection`
// tells whether the visitor has selected text on the screen; `relayout` is
// called when the panel comes or goes; `answered` tells whether the touch
// just made answered the program (page_pointer.js), which needs no keyboard.
window.qbTouchKeys = function makeTouchKeys({
  input, panel, screen, codesOfKey, codesOfText, type, typeTracked, selection, relayout,
  answered = () => false,
}) {
  // The input holds one space before the caret, so that a keyboard's
  // backspace has something to delete and reports it.
  const RESTING = ' ';
  function rest() {
    if (input.value !== RESTING) input.value = RESTING;
    input.setSelectionRange(RESTING.length, RESTING.length);
  }
  rest();

  const ctrlButton = panel.querySelector('[data-key="Control"]');
  let ctrlHeld = false;
  function holdCtrl(held) {
    ctrlHeld = held;
    ctrlButton.setAttribute('aria-pressed', held ? 'true' : 'false');
  }

  // A key as a keydown of it would have given it.
  function keyEvent(key, ctrl) {
    const letter = /^[a-z]$/i.test(key) ? 'Key' + key.toUpperCase() : key;
    return {
      key, code: letter, ctrlKey: ctrl, shiftKey: false, altKey: false,
      getModifierState: () => false,
    };
  }

  // The codes of a key with the page's Ctrl applied, which it then lets go.
  function withCtrl(codes, e) {
    if (!ctrlHeld || e.ctrlKey) return codes;
    holdCtrl(false);
    return codesOfKey({ ...keyEvent(e.key, true), code: e.code, shiftKey: e.shiftKey });
  }

  function typeText(text) {
    if (ctrlHeld && [...text].length === 1) {
      const codes = codesOfKey(keyEvent(text, true));
      holdCtrl(false);
      if (codes) type(codes);
      return;
    }
    type(codesOfText(text));
  }

  input.addEventListener('beforeinput', (e) => {
    if (e.isComposing || e.inputType === 'insertCompositionText') return;
    e.preventDefault();
    switch (e.inputType) {
      case 'insertText':
      case 'insertReplacementText':
        if (e.data) typeText(e.data);
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        type([13]);
        break;
      case 'deleteContentBackward':
        type([8]);
        break;
      case 'deleteContentForward': {
        const codes = codesOfKey(keyEvent('Delete', false));
        if (codes) type(codes);
        break;
      }
    }
    rest();
  });
  // A composition (a phone keyboard's word, an input method, a dead key) is
  // typed as it grows, so that a word shows letter by letter. Where it
  // changes, the characters after the change that the program took are
  // taken back with Backspace and the rest typed; one it refused (a full
  // field, a digit field) is taken back with nothing, so that nothing typed
  // before the composition goes. A change waits until the program has read
  // the characters before it. Characters the PC set lacks never reach the
  // program and count for nothing here.
  let composed = [];   // the characters typed: { ch, taken }, taken null until known
  const changes = [];  // the texts still to type: { text, ends }
  function typeChanges() {
    while (changes.length > 0 && composed.every((c) => c.taken !== null)) {
      const { text, ends } = changes.shift();
      const now = [...text].filter((ch) => codesOfText(ch).length > 0);
      let same = 0;
      while (same < composed.length && same < now.length && composed[same].ch === now[same]) ++same;
      const takenBack = composed.slice(same).filter((c) => c.taken).length;
      if (takenBack > 0) type(Array(takenBack).fill(8));
      const added = now.slice(same).map((ch) => ({ ch, taken: null }));
      composed = ends ? [] : composed.slice(0, same).concat(added);
      const codes = added.flatMap(({ ch }) => codesOfText(ch));
      if (codes.length > 0) {
        typeTracked(codes, (i, taken) => {
          added[i].taken = taken;
          typeChanges();
        });
      }
    }
  }
  // The latest text of a composition stands for the ones before it not yet typed.
  function typeComposition(text, ends) {
    const last = changes[changes.length - 1];
    if (last && !last.ends) changes.pop();
    changes.push({ text, ends });
    typeChanges();
  }
  input.addEventListener('input', (e) => {
    if (e.isComposing || e.inputType === 'insertCompositionText') typeComposition(e.data || '', false);
  });
  input.addEventListener('compositionend', (e) => {
    typeComposition(e.data || '', true);
    setTimeout(rest, 0);
  });

  // A touch or click on the screen asks for the keyboard, unless it made a
  // selection or answered (a menu line, a prompt's words).
  screen.addEventListener('click', () => {
    if (selection() === '' && !answered()) input.focus({ preventScroll: true });
  });

  // The page's keys act without taking the focus from the input.
  panel.addEventListener('pointerdown', (e) => e.preventDefault());
  panel.addEventListener('mousedown', (e) => e.preventDefault());
  panel.addEventListener('click', (e) => {
    const button = e.target.closest('button[data-key]');
    if (!button) return;
    const key = button.dataset.key;
    if (key === 'Control') {
      holdCtrl(!ctrlHeld);
      return;
    }
    const codes = codesOfKey(keyEvent(key, ctrlHeld));
    holdCtrl(false);
    if (codes) type(codes);
  });

  // The panel shows on a device with a touch screen, or from the first touch.
  function showPanel() {
    if (!panel.hidden) return;
    panel.hidden = false;
    relayout();
  }
  if (navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches) showPanel();

  // Beside the screen the keys stand in columns of as many as the height
  // holds, counted here (a grid cannot count rows in a height it takes
  // from its row), so that every key stays in view as the keyboard opens.
  // At least as many columns as the title over them needs, whose width
  // it then takes.
  function fitKeyRows() {
    const style = getComputedStyle(panel);
    const height = parseFloat(style.getPropertyValue('--key-height')) || 30;
    const gap = parseFloat(style.rowGap) || 0;
    const room = panel.parentElement.clientHeight -
      parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    const keys = panel.querySelectorAll('button').length;
    const columns = parseInt(style.getPropertyValue('--key-columns-least'), 10) || 1;
    const rows = Math.min(Math.max(1, Math.floor((room + gap) / (height + gap))),
      Math.ceil(keys / columns));
    panel.style.setProperty('--key-rows', String(rows));
    document.body.style.setProperty('--keys-width', panel.offsetWidth + 'px');
  }
  if (typeof ResizeObserver === 'function') new ResizeObserver(fitKeyRows).observe(panel.parentElement);
  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') showPanel();
  });

  return { withCtrl };
};
