// The service worker: the site works with no network after one visit, and
// an installed page starts from here. Every file the site needs is cached
// on install; each request goes to the network first, so a changed site is
// taken at once (and cached again), and the cache answers only when the
// network cannot.
'use strict';
const kCache = 'zepa-site';
const kFiles = ['./', 'index.html', 'zepa-page.js', 'zepa-audio.js', 'zepa.css', 'zepa.js', 'zepa.wasm',
                'zepa.webmanifest', 'zepamag-contents.png', 'zepaapp-menu.png', 'zepamag-64.png', 'zepamag-256.png',
                'zepaapp-64.png', 'zepaapp-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => { event.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      // Handed on at once, so the page sees the bytes arrive (its loading bar); cached meanwhile.
      const response = await fetch(request);
      if (response.ok) event.waitUntil(cache.put(request, response.clone()));
      return response;
    } catch (error) {
      // The page is one file whatever program its query names.
      const cached = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
      if (cached) return cached;
      throw error;
    }
  })());
});
