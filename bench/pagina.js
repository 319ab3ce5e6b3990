#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Measures the web page: the weight of what it loads (raw and gzip), the
// time from navigation to the menu on the screen, from file:// and over
// loopback, and the time from a key press to the next screen against the
// frame interval of the same run; a paste of 1 MiB; the JS heap and DOM nodes over 200
// restarts, with the engine as it ships and with its optimising compilers
// off.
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
const percentile = (v, p) => [...v].sort((x, y) => x - y)[Math.min(v.length - 1, Math.floor(v.length * p))];
const mediana = (v) => percentile(v, 0.5);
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

// From the keydown (its timeStamp) to the DOM change that shows the awaited
// text, seen by a MutationObserver in the page; and the frame interval of
// the same run, from requestAnimationFrame.
async function tasto(browser, url) {
  const p = await browser.newPage();
  await p.goto(url);
  await p.waitForFunction(() => document.querySelector('.xterm-rows')?.textContent.includes('Inserisci una scelta'));
  await p.evaluate(() => {
    const righe = document.querySelector('.xterm-rows');
    window.misure = [];
    window.atteso = null;
    let inizio = null;
    document.addEventListener('keydown', (e) => { inizio = e.timeStamp; }, { capture: true });
    new MutationObserver(() => {
      if (inizio !== null && righe.textContent.includes(window.atteso)) {
        window.misure.push(performance.now() - inizio);
        inizio = null;
      }
    }).observe(righe, { subtree: true, childList: true, characterData: true });
    window.quadri = [];
    let ultimo = null;
    const quadro = (t) => {
      if (ultimo !== null) window.quadri.push(t - ultimo);
      ultimo = t;
      requestAnimationFrame(quadro);
    };
    requestAnimationFrame(quadro);
  });
  for (let i = 0; i < 2 * giri; ++i) {
    for (const [t, atteso] of [['x', 'Scelta non consentita'], ['k', 'Inserisci una scelta']]) {
      const prima = await p.evaluate((a) => { window.atteso = a; return window.misure.length; }, atteso);
      await p.keyboard.press(t);
      await p.waitForFunction((n) => window.misure.length > n, {}, prima);
    }
  }
  const { misure, quadri } = await p.evaluate(() => ({ misure: window.misure, quadri: window.quadri }));
  await p.close();
  return { misure, quadro: mediana(quadri) };
}

// A paste of 1 MiB of prose at the menu or in an answer: the longest
// main-thread task in the 5 s after it (the paste's own task included), the
// JS heap then, and the time from Ctrl-C to the page saying the program was
// interrupted.
async function incolla(browser, url, inrisposta) {
  const p = await browser.newPage();
  await p.goto(url);
  await p.waitForFunction(() => document.querySelector('.xterm-rows')?.textContent.includes('Inserisci una scelta'));
  if (inrisposta) {
    await p.keyboard.press('c');
    await p.waitForFunction(() => document.querySelector('.xterm-rows').textContent.includes('Inserisci una parola'));
  }
  await p.evaluate(() => {
    window.lunghi = [];
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) window.lunghi.push(e.duration);
    }).observe({ type: 'longtask' });
    const frase = 'Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n';
    const testo = frase.repeat(Math.ceil((1 << 20) / frase.length)).slice(0, 1 << 20);
    const dati = new DataTransfer();
    dati.setData('text/plain', testo);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dati, bubbles: true, cancelable: true }));
  });
  await a.attendi(5000);
  const { lunghi, heap } = await p.evaluate(() => ({ lunghi: window.lunghi, heap: performance.memory.usedJSHeapSize }));
  const inizio = Date.now();
  await p.keyboard.down('Control');
  await p.keyboard.press('c');
  await p.keyboard.up('Control');
  await p.waitForFunction(() => document.getElementById('stato').textContent.includes('interrotto'), { polling: 'raf' });
  const ctrlc = Date.now() - inizio;
  await p.close();
  return { massimo: Math.max(0, ...lunghi), oltre: lunghi.length, heap, ctrlc };
}

// Heap and nodes after garbage collections at the runs given.
async function riavvii(browser, url, quando) {
  const p = a.nuovapagina(browser, url);
  await p.apri();
  const misure = [];
  for (let i = 1; i <= quando[quando.length - 1]; ++i) {
    await a.stabile(() => p.schermo(), 'Inserisci una scelta');
    await p.tasti({ tasto: 'Control+d' }, 'k');
    await a.stabile(() => p.stato(), 'Programma terminato');
    if (quando.includes(i)) misure.push({ giro: i, ...(await p.memoria()) });
    await p.tasti({ tasto: 'Enter' });
  }
  await p.chiudi();
  return misure;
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
  const { misure, quadro } = await tasto(browser, http);
  console.log(`dal tasto alla schermata (${misure.length} tasti): mediana ${mediana(misure).toFixed(1)} ms, ` +
    `p90 ${percentile(misure, 0.9).toFixed(1)} ms; intervallo tra i quadri ${quadro.toFixed(1)} ms`);
  for (const [nome, inrisposta] of [['al menu', false], ['in una risposta', true]]) {
    const m = await incolla(browser, http, inrisposta);
    console.log(`incolla di 1 MiB ${nome}: compito più lungo ${m.massimo.toFixed(0)} ms (${m.oltre} oltre 50 ms in 5 s), ` +
      `heap JS ${(m.heap / 1e6).toFixed(1)} MB, da Ctrl-C al programma interrotto ${m.ctrlc} ms`);
  }
  const quando = [10, 50, 100, 200];
  const interprete = await a.browser({}, ['--max-opt=0', '--no-lazy-feedback-allocation']);
  console.log(`\n| dopo le esecuzioni | ${quando.join(' | ')} |\n| --- |${' --- |'.repeat(quando.length)}`);
  for (const [nome, b] of [['heap JS', browser], ['heap JS, senza compilatori ottimizzanti', interprete]]) {
    const m = await riavvii(b, http, quando);
    console.log(`| ${nome} | ${m.map((x) => `${(x.heap / 1e6).toFixed(3)} MB`).join(' | ')} |`);
    if (b === browser) console.log(`| nodi DOM | ${m.map((x) => x.nodi).join(' | ')} |`);
  }
  await interprete.close();
  await browser.close();
  server.close();
})();
