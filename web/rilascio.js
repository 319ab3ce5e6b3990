// SPDX-License-Identifier: MIT
// Puts the release's fingerprint on the page: a hash of every file the page
// uses goes into the address of each script and style sheet in index.html,
// and into the service worker with the list of files it keeps (the manifest
// and the icons under their plain names).
// Usage: node rilascio.js index.html servizio.js folder file...
//   index.html and servizio.js: the two as written in the sources (the page
//   with its version filled in); folder: the page's folder, which gets both.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const [pagina, servizio, cartella, ...file] = process.argv.slice(2);
// The fingerprint: the page as written, then each script and style sheet,
// then every other file, each after its name; the service worker works it
// out again from what it has kept.
const codice = file.filter((f) => /\.(js|css)$/.test(f));
const semplici = file.filter((f) => !codice.includes(f));
const hash = crypto.createHash('sha256');
let html = fs.readFileSync(pagina, 'utf8');
hash.update(html);
for (const f of [...codice, ...semplici]) {
  hash.update(`\0${f}\0`);
  hash.update(fs.readFileSync(path.join(cartella, f)));
}
const impronta = hash.digest('hex').slice(0, 16);
for (const f of codice) html = html.replaceAll(`"${f}"`, `"${f}?${impronta}"`);
fs.writeFileSync(path.join(cartella, 'index.html'), html);
fs.writeFileSync(
  path.join(cartella, 'servizio.js'),
  fs.readFileSync(servizio, 'utf8').replace('@IMPRONTA@', impronta).replace('@FILE@', JSON.stringify(codice))
    .replace('@SEMPLICI@', JSON.stringify(semplici)),
);
