// SPDX-License-Identifier: MIT
// The page on the screens its users have, in Chromium's device emulation:
// 80 columns and 25 rows at a font that fits, no sideways scrolling, a size
// that follows the window in the middle of an answer, the keys as buttons
// on a touch screen, full screen for a projector, and no scrollbar over the
// last column in a browser with a window.
'use strict';

const { after, before, test } = require('node:test');
const assert = require('node:assert');
const a = require('./aiuto.js');
const { ferma, schermovirtuale } = require('./webdriver.js');

const invitomenu = a.righe(a.schermata('menu')).pop();

let browser;
let server;
let indirizzo;

before(async () => {
  browser = await a.browser();
  server = await a.servi();
  indirizzo = `http://127.0.0.1:${server.address().port}/`;
});

after(async () => {
  await browser.close();
  server.close();
});

// Where the terminal is and how big its text, as the page lays it out.
function disposizione() {
  const t = document.querySelector('#terminale .xterm-screen').getBoundingClientRect();
  const visibile = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
  return {
    carattere: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
    sinistra: t.left,
    destra: t.right,
    larghezza: window.innerWidth,
    scorrelato: document.documentElement.scrollWidth > document.documentElement.clientWidth,
    tasti: visibile('tasti'),
    orizzontale: visibile('orizzontale'),
  };
}

// Each font size the emulator is given, in order, from the page's first
// moment: it writes the size into a style sheet of its own, a new text each
// time, and every text written is kept in the records.
function spiamisure(p) {
  return p.evaluateOnNewDocument(() => {
    window.misure = [];
    new MutationObserver((cambi) => {
      for (const c of cambi) {
        if (c.target.tagName !== 'STYLE') continue;
        for (const n of c.addedNodes) {
          const m = /font-size: ([0-9.]+)px/.exec(n.textContent);
          if (m && window.misure[window.misure.length - 1] !== Number(m[1])) window.misure.push(Number(m[1]));
        }
      }
    }).observe(document, { childList: true, subtree: true });
  });
}

// The page opened in a window of that size.
async function aperta(misura) {
  const pagina = a.nuovapagina(browser, indirizzo);
  pagina.primadiaprire = (p) => Promise.all([a.vista(p, misura), spiamisure(p)]);
  await pagina.apri();
  await a.stabile(() => pagina.schermo(), invitomenu);
  return pagina;
}

// The font that trying sizes on the terminal itself gave these windows,
// with this machine's DejaVu Sans Mono: the font worked out in one step is
// the same.
const provate = { proiettore: 30.5, portatile: 19.5, xga: 19, tablet: 14.5, piccola_2x: 12, telefono_verticale: 6.5 };

for (const [nome, misura, carattereminimo] of a.misure) {
  test(`misura ${nome}`, async (t) => {
    const pagina = await aperta(misura);
    const d = await pagina.valuta(disposizione);
    t.diagnostic(`carattere ${d.carattere} px`);
    if (nome in provate) assert.strictEqual(d.carattere, provate[nome]);
    // The terminal opens at its font and keeps it: one size, never another.
    assert.deepStrictEqual(await pagina.valuta(() => window.misure), [d.carattere]);
    assert.ok(!d.scorrelato, 'la pagina scorre di lato');
    assert.ok(d.sinistra >= 0 && d.destra <= d.larghezza, `terminale ${d.sinistra}..${d.destra} su ${d.larghezza}`);
    assert.ok(d.carattere >= carattereminimo, `carattere di ${d.carattere} px`);
    assert.strictEqual(d.tasti, Boolean(misura.hasTouch), 'i tasti al tocco');
    assert.strictEqual(d.orizzontale, nome === 'telefono_verticale', "l'invito a girare il telefono");
    await a.attendi(300);
    assert.strictEqual((await pagina.valuta(disposizione)).carattere, d.carattere, 'la misura non si ferma');
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });
}

