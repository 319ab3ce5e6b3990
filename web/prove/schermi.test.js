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

const invitomenu = 'Inserisci una scelta e premi invio :';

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

async function aperta(misura) {
  const pagina = await a.nuovapagina(browser, indirizzo).apri();
  await pagina.dimensioni(misura.width, misura.height, misura);
  await a.stabile(() => pagina.schermo(), invitomenu);
  return pagina;
}

for (const [nome, misura, carattereminimo] of a.misure) {
  test(`misura ${nome}`, async (t) => {
    const pagina = await aperta(misura);
    const d = await pagina.valuta(disposizione);
    t.diagnostic(`carattere ${d.carattere} px`);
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
    assert.ok(!d.scorrelato && d.destra <= d.larghezza);
    assert.strictEqual(await pagina.schermo(), schermo);
    await pagina.tasti('c', { tasto: 'Enter' });
    await a.stabile(() => pagina.schermo(), '- 3 -');
    await pagina.chiudi();
  });
}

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
