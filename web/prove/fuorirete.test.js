// SPDX-License-Identifier: MIT
// The page served over the network, in Chromium: installable, open and
// working with no network after one visit, and a new release that takes
// the place of the old one whole, never a page made of both.
'use strict';

const { after, before, test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const a = require('./aiuto.js');

const invitomenu = a.righe(a.schermata('menu')).pop();

let lavoro;
before(() => {
  lavoro = fs.mkdtempSync(path.join(os.tmpdir(), 'controllodati-rete-'));
});
after(() => fs.rmSync(lavoro, { recursive: true, force: true }));

const rilascio = (nome, versione) => a.rilascio(lavoro, nome, versione);

// What the page is made of: its title, and the fingerprint on each script
// and style sheet it loaded.
const fatta = async (p) => ({ titolo: await p.title(), impronte: await a.impronte(p) });

async function menu(p) {
  await p.waitForFunction(
    (t) => document.querySelector('.xterm-rows')?.textContent.includes(t),
    { timeout: 10000 },
    invitomenu,
  );
}

function spegni(server) {
  server.close();
  server.closeAllConnections();
}

// A browser of its own and a server of the folder, for prova(browser,
// server, address); both stopped however it ends.
async function inrete(cartella, prova) {
  const browser = await a.browser();
  const server = await a.servi(false, cartella);
  try {
    await prova(browser, server, `http://127.0.0.1:${server.address().port}/`);
  } finally {
    spegni(server);
    await browser.close();
  }
}

test('installabile, e senza rete dopo una visita', () =>
  inrete(rilascio('una'), async (browser, server, indirizzo) => {
    const p = await browser.newPage();
    const errori = [];
    p.on('pageerror', (e) => errori.push(String(e)));
    await p.goto(indirizzo);
    await menu(p);
    assert.strictEqual((await a.tenuta(p)).length, 1);
    const cdp = await p.createCDPSession();
    const manifesto = await cdp.send('Page.getAppManifest');
    assert.deepStrictEqual(manifesto.errors, []);
    const dati = JSON.parse(manifesto.data);
    assert.strictEqual(dati.lang, 'it');
    assert.match(dati.description, /dimensione massima/);
    const icone = dati.icons.map((i) => `${i.sizes} ${i.purpose}`).sort();
    assert.deepStrictEqual(icone, ['192x192 any', '192x192 maskable', '512x512 any', '512x512 maskable']);
    // The browser's own verdict, as for its install button.
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors, []);

    spegni(server);
    await p.reload();
    await menu(p);
    await p.keyboard.press('x');
    await p.waitForFunction(() => document.querySelector('.xterm-rows').textContent.includes('Scelta non consentita'));
    const senzarete = await fatta(p);
    assert.strictEqual(senzarete.impronte.length, 1, JSON.stringify(senzarete));
    assert.deepStrictEqual(errori, []);
    // Only the page itself stands in for the network: not another document.
    await assert.rejects(p.goto(`${indirizzo}LICENSE`));
  }));

// A school site that serves the page under a name of its own.
test('rinominata controllodati.html, senza rete dopo una visita', () => {
  const cartella = rilascio('rinominata');
  fs.renameSync(path.join(cartella, 'index.html'), path.join(cartella, 'controllodati.html'));
  return inrete(cartella, async (browser, server, indirizzo) => {
    const p = await browser.newPage();
    await p.goto(`${indirizzo}controllodati.html`);
    await menu(p);
    assert.strictEqual((await a.tenuta(p)).length, 1);
    spegni(server);
    await p.reload();
    await menu(p);
  });
});

test('una nuova versione prende il posto della vecchia, intera', () => {
  const nuova = rilascio('nuova', '9.9.9');
  return inrete(rilascio('vecchia'), async (browser, server, indirizzo) => {
    const visita = async () => {
      const p = await browser.newPage();
      await p.goto(indirizzo);
      await menu(p);
      return p;
    };
    let p = await visita();
    const [primacache] = await a.tenuta(p);
    const prima = await fatta(p);
    await p.close();

    // The next visit online: the new release, all of it.
    server.cartella = nuova;
    p = await visita();
    const dopo = await fatta(p);
    assert.strictEqual(dopo.titolo, 'controllodati 9.9.9');
    assert.strictEqual(dopo.impronte.length, 1, JSON.stringify(dopo));
    assert.notDeepStrictEqual(dopo.impronte, prima.impronte);
    // Its service worker keeps it whole, and the old release goes once no
    // page of it is open (seen from the worker itself, with no page open).
    await p.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await p.close();
    let cache = [];
    for (let i = 0; i < 200 && cache.length !== 1; ++i) {
      await a.attendi(50);
      const lavoratori = browser.targets().filter((t) => t.type() === 'service_worker');
      const chiedi = async (t) => (await t.worker())?.evaluate(() => caches.keys()) ?? [];
      // A worker that has just ended answers nothing.
      const risposte = lavoratori.map((t) => Promise.race([chiedi(t).catch(() => []), a.attendi(500).then(() => [])]));
      cache = (await Promise.all(risposte)).flat();
      cache = [...new Set(cache)];
    }
    assert.strictEqual(cache.length, 1, JSON.stringify(cache));
    assert.notStrictEqual(cache[0], primacache);

    // With no network, the new release, whole.
    spegni(server);
    p = await visita();
    const senzarete = await fatta(p);
    assert.deepStrictEqual(senzarete, dopo);
    await p.close();
  });
});

test("file cambiati dopo l'impronta: niente di conservato", () => {
  const cartella = rilascio('mista');
  // One file of another release among the others, as on a server being
  // updated while the browser fetches.
  fs.appendFileSync(path.join(cartella, 'pagina.js'), "// un'altra versione\n");
  return inrete(cartella, async (browser, server, indirizzo) => {
    const p = await browser.newPage();
    await p.goto(indirizzo);
    await menu(p);
    // A first installation that fails takes its registration with it.
    const esito = await p.evaluate(async () => {
      let vista = false;
      for (let i = 0; i < 100; ++i) {
        const r = await navigator.serviceWorker.getRegistration();
        vista ||= Boolean(r);
        if (vista && !r?.installing) return { attivo: Boolean(r?.active || r?.waiting), cache: await caches.keys() };
        await new Promise((f) => setTimeout(f, 50));
      }
      return 'la registrazione non finisce';
    });
    assert.deepStrictEqual(esito, { attivo: false, cache: [] });
  });
});
