// The page's service worker: the page and its app files kept for offline use,
// and nothing else. Each is asked of the network first, past the browser's
// HTTP cache (a static server's Last-Modified alone would let the HTTP cache
// answer for days); the copy kept answers only when the network does not.
// When the page fetched differs from the copy, the pages open are told, so
// that one left open (an installed app above all) offers to reload. Opened
// from disk, the page has no service worker.
'use strict';
const CACHE = 'undarel-@PROJECT_VERSION@';
// The page's own address and the files beside it: the only keys the cache
// ever holds, so that it stays at this many entries.
const PAGE = new URL('./', self.registration.scope).href;
const FILES = ['manifest.webmanifest', 'icon-32.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png']
  .map(f => new URL(f, PAGE).href);
const PAGE_PATHS = [new URL(PAGE).pathname, new URL('index.html', PAGE).pathname];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE)
    .then(cache => cache.addAll([PAGE].concat(FILES).map(url => new Request(url, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

// The new version takes over the pages open, and the copies of the old go.
self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('undarel-') && n !== CACHE).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The key a request is kept under, or null for one the worker leaves to the
// browser: a navigation to the page under any query (?auto, ?pixels=device)
// is the page; the app files only at their own addresses.
function keyOf(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return null;
  if (request.mode === 'navigate') return PAGE_PATHS.includes(url.pathname) ? PAGE : null;
  return FILES.includes(url.href) ? url.href : null;
}

function sameBytes(a, b) {
  if (a.byteLength !== b.byteLength) return false;
  const x = new Uint8Array(a), y = new Uint8Array(b);
  for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  return true;
}

// Keeps a fresh page; when it differs from the copy kept, tells the pages
// open but the one it goes to (null: all of them).
async function keepPage(cache, response, receiver) {
  const kept = await cache.match(PAGE);
  const [fresh, old] = await Promise.all([response.clone().arrayBuffer(), kept ? kept.arrayBuffer() : null]);
  if (old && sameBytes(fresh, old)) return;
  await cache.put(PAGE, response);
  if (!old) return;
  for (const client of await self.clients.matchAll({ type: 'window' }))
    if (client.id !== receiver) client.postMessage('updated');
}

// A response the page may be kept as: the page itself, not a redirect or an error.
const keepable = response => response.ok && !response.redirected && response.type === 'basic';

self.addEventListener('fetch', event => {
  const key = keyOf(event.request);
  if (!key) return;
  event.respondWith(caches.open(CACHE).then(cache =>
    fetch(event.request.url, { cache: 'no-cache', credentials: 'same-origin' }).then(response => {
      if (keepable(response)) {
        const keeping = key === PAGE ? keepPage(cache, response.clone(), event.resultingClientId)
                                     : cache.put(key, response.clone());
        event.waitUntil(keeping.catch(() => {}));
      }
      // A navigation must not be answered by a redirected response: the browser follows it itself.
      return response.redirected && key === PAGE ? Response.redirect(response.url) : response;
    }, offline => cache.match(key).then(kept => kept || Promise.reject(offline)))));
});

// A page shown again asks whether a new version has come meanwhile.
self.addEventListener('message', event => {
  if (event.data !== 'check') return;
  event.waitUntil(caches.open(CACHE).then(cache => fetch(PAGE, { cache: 'no-cache' }).then(response =>
    keepable(response) ? keepPage(cache, response, null) : null)).catch(() => {}));
});
