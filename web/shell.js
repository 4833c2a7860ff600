// The page's side of the game: hands the canvas to the program, shows
// "Loading…" until the first frame and a clear message when it cannot run.
'use strict';

var tilepathShell = {
  message: document.getElementById('message'),
  failed: false,

  show: function(text) {
    tilepathShell.message.textContent = text;
    tilepathShell.message.classList.remove('hidden');
  },
  fail: function(text) {
    if (tilepathShell.failed) return;
    tilepathShell.failed = true;
    tilepathShell.show(text);
    console.error('tilepath: ' + text);
  },
};

var Module = {
  canvas: document.getElementById('canvas'),
  print: function(text) { console.log(text); },
  printErr: function(text) { console.warn(text); },
  tilepathRunning: function() {
    tilepathShell.message.classList.add('hidden');
    console.log('tilepath: running');
  },
  tilepathShowMessage: function(text) { tilepathShell.show(text); },
  onAbort: function(reason) {
    tilepathShell.fail('Tilepath stopped (' + reason + '). Reload the page to start again.');
  },
};

if (typeof WebAssembly != 'object') {
  tilepathShell.fail('This browser cannot run Tilepath: it has no WebAssembly.');
}

// The long-press menu and double-tap zoom have no place in the game.
Module.canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
document.addEventListener('gesturestart', function(event) { event.preventDefault(); });
