// SPDX-License-Identifier: MIT
// For the browser tests: the page in a browser (MOTORE: chromium, the
// default, or firefox, headless through puppeteer; webkit through WebDriver,
// see webdriver.js), served on a loopback port or opened from file://, and
// the same program on Linux in a tmux pane, each driven with the same keys
// and read as the screen shows it.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const pagina = process.env.PAGINA;
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';
const programma = process.env.PROGRAMMA;
const motore = process.env.MOTORE || 'chromium';

const attendi = (ms) => new Promise((r) => setTimeout(r, ms));

// Screen lines without trailing blanks, and no empty lines at the end.
function normalizza(righe) {
  const r = righe.map((riga) => riga.replace(/\u00a0/g, ' ').trimEnd());
  while (r.length > 0 && r[r.length - 1] === '') r.pop();
  return r.join('\n');
}

// Polls leggi until the text shows and the screen stays the same for 100 ms.
async function stabile(leggi, testo, limite = 10000) {
  const fine = Date.now() + limite;
  let prima = null;
  for (;;) {
    const ora = await leggi();
    if ((testo === undefined || ora.includes(testo)) && ora === prima) return ora;
    if (Date.now() > fine) {
      throw new Error(`lo schermo non mostra «${testo}»:\n${ora}`);
    }
    prima = ora;
    await attendi(100);
  }
}

const tipi = {
  'text/html': /\.html$/,
  'text/javascript': /\.js$/,
  'text/css': /\.css$/,
  'image/png': /\.png$/,
  'application/manifest+json': /\.webmanifest$/,
};

// A script at the top of the page that keeps console errors and warnings,
// for a browser whose driver cannot report them (WebDriver classic).
const spia = `<script>window.controllodatierrori = [];
for (const tipo of ['error', 'warn']) {
  const originale = console[tipo];
  console[tipo] = (...a) => { window.controllodatierrori.push(tipo + ': ' + a.join(' ')); originale.apply(console, a); };
}
addEventListener('error', (e) => window.controllodatierrori.push('errore: ' + e.message));
addEventListener('unhandledrejection', (e) => window.controllodatierrori.push('promessa: ' + e.reason));
</script>`;

// A static server on 127.0.0.1 for the page's folder (or server.cartella,
// which may change), with no special headers; with spiata, the page gets
// the script above. Requests it cannot answer are kept in server.mancanti.
function servi(spiata = false, cartella = pagina) {
  const mancanti = [];
  const server = http.createServer((richiesta, risposta) => {
    const radice = server.cartella;
    const nome = decodeURIComponent(new URL(richiesta.url, 'http://x').pathname);
    const file = path.join(radice, nome === '/' ? 'index.html' : nome);
    if (!file.startsWith(radice) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      mancanti.push(nome);
      risposta.writeHead(404);
      risposta.end();
      return;
    }
    const tipo = Object.keys(tipi).find((t) => tipi[t].test(file)) || 'application/octet-stream';
    risposta.writeHead(200, { 'Content-Type': tipo });
    if (spiata && tipo === 'text/html') {
      risposta.end(fs.readFileSync(file, 'utf8').replace('<head>', `<head>${spia}`));
    } else {
      fs.createReadStream(file).pipe(risposta);
    }
  });
  server.mancanti = mancanti;
  server.cartella = cartella;
  return new Promise((fatto) => {
    server.listen(0, '127.0.0.1', () => fatto(server));
  });
}

// Chromium's extra options, and flags for its JavaScript engine.
async function browser(opzioni = {}, motorejs = []) {
  if (motore === 'webkit') return new (require('./webdriver.js').webkit)().avvia();
  if (motore === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: firefox,
      headless: true,
      extraPrefsFirefox: { 'intl.accept_languages': 'it-IT' },
    });
  }
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--lang=it-IT'].concat(
      motorejs.length > 0 ? [`--js-flags=${motorejs.join(' ')}`] : [],
    ),
    ...opzioni,
  });
}

// A page of the browser that browser() started.
function nuovapagina(b, indirizzo) {
  if (motore === 'webkit') return new (require('./webdriver.js').paginawebkit)(b, indirizzo, normalizza);
  return new schermopagina(b, indirizzo);
}

