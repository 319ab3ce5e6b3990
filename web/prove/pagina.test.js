// SPDX-License-Identifier: MIT
// The page in headless Chromium: the same screens as the program shows in a
// Linux terminal for the same keys, each key one keystroke, the ended state
// and a fresh run, and no errors in the page.
'use strict';

const { after, before, describe, test } = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const a = require('./aiuto.js');

const invitomenu = 'Inserisci una scelta e premi invio :';
const invitopausa = 'Premi un tasto per continuare . . .';
const nonconsentita = 'Scelta non consentita !!';
const tasto = (nome) => ({ tasto: nome });
const invio = tasto('Enter');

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

// Runs the steps on the page and on Linux; after each step both screens
// show the text awaited and are the same, line by line.
async function confronta(passi, url = indirizzo) {
  const pagina = await new a.schermopagina(browser, url).apri();
  const linux = new a.schermolinux().apri();
  try {
    for (const [tasti, atteso] of passi) {
      await pagina.tasti(...tasti);
      await linux.tasti(...tasti);
      const qui = await a.stabile(() => pagina.schermo(), atteso);
      const là = await a.stabile(() => linux.schermo(), atteso);
      assert.strictEqual(qui, là, `dopo ${JSON.stringify(tasti)}`);
    }
    assert.deepStrictEqual(pagina.errori, []);
    return pagina;
  } finally {
    await linux.chiudi();
    await pagina.chiudi();
  }
}

describe('come in un terminale Linux', () => {
  test('menu', async () => {
    await confronta([[[], invitomenu]]);
  });

  for (const scelta of ['i', 'I', 'c', 'C']) {
    test(`scelta ${scelta}`, async () => {
      const invito = scelta.toLowerCase() === 'i' ? 'Inserisci il numero :' : 'Inserisci una parola :';
      await confronta([[[scelta], invito]]);
    });
  }

  for (const scelta of ['e', 'E']) {
    test(`scelta ${scelta}: la schermata finale`, async () => {
      await confronta([[[scelta], 'Programma terminato']]);
    });
  }

  // Each key one invalid choice; the pause after it still waits.
  const tasti = [
    ['lettera', 'x'],
    ['freccia', tasto('ArrowUp')],
    ['f5', tasto('F5')],
    ['inizio', tasto('Home')],
    ['esc', tasto('Escape')],
    ['alt_x', tasto('Alt+x')],
    ['e_accentata', 'è'],
  ];
  for (const [nome, t] of tasti) {
    test(`tasto ${nome} al menu`, async () => {
      await confronta([
        [[t], nonconsentita],
        [[], invitopausa],
        [['k'], invitomenu],
      ]);
    });
  }

  // Answers as in the piped transcripts, where a person can type them.
  const parole = [
    ['solo_lettere', 'CiaO', '- 4 -'],
    ['solo_il_primo_non_alfabetico', 'ab1c2', '- 5 -'],
    ['spazio', 'ab cd', '- 5 -'],
    ['maiuscole_abbassate_prima', 'AB.', '- 3 -'],
    ['vuota', '', '- 0 -'],
    ['dieci', 'abcdefghij', '- 10 -'],
    ['lettera_accentata', 'caffè', '- 6 -'],
  ];
  for (const [nome, risposta, conto] of parole) {
    test(`parola ${nome}`, async () => {
      await confronta([
        [['c'], 'Inserisci una parola :'],
        [[risposta, invio], conto],
        [['k'], invitomenu],
      ]);
    });
  }

  const numeri = [
    ['cifre', '0123', '- 4 -'],
    ['segno_e_punto', '-1.5', '- 4 -'],
    ['lettere', 'abc', '- 3 -'],
    ['spazio', '1 2', '- 3 -'],
  ];
  for (const [nome, risposta, conto] of numeri) {
    test(`numero ${nome}`, async () => {
      await confronta([
        [['i'], 'Inserisci il numero :'],
        [[risposta, invio], conto],
      ]);
    });
  }

  test('risposta troppo lunga rifiutata poi accettata', async () => {
    await confronta([
      [['i'], 'Inserisci il numero :'],
      [['abcdefghijk', invio], 'Attenzione,si possono inserire massimo 10 numeri!!!'],
      [['12', invio], '- 2 -'],
    ]);
  });

  test('backspace su una lettera accentata', async () => {
    await confronta([
      [['c'], 'Inserisci una parola :'],
      [['caffè', tasto('Backspace'), '1', invio], '- 5 -'],
    ]);
  });

  test('ctrl_u cancella la riga', async () => {
    await confronta([
      [['c'], 'Inserisci una parola :'],
      [['abc', tasto('Control+u'), 'xy', invio], '- 2 -'],
    ]);
  });

  test('tasti in anticipo dopo la scelta', async () => {
    await confronta([
      [[{ incolla: 'c12' }], 'Inserisci una parola : 12'],
      [['a', invio], '- 3 -'],
    ]);
  });

  // Linux ends at once there, and tmux then writes over its pane: the
  // closing screen is compared with the one after E.
  test('ctrl_d al menu', async () => {
    const pagina = await new a.schermopagina(browser, indirizzo).apri();
    const linux = new a.schermolinux().apri();
    try {
      await a.stabile(() => pagina.schermo(), invitomenu);
      await pagina.tasti(tasto('Control+d'));
      await linux.tasti('E');
      await a.stabile(() => pagina.stato(), 'Programma terminato');
      assert.strictEqual(
        await pagina.schermo(),
        await a.stabile(() => linux.schermo(), 'Programma terminato'),
      );
      assert.deepStrictEqual(pagina.errori, []);
    } finally {
      await linux.chiudi();
      await pagina.chiudi();
    }
  });
});

