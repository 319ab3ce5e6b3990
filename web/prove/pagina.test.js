// SPDX-License-Identifier: MIT
// The page in headless Chromium: the same screens as the program shows in a
// Linux terminal for the same keys, each key one keystroke, the ended state
// and a fresh run, and no errors in the page.
'use strict';

const { after, before, describe, test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const a = require('./aiuto.js');

const invitomenu = a.righe(a.schermata('menu')).pop();
const invitopausa = a.righe(a.schermata('pausa'))[0];
const nonconsentita = a.righe(a.schermata('nonconsentita'))[0];
const invitoparola = a.righe(a.schermata('invitoparola'))[0];
const tasto = (nome) => ({ tasto: nome });
const invio = tasto('Enter');

let browser;
let server;
let indirizzo;

before(async () => {
  browser = await a.browser();
  server = await a.servi(a.motore === 'webkit');
  indirizzo = `http://127.0.0.1:${server.address().port}/`;
});

after(async () => {
  await browser.close();
  server.close();
  assert.deepStrictEqual(server.mancanti, []);
});

// What only Chromium can drive: CDP input paths, clipboard permissions.
const solochromium = { skip: a.motore !== 'chromium' && `non in ${a.motore}` };

// Runs the steps on the page and on Linux; after each step both screens
// show the text awaited and are the same, line by line.
async function confronta(passi, url = indirizzo) {
  const pagina = await a.nuovapagina(browser, url).apri();
  const linux = new a.schermolinux().apri();
  try {
    for (const [tasti, atteso] of passi) {
      await pagina.tasti(...tasti);
      await linux.tasti(...tasti);
      const qui = await a.stabile(() => pagina.schermo(), atteso);
      const là = await a.stabile(() => linux.schermo(), atteso);
      assert.strictEqual(qui, là, `dopo ${JSON.stringify(tasti)}`);
    }
    assert.deepStrictEqual(await pagina.errorivisti(), []);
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
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    const linux = new a.schermolinux().apri();
    try {
      await a.stabile(() => pagina.schermo(), invitomenu);
      await pagina.tasti(tasto('Control+d'));
      await linux.tasti('E');
      await a.stabile(() => pagina.stato(), 'Programma terminato');
      assert.strictEqual(await pagina.schermo(), await a.stabile(() => linux.schermo(), 'Programma terminato'));
      assert.deepStrictEqual(await pagina.errorivisti(), []);
    } finally {
      await linux.chiudi();
      await pagina.chiudi();
    }
  });
});

// Every way text reaches the page, one row each: at the menu one key is
// one choice, at the pause one key goes on, in an answer the text is echoed
// once and counted in bytes, and Backspace and Enter still work after it.
describe('ogni modo di scrivere', solochromium, () => {
  const vie = [
    ['tasti', null],
    ['testo_senza_tasti', 'inserisci'],
    ['composizione_ime', 'ime'],
    ['tasto_229_poi_testo', '229'],
    ['tasto_229_e_testo_insieme', '229stesso'],
    ['tasto_morto_mac', 'mortomac'],
    ['tasto_morto_windows', 'mortowin'],
    ['evento_incolla', 'incolla'],
    ['ctrl_v', 'ctrlv'],
    ['maiusc_ins', 'maiuscins'],
    ['menu_contestuale', 'menu'],
  ];
  for (const [nome, via] of vie) {
    const scrivi = (testo) => (via === null ? testo : { via, testo });
    test(nome, async () => {
      await confronta([
        [[], invitomenu],
        [[scrivi('è')], nonconsentita],
        [[scrivi('k')], invitomenu],
        [[scrivi('c')], 'Inserisci una parola :'],
        [[scrivi('è😀è'), tasto('Backspace'), scrivi('a'), invio], '- 7 -'],
        [[scrivi('x')], invitomenu],
      ]);
    });
  }
});