// Keys: plain text is typed key by key; {incolla: '...'} arrives as one
// input, as a paste does; {tasto: 'Nome'} is a named key.
const nomitmux = {
  Enter: 'Enter',
  ArrowUp: 'Up',
  F5: 'F5',
  Home: 'Home',
  Escape: 'Escape',
  Backspace: 'BSpace',
  'Alt+x': 'M-x',
  'Control+u': 'C-u',
  'Control+d': 'C-d',
  'Control+c': 'C-c',
};

class schermopagina {
  constructor(b, indirizzo) {
    this.b = b;
    this.indirizzo = indirizzo;
    this.errori = [];
  }

  async apri() {
    this.p = await this.b.newPage();
    if (this.primadiaprire) await this.primadiaprire(this.p);
    this.p.on('console', (m) => {
      if (['error', 'warn', 'warning'].includes(m.type())) this.errori.push(m.text());
    });
    this.p.on('pageerror', (e) => this.errori.push(String(e)));
    this.p.on('requestfailed', (r) => this.errori.push(`richiesta fallita: ${r.url()}`));
    this.p.on('response', (r) => {
      if (r.status() >= 400) this.errori.push(`${r.status()}: ${r.url()}`);
    });
    if (motore === 'chromium' && this.indirizzo.startsWith('http')) {
      await this.b
        .defaultBrowserContext()
        .overridePermissions(new URL(this.indirizzo).origin, [
          'clipboard-read',
          'clipboard-write',
          'clipboard-sanitized-write',
        ]);
    }
    await this.p.goto(this.indirizzo);
    this.cdp = motore === 'chromium' ? await this.p.createCDPSession() : null;
    return this;
  }

  async schermo() {
    return normalizza(
      await this.p.evaluate(() => [...document.querySelectorAll('.xterm-rows > div')].map((d) => d.textContent)),
    );
  }

  async stato() {
    return this.p.evaluate(() => document.getElementById('stato').textContent);
  }

  async tasti(...tasti) {
    for (const t of tasti) {
      if (typeof t === 'string') {
        await this.fisici(t);
      } else if (t.incolla !== undefined) {
        await this.scrivi('incolla', t.incolla);
      } else if (t.via !== undefined) {
        await this.scrivi(t.via, t.testo);
      } else {
        const parti = t.tasto.split('+');
        const tasto = parti.pop();
        for (const m of parti) await this.p.keyboard.down(m);
        await this.p.keyboard.press(tasto);
        for (const m of parti.reverse()) await this.p.keyboard.up(m);
      }
    }
  }

  // Each character as a key press: ASCII by name, any other as a key of
  // an Italian keyboard that types it, as the browser reports it.
  async fisici(testo) {
    for (const c of testo) {
      if (c.charCodeAt(0) < 0x80) await this.p.keyboard.press(c);
      else if (this.cdp) await this.chiave({ key: c, code: 'BracketLeft', windowsVirtualKeyCode: 186 }, c);
      else await this.p.keyboard.type(c);
    }
  }

  async chiave(evento, testo, modificatori = 0, comandi = undefined) {
    const giu = { type: testo ? 'keyDown' : 'rawKeyDown', modifiers: modificatori, ...evento };
    if (testo) giu.text = testo;
    if (comandi) giu.commands = comandi;
    await this.cdp.send('Input.dispatchKeyEvent', giu);
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', modifiers: modificatori, ...evento });
  }

