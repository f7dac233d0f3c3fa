// SPDX-License-Identifier: GPL-2.0-or-later
// Tamrik's service worker: keeps the page's files, so that after one visit the
// game loads and plays with no network. A new build has a new cache name.
'use strict';
const CACHE = 'tamrik-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('tamrik-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The kept files first, the network for anything else; a page asked for
// with no network is the kept page.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const navigate = request.mode === 'navigate';
    const kept = await cache.match(request, { ignoreSearch: navigate });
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
