// SPDX-License-Identifier: MIT
// The page's glue: one run of the program at a time between the terminal
// (terminale.js), the keyboard (entrata.js), the line discipline
// (disciplina.js), what readers hear (annunci.js) and the memory panel
// (memoria.js); the status line, which says when a run ends and how to
// start another; the page's buttons (comandi.js); and, served over the
// network, the manifest and the service worker.
'use strict';

// The page shows once the terminal has its size and the heading its place
// (a short window gives it way), or at the latest when it has loaded, even
// if the terminal could not start.
const pronta = () => document.body.classList.remove('preparazione');
window.addEventListener('load', pronta);

(function () {
  // The watch on the page's start (in index.html): the parts before this
  // one all there and of this release, else its message.
  const avvio = window.controllodatiavvio;
  if (avvio && !avvio.pronto()) return;
  const programma = new Programma(controllodaticompilato, avviacontrollodati);
  programma.compilato.catch((e) => {
    console.error(e);
    if (avvio) avvio.programmaguasto();
  });
  const $ = (id) => document.getElementById(id);
  const stato = $('stato');
  const ricomincia = $('ricomincia');
  const memoria = new Memoria($('pannello'), $('sommario'), $('celle'), $('notamemoria'));
  const terminale = new Terminale(document);
  const annunci = new Annunci($('annuncio'), $('schermo'), terminale.emulatore);

  let disciplina = null;
  let inesecuzione = false;
  // The answer being read: what the program held of it when its read began,
  // what it has read since, then what waits for it and the line being
  // typed, up to the first line end: the line the program will get.
  let risposta = null;
  function rigaincorso() {
    const tutto = [
      ...risposta.anticipo,
      ...risposta.letti,
      ...disciplina.pronti.daleggere(),
      ...disciplina.riga.tutta(),
    ];
    const fine = tutto.indexOf(0x0a);
    return fine < 0 ? tutto : tutto.slice(0, fine);
  }
  // Shown as it changes; when nothing of it is typed yet, the panel keeps
  // the answer before it, unless a key asks for the line.
  function mostrariga(sempre = false) {
    if (!memoria.aperto() || !inesecuzione || risposta === null || disciplina.tasto) return;
    const riga = rigaincorso();
    if (sempre || riga.length > 0) memoria.riga(riga);
  }

  const entrata = new Entrata(terminale.area, {
    invia: (testo) => {
      if (inesecuzione) {
        disciplina.tastiera(testo);
        // A line handed over shows as the program's memory once it is read.
        const acapo = typeof testo === 'string' ? /[\r\n]/.test(testo) : testo.includes(0x0a) || testo.includes(0x0d);
        mostrariga(!acapo);
      } else if (testo === '\r') avvia();
    },
    forme: () => (inesecuzione ? disciplina.riga.forme() : []),
    selezione: () => terminale.emulatore.hasSelection(),
    modotasto: () => inesecuzione && disciplina.tasto,
    mac: /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent),
  });
  entrata.ascolta(terminale.contenitore);

  // The status line is heard only when a run starts or ends.
  function finito(codice) {
    inesecuzione = false;
    entrata.allinea();
    stato.textContent =
      codice === 130
        ? 'Programma interrotto con Ctrl-C. Premi Invio o «Ricomincia» per avviarlo di nuovo.'
        : 'Programma terminato. Premi Invio o «Ricomincia» per avviarlo di nuovo.';
    annunci.premetti('');
    annunci.annuncia(stato.textContent);
    ricomincia.classList.remove('nascosto');
  }

  function avvia() {
    const prima = disciplina === null; // the page's first run, on a new terminal
    ricomincia.classList.add('nascosto');
    stato.textContent = 'Programma in esecuzione.';
    annunci.premetti(stato.textContent);
    if (!prima) terminale.emulatore.reset();
    disciplina = new Disciplina((byte) => terminale.scrivi(byte));
    inesecuzione = true;
    risposta = null;
    const corrente = disciplina;
    corrente.pronti.letti = (byte) => {
      if (risposta === null) return;
      risposta.letti.push(...byte);
    };
    const scritto = new Annunci.Scritto();
    corrente.pronti.inattesa = () => annunci.annuncia(scritto.testo());
    corrente.pronti.cedi = Programma.cedi;
    programma
      .esegui({
        scrivi: (byte) => {
          scritto.aggiungi(byte);
          corrente.uscita(byte);
        },
        leggi: (quanti, millisecondi) => terminale.pronto().then(() => corrente.leggi(quanti, millisecondi)),
        daturno: () => corrente.pronti.daturno(),
        turno: () => terminale.pronto().then(() => corrente.pronti.turno()),
        modotasto: (attivo) => {
          corrente.modotasto(attivo);
          entrata.allinea();
        },
        inlettura: (capienza, limite, anticipo) => {
          memoria.campo(capienza, limite);
          risposta = { anticipo: Array.from(anticipo), letti: [] };
          mostrariga();
        },
        riga: (byte, memorizzati, totale) => {
          risposta = null;
          memoria.memoria(byte, memorizzati, totale);
        },
      })
      .then(finito);
    if (prima) {
      // At the page's start the field takes the keyboard with the first
      // screen, in its frame: focusing lays the page out, and the frame
      // does that anyway. Unless the user went elsewhere meanwhile.
      const disegnato = terminale.emulatore.onRender(() => {
        disegnato.dispose();
        const ora = document.activeElement;
        if (ora === null || ora === document.body) terminale.emulatore.focus();
      });
    } else terminale.emulatore.focus();
  }

  Comandi.collega(document, { entrata, terminale, memoria, aperta: () => mostrariga() });

  // Served over the network: installable, and kept to open with no network
  // after one visit (a service worker needs a secure origin: https or this
  // computer). Not before the page has loaded: the first screen comes first.
  if (location.protocol !== 'file:') {
    const manifesto = document.createElement('link');
    manifesto.rel = 'manifest';
    manifesto.href = 'manifest.webmanifest';
    document.head.append(manifesto);
    // A page served under a name of its own (controllodati.html) tells the
    // worker which file to keep; index.html is the folder's own page.
    const nome = location.pathname.split('/').pop();
    const servizio =
      nome === '' || nome === 'index.html' ? 'servizio.js' : `servizio.js?pagina=${encodeURIComponent(nome)}`;
    // The worker's script is always asked of the server, whatever its
    // caching headers say, so that an update is seen at the next visit.
    const registra = () =>
      navigator.serviceWorker.register(servizio, { updateViaCache: 'none' }).catch((e) => console.warn(e));
    if ('serviceWorker' in navigator) {
      // The worker asks which release each open page is, before it lets an
      // old release go: this page's is in the address of its scripts.
      const impronta = new URL(document.currentScript ? document.currentScript.src : location.href).search.slice(1);
      navigator.serviceWorker.addEventListener('message', (e) => {
        if (e.data === 'rilascio?' && e.ports[0]) e.ports[0].postMessage(impronta);
      });
      if (document.readyState === 'complete') registra();
      else window.addEventListener('load', registra, { once: true });
    }
  }

  ricomincia.addEventListener('click', avvia);
  pronta();
  avvia();
  if (avvio) avvio.partitoora();
})();
