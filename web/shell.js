// The page's side of the game: loads the program and its content with a bar
// that follows the bytes received (a failed load says what failed and offers
// to try again), hands the canvas to the program, shows a clear message when
// it cannot run and, once the game has quit, the closing screen, whose tap or
// key starts it again. After the first frame the service worker is
// registered, which keeps the game for offline play.
'use strict';

var tilepathShell = {
  loading: document.getElementById('loading'),
  message: document.getElementById('message'),
  closedScreen: document.getElementById('closed'),
  closedText: document.getElementById('closed-text'),
  failed: false,
  restarting: false,
  // Input that was on its way when the game quit must not start it again.
  closedAt: 0,
  restartGuardMs: 400,
  // A browser that never finishes saving does not keep the game from
  // starting again.
  syncWaitMs: 5000,

  show: function(text) {
    tilepathShell.loading.hidden = true;
    tilepathShell.message.textContent = text;
    tilepathShell.message.hidden = false;
  },
  fail: function(text) {
    if (tilepathShell.failed) return;
    tilepathShell.failed = true;
    tilepathShell.show(text);
    console.error('tilepath: ' + text);
  },

  // The game has quit: a tab cannot close itself, so it says how to play on.
  closed: function() {
    tilepathShell.message.hidden = true;
    document.body.classList.add('closed');
    tilepathShell.closedScreen.hidden = false;
    tilepathShell.closedAt = performance.now();
    tilepathShell.closedScreen.focus();
    console.log('tilepath: closed');
  },

  // Starts the game again from the start: the page loads anew once what the
  // game saved has reached the browser's storage.
  restart: function(event) {
    if (tilepathShell.closedScreen.hidden || tilepathShell.restarting) return;
    if (performance.now() - tilepathShell.closedAt < tilepathShell.restartGuardMs) return;
    if (event.type == 'keydown' && (event.repeat || /^(Shift|Control|Alt|Meta)$/.test(event.key))) return;
    event.preventDefault();
    tilepathShell.restarting = true;
    tilepathShell.closedText.textContent = 'Starting…';
    var reloaded = false;
    var reload = function() {
      if (reloaded) return;
      reloaded = true;
      location.reload();
    };
    setTimeout(reload, tilepathShell.syncWaitMs);
    if (typeof tilepathData == 'object') tilepathData.whenSynced(reload);
    else reload();
  },
};

// A hidden tab is silent: the program gets no frames there (the browser
// stops them), but the music and what still rings would play on, so every
// audio context the program makes is suspended while the page is hidden and
// resumed when it shows again (a context that never started stays waiting
// for the first touch, as before).
(function() {
  var Base = window.AudioContext || window.webkitAudioContext;
  if (!Base) return;
  var made = [];
  var Tracked = function(options) {
    var context = new Base(options);
    made.push(context);
    return context;
  };
  Tracked.prototype = Base.prototype;
  window.AudioContext = Tracked;
  if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  document.addEventListener('visibilitychange', function() {
    made.forEach(function(context) {
      var change = document.hidden ? context.suspend() : context.resume();
      if (change && change.catch) change.catch(function() {});
    });
  });
})();

// The canvas and its WebGL 2 context (tilepathScreen) are made by the page's
// head (index.html), at the first moment the page is idle once the parser
// has asked for the rest: made there, the context took 20 ms less of the
// first frame's path than made here (median first frame 153 ms against 164
// over 6 interleaved visits).
// - tilepathScreen.attributes is the one list of the context's attributes:
//   the program reads it to ask for the same (WebPlatform::Create in
//   src/engine/web/web_platform.cpp, which knows each of these names).
// - The drawing buffer has its size from the start, one pixel per device
//   pixel of the viewport, which the canvas fills, as the program keeps it:
//   a made context's buffer took 33-37 ms to resize here.
// - No multisampling where the browser draws WebGL on the processor (no
//   GPU, or one it refuses): there every sample costs, as on the desktop
//   (SdlPlatform), and a phone's screen of 4 samples took 30-37 ms to make,
//   against 11 without. The answer is the last visit's, kept in the browser
//   (keepSoftwareAnswer below), or on a first visit that of a context of
//   one pixel, made and dropped (5-7 ms). Some browsers name the renderer
//   itself, others only through the extension (Chromium: "ANGLE (...,
//   SwiftShader driver)").
// - A browser without WebGL 2 gets no context, and the program says so.
// Here the canvas goes into the page.
document.body.insertBefore(tilepathScreen.canvas, document.body.firstChild);

