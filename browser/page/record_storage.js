// The program's record files in the page's storage: each under
// "quarnelbrook/" and its name, its bytes as hex. These are only the
// storage's calls; what a short file, a refused save and a save's way are,
// the program's record policy says (console/record_store.h). Every call
// goes to the storage itself: another tab of the page may have written it.
'use strict';

// `storage` gives the storage (localStorage); it may throw where the page
// may keep nothing, and then there is no file and every save is refused.
window.qbRecordStorage = function makeRecordStorage(storage) {
  const PREFIX = 'quarnelbrook/';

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

  function stored(name) {
    try {
      return storage().getItem(PREFIX + name);
    } catch (error) {
      return null;
    }
  }

  return {
    // The bytes a stored file holds, or -1 when there is none.
    storedFileSize(name) {
      const hex = stored(name);
      return hex === null ? -1 : bytesOf(hex).length;
    },
    // Fills `into` with the stored file's first bytes: how many, -1 for none.
    readStoredFile(name, into) {
      const hex = stored(name);
      if (hex === null) return -1;
      const bytes = bytesOf(hex).slice(0, into.length);
      into.set(bytes);
      return bytes.length;
    },
    // Stores the file whole, in one step: false when the storage refuses.
    storeFile(name, bytes) {
      try {
        storage().setItem(PREFIX + name, hexOf(bytes));
      } catch (error) {
        return false;
      }
      return true;
    },
    // The storage keys of the program's files; none when there is no storage.
    keysOfStoredFiles() {
      try {
        const kept = storage();
        return Array.from({ length: kept.length }, (_, i) => kept.key(i))
          .filter((key) => key !== null && key.startsWith(PREFIX));
      } catch (error) {
        return [];
      }
    },
  };
};
