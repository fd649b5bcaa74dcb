// The program's record files in the browser's storage (localStorage), each
// under its name with a prefix of the program's, its bytes as hex. Every
// call goes to the storage itself: another tab of the page may have written it.
'use strict';

window.qbPageStorage = function makePageStorage() {
  const STORAGE_PREFIX = 'quarnelbrook/';   // before a file's name, as its storage key

  function hexOf(bytes) {
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }
  function bytesOf(hex) {
    const bytes = [];
    for (let i = 0; i + 1 < hex.length; i += 2) {
      const pair = hex.substr(i, 2);
      // The rest is unreadable: a short file. (parseInt alone would take
      // "0g" as 0.)
      if (!/^[0-9a-fA-F]{2}$/.test(pair)) break;
      bytes.push(parseInt(pair, 16));
    }
    return bytes;
  }

  // The stored text of a record file, or null when there is none (or no storage).
  function storedRecord(name) {
    try {
      return localStorage.getItem(STORAGE_PREFIX + name);
    } catch (error) {
      return null;
    }
  }

  function recordFileExists(name) {
    return storedRecord(name) !== null;
  }

  // Fills `record` from the stored file: 0, -1 when there is none, 100 when
  // it holds fewer bytes.
  function readRecordFile(name, record) {
    const stored = storedRecord(name);
    if (stored === null) return -1;
    const bytes = bytesOf(stored);
    if (bytes.length < record.length) return 100;
    record.set(bytes.slice(0, record.length));
    return 0;
  }

  // Stores the record whole: 0, or 101 when the storage refuses it.
  function writeRecordFile(name, record) {
    try {
      localStorage.setItem(STORAGE_PREFIX + name, hexOf(record));
    } catch (error) {
      return 101;
    }
    return 0;
  }

  // The storage keys of the program's files; none when there is no storage.
  function keysOfStoredFiles() {
    try {
      return Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i))
        .filter((key) => key !== null && key.startsWith(STORAGE_PREFIX));
    } catch (error) {
      return [];
    }
  }

  return { recordFileExists, readRecordFile, writeRecordFile, keysOfStoredFiles };
};
