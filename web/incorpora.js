// SPDX-License-Identifier: MIT
// Puts the program's WebAssembly in a script of its own, as base64, and
// removes the .wasm: a page opened from file:// may load scripts but not
// fetch a file. The page compiles it once for every run.
// Usage: node incorpora.js controllodati.wasm controllodati-wasm.js
'use strict';

const fs = require('node:fs');

const [wasm, script] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString('base64');
fs.writeFileSync(script, `// SPDX-License-Identifier: MIT\n'use strict';\nvar controllodatiwasm = '${base64}';\n`);
fs.unlinkSync(wasm);
