// The end of the program on the page: a line that says it has ended (with
// its failure report, if any) and a button to start it again; after a
// failure, with files of the program stored, one more to start it again
// without them.
'use strict';

// `storage` is the page's record files (record_storage.js).
window.qbPageEnd = function makePageEnd(storage) {
  let ended = null;   // the exit code and report, once the program has ended

  function show(code, report) {
    ended = { code, report };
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
    const storedKeys = code !== 0 ? storage.keysOfStoredFiles() : [];
    forget.hidden = storedKeys.length === 0;
    forget.onclick = () => {
      for (const key of storedKeys) localStorage.removeItem(key);
      location.reload();
    };
    again.focus();
  }

  // A program that never starts says why on the page: a page opened from
  // a file, whose program the browser refuses to fetch; a script or its
  // WebAssembly that fails to load, or a start that fails.
  function failed(why) {
    if (ended) return;
    ended = { code: 1, report: why };
    document.getElementById('status-text').textContent = why;
    document.getElementById('status').hidden = false;
    document.getElementById('again').onclick = () => location.reload();
  }
  function watchStart() {
    if (location.protocol === 'file:') {
      failed('This page must be served over HTTP: a browser does not run its program from a ' +
        'file. Serve its folder, for example with "python3 -m http.server" in it (or ' +
        '"scripts/setup.sh web" in the source tree), and open the address it gives.');
      return;
    }
    window.addEventListener('error', (e) => {
      if (e.target instanceof HTMLScriptElement) {
        failed(`The program could not be loaded (${e.target.getAttribute('src')}).`);
      }
    }, true);
  }
  function aborted(what) {
    const started = window.Module && window.Module.calledRun;
    failed(`The program ${started ? 'stopped' : 'could not start'} (${what}).`);
  }

  return { show, ended: () => ended, watchStart, aborted };
};
