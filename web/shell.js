// The page's side of the game: hands the canvas to the program, shows
// "Loading…" until the first frame and a clear message when it cannot run;
// once the game has quit, the closing screen, whose tap or key starts it
// again.
'use strict';

var tilepathShell = {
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
    tilepathShell.message.textContent = text;
    tilepathShell.message.classList.remove('hidden');
  },
  fail: function(text) {
    if (tilepathShell.failed) return;
    tilepathShell.failed = true;
    tilepathShell.show(text);
    console.error('tilepath: ' + text);
  },

  // The game has quit: a tab cannot close itself, so it says how to play on.
  closed: function() {
    tilepathShell.message.classList.add('hidden');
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

var Module = {
  canvas: document.getElementById('canvas'),
  print: function(text) { console.log(text); },
  printErr: function(text) { console.warn(text); },
  tilepathRunning: function() {
    tilepathShell.message.classList.add('hidden');
    console.log('tilepath: running');
  },
  tilepathShowMessage: function(text) { tilepathShell.show(text); },
  tilepathClosed: function() { tilepathShell.closed(); },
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

// A touch (a lifted finger), a click or a key on the closing screen.
tilepathShell.closedScreen.addEventListener('touchend', tilepathShell.restart);
tilepathShell.closedScreen.addEventListener('click', tilepathShell.restart);
window.addEventListener('keydown', tilepathShell.restart);
