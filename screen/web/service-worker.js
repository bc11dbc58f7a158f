// Keeps the page's files for play with the network off. Each build has a
// version of its own, which index.html puts on game.js and game.wasm: a new
// build is cached whole, under its own name, before it replaces the old
// one, and an old page is only ever served its own files.
'use strict';
const version = '@VERSION@';
const cacheName = `gulpquest-${version}`;
const files = [
  './', `game.js?v=${version}`, `game.wasm?v=${version}`, `board.css?v=${version}`, 'manifest.webmanifest',
  'favicon.svg', 'favicon.png', 'icon-192.png', 'icon-512.png',
];

addEventListener('install', event => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Past the browser's HTTP cache, which may hold an older build.
    await cache.addAll(files.map(file => new Request(file, {cache: 'reload'})));
    await skipWaiting();
  })());
});

addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('gulpquest-') && name !== cacheName) await caches.delete(name);
    }
    await clients.claim();
  })());
});

// The page itself from the network while there is one, so that a new build
// shows at the next load; its files, named by version, from the cache.
addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  // The scoreboard server's answers are never kept: the board is live.
  if (request.method !== 'GET' || url.origin !== location.origin || url.pathname.startsWith('/api/')) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(async () => (await caches.match('./', {cacheName})) ?? Response.error()));
    return;
  }
  event.respondWith((async () => (await caches.match(request, {cacheName})) ?? fetch(request))());
});
