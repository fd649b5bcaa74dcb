// The other design of the page, kept for the benchmark only: the program's
// screen shown by xterm.js (from npm) instead of the page's own canvas. The
// screen model goes out as the escape sequences a terminal renderer sends
// (cursor moves, colours, only the changed cells), and xterm.js's input
// comes back through a small key decoder. It offers the same Module.qbConsole
// to the program and the same window.qbPage to the benchmark as the page.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;

  // ---------------------------------------------------------------------------
  // The terminal, in the PC's colours: xterm.js's colour n is the PC colour
  // of the same hue (the PC counts blue as 1, a terminal red). The swap is
  // its own inverse: one table serves both ways.
  const SAME_HUE = [0, 4, 2, 6, 1, 5, 3, 7];
  const THEME_NAMES = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  let terminal = null;

  function makeTerminal() {
    const pcColor = (pc) => '#' + Module._qb_pc_color(pc).toString(16).padStart(6, '0');
    const theme = { background: pcColor(0), foreground: pcColor(7), cursor: pcColor(7) };
    THEME_NAMES.forEach((name, ansi) => {
      theme[name] = pcColor(SAME_HUE[ansi]);
      theme['bright' + name[0].toUpperCase() + name.slice(1)] = pcColor(SAME_HUE[ansi] + 8);
    });
    // The largest font size whose 80x25 grid fits the window.
    const fontSize = Math.max(6, Math.floor(Math.min(window.innerWidth / (COLUMNS * 0.602 + 2),
      window.innerHeight / (ROWS * 1.17 + 2))));
    terminal = new Terminal({
      cols: COLUMNS, rows: ROWS, theme, fontSize, lineHeight: 1,
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
      cursorStyle: 'underline', cursorBlink: true, customGlyphs: true,
      screenReaderMode: true, scrollback: 0, drawBoldTextInBrightColors: false,
      minimumContrastRatio: 1,
    });
    terminal.open(document.getElementById('terminal'));
    terminal.onData(typeData);
    terminal.onRender(rendered);
  }

  // ---------------------------------------------------------------------------
  // Screen model to escape sequences: only the cells that changed.
  let unicodeOfPc = null;
  const sent = new Int32Array(COLUMNS * ROWS).fill(-1);
  let writesPending = 0;
  let renderPending = false;

  function sgrOf(attribute) {
    const fg = attribute & 15;
    const bg = (attribute >> 4) & 7;
    const codes = ['0', String((fg & 8 ? 90 : 30) + SAME_HUE[fg & 7]), String(40 + SAME_HUE[bg])];
    if (attribute & 0x80) codes.push('5');
    return `\x1b[${codes.join(';')}m`;
  }

  function show(cells, column, row) {
    let out = '';
    let attribute = -1;
    let atIndex = -1;   // where the terminal's cursor is after the last cell sent
    for (let index = 0; index < COLUMNS * ROWS; ++index) {
      const look = cells[2 * index + 1] << 8 | cells[2 * index];
      if (sent[index] === look) continue;
      sent[index] = look;
      if (index !== atIndex) out += `\x1b[${Math.floor(index / COLUMNS) + 1};${index % COLUMNS + 1}H`;
      if ((look >> 8) !== attribute) {
        attribute = look >> 8;
        out += sgrOf(attribute);
      }
      const code = look & 0xFF;
      out += code === 0 || code === 255 ? ' ' : String.fromCodePoint(unicodeOfPc[code]);
      atIndex = index + 1;
      if (atIndex % COLUMNS === 0) atIndex = -1;   // no reliance on the last column's wrap
    }
    out += `\x1b[${row};${column}H`;
    ++writesPending;
    renderPending = true;
    // A write that changes nothing on the terminal's screen is not rendered:
    // it counts as shown two frames on.
    terminal.write(out, () => {
      --writesPending;
      requestAnimationFrame(() => requestAnimationFrame(() => { renderPending = false; }));
    });
    shownOnce = true;
    if (keysWaiting() === 0 && keyTypedAt !== null) {
      drawnAt = performance.now();
    }
  }

  // ---------------------------------------------------------------------------
  // xterm.js's input to the PC's key codes.
  const SEQUENCES = {
    '\x1b[A': [0, 72], '\x1b[B': [0, 80], '\x1b[C': [0, 77], '\x1b[D': [0, 75],
    '\x1b[H': [0, 71], '\x1b[F': [0, 79], '\x1b[5~': [0, 73], '\x1b[6~': [0, 81],
    '\x1b[2~': [0, 82], '\x1b[3~': [0, 83], '\x1bOP': [0, 59], '\x1bOQ': [0, 60],
    '\x1bOR': [0, 61], '\x1bOS': [0, 62], '\x1b[15~': [0, 63], '\x1b[17~': [0, 64],
    '\x1b[18~': [0, 65], '\x1b[19~': [0, 66], '\x1b': [27], '\x7f': [8], '\r': [13],
  };
  function codesOfData(data) {
    if (SEQUENCES[data]) return SEQUENCES[data];
    const codes = [];
    for (const ch of data) {
      const c = ch.codePointAt(0);
      if (c < 128) codes.push(c === 10 ? 13 : c);
      else {
        const pc = Module._qb_pc_of_unicode(c);
        if (pc) codes.push(pc);
      }
    }
    return codes;
  }

  const keys = [];
  let keyWaiter = null;
  let keyTypedAt = null;
  let drawnAt = null;
  let shownOnce = false;
  const typed = [];
  const keysWaiting = () => keys.length;
  // The time the browser took a key, for the latency figures.
  let lastKeyDownAt = null;
  document.addEventListener('keydown', (e) => { lastKeyDownAt = e.timeStamp; }, true);

  function typeData(data) {
    const codes = codesOfData(data);
    if (codes.length === 0 || ended) return;
    if (keyTypedAt === null) keyTypedAt = lastKeyDownAt ?? performance.now();
    for (const code of codes) {
      keys.push(code);
      typed.push(code);
    }
    if (typed.length > 256) typed.splice(0, typed.length - 256);
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake(keys.shift());
    }
  }

  const stats = { titleDrawnAt: null, keyToDrawnMs: [], keyToFrameMs: [] };
  function rendered() {
    renderPending = false;
    const now = performance.now();
    if (stats.titleDrawnAt === null && shownOnce) stats.titleDrawnAt = now;
    if (drawnAt !== null && keyTypedAt !== null) {
      stats.keyToDrawnMs.push(now - keyTypedAt);
      stats.keyToFrameMs.push(now - keyTypedAt);   // xterm.js renders in the frame itself
      keyTypedAt = null;
      drawnAt = null;
    }
  }

  let ended = null;
  const sounds = [];

  window.Module = {
    onRuntimeInitialized() {
      unicodeOfPc = Array.from({ length: 256 }, (_, code) => Module._qb_unicode_of_pc(code));
      makeTerminal();
      terminal.focus();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    qbConsole: {
      show,
      // Keys are typed by hand here: each one's paste is 0.
      keyWaiting: () => keys.length > 0,
      takeKey: () => keys.shift(),
      waitForKey() {
        if (keys.length > 0) return Promise.resolve(keys.shift());
        return new Promise((resolve) => { keyWaiter = resolve; });
      },
      wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      bell: () => sounds.push({ kind: 'bell' }),
      startTone: (hz) => sounds.push({ kind: 'tone', hz }),
      stopTone() {},
      ended(code, report) { ended = { code, report }; },
    },
    // The program's record files, in the storage as the page keeps them.
    qbRecordFiles: window.qbRecordStorage(() => localStorage),
  };

  window.qbPage = {
    screen: () => null,
    waitingForKey: () => keyWaiter !== null && keys.length === 0 && writesPending === 0 &&
      !renderPending,
    ended: () => ended,
    sounds: () => sounds.slice(),
    typed: () => typed.slice(),
    stats: () => ({ ...stats, keyToDrawnMs: stats.keyToDrawnMs.slice(), keyToFrameMs: stats.keyToFrameMs.slice() }),
    holdBlink() { terminal.options.cursorBlink = false; },
  };
})();
