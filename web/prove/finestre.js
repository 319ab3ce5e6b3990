// SPDX-License-Identifier: MIT
// The page in a real browser window on a display of our own, for what only
// a window shows: the browser's own zoom, by its key sent to the window
// with xdotool; the user's font settings, from the browser's own
// preferences; and the screen's pixels, from an X screenshot of the window.
// The same in Chromium, Firefox and WebKitGTK. Every process started here
// is ended here, by its id.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { ferma, paginawebkit, schermovirtuale, webkit } = require('./webdriver.js');

const attendi = (ms) => new Promise((r) => setTimeout(r, ms));
// A program by its path, or found on the PATH.
const trova = (nome) =>
  path.isAbsolute(nome) ? nome : execFileSync('sh', ['-c', 'command -v "$0"', nome]).toString().trim();
const chromium = () => trova(process.env.CHROMIUM || 'chromium');
const firefox = () => trova(process.env.FIREFOX || 'firefox-esr');

class finestra {
  // motore: chromium, firefox or webkit. larghezza x altezza: the window's
  // size. preferenze: {predefinita, minima}, the default and minimum font
  // sizes (Chromium and Firefox). tocco: a touch screen's coarse pointer.
  // colorifissi: forced colours (Chromium and Firefox).
  static async apri(motore, indirizzo, opzioni = {}) {
    const f = new finestra(motore, opzioni);
    await f.avvia(indirizzo);
    return f;
  }

  constructor(motore, { larghezza = 1280, altezza = 800, preferenze = {}, tocco = false, colorifissi = false }) {
    Object.assign(this, { motore, larghezza, altezza, preferenze, tocco, colorifissi });
    this.cartella = fs.mkdtempSync(path.join(os.tmpdir(), 'controllodati-finestra-'));
  }

  async avvia(indirizzo) {
    const { preferenze } = this;
    if (this.motore === 'webkit') {
      this.browser = await new webkit().avvia();
      this.display = this.browser.schermo.display;
      this.pagina = new paginawebkit(this.browser, indirizzo, (r) => r);
      await this.browser.sessione('POST', '/window/rect', { x: 0, y: 0, width: this.larghezza, height: this.altezza });
      await this.pagina.apri();
    } else {
      this.schermo = await schermovirtuale();
      this.display = this.schermo.display;
      const ambiente = { ...process.env, DISPLAY: this.display, HOME: this.cartella };
      if (this.motore === 'firefox') {
        const prefs = { 'intl.accept_languages': 'it-IT', 'ui.prefersReducedMotion': 1 };
        if (preferenze.predefinita) prefs['font.size.variable.x-western'] = preferenze.predefinita;
        if (preferenze.minima) prefs['font.minimum-size.x-western'] = preferenze.minima;
        if (this.tocco) Object.assign(prefs, { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 }); // coarse
        if (this.colorifissi) prefs['browser.display.document_color_use'] = 2;
        this.browser = await puppeteer.launch({
          browser: 'firefox',
          executablePath: firefox(),
          headless: false,
          defaultViewport: null,
          env: ambiente,
          args: [`--width=${this.larghezza}`, `--height=${this.altezza}`],
          extraPrefsFirefox: prefs,
        });
      } else {
        const profilo = path.join(this.cartella, 'profilo');
        fs.mkdirSync(path.join(profilo, 'Default'), { recursive: true });
        const webprefs = {};
        if (preferenze.predefinita) webprefs.default_font_size = preferenze.predefinita;
        if (preferenze.minima) webprefs.minimum_font_size = preferenze.minima;
        fs.writeFileSync(path.join(profilo, 'Default', 'Preferences'), JSON.stringify({ webkit: { webprefs } }));
        this.browser = await puppeteer.launch({
          executablePath: chromium(),
          headless: false,
          defaultViewport: null,
          env: ambiente,
          userDataDir: profilo,
          args: [
            '--no-sandbox',
            '--disable-gpu',
            '--lang=it-IT',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--window-position=0,0',
            `--window-size=${this.larghezza},${this.altezza}`,
            ...(this.tocco ? ['--touch-events=enabled'] : []),
          ],
        });
      }
      const [p] = await this.browser.pages();
      this.p = p || (await this.browser.newPage());
      if (this.motore === 'chromium' && (this.tocco || this.colorifissi)) {
        const cdp = await this.p.createCDPSession();
        if (this.tocco) await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
        if (this.colorifissi)
          await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
      }
      await this.p.goto(indirizzo);
    }
    await this.valuta(() => {
      document.title = 'controllodati-finestra';
    });
    for (let i = 0; !this.id; ++i) {
      try {
        this.id = this.xdotool('search', '--onlyvisible', '--name', 'controllodati-finestra').trim().split('\n').pop();
      } catch (e) {
        if (i > 50) throw e;
        await attendi(100);
      }
    }
  }

  valuta(funzione, ...argomenti) {
    return this.motore === 'webkit'
      ? this.pagina.valuta(funzione, ...argomenti)
      : this.p.evaluate(funzione, ...argomenti);
  }

  xdotool(...argomenti) {
    return execFileSync('xdotool', argomenti, { env: { ...process.env, DISPLAY: this.display } }).toString();
  }

