#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Measures the web page: the weight of what it loads (raw and gzip), the
// time from navigation to the menu on the screen, from file:// and over
// loopback, and the time from a key press to the next screen.
// Usage: node bench/pagina.js [build-web]   (after npm ci in web/)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');

const cartella = path.resolve(process.argv[2] || 'build-web', 'pagina');
process.env.PAGINA = cartella;
const a = require('../web/prove/aiuto.js');

const giri = 15;
const mediana = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

async function menu(browser, url) {
  const tempi = [];
  for (let i = 0; i < giri; ++i) {
    const p = await browser.newPage();
    await p.goto(url);
    const ms = await p.waitForFunction(
      () => {
        const righe = document.querySelector('.xterm-rows');
        return righe && righe.textContent.includes('Inserisci una scelta') && performance.now();
      },
      { polling: 'raf', timeout: 10000 },
    );
    tempi.push(await ms.jsonValue());
    await p.close();
  }
  return mediana(tempi);
}

// From the keydown to the first frame that shows the awaited text.
async function tasto(browser, url) {
  const p = await browser.newPage();
  await p.goto(url);
  await p.waitForFunction(() => document.querySelector('.xterm-rows')?.textContent.includes('Inserisci una scelta'));
  const tempi = [];
  for (let i = 0; i < giri; ++i) {
    for (const [t, atteso] of [['x', 'Scelta non consentita'], ['k', 'Inserisci una scelta']]) {
      await p.evaluate(() => {
        window.inizio = null;
        document.addEventListener('keydown', () => { window.inizio = performance.now(); }, { capture: true, once: true });
      });
      await p.keyboard.press(t);
      const ms = await p.waitForFunction(
        (testo) => window.inizio !== null &&
          document.querySelector('.xterm-rows').textContent.includes(testo) &&
          performance.now() - window.inizio,
        { polling: 'raf' },
        atteso,
      );
      tempi.push(await ms.jsonValue());
    }
  }
  await p.close();
  return mediana(tempi);
}

(async () => {
  const html = fs.readFileSync(path.join(cartella, 'index.html'), 'utf8');
  const caricati = ['index.html', ...[...html.matchAll(/(?:href|src)="([^":]+)"/g)].map((m) => m[1])];
  let crudo = 0;
  let compresso = 0;
  const righe = [];
  for (const nome of caricati) {
    const dati = fs.readFileSync(path.join(cartella, nome));
    const gz = zlib.gzipSync(dati, { level: 9 }).length;
    crudo += dati.length;
    compresso += gz;
    righe.push(`| ${nome} | ${kb(dati.length)} | ${kb(gz)} |`);
  }
  console.log('| file | crudo | gzip |\n| --- | --- | --- |');
  console.log(righe.join('\n'));
  console.log(`| totale | ${kb(crudo)} | ${kb(compresso)} |\n`);

  const browser = await a.browser();
  const server = await a.servi();
  const http = `http://127.0.0.1:${server.address().port}/`;
  const file = pathToFileURL(path.join(cartella, 'index.html')).href;
  console.log(`menu sullo schermo da file:// (mediana di ${giri}): ${(await menu(browser, file)).toFixed(0)} ms`);
  console.log(`menu sullo schermo da http://127.0.0.1 (mediana di ${giri}): ${(await menu(browser, http)).toFixed(0)} ms`);
  console.log(`dal tasto alla schermata (mediana di ${2 * giri}): ${(await tasto(browser, http)).toFixed(1)} ms`);
  await browser.close();
  server.close();
})();
