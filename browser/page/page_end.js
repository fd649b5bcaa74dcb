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

  return { show, ended: () => ended };
};
