// SPDX-License-Identifier: MIT
// The page's service worker: after one visit the page opens and runs with
// no network. Each release is kept whole in a cache of its own, named by
// the release's fingerprint, which the page also puts in the address of
// every file it loads: a page is always made of one release's files.
// A visit runs a release only once it is kept whole: the page the server
// sends, if its release is kept; a new one, if it is kept whole within a
// few seconds (its worker fetches and checks it); otherwise, and with no
// network or a server that fails, the release kept here, and the new one
// is tried again at the next visit. An old release goes once no page of
// it is open.
'use strict';

const IMPRONTA = '@IMPRONTA@';
const FILE = [/* @FILE@ */];
const SEMPLICI = [/* @SEMPLICI@ */];
const PREFISSO = 'controllodati-';
const CACHE = `${PREFISSO}${IMPRONTA}`;
const ATTESA = 4000;
// Put in a release's cache once all of it has been kept and checked.
const INTERA = './.intera';
// The page itself: the folder's own (index.html), or the file it was
// served as under another name.
const PAGINA = `./${new URL(self.location).searchParams.get('pagina') || ''}`;
// Each file of a release with the address it is kept under.
const indirizzi = (quale, file, semplici) => [...file.map((f) => [f, `${f}?${quale}`]), ...semplici.map((f) => [f, f])];

const attendi = (ms) => new Promise((fatto) => setTimeout(fatto, ms));

// The fingerprint of what a cache holds, worked out as the build works it
// out: the page as written (its addresses without the fingerprint), then
// each file after its name.
async function impronta(cache, quale, elenco) {
  const testo = new TextEncoder();
  const parti = [testo.encode((await (await cache.match(PAGINA)).text()).replaceAll(`?${quale}"`, '"'))];
  for (const [f, indirizzo] of elenco) {
    parti.push(testo.encode(`\0${f}\0`), new Uint8Array(await (await cache.match(indirizzo)).arrayBuffer()));
  }
  const tutto = new Uint8Array(parti.reduce((n, p) => n + p.length, 0));
  parti.reduce((n, p) => (tutto.set(p, n), n + p.length), 0);
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', tutto));
  return Array.from(hash, (b) => b.toString(16).padStart(2, '0'))
    .join('')
    .slice(0, 16);
}

// Whether a release is kept whole, and then its cache.
async function intera(quale) {
  const nome = `${PREFISSO}${quale}`;
  if (!(await caches.has(nome))) return null;
  const cache = await caches.open(nome);
  return (await cache.match(INTERA)) ? cache : null;
}

// A release kept whole or not at all: a file that failed, or files that
// changed on the server while they were fetched (another fingerprint), and
// nothing is kept (it is tried again at a later visit). Its cache, or null.
async function conserva(quale, file, semplici) {
  const gia = await intera(quale);
  if (gia) return gia;
  const nome = `${PREFISSO}${quale}`;
  const elenco = indirizzi(quale, file, semplici);
  const cache = await caches.open(nome);
  try {
    await cache.addAll([PAGINA, ...elenco.map(([, u]) => u)].map((u) => new Request(u, { cache: 'reload' })));
    if ((await impronta(cache, quale, elenco)) !== quale)
      throw new Error('file di due versioni diverse: la pagina non viene conservata');
    await cache.put(INTERA, new Response(JSON.stringify({ quale, quando: Date.now() })));
    return cache;
  } catch (e) {
    await caches.delete(nome);
    throw e;
  }
}

self.addEventListener('install', (evento) => evento.waitUntil(conserva(IMPRONTA, FILE, SEMPLICI)));

// The releases that open pages run: each page says its own. A page that
// does not answer may be of any release: then none is known to be free.
async function inuso() {
  const pagine = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const risposte = await Promise.all(
    pagine.map(
      (p) =>
        new Promise((fatto) => {
          const canale = new MessageChannel();
          const tempo = setTimeout(() => fatto(null), 1000);
          canale.port1.onmessage = (e) => {
            clearTimeout(tempo);
            fatto(typeof e.data === 'string' ? e.data : null);
          };
          p.postMessage('rilascio?', [canale.port2]);
        }),
    ),
  );
  return risposte.includes(null) ? null : new Set(risposte);
}

// When a release was kept whole, or null.
async function quando(nome) {
  const segno = await (await caches.open(nome)).match(INTERA);
  if (!segno) return null;
  try {
    return JSON.parse(await segno.text()).quando;
  } catch (e) {
    return null;
  }
}

