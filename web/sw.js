// The page's service worker: the page and its app files kept for offline use.
// A request is answered from the cache at once when it holds the file, and the
// file is fetched again beside it for the next visit; the first visit and any
// file not yet kept come from the network. Opened from disk, the page has none.
'use strict';
const CACHE = 'undarel-@PROJECT_VERSION@';
const FILES = ['./', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('undarel-') && n !== CACHE).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page under any query (?auto, ?pixels=device) and under index.html is the one page.
  const page = request.mode === 'navigate';
  const key = page ? './' : request;
  event.respondWith(caches.open(CACHE).then(cache => cache.match(key, { ignoreSearch: page }).then(kept => {
    const fresh = fetch(request).then(response => {
      if (response.ok) cache.put(key, response.clone());
      return response;
    });
    if (kept) {
      event.waitUntil(fresh.catch(() => {}));
      return kept;
    }
    return fresh;
  })));
});