describe('la pagina', () => {
  async function finita(pagina) {
    await a.stabile(() => pagina.stato(), 'Programma terminato');
  }

  test('fine, poi una nuova esecuzione con Invio e con il pulsante', async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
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
    await pagina.clic('#ricomincia');
    await a.stabile(() => pagina.schermo(), invitomenu);
    assert.match(await pagina.stato(), /in esecuzione/);
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });

  // The browser's own record of layout shifts: none while the page loads,
  // none when a run ends or another starts.
  test("nulla si sposta, al caricamento né tra un'esecuzione e l'altra", solochromium, async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    for (let i = 0; i < 2; ++i) {
      await a.stabile(() => pagina.schermo(), invitomenu);
      await pagina.tasti(tasto('Control+d'));
      await finita(pagina);
      await pagina.tasti(invio);
    }
    await a.stabile(() => pagina.schermo(), invitomenu);
    await a.attendi(300);
    const spostamenti = await pagina.p.evaluate(
      () =>
        new Promise((fatto) => {
          const visti = [];
          new PerformanceObserver((l) => {
            for (const e of l.getEntries()) {
              visti.push(e.sources.map((s) => (s.node ? s.node.id || s.node.className || s.node.nodeName : '?')));
            }
          }).observe({ type: 'layout-shift', buffered: true });
          setTimeout(() => fatto(visti), 100);
        }),
    );
    assert.deepStrictEqual(spostamenti, []);
    await pagina.chiudi();
  });

  test('ctrl_c termina il programma', async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    await pagina.tasti('c', 'ab', tasto('Control+c'));
    await a.stabile(() => pagina.stato(), 'interrotto');
    assert.match(await pagina.schermo(), /Inserisci una parola : ab\^C$/);
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });

  // A paste of 1 MiB: the program works through it in order while the page
  // stays free; Ctrl-C and «Ricomincia» act at once; in an answer the line
  // holds 4095 bytes, as a Linux line does, and the rest is dropped.
  // Keys in bulk at the menu, alone or as whole answers: the program works
  // through them in slices that leave the page its frames, and Ctrl-C acts
  // at once. Measured in the bench; bounded here only loosely.
  // nome, text, time before Ctrl-C
  for (const [nome, testo, dopo] of [
    ['100_kb_al_menu', 'x'.repeat(100 * 1024), 1000],
    ['2000_risposte', 'cabc\rx'.repeat(2000), 100],
  ]) {
    test(`incollato in blocco: ${nome}`, async () => {
      const pagina = await a.nuovapagina(browser, indirizzo).apri();
      await a.stabile(() => pagina.schermo(), invitomenu);
      await pagina.valuta(() => {
        const s = { quadro: 0, interrotto: null };
        window.sonda = s;
        let ultimo = null;
        const quadro = (t) => {
          if (ultimo !== null) s.quadro = Math.max(s.quadro, t - ultimo);
          ultimo = t;
          if (s.interrotto === null) requestAnimationFrame(quadro);
        };
        requestAnimationFrame(quadro);
        const stato = document.getElementById('stato');
        new MutationObserver(() => {
          if (s.interrotto === null && stato.textContent.includes('interrotto'))
            s.interrotto = performance.timeOrigin + performance.now();
        }).observe(stato, { subtree: true, childList: true, characterData: true });
      });
      await pagina.tasti({ incolla: testo });
      await a.attendi(dopo);
      const inviato = Date.now();
      await pagina.tasti(tasto('Control+c'));
      await a.stabile(() => pagina.stato(), 'interrotto');
      const s = await pagina.valuta(() => window.sonda);
      assert.ok(s.interrotto - inviato < 1000, `Ctrl-C dopo ${s.interrotto - inviato} ms`);
      assert.ok(s.quadro < 500, `un quadro di ${s.quadro} ms`);
      assert.deepStrictEqual(await pagina.errorivisti(), []);
      await pagina.chiudi();
    });
  }

  test('un incolla enorme', solochromium, async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    const incolla = (testo, volte) =>
      pagina.p.evaluate(
        (t, n) => {
          const dati = new DataTransfer();
          dati.setData('text/plain', t.repeat(n));
          document.activeElement.dispatchEvent(
            new ClipboardEvent('paste', { clipboardData: dati, bubbles: true, cancelable: true }),
          );
        },
        testo,
        volte,
      );
    await a.stabile(() => pagina.schermo(), invitomenu);
    await incolla('xy', 3000); // 6000 keys, more than the terminal's buffer holds
    await pagina.tasti('e');
    await a.stabile(() => pagina.schermo(), 'Programma terminato', 60000);
    await pagina.tasti('k');
    await finita(pagina);
    await pagina.tasti(invio);
    await a.stabile(() => pagina.schermo(), invitomenu);
    await incolla('Lorem ipsum dolor sit amet.\n', 1 << 15); // 896 KiB
    await a.attendi(500);
    assert.match(await pagina.stato(), /in esecuzione/);
    await pagina.tasti(tasto('Control+c'));
    await a.stabile(() => pagina.stato(), 'interrotto');
    await pagina.clic('#ricomincia');
    await a.stabile(() => pagina.schermo(), invitomenu);
    await pagina.tasti('c');
    await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
    await incolla('z', 1 << 20);
    const campo = await pagina.p.evaluate(() => document.activeElement.value);
    assert.strictEqual(campo, 'z'.repeat(4095));
    await pagina.tasti(invio);
    await a.stabile(() => pagina.schermo(), 'Attenzione');
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });

  test('aperta da file://', { skip: a.motore === 'webkit' && 'la spia degli errori vuole http' }, async () => {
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

  test('index.html copiato da solo dice di aprire la cartella intera', async () => {
    const sola = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'controllodati-sola-'));
    try {
      fs.copyFileSync(path.join(a.pagina, 'index.html'), path.join(sola, 'index.html'));
      const solo = await a.servi(false, sola);
      try {
        const pagina = await a.nuovapagina(browser, `http://127.0.0.1:${solo.address().port}/`).apri();
        const testo = await pagina.valuta(() => {
          const e = document.querySelector('.senzafile');
          return e && getComputedStyle(e).display !== 'none' ? e.textContent : '';
        });
        assert.match(testo, /Apri index\.html dalla cartella intera/);
        await pagina.chiudi();
      } finally {
        solo.close();
      }
      // With its files the message is not there.
      const pagina = await a.nuovapagina(browser, indirizzo).apri();
      await a.stabile(() => pagina.schermo(), invitomenu);
      assert.strictEqual(
        await pagina.valuta(() => getComputedStyle(document.querySelector('.senzafile')).display),
        'none',
      );
      await pagina.chiudi();
    } finally {
      fs.rmSync(sola, { recursive: true, force: true });
    }
  });

  test('ctrl_c con una selezione copia, e il programma continua', solochromium, async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    await pagina.tasti('c');
    await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
    const copiato = async (tasto, modificatori) => {
      await pagina.p.evaluate(() => navigator.clipboard.writeText('-'));
      await pagina.seleziona(1);
      await pagina.chiave({ key: tasto, code: 'KeyC', windowsVirtualKeyCode: 67 }, '', modificatori, ['copy']);
      return pagina.p.evaluate(() => navigator.clipboard.readText());
    };
    assert.match(await copiato('c', 2), /Programma che controlla se nella stringa/); // Ctrl-C
    assert.match(await copiato('C', 2 | 8), /Programma che controlla se nella stringa/); // Ctrl-Shift-C
    assert.match(await copiato('c', 4), /Programma che controlla se nella stringa/); // Cmd-C
    await pagina.p.evaluate(() => navigator.clipboard.writeText('ab'));
    await pagina.chiave({ key: 'v', code: 'KeyV', windowsVirtualKeyCode: 86 }, '', 4, ['paste']); // Cmd-V
    await pagina.tasti(invio);
    await a.stabile(() => pagina.schermo(), '- 2 -');
    assert.match(await pagina.stato(), /in esecuzione/);
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });
});

