// SPDX-License-Identifier: GPL-2.0-or-later
// Tamrik's service worker: keeps the page's files, so that after one visit the
// game loads and plays with no network. A new build has a new cache name.
'use strict';
const CACHE = 'tamrik-@VERSION@';
const FILES = @FILES@;

// Every file straight from the server, never from the browser's HTTP cache:
// the cache of a build holds that build's files and no other's.
self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE)
    .then(cache => cache.addAll(FILES.map(f => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

// The build before stays kept too: a page of it that is still loading gets
// its files from there. Older ones go.
self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => {
      const others = keys.filter(k => k.startsWith('tamrik-') && k !== CACHE);
      return Promise.all(others.slice(0, -1).map(k => caches.delete(k)));
    })
    .then(() => self.clients.claim()));
});

// The kept files first (a page comes from this build's cache, the files it
// names from whichever build it is of), the network for anything else; a page
// asked for with no network is the kept page.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const navigate = request.mode === 'navigate';
    const kept = navigate ? await cache.match(request, { ignoreSearch: true })
      : (await cache.match(request)) || (await caches.match(request));
    if (kept) return kept;
    try {
      return await fetch(request);
    } catch (error) {
      if (navigate) {
        const page = await cache.match('index.html');
        if (page) return page;
      }
      throw error;
    }
  })());
});
