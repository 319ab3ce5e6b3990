// SPDX-License-Identifier: MIT
// The page for a pupil with low vision, in real browser windows (see
// finestre.js): the browser's own zoom by its key, the default and minimum
// font sizes from the browser's own preferences, the text spacing of WCAG
// 1.4.12, forced colours; the letters measured in the screen's own pixels.
// One engine per run, as MOTORE says.
'use strict';

const { after, before, describe, test } = require('node:test');
const assert = require('node:assert');
const a = require('./aiuto.js');
const { finestra, inchiostro, luminanza, contrasto } = require('./finestre.js');

const motore = a.motore;
const invitomenu = a.righe(a.schermata('menu')).pop();
const invitoparola = a.righe(a.schermata('invitoparola'))[0];
const conpreferenze = { skip: motore === 'webkit' ? 'MiniBrowser non ha preferenze dei caratteri' : false };
const concolorifissi = { skip: motore === 'webkit' ? 'WebKitGTK senza colori forzati da una preferenza' : false };

let server;
let indirizzo;
before(async () => {
  server = await a.servi();
  indirizzo = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server.close());

// The screen as the page's copy for screen readers has it: the rows a line
// wraps over joined, so that it reads the same at any width.
const copia = (f) => f.valuta(() => [...document.querySelectorAll('#schermo p')].map((p) => p.textContent).join('\n'));

// The rows as the terminal shows them, without trailing blanks.
const righe = (f) =>
  f.valuta(() =>
    [...document.querySelectorAll('.xterm-rows > div')]
      .map((d) => d.textContent.replace(/\u00a0/g, ' ').trimEnd())
      .filter((r) => r !== ''),
  );

async function attendi(leggi, testo, limite = 15000) {
  const fine = Date.now() + limite;
  for (;;) {
    const ora = await leggi();
    if (ora.includes(testo)) return ora;
    if (Date.now() > fine) throw new Error(`manca «${testo}»:\n${ora}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The zoom in per cent as the test sees it (Xvfb's screens have a scale
// of 1), the terminal's font in CSS pixels, and what must hold at every
// zoom: nothing of the page scrolls sideways, the terminal's rows inside
// its box and inside the window.
async function stato(f) {
  return f.valuta(() => {
    const zoom = 'mozInnerScreenX' in window || devicePixelRatio !== 1 ? devicePixelRatio : outerWidth / innerWidth;
    const schermo = document.querySelector('#terminale .xterm-screen').getBoundingClientRect();
    const scatola = document.getElementById('terminale').getBoundingClientRect();
    return {
      zoom: Math.round(zoom * 100),
      carattere: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
      difuori: document.documentElement.scrollWidth > document.documentElement.clientWidth,
      dentro: schermo.right <= scatola.right + 0.5 && scatola.right <= innerWidth + 0.5,
    };
  });
}

// The ink of the terminal's first line of text, in the screen's pixels.
async function altezzalettere(f) {
  const r = await f.inalto('#terminale .xterm-screen');
  return inchiostro(f.pixel(), await f.inpixel(r));
}

// The heading in the window once the page is at its top.
async function intestazione(f) {
  await f.valuta(() => window.scrollTo(0, 0));
  return f.valuta(() => {
    const r = document.querySelector('header').getBoundingClientRect();
    return r.left >= 0 && r.right <= innerWidth + 0.5 && r.top >= 0 && r.top < innerHeight;
  });
}

describe('lo zoom del browser', () => {
  for (const [larghezza, altezza, tocco] of [
    [1280, 800, false],
    [1920, 1080, false],
    [1920, 1080, true],
  ]) {
    test(`${larghezza}x${altezza}${tocco ? ', con un puntatore a tocco' : ''}: le lettere crescono con lo zoom`, async () => {
      const f = await finestra.apri(motore, indirizzo, { larghezza, altezza, tocco });
      try {
        await attendi(() => righe(f).then((r) => r.join('\n')), invitomenu);
        // The key names as big as the text around them.
        const [tasto, testo] = await f.valuta(() =>
          [document.querySelector('header kbd'), document.querySelector('header p')].map(
            (e) => getComputedStyle(e).fontSize,
          ),
        );
        assert.strictEqual(tasto, testo);
        await f.clic('#terminale');
        // Zoomed in the middle of an answer.
        await f.tasti('c', 'a', 'b');
        await attendi(() => righe(f).then((r) => r.join('\n')), `${invitoparola} ab`);
        const aprima = await righe(f);
        const base = await altezzalettere(f);
        const passi = [];
        const lettere = { 100: base };
        let zoom = 100;
        for (let i = 0; i < 30 && zoom < 400; ++i) {
          await f.zoom(1);
          const s = await stato(f);
          if (s.zoom <= zoom) break; // the browser's largest zoom
          zoom = s.zoom;
          passi.push(s);
          assert.ok(!s.difuori && s.dentro, `a ${s.zoom}%: ${JSON.stringify(s)}`);
          for (const soglia of [200, 300, 400]) {
            if (zoom >= soglia - 2 && lettere[soglia] === undefined) lettere[soglia] = await altezzalettere(f);
          }
          if (zoom >= 200 && zoom < 250) assert.ok(await intestazione(f), `a ${zoom}% l'intestazione non si vede`);
        }
        // Never smaller as the pupil zooms in.
        for (let i = 1; i < passi.length; ++i) {
          const prima = (passi[i - 1].carattere * passi[i - 1].zoom) / 100;
          const ora = (passi[i].carattere * passi[i].zoom) / 100;
          assert.ok(ora >= prima, `da ${passi[i - 1].zoom}% a ${passi[i].zoom}%: ${prima} → ${ora} pixel`);
        }
        const detto = JSON.stringify(lettere);
        assert.ok(lettere[200] >= 1.8 * base, `altezze ${detto}`);
        if (lettere[400] !== undefined) assert.ok(lettere[400] >= 3.5 * base, `altezze ${detto}`);
        else assert.ok(lettere[300] >= 2.6 * base, `altezze ${detto} (il browser non va oltre ${zoom}%)`);
        // The answer goes on at that zoom, its report is whole, and at 100%
        // again the screen is as before.
        await f.tasti('c', '1');
        await f.tasti('Return');
        await attendi(() => copia(f), a.righe(a.schermata('conteggioparola', '4'))[0]);
        assert.match(await copia(f), /Il carattere - 1 - non e' un carattere alfabetico!!/);
        await f.tasti('k', 'c');
        await attendi(() => copia(f), invitoparola);
        await f.tasti('a', 'b');
        await f.tasti('ctrl+0');
        await f.stabile();
        assert.strictEqual((await stato(f)).zoom, 100);
        assert.deepStrictEqual(await righe(f), aprima);
        console.log(`# ${larghezza}x${altezza}${tocco ? ' tocco' : ''}: altezze delle lettere ${detto}`);
      } finally {
        await f.chiudi();
      }
    });
  }
});