// Devices as pupils use them, as DOM events any engine can be given: the
// focus moving away and back, a keyboard that composes every letter, a
// dead key whose next keydown names the plain letter while the field gets
// the accented one, C1 controls in the text. Each op acts on the
// terminal's field: [evento, ...] with the browser's default action (the
// text the field gains) done by hand.
function eventi(ops) {
  const area = document.querySelector('.xterm-helper-textarea');
  for (const [tipo, a, b] of ops) {
    if (tipo === 'tasto') {
      area.dispatchEvent(new KeyboardEvent('keydown', { key: a, code: b, bubbles: true, cancelable: true }));
    } else if (tipo === 'testo') {
      area.value += a; // the field gains it where the caret is, at the end
      area.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: a, bubbles: true }));
    } else if (tipo === 'componi') {
      area.dispatchEvent(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
      area.value += a;
      area.dispatchEvent(
        new InputEvent('input', { inputType: 'insertCompositionText', data: a, isComposing: true, bubbles: true }),
      );
    } else if (tipo === 'finecomposizione') {
      area.dispatchEvent(new CompositionEvent('compositionend', { data: a, bubbles: true }));
    } else if (tipo === 'via') {
      area.blur();
    } else if (tipo === 'torna') {
      area.focus();
    }
  }
  return area.value;
}

describe('la tastiera dei dispositivi veri', () => {
  const parola = 'Inserisci una parola :';
  const righe = [
    // nome, passi: [tasti prima, eventi, testo atteso sullo schermo]
    [
      'fuoco_perso_e_ripreso_poi_testo_senza_tasti',
      [
        [['c', 'abc'], [['via'], ['torna'], ['testo', 'é']], `${parola} abcé`],
        [[invio], [], '- 5 -'],
      ],
    ],
    [
      'composizione_al_menu_agisce_subito',
      [
        [[], [['componi', 'c']], parola],
        // the keyboard commits the letter after all: not sent again
        [
          [],
          [
            ['finecomposizione', 'c'],
            ['testo', 'c'],
          ],
          parola,
        ],
        [['ab', invio], [], '- 2 -'],
      ],
    ],
    [
      'composizione_alla_pausa_agisce_subito',
      [
        [['x'], [], invitopausa],
        [[], [['componi', 'k']], invitomenu],
      ],
    ],
    [
      'morto_poi_lettera_semplice_al_menu',
      [
        [
          [],
          [
            ['tasto', 'Dead', 'BracketLeft'],
            ['tasto', 'e', 'KeyE'],
            ['testo', 'é'],
          ],
          nonconsentita,
        ],
      ],
    ],
    [
      'morto_poi_spazio_e_morto_poi_s',
      [
        [
          ['c'],
          [
            ['tasto', 'Dead', 'BracketLeft'],
            ['tasto', ' ', 'Space'],
            ['testo', '´'],
          ],
          `${parola} ´`,
        ],
        [
          [],
          [
            ['tasto', 'Dead', 'BracketLeft'],
            ['tasto', 's', 'KeyS'],
            ['testo', '´s'],
          ],
          `${parola} ´´s`,
        ],
        [[invio], [], '- 5 -'],
      ],
    ],
    [
      'c1_nella_risposta_mostrati_come_byte',
      [
        [['c'], [['testo', 'a\u009b2Jb']], `${parola} a\\xc2\\x9b2Jb`],
        [[invio], [], '- 6 -'],
        [['k', 'c'], [['testo', '\u009d0;x']], `${parola} \\xc2\\x9d0;x`],
        [[invio], [], '- 5 -'],
      ],
    ],
  ];
  for (const [nome, passi] of righe) {
    test(nome, async () => {
      const pagina = await a.nuovapagina(browser, indirizzo).apri();
      await a.stabile(() => pagina.schermo(), invitomenu);
      for (const [prima, ops, atteso] of passi) {
        await pagina.tasti(...prima);
        await pagina.valuta(eventi, ops);
        await a.stabile(() => pagina.schermo(), atteso);
      }
      assert.doesNotMatch(await pagina.schermo(), /Programma terminato/);
      assert.deepStrictEqual(await pagina.errorivisti(), []);
      await pagina.chiudi();
    });
  }
});

