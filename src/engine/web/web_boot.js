// Linked in ahead of the program (--pre-js). Before main runs, the data folder
// is mounted on the browser's IndexedDB and what was saved there is loaded.
// Afterwards every file the game writes there is stored at once, one file at
// a time: never the whole folder, so that nothing another tab of the game
// stored is replaced or deleted.
//
// Several tabs of the game share one IndexedDB. A file the game registered a
// merge for (the progress, the preferences: MergeStoredFile in
// web_platform.hpp) is stored in two steps:
//  1. In the same turn of the event loop as the write, its bytes are put
//     under a name of their own, "<file>.unmerged-<tab>-<n>", in a
//     transaction that needs nothing from the storage first. Once the
//     browser has that transaction, a reload or a closed tab cannot lose the
//     write: the next start merges what such a file holds.
//  2. Then, in one read-write transaction (IndexedDB runs read-write
//     transactions on one store one at a time, across all tabs: this is the
//     lock), the stored copy is read; when another tab stored it since this
//     tab's game last took it in, the two are merged by the game's own merge;
//     the result is stored and the unmerged copy deleted. Other tabs hear of
//     it on a BroadcastChannel and their games take the stored copy in.
// Other files (a save file kept aside, a reset's copy) are stored as they are
// in step 1.

var tilepathData = {
  folder: '/data',  // kWebDataFolder in web_platform.hpp
  persistent: false,
  ready: false,     // what other tabs left unmerged is merged: the game may start
  pending: 0,       // transactions not yet committed
  syncs: 0,
  failures: 0,
  recovered: 0,     // writes of tabs that went away merged at this start
  db: null,
  channel: null,
  tab: Date.now().toString(36) + Math.random().toString(36).slice(2, 8),
  count: 0,
  // Per path: the node and time of the file as last stored or loaded.
  known: {},
  // Per path of a merged file: the stored bytes the game holds (it read them,
  // wrote them or took them in), and the number of this tab's latest write.
  base: {},
  latest: {},

  store: 'FILE_DATA',  // IDBFS's object store
  skipped: /\.tmp(-[A-Za-z0-9]{6})?$|\.unmerged-[a-z0-9]+-\d+$/,

  name: function(path) { return path.slice(path.lastIndexOf('/') + 1); },
  merges: function(path) {
    return Module['ccall']('tilepath_web_merges', 'number', ['string'], [tilepathData.name(path)]) == 1;
  },
  same: function(a, b) {
    if (!a || !b || a.length != b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] != b[i]) return false;
    return true;
  },
  entry: function(contents, mode) {
    return { timestamp: new Date(), mode: mode || 33206, contents: contents };
  },
  fail: function(what, error) {
    // Said once: the game goes on, but this write may not be kept.
    if (tilepathData.failures++ == 0) err('tilepath: ' + what + ' failed: ' + error);
  },

  // The files of the folder the game wrote since they were last stored.
  changed: function() {
    var found = [];
    var names;
    try {
      names = FS.readdir(tilepathData.folder);
    } catch (error) {
      return found;
    }
    names.forEach(function(name) {
      if (name == '.' || name == '..' || tilepathData.skipped.test(name)) return;
      var path = tilepathData.folder + '/' + name;
      var node;
      try {
        node = FS.lookupPath(path).node;
      } catch (error) {
        return;
      }
      if (!FS.isFile(node.mode)) return;
      var known = tilepathData.known[path];
      if (known && known.node === node && known.timestamp == node.timestamp) return;
      tilepathData.known[path] = { node: node, timestamp: node.timestamp };
      found.push({ path: path, contents: FS.readFile(path), mode: node.mode });
    });
    return found;
  },

  // Called after every write of the game into the folder, and as the page is
  // hidden or left: stores what changed (step 1 above), then merges.
  sync: function() {
    if (!tilepathData.persistent || !tilepathData.db) return;
    var changes = tilepathData.changed();
    if (!changes.length) return;
    var merges = [];
    var transaction;
    try {
      transaction = tilepathData.db.transaction([tilepathData.store], 'readwrite');
      var files = transaction.objectStore(tilepathData.store);
      changes.forEach(function(change) {
        if (tilepathData.merges(change.path)) {
          change.seq = ++tilepathData.count;
          change.key = change.path + '.unmerged-' + tilepathData.tab + '-' + change.seq;
          change.base = tilepathData.base[change.path] || null;
          tilepathData.latest[change.path] = change.seq;
          var entry = tilepathData.entry(change.contents, change.mode);
          entry.base = change.base;  // for the next start, should this tab go first
          files.put(entry, change.key);
          merges.push(change);
        } else {
          files.put(tilepathData.entry(change.contents, change.mode), change.path);
        }
      });
    } catch (error) {
      tilepathData.fail('saving to the browser', error);
      changes.forEach(function(change) { delete tilepathData.known[change.path]; });
      return;
    }
    tilepathData.pending++;
    transaction.oncomplete = function() {
      tilepathData.pending--;
      tilepathData.syncs++;
      merges.forEach(tilepathData.merge);
      tilepathData.settled();
    };
    transaction.onabort = function() {
      tilepathData.pending--;
      tilepathData.fail('saving to the browser', transaction.error);
      // Tried again at the next write.
      changes.forEach(function(change) { delete tilepathData.known[change.path]; });
      tilepathData.settled();
    };
    if (transaction.commit) transaction.commit();
  },

  // The game's merge of `mine` with `theirs` (`base`: what mine was made
  // from): the bytes to store, or null when theirs is no such file.
  merged: function(path, mine, theirs, base) {
    var buffers = [mine, theirs, base || new Uint8Array(0)];
    buffers.forEach(function(bytes, which) {
      var at = Module['_tilepath_web_buffer'](which, bytes.length);
      HEAPU8.set(bytes, at);
    });
    if (Module['ccall']('tilepath_web_merge', 'number', ['string'], [tilepathData.name(path)]) != 1) return null;
    var at = Module['_tilepath_web_result']();
    return HEAPU8.slice(at, at + Module['_tilepath_web_result_size']());
  },
  takeIn: function(path, bytes) {
    HEAPU8.set(bytes, Module['_tilepath_web_buffer'](0, bytes.length));
    Module['ccall']('tilepath_web_take_in', null, ['string'], [tilepathData.name(path)]);
  },
  // Puts `bytes` in the folder as `path` without counting it as a write.
  mirror: function(path, bytes) {
    FS.writeFile(path, bytes);
    var node = FS.lookupPath(path).node;
    tilepathData.known[path] = { node: node, timestamp: node.timestamp };
  },
  // What to store for `mine` (made from `base`) over the stored entry.
  resolve: function(files, path, mine, base, stored) {
    if (!stored || tilepathData.same(stored.contents, base)) return mine;
    var merged = tilepathData.merged(path, mine, stored.contents, base);
    if (merged) return merged;
    // Stored bytes the game cannot read: kept aside, never lost.
    var aside = path + '.bad-' + Math.floor(Date.now() / 1000) + '-' + tilepathData.tab;
    files.put(stored, aside);
    err('tilepath: the stored ' + tilepathData.name(path) + ' could not be read; it is kept as ' + tilepathData.name(aside));
    return mine;
  },

  // Step 2 for one write of this tab.
  merge: function(change) {
    var path = change.path;
    var transaction;
    var result = null;
    try {
      transaction = tilepathData.db.transaction([tilepathData.store], 'readwrite');
      var files = transaction.objectStore(tilepathData.store);
      var read = files.get(path);
      read.onsuccess = function() {
        result = tilepathData.resolve(files, path, change.contents, change.base, read.result);
        files.put(tilepathData.entry(result, change.mode), path);
        files.delete(change.key);
        if (transaction.commit) transaction.commit();
      };
    } catch (error) {
      tilepathData.fail('saving to the browser', error);
      return;
    }
    tilepathData.pending++;
    transaction.oncomplete = function() {
      tilepathData.pending--;
      tilepathData.syncs++;
      // A later write of this tab holds this one: it brings the rest.
      if (tilepathData.latest[path] == change.seq) {
        tilepathData.base[path] = result;
        if (!tilepathData.same(result, change.contents)) {
          tilepathData.mirror(path, result);
          tilepathData.takeIn(path, result);
        }
      }
      if (tilepathData.channel) tilepathData.channel.postMessage({ path: path });
      tilepathData.settled();
    };
    transaction.onabort = function() {
      tilepathData.pending--;
      tilepathData.fail('saving to the browser', transaction.error);
      tilepathData.settled();
    };
  },

  // Another tab stored `path`: the game here takes it in, unless a write of
  // this tab is on its way (its merge brings the other tab's part).
  heard: function(path) {
    if (!tilepathData.db || !tilepathData.merges(path)) return;
    if (tilepathData.pending) {
      tilepathData.reheard[path] = true;
      return;
    }
    var read = tilepathData.db.transaction([tilepathData.store], 'readonly').objectStore(tilepathData.store).get(path);
    read.onsuccess = function() {
      var stored = read.result;
      if (tilepathData.pending) {
        tilepathData.reheard[path] = true;
        return;
      }
      if (!stored || tilepathData.same(stored.contents, tilepathData.base[path])) return;
      tilepathData.base[path] = stored.contents;
      tilepathData.mirror(path, stored.contents);
      tilepathData.takeIn(path, stored.contents);
    };
  },

  // Once the program runs: merges what tabs that went away left unmerged,
  // then lets the game start.
  start: function() {
    var begin = function() {
      tilepathData.ready = true;
      if (tilepathData.persistent && typeof BroadcastChannel == 'function' && !tilepathData.channel) {
        tilepathData.channel = new BroadcastChannel('tilepath' + tilepathData.folder);
        tilepathData.channel.onmessage = function(event) { tilepathData.heard(event.data.path); };
      }
      var flush = function() { tilepathData.sync(); };
      addEventListener('pagehide', flush);
      addEventListener('freeze', flush);
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState == 'hidden') flush();
      });
    };
    if (!tilepathData.persistent) return begin();
    var left = {};
    FS.readdir(tilepathData.folder).forEach(function(name) {
      var found = /^(.*)\.unmerged-[a-z0-9]+-\d+$/.exec(name);
      if (!found) return;
      var path = tilepathData.folder + '/' + found[1];
      (left[path] = left[path] || []).push(tilepathData.folder + '/' + name);
    });
    var paths = Object.keys(left);
    if (!paths.length) return begin();
    var transaction = tilepathData.db.transaction([tilepathData.store], 'readwrite');
    var files = transaction.objectStore(tilepathData.store);
    var results = {};
    paths.forEach(function(path) {
      var read = files.get(path);
      read.onsuccess = function() {
        var stored = read.result;
        var keys = left[path];
        var next = function(i) {
          if (i == keys.length) {
            if (stored) files.put(stored, path);
            keys.forEach(function(key) { files.delete(key); });
            results[path] = stored;
            return;
          }
          var one = files.get(keys[i]);
          one.onsuccess = function() {
            var entry = one.result;
            if (entry && tilepathData.merges(path)) {
              var contents = tilepathData.resolve(files, path, entry.contents, entry.base, stored);
              stored = tilepathData.entry(contents, entry.mode);
            }
            next(i + 1);
          };
        };
        next(0);
      };
    });
    transaction.oncomplete = function() {
      paths.forEach(function(path) {
        tilepathData.recovered += left[path].length;
        left[path].forEach(function(key) {
          try {
            FS.unlink(key);
          } catch (error) {
          }
        });
        if (results[path]) {
          tilepathData.mirror(path, results[path].contents);
          tilepathData.base[path] = results[path].contents;
          // (The preferences are open already.)
          if (tilepathData.merges(path)) tilepathData.takeIn(path, results[path].contents);
        }
      });
      begin();
      if (tilepathData.channel) paths.forEach(function(path) { tilepathData.channel.postMessage({ path: path }); });
    };
    transaction.onabort = function() {
      tilepathData.fail('merging what was saved before', transaction.error);
      begin();
    };
  },

  // Whether anything written is not yet in IndexedDB.
  busy: function() { return tilepathData.pending > 0; },

  // Calls `callback` once nothing is waiting to reach IndexedDB (at once
  // when nothing is).
  waiting: [],
  whenSynced: function(callback) {
    tilepathData.waiting.push(callback);
    tilepathData.sync();
    tilepathData.settled();
  },
  reheard: {},
  settled: function() {
    if (tilepathData.pending) return;
    var heard = Object.keys(tilepathData.reheard);
    tilepathData.reheard = {};
    heard.forEach(tilepathData.heard);
    var waiting = tilepathData.waiting;
    tilepathData.waiting = [];
    waiting.forEach(function(callback) { callback(); });
  },
};

Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] == 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function() {
  if (typeof performance == 'object' && performance.mark) performance.mark('tilepath: runtime');
  // This build's MEMFS leaves a file replaced by a rename in its table of
  // names: once the new file is renamed away or deleted, the replaced one
  // shows under the name again (a reset brought back an older save). The
  // replaced file goes from the table with the rename.
  var rename = FS.rename;
  FS.rename = function(from, to) {
    var replaced = null;
    try {
      replaced = FS.lookupPath(to).node;
    } catch (error) {
    }
    rename(from, to);
    if (replaced && replaced !== FS.lookupPath(to).node) FS.hashRemoveNode(replaced);
  };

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
    tilepathData.persistent = persistent && Boolean(IDBFS.dbs[folder]);
    tilepathData.db = IDBFS.dbs[folder] || null;
    if (tilepathData.persistent) {
      tilepathData.changed();  // what was loaded is what is stored
      FS.readdir(folder).forEach(function(name) {
        var path = folder + '/' + name;
        if (tilepathData.known[path]) tilepathData.base[path] = FS.readFile(path);
      });
    }
    removeRunDependency('tilepath-data');
  };
  // A browser that never answers must not keep the game from starting. What
  // it has saved stays as it was: nothing is written back this time.
  var timer = setTimeout(function() { start(false, 'the browser did not answer'); }, 10000);
  var read = function() {
    FS.syncfs(true, function(error) {
      clearTimeout(timer);
      if (typeof performance == 'object' && performance.mark) performance.mark('tilepath: saved data read');
      start(!error, error);
    });
  };
  // What the page read while the program came, as IDBFS would load it (its
  // entries with a timestamp, folders before what they hold).
  var take = function(early) {
    if (started) return;  // too late: the game started without it
    var entries = early.entries.filter(function(item) {
      return item.entry && item.entry.timestamp instanceof Date;
    });
    entries.sort(function(a, b) { return a.path < b.path ? -1 : a.path > b.path ? 1 : 0; });
    var problem = null;
    try {
      entries.forEach(function(item) {
        var entry = item.entry;
        if (FS.isDir(entry.mode)) {
          FS.mkdirTree(item.path, entry.mode);
        } else if (FS.isFile(entry.mode)) {
          FS.writeFile(item.path, entry.contents, { canOwn: true });
        } else {
          throw new Error('node type not supported');
        }
        FS.chmod(item.path, entry.mode);
        FS.utime(item.path, entry.timestamp, entry.timestamp);
      });
    } catch (error) {
      problem = error;
    }
    clearTimeout(timer);
    if (typeof performance == 'object' && performance.mark) performance.mark('tilepath: saved data read');
    start(!problem, problem);
  };
  // The page opened the database while the program came, and read it
  // (web/shell.js); read again here when another tab stored a file since.
  if (Module['tilepathSavedData']) {
    Promise.all([Module['tilepathSavedData'], Module['tilepathSavedEntries']]).then(function(got) {
      var db = got[0];
      var early = got[1];
      if (db && !IDBFS.dbs[folder]) IDBFS.dbs[folder] = db;
      if (early && db && IDBFS.dbs[folder] === db && !early.stale()) take(early);
      else read();
    });
  } else {
    read();
  }
});