describe('le impostazioni dei caratteri del browser', conpreferenze, () => {
  // The cells at the size the browser draws: no letters squeezed by a
  // negative spacing, rows as tall as their text, every row's text inside
  // the terminal's box.
  async function celle(f) {
    return f.valuta(() => {
      const schermo = document.querySelector('#terminale .xterm-screen').getBoundingClientRect();
      const spazi = [...document.querySelectorAll('.xterm-rows span')].map(
        (s) => parseFloat(getComputedStyle(s).letterSpacing) || 0,
      );
      const fuori = [...document.querySelectorAll('.xterm-rows span')].filter(
        (s) => s.getBoundingClientRect().right > schermo.right + 0.5,
      );
      const riga = document.querySelector('.xterm-rows > div');
      return {
        carattere: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
        spaziominimo: Math.min(0, ...spazi),
        alta: riga.getBoundingClientRect().height,
        lineadelriga: parseFloat(getComputedStyle(riga).lineHeight),
        fuori: fuori.length,
      };
    });
  }

  test('dimensione minima dei caratteri 24', async () => {
    const f = await finestra.apri(motore, indirizzo, { preferenze: { minima: 24 } });
    try {
      await attendi(() => copia(f), invitomenu);
      const c = await celle(f);
      assert.ok(c.carattere >= 24, JSON.stringify(c));
      assert.ok(c.spaziominimo > -0.05, JSON.stringify(c));
      assert.ok(c.lineadelriga <= c.alta + 0.5 && c.fuori === 0, JSON.stringify(c));
      // The first line's ink fits its row: no descender cut.
      const { s } = await f.scala();
      assert.ok((await altezzalettere(f)) <= c.alta * s, JSON.stringify(c));
    } finally {
      await f.chiudi();
    }
  });

  test("dimensione predefinita dei caratteri 24: il terminale cresce, l'intestazione resta", async () => {
    const prima = await finestra.apri(motore, indirizzo);
    let usuale;
    try {
      await attendi(() => copia(prima), invitomenu);
      usuale = (await celle(prima)).carattere;
    } finally {
      await prima.chiudi();
    }
    const f = await finestra.apri(motore, indirizzo, { preferenze: { predefinita: 24 } });
    try {
      await attendi(() => copia(f), invitomenu);
      const c = await celle(f);
      assert.ok(c.carattere > usuale, `${c.carattere} contro ${usuale}`);
      assert.ok(c.spaziominimo > -0.05 && c.fuori === 0, JSON.stringify(c));
      assert.ok(await intestazione(f));
    } finally {
      await f.chiudi();
    }
  });
});