  // The text through one way of typing other than plain keys.
  async scrivi(via, testo) {
    const cdp = this.cdp;
    switch (via) {
      case 'inserisci': // on-screen keyboards, dictation, emoji pickers
        for (const c of testo) await cdp.send('Input.insertText', { text: c });
        break;
      case 'ime': // composed, then committed
        for (const c of testo) {
          await cdp.send('Input.imeSetComposition', { text: c, selectionStart: 1, selectionEnd: 1 });
          await cdp.send('Input.insertText', { text: c });
        }
        break;
      case '229': // Android: keydown 229, the text in a later task
        for (const c of testo) {
          await cdp.send('Input.dispatchKeyEvent', {
            type: 'rawKeyDown',
            key: 'Unidentified',
            windowsVirtualKeyCode: 229,
          });
          await cdp.send('Input.insertText', { text: c });
          await cdp.send('Input.dispatchKeyEvent', {
            type: 'keyUp',
            key: 'Unidentified',
            windowsVirtualKeyCode: 229,
          });
        }
        break;
      case '229stesso': // the same, in one task
        await this.p.evaluate((t) => {
          const area = document.activeElement;
          for (const c of t) {
            const giu = new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true, cancelable: true });
            Object.defineProperty(giu, 'keyCode', { value: 229 });
            area.dispatchEvent(giu);
            area.value += c;
            area.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: c, bubbles: true }));
          }
        }, testo);
        break;
      case 'mortomac': // Option+` then e: the accent is composed
        for (const c of testo) {
          if (c !== 'è') {
            await this.fisici(c);
            continue;
          }
          await cdp.send('Input.dispatchKeyEvent', {
            type: 'rawKeyDown',
            key: 'Dead',
            code: 'Backquote',
            windowsVirtualKeyCode: 192,
            modifiers: 1,
          });
          await cdp.send('Input.imeSetComposition', { text: '`', selectionStart: 1, selectionEnd: 1 });
          await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Dead', code: 'Backquote', modifiers: 1 });
          await cdp.send('Input.dispatchKeyEvent', {
            type: 'rawKeyDown',
            key: 'è',
            code: 'KeyE',
            windowsVirtualKeyCode: 229,
          });
          await cdp.send('Input.insertText', { text: 'è' });
          await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'e', code: 'KeyE' });
        }
        break;
      case 'mortowin': // a dead key, then the key that the accent goes on
        for (const c of testo) {
          if (c !== 'è') {
            await this.fisici(c);
            continue;
          }
          await this.chiave({ key: 'Dead', code: 'BracketLeft', windowsVirtualKeyCode: 186 });
          await this.chiave({ key: 'è', code: 'KeyE', windowsVirtualKeyCode: 69 }, 'è');
        }
        break;
      case 'incolla': // the browser's paste event
        if (motore === 'firefox') {
          await this.incollareale(testo);
          break;
        }
        await this.p.evaluate((t) => {
          const dati = new DataTransfer();
          dati.setData('text/plain', t);
          document.activeElement.dispatchEvent(
            new ClipboardEvent('paste', { clipboardData: dati, bubbles: true, cancelable: true }),
          );
        }, testo);
        break;
      case 'ctrlv': // from the clipboard
        await this.appunti(testo);
        await this.chiave({ key: 'v', code: 'KeyV', windowsVirtualKeyCode: 86 }, '', 2, ['paste']);
        break;
      case 'maiuscins':
        await this.appunti(testo);
        await this.chiave({ key: 'Insert', code: 'Insert', windowsVirtualKeyCode: 45 }, '', 8, ['paste']);
        break;
      case 'menu': // right click, then the context menu's Paste
        await this.appunti(testo);
        await this.p.click('.xterm-screen', { button: 'right' });
        await this.chiave({ key: 'Unidentified' }, '', 0, ['paste']);
        break;
      default:
        throw new Error(`via sconosciuta: ${via}`);
    }
  }

  // A real paste: the text copied from a field of its own with Ctrl-C, then
  // Ctrl-V in the terminal. Firefox gives a synthetic paste event no data.
  async incollareale(testo) {
    const combinazione = async (tasto) => {
      await this.p.keyboard.down('Control');
      await this.p.keyboard.press(tasto);
      await this.p.keyboard.up('Control');
    };
    await this.p.evaluate((t) => {
      const campo = document.createElement('textarea');
      campo.id = 'appunti';
      campo.value = t;
      document.body.append(campo);
      campo.focus();
      campo.select();
    }, testo);
    await combinazione('c');
    await this.p.evaluate(() => {
      document.getElementById('appunti').remove();
      document.querySelector('.xterm-helper-textarea').focus();
    });
    await combinazione('v');
  }

  clic(selettore) {
    return this.p.click(selettore);
  }

  async errorivisti() {
    return this.errori;
  }

  valuta(funzione, ...argomenti) {
    return this.p.evaluate(funzione, ...argomenti);
  }

  async dimensioni(larghezza, altezza, altro = {}) {
    await vista(this.p, { width: larghezza, height: altezza, ...altro });
  }

  async fotografa(file) {
    await this.p.screenshot({ path: file });
  }

  // Selects a screen row with the mouse, as a person does.
  async seleziona(riga) {
    const r = await this.p.$eval('.xterm-screen', (e) => {
      const b = e.getBoundingClientRect();
      return { x: b.x, y: b.y, w: b.width, h: b.height };
    });
    const y = r.y + (riga + 0.5) * (r.h / 25);
    await this.p.mouse.move(r.x + 2, y);
    await this.p.mouse.down();
    await this.p.mouse.move(r.x + r.w - 2, y, { steps: 5 });
    await this.p.mouse.up();
  }

  // axe-core's violations on the page as it is now.
  async axe() {
    await this.p.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    return this.p.evaluate(async () => {
      /* global axe */
      const r = await axe.run(document);
      return r.violations.map((v) => ({ regola: v.id, nodi: v.nodes.map((n) => n.target.join(' ')) }));
    });
  }

  // DOM nodes and JS heap in use, once two frames have been drawn (nothing
  // left pending) and after garbage collections.
  async memoria() {
    await this.p.evaluate(() => new Promise((fatto) => requestAnimationFrame(() => requestAnimationFrame(fatto))));
    for (let i = 0; i < 3; ++i) await this.cdp.send('HeapProfiler.collectGarbage');
    const { nodes } = await this.cdp.send('Memory.getDOMCounters');
    const { usedSize } = await this.cdp.send('Runtime.getHeapUsage');
    return { nodi: nodes, heap: usedSize };
  }

  async appunti(testo) {
    await this.p.evaluate((t) => navigator.clipboard.writeText(t), testo);
  }

  async chiudi() {
    await this.p.close();
  }
}

