// The game's service worker: keeps one build's files in a cache of their
// own, taken at the first visit, and answers the page from it, so the game
// starts without a network and a second visit fetches nothing.
//
// Every file but the page, this script and the manifest has its content's
// hash in its name, so a page only ever asks for the files of its own build.
// A new build is a new script (its list differs): it fills a new cache, and
// only once every file is in it does it take over and delete the old one. The
// player's progress is in IndexedDB, which no cache change touches.
'use strict';

// {version, files}: written in by scripts/web-site.py.
var BUILD = null;

var CACHE = 'tilepath-' + BUILD.version;
var SCOPE = new URL(self.registration.scope);

function isPage(url) {
  return url.origin == SCOPE.origin && (url.pathname == SCOPE.pathname || url.pathname == SCOPE.pathname + 'index.html');
}

self.addEventListener('install', function(event) {
  event.waitUntil(
    caches.open(CACHE).then(function(cache) {
      // The hashed files never change: the browser's cache may answer. The
      // page and the manifest are asked of the server.
      var requests = BUILD.files.map(function(file) {
        return new Request(file, {cache: /\.[0-9a-f]{10}\./.test(file) ? 'default' : 'no-cache'});
      });
      return cache.addAll(requests).then(function() {
        // The page must be this build's: one from a newer build would ask
        // for files this cache does not hold. The next visit tries again.
        return cache.match('./').then(function(page) { return page.text(); });
      }).then(function(text) {
        if (text.indexOf(BUILD.version) < 0) {
          return caches.delete(CACHE).then(function() {
            throw new Error('the page on the server is from another build');
          });
        }
      });
    }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(
    caches.keys().then(function(keys) {
      return Promise.all(keys.filter(function(key) {
        return key.indexOf('tilepath-') == 0 && key != CACHE;
      }).map(function(key) { return caches.delete(key); }));
    }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method != 'GET') return;
  var url = new URL(request.url);
  if (url.origin != SCOPE.origin) return;
  var key = request.mode == 'navigate' && isPage(url) ? './' : request;
  event.respondWith(
    caches.open(CACHE).then(function(cache) {
      return cache.match(key, {ignoreSearch: key == './'});
    }).then(function(hit) { return hit || fetch(request); }));
});