// Random mixes of every way text changes the field, against the line the
// pupil sees: keys (added at the end of the line, the caret then at the
// end), text without keys and committed compositions (added where the caret
// is, which stays after them), Backspace, the caret moved by a tap, the
// focus leaving and coming back. The field, the line on the screen and
// the model agree after each sequence. Seeded: a failing sequence can be
// run again.
describe('sequenze casuali nella risposta', solochromium, () => {
  test('la riga è quella che si vede, dopo 300 sequenze', async () => {
    let s = 20261215;
    const caso = () => {
      s = (s + 0x6d2b79f5) >>> 0;
      let t = Math.imul(s ^ (s >>> 15), s | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const scegli = (v) => v[Math.floor(caso() * v.length)];
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    await pagina.tasti('c');
    await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
    const campo = () => pagina.p.evaluate(() => document.activeElement.value);
    for (let n = 0; n < 300; ++n) {
      let riga = [];
      let cursore = 0;
      const fatti = [];
      for (let k = 1 + Math.floor(caso() * 10); k > 0; --k) {
        const op =
          riga.length > 30
            ? 'backspace'
            : scegli(['tasto', 'tasto', 'testo', 'composizione', 'backspace', 'cursore', 'fuoco']);
        const c = scegli(['a', 'b', 'è', 'z']);
        fatti.push(`${op} ${c}`);
        if (op === 'tasto') {
          await pagina.tasti(c);
          riga.push(c);
        } else if (op === 'testo' || op === 'composizione') {
          if (op === 'composizione')
            await pagina.cdp.send('Input.imeSetComposition', { text: c, selectionStart: 1, selectionEnd: 1 });
          await pagina.cdp.send('Input.insertText', { text: c });
          riga.splice(cursore, 0, c);
          cursore += 1; // the caret stays after what the field gained
          continue;
        } else if (op === 'backspace') {
          await pagina.tasti(tasto('Backspace'));
          riga.pop();
        } else if (op === 'cursore') {
          cursore = Math.floor(caso() * (riga.length + 1));
          await pagina.p.evaluate((k) => {
            const area = document.activeElement;
            const dove = [...area.value].slice(0, k).join('').length;
            area.setSelectionRange(dove, dove);
          }, cursore);
          continue;
        } else {
          await pagina.tasti(tasto('Tab'), tasto('Shift+Tab'));
        }
        cursore = riga.length;
      }
      const attesa = riga.join('');
      assert.strictEqual(await campo(), attesa, `sequenza ${n}: ${fatti.join(', ')}`);
      const schermo = await a.stabile(() => pagina.schermo());
      const ultima = schermo.split('\n').pop();
      assert.strictEqual(
        ultima,
        `        Inserisci una parola : ${attesa}`.trimEnd(),
        `sequenza ${n}: ${fatti.join(', ')}`,
      );
      await pagina.tasti(tasto('Control+u'));
    }
    await pagina.tasti(tasto('Control+d'));
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });
});

// The answer's memory in the page, in every engine: the line's bytes as it
// is typed, then the program's own answer buffer after Enter, read from its
// memory: the answer, the terminator, and the old bytes behind it.
describe('la risposta in memoria', () => {
  const esa = (t) => [...Buffer.from(t, 'utf8')].map((b) => b.toString(16).padStart(2, '0'));
  const sessanta = 'abcdefghijklmnopqrstuvwxyz'.repeat(3).slice(0, 60);
  // risposta, accettata (the program's count then shown)
  const risposte = [
    ['abcdefghijkl', false],
    [sessanta, false],
    ['ciao', true], // after the sixty: the old letters behind its terminator
    ['ciaoè', true],
  ];
  test('prima e dopo Invio, per ciao, ciaoè, dodici e sessanta lettere', async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    const pannello = () =>
      pagina.valuta(() => ({
        sommario: document.getElementById('sommario').textContent,
        celle: [...document.querySelectorAll('#celle .cella:not(.libera)')].map((c) => c.dataset.byte),
        nota: document.getElementById('notamemoria').textContent,
        premuto: document.getElementById('memoria').getAttribute('aria-pressed'),
      }));
    const sommario = async (atteso) => {
      await a.stabile(async () => (await pannello()).sommario, atteso);
      return pannello();
    };
    await a.stabile(() => pagina.schermo(), invitomenu);
    await pagina.clic('#memoria');
    await pagina.tasti('c');
    await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
    let prima = null; // the memory before this answer
    for (const [risposta, accettata] of risposte) {
      const byte = esa(risposta);
      const n = byte.length;
      await pagina.tasti(risposta);
      let p = await sommario(`${n} byte su 10${n > 10 ? ': troppo lunga' : ''}`);
      assert.strictEqual(p.premuto, 'true');
      assert.deepStrictEqual(p.celle, byte, `${risposta} prima di Invio`);
      await pagina.tasti(invio);
      p = await sommario(`${n} byte su 10: ${accettata ? 'accettata' : 'rifiutata'}`);
      assert.strictEqual(p.celle.length, 50);
      const memorizzati = Math.min(n, 49);
      assert.deepStrictEqual(p.celle.slice(0, memorizzati), byte.slice(0, memorizzati), `${risposta} dopo Invio`);
      assert.strictEqual(p.celle[memorizzati], '00');
      if (n > 49) assert.match(p.nota, /Memorizzati 49 byte su 60.*non è mai stato scritto in memoria/);
      // Behind the terminator, the bytes of the answer before, as they were.
      if (prima !== null) assert.deepStrictEqual(p.celle.slice(memorizzati + 1), prima.slice(memorizzati + 1));
      prima = p.celle;
      if (accettata) {
        // The program's own count of the bytes it stored.
        await a.stabile(() => pagina.schermo(), `Sono stati inseriti - ${memorizzati} -`);
        await pagina.tasti('k', 'c');
        await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
      } else {
        await a.stabile(() => pagina.schermo(), 'Attenzione');
      }
    }
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });
});

// The panel's count is the line the program will read, however its text
// arrived: typed ahead at the menu, handed over with Ctrl-D, after a line
// end of a paste, with the panel opened in the middle of the answer.
// Closed, whatever the last visit left: the page remembers the choice.
async function memoriachiusa(pagina) {
  if ((await pagina.valuta(() => document.getElementById('memoria').getAttribute('aria-pressed'))) === 'true') {
    await pagina.clic('#memoria');
  }
}

// The caret moved back in the field, then text put in by the browser's own
// editing (as an on-screen keyboard does): the program reads the line a
// terminal would hold, read back from its memory after Enter.
describe('il cursore spostato nella riga', () => {
  const casi = [
    // nome, pasted, caret in the field's text, inserted, the bytes read
    ['dopo_la_a_prima_di_un_controllo', 'a\x01b', 1, 'x', '61 78 01 62'],
    ['in_testa_prima_di_esc', 'a\x1bb', 0, 'x', '78 61 1b 62'],
    ['in_testa_prima_di_un_c1', 'a\u0085', 0, 'x', '78 61 c2 85'],
  ];
  for (const [nome, incollato, caret, inserito, atteso] of casi) {
    test(nome, async () => {
      const pagina = await a.nuovapagina(browser, indirizzo).apri();
      await a.stabile(() => pagina.schermo(), invitomenu);
      if ((await pagina.valuta(() => document.getElementById('memoria').getAttribute('aria-pressed'))) !== 'true') {
        await pagina.clic('#memoria');
      }
      await pagina.valuta(() => document.querySelector('.xterm-helper-textarea').focus());
      await pagina.tasti('c');
      await a.stabile(() => pagina.schermo(), invitoparola);
      await pagina.tasti({ incolla: incollato });
      const n = atteso.split(' ').length - 1;
      await a.stabile(() => pagina.valuta(() => document.getElementById('sommario').textContent), `${n} byte su 10`);
      await pagina.valuta(
        (dove, testo) => {
          const campo = document.querySelector('.xterm-helper-textarea');
          campo.focus();
          campo.setSelectionRange(dove, dove);
          document.execCommand('insertText', false, testo);
        },
        caret,
        inserito,
      );
      await a.stabile(
        () => pagina.valuta(() => document.getElementById('sommario').textContent),
        `${n + 1} byte su 10`,
      );
      await pagina.tasti(invio);
      await a.stabile(() => pagina.valuta(() => document.getElementById('sommario').textContent), 'accettata');
      const celle = await pagina.valuta(() =>
        [...document.querySelectorAll('#celle .cella')].map((c) => c.dataset.byte),
      );
      assert.strictEqual(celle.slice(0, n + 2).join(' '), `${atteso} 00`);
      await pagina.chiudi();
    });
  }
});

describe('il conto della memoria è la riga che il programma leggerà', () => {
  const sommario = (pagina) => pagina.valuta(() => document.getElementById('sommario').textContent);
  const righe = [
    // nome, panel opened first, steps: keys, then the summary awaited
    [
      'tasti_in_anticipo_dal_menu',
      true,
      [
        [[{ incolla: 'cabcdefghijk' }], null],
        [['z'], '12 byte su 10: troppo lunga'],
      ],
    ],
    [
      'consegnata_con_ctrl_d',
      true,
      [
        [['c'], null],
        [['abcdefgh', tasto('Control+d')], '8 byte su 10'],
        [['xyz'], '11 byte su 10: troppo lunga'],
      ],
    ],
    ['dopo_una_fine_riga_incollata', true, [[['c', { incolla: 'abcdefghijklm\nxy' }], '2 byte su 10']]],
    [
      'aperta_a_meta_risposta',
      false,
      [
        [['c', 'abc'], null],
        [['apri'], '3 byte su 10'],
      ],
    ],
  ];
  for (const [nome, apertaprima, passi] of righe) {
    test(nome, async () => {
      const pagina = await a.nuovapagina(browser, indirizzo).apri();
      await a.stabile(() => pagina.schermo(), invitomenu);
      await memoriachiusa(pagina);
      if (apertaprima) await pagina.clic('#memoria');
      for (const [tasti, atteso] of passi) {
        for (const t of tasti) {
          if (t === 'apri') await pagina.clic('#memoria');
          else await pagina.tasti(t);
        }
        if (atteso !== null) await a.stabile(() => sommario(pagina), atteso);
        else if (tasti.includes('c')) await a.stabile(() => pagina.schermo(), invitoparola);
      }
      assert.deepStrictEqual(await pagina.errorivisti(), []);
      await pagina.chiudi();
    });
  }
});

// Opened, the panel comes into view, the keyboard staying with the
// terminal, and its button looks pressed; #memoria opens it too.
describe('la memoria si apre in vista', () => {
  for (const [larghezza, altezza] of [
    [1920, 1080],
    [1280, 800],
  ]) {
    test(`${larghezza}x${altezza}`, async () => {
      const pagina = await a.nuovapagina(browser, indirizzo).apri();
      await pagina.dimensioni(larghezza, altezza);
      await a.stabile(() => pagina.schermo(), invitomenu);
      const sfondo = () => pagina.valuta(() => getComputedStyle(document.getElementById('memoria')).backgroundColor);
      await memoriachiusa(pagina);
      await pagina.valuta(() => window.scrollTo(0, 0));
      const chiuso = await sfondo();
      await pagina.clic('#memoria');
      await pagina.tasti('c', 'ab');
      const d = await pagina.valuta(async () => {
        await new Promise((f) => requestAnimationFrame(() => requestAnimationFrame(f)));
        const r = document.getElementById('pannello').getBoundingClientRect();
        return {
          alto: r.top,
          basso: r.bottom,
          finestra: innerHeight,
          fuoco: document.activeElement.classList.contains('xterm-helper-textarea'),
        };
      });
      assert.ok(d.alto < d.finestra && d.basso > 0 && d.fuoco, JSON.stringify(d));
      assert.notStrictEqual(await sfondo(), chiuso);
      assert.strictEqual(await pagina.valuta(() => document.getElementById('sommario').textContent), '2 byte su 10');
      await pagina.chiudi();
    });
  }

  test("dall'indirizzo con #memoria", async () => {
    // Closed at the visit before, so that the page does not open it from
    // memory.
    const prima = await a.nuovapagina(browser, indirizzo).apri();
    await a.stabile(() => prima.schermo(), invitomenu);
    await memoriachiusa(prima);
    await prima.chiudi();
    const pagina = await a.nuovapagina(browser, `${indirizzo}#memoria`).apri();
    // The terminal in view again (the emulator draws only what is in view).
    await pagina.valuta(() => window.scrollTo(0, 0));
    await a.stabile(() => pagina.schermo(), invitomenu);
    await a.stabile(() => pagina.valuta(() => String(!document.getElementById('pannello').hidden)), 'true');
    await pagina.chiudi();
  });
});

// In every engine: no scrollbar over the last columns, no sideways
// scrolling at any size; and a picture of the menu and of a report at
// each size, for a person to look at (in SCHERMATE, when it is set).
describe('su ogni schermo', () => {
  test('nessuna barra di scorrimento sulle colonne', async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    assert.strictEqual(await pagina.valuta(a.barra), 0);
    await pagina.chiudi();
  });

  const cartella = process.env.SCHERMATE;
  if (cartella) fs.mkdirSync(cartella, { recursive: true });
  for (const [nome, misura] of a.misure) {
    test(`schermate ${nome}`, async () => {
      const pagina = await a.nuovapagina(browser, indirizzo).apri();
      const { width, height, deviceScaleFactor } = misura;
      await pagina.dimensioni(width, height, a.motore === 'chromium' ? misura : { deviceScaleFactor });
      const foto = async (quale) => {
        if (cartella) await pagina.fotografa(path.join(cartella, `${a.motore}-${nome}-${quale}.png`));
      };
      await a.stabile(() => pagina.schermo(), invitomenu);
      const d = await pagina.valuta(() => ({
        scorre: document.documentElement.scrollWidth > document.documentElement.clientWidth,
        destra: document.querySelector('#terminale .xterm-screen').getBoundingClientRect().right,
        larghezza: window.innerWidth,
      }));
      assert.ok(!d.scorre && d.destra <= d.larghezza, JSON.stringify(d));
      await foto('menu');
      await pagina.tasti('c', 'ab1', tasto('Enter'));
      await a.stabile(() => pagina.schermo(), '- 3 -');
      await foto('resoconto');
      assert.deepStrictEqual(await pagina.errorivisti(), []);
      await pagina.chiudi();
    });
  }
});