class schermolinux {
  constructor() {
    this.cartella = fs.mkdtempSync(path.join(os.tmpdir(), 'controllodati-'));
    this.presa = path.join(this.cartella, 'presa');
  }

  tmux(...argomenti) {
    return execFileSync('tmux', ['-u', '-S', this.presa, ...argomenti], {
      encoding: 'utf8',
      env: { ...process.env, LC_ALL: 'C.UTF-8' },
    });
  }

  apri() {
    // The pane stays when the program ends, with a line of tmux's own.
    this.tmux(
      'new-session',
      '-d',
      '-s',
      'prova',
      '-x',
      '80',
      '-y',
      '25',
      programma,
      ';',
      'set-option',
      '-t',
      'prova',
      'remain-on-exit',
      'on',
    );
    return this;
  }

  async schermo() {
    const righe = this.tmux('capture-pane', '-p', '-t', 'prova').split('\n');
    return normalizza(righe.filter((r) => !r.startsWith('Pane is dead')));
  }

  async tasti(...tasti) {
    for (const t of tasti) {
      if (typeof t === 'string') {
        for (const c of t) this.tmux('send-keys', '-t', 'prova', '-l', c);
      } else if (t.tasto === undefined) {
        // Text that reaches the page some other way arrives here as typed.
        this.tmux('send-keys', '-t', 'prova', '-l', t.incolla ?? t.testo);
      } else {
        this.tmux('send-keys', '-t', 'prova', nomitmux[t.tasto]);
      }
    }
  }

  // Ends our one session on our own socket; its server goes with it.
  async chiudi() {
    try {
      this.tmux('kill-session', '-t', 'prova');
    } catch {
      // already gone
    }
    fs.rmSync(this.cartella, { recursive: true, force: true });
  }
}

