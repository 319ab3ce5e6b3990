// SPDX-License-Identifier: MIT
// For the browser tests: the page in headless Chromium, served on a loopback
// port or opened from file://, and the same program on Linux in a tmux pane,
// each driven with the same keys and read as the screen shows it.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const pagina = process.env.PAGINA;
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const programma = process.env.PROGRAMMA;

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
};

// A static server on 127.0.0.1 for the page's folder, with no special headers.
function servi() {
  const server = http.createServer((richiesta, risposta) => {
    const nome = decodeURIComponent(new URL(richiesta.url, 'http://x').pathname);
    const file = path.join(pagina, nome === '/' ? 'index.html' : nome);
    if (!file.startsWith(pagina) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      risposta.writeHead(404);
      risposta.end();
      return;
    }
    const tipo = Object.keys(tipi).find((t) => tipi[t].test(file)) || 'application/octet-stream';
    risposta.writeHead(200, { 'Content-Type': tipo });
    fs.createReadStream(file).pipe(risposta);
  });
  return new Promise((fatto) => {
    server.listen(0, '127.0.0.1', () => fatto(server));
  });
}

async function browser() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--lang=it-IT'],
  });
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
    this.p.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'warning') this.errori.push(m.text());
    });
    this.p.on('pageerror', (e) => this.errori.push(String(e)));
    this.p.on('requestfailed', (r) => this.errori.push(`richiesta fallita: ${r.url()}`));
    this.p.on('response', (r) => {
      if (r.status() >= 400) this.errori.push(`${r.status()}: ${r.url()}`);
    });
    await this.p.goto(this.indirizzo);
    return this;
  }

  async schermo() {
    return normalizza(
      await this.p.evaluate(() =>
        [...document.querySelectorAll('.xterm-rows > div')].map((d) => d.textContent),
      ),
    );
  }

  async stato() {
    return this.p.evaluate(() => document.getElementById('stato').textContent);
  }

  async tasti(...tasti) {
    for (const t of tasti) {
      if (typeof t === 'string') {
        for (const c of t) {
          if (c.charCodeAt(0) < 0x80) await this.p.keyboard.press(c);
          else await this.letteraitaliana(c);
        }
      } else if (t.incolla !== undefined) {
        await this.p.evaluate((testo) => {
          const dati = new DataTransfer();
          dati.setData('text/plain', testo);
          document.activeElement.dispatchEvent(
            new ClipboardEvent('paste', { clipboardData: dati, bubbles: true, cancelable: true }),
          );
        }, t.incolla);
      } else {
        const parti = t.tasto.split('+');
        const tasto = parti.pop();
        for (const m of parti) await this.p.keyboard.down(m);
        await this.p.keyboard.press(tasto);
        for (const m of parti.reverse()) await this.p.keyboard.up(m);
      }
    }
  }

  // A key of an Italian keyboard that types c, as the browser reports it.
  async letteraitaliana(c) {
    const cdp = await this.p.createCDPSession();
    const evento = { key: c, code: 'BracketLeft', windowsVirtualKeyCode: 186 };
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: c, ...evento });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...evento });
    await cdp.detach();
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
    this.tmux('new-session', '-d', '-s', 'prova', '-x', '80', '-y', '25', programma, ';',
      'set-option', '-t', 'prova', 'remain-on-exit', 'on');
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
      } else if (t.incolla !== undefined) {
        this.tmux('send-keys', '-t', 'prova', '-l', t.incolla);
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

module.exports = { attendi, browser, pagina, programma, schermolinux, schermopagina, servi, stabile };