  // A click in the middle of what of the element is in view, with the
  // window's own pointer: the page has the keyboard from then on.
  async clic(selettore) {
    const r = await this.valuta((s) => {
      const b = document.querySelector(s).getBoundingClientRect();
      const alto = Math.max(0, b.top);
      const basso = Math.min(b.bottom, innerHeight);
      return { x: b.left + Math.min(b.width, innerWidth - b.left) / 2, y: (alto + basso) / 2, w: 0, h: 0 };
    }, selettore);
    const p = await this.inpixel(r);
    this.xdotool('mousemove', '--window', this.id, String(p.x), String(p.y), 'click', '1');
    await attendi(300);
  }

  // Keys to the window, as the user types them (xdotool's names).
  async tasti(...nomi) {
    for (const n of nomi) {
      this.xdotool('windowfocus', '--sync', this.id, 'key', '--clearmodifiers', n);
      await attendi(150);
    }
  }

  // The browser's own zoom, one step a time (negative: out), until the page
  // has laid itself out again.
  async zoom(passi) {
    for (let i = 0; i < Math.abs(passi); ++i) {
      this.xdotool('windowfocus', '--sync', this.id, 'key', '--clearmodifiers', passi > 0 ? 'ctrl+plus' : 'ctrl+minus');
      await attendi(700);
    }
    await this.stabile();
  }

  // The zoom as the page works it out, and its geometry once nothing moves.
  async stabile() {
    let prima = '';
    for (let i = 0; i < 50; ++i) {
      const ora = JSON.stringify(
        await this.valuta(() => [
          innerWidth,
          innerHeight,
          devicePixelRatio,
          document.querySelector('.xterm-rows') && getComputedStyle(document.querySelector('.xterm-rows')).fontSize,
        ]),
      );
      if (ora === prima) return;
      prima = ora;
      await attendi(200);
    }
  }

  // Device pixels per CSS pixel in the page, and the page's top-left corner
  // in the window's own pixels (the browser's bars above it).
  async scala() {
    const m = await this.valuta(() => ({
      dpr: devicePixelRatio,
      dentro: innerWidth,
      fuori: outerWidth,
      alta: innerHeight,
      altafuori: outerHeight,
    }));
    const s = this.motore === 'webkit' ? m.fuori / m.dentro : m.dpr;
    const geometria = this.xdotool('getwindowgeometry', '--shell', this.id);
    const altezza = Number(/HEIGHT=(\d+)/.exec(geometria)[1]);
    return { s, x: 0, y: altezza - Math.round(m.alta * s) };
  }

  // The window's pixels: {larghezza, altezza, rgb}, three bytes a pixel.
  pixel() {
    const png = execFileSync('import', ['-window', this.id, 'png:-'], {
      env: { ...process.env, DISPLAY: this.display },
      maxBuffer: 1 << 28,
    });
    const dati = execFileSync('convert-im6.q16', ['png:-', '-depth', '8', 'rgb:-'], { input: png, maxBuffer: 1 << 28 });
    const [larghezza, altezza] = execFileSync('identify', ['-format', '%w %h', 'png:-'], { input: png })
      .toString()
      .split(' ')
      .map(Number);
    return { larghezza, altezza, rgb: dati, png };
  }

  // Scrolls the element into view, at the top, and waits until the window
  // shows it: the rectangle of what of it is in view, in CSS pixels.
  async inalto(selettore) {
    await this.valuta((s) => document.querySelector(s).scrollIntoView({ block: 'start' }), selettore);
    await this.valuta(() => new Promise((fatto) => requestAnimationFrame(() => requestAnimationFrame(fatto))));
    await attendi(400);
    return this.valuta((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      const alto = Math.max(0, r.top);
      return {
        x: r.left,
        y: alto,
        w: Math.min(r.right, innerWidth) - r.left,
        h: Math.min(r.bottom, innerHeight) - alto,
      };
    }, selettore);
  }

  // A rectangle of the page (CSS pixels from the viewport's corner) in the
  // window's pixels.
  async inpixel(r) {
    const { s, x, y } = await this.scala();
    return { x: Math.round(x + r.x * s), y: Math.round(y + r.y * s), w: Math.round(r.w * s), h: Math.round(r.h * s) };
  }

  async chiudi() {
    try {
      await this.browser.close();
    } finally {
      ferma(this.schermo && this.schermo.processo);
      fs.rmSync(this.cartella, { recursive: true, force: true });
    }
  }
}

// The height in pixels of the ink of the first line of text inside r (a
// light text on a dark ground): from the first row with light pixels to the
// next row without, passing over thinner runs (a line, a stray pixel).
function inchiostro({ larghezza, rgb }, r, soglia = 110) {
  const chiaro = (x, y) => {
    const i = (y * larghezza + x) * 3;
    return rgb[i] + rgb[i + 1] + rgb[i + 2] > soglia * 3;
  };
  const riga = (y) => {
    let n = 0;
    for (let x = r.x; x < r.x + r.w && n < 2; ++x) if (chiaro(x, y)) ++n;
    return n >= 2;
  };
  for (let y = r.y; y < r.y + r.h;) {
    while (y < r.y + r.h && !riga(y)) ++y;
    const inizio = y;
    while (y < r.y + r.h && riga(y)) ++y;
    if (y - inizio >= 4) return y - inizio;
  }
  return 0;
}

// The relative luminance of a pixel, and the contrast of two (WCAG).
function luminanza({ larghezza, rgb }, x, y) {
  const i = (y * larghezza + x) * 3;
  const l = (c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * l(rgb[i]) + 0.7152 * l(rgb[i + 1]) + 0.0722 * l(rgb[i + 2]);
}
const contrasto = (a, b) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);

module.exports = { finestra, inchiostro, luminanza, contrasto, attendi };
