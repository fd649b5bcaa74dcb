// The screen as text beside its picture: an element for each of the 25 rows,
// laid over the canvas cell for cell in transparent letters, so that the
// visitor can select and copy the text and assistive technology can read it.
// The cursor's place is kept in words, and what a key changed is told
// politely: the screen's heading when the screen changed as a whole or a
// message or prompt came, the message and prompt lines, and the line the
// cursor is on, each once.
'use strict';

// `rowsElement` gets the rows; `cursorElement` and `newsElement` (a polite
// live region) get the cursor's place and the news. `unicodeOfPc` maps the
// PC's codes to characters.
window.qbTextLayer = function makeTextLayer({ rowsElement, cursorElement, newsElement, unicodeOfPc }) {
  const COLUMNS = 80;
  const ROWS = 25;
  const MESSAGE_ROWS = [23, 24];   // the error line and the prompt line

  const rowElements = [];
  const rowTexts = new Array(ROWS).fill('');
  for (let row = 0; row < ROWS; ++row) {
    const element = document.createElement('div');
    element.className = 'row';
    rowsElement.appendChild(element);
    rowElements.push(element);
  }

  // Lines and blocks read as space: a reader would spell out every piece of
  // a frame, and a copied frame is of no use as text.
  const characters = Array.from({ length: 256 }, (_, code) =>
    (code === 0 || code === 255 || (code >= 0xB0 && code <= 0xDF) || code < 32)
      ? ' ' : String.fromCodePoint(unicodeOfPc[code]));

  function textOfRow(cells, row) {
    let text = '';
    for (let column = 0; column < COLUMNS; ++column) {
      text += characters[cells[2 * (row * COLUMNS + column)]];
    }
    return text;
  }

  const spoken = (text) => text.replace(/\s+/g, ' ').trim();
  // A field's placeholders are no text: a word of them alone (a date's
  // slashes among them) reads as "empty", and those behind what was typed
  // are left out.
  const withoutPlaceholders = (text) => text.split(' ').map((word) => {
    if (!word.includes('_')) return word;
    return /^[_/]+$/.test(word) ? 'empty' : word.replace(/_+/g, '').replace(/\/+$/, '');
  }).join(' ');
  // The screen's heading: its first line with a word in it (a date above
  // it is no heading).
  const heading = () => rowTexts.map(spoken).find((text) => /[A-Za-z]{2}/.test(text)) ?? '';
  const sentence = (text) => (/[.!?:]$/.test(text) ? text : `${text}.`);
  // More rows than this changed since the last news: a screen of its own.
  const WHOLE_SCREEN_ROWS = 10;
  let cursor = [1, 1];
  let toldMessages = '';
  let toldCursorLine = '';
  let toldHeading = '';
  let toldCursorRow = 0;
  let toldRows = rowTexts.slice();   // the rows at the last news

  // Takes the screen as the program left it.
  function update(cells, column, row) {
    for (let r = 0; r < ROWS; ++r) {
      const text = textOfRow(cells, r);
      if (text !== rowTexts[r]) {
        rowTexts[r] = text;
        rowElements[r].textContent = text;
      }
    }
    if (column !== cursor[0] || row !== cursor[1]) {
      cursor = [column, row];
      cursorElement.textContent = `Cursor at row ${row}, column ${column}.`;
    }
  }

  // The program has dealt with the keys and waits: tells what they changed.
  function tell() {
    const messages = withoutPlaceholders(spoken(MESSAGE_ROWS.map((row) => rowTexts[row - 1]).join(' ')));
    const cursorLine = withoutPlaceholders(spoken(rowTexts[cursor[1] - 1]));
    const title = heading();
    const changed = rowTexts.filter((text, r) => text !== toldRows[r]).length;
    const newScreen = title !== toldHeading || changed > WHOLE_SCREEN_ROWS;
    const newMessages = messages !== toldMessages && messages !== '';
    // The cursor went to a line that was empty: a prompt.
    const prompt = cursor[1] !== toldCursorRow && spoken(toldRows[cursor[1] - 1]) === '';
    const news = [];
    if ((newScreen || newMessages || prompt) && title !== '' && !messages.startsWith(title)) {
      news.push(sentence(title));
    }
    if (newMessages) news.push(sentence(messages));
    if (cursorLine !== toldCursorLine || news.length > 0) {
      // The message lines were just read: the cursor's place is enough.
      const line = MESSAGE_ROWS.includes(cursor[1]) && newMessages ? ''
        : `${sentence(cursorLine === '' ? 'Empty line' : cursorLine)} `;
      news.push(`${line}Row ${cursor[1]}, column ${cursor[0]}.`);
    }
    toldMessages = messages;
    toldCursorLine = cursorLine;
    toldHeading = title;
    toldCursorRow = cursor[1];
    toldRows = rowTexts.slice();
    if (news.length > 0) newsElement.textContent = news.join(' ');
  }

  const measure = document.createElement('canvas').getContext('2d');

  // Lays the rows over the cells: `left` and `top` of the first cell and
  // the cells' size, in CSS pixels.
  function layout(left, top, cellWidth, cellHeight, fontFamily) {
    const size = cellHeight * 0.78;
    measure.font = `${size}px ${fontFamily}`;
    const advance = measure.measureText('0'.repeat(COLUMNS)).width / COLUMNS;
    Object.assign(rowsElement.style, {
      left: left + 'px',
      top: top + 'px',
      width: COLUMNS * cellWidth + 'px',
      fontFamily,
      fontSize: size + 'px',
      lineHeight: cellHeight + 'px',
      letterSpacing: (cellWidth - advance) + 'px',
    });
  }

  // The text selected on the screen, each line without its trailing
  // spaces; empty when there is no selection on it.
  function selection() {
    const chosen = window.getSelection();
    if (!chosen || chosen.isCollapsed || chosen.rangeCount === 0) return '';
    if (!rowsElement.contains(chosen.getRangeAt(0).commonAncestorContainer)) return '';
    return chosen.toString().split('\n').map((line) => line.replace(/ +$/, '')).join('\n')
      .replace(/\n+$/, '');
  }

  // Ctrl+C on a selection of the screen copies its lines so.
  document.addEventListener('copy', (e) => {
    const text = selection();
    if (text === '' || !e.clipboardData) return;
    e.preventDefault();
    e.clipboardData.setData('text/plain', text);
  });

  return { update, tell, layout, selection };
};
