// SPDX-License-Identifier: MIT
// Releases against a server that fails on demand, in Chromium and Firefox
// (MOTORE): an update that meets a missing, failing, cut or damaged file
// runs the release kept whole; a server half updated never shows a page of
// two releases; a page that cannot start says why, in Italian; old caching
// headers do not hold an update back; an old release's cache stays while a
// page of it is open.
'use strict';

const { after, before, describe, test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const a = require('./aiuto.js');

const invitomenu = a.righe(a.schermata('menu')).pop();
const tipi = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

let lavoro;
let uno;
let due;
before(() => {
  lavoro = fs.mkdtempSync(path.join(os.tmpdir(), 'controllodati-rilasci-'));
  uno = a.rilascio(lavoro, 'uno', '1.0.0-uno');
  due = a.rilascio(lavoro, 'due', '2.0.0-due');
});
after(() => fs.rmSync(lavoro, { recursive: true, force: true }));

// The server: each file from the folder of cartella, or of altre[file]; a
// fault for a file in guasti: 404, 500, cut short (with the whole length
// said, or none), or bytes changed in the middle.
function server() {
  const s = http.createServer((richiesta, risposta) => {
    const nome = decodeURIComponent(new URL(richiesta.url, 'http://x').pathname).slice(1) || 'index.html';
    const cartella = s.altre[nome] || s.cartella;
    const file = path.join(cartella, nome);
    const guasto = s.guasti[nome];
    if (guasto === '404' || !file.startsWith(cartella) || !fs.existsSync(file)) {
      risposta.writeHead(404);
      risposta.end();
      return;
    }
    if (guasto === '500') {
      risposta.writeHead(500, { 'Content-Type': 'text/html' });
      risposta.end('<h1>Errore del server</h1>');
      return;
    }
    let dati = fs.readFileSync(file);
    const intestazioni = { 'Content-Type': tipi[path.extname(nome)] || 'application/octet-stream' };
    if (s.vecchio) intestazioni['Last-Modified'] = 'Mon, 01 Jan 2024 00:00:00 GMT';
    if (guasto === 'corrotto') {
      dati = Buffer.from(dati);
      for (let i = Math.floor(dati.length / 2); i < dati.length / 2 + 64 && i < dati.length; ++i) dati[i] ^= 0x55;
    }
    if (guasto === 'tronco' || guasto === 'troncosenzalunghezza') {
      if (guasto === 'tronco') intestazioni['Content-Length'] = dati.length;
      risposta.writeHead(200, intestazioni);
      risposta.write(dati.subarray(0, Math.floor(dati.length / 2)));
      setTimeout(() => risposta.destroy(), 50);
      return;
    }
    risposta.writeHead(200, intestazioni);
    risposta.end(dati);
  });
  s.cartella = uno;
  s.altre = {};
  s.guasti = {};
  s.vecchio = false;
  return new Promise((fatto) => s.listen(0, '127.0.0.1', () => fatto(s)));
}

// What a visit shows: the release of its title and of its glue, the
// fingerprints of what it loaded, the start's message, the menu.
async function visita(contesto, indirizzo) {
  const p = await contesto.newPage();
  await p.goto(indirizzo, { waitUntil: 'load' }).catch(() => {});
  const fine = Date.now() + 12000;
  let vista;
  for (;;) {
    vista = await p
      .evaluate((invito) => {
        const guasto = document.getElementById('guasto');
        return {
          titolo: document.title,
          versione: window.versione || null,
          menu: Boolean(document.querySelector('.xterm-rows')?.textContent.includes(invito)),
          guasto: guasto && !guasto.hidden ? guasto.textContent : null,
        };
      }, invitomenu)
      .catch(() => null);
    if ((vista && (vista.menu || vista.guasto)) || Date.now() > fine) break;
    await a.attendi(100);
  }
  if (vista) vista.impronte = (await a.impronte(p)).length;
  return { p, vista };
}

// A visit whose page is closed once seen.
async function vedi(contesto) {
  const { p, vista } = await visita(contesto, indirizzo);
  await p.close();
  return vista;
}

let browser;
let s;
let indirizzo;
before(async () => {
  browser = await a.browser();
  s = await server();
  indirizzo = `http://127.0.0.1:${s.address().port}/`;
});
after(async () => {
  s.close();
  s.closeAllConnections();
  await browser.close();
});

// What the server sends from now on.
function servi(cartella, { altre = {}, guasti = {} } = {}) {
  s.cartella = cartella;
  s.altre = altre;
  s.guasti = guasti;
}

// prova(contesto) in a context of its own: no worker, no cache.
async function incontesto(prova) {
  const c = await browser.createBrowserContext();
  try {
    await prova(c);
  } finally {
    await c.close();
  }
}

// A first visit to release 1, which its worker keeps: what it showed.
async function conservata(c) {
  servi(uno);
  const { p, vista } = await visita(c, indirizzo);
  await a.tenuta(p);
  await p.close();
  return vista;
}

const intera = (v, versione) => {
  assert.ok(v && v.menu, JSON.stringify(v));
  assert.strictEqual(v.guasto, null);
  assert.strictEqual(v.titolo, `controllodati ${versione}`);
  assert.strictEqual(v.versione, versione);
  assert.strictEqual(v.impronte, 1);
};

describe('un aggiornamento guasto lascia la versione conservata', () => {
  const casi = [
    ['index.html', '404'],
    ['index.html', '500'],
    ['index.html', 'troncosenzalunghezza'],
    ['pagina.js', '404'],
    ['pagina.js', 'corrotto'],
    ['controllodati-wasm.js', 'tronco'],
    ['xterm.js', '500'],
    ['stile.css', 'corrotto'],
    ['servizio.js', '404'],
  ];
  for (const [file, guasto] of casi) {
    test(`${file} ${guasto}`, () =>
      incontesto(async (c) => {
        intera(await conservata(c), '1.0.0-uno');
        servi(due, { guasti: { [file]: guasto } });
        intera(await vedi(c), '1.0.0-uno');
        // Mended, the next visit gets the new release.
        servi(due);
        intera(await vedi(c), '2.0.0-due');
      }));
  }
});

// A server half updated, as a CDN with stale edges: the page from one
// release, the rest from the other.
describe('mai una pagina di due versioni', () => {
  const misti = [
    // name, where the page comes from, where the rest comes from
    ['pagina_vecchia_file_nuovi', () => uno, () => due],
    ['pagina_nuova_file_vecchi', () => due, () => uno],
  ];
  for (const [nome, paginada, restoda] of misti) {
    test(`${nome}, alla prima visita: dice che cosa non va`, () =>
      incontesto(async (c) => {
        servi(restoda(), { altre: { 'index.html': paginada() } });
        const vista = await vedi(c);
        assert.ok(vista && !vista.menu, JSON.stringify(vista));
        assert.match(
          vista.guasto,
          /La pagina non è partita: .* di un'altra versione della pagina\..*Ricarica la pagina/,
        );
      }));
    test(`${nome}, con una versione conservata: quella, intera`, () =>
      incontesto(async (c) => {
        await conservata(c);
        servi(restoda(), { altre: { 'index.html': paginada() } });
        intera(await vedi(c), '1.0.0-uno');
      }));
  }
});

// A page that cannot start says so, from the network and from a folder.
describe('una pagina che non parte lo dice', () => {
  const casi = [
    // file, fault, what the message says
    ['pagina.js', '404', /il file pagina\.js non è arrivato o è danneggiato/],
    ['xterm.js', '404', /il file xterm\.js non è arrivato o è danneggiato/],
    ['controllodati-wasm.js', 'programma', /il programma \(controllodati-wasm\.js\) è danneggiato/],
  ];
  for (const [file, guasto, atteso] of casi) {
    test(`${file} ${guasto}, in rete e da file://`, () => {
      const cartella = path.join(lavoro, `guasta-${file}`);
      fs.rmSync(cartella, { recursive: true, force: true });
      fs.cpSync(uno, cartella, { recursive: true });
      const dove = path.join(cartella, file);
      if (guasto === '404') fs.rmSync(dove);
      // Bytes that are no base64 in the embedded program.
      else fs.writeFileSync(dove, fs.readFileSync(dove, 'utf8').replace(/'[A-Za-z0-9+/]{200}/, `'${'*'.repeat(200)}`));
      return incontesto(async (c) => {
        servi(cartella);
        for (const indirizzopagina of [indirizzo, pathToFileURL(path.join(cartella, 'index.html')).href]) {
          const inizio = Date.now();
          const { p, vista } = await visita(c, indirizzopagina);
          assert.ok(vista && vista.guasto, `${indirizzopagina}: ${JSON.stringify(vista)}`);
          assert.match(vista.guasto, atteso);
          assert.match(vista.guasto, /Ricarica la pagina/);
          assert.ok(Date.now() - inizio < 8000, `${Date.now() - inizio} ms`);
          // In place of the terminal, and to screen readers.
          const posto = await p.evaluate(() => ({
            ruolo: document.getElementById('guasto').getAttribute('role'),
            terminale: document.getElementById('terminale').hidden,
            visibile: !document.body.classList.contains('preparazione'),
          }));
          assert.deepStrictEqual(posto, { ruolo: 'alert', terminale: true, visibile: true });
          await p.close();
        }
      });
    });
  }
});

test('con Last-Modified vecchio, la nuova versione alla visita dopo', () =>
  incontesto(async (c) => {
    s.vecchio = true;
    try {
      await conservata(c);
      // A visit of a few seconds, as a pupil's, then the deploy.
      await vedi(c);
      servi(due);
      intera(await vedi(c), '2.0.0-due');
    } finally {
      s.vecchio = false;
    }
  }));

test('la versione di una pagina aperta resta finché la pagina è aperta', () =>
  incontesto(async (c) => {
    servi(uno);
    // A first visit, not controlled by any worker, left open.
    const { p: aperta } = await visita(c, indirizzo);
    await a.tenuta(aperta);
    servi(due);
    const { p, vista } = await visita(c, indirizzo);
    intera(vista, '2.0.0-due');
    await p.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await p.close();
    // The new release's worker takes over; the old release stays kept.
    await a.attendi(1500);
    const cache = await aperta.evaluate(() => caches.keys());
    assert.strictEqual(cache.length, 2, JSON.stringify(cache));
    // And what that page needs of it still comes.
    const risposta = await aperta.evaluate(async () => {
      const r = await caches.match(document.querySelector('script[src^="xterm.js"]').src);
      return Boolean(r);
    });
    assert.ok(risposta);
    await aperta.close();
  }));
