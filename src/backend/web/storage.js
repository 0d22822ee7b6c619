// The save folder on the browser's persistent storage (linked in with --pre-js). Before
// main runs, /save is mounted as IDBFS and its stored copy read back; main waits for that.
// The folder is copied to IndexedDB after every write of the save (SyncBrowserStorage)
// and when the page is hidden, once the game has written what it held in memory.
(function () {
  var folder = '/save'; // kBrowserSaveFolder in browser_storage.h
  var exitKey = 'hayloft-exit-copy';
  var storage = { stored: 0, failed: 0, busy: false, again: false };
  // When the last copy that succeeded began: files changed since may be missing there.
  var storedFrom = 0;

  // Copies never overlap; one asked for during another follows it.
  storage.sync = function () {
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    var began = Date.now();
    FS.syncfs(false, function (error) {
      storage.busy = false;
      if (error) {
        storage.failed++;
        err('save: the browser did not store it: ' + error);
      } else {
        storage.stored++;
        storedFrom = began;
        forgetExitCopy();
      }
      if (storage.again) {
        storage.again = false;
        storage.sync();
      }
    });
  };
  Module['hayloftStorage'] = storage;

  function files() {
    return FS.readdir(folder).filter(function (name) {
      return name !== '.' && name !== '..' && FS.isFile(FS.stat(folder + '/' + name).mode);
    });
  }

  // Bytes as a string of char codes 0-255: what localStorage can hold.
  function toText(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  }
  function toBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // A page being closed or reloaded gets no IndexedDB write done: the browser drops the
  // transactions the page did not see finish. So on the way out the files IndexedDB may
  // lack are also kept in localStorage, which writes at once, and the next start takes
  // them where they are newer than what IndexedDB gave back.
  function keepExitCopy() {
    var copy = {};
    files().forEach(function (name) {
      var path = folder + '/' + name;
      var changed = FS.stat(path).mtime.getTime();
      if (changed >= storedFrom) copy[name] = { changed: changed, bytes: toText(FS.readFile(path)) };
    });
    try {
      if (Object.keys(copy).length) localStorage.setItem(exitKey, JSON.stringify(copy));
    } catch (error) {
      err('save: no room to keep it on the way out: ' + error);
    }
  }

  function forgetExitCopy() {
    try {
      localStorage.removeItem(exitKey);
    } catch (error) {
      // no localStorage: nothing was kept there either
    }
  }

  function takeExitCopy() {
    var copy = null;
    try {
      copy = JSON.parse(localStorage.getItem(exitKey) || 'null');
    } catch (error) {
      err('save: the copy kept on the way out is unreadable; ignoring it');
    }
    if (!copy) return;
    Object.keys(copy).forEach(function (name) {
      var path = folder + '/' + name;
      var file = copy[name];
      var have = FS.analyzePath(path).exists ? FS.stat(path).mtime.getTime() : -1;
      if (typeof file.changed !== 'number' || typeof file.bytes !== 'string' || file.changed <= have) return;
      FS.writeFile(path, toBytes(file.bytes));
      FS.utime(path, file.changed, file.changed);
    });
    // It stays until a regular copy has put these files in IndexedDB.
  }

  var preRun = Module['preRun'] || [];
  Module['preRun'] = [].concat(preRun, function () {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('hayloft-save');
    FS.syncfs(true, function (error) {
      // A browser without IndexedDB (some private modes) still plays, without saves.
      if (error) err('save: cannot read it from the browser, starting without it: ' + error);
      takeExitCopy();
      removeRunDependency('hayloft-save');
    });
  });

  // The game writes what it holds in memory first. Pages on phones are often never
  // closed, only hidden and later discarded: hiding is the last moment sure to come.
  function flush() {
    if (Module['calledRun'] && Module['_hayloft_flush_save']) Module['_hayloft_flush_save']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', function () {
    flush();
    if (Module['calledRun']) keepExitCopy();
  });
})();
