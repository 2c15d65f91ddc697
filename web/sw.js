// The offline copy of the game: every file of one build, kept in a cache named after that build.
//
// Install: the build's files are fetched, each checked against the hash the build recorded for it,
// and cached together; one that fails (no connection, a file of another build, a damaged download)
// fails the whole install, its cache is dropped and the build already cached stays in use.
// Activate: a new build becomes active only once no page runs the old one (this worker never skips
// the wait), so a player in the middle of a level keeps the build they started with and the new one
// starts at the next launch. Then the caches of older builds are deleted.
// Fetch: the build's files come from the cache, pages of the game get its page; anything else goes to
// the network.
'use strict';

// Filled in by the build (web/release.py): the build's version and its files with their hashes.
const BUILD = { version: 'unstamped', files: [] };
const CACHE = 'numpaths-' + BUILD.version;

async function fill(cache) {
  await Promise.all(
    BUILD.files.map(async ([name, integrity]) => {
      // The browser's own cache may answer, but only after asking the server whether it still holds.
      const response = await fetch(new Request(name, { cache: 'no-cache', integrity }));
      if (!response.ok) throw new Error(name + ': ' + response.status);
      await cache.put(name, response);
    })
  );
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) =>
      fill(cache).catch(async (e) => {
        await caches.delete(CACHE);
        throw e;
      })
    )
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith('numpaths-') && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })()
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // A page of the game, whatever its query (the fragment never reaches here), is the game's page.
  const key = request.mode === 'navigate' ? new URL('index.html', scope).href : url.origin + url.pathname;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(key))
      .then((cached) => cached || fetch(request))
  );
});