var Module = {
  canvas: tilepathScreen.canvas,
  // The context's attributes (index.html): the program asks for the same.
  tilepathContextAttributes: tilepathScreen.attributes,
  print: function(text) { console.log(text); },
  printErr: function(text) { console.warn(text); },
  tilepathRunning: function() {
    document.body.classList.add('running');
    tilepathShell.loading.hidden = true;
    tilepathShell.message.hidden = true;
    console.log('tilepath: running');
    tilepathLoader.fetchDeferred();
    tilepathLoader.keepOffline();
    setTimeout(tilepathLoader.keepSoftwareAnswer, 0);
  },
  tilepathShowMessage: function(text) { tilepathShell.show(text); },
  tilepathClosed: function() { tilepathShell.closed(); },
  onAbort: function(reason) {
    tilepathShell.fail('Tilepath stopped (' + reason + '). Reload the page to start again.');
  },
};

// Fetches the program (tilepath.js, .wasm) and its content (tilepath.data)
// itself, counting the bytes as they arrive, and hands them to the program,
// which then starts without asking the network again (the script is asked
// for once more, and the browser's cache answers: hashed files are kept for
// good). The .wasm compiles while it arrives; the script runs as soon as it
// and the content are in.
var tilepathLoader = {
  names: ['tilepath.wasm', 'tilepath.data', 'tilepath.js'],
  arrived: {},
  bodies: {},
  received: {},
  busy: false,
  started: false,
  bar: document.getElementById('loading-bar'),
  fill: document.getElementById('loading-fill'),
  text: document.getElementById('loading-text'),
  retry: document.getElementById('retry'),
  // A file whose name the server no longer knows belongs to an older build:
  // trying again means loading the page anew.
  stale: false,
  // The compiled program, once it is (a retry may be what brings it).
  compiled: null,
  compile: null,

  file: function(name) { return tilepathBuild.files[name]; },

  // A moment of the start on the page's clock, for the browser test's
  // figures (the program marks its own the same way).
  mark: function(what) {
    if (typeof performance == 'object' && performance.mark) performance.mark('tilepath: ' + what);
  },

  progress: function() {
    var total = 0;
    var got = 0;
    tilepathLoader.names.forEach(function(name) {
      total += tilepathLoader.file(name).size;
      got += Math.min(tilepathLoader.received[name] || 0, tilepathLoader.file(name).size);
    });
    var share = total > 0 ? got / total : 0;
    tilepathLoader.fill.style.width = (share * 100).toFixed(1) + '%';
    tilepathLoader.bar.setAttribute('aria-valuenow', String(Math.floor(share * 100)));
    // One figure: the text says what the bar shows, until the game runs.
    tilepathLoader.text.textContent = 'Loading… ' + Math.floor(share * 100) + '%';
  },

  // The body of `response` as a stream that counts its bytes; fails when it
  // ends short of `size`.
  counted: function(name, response, size) {
    var reader = response.body.getReader();
    var length = 0;
    return new ReadableStream({
      pull: function(controller) {
        return reader.read().then(function(part) {
          if (part.done) {
            if (length != size) controller.error(name + ' arrived incomplete (' + length + ' of ' + size + ' bytes)');
            else controller.close();
            return;
          }
          length += part.value.length;
          tilepathLoader.received[name] = length;
          tilepathLoader.progress();
          controller.enqueue(part.value);
        }, function() {
          controller.error(name + ' stopped arriving: the connection failed');
        });
      },
    });
  },

  // One file; rejects with a sentence.
  fetch: function(name) {
    var file = tilepathLoader.file(name);
    tilepathLoader.received[name] = 0;
    return fetch(file.url).catch(function() {
      throw name + ' did not arrive: the connection failed';
    }).then(function(response) {
      if (!response.ok) {
        if (response.status == 404) tilepathLoader.stale = true;
        throw name + ' did not arrive: the server answered ' + response.status;
      }
      var body = new Response(tilepathLoader.counted(name, response, file.size), {
        headers: {'Content-Type': name.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream'},
      });
      if (name.endsWith('.wasm')) {
        var compiling = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(body) :
          body.arrayBuffer().then(function(bytes) { return WebAssembly.compile(bytes); });
        return compiling.catch(function(error) {
          throw typeof error == 'string' ? error : name + ' could not be compiled (' + error + ')';
        }).then(function(module) { tilepathLoader.compile(module); });
      }
      return body.arrayBuffer().then(function(bytes) {
        if (name != 'tilepath.js') tilepathLoader.bodies[name] = bytes;
      });
    }).then(function() {
      tilepathLoader.arrived[name] = true;
      tilepathLoader.mark(name + (name.endsWith('.wasm') ? ' compiled' : ' arrived'));
    });
  },

  start: function() {
    if (tilepathLoader.busy) return;
    tilepathLoader.busy = true;
    tilepathLoader.retry.hidden = true;
    if (!tilepathLoader.compiled) {
      tilepathLoader.compiled = new Promise(function(resolve) { tilepathLoader.compile = resolve; });
    }
    tilepathLoader.progress();
    // From the service worker's cache it costs no network: along with the rest.
    if (navigator.serviceWorker && navigator.serviceWorker.controller) tilepathLoader.fetchDeferred();
    var failures = [];
    var waiting = tilepathLoader.names.filter(function(name) { return !tilepathLoader.arrived[name]; });
    Promise.all(waiting.map(function(name) {
      return tilepathLoader.fetch(name).then(function() {
        if (tilepathLoader.arrived['tilepath.js'] && tilepathLoader.arrived['tilepath.data']) tilepathLoader.run();
      }, function(reason) { failures.push(reason); });
    })).then(function() {
      tilepathLoader.busy = false;
      if (!failures.length) return;
      tilepathLoader.text.textContent = 'Tilepath could not be loaded: ' + failures[0] + '.';
      tilepathLoader.retry.hidden = false;
      console.error('tilepath: loading failed: ' + failures.join('; '));
    });
  },

  again: function() {
    if (tilepathLoader.stale) location.reload();
    else tilepathLoader.start();
  },

  run: function() {
    if (tilepathLoader.started) return;
    tilepathLoader.started = true;
    var bodies = tilepathLoader.bodies;
    Module.getPreloadedPackage = function() { return bodies['tilepath.data']; };
    // The program finds its context made (GL_PREINITIALIZED_CONTEXT).
    tilepathScreen.make();
    if (tilepathScreen.context) Module.preinitializedWebGLContext = tilepathScreen.context;
    Module.instantiateWasm = function(imports, receive) {
      tilepathLoader.compiled.then(function(module) {
        return WebAssembly.instantiate(module, imports).then(function(instance) {
          tilepathLoader.mark('program instantiated');
          receive(instance, module);
        });
      }).catch(function(error) {
        tilepathShell.fail('Tilepath could not be started (' + error + '). Reload the page to try again.');
      });
      return {};
    };
    Module.locateFile = function(path) {
      var file = tilepathBuild.files[path];
      return file ? file.url : path;
    };
    // A call into the deferred code before it came (see fetchDeferred).
    Module.loadSplitModule = function() {
      tilepathLoader.mark('deferred code needed before it came');
      return tilepathLoader.joinDeferred(tilepathLoader.deferred || tilepathLoader.compileDeferredNow());
    };
    // The script runs from its address, not from the bytes that came: the
    // browser's cache or the service worker answers at once, and the
    // browser can keep the script's compiled code for the next visit (on a
    // second visit here, 13 ms from this to the program instantiated,
    // against 17 from the bytes).
    var script = document.createElement('script');
    script.src = tilepathLoader.file('tilepath.js').url;
    script.onerror = function() { tilepathShell.fail('Tilepath could not be started. Reload the page to try again.'); };
    tilepathLoader.mark('program started');
    document.body.appendChild(script);
  },

  // The program's code that the first frames do not run (playing a level,
  // the editor, the daily level's generator: cmake/Web.cmake) is a module of
  // its own, fetched and compiled once the game runs (at once when the
  // service worker has it) and joined to the program as soon as both are
  // there. Until then a call into it goes through a placeholder, which
  // loads it there and then (a tap on a slow connection waits for it).
  deferred: null,
  fetching: false,
  joined: false,
  fetchDeferred: function() {
    var file = tilepathLoader.file('tilepath.deferred.wasm');
    if (!file || tilepathLoader.joined) return;
    if (tilepathLoader.deferred) {
      if (Module['asm']) tilepathLoader.joinDeferred(tilepathLoader.deferred);
      return;
    }
    if (tilepathLoader.fetching) return;
    tilepathLoader.fetching = true;
    fetch(file.url).then(function(response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function(bytes) {
      return WebAssembly.compile(bytes);
    }).then(function(module) {
      tilepathLoader.deferred = module;
      if (!tilepathLoader.joined && Module['asm']) tilepathLoader.joinDeferred(module);
    }).catch(function(error) {
      tilepathLoader.fetching = false;
      console.warn('tilepath: the rest of the program is fetched when it is needed (' + error + ')');
    });
  },
  // Synchronously, for a call that cannot wait.
  compileDeferredNow: function() {
    var request = new XMLHttpRequest();
    request.open('GET', tilepathLoader.file('tilepath.deferred.wasm').url, false);
    request.overrideMimeType('text/plain; charset=x-user-defined');
    request.send();
    if (request.status != 200) {
      tilepathShell.fail('Tilepath could not load the rest of its program. Reload the page to try again.');
      throw new Error('tilepath.deferred.wasm: HTTP ' + request.status);
    }
    var text = request.responseText;
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return new WebAssembly.Module(bytes);
  },
  // Its functions take the placeholders' places in the program's table.
  joinDeferred: function(module) {
    var instance = new WebAssembly.Instance(module, {'primary': Module['asm']});
    tilepathLoader.joined = true;
    tilepathLoader.mark('deferred code joined');
    return [instance, module];
  },

  // The saved data's IndexedDB database, opened while the program downloads
  // and compiles, as the program's IDBFS would open it (/data, version 21,
  // its store FILE_DATA with a timestamp index), for the program to read
  // from (web_boot.js): a promise of it, or of null when it cannot be
  // opened (the program then tries itself and says why).
  openSavedData: function() {
    return new Promise(function(resolve) {
      var request;
      try {
        request = window.indexedDB.open('/data', 21);
      } catch (error) {
        return resolve(null);
      }
      if (!request) return resolve(null);
      request.onupgradeneeded = function(event) {
        var db = event.target.result;
        var store = db.objectStoreNames.contains('FILE_DATA')
          ? event.target.transaction.objectStore('FILE_DATA')
          : db.createObjectStore('FILE_DATA');
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = function() {
        tilepathLoader.mark('saved data opened');
        resolve(request.result);
      };
      request.onerror = function(event) {
        event.preventDefault();
        resolve(null);
      };
      request.onblocked = function() { resolve(null); };
    });
  },

  // What the database holds, read while the program downloads and compiles
  // (one read-only transaction: every entry as one moment saw them), for the
  // program to take instead of reading it all again after it starts (10 ms
  // of a second visit's first frame here): a promise of {entries, stale()}
  // or of null. `stale()` is true once another tab has stored a file since
  // (it says so on the game's channel, web_boot.js): the program then reads
  // the database itself, as it would have without this.
  readSavedData: function(opened) {
    var heard = false;
    var channel = null;
    if (typeof BroadcastChannel == 'function') {
      channel = new BroadcastChannel('tilepath/data');
      channel.onmessage = function() { heard = true; };
    }
    var done = function() {
      if (channel) channel.close();
      channel = null;
    };
    return opened.then(function(db) {
      if (!db) return null;
      return new Promise(function(resolve) {
        var keys;
        var values;
        try {
          var files = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
          files.getAllKeys().onsuccess = function(event) { keys = event.target.result; };
          var all = files.getAll();
          all.onsuccess = function(event) {
            values = event.target.result;
            tilepathLoader.mark('saved data read early');
            resolve({
              entries: keys.map(function(key, i) { return {path: key, entry: values[i]}; }),
              stale: function() {
                done();
                return heard;
              },
            });
          };
          all.onerror = function(event) {
            event.preventDefault();
            resolve(null);
          };
        } catch (error) {
          resolve(null);
        }
      });
    }).then(function(read) {
      if (!read) done();
      return read;
    });
  },

  // Once the game runs: the game's own context's answer, for the next visit.
  keepSoftwareAnswer: function() {
    var gl = tilepathScreen.context;
    if (!gl || gl.isContextLost()) return;
    try {
      window.localStorage.setItem(tilepathScreen.key, tilepathScreen.software(gl) ? '1' : '0');
    } catch (error) {
    }
  },

  // The service worker keeps this build for the next visit and for offline
  // play; registered once the game runs, so that it never competes with the
  // first load. The browser looks for a newer build (sw.js) whenever the
  // page is opened; one found installs beside this one and, once it holds
  // every file of its build, takes over at once (sw.js: skipWaiting,
  // clients.claim) and drops this build's files. The game already open
  // plays on, as it has all of them in memory; the next load of the page,
  // a reload or the closing screen's restart included, starts the new
  // build.
  keepOffline: function() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function(error) {
      console.warn('tilepath: the game cannot be kept for offline play: ' + error);
    });
  },
};
tilepathLoader.retry.addEventListener('click', tilepathLoader.again);

if (typeof WebAssembly != 'object') {
  tilepathShell.fail('This browser cannot run Tilepath: it has no WebAssembly.');
} else if (!tilepathBuild) {
  tilepathShell.fail('This page is not a finished build of Tilepath (scripts/web-build.sh makes one).');
} else {
  tilepathLoader.start();
  Module.tilepathSavedData = tilepathLoader.openSavedData();
  Module.tilepathSavedEntries = tilepathLoader.readSavedData(Module.tilepathSavedData);
}

// The long-press menu and double-tap zoom have no place in the game.
Module.canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
document.addEventListener('gesturestart', function(event) { event.preventDefault(); });

// A touch (a lifted finger), a click or a key on the closing screen.
tilepathShell.closedScreen.addEventListener('touchend', tilepathShell.restart);
tilepathShell.closedScreen.addEventListener('click', tilepathShell.restart);
window.addEventListener('keydown', tilepathShell.restart);
