// SPDX-License-Identifier: MIT
// The program: its WebAssembly, embedded as base64 in a script of its own
// (a page opened from file:// may load scripts but not fetch a file),
// compiled once from the page's first moment; each run a new instance,
// whose main the page calls and awaits, so that it learns how the run ended.
'use strict';

(function (radice) {
  class Programma {
    // compilato: the program's module being compiled (its script starts
    // it); modulo: the program's module factory.
    constructor(compilato, modulo) {
      this.modulo = modulo;
      this.compilato = compilato;
    }

    // The module without waiting: compiled already, or compiled here from
    // its bytes; null where the browser will not (the promise then says).
    subito() {
      const c = this.compilato;
      if (!c.modulo && c.byte) {
        try {
          c.modulo = new WebAssembly.Module(c.byte);
        } catch (e) {
          // the compile under way reports it
        }
        c.byte = null;
      }
      return c.modulo || null;
    }

    // One run with the page's console (Module.pagina); resolves with its
    // exit status, 1 when it could not start. The instance is made at once
    // when the module is there, so that the run starts in the same task and
    // its first screen comes with the page's first frame.
    esegui(pagina) {
      return new Promise((fatto) => {
        const istanzia = (importazioni, ricevi) => {
          const m = this.subito();
          let istanza = null;
          try {
            istanza = m && new WebAssembly.Instance(m, importazioni);
          } catch (e) {
            istanza = null;
          }
          if (istanza) {
            ricevi(istanza, m);
            return {};
          }
          this.compilato
            .then((c) => WebAssembly.instantiate(c, importazioni).then((i) => ricevi(i, c)))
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
  // working through a large paste gives the page its turn. A browser that
  // puts tasks before frames (Firefox) would draw only every 50-85 ms under
  // such a stream: once no frame has come for two frames' time, the turns
  // wait for the next one (or 50 ms, for a window that draws no frames).
  const canale = new MessageChannel();
  const turni = [];
  canale.port1.onmessage = () => turni.shift()();
  let quadro = 0; // when the last frame came, while turns were asked
  let chiesto = false; // a frame is awaited
  let rinviati = 0; // turns that wait for it
  const riprendi = () => {
    quadro = performance.now();
    chiesto = false;
    for (; rinviati > 0; --rinviati) canale.port2.postMessage(0);
  };
  Programma.cedi = (f) => {
    turni.push(f);
    const ora = performance.now();
    if (!chiesto && !document.hidden) {
      chiesto = true;
      const fatto = () => {
        clearTimeout(scadenza);
        if (chiesto) riprendi();
      };
      const scadenza = setTimeout(fatto, 50);
      requestAnimationFrame(fatto);
      if (ora - quadro > 1000) quadro = ora; // the first turn after a rest goes at once
    }
    if (chiesto && ora - quadro > 33) {
      rinviati += 1;
      return;
    }
    canale.port2.postMessage(0);
  };

  radice.Programma = Programma;
})(this);
