// SPDX-License-Identifier: MIT
// The program: its WebAssembly, embedded as base64 in a script of its own
// (a page opened from file:// may load scripts but not fetch a file),
// compiled once from the page's first moment; each run a new instance,
// whose main the page calls and awaits, so that it learns how the run ended.
'use strict';

(function (radice) {
  class Programma {
    // wasm: the embedded base64; modulo: the program's module factory.
    constructor(wasm, modulo) {
      this.modulo = modulo;
      const testo = atob(wasm);
      const byte = new Uint8Array(testo.length);
      for (let i = 0; i < testo.length; ++i) byte[i] = testo.charCodeAt(i);
      this.compilato = WebAssembly.compile(byte);
    }

    // One run with the page's console (Module.pagina); resolves with its
    // exit status, 1 when it could not start.
    esegui(pagina) {
      return new Promise((fatto) => {
        const istanzia = (importazioni, ricevi) => {
          this.compilato
            .then((m) => WebAssembly.instantiate(m, importazioni).then((i) => ricevi(i, m)))
            .catch((errore) => {
              console.error(errore);
              fatto(1);
            });
          return {};
        };
        this.modulo({ noInitialRun: true, instantiateWasm: istanzia, pagina })
          .then((p) => p.ccall('main', 'number', [], [], { async: true }))
          .then(fatto, (fine) => fatto(fine && typeof fine.status === 'number' ? fine.status : 1));
      });
    }
  }

  // Runs f in a task of its own, sooner than a timer would: how a program
  // working through a large paste gives the page its turn.
  const canale = new MessageChannel();
  const turni = [];
  canale.port1.onmessage = () => turni.shift()();
  Programma.cedi = (f) => {
    turni.push(f);
    canale.port2.postMessage(0);
  };

  radice.Programma = Programma;
})(this);
