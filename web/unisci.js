// SPDX-License-Identifier: MIT
// Joins the page's own scripts, in the order given, into the one script
// that the page loads after the terminal emulator: one file to fetch and
// one script to run, with no pause between its parts. Each part keeps its
// name in a line before it.
// Usage: node unisci.js pagina.js part.js...
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const [uscita, ...parti] = process.argv.slice(2);
const testi = parti.map((f) => `// ---- ${path.basename(f)}\n${fs.readFileSync(f, 'utf8').replace(/\n*$/, '\n')}`);
fs.writeFileSync(uscita, testi.join('\n'));