describe('lettori di schermo e tastiera', solochromium, () => {
  const schermo = (...parti) => a.righe(parti.join('')).join('\n');
  const menu = schermo(a.schermata('menu'));

  // What the live region said, in order, from the page's first moment.
  async function annunci(pagina, quanti) {
    const fine = Date.now() + 10000;
    for (;;) {
      const detti = await pagina.p.evaluate(() => window.annunci);
      if (detti.length >= quanti || Date.now() > fine) {
        await a.attendi(300); // nothing more comes
        return pagina.p.evaluate(() => window.annunci);
      }
      await a.attendi(50);
    }
  }

  test('ogni schermata annunciata una volta, quando compare', async () => {
    const pagina = a.nuovapagina(browser, indirizzo);
    pagina.primadiaprire = (p) =>
      p.evaluateOnNewDocument(() => {
        window.annunci = [];
        new MutationObserver((cambi) => {
          for (const c of cambi) {
            if (c.target.id !== 'annuncio') continue;
            for (const n of c.addedNodes) window.annunci.push(n.textContent);
          }
        }).observe(document, { childList: true, subtree: true });
      });
    await pagina.apri();
    // One text for each screen, each line a sentence.
    const frasi = (testo) =>
      testo
        .split('\n')
        .map((r) => (/[.!?:]$/.test(r) ? r : `${r}.`))
        .join(' ');
    const avvio = 'Programma in esecuzione. ';
    const attesi = [avvio + frasi(menu)];
    const passi = [
      [['x'], schermo(a.schermata('nonconsentita'), a.schermata('pausa'))],
      [['k'], menu],
      [['c'], schermo(a.schermata('parola'), a.schermata('invitoparola'))],
      [['abcdefghijk', invio], schermo(a.schermata('avvisoparola'), a.schermata('invitoparola'))],
      [
        ['a1', invio],
        schermo(a.schermata('carattereparola', '1'), a.schermata('conteggioparola', '2'), a.schermata('pausa')),
      ],
      [['k'], menu],
      [['e'], schermo(a.schermata('fine'), a.schermata('pausa'))],
    ];
    assert.deepStrictEqual(await annunci(pagina, 1), attesi);
    for (const [tasti, detto] of passi) {
      await pagina.tasti(...tasti);
      attesi.push(frasi(detto));
      assert.deepStrictEqual(await annunci(pagina, attesi.length), attesi, `dopo ${JSON.stringify(tasti)}`);
    }
    // The status line only at the end, then with the menu of a new run.
    await pagina.tasti('k');
    await a.stabile(() => pagina.stato(), 'Programma terminato');
    attesi.push('Programma terminato. Premi Invio o «Ricomincia» per avviarlo di nuovo.');
    assert.deepStrictEqual(await annunci(pagina, attesi.length), attesi);
    await pagina.tasti(invio);
    attesi.push(avvio + frasi(menu));
    assert.deepStrictEqual(await annunci(pagina, attesi.length), attesi);
    assert.deepStrictEqual(await pagina.errorivisti(), []);
    await pagina.chiudi();
  });

  test('eco di ciò che si scrive, schermo leggibile, testi in italiano', async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    const campo = () => pagina.p.evaluate(() => document.activeElement.value);
    await pagina.tasti('x');
    await a.stabile(() => pagina.p.evaluate(() => document.getElementById('schermo').textContent), nonconsentita);
    assert.strictEqual(await campo(), ''); // a key is no text to keep
    // The screen's copy: one paragraph for each row that is not blank.
    assert.deepStrictEqual(
      await pagina.p.evaluate(() =>
        [...document.querySelectorAll('#schermo > *')].map((r) => `${r.tagName} ${r.textContent}`),
      ),
      [`P ${nonconsentita}`, 'P Premi un tasto per continuare . . .'],
    );
    await pagina.tasti('k', 'c');
    await a.stabile(() => pagina.schermo(), 'Inserisci una parola :');
    await pagina.tasti('abè');
    assert.strictEqual(await campo(), 'abè'); // the field holds the line, as it is typed
    await pagina.tasti(tasto('Backspace'));
    assert.strictEqual(await campo(), 'ab');
    await pagina.tasti(tasto('ArrowUp')); // a control as the echo shows it
    assert.strictEqual(await campo(), 'ab^[[A');
    await pagina.tasti(invio);
    assert.strictEqual(await campo(), '');
    const esposto = await pagina.p.evaluate(() => ({
      lingua: document.documentElement.lang,
      etichetta: document.activeElement.getAttribute('aria-label'),
      html: document.documentElement.outerHTML,
    }));
    assert.strictEqual(esposto.lingua, 'it');
    assert.strictEqual(esposto.etichetta, 'Tastiera del programma');
    assert.doesNotMatch(esposto.html, /Terminal input|Too much output/);
    await pagina.chiudi();
  });

  test('tab sposta il fuoco come in ogni pagina, con un indicatore visibile', async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    await a.stabile(() => pagina.schermo(), invitomenu);
    const fuoco = () =>
      pagina.p.evaluate(() => {
        const e = document.activeElement;
        const bordo = getComputedStyle(document.getElementById('terminale'));
        return {
          dove: e.id || e.className,
          bordo: bordo.outlineStyle,
          spessore: parseFloat(bordo.outlineWidth),
          colore: bordo.outlineColor,
          sfondo: getComputedStyle(document.body).backgroundColor,
        };
      });
    let f = await fuoco();
    assert.strictEqual(f.dove, 'xterm-helper-textarea');
    assert.strictEqual(f.bordo, 'solid');
    assert.ok(f.spessore >= 2);
    assert.ok(a.contrasto(f.colore, f.sfondo) >= 3, `${f.colore} su ${f.sfondo}`);
    await pagina.tasti(tasto('Tab'));
    f = await fuoco();
    assert.notStrictEqual(f.dove, 'xterm-helper-textarea');
    assert.strictEqual(f.bordo, 'none');
    await pagina.tasti(tasto('Shift+Tab'));
    assert.strictEqual((await fuoco()).dove, 'xterm-helper-textarea');
    await a.attendi(200);
    assert.doesNotMatch(await pagina.schermo(), /Scelta non consentita/); // no key of the program
    await pagina.tasti(tasto('Control+d'), 'k');
    await a.stabile(() => pagina.stato(), 'Programma terminato');
    await pagina.tasti(tasto('Tab'));
    assert.strictEqual((await fuoco()).dove, 'ricomincia');
    await pagina.p.click('.xterm-screen');
    assert.strictEqual((await fuoco()).dove, 'xterm-helper-textarea');
    await pagina.tasti(tasto('Tab'), tasto('Enter')); // «Ricomincia» pressed from the keyboard
    await a.stabile(() => pagina.schermo(), invitomenu);
    assert.match(await pagina.stato(), /in esecuzione/);
    await pagina.chiudi();
  });

  test('axe_core non trova violazioni', async () => {
    const pagina = await a.nuovapagina(browser, indirizzo).apri();
    const controlla = async (dove) => {
      const violazioni = await pagina.axe();
      assert.deepStrictEqual(violazioni, [], dove);
    };
    await a.stabile(() => pagina.schermo(), invitomenu);
    await controlla('menu');
    await pagina.tasti('c', 'ab');
    await a.stabile(() => pagina.schermo(), 'Inserisci una parola : ab');
    await controlla('risposta');
    await pagina.tasti(invio);
    await a.stabile(() => pagina.schermo(), '- 2 -');
    await controlla('resoconto');
    await pagina.clic('#memoria');
    await a.stabile(() => pagina.p.evaluate(() => document.getElementById('sommario').textContent), 'accettata');
    await controlla('memoria aperta');
    await pagina.clic('#memoria');
    await pagina.tasti('k', 'e', 'k');
    await a.stabile(() => pagina.stato(), 'Programma terminato');
    await controlla('fine');
    await pagina.chiudi();
  });

  // DOM nodes and the JS heap after garbage collections, over 50 runs: the
  // same from run 10 on. Measured with the engine's optimising compilers
  // off and its feedback allocated at once: otherwise, for hundreds of
  // runs, the heap grows by the code of functions compiled for the first
  // time as they get hot (about 1 KiB a run), which would hide a leak of a
  // few bytes a run. An object of 16 bytes kept per run exceeds the margin.
  test('50 nuove esecuzioni non lasciano nodi né memoria', async () => {
    const soloInterprete = await a.browser({}, ['--max-opt=0', '--no-lazy-feedback-allocation']);
    try {
      const pagina = await a.nuovapagina(soloInterprete, indirizzo).apri();
      const misure = [];
      for (let i = 1; i <= 50; ++i) {
        await a.stabile(() => pagina.schermo(), invitomenu);
        await pagina.tasti(tasto('Control+d'), 'k');
        await a.stabile(() => pagina.stato(), 'Programma terminato');
        if (i % 10 === 0) misure.push(await pagina.memoria());
        await pagina.tasti(invio);
      }
      const [dieci, ...poi] = misure;
      for (const m of poi) {
        assert.ok(m.nodi <= dieci.nodi, `nodi: ${JSON.stringify(misure)}`);
        assert.ok(m.heap - dieci.heap < 512, `heap: ${JSON.stringify(misure)}`);
      }
    } finally {
      await soloInterprete.close();
    }
  });
});
