#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// npm test: the page's tests as a newcomer runs them. The pure ones always;
// the browser ones when the page and the Linux program are built (in
// build-web/ and build/ beside web/, or where PAGINA and PROGRAMMA say),
// each file in Chromium unless MOTORE names another engine. Whatever is
// missing is said in one line.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const web = path.resolve(__dirname, '..');
const radice = path.resolve(web, '..');
try {
  require.resolve('puppeteer-core', { paths: [web] });
} catch (e) {
  console.error('Mancano i moduli delle prove: esegui prima «npm ci» in web/.');
  process.exit(1);
}

const pure = ['caratteri', 'disciplina', 'entrata', 'misura', 'confronto'];
const nelbrowser = ['pagina', 'schermi', 'fuorirete', 'rilasci', 'ipovisione'];
const ambiente = { ...process.env };
ambiente.PAGINA = ambiente.PAGINA || path.join(radice, 'build-web', 'pagina');
ambiente.PROGRAMMA = ambiente.PROGRAMMA || path.join(radice, 'build', 'controllodati');
const file = pure.map((n) => path.join(__dirname, `${n}.test.js`));
const pagina = fs.existsSync(path.join(ambiente.PAGINA, 'index.html'));
const programma = fs.existsSync(ambiente.PROGRAMMA);
if (pagina && programma) {
  file.push(...nelbrowser.map((n) => path.join(__dirname, `${n}.test.js`)));
} else {
  console.log(
    'Prove nel browser saltate: manca ' +
      (pagina ? '' : `la pagina (${ambiente.PAGINA}: emcmake cmake -S . -B build-web && cmake --build build-web)`) +
      (pagina || programma ? '' : ' e ') +
      (programma ? '' : `il programma (${ambiente.PROGRAMMA}: cmake -S . -B build && cmake --build build)`) +
      '; oppure imposta PAGINA e PROGRAMMA.',
  );
}
const esito = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...file], {
  stdio: 'inherit',
  env: ambiente,
});
process.exit(esito.status === null ? 1 : esito.status);
