// The screen on the page's canvas: the program's 80x25 cells drawn from a
// sheet of glyphs (each drawn once, line and block characters as shapes so
// that they join), only the cells that changed; the cursor and blinking
// text at the PC's pace; and the canvas fitted, a whole number of device
// pixels a cell, to the screen's place on the page.
'use strict';

// `canvas` is the canvas to draw on, `screenBox` the screen's place on the
// page, `stats` the page's timings (page_hooks.js).
window.qbPageCanvas = function makePageCanvas({ canvas, screenBox, stats }) {
  const COLUMNS = 80;
  const ROWS = 25;
  // The PC's sixteen colours in its order (blue is 1, red 4, brown 6), from
  // the program's own table once it has started.
  let PALETTE = null;
  const CURSOR_BLINK_MS = 114; // the PC's cursor: 8 of its 70 frames a second on, 8 off
  let textLayer = null;    // the screen's text, once the program has started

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
  let blinking = [];   // the cells with the blink bit, as last drawn

  // The Unicode character of each PC code, from the program's own table.
  let unicodeOfPc = null;

  const FONT_FAMILY = '"DejaVu Sans Mono", "Liberation Mono", monospace';
  const GLYPH_HEIGHT = 0.78;   // the font's size, of a cell's height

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
    const unit = legibleUnit(Math.max(1, Math.floor(fitting * ratio)), ratio);
    if (unit === cellWidth && ratio === fittedRatio) return;
    fittedRatio = ratio;
    cellWidth = unit;
    cellHeight = 2 * unit;
    margin = unit;
    canvas.width = COLUMNS * cellWidth + 2 * margin;
    canvas.height = ROWS * cellHeight + 2 * margin;
    canvas.style.width = (canvas.width / ratio) + 'px';
    canvas.style.height = (canvas.height / ratio) + 'px';
    if (textLayer) layoutText();
    follow(true);
    glyphs = document.createElement('canvas');
    glyphs.width = 256 * cellWidth;
    glyphs.height = 16 * cellHeight;
    glyphsDrawn = new Uint8Array(256 * 16);
    const sheet = glyphs.getContext('2d');   // the letters' font, kept by each glyph's save and restore
    sheet.font = Math.round(cellHeight * GLYPH_HEIGHT) + 'px ' + FONT_FAMILY;
    sheet.textAlign = 'center';
    sheet.textBaseline = 'alphabetic';
    drawn.fill(-1);
    borderDrawn = -1;
    requestFrame();
  }

  // Upright on a phone the whole screen's letters would be too small to
  // read: the cells keep a size whose letters are 11 CSS pixels high, as
  // the height allows, and the screen's place shows the columns around the
  // cursor (the visitor may scroll it, or ask for the whole screen).
  const LEGIBLE_CELL_WIDTH = 11 / GLYPH_HEIGHT / 2;   // CSS pixels
  const narrowUpright = window.matchMedia(
    '(max-width: 700px) and (orientation: portrait), (max-width: 700px) and (max-device-aspect-ratio: 1/1)');
  let wholeScreen = false;
  function windowed() {
    return narrowUpright.matches && !wholeScreen;
  }
  function legibleUnit(unit, ratio) {
    if (!windowed()) return unit;
    const tallest = Math.floor(screenBox.clientHeight / (2 * ROWS + 2) * ratio);
    return Math.max(unit, Math.min(Math.ceil(LEGIBLE_CELL_WIDTH * ratio), tallest));
  }

  // Keeps in the screen's place the cursor's cell, and as far as it
  // leaves room, the text of rows 23 and 24 (the message and prompt
  // lines), eight cells after the cursor for the field it is in, and the
  // row from its start. The place is scrolled only when that changes, so
  // that a visitor's own scroll stays until then.
  const MESSAGE_ROWS = [23, 24];
  const FIELD_ROOM = 8;
  let followedLeft = -1;
  function follow(always) {
    const unit = cellWidth / (fittedRatio || 1);
    const x = (column) => (margin / (fittedRatio || 1)) + (column - 1) * unit;
    let first = COLUMNS + 1;
    let last = 0;
    for (const row of MESSAGE_ROWS) {
      for (let column = 1; column <= COLUMNS; ++column) {
        const code = cells[2 * ((row - 1) * COLUMNS + column - 1)];
        if (code !== 32 && code !== 0 && code !== 255) {
          first = Math.min(first, column);
          last = Math.max(last, column);
        }
      }
    }
    const shown = screenBox.clientWidth;
    let left = Math.max(0, x(cursorColumn + 1 + FIELD_ROOM) - shown, x(last + 1) - shown);
    if (last > 0) left = Math.min(left, x(first) - unit);
    left = Math.round(Math.min(x(cursorColumn), Math.max(left, x(cursorColumn + 1) - shown, 0)));
    if (always || left !== followedLeft) screenBox.scrollLeft = left;
    followedLeft = left;
  }

  // The screen's text over the cells as fitted, in CSS pixels.
  function layoutText() {
    textLayer.layout(margin / fittedRatio, margin / fittedRatio, cellWidth / fittedRatio,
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
    if (windowed()) follow(false);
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
    fillBackgrounds(changedCells);
    for (const index of changedCells) drawCell(index, drawn[index]);
  }

  // The backgrounds of the changed cells, one fill for each run of them
  // side by side on a row in one colour: a new screen takes a few dozen
  // fills, not one a cell.
  function fillBackgrounds(changedCells) {
    let start = -1;
    let end = -1;
    let color = -1;
    let fillColor = -1;
    const fill = () => {
      if (start < 0) return;
      if (color !== fillColor) {
        fillColor = color;
        context.fillStyle = PALETTE[color];
      }
      context.fillRect(margin + (start % COLUMNS) * cellWidth,
        margin + Math.floor(start / COLUMNS) * cellHeight, (end - start + 1) * cellWidth, cellHeight);
    };
    for (const index of changedCells) {
      const background = (drawn[index] >> 12) & 7;
      if (index === end + 1 && index % COLUMNS !== 0 && background === color) {
        end = index;
        continue;
      }
      fill();
      start = end = index;
      color = background;
    }
    fill();
  }

  // Shows the program's screen now, in the frame being made; true when
  // anything changed.
  function drawNow() {
    return drawFrame() && shownOnce;
  }

  // The screen's text follows the cells once a frame, and before news.
  let textStale = false;
  function updateText() {
    if (textStale && textLayer) {
      textStale = false;
      textLayer.update(cells, cursorColumn, cursorRow);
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

  return {
    // Takes the program's palette, characters and the screen's text, once
    // it has started.
    start(palette, unicode, text) {
      PALETTE = palette;
      unicodeOfPc = unicode;
      textLayer = text;
    },
    fit,
    layoutText,
    // Takes the screen as the program left it, to be drawn now or with the
    // next frame.
    take(screenCells, column, row, borderColor) {
      cells.set(screenCells);
      if (column !== cursorColumn || row !== cursorRow) {
        cursorColumn = column;
        cursorRow = row;
        if (!blinkFrozen) cursorOn = true;
      }
      border = borderColor;
      shownOnce = true;
      textStale = true;
    },
    drawNow,
    requestFrame,
    // Shows the whole screen (true) or, upright on a phone, its legible
    // window (false).
    showWholeScreen(whole) {
      wholeScreen = whole;
      fit();
    },
    windowed,
    frameRequested: () => frameRequested,
    // The program waits for a key: its screen is up, and its text tells
    // what the keys changed.
    programWaits() {
      if (shownOnce) stats.titleDrawn(performance.now());
      if (textLayer) {
        updateText();
        textLayer.tell();
      }
    },
    wakeCursor,
    screen() {
      return { cells: Array.from(cells), cursor: [cursorColumn, cursorRow], border };
    },
    // The cell [column, row] under a point of the page, or null off the grid.
    cellAt(clientX, clientY) {
      if (cellWidth === 0) return null;
      const box = canvas.getBoundingClientRect();
      const scale = box.width / canvas.width;   // CSS pixels a device pixel of the canvas
      const column = Math.floor((clientX - box.left - margin * scale) / (cellWidth * scale)) + 1;
      const row = Math.floor((clientY - box.top - margin * scale) / (cellHeight * scale)) + 1;
      return column >= 1 && column <= COLUMNS && row >= 1 && row <= ROWS ? [column, row] : null;
    },
    // Shows the cursor and blinking text steadily, for pictures.
    holdBlink() {
      blinkFrozen = true;
      cursorOn = true;
      blinkOn = true;
      requestFrame();
    },
  };
};
