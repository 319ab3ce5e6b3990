// SPDX-License-Identifier: MIT
// The page's service worker: after one visit the page opens and runs with
// no network. Each release is kept whole in a cache of its own, named by
// the release's fingerprint, which the page also puts in the address of
// every file it loads: a page is always made of one release's files. A
// visit online gets the page from the network (the newest release); with
// no network, or none within a few seconds, the kept release. A new
// release is kept whole when this script changes with it, and the old one
// goes once no page of it is open.
'use strict';

const IMPRONTA = '@IMPRONTA@';
const FILE = @FILE@;
const SEMPLICI = @SEMPLICI@;
const CACHE = `controllodati-${IMPRONTA}`;
const ATTESA = 4000;
// The page itself: the folder's own (index.html), or the file it was
// served as under another name.
const PAGINA = `./${new URL(self.location).searchParams.get('pagina') || ''}`;
// Each file with the address it is kept under.
const INDIRIZZI = [...FILE.map((f) => [f, `${f}?${IMPRONTA}`]), ...SEMPLICI.map((f) => [f, f])];

// The fingerprint of what a cache holds, worked out as the build works it
// out: the page as written (its addresses without the fingerprint), then
// each file after its name.
async function impronta(cache) {
  const testo = new TextEncoder();
  const parti = [testo.encode((await (await cache.match(PAGINA)).text()).replaceAll(`?${IMPRONTA}"`, '"'))];
  for (const [f, indirizzo] of INDIRIZZI) {
    parti.push(testo.encode(`\0${f}\0`), new Uint8Array(await (await cache.match(indirizzo)).arrayBuffer()));
  }
  const tutto = new Uint8Array(parti.reduce((n, p) => n + p.length, 0));
  parti.reduce((n, p) => (tutto.set(p, n), n + p.length), 0);
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', tutto));
  return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('').slice(0, 16);
}

// The release kept whole or not at all: files that changed on the server
// while they were fetched make another fingerprint, and nothing is kept
// (the browser tries again at a later visit).
self.addEventListener('install', (evento) => {
  evento.waitUntil(
    caches.open(CACHE).then(async (cache) => {
      await cache.addAll([PAGINA, ...INDIRIZZI.map(([, u]) => u)].map((u) => new Request(u, { cache: 'reload' })));
      if ((await impronta(cache)) !== IMPRONTA) {
        await caches.delete(CACHE);
        throw new Error('file di due versioni diverse: la pagina non viene conservata');
      }
    }),
  );
});

self.addEventListener('activate', (evento) => {
  evento.waitUntil(
    caches
      .keys()
      .then((nomi) => Promise.all(nomi.filter((n) => n.startsWith('controllodati-') && n !== CACHE).map((n) => caches.delete(n)))),
  );
});

// The network within ATTESA, or nothing.
function rete(richiesta) {
  return new Promise((fatto) => {
    const tempo = setTimeout(() => fatto(null), ATTESA);
    fetch(richiesta).then(
      (risposta) => {
        clearTimeout(tempo);
        fatto(risposta);
      },
      () => {
        clearTimeout(tempo);
        fatto(null);
      },
    );
  });
}

self.addEventListener('fetch', (evento) => {
  const richiesta = evento.request;
  const indirizzo = new URL(richiesta.url);
  if (richiesta.method !== 'GET' || indirizzo.origin !== self.location.origin) return;
  // The page itself (the folder, its index.html, or the page's own name);
  // other documents, such as the licence, come from the network only.
  const cartella = new URL(self.registration.scope).pathname;
  const propria = new URL(PAGINA, self.registration.scope).pathname;
  const pagine = [cartella, `${cartella}index.html`, propria];
  if (richiesta.mode === 'navigate' && pagine.includes(indirizzo.pathname)) {
    evento.respondWith(
      rete(richiesta).then(async (risposta) => risposta || (await caches.open(CACHE).then((c) => c.match(PAGINA))) || Response.error()),
    );
    return;
  }
  // A release's file, from the cache of that release if it is kept.
  evento.respondWith(caches.match(richiesta).then((tenuta) => tenuta || fetch(richiesta)));
});