// The caches of releases kept before this one, but those of open pages (a
// release kept after it is a newer one, even while this worker is active);
// when this worker takes over (ancheincomplete), those never kept whole too,
// such as the caches of releases that did not mark theirs.
async function pulisci(ancheincomplete = false) {
  const mia = await quando(CACHE);
  const aperte = mia === null ? null : await inuso();
  if (aperte === null) return;
  for (const nome of await caches.keys()) {
    if (!nome.startsWith(PREFISSO) || nome === CACHE || aperte.has(nome.slice(PREFISSO.length))) continue;
    const sua = await quando(nome);
    if (sua === null ? ancheincomplete : sua < mia) await caches.delete(nome);
  }
}

self.addEventListener('activate', (evento) => evento.waitUntil(pulisci(true)));

// Within ATTESA: the network's answer, read whole, or null.
function rete(richiesta) {
  return new Promise((fatto) => {
    const tempo = setTimeout(() => fatto(null), ATTESA);
    fetch(richiesta)
      .then(async (risposta) => {
        const testo = risposta.ok ? await risposta.text() : null;
        clearTimeout(tempo);
        fatto(testo);
      })
      .catch(() => {
        clearTimeout(tempo);
        fatto(null);
      });
  });
}

// The files of a new release, from its worker's script on the server, if
// that is of the release: {file, semplici}, or null.
async function nuovorilascio(quale) {
  const indirizzo = new URL(self.location);
  const risposta = await fetch(indirizzo, { cache: 'no-cache' });
  if (!risposta.ok) return null;
  const testo = await risposta.text();
  const valore = (nome) => {
    const m = new RegExp(`^const ${nome} = (.*);$`, 'm').exec(testo);
    if (!m) return null;
    return m[1].startsWith("'") ? m[1].slice(1, -1) : JSON.parse(m[1]);
  };
  if (valore('IMPRONTA') !== quale) return null;
  const file = valore('FILE');
  const semplici = valore('SEMPLICI');
  return Array.isArray(file) && Array.isArray(semplici) ? { file, semplici } : null;
}

// The release of a page as the server sent it: the one fingerprint on all
// its addresses, or null (not this page, or cut short).
function suaimpronta(testo) {
  const viste = new Set([...testo.matchAll(/\.(?:js|css)\?([0-9a-f]{16})"/g)].map((m) => m[1]));
  return viste.size === 1 && /<\/html>\s*$/.test(testo) ? [...viste][0] : null;
}

// The page for a visit: of the release the server sends if that one is
// kept whole, or becomes so within ATTESA; else of the release kept here.
async function visita(richiesta) {
  const inizio = Date.now();
  const testo = await rete(new Request(richiesta.url, { cache: 'no-cache', credentials: 'same-origin' }));
  const sua = testo === null ? null : suaimpronta(testo);
  let cache = sua === null ? null : await intera(sua);
  if (cache === null && sua !== null && sua !== IMPRONTA) {
    // A new release: kept here whole, as its own worker will keep it, from
    // the list in that worker's script, within what is left of ATTESA; a
    // script of another release (a server half updated), a file that
    // fails, and the visit goes on at once with the release kept here.
    const nuova = nuovorilascio(sua)
      .then((l) => (l ? conserva(sua, l.file, l.semplici) : null))
      .catch(() => null);
    cache = await Promise.race([nuova, attendi(Math.max(0, ATTESA - (Date.now() - inizio))).then(() => null)]);
    self.registration.update().catch(() => {});
  }
  if (cache === null) cache = await intera(IMPRONTA);
  const pagina = cache === null ? null : await cache.match(PAGINA);
  if (pagina) return pagina;
  // Nothing kept whole (the browser cleared it): what the server sent.
  return testo === null
    ? Response.error()
    : new Response(testo, { headers: { 'Content-Type': 'text/html; charset=utf-8' } });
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
    evento.respondWith(visita(richiesta));
    // Once the page is open, the releases no page runs any more go.
    evento.waitUntil(attendi(ATTESA + 2000).then(() => pulisci()));
    return;
  }
  // A release's file, from the cache of that release if it is kept.
  evento.respondWith(caches.match(richiesta).then((tenuta) => tenuta || fetch(richiesta)));
});
