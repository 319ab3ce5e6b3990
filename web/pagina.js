// SPDX-License-Identifier: MIT
// The page: the terminal emulator, which only draws (its own keyboard
// handling never sees an event, and nothing listens to its data); the
// keyboard, the line discipline and one run of the program at a time; what
// screen readers hear; the font that fits the window; when a run ends, the
// page says so and can start another.
'use strict';

// The page shows once the terminal has its size, or at the latest when it
// has loaded, even if the terminal could not start.
const pronta = () => document.querySelector('main').classList.remove('preparazione');
window.addEventListener('load', pronta);

(function () {
  const stato = document.getElementById('stato');
  const ricomincia = document.getElementById('ricomincia');
  const annuncio = document.getElementById('annuncio');
  const copia = document.getElementById('schermo');
  const contenitore = document.getElementById('terminale');
  const memoria = new Memoria(
    document.getElementById('pannello'),
    document.getElementById('sommario'),
    document.getElementById('celle'),
    document.getElementById('notamemoria'),
  );
  const terminale = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    scrollback: 0,
    cursorBlink: false,
  });
  terminale.open(contenitore);
  const area = terminale.textarea;
  // No description: a reader speaks a changed description of the focused
  // field, and the screens come from the live region alone.
  area.setAttribute('aria-label', 'Tastiera del programma');
  // On-screen keyboards: no corrections, capitals or suggestions, and an
  // Enter key.
  for (const [nome, valore] of [['autocorrect', 'off'], ['autocapitalize', 'off'],
    ['autocomplete', 'off'], ['spellcheck', 'false'], ['enterkeyhint', 'enter']]) {
    area.setAttribute(nome, valore);
  }

  let disciplina = null;
  let inesecuzione = false;

  const entrata = new Entrata(area, {
    invia: (testo) => {
      if (inesecuzione) {
        disciplina.tastiera(testo);
        // The line as typed, until Enter hands it over.
        if (memoria.aperto() && !disciplina.tasto && !/[\r\n]/.test(testo)) memoria.riga(disciplina.riga.flat());
      } else if (testo === '\r') avvia();
    },
    riga: () => (inesecuzione ? disciplina.rigavisibile() : ''),
    selezione: () => terminale.hasSelection(),
    modotasto: () => inesecuzione && disciplina.tasto,
    mac: /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent),
  });
  entrata.ascolta(contenitore);

  // The screen's text for screen readers, who cannot see the emulator's
  // rows: one paragraph for each row that is not blank, to be read line by
  // line. Taken once what was written has been drawn.
  function copiaschermo() {
    const righe = [];
    const b = terminale.buffer.active;
    for (let i = 0; i < terminale.rows; ++i) {
      const riga = b.getLine(b.viewportY + i).translateToString(true).trim();
      if (riga === '') continue;
      const p = document.createElement('p');
      p.textContent = riga;
      righe.push(p);
    }
    copia.replaceChildren(...righe);
  }

  // What a reader says at the start of a run, before its first screen.
  let dadire = '';

  // Each new screen once, when the program waits for the user: one node
  // with one text, so that it is heard whole and in order, each line a
  // sentence of its own; a new node, so that the same screen twice is
  // heard twice. Not before the page has loaded and been drawn twice: a
  // browser tells readers of no change made before its accessibility tree
  // of the page is complete, a little after the load.
  function annuncia(testo) {
    if (testo === '') return;
    const frasi = testo.split('\n').map((r) => (/[.!?:]$/.test(r) ? r : `${r}.`));
    if (dadire !== '') frasi.unshift(dadire);
    dadire = '';
    const blocco = document.createElement('p');
    blocco.textContent = frasi.join(' ');
    const mostra = () => {
      annuncio.replaceChildren(blocco);
      terminale.write('', copiaschermo);
    };
    if (pronteletture) mostra();
    else sospeso = mostra;
  }
  let pronteletture = false;
  let sospeso = null;
  const dopo = (f) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(f)));
  const caricata = () =>
    dopo(() => {
      pronteletture = true;
      if (sospeso) sospeso();
      sospeso = null;
    });
  if (document.readyState === 'complete') caricata();
  else window.addEventListener('load', caricata, { once: true });

  // The status line is heard only when a run starts or ends.
  function finito(codice) {
    inesecuzione = false;
    entrata.allinea();
    stato.textContent =
      codice === 130
        ? 'Programma interrotto con Ctrl-C. Premi Invio o «Ricomincia» per avviarlo di nuovo.'
        : 'Programma terminato. Premi Invio o «Ricomincia» per avviarlo di nuovo.';
    dadire = '';
    annuncia(stato.textContent);
    ricomincia.classList.remove('nascosto');
  }

  // A program working through a large paste gives the page its turn: a
  // task of its own at least every few milliseconds, and no read while the
  // terminal still has a megabyte to draw.
  const canale = new MessageChannel();
  const turni = [];
  canale.port1.onmessage = () => turni.shift()();
  const cedi = (f) => {
    turni.push(f);
    canale.port2.postMessage(0);
  };
  let inscrittura = 0;
  let indisegno = [];
  const scritto = (n) => () => {
    inscrittura -= n;
    if (inscrittura > 1 << 19) return;
    const pronti = indisegno;
    indisegno = [];
    for (const f of pronti) f();
  };
  const scrittura = () =>
    inscrittura <= 1 << 20 ? Promise.resolve() : new Promise((fatto) => indisegno.push(fatto));

  // The program's WebAssembly, compiled once: each run only instantiates it.
  let compilato = null;
  function istanzia(importazioni, ricevi) {
    if (compilato === null) {
      const byte = Uint8Array.from(atob(controllodatiwasm), (c) => c.charCodeAt(0));
      compilato = WebAssembly.compile(byte);
    }
    compilato
      .then((modulo) => WebAssembly.instantiate(modulo, importazioni).then((i) => ricevi(i, modulo)))
      .catch((errore) => {
        console.error(errore);
        finito(1);
      });
    return {};
  }

  function avvia() {
    ricomincia.classList.add('nascosto');
    stato.textContent = 'Programma in esecuzione.';
    dadire = stato.textContent;
    terminale.reset();
    // Everything shown is drawn at the next frame: what follows a key is
    // parsed at once, not a task later (the emulator's rule for input).
    disciplina = new Disciplina((byte) => {
      terminale.input('', true);
      inscrittura += byte.length;
      terminale.write(byte, scritto(byte.length));
    });
    inesecuzione = true;
    const corrente = disciplina;
    corrente.inattesa = () => annuncia(corrente.annuncio());
    corrente.cedi = cedi;
    avviacontrollodati({
      noInitialRun: true,
      instantiateWasm: istanzia,
      pagina: {
        scrivi: (byte) => corrente.uscita(byte),
        leggi: (quanti, millisecondi) => scrittura().then(() => corrente.leggi(quanti, millisecondi)),
        modotasto: (attivo) => {
          corrente.modotasto(attivo);
          entrata.allinea();
        },
        riga: (byte, memorizzati, totale) => memoria.memoria(byte, memorizzati, totale),
      },
    })
      .then((programma) => programma.ccall('main', 'number', [], [], { async: true }))
      .then(
        (codice) => finito(codice),
        (fine) => finito(fine && typeof fine.status === 'number' ? fine.status : 1),
      );
    terminale.focus();
  }

  // The program's keys as buttons, for a finger: each sends its key as the
  // keyboard does, and leaves the focus where it was.
  const valori = { i: 'i', c: 'c', e: 'e', invio: '\r', backspace: '\x7f' };
  for (const pulsante of document.querySelectorAll('#tasti button[data-tasto]')) {
    pulsante.addEventListener('pointerdown', (e) => e.preventDefault());
    pulsante.addEventListener('mousedown', (e) => e.preventDefault());
    pulsante.addEventListener('click', () => entrata.manda(valori[pulsante.dataset.tasto]));
  }
  document.getElementById('tastiera').addEventListener('click', () => area.focus());

  // 80 columns and 25 rows at the largest font that fits, in half pixels:
  // the window's width, and its height under the page's heading (but at
  // least a readable size when that leaves too little); the whole screen in
  // full screen. Sizes are measured, since rows round to whole pixels: the
  // same window always gets the same font.
  const zona = document.getElementById('zona');
  const intestazione = document.querySelector('header');
  const sotto = [document.getElementById('tasti'), document.getElementById('comandi')];
  function adatta() {
    const intero = document.fullscreenElement === zona;
    const schermo = terminale.element.querySelector('.xterm-screen');
    const stile = getComputedStyle(contenitore);
    const bordo = parseFloat(stile.paddingLeft) + parseFloat(stile.paddingRight) + 8;
    const larghezza = zona.clientWidth - bordo;
    const resto = sotto.reduce((h, e) => h + e.offsetHeight, 0) + bordo + 16;
    const altezza = window.innerHeight - resto - (intero ? 0 : intestazione.offsetHeight);
    const prima = terminale.options.fontSize;
    const stimalarga = (prima * larghezza) / schermo.offsetWidth;
    const stimaalta = Math.min(stimalarga, (prima * altezza) / schermo.offsetHeight);
    const prova = (misura) => {
      if (terminale.options.fontSize !== misura) terminale.options.fontSize = misura;
      return misura;
    };
    // The largest half-pixel size from the estimate on at which entra holds.
    const piugrande = (stima, entra) => {
      let misura = Math.max(6, Math.floor(stima * 2) / 2);
      while (misura > 6 && !entra(prova(misura))) misura -= 0.5;
      while (entra(prova(misura + 0.5))) misura += 0.5;
      return misura;
    };
    const inlarghezza = () => schermo.offsetWidth <= larghezza;
    const intutto = () => inlarghezza() && schermo.offsetHeight <= altezza;
    const alta = piugrande(stimaalta, intutto);
    const misura = intero ? alta : Math.max(alta, Math.min(piugrande(stimalarga, inlarghezza), 14));
    prova(misura);
  }
  let daadattare = false;
  const ridisegna = () => {
    if (daadattare) return;
    daadattare = true;
    requestAnimationFrame(() => {
      daadattare = false;
      adatta();
    });
  };
  window.addEventListener('resize', ridisegna);
  new ResizeObserver(ridisegna).observe(zona);

  const schermointero = document.getElementById('schermointero');
  if (document.fullscreenEnabled) {
    schermointero.hidden = false;
    schermointero.addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else zona.requestFullscreen().catch(() => {});
    });
    document.addEventListener('fullscreenchange', () => {
      schermointero.textContent = document.fullscreenElement ? 'Esci dallo schermo intero' : 'Schermo intero';
      ridisegna();
      area.focus();
    });
  }

  // The memory panel, open or closed as at the last visit.
  const pulsantememoria = document.getElementById('memoria');
  const aprimemoria = (aperta) => {
    memoria.pannello.hidden = !aperta;
    pulsantememoria.setAttribute('aria-pressed', String(aperta));
    try {
      localStorage.setItem('controllodati.memoria', aperta ? '1' : '0');
    } catch (e) {
      // A page opened where storage is refused only forgets the choice.
    }
    memoria.disegna();
  };
  // A click leaves the keyboard in the terminal, as the key buttons do.
  pulsantememoria.addEventListener('pointerdown', (e) => e.preventDefault());
  pulsantememoria.addEventListener('mousedown', (e) => e.preventDefault());
  pulsantememoria.addEventListener('click', () => aprimemoria(memoria.pannello.hidden));
  try {
    if (localStorage.getItem('controllodati.memoria') === '1') aprimemoria(true);
  } catch (e) {
    // as above
  }

  ricomincia.addEventListener('click', avvia);
  adatta();
  pronta();
  avvia();
})();
