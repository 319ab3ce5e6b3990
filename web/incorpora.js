// SPDX-License-Identifier: MIT
// Puts the program's WebAssembly in a script of its own, as base64, and
// removes the .wasm: a page opened from file:// may load scripts but not
// fetch a file. The script starts compiling it, once for every run.
// Usage: node incorpora.js controllodati.wasm controllodati-wasm.js
'use strict';

const fs = require('node:fs');

const [wasm, script] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString('base64');
// Compiled from the moment the script runs, the page's first, while the
// others load and run: WebAssembly.compile works off the main thread. The
// page's start takes the module as soon as it is there, or compiles the
// bytes itself when it comes first (a few milliseconds), so that the first
// screen is drawn in the frame that shows the page.
const compila = `var controllodaticompilato = (function () {
  try {
    var byte;
    if (Uint8Array.fromBase64) byte = Uint8Array.fromBase64(controllodatiwasm);
    else {
      var testo = atob(controllodatiwasm);
      byte = new Uint8Array(testo.length);
      for (var i = 0; i < testo.length; ++i) byte[i] = testo.charCodeAt(i);
    }
    var compilato = WebAssembly.compile(byte);
    compilato.byte = byte;
    compilato.then(function (m) {
      compilato.modulo = m;
      compilato.byte = null;
    }, function () {});
    return compilato;
  } catch (e) {
    return Promise.reject(e);
  }
})();
controllodaticompilato.catch(function () {}); // the page reports it
`;
fs.writeFileSync(
  script,
  `// SPDX-License-Identifier: MIT\n'use strict';\nvar controllodatiwasm = '${base64}';\n${compila}`,
);
fs.unlinkSync(wasm);
