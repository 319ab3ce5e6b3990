// SPDX-License-Identifier: MIT
// WebKitGTK for the browser tests: a virtual display (Xvfb), the W3C
// WebDriver of WebKitGTK and its MiniBrowser, driven with Node's fetch. The
// page object has the same shape as the puppeteer one in aiuto.js.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');

const attendi = (ms) => new Promise((r) => setTimeout(r, ms));

// Xvfb on a display it picks itself; resolves with the display's name.
function schermovirtuale() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  return new Promise((fatto, errore) => {
    let letto = '';
    xvfb.stdio[3].on('data', (d) => {
      letto += d;
      if (letto.includes('\n')) fatto({ processo: xvfb, display: `:${letto.trim()}` });
    });
    xvfb.on('error', errore);
    xvfb.on('exit', (codice) => errore(new Error(`Xvfb è uscito con ${codice}`)));
  });
}

// Ends a process we started, by its id.
function ferma(processo) {
  if (processo && processo.exitCode === null && processo.signalCode === null) processo.kill('SIGTERM');
}

function portalibera() {
  return new Promise((fatto) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => fatto(port));
    });
  });
}

function minibrowser() {
  const radice = '/usr/lib/x86_64-linux-gnu';
  const cartella = fs
    .readdirSync(radice)
    .filter((d) => d.startsWith('webkit2gtk-4'))
    .sort()
    .pop();
  return `${radice}/${cartella}/MiniBrowser`;
}

// The driver and one session of MiniBrowser, on a display of our own.
class webkit {
  async avvia() {
    this.schermo = await schermovirtuale();
    const porta = await portalibera();
    this.driver = spawn('WebKitWebDriver', [`--port=${porta}`], {
      stdio: 'ignore',
      env: { ...process.env, DISPLAY: this.schermo.display },
    });
    this.base = `http://127.0.0.1:${porta}`;
    for (let i = 0; ; ++i) {
      try {
        await fetch(`${this.base}/status`);
        break;
      } catch (e) {
        if (i > 100) throw e;
        await attendi(100);
      }
    }
    const sessione = await this.chiama('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: minibrowser(), args: ['--automation'] } },
      },
    });
    this.id = sessione.sessionId;
    return this;
  }

  async chiama(metodo, via, corpo) {
    const r = await fetch(this.base + via, {
      method: metodo,
      headers: { 'Content-Type': 'application/json' },
      body: corpo === undefined ? undefined : JSON.stringify(corpo),
    });
    const j = await r.json();
    if (!r.ok) throw new Error(`${metodo} ${via}: ${JSON.stringify(j.value)}`);
    return j.value;
  }

  sessione(metodo, via, corpo) {
    return this.chiama(metodo, `/session/${this.id}${via}`, corpo);
  }

  async close() {
    try {
      await this.chiama('DELETE', `/session/${this.id}`);
    } catch {
      // the driver is going anyway
    }
    ferma(this.driver);
    ferma(this.schermo && this.schermo.processo);
  }
}

// WebDriver's codes for named keys.
const codici = {
  Enter: '\uE007',
  Backspace: '\uE003',
  Tab: '\uE004',
  Escape: '\uE00C',
  ArrowUp: '\uE013',
  Home: '\uE011',
  F5: '\uE035',
  Shift: '\uE008',
  Control: '\uE009',
  Alt: '\uE00A',
};

class paginawebkit {
  // normalizza: the screen's rows as the tests compare them.
  constructor(b, indirizzo, normalizza) {
    this.b = b;
    this.indirizzo = indirizzo;
    this.normalizza = normalizza;
    this.errori = [];
  }

  async apri() {
    await this.b.sessione('POST', '/url', { url: this.indirizzo });
    return this;
  }

  valuta(funzione, ...argomenti) {
    return this.b.sessione('POST', '/execute/sync', {
      script: `return (${funzione.toString()}).apply(null, arguments)`,
      args: argomenti,
    });
  }

  async schermo() {
    return this.normalizza(
      await this.valuta(() => [...document.querySelectorAll('.xterm-rows > div')].map((d) => d.textContent)),
    );
  }

  stato() {
    return this.valuta(() => document.getElementById('stato').textContent);
  }

  async clic(selettore) {
    const elemento = await this.b.sessione('POST', '/element', { using: 'css selector', value: selettore });
    await this.b.sessione('POST', `/element/${Object.values(elemento)[0]}/click`, {});
  }

  async azioni(passi) {
    await this.b.sessione('POST', '/actions', { actions: [{ type: 'key', id: 'tastiera', actions: passi }] });
  }

  async tasti(...tasti) {
    for (const t of tasti) {
      if (typeof t === 'string') {
        await this.azioni(
          [...t].flatMap((c) => [
            { type: 'keyDown', value: c },
            { type: 'keyUp', value: c },
          ]),
        );
      } else if (t.incolla !== undefined) {
        await this.valuta((testo) => {
          const dati = new DataTransfer();
          dati.setData('text/plain', testo);
          document.activeElement.dispatchEvent(
            new ClipboardEvent('paste', { clipboardData: dati, bubbles: true, cancelable: true }),
          );
        }, t.incolla);
      } else if (t.tasto !== undefined) {
        const parti = t.tasto.split('+').map((p) => codici[p] || p);
        const tasto = parti.pop();
        await this.azioni([
          ...parti.map((m) => ({ type: 'keyDown', value: m })),
          { type: 'keyDown', value: tasto },
          { type: 'keyUp', value: tasto },
          ...parti.reverse().map((m) => ({ type: 'keyUp', value: m })),
        ]);
      } else {
        throw new Error(`non in WebKit: ${JSON.stringify(t)}`);
      }
    }
  }

  // The page's own record of console errors and warnings (see servi).
  async errorivisti() {
    return this.valuta(() => window.controllodatierrori || ['nessuna spia nella pagina']);
  }

  // The window's size for a CSS viewport of larghezza x altezza.
  async dimensioni(larghezza, altezza) {
    const fuori = await this.b.sessione('GET', '/window/rect');
    const dentro = await this.valuta(() => [window.innerWidth, window.innerHeight]);
    await this.b.sessione('POST', '/window/rect', {
      width: larghezza + fuori.width - dentro[0],
      height: altezza + fuori.height - dentro[1],
    });
  }

  async fotografa(file) {
    fs.writeFileSync(file, Buffer.from(await this.b.sessione('GET', '/screenshot'), 'base64'));
  }

  async chiudi() {
    await this.b.sessione('POST', '/url', { url: 'about:blank' });
  }
}

module.exports = { ferma, paginawebkit, schermovirtuale, webkit };