// The window changes in the middle of an answer: what is on the screen
// and the half-typed answer stay, the font follows.
const tablet = { hasTouch: true, isMobile: true };
const cambi = [
  ['ridimensionamento', { width: 1280, height: 800 }, { width: 1024, height: 768 }],
  ['rotazione', { width: 1024, height: 768, ...tablet, isLandscape: true }, { width: 768, height: 1024, ...tablet }],
];
for (const [nome, prima, dopo] of cambi) {
  test(`${nome} a metà risposta`, async () => {
    const pagina = await aperta(prima);
    await pagina.tasti('c', 'ab');
    const schermo = await a.stabile(() => pagina.schermo(), 'Inserisci una parola : ab');
    const carattere = (await pagina.valuta(disposizione)).carattere;
    await pagina.dimensioni(dopo.width, dopo.height, dopo);
    await a.attendi(300);
    const d = await pagina.valuta(disposizione);
    assert.ok(d.carattere < carattere, `${d.carattere} dopo ${carattere}`);
    // One step: the emulator is given the new size once.
    assert.deepStrictEqual(await pagina.valuta(() => window.misure), [carattere, d.carattere]);
    assert.ok(!d.scorrelato && d.destra <= d.larghezza);
    assert.strictEqual(await pagina.schermo(), schermo);
    await pagina.tasti('c', { tasto: 'Enter' });
    await a.stabile(() => pagina.schermo(), '- 3 -');
    await pagina.chiudi();
  });
}

// Windows too short for the heading and the terminal together: the cursor's
// row and the keys are on the screen without scrolling, the font at least
// 10 px; the heading is still there for screen readers.
const corte = [
  ['telefono in orizzontale', a.misure.find(([n]) => n === 'telefono_orizzontale')[1]],
  ['finestra bassa', { width: 1280, height: 450 }],
  ['svga', { width: 800, height: 600 }],
];
function invista() {
  const dentro = (e) => {
    const r = e.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight && r.left >= 0 && r.right <= window.innerWidth;
  };
  const tasti = document.getElementById('tasti');
  return {
    carattere: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
    schermo: dentro(document.querySelector('#terminale .xterm-screen')),
    cursore: dentro(document.activeElement),
    tasti: getComputedStyle(tasti).display === 'none' || [...tasti.children].every(dentro),
    scorre: window.scrollY,
    titolo: document.querySelector('h1').textContent,
  };
}
for (const [nome, misura] of corte) {
  test(`${nome}: la riga del cursore e i tasti senza scorrere`, async () => {
    const pagina = await aperta(misura);
    for (const [tasti, atteso] of [
      [[], invitomenu],
      [['c', 'abc'], 'Inserisci una parola : abc'],
    ]) {
      await pagina.tasti(...tasti);
      await a.stabile(() => pagina.schermo(), atteso);
      const d = await pagina.valuta(invista);
      assert.ok(d.carattere >= 10, `carattere di ${d.carattere} px`);
      assert.deepStrictEqual(
        { schermo: d.schermo, cursore: d.cursore, tasti: d.tasti, scorre: d.scorre, titolo: d.titolo },
        { schermo: true, cursore: true, tasti: true, scorre: 0, titolo: 'controllodati' },
      );
    }
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });
}

// An on-screen keyboard that takes the lower part of the screen: the
// browser's visual viewport shrinks (here a stand-in for it, as a headless
// browser has no such keyboard) and the page scrolls the row being typed
// into what is left.
test('tastiera sullo schermo: la riga che si scrive resta in vista', async () => {
  const pagina = a.nuovapagina(browser, indirizzo);
  pagina.primadiaprire = (p) =>
    p.evaluateOnNewDocument(() => {
      // The window's height until the keyboard opens: read when asked, as
      // the window may still change size after the document is made.
      const vista = new EventTarget();
      let alta = null;
      Object.defineProperty(vista, 'height', {
        get: () => (alta === null ? window.innerHeight : alta),
        set: (h) => {
          alta = h;
        },
      });
      vista.offsetTop = 0;
      Object.defineProperty(window, 'visualViewport', { value: vista });
    });
  await pagina.apri();
  await pagina.dimensioni(768, 1024, tablet);
  await a.stabile(() => pagina.schermo(), invitomenu);
  await pagina.tasti('c');
  await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
  const riga = () =>
    pagina.valuta(() => {
      const r = document.activeElement.getBoundingClientRect();
      return { alto: r.top, basso: r.bottom, vista: window.visualViewport.height, scorre: window.scrollY };
    });
  const prima = await riga();
  assert.strictEqual(prima.scorre, 0);
  // The keyboard leaves a strip above the row being typed.
  const striscia = Math.floor(prima.alto / 2);
  await pagina.valuta((h) => {
    window.visualViewport.height = h;
    window.visualViewport.dispatchEvent(new Event('resize'));
  }, striscia);
  const dopo = await riga();
  assert.ok(dopo.scorre > 0 && dopo.alto >= 0 && dopo.basso <= striscia, JSON.stringify(dopo));
  // Typing goes on in view; the keyboard closing leaves the page as it is.
  await pagina.tasti('abc');
  await a.stabile(() => pagina.schermo(), 'Inserisci una parola : abc');
  const scritto = await riga();
  assert.ok(scritto.alto >= 0 && scritto.basso <= striscia, JSON.stringify(scritto));
  await pagina.chiudi();
});

