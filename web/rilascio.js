// SPDX-License-Identifier: MIT
// Makes the page a release. Two marks:
// - the release: a hash of the page as written and of each file's own text,
//   which every script and style sheet then carries, and the page with it,
//   so that the page knows at its start whether its parts are of one
//   release (a script's last line registers it; a style sheet sets a
//   property of its own);
// - the fingerprint: a hash of the page and of every file as served, in
//   the address of each script and style sheet in index.html and in the
//   service worker, with the list of files it keeps (the manifest and the
//   icons under their plain names), which works it out again from what it
//   has kept.
// Usage: node rilascio.js index.html servizio.js folder file...
//   index.html and servizio.js: the two as written in the sources (the page
//   with its version filled in); folder: the page's folder, which gets both
//   and whose scripts and style sheets get their mark (once: a mark from an
//   earlier run is taken off first).
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const MARCAJS = /\n;\(self\.controllodatiparti = self\.controllodatiparti \|\| \{\}\)\[[^\n]*\n$/;
const MARCACSS = /\n:root \{ --rilascio-[^\n]*\n$/;

// The name of a style sheet's property: --rilascio-stile for stile.css.
const proprieta = (f) => `--rilascio-${f.replace(/\.css$/, '').replace(/[^a-z0-9]/gi, '-')}`;

function hash(html, file, testi) {
  const h = crypto.createHash('sha256');
  h.update(html);
  for (const f of file) {
    h.update(`\0${f}\0`);
    h.update(testi.get(f));
  }
  return h.digest('hex').slice(0, 16);
}

const [pagina, servizio, cartella, ...file] = process.argv.slice(2);
const codice = file.filter((f) => /\.(js|css)$/.test(f));
const semplici = file.filter((f) => !codice.includes(f));
const ordine = [...codice, ...semplici];
const testi = new Map();
for (const f of ordine) {
  const dati = fs.readFileSync(path.join(cartella, f));
  if (!/\.(js|css)$/.test(f)) {
    testi.set(f, dati);
    continue;
  }
  testi.set(f, Buffer.from(dati.toString('utf8').replace(f.endsWith('.js') ? MARCAJS : MARCACSS, '')));
}

const script = codice.filter((f) => f.endsWith('.js'));
const stili = codice.filter((f) => f.endsWith('.css'));
let html = fs.readFileSync(pagina, 'utf8');
const rilascio = hash(html, ordine, testi);
html = html
  .replace('%RILASCIO%', rilascio)
  .replace('%PARTI%', JSON.stringify(script))
  .replace('%STILI%', JSON.stringify(Object.fromEntries(stili.map((f) => [f, proprieta(f)]))));
for (const f of script) {
  const marca = `\n;(self.controllodatiparti = self.controllodatiparti || {})[${JSON.stringify(f)}] = '${rilascio}';\n`;
  testi.set(f, Buffer.concat([testi.get(f), Buffer.from(marca)]));
}
for (const f of stili)
  testi.set(f, Buffer.concat([testi.get(f), Buffer.from(`\n:root { ${proprieta(f)}: "${rilascio}"; }\n`)]));

const impronta = hash(html, ordine, testi);
for (const f of codice) {
  fs.writeFileSync(path.join(cartella, f), testi.get(f));
  for (const attributo of ['src', 'href'])
    html = html.replaceAll(`${attributo}="${f}"`, `${attributo}="${f}?${impronta}"`);
}
fs.writeFileSync(path.join(cartella, 'index.html'), html);
fs.writeFileSync(
  path.join(cartella, 'servizio.js'),
  fs
    .readFileSync(servizio, 'utf8')
    .replace('@IMPRONTA@', impronta)
    .replace('[/* @FILE@ */]', JSON.stringify(codice))
    .replace('[/* @SEMPLICI@ */]', JSON.stringify(semplici)),
);
