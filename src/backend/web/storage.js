// The save folder on the browser's persistent storage (linked in with --pre-js).
// Before main runs, /save is mounted as IDBFS and its stored copy read back; main waits
// for that. The folder is copied to IndexedDB after every write of the save (through
// SyncBrowserStorage) and when the page is hidden or closed, after the game has written
// what it held in memory. Copies never overlap; one asked for during another follows it.
(function () {
  var folder = '/save'; // kBrowserSaveFolder in browser_storage.h
  var storage = { stored: 0, failed: 0, busy: false, again: false };

  storage.sync = function () {
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    FS.syncfs(false, function (error) {
      storage.busy = false;
      if (error) {
        storage.failed++;
        err('save: the browser did not store it: ' + error);
      } else {
        storage.stored++;
      }
      if (storage.again) {
        storage.again = false;
        storage.sync();
      }
    });
  };
  Module['hayloftStorage'] = storage;

  var preRun = Module['preRun'] || [];
  Module['preRun'] = [].concat(preRun, function () {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('hayloft-save');
    FS.syncfs(true, function (error) {
      // A browser without IndexedDB (some private modes) still plays, without saves.
      if (error) err('save: cannot read it from the browser, starting without it: ' + error);
      removeRunDependency('hayloft-save');
    });
  });

  // Pages on phones are often never closed, only hidden and later discarded: hiding is
  // the last moment that is sure to come.
  function flush() {
    if (Module['calledRun'] && Module['_hayloft_flush_save']) Module['_hayloft_flush_save']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', flush);
})();