test('una sessione intera solo toccando lo schermo', async () => {
  const pagina = await aperta({ width: 768, height: 1024, hasTouch: true, isMobile: true });
  const p = pagina.p;
  const tocca = (tasto) => p.tap(`#tasti [data-tasto="${tasto}"]`);
  const campo = () => p.evaluate(() => document.activeElement.className);
  await p.evaluate(() => document.activeElement.blur());
  await p.tap('.xterm-screen'); // a tap on the terminal opens the keyboard
  assert.strictEqual(await campo(), 'xterm-helper-textarea');
  const attributi = await p.evaluate(() =>
    ['autocorrect', 'autocapitalize', 'autocomplete', 'spellcheck', 'enterkeyhint'].map((n) =>
      document.activeElement.getAttribute(n),
    ),
  );
  assert.deepStrictEqual(attributi, ['off', 'off', 'off', 'false', 'enter']);
  await p.evaluate(() => document.activeElement.blur());
  await p.tap('#tastiera');
  assert.strictEqual(await campo(), 'xterm-helper-textarea');
  await tocca('i');
  await a.stabile(() => pagina.schermo(), 'Inserisci il numero :');
  await pagina.tasti({ via: 'inserisci', testo: '12' }); // the on-screen keyboard
  await tocca('invio');
  await a.stabile(() => pagina.schermo(), '- 2 -');
  assert.strictEqual(await campo(), 'xterm-helper-textarea'); // the buttons leave the focus
  await tocca('c'); // any key at the pause
  await a.stabile(() => pagina.schermo(), invitomenu);
  await tocca('c');
  await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
  await pagina.tasti({ via: 'inserisci', testo: 'abè' });
  await tocca('backspace');
  await tocca('invio');
  await a.stabile(() => pagina.schermo(), '- 2 -');
  await tocca('e');
  await a.stabile(() => pagina.schermo(), invitomenu);
  await tocca('e');
  await a.stabile(() => pagina.schermo(), 'Programma terminato');
  await tocca('e');
  await a.stabile(() => pagina.stato(), 'Programma terminato');
  assert.deepStrictEqual(await pagina.errorivisti(), []);
  await pagina.chiudi();
});

test('schermo intero: il terminale riempie lo schermo, il pulsante lo lascia', async () => {
  const pagina = await aperta({ width: 1280, height: 800 });
  const p = pagina.p;
  const prima = await pagina.valuta(disposizione);
  await pagina.clic('#schermointero');
  await p.waitForFunction(() => document.fullscreenElement?.id === 'zona');
  await a.attendi(300);
  const intero = await pagina.valuta(() => {
    const t = document.querySelector('#terminale').getBoundingClientRect();
    return {
      carattere: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
      larghezza: t.width / window.innerWidth,
      altezza: t.height / window.innerHeight,
      pulsante: document.getElementById('schermointero').textContent,
    };
  });
  assert.ok(intero.carattere > prima.carattere, `${intero.carattere} dopo ${prima.carattere}`);
  assert.ok(intero.larghezza > 0.9 || intero.altezza > 0.8, JSON.stringify(intero));
  assert.strictEqual(intero.pulsante, 'Esci dallo schermo intero');
  await pagina.tasti('x'); // the keyboard stays in the terminal
  await a.stabile(() => pagina.schermo(), 'Scelta non consentita');
  await pagina.clic('#schermointero');
  await p.waitForFunction(() => document.fullscreenElement === null);
  await a.attendi(300);
  assert.strictEqual((await pagina.valuta(disposizione)).carattere, prima.carattere);
  assert.deepStrictEqual(await pagina.valuta(() => window.misure), [
    prima.carattere,
    intero.carattere,
    prima.carattere,
  ]);
  await pagina.chiudi();
});

// Headless Chromium draws no scrollbars; with a window it does.
test('nessuna barra di scorrimento sulle colonne, con una finestra', async () => {
  const schermo = await schermovirtuale();
  const conFinestra = await a.browser({ headless: false, env: { ...process.env, DISPLAY: schermo.display } });
  try {
    const pagina = await a.nuovapagina(conFinestra, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    assert.strictEqual(await pagina.valuta(a.barra), 0);
    await pagina.chiudi();
  } finally {
    await conFinestra.close();
    ferma(schermo.processo);
  }
});