describe('la pagina', () => {
  async function finita(pagina) {
    await a.stabile(() => pagina.stato(), 'Programma terminato');
  }

  test('fine, poi una nuova esecuzione con Invio e con il pulsante', async () => {
    const pagina = await new a.schermopagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    await pagina.tasti('c', 'ab', invio);
    await a.stabile(() => pagina.schermo(), '- 2 -');
    await pagina.tasti('k', 'e');
    await a.stabile(() => pagina.schermo(), 'Programma terminato');
    assert.match(await pagina.stato(), /in esecuzione/);
    await pagina.tasti('k');
    await finita(pagina);
    await pagina.tasti(invio);
    const nuovo = await a.stabile(() => pagina.schermo(), invitomenu);
    assert.doesNotMatch(nuovo, /Programma terminato/);
    await pagina.tasti(tasto('Control+d'));
    await finita(pagina);
    await pagina.p.click('#ricomincia');
    await a.stabile(() => pagina.schermo(), invitomenu);
    assert.match(await pagina.stato(), /in esecuzione/);
    assert.deepStrictEqual(pagina.errori, []);
    await pagina.chiudi();
  });

  test('ctrl_c termina il programma', async () => {
    const pagina = await new a.schermopagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    await pagina.tasti('c', 'ab', tasto('Control+c'));
    await a.stabile(() => pagina.stato(), 'interrotto');
    assert.match(await pagina.schermo(), /Inserisci una parola : ab\^C$/);
    assert.deepStrictEqual(pagina.errori, []);
    await pagina.chiudi();
  });

  test('aperta da file://', async () => {
    const file = pathToFileURL(path.join(a.pagina, 'index.html')).href;
    const pagina = await confronta(
      [
        [[], invitomenu],
        [['c', 'è1', invio], '- 3 -'],
        [['k', 'E'], 'Programma terminato'],
      ],
      file,
    );
    assert.ok(pagina);
  });

  // The keyboard in the terminal with no click, and each screen in the tree
  // that screen readers read.
  test('tastiera subito nel terminale, schermo per i lettori di schermo', async () => {
    const pagina = await new a.schermopagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    const fuoco = await pagina.p.evaluate(() =>
      document.activeElement.classList.contains('xterm-helper-textarea'),
    );
    assert.ok(fuoco);
    assert.strictEqual(await pagina.p.evaluate(() => document.documentElement.lang), 'it');
    await pagina.tasti('x');
    await a.stabile(
      () => pagina.p.evaluate(() => document.querySelector('.xterm-accessibility-tree').textContent),
      nonconsentita,
    );
    await pagina.chiudi();
  });
});
