// Linked in ahead of the program (--pre-js). Before main runs, the data folder
// is mounted on the browser's IndexedDB and what was saved there is loaded;
// every write the game makes afterwards is copied back at once.

var tilepathData = {
  folder: '/data',  // kWebDataFolder in web_platform.hpp
  persistent: false,
  syncing: false,
  again: false,
  syncs: 0,
  failures: 0,

  // Copies the folder to IndexedDB. A write during a copy asks for one more.
  sync: function() {
    if (!tilepathData.persistent) return;
    if (tilepathData.syncing) {
      tilepathData.again = true;
      return;
    }
    tilepathData.syncing = true;
    tilepathData.again = false;
    FS.syncfs(false, function(error) {
      tilepathData.syncing = false;
      if (error) {
        // Said once: the game goes on, but this write may not be kept.
        if (tilepathData.failures++ == 0) err('tilepath: saving to the browser failed: ' + error);
      } else {
        tilepathData.syncs++;
      }
      if (tilepathData.again) {
        tilepathData.sync();
      } else {
        tilepathData.settled();
      }
    });
  },

  // Calls `callback` once nothing is waiting to reach IndexedDB (at once
  // when nothing is).
  waiting: [],
  whenSynced: function(callback) {
    tilepathData.waiting.push(callback);
    if (!tilepathData.syncing) tilepathData.settled();
  },
  settled: function() {
    var waiting = tilepathData.waiting;
    tilepathData.waiting = [];
    waiting.forEach(function(callback) { callback(); });
  },
};

Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] == 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function() {
  if (typeof performance == 'object' && performance.mark) performance.mark('tilepath: runtime');
  var folder = tilepathData.folder;
  FS.mkdir(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (error) {
    err('tilepath: no saved data in this browser (' + error + '); nothing will be kept');
    return;
  }
  addRunDependency('tilepath-data');
  var started = false;
  var start = function(persistent, problem) {
    if (started) return;
    started = true;
    if (problem) err('tilepath: the saved data could not be loaded (' + problem + '); nothing will be kept');
    tilepathData.persistent = persistent;
    removeRunDependency('tilepath-data');
  };
  // A browser that never answers must not keep the game from starting. What
  // it has saved stays as it was: nothing is written back this time.
  var timer = setTimeout(function() { start(false, 'the browser did not answer'); }, 10000);
  FS.syncfs(true, function(error) {
    clearTimeout(timer);
    if (typeof performance == 'object' && performance.mark) performance.mark('tilepath: saved data read');
    start(!error, error);
  });
});

// DIAGNOSTIC HOOK for the browser test (see web_probe.hpp).
Module['tilepathProbe'] = {
  state: function() {
    var state = JSON.parse(UTF8ToString(Module['_tilepath_probe_state']()));
    state.data = {
      folder: tilepathData.folder,
      persistent: tilepathData.persistent,
      syncing: tilepathData.syncing || tilepathData.again,
      syncs: tilepathData.syncs,
      failures: tilepathData.failures,
    };
    return state;
  },
  clear: function() { Module['_tilepath_probe_clear'](); },
  setPref: function(key, value) {
    return Module['ccall']('tilepath_probe_set_pref', 'number', ['string', 'number'], [key, value]) == 1;
  },
  getPref: function(key) {
    if (!Module['ccall']('tilepath_probe_has_pref', 'number', ['string'], [key])) return null;
    return Module['ccall']('tilepath_probe_get_pref', 'number', ['string'], [key]);
  },
};