test('la spaziatura del testo di WCAG 1.4.12 non taglia il terminale', async () => {
  const f = await finestra.apri(motore, indirizzo);
  try {
    await attendi(() => copia(f), invitomenu);
    await f.valuta(() => {
      const s = document.createElement('style');
      s.textContent =
        '* { line-height: 1.5 !important; letter-spacing: 0.12em !important; word-spacing: 0.16em !important; }' +
        ' p { margin-bottom: 2em !important; }';
      document.head.append(s);
    });
    await f.stabile();
    const d = await f.valuta(() => {
      const scatola = document.getElementById('terminale').getBoundingClientRect();
      const schermo = document.querySelector('#terminale .xterm-screen').getBoundingClientRect();
      const spans = [...document.querySelectorAll('.xterm-rows span')];
      const massimo = spans.find((s) => s.textContent.includes('caratteri)'));
      const riga = document.querySelector('.xterm-rows > div');
      return {
        fuori: spans.filter((s) => s.getBoundingClientRect().right > schermo.right + 0.5).length,
        dentro: schermo.right <= scatola.right + 0.5 && scatola.right <= innerWidth + 0.5,
        massimo: massimo ? massimo.getBoundingClientRect().right <= schermo.right + 0.5 : "non c'è",
        alta: riga.getBoundingClientRect().height,
        linea: parseFloat(getComputedStyle(riga).lineHeight),
      };
    });
    assert.ok(d.fuori === 0 && d.dentro && d.massimo === true, JSON.stringify(d));
    assert.ok(d.linea <= d.alta + 0.5, JSON.stringify(d));
  } finally {
    await f.chiudi();
  }
});

test('colori forzati: il cursore si vede, i segni della memoria restano', concolorifissi, async () => {
  const f = await finestra.apri(motore, indirizzo, { colorifissi: true });
  try {
    await attendi(() => copia(f), invitomenu);
    await f.clic('#terminale');
    await f.stabile();
    const c = await f.valuta(() => {
      const r = document.querySelector('.xterm-rows .xterm-cursor').getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height, forzati: matchMedia('(forced-colors: active)').matches };
    });
    assert.ok(c.forzati);
    const px = f.pixel();
    const dentro = await f.inpixel({ x: c.x + c.w / 2, y: c.y + c.h / 2, w: 0, h: 0 });
    const accanto = await f.inpixel({ x: c.x + c.w * 2.5, y: c.y + c.h / 2, w: 0, h: 0 });
    const rapporto = contrasto(luminanza(px, dentro.x, dentro.y), luminanza(px, accanto.x, accanto.y));
    assert.ok(rapporto >= 3, `cursore contro una cella vuota: ${rapporto.toFixed(2)}:1`);
    console.log(`# colori forzati: cursore contro una cella vuota ${rapporto.toFixed(2)}:1`);
    // The panel's marks keep a border of their own.
    await f.valuta(() => document.getElementById('memoria').click());
    await f.tasti('c', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l');
    const bordi = await f.valuta(() =>
      [...document.querySelectorAll('#celle .cella.oltre')].map((e) => getComputedStyle(e).borderTopStyle),
    );
    assert.ok(bordi.length > 0 && bordi.every((b) => b === 'double'), JSON.stringify(bordi));
  } finally {
    await f.chiudi();
  }
});

test(
  'più contrasto: i grigi della pagina in nero',
  { skip: motore === 'chromium' ? false : "solo con l'emulazione di Chromium" },
  async () => {
    const f = await finestra.apri(motore, indirizzo);
    try {
      await attendi(() => copia(f), invitomenu);
      const cdp = await f.p.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-contrast', value: 'more' }] });
      const colori = await f.valuta(() =>
        [document.body, document.querySelector('.campione.vecchio')].map((e) => getComputedStyle(e).color),
      );
      assert.deepStrictEqual(colori, ['rgb(0, 0, 0)', 'rgb(0, 0, 0)']);
    } finally {
      await f.chiudi();
    }
  },
);
