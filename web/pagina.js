// SPDX-License-Identifier: MIT
// The page: the terminal emulator, which only draws (its own keyboard
// handling never sees an event, and nothing listens to its data); the
// keyboard, the line discipline and one run of the program at a time; what
// screen readers hear; the font that fits the window; when a run ends, the
// page says so and can start another.
'use strict';

// The page shows once the terminal has its size and the heading its place
// (a short window gives it way), or at the latest when it has loaded, even
// if the terminal could not start.
const pronta = () => document.body.classList.remove('preparazione');
window.addEventListener('load', pronta);

(function () {
  const compilato = (() => {
    const testo = atob(controllodatiwasm);
    const byte = new Uint8Array(testo.length);
    for (let i = 0; i < testo.length; ++i) byte[i] = testo.charCodeAt(i);
    return WebAssembly.compile(byte);
  })();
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
  // 80 columns and 25 rows at the largest font that fits, in half pixels:
  // the window's width, and its height under the page's heading (but at
  // least a readable size when that leaves too little); the whole screen in
  // full screen. A window too short for the heading and a readable terminal
  // together lets the heading give way and puts the keys beside the
  // terminal, down to a smaller readable size. The font is worked out from
  // its metrics and set once; should the terminal come out another size than
  // worked out, it is fitted by trying sizes on the terminal itself.
  const radice = document.documentElement;
  const zona = document.getElementById('zona');
  const intestazione = document.querySelector('header');
  const tasti = document.getElementById('tasti');
  const comandi = document.getElementById('comandi');
  const famiglia = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace';
  const calcolate = Misura.misuratore(famiglia, 80, 25, document);
  let terminale = null;
  let schermo = null;
  let esatte = true;
  const prova = (misura) => {
    if (terminale.options.fontSize !== misura) terminale.options.fontSize = misura;
    return misura;
  };
  const misurate = (misura) => {
    prova(misura);
    return { larghezza: schermo.offsetWidth, altezza: schermo.offsetHeight };
  };
  // The space for the screen in the page as it is laid out now.
  function spazio(intero, corta) {
    const stile = getComputedStyle(contenitore);
    const bordo = parseFloat(stile.paddingLeft) + parseFloat(stile.paddingRight) + 8;
    const accanto = corta && tasti.offsetWidth > 0 ? tasti.offsetWidth + 8 : 0;
    const sotto = corta ? 0 : tasti.offsetHeight + comandi.offsetHeight;
    const sopra = intero || corta ? 0 : intestazione.offsetHeight;
    return {
      larghezza: zona.clientWidth - bordo - accanto,
      altezza: window.innerHeight - sotto - bordo - 16 - sopra,
      intero,
    };
  }
  // The font for the page as it is now, the heading given way if need be.
  function calcola(dimensioni) {
    const intero = document.fullscreenElement === zona;
    radice.classList.remove('corta');
    const posto = { ...spazio(intero, false), partenza: terminale ? terminale.options.fontSize : 16 };
    const misura = Misura.scegli(dimensioni, posto);
    if (intero || dimensioni(misura).altezza <= posto.altezza) return misura;
    radice.classList.add('corta');
    return Misura.scegli(dimensioni, { ...spazio(false, true), leggibile: 10, partenza: misura });
  }
  const calcolata = (misura) => calcolate(misura, window.devicePixelRatio || 1);
  function adatta() {
    const dimensioni = esatte ? calcolata : misurate;
    const misura = prova(calcola(dimensioni));
    if (!esatte) return;
    // The one check: the terminal is the size worked out.
    const atteso = dimensioni(misura);
    if (schermo.offsetWidth !== atteso.larghezza || schermo.offsetHeight !== atteso.altezza) {
      esatte = false;
      adatta();
    }
  }
  // The terminal opens at its font: its first screen is drawn once, and the
  // first frame's fit only checks it.
  terminale = new Terminal({
    cols: 80,
    rows: 25,
    fontFamily: famiglia,
    fontSize: calcola(calcolata),
    scrollback: 0,
    cursorBlink: false,
  });
  terminale.open(contenitore);
  schermo = terminale.element.querySelector('.xterm-screen');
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

  // The program's WebAssembly, compiled once, from the start: each run only
  // instantiates it.
  function istanzia(importazioni, ricevi) {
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

  // An on-screen keyboard that covers part of the window leaves the page
  // where it was: the page scrolls so that the row being typed (where the
  // emulator keeps its input field) stays in what can be seen.
  const vista = window.visualViewport;
  function seguicursore() {
    if (!vista || document.activeElement !== area || vista.height >= window.innerHeight - 1) return;
    const riga = area.getBoundingClientRect();
    const margine = riga.height;
    const sotto = riga.bottom + margine - (vista.offsetTop + vista.height);
    const sopra = vista.offsetTop - (riga.top - margine);
    if (sotto > 0) window.scrollBy(0, sotto);
    else if (sopra > 0) window.scrollBy(0, -sopra);
  }
  if (vista) {
    vista.addEventListener('resize', seguicursore);
    terminale.onCursorMove(seguicursore);
  }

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

  // Served over the network: installable, and kept to open with no network
  // after one visit (a service worker needs a secure origin: https or this
  // computer). Not before the page has loaded: the first screen comes first.
  if (location.protocol !== 'file:') {
    const manifesto = document.createElement('link');
    manifesto.rel = 'manifest';
    manifesto.href = 'manifest.webmanifest';
    document.head.append(manifesto);
    const registra = () => navigator.serviceWorker.register('servizio.js').catch((e) => console.warn(e));
    if ('serviceWorker' in navigator) {
      if (document.readyState === 'complete') registra();
      else window.addEventListener('load', registra, { once: true });
    }
  }

  ricomincia.addEventListener('click', avvia);
  pronta();
  avvia();
})();
