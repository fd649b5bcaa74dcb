// Clicks and taps on the screen: a press and a release with no movement
// between them is a click on the cell pressed, which the program reads as
// the keys that do the same there; a drag is the browser's, a selection of
// the screen's text to copy.
'use strict';

// `screenBox` holds the screen; `cellAt` gives the cell [column, row] under
// a point of the page, or null off the grid; `click` hands the program a
// click on a cell; `answersAt` tells whether a click on a cell answers (a
// prompt's answer, a choice the program marked); `selection` gives the
// text selected on the screen.
window.qbPagePointer = function makePagePointer({ screenBox, cellAt, click, answersAt, selection }) {
  // How far a press may move and still be a click, in CSS pixels: a finger
  // is not still.
  const STILL_PX = 8;
  let press = null;          // the press being followed: its pointer and place
  let lastAnswered = false;  // the last click answered

  screenBox.addEventListener('pointerdown', (e) => {
    const plain = !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;
    press = e.isPrimary && e.button === 0 && plain
      ? { id: e.pointerId, x: e.clientX, y: e.clientY, moved: false } : null;
    lastAnswered = false;
  });
  screenBox.addEventListener('pointermove', (e) => {
    if (press && e.pointerId === press.id &&
        Math.hypot(e.clientX - press.x, e.clientY - press.y) > STILL_PX) {
      press.moved = true;
    }
  });
  // The browser took the touch over: a scroll, a zoom, a long press.
  screenBox.addEventListener('pointercancel', () => { press = null; });
  screenBox.addEventListener('pointerup', (e) => {
    const pressed = press;
    press = null;
    if (!pressed || e.pointerId !== pressed.id || pressed.moved || selection() !== '') return;
    const cell = cellAt(pressed.x, pressed.y);
    if (!cell) return;
    lastAnswered = answersAt(cell[0], cell[1]);
    click(cell[0], cell[1]);
  });

  return {
    // Whether the click just made answered: a phone's keyboard stays down.
    answered: () => lastAnswered,
  };
};