// WCAG contrast of two CSS rgb() colours.
function contrasto(uno, due) {
  const luce = (c) => {
    const [r, g, b] = c
      .match(/[\d.]+/g)
      .slice(0, 3)
      .map((v) => {
        const x = Number(v) / 255;
        return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
      });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [a, b] = [luce(uno), luce(due)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
}

// The screens the page is tried on: a name, the viewport (as puppeteer
// takes it) and the smallest text that must show there. piccola_2x is a
// small window on a screen of twice the pixels; the browser's own zoom is
// tried in real windows (ipovisione.test.js).
const misure = [
  ['proiettore', { width: 1920, height: 1080 }, 24],
  ['portatile', { width: 1280, height: 800 }, 16],
  ['xga', { width: 1024, height: 768 }, 16],
  ['tablet', { width: 768, height: 1024, hasTouch: true, isMobile: true }, 12],
  ['piccola_2x', { width: 640, height: 450, deviceScaleFactor: 2 }, 10],
  ['telefono_orizzontale', { width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 3 }, 12],
  ['telefono_verticale', { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 3 }, 6],
];

// A screen of that size in Chromium's device emulation, with the window as
// big as it, as on a real device: the page reads the browser's zoom from
// the window's outer size against its inner one.
async function vista(p, misura) {
  if (motore === 'chromium') {
    const cdp = await p.createCDPSession();
    const { windowId } = await cdp.send('Browser.getWindowForTarget');
    await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
    await cdp.send('Browser.setWindowBounds', { windowId, bounds: { width: misura.width, height: misura.height } });
    await cdp.detach();
  }
  await p.setViewport(misura);
}

// The texts of the program's screens exactly as it writes them, which the
// program's own tests read too: a text by name (@@ a report's character or
// number), and its lines as a screen shows them, trimmed, blank ones left out.
const schermate = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'schermate.json'), 'utf8'));
const versione = require('../package.json').version;
function schermata(nome, valore) {
  const t = schermate[nome].replace('@VERSIONE@', versione);
  return valore === undefined ? t : t.replace('@@', valore);
}
const righe = (testo) =>
  testo
    .split('\n')
    .map((r) => r.replace(/\s+/g, ' ').trim())
    .filter((r) => r !== '');

// How much of the terminal's width a scrollbar takes (0: none), in the page.
function barra() {
  const v = document.querySelector('.xterm-viewport');
  return v.offsetWidth - v.clientWidth;
}

// ---- releases, for the tests of the page served over the network -------

// A copy of the built page in lavoro/nome; with versione, a release of its
// own, fingerprinted anew as the build does: another title, and the glue
// says it as window.versione.
function rilascio(lavoro, nome, versione) {
  const cartella = path.join(lavoro, nome);
  fs.cpSync(pagina, cartella, { recursive: true });
  if (!versione) return cartella;
  const origine = path.join(path.dirname(pagina), 'CMakeFiles', 'pagina.dir', 'index.html');
  const html = path.join(lavoro, `${nome}.html`);
  fs.writeFileSync(
    html,
    fs.readFileSync(origine, 'utf8').replace(/<title>[^<]*</, `<title>controllodati ${versione}<`),
  );
  const glue = path.join(cartella, 'pagina.js');
  fs.writeFileSync(
    glue,
    fs.readFileSync(glue, 'utf8').replace("'use strict';", `'use strict';\nwindow.versione = '${versione}';`),
  );
  const servizio = fs.readFileSync(path.join(cartella, 'servizio.js'), 'utf8');
  const usati = JSON.parse(/const FILE = (.*);/.exec(servizio)[1]).concat(
    JSON.parse(/const SEMPLICI = (.*);/.exec(servizio)[1]),
  );
  const sorgenti = path.join(__dirname, '..');
  execFileSync(process.execPath, [
    path.join(sorgenti, 'rilascio.js'),
    html,
    path.join(sorgenti, 'servizio.js'),
    cartella,
    ...usati,
  ]);
  return cartella;
}

// The fingerprints on the scripts and style sheets a page has loaded.
function impronte(p) {
  return p.evaluate(() => [
    ...new Set(
      performance
        .getEntriesByType('resource')
        .map((r) => new URL(r.name))
        .filter((u) => /\.(js|css)$/.test(u.pathname) && !u.pathname.endsWith('servizio.js'))
        .map((u) => u.search),
    ),
  ]);
}

// The worker of the page's release active, keeping it: the caches then.
function tenuta(p) {
  return p.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && (!r.active || r.active.state !== 'activated'); ++i)
      await new Promise((f) => setTimeout(f, 50));
    return caches.keys();
  });
}

module.exports = {
  barra,
  impronte,
  rilascio,
  tenuta,
  misure,
  attendi,
  browser,
  contrasto,
  motore,
  normalizza,
  nuovapagina,
  pagina,
  programma,
  righe,
  schermata,
  schermolinux,
  schermopagina,
  servi,
  stabile,
  vista,
};
