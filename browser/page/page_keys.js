// The keyboard on the page: keydown and paste events turned into the PC's
// key codes, and the queue of keys the program reads, each with the paste
// it came in. Keys go to the program while the screen has the focus; F10
// hands the focus on to the help below it.
'use strict';

// `screenBox` holds the screen and its input, `keysHelp` is where F10 leaves
// the focus, `stats` the page's timings (page_hooks.js). `onType` is called
// with each key typed, `onIdle` when the program waits with no key to read.
window.qbPageKeys = function makePageKeys({ screenBox, keysHelp, stats, onType, onIdle }) {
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
    started = true;
    for (const typeLater of early.splice(0)) typeLater();
  }

  // Keys and pastes that come before the program's tables, in order: typed
  // as the tables come.
  let started = false;
  const early = [];
  // Whether a keydown may give codes once the tables are there: it is kept
  // from the browser meanwhile.
  function mayGiveCodes(e) {
    return EXTENDED_KEYS.includes(e.key) || ['Enter', 'Backspace', 'Tab', 'Escape'].includes(e.key) ||
      [...e.key].length === 1;
  }
  // What codesOfKey reads of a keydown, kept for later.
  function keptKey(e) {
    const altGraph = e.getModifierState('AltGraph');
    return {
      key: e.key, code: e.code, shiftKey: e.shiftKey, ctrlKey: e.ctrlKey, altKey: e.altKey,
      getModifierState: (name) => name === 'AltGraph' && altGraph,
    };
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

  let touchKeys = null;     // the phone's keyboard, once the program has started
  let closed = false;       // the program has ended: no key reaches it

  // Keys typed and not yet read, oldest first, each with the paste it came
  // in (0 when typed by hand). A paste can be hundreds of thousands of keys:
  // the queue is read from `keysRead` on and compacted now and then.
  const keys = [];
  const keyPastes = [];
  let keysRead = 0;
  let keyWaiter = null;     // resolves the program's wait for a key
  let keyTypedAt = null;    // when the oldest key not yet on the screen came
  let pastes = 0;           // pastes so far; the next one's number is one more
  // Keys whose typist wants to know whether the program took them: by the
  // key's place in all keys typed, what to tell. A key counts as taken when
  // the screen changed between its reading and the program's next read.
  const trackers = new Map();
  let keysQueued = 0;       // keys typed so far, all of them
  let keysHanded = 0;       // keys handed to the program so far
  let reading = null;       // the tracked key the program works on: { tell, changed }
  let lastScreen = null;    // the screen last shown, and its cursor
  let lastCursor = -1;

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
    keysHanded += keys.length - keysRead;
    keys.length = 0;
    keyPastes.length = 0;
    keysRead = 0;
  }

  // The program reads on: the tracked key it worked on is told what became of it.
  function keyDone() {
    if (reading === null) return;
    const { tell, changed } = reading;
    reading = null;
    tell(changed);
  }

  // The program shows its screen.
  function shown(cells, column, row) {
    const cursor = row * 256 + column;
    if (reading !== null && !reading.changed) {
      reading.changed = lastScreen === null || cursor !== lastCursor ||
        cells.some((byte, i) => byte !== lastScreen[i]);
    }
    if (lastScreen === null || lastScreen.length !== cells.length) lastScreen = new Uint8Array(cells.length);
    lastScreen.set(cells);
    lastCursor = cursor;
  }

  // The next key and the paste it came in, as code + 256 * paste.
  function nextKey() {
    const key = keys[keysRead] + 256 * keyPastes[keysRead];
    const tell = trackers.get(keysHanded);
    if (tell) {
      trackers.delete(keysHanded);
      reading = { tell, changed: false };
    }
    ++keysHanded;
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
  // `paste` the paste the codes came in, 0 when typed; `track`, where given,
  // is told of each code (its index in `codes`) whether the program took it.
  function type(codes, at = performance.now(), paste = 0, track = null) {
    if (closed || codes.length === 0) return;
    onType();
    for (let i = Math.max(0, codes.length - TYPED_KEPT); i < codes.length; ++i) typed.push(codes[i]);
    if (typed.length > TYPED_KEPT) typed.splice(0, typed.length - TYPED_KEPT);
    if (keyTypedAt === null) keyTypedAt = at;
    codes.forEach((code, i) => {
      if (track) trackers.set(keysQueued, (taken) => track(i, taken));
      ++keysQueued;
      keys.push(code);
      keyPastes.push(paste);
    });
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake(nextKey());
    }
  }

  function typePaste(text) {
    type(codesOfText(text), performance.now(), ++pastes);
  }

  // The screen shows what the keys read so far did: notes how long the key
  // that led to it waited for the canvas and for the frame.
  function screenDrawn() {
    if (keyTypedAt === null || keysWaiting() !== 0) return;
    const typedAt = keyTypedAt;
    keyTypedAt = null;
    stats.keyDrawn(performance.now() - typedAt);
    requestAnimationFrame(() => stats.keyFramed(performance.now() - typedAt));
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
  function screenHasKeys() {
    const focused = document.activeElement;
    return focused === null || focused === document.body || screenBox.contains(focused);
  }
  const isLeaveKey = (e) => e.key === 'F10' && !e.shiftKey && !e.ctrlKey && !e.altKey;

  document.addEventListener('keydown', (e) => {
    // The PC keyboard has no Meta key: with Cmd or the Windows key held, a
    // key is the browser's or the system's, Cmd+V and Cmd+C among them.
    if (closed || e.isComposing || e.metaKey || !screenHasKeys() || isPasteKey(e) ||
        isCopyOfSelection(e)) {
      return;
    }
    if (isLeaveKey(e)) {
      e.preventDefault();
      keysHelp.focus();
      return;
    }
    if (!started) {
      if (!mayGiveCodes(e)) return;
      e.preventDefault();
      const key = keptKey(e);
      const at = e.timeStamp;
      early.push(() => {
        const codes = codesOfKey(key);
        if (codes) type(codes, at);
      });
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
    const text = e.clipboardData ? e.clipboardData.getData('text') : '';
    if (started) typePaste(text);
    else early.push(() => typePaste(text));
  });

  return {
    // Takes the program's key tables, once it has started.
    start: buildKeyTables,
    // Hands keydowns through the phone's keyboard, for its Ctrl.
    useTouchKeys(touch) {
      touchKeys = touch;
    },
    codesOfKey,
    codesOfText,
    type: (codes) => type(codes),
    // Types codes and tells `track` of each whether the program took it.
    typeTracked: (codes, track) => type(codes, performance.now(), 0, track),
    shown,
    // A click on the cell at column, row, read by the program as a key.
    click: (column, row) => type([-(100 * column + row)]),
    waiting: keysWaiting,
    screenDrawn,
    // Whether a key typed ahead is waiting; none is once the program has
    // kept the page busy for long enough: it then waits, and the page draws
    // and takes new keys before the next one is read. A tracked key is read
    // with the screen shown just before it and just after it, so that what
    // it changed is its own.
    keyWaiting() {
      return keysWaiting() > 0 && performance.now() - busySince <= BUSY_MS && reading === null &&
        !trackers.has(keysHanded);
    },
    takeKey() {
      keyDone();
      return nextKey();
    },
    waitForKey() {
      keyDone();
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
      keyTypedAt = null;   // the keys read changed nothing on the screen
      onIdle();
      return waiting;
    },
    // The program's delay, after which it counts as having handed the page back.
    wait(ms) {
      return new Promise((resolve) => setTimeout(() => {
        busySince = performance.now();
        resolve();
      }, ms));
    },
    // The program has ended: the keys still to read are dropped, and no more come.
    close() {
      closed = true;
      dropKeys();
      trackers.clear();
      reading = null;
    },
    programWaits: () => keyWaiter !== null,
    typed: () => typed.slice(),
  };
};
