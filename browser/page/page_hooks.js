// What the page's tests and its benchmark read: the timings the page keeps
// as it goes, and window.qbPage, which gives the screen as the program left
// it, whether the program waits for a key, the sounds, the keys typed and
// the timings.
'use strict';

// The timings: when the title was first drawn and waited on, and for each
// key that changed the screen, how long it waited for the canvas and for
// the frame after it.
window.qbPageStats = function makePageStats() {
  const stats = { titleDrawnAt: null, keyToDrawnMs: [], keyToFrameMs: [] };
  // The latest figures only: a page left open for days keeps no more.
  const STATS_KEPT = 4096;
  function note(figures, value) {
    if (figures.length >= STATS_KEPT) figures.splice(0, figures.length - STATS_KEPT + 1);
    figures.push(value);
  }
  return {
    titleDrawn(at) {
      if (stats.titleDrawnAt === null) stats.titleDrawnAt = at;
    },
    keyDrawn: (ms) => note(stats.keyToDrawnMs, ms),
    keyFramed: (ms) => note(stats.keyToFrameMs, ms),
    figures: () => ({
      titleDrawnAt: stats.titleDrawnAt,
      keyToDrawnMs: stats.keyToDrawnMs.slice(),
      keyToFrameMs: stats.keyToFrameMs.slice(),
    }),
  };
};

// Puts window.qbPage on the page, reading the page's parts.
window.qbPageHooks = function makePageHooks({ canvas, keys, sound, end, stats }) {
  window.qbPage = {
    screen: canvas.screen,
    waitingForKey() {
      return keys.programWaits() && keys.waiting() === 0 && !canvas.frameRequested();
    },
    ended: end.ended,
    sounds: sound.sounds,
    typed: keys.typed,
    stats: stats.figures,
    holdBlink: canvas.holdBlink,
  };
};
