#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Measures the web page: the weight of what it loads (raw and gzip), the
// time from navigation to the menu on the screen, from file:// and over
// loopback, and in each engine against a page that only shows the same menu
// with the same emulator (loads taken in turns); the longest main-thread
// task when the window changes; the time from a key press to the next
// screen against the frame interval of the same run; a paste of 1 MiB; keys
// pasted in bulk at the menu in each engine (the longest task, the longest
// frame, Ctrl-C's delay); the JS heap and DOM nodes over 200 restarts, with
// the engine as it ships and with its optimising compilers off; the main
// thread's work up to the menu, the page against the emulator alone; what
// each part of the page adds to it (copies of the page, each without one).
// Usage: [GIRI=n] node bench/pagina.js [build-web] [part...]   (after npm ci in web/)
// The parts: peso, menu, carico, lavoro, costi, cambi, tasto, incolla, flusso,
// memoria.
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { pathToFileURL } = require("node:url");

const cartella = path.resolve(process.argv[2] || "build-web", "pagina");
process.env.PAGINA = cartella;
const a = require("../web/prove/aiuto.js");

// Rounds of each measure; more (GIRI=60) where the machine is noisy.
const giri = Number(process.env.GIRI) > 0 ? Number(process.env.GIRI) : 15;
const parti = process.argv.slice(3);
const misura = (parte) => parti.length === 0 || parti.includes(parte);
const percentile = (v, p) => [...v].sort((x, y) => x - y)[Math.min(v.length - 1, Math.floor(v.length * p))];
const mediana = (v) => percentile(v, 0.5);
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

async function menu(browser, url) {
  const tempi = [];
  for (let i = 0; i < giri; ++i) {
    const p = await browser.newPage();
    await p.goto(url);
    const ms = await p.waitForFunction(
      () => {
        const righe = document.querySelector(".xterm-rows");
        return righe && righe.textContent.includes("Inserisci una scelta") && performance.now();
      },
      { polling: "raf", timeout: 10000 },
    );
    tempi.push(await ms.jsonValue());
    await p.close();
  }
  return mediana(tempi);
}

// The time of the first frame after the menu shows, kept by a script at
// the top of each page.
const orologio = `<script>(() => {
  const o = new MutationObserver(() => {
    const r = document.querySelector('.xterm-rows');
    if (!r || !r.textContent.includes('Inserisci una scelta')) return;
    o.disconnect();
    requestAnimationFrame(() => { window.tempomenu = performance.now(); });
  });
  o.observe(document, { childList: true, subtree: true, characterData: true });
})();</script>`;

// A copy of the page with the clock, and beside it the emulator alone with
// the program's first screen written at once: the emulator's own cost.
function confronto() {
  const programma = process.env.PROGRAMMA || path.resolve(cartella, "..", "..", "build", "controllodati");
  const dove = fs.mkdtempSync(path.join(os.tmpdir(), "controllodati-banco-"));
  fs.cpSync(cartella, dove, { recursive: true });
  const indice = path.join(dove, "index.html");
  fs.writeFileSync(indice, fs.readFileSync(indice, "utf8").replace("<head>", `<head>${orologio}`));
  let menu = execFileSync(programma, { input: "" }).toString();
  menu = `\x1b[H\x1b[2J${menu.slice(0, menu.indexOf("invio :") + 8).replace(/\n/g, "\r\n")}`;
  const emulatore = path.join(dove, "emulatore.html");
  fs.writeFileSync(
    emulatore,
    `<!DOCTYPE html><html lang="it"><head><meta charset="utf-8">${orologio}
<link rel="stylesheet" href="xterm.css"></head><body><div id="t"></div><script src="xterm.js"></script><script>
const t = new Terminal({ cols: 80, rows: 25, fontSize: 16, scrollback: 0, cursorBlink: false,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace' });
t.open(document.getElementById('t'));
t.write(${JSON.stringify(menu)});
</script></body></html>`,
  );
  return {
    dove,
    menu,
    url: { pagina: pathToFileURL(indice).href, emulatore: pathToFileURL(emulatore).href },
  };
}

// What each part of the page costs up to the menu: copies of the page
// (made in confronto's folder) each without one part, which the page's
// behaviour needs but the first screen could be drawn without. Each is
// made by changing the built page's text; null when that text is no longer
// there (the page changed: the variant needs its own change here).
function senza(pagine) {
  const leggi = (nome) => fs.readFileSync(path.join(pagine.dove, nome), "utf8");
  const html = leggi("index.html");
  const js = leggi("pagina.js");
  const cambia = (testo, prima, dopo) => (testo.includes(prima) ? testo.replace(prima, dopo) : null);
  const varianti = {
    "il controllo dell'avvio": () => {
      const guardia = html.indexOf("window.controllodatiavvio");
      if (guardia < 0) return { html: null };
      const inizio = html.lastIndexOf("<script>", guardia);
      const fine = html.indexOf("</script>", guardia) + "</script>".length;
      return { html: html.slice(0, inizio) + html.slice(fine) };
    },
    "intestazione, tasti, stato e testo": () => ({
      html: cambia(
        html,
        "</head>",
        "<style>header, #tasti, #comandi, .testo { display: none !important; }</style></head>",
      ),
    }),
    "il calcolo del carattere (16 px, 80 x 25)": () => {
      const a = cambia(js, "let minima = Misura.fontminima(famiglia, documento);", "let minima = 0;");
      return { js: a && cambia(a, "...this.adatto.iniziale() }", "fontSize: 16, cols: 80, rows: 25, scrollback: 0 }") };
    },
    "il programma (il menu scritto subito)": () => ({
      js: cambia(
        js,
        "  pronta();\n  avvia();",
        `  pronta();\n  terminale.emulatore.write(${JSON.stringify(pagine.menu)});`,
      ),
    }),
  };
  const url = {};
  for (const [nome, fai] of Object.entries(varianti)) {
    const v = fai();
    if (v.html === null || v.js === null) {
      url[nome] = null;
      continue;
    }
    const k = Object.keys(url).length;
    let h = v.html || html;
    if (v.js) {
      fs.writeFileSync(path.join(pagine.dove, `pagina-${k}.js`), v.js);
      h = h.replace(/src="pagina\.js/, `src="pagina-${k}.js`);
    }
    fs.writeFileSync(path.join(pagine.dove, `senza-${k}.html`), h);
    url[nome] = pathToFileURL(path.join(pagine.dove, `senza-${k}.html`)).href;
  }
  return url;
}

async function tempomenu(aiuto, b, url, rallenta = 1) {
  if (aiuto.motore === "webkit") {
    await b.sessione("POST", "/url", { url });
    for (;;) {
      const t = await b.sessione("POST", "/execute/sync", { script: "return window.tempomenu || null", args: [] });
      if (t) return t;
      await aiuto.attendi(10);
    }
  }
  const p = await b.newPage();
  // A slower device: Chromium's CPU throttling, from before the load.
  if (rallenta > 1) await (await p.createCDPSession()).send("Emulation.setCPUThrottlingRate", { rate: rallenta });
  await p.goto(url);
  const t = await (await p.waitForFunction(() => window.tempomenu, { timeout: 30000 })).jsonValue();
  await p.close();
  return t;
}

// f(aiuto, browser) with the helpers and a browser of one engine.
async function conmotore(motore, f) {
  process.env.MOTORE = motore;
  delete require.cache[require.resolve("../web/prove/aiuto.js")];
  const aiuto = require("../web/prove/aiuto.js");
  const b = await aiuto.browser();
  try {
    return await f(aiuto, b);
  } finally {
    await b.close();
    process.env.MOTORE = "chromium";
  }
}

// Rounds of the pages named in urls, each round loading every one once,
// in the opposite order each other round (the first of a round can gain a
// few milliseconds); misura(url) gives one load's figures. A first load of
// each, not counted, warms the engine.
async function agiri(urls, misura) {
  const nomi = Object.keys(urls);
  for (const n of nomi) await misura(urls[n]);
  const giro = [];
  for (let i = 0; i < giri; ++i) {
    const r = {};
    for (const n of i % 2 ? [...nomi].reverse() : nomi) r[n] = await misura(urls[n]);
    giro.push(r);
  }
  return giro;
}

// The median of the rounds' values and their quartiles, as the tables give them.
const inquartili = (v, cifre, unita = "") => {
  const f = (p) => percentile(v, p).toFixed(cifre);
  return `${f(0.5)}${unita} (${f(0.25)} - ${f(0.75)})`;
};

// The page and the emulator alone, loaded in turns in one engine (in
// Chromium, with the CPU rallenta times slower): the medians, and the ratio
// of the two within each round, whose spread shows the machine's noise.
function caricamento(motore, pagine, rallenta = 1) {
  return conmotore(motore, async (aiuto, b) => {
    const giro = await agiri(pagine.url, (url) => tempomenu(aiuto, b, url, rallenta));
    return {
      pagina: mediana(giro.map((r) => r.pagina)),
      emulatore: mediana(giro.map((r) => r.emulatore)),
      rapporto: inquartili(
        giro.map((r) => r.pagina / r.emulatore),
        2,
      ),
    };
  });
}

// The main thread's work from the navigation to the menu's first frame:
// the sum of its tasks, from Chromium's trace, in wall time (lavoro) and in
// the thread's own CPU time (cpu); and the menu's time. Less disturbed than
// the load's time by whatever else runs on the machine, as idle time is out.
async function lavoro(b, url, rallenta) {
  const p = await b.newPage();
  if (rallenta > 1) await (await p.createCDPSession()).send("Emulation.setCPUThrottlingRate", { rate: rallenta });
  await p.tracing.start({
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink.user_timing"],
  });
  await p.goto(url);
  const fine = await (await p.waitForFunction(() => window.tempomenu, { timeout: 30000 })).jsonValue();
  const eventi = JSON.parse(Buffer.from(await p.tracing.stop()).toString()).traceEvents;
  await p.close();
  const inizi = eventi.filter(
    (e) => e.name === "navigationStart" && (e.args.data?.documentLoaderURL || "").startsWith("file:"),
  );
  const { pid, tid, ts } = inizi[inizi.length - 1];
  const limite = ts + fine * 1000;
  let somma = 0;
  let cpu = 0;
  for (const e of eventi) {
    if (e.pid !== pid || e.tid !== tid || e.ph !== "X" || e.name !== "RunTask") continue;
    if (e.ts + e.dur <= ts || e.ts >= limite) continue;
    const dentro = Math.min(e.ts + e.dur, limite) - Math.max(e.ts, ts);
    somma += dentro;
    cpu += ((e.tdur || 0) * dentro) / (e.dur || 1);
  }
  return { lavoro: somma / 1000, cpu: cpu / 1000, menu: fine };
}

// The longest main-thread task from a window change to 500 ms after it,
// for each change in turn, from Chromium's trace.
async function cambi(browser, url) {
  const p = await browser.newPage();
  await p.setViewport({ width: 1280, height: 800 });
  await p.goto(url);
  await p.waitForFunction(() => document.querySelector(".xterm-rows")?.textContent.includes("Inserisci una scelta"));
  const tablet = { hasTouch: true, isMobile: true };
  const passi = [
    ["finestra più piccola", { width: 1024, height: 768 }],
    ["finestra più grande", { width: 1920, height: 1080 }],
    ["tablet in orizzontale", { width: 1024, height: 768, ...tablet, isLandscape: true }],
    ["rotazione", { width: 768, height: 1024, ...tablet }],
    ["telefono in orizzontale", { width: 844, height: 390, ...tablet, isLandscape: true }],
    ["schermo intero", "intero"],
  ];
  const risultati = [];
  const traccia = path.join(os.tmpdir(), `controllodati-traccia-${process.pid}.json`);
  for (const [nome, misura] of passi) {
    if (misura === "intero") await p.setViewport({ width: 1280, height: 800 });
    await a.attendi(300);
    await p.tracing.start({
      path: traccia,
      categories: ["devtools.timeline", "disabled-by-default-devtools.timeline"],
    });
    if (misura === "intero") await p.click("#schermointero");
    else await p.setViewport(misura);
    await a.attendi(500);
    await p.tracing.stop();
    const eventi = JSON.parse(fs.readFileSync(traccia, "utf8")).traceEvents;
    const principale = new Set(
      eventi.filter((e) => e.name === "thread_name" && e.args.name === "CrRendererMain").map((e) => e.tid),
    );
    const compiti = eventi.filter((e) => principale.has(e.tid) && e.name === "RunTask" && e.dur);
    risultati.push([nome, Math.max(0, ...compiti.map((e) => e.dur / 1000))]);
  }
  fs.rmSync(traccia, { force: true });
  await p.close();
  return risultati;
}

// From the keydown (its timeStamp) to the DOM change that shows the awaited
// text, seen by a MutationObserver in the page; and the frame interval of
// the same run, from requestAnimationFrame.
async function tasto(browser, url) {
  const p = await browser.newPage();
  await p.goto(url);
  await p.waitForFunction(() => document.querySelector(".xterm-rows")?.textContent.includes("Inserisci una scelta"));
  await p.evaluate(() => {
    const righe = document.querySelector(".xterm-rows");
    window.misure = [];
    window.atteso = null;
    let inizio = null;
    document.addEventListener(
      "keydown",
      (e) => {
        inizio = e.timeStamp;
      },
      { capture: true },
    );
    new MutationObserver(() => {
      if (inizio !== null && righe.textContent.includes(window.atteso)) {
        window.misure.push(performance.now() - inizio);
        inizio = null;
      }
    }).observe(righe, { subtree: true, childList: true, characterData: true });
    window.quadri = [];
    let ultimo = null;
    const quadro = (t) => {
      if (ultimo !== null) window.quadri.push(t - ultimo);
      ultimo = t;
      requestAnimationFrame(quadro);
    };
    requestAnimationFrame(quadro);
  });
  for (let i = 0; i < 2 * giri; ++i) {
    for (const [t, atteso] of [
      ["x", "Scelta non consentita"],
      ["k", "Inserisci una scelta"],
    ]) {
      const prima = await p.evaluate((a) => {
        window.atteso = a;
        return window.misure.length;
      }, atteso);
      await p.keyboard.press(t);
      await p.waitForFunction((n) => window.misure.length > n, {}, prima);
    }
  }
  const { misure, quadri } = await p.evaluate(() => ({ misure: window.misure, quadri: window.quadri }));
  await p.close();
  return { misure, quadro: mediana(quadri) };
}

// A paste of 1 MiB of prose at the menu or in an answer: the longest
// main-thread task in the 5 s after it (the paste's own task included), the
// JS heap then (garbage included) and after a collection, and the time from
// Ctrl-C to the page saying the program was interrupted.
async function incolla(browser, url, inrisposta) {
  const p = await browser.newPage();
  await p.goto(url);
  await p.waitForFunction(() => document.querySelector(".xterm-rows")?.textContent.includes("Inserisci una scelta"));
  if (inrisposta) {
    await p.keyboard.press("c");
    await p.waitForFunction(() => document.querySelector(".xterm-rows").textContent.includes("Inserisci una parola"));
  }
  await p.evaluate(() => {
    window.lunghi = [];
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) window.lunghi.push(e.duration);
    }).observe({ type: "longtask" });
    const frase = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n";
    const testo = frase.repeat(Math.ceil((1 << 20) / frase.length)).slice(0, 1 << 20);
    const dati = new DataTransfer();
    dati.setData("text/plain", testo);
    document.activeElement.dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: dati, bubbles: true, cancelable: true }),
    );
  });
  await a.attendi(5000);
  // performance.memory is coarse and cached: the engine's own figures.
  const lunghi = await p.evaluate(() => window.lunghi);
  const cdp = await p.createCDPSession();
  const heap = (await cdp.send("Runtime.getHeapUsage")).usedSize;
  await cdp.send("HeapProfiler.collectGarbage");
  const tenuto = (await cdp.send("Runtime.getHeapUsage")).usedSize;
  const inizio = Date.now();
  await p.keyboard.down("Control");
  await p.keyboard.press("c");
  await p.keyboard.up("Control");
  await p.waitForFunction(() => document.getElementById("stato").textContent.includes("interrotto"), {
    polling: "raf",
  });
  const ctrlc = Date.now() - inizio;
  await p.close();
  return { massimo: Math.max(0, ...lunghi), oltre: lunghi.length, heap, tenuto, ctrlc };
}

// Keys pasted in bulk at the menu, as the page works through them: the
// longest main-thread task (where the engine reports them), the longest
// time between two frames, the time until the last key is done (the text
// that it shows appears), or from Ctrl-C sent to the program interrupted
// when Ctrl-C comes into the paste. Medians of five runs.
const prove = [
  // name, text, what its end shows, or else when Ctrl-C comes (ms)
  ["6.000 x al menu", "x".repeat(6000) + "i", "Inserisci il numero"],
  ["2.000 risposte incollate", "cabc\rx".repeat(2000) + "i", "Inserisci il numero"],
  ["100 KB al menu, Ctrl-C dopo 1 s", "x".repeat(100 * 1024), null, 1000],
  ["2.000 risposte, Ctrl-C dopo 100 ms", "cabc\rx".repeat(2000), null, 100],
];

async function flusso(aiuto, b, url, [, testo, atteso, dopo]) {
  const p = aiuto.nuovapagina(b, url);
  await p.apri();
  await aiuto.stabile(() => p.schermo(), "Inserisci una scelta");
  await p.valuta((atteso) => {
    const s = { lunghi: null, quadro: 0, fine: null, interrotto: null };
    window.sonda = s;
    const adesso = () => performance.timeOrigin + performance.now();
    if ((PerformanceObserver.supportedEntryTypes || []).includes("longtask")) {
      s.lunghi = [];
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) s.lunghi.push(e.duration);
      }).observe({ type: "longtask" });
    }
    let ultimo = null;
    const quadro = (t) => {
      if (ultimo !== null) s.quadro = Math.max(s.quadro, t - ultimo);
      ultimo = t;
      if (s.fine === null && s.interrotto === null) requestAnimationFrame(quadro);
    };
    requestAnimationFrame(quadro);
    const righe = document.querySelector(".xterm-rows");
    const stato = document.getElementById("stato");
    new MutationObserver(() => {
      if (s.fine === null && atteso && righe.textContent.includes(atteso)) s.fine = adesso();
      if (s.interrotto === null && stato.textContent.includes("interrotto")) s.interrotto = adesso();
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    s.inizio = adesso();
  }, atteso);
  await p.tasti({ incolla: testo });
  let ctrlc = null;
  if (atteso === null) {
    await aiuto.attendi(dopo);
    const inviato = Date.now();
    await p.tasti({ tasto: "Control+c" });
    for (;;) {
      const fatto = await p.valuta(() => window.sonda.interrotto);
      if (fatto !== null) {
        ctrlc = fatto - inviato;
        break;
      }
      await aiuto.attendi(5);
    }
  } else {
    const limite = Date.now() + 120000;
    while ((await p.valuta(() => window.sonda.fine)) === null) {
      if (Date.now() > limite) throw new Error(`${atteso}: non arriva`);
      await aiuto.attendi(20);
    }
  }
  await aiuto.attendi(200);
  const s = await p.valuta(() => window.sonda);
  await p.chiudi();
  return {
    lungo: s.lunghi === null ? null : Math.max(0, ...s.lunghi),
    quadro: s.quadro,
    durata: s.fine === null ? null : s.fine - s.inizio,
    ctrlc,
  };
}

// Heap and nodes after garbage collections at the runs given.
async function riavvii(browser, url, quando) {
  const p = a.nuovapagina(browser, url);
  await p.apri();
  const misure = [];
  for (let i = 1; i <= quando[quando.length - 1]; ++i) {
    await a.stabile(() => p.schermo(), "Inserisci una scelta");
    await p.tasti({ tasto: "Control+d" }, "k");
    await a.stabile(() => p.stato(), "Programma terminato");
    if (quando.includes(i)) misure.push({ giro: i, ...(await p.memoria()) });
    await p.tasti({ tasto: "Enter" });
  }
  await p.chiudi();
  return misure;
}

(async () => {
  if (misura("peso")) peso();
  const browser = await a.browser();
  const server = await a.servi();
  const http = `http://127.0.0.1:${server.address().port}/`;
  const file = pathToFileURL(path.join(cartella, "index.html")).href;
  if (misura("menu")) {
    console.log(`menu sullo schermo da file:// (mediana di ${giri}): ${(await menu(browser, file)).toFixed(0)} ms`);
    console.log(
      `menu sullo schermo da http://127.0.0.1 (mediana di ${giri}): ${(await menu(browser, http)).toFixed(0)} ms`,
    );
  }
  if (misura("carico")) {
    const pagine = confronto();
    console.log(
      `\n| motore (mediana di ${giri} giri, a turno) | la pagina | l'emulatore da solo | rapporto nel giro: mediana (quartili) |\n| --- | --- | --- | --- |`,
    );
    for (const [motore, rallenta] of [
      ["chromium", 1],
      ["firefox", 1],
      ["webkit", 1],
      ["chromium", 4],
      ["chromium", 6],
    ]) {
      const t = await caricamento(motore, pagine, rallenta);
      const nome = rallenta > 1 ? `${motore}, CPU ${rallenta} volte più lenta` : motore;
      console.log(`| ${nome} | ${t.pagina.toFixed(0)} ms | ${t.emulatore.toFixed(0)} ms | ${t.rapporto} |`);
    }
    fs.rmSync(pagine.dove, { recursive: true, force: true });
  }
  if (misura("lavoro")) {
    const pagine = confronto();
    console.log(
      `\n| lavoro del thread principale fino al menu (mediana di ${giri} giri, a turno) | la pagina | l'emulatore da solo | rapporto nel giro: mediana (quartili) |\n| --- | --- | --- | --- |`,
    );
    for (const rallenta of [1, 4, 6]) {
      const giro = await agiri(pagine.url, (url) => lavoro(browser, url, rallenta));
      const [m, e] = ["pagina", "emulatore"].map((n) => mediana(giro.map((r) => r[n].lavoro)));
      const r = inquartili(
        giro.map((g) => g.pagina.lavoro / g.emulatore.lavoro),
        2,
      );
      const nome = rallenta > 1 ? `chromium, CPU ${rallenta} volte più lenta` : "chromium";
      console.log(`| ${nome} | ${m.toFixed(0)} ms | ${e.toFixed(0)} ms | ${r} |`);
    }
    fs.rmSync(pagine.dove, { recursive: true, force: true });
  }
  if (misura("costi")) {
    const pagine = confronto();
    const varianti = senza(pagine);
    const urls = { pagina: pagine.url.pagina };
    for (const [nome, url] of Object.entries(varianti)) if (url) urls[nome] = url;
    urls["tutto tranne l'emulatore"] = pagine.url.emulatore;
    console.log(
      `\n| la pagina senza (giri di ${giri}, a turno) | CPU del thread principale | menu sullo schermo | menu, CPU 4 volte più lenta | menu, WebKitGTK |\n| --- | --- | --- | --- | --- |`,
    );
    // A column: the whole page's median, and for each copy the median
    // (quartiles) of what the page takes more than it, round by round.
    const colonna = (giro, valore) =>
      Object.keys(urls).map((nome) => {
        if (nome === "pagina") return `${mediana(giro.map((r) => valore(r.pagina))).toFixed(0)} ms`;
        return inquartili(
          giro.map((r) => valore(r.pagina) - valore(r[nome])),
          0,
          " ms",
        );
      });
    const normale = await agiri(urls, (url) => lavoro(browser, url, 1));
    const colonne = [
      colonna(normale, (m) => m.cpu),
      colonna(normale, (m) => m.menu),
      // (Slowed, the thread's CPU time counts the slowing: the menu's only.)
      colonna(await agiri(urls, (url) => lavoro(browser, url, 4)), (m) => m.menu),
      colonna(await conmotore("webkit", (aiuto, b) => agiri(urls, (url) => tempomenu(aiuto, b, url))), (m) => m),
    ];
    Object.keys(urls).forEach((nome, k) =>
      console.log(`| ${nome === "pagina" ? "(la pagina intera)" : nome} | ${colonne.map((c) => c[k]).join(" | ")} |`),
    );
    for (const [nome, url] of Object.entries(varianti))
      if (!url) console.log(`(senza ${nome}: non più costruita, il testo della pagina che cambiava non c'è più)`);
    fs.rmSync(pagine.dove, { recursive: true, force: true });
  }
  if (misura("cambi")) {
    console.log("\n| cambio della finestra | compito più lungo |\n| --- | --- |");
    for (const [nome, ms] of await cambi(browser, http)) console.log(`| ${nome} | ${ms.toFixed(1)} ms |`);
  }
  if (misura("tasto")) {
    const { misure, quadro } = await tasto(browser, http);
    console.log(
      `\ndal tasto alla schermata (${misure.length} tasti): mediana ${mediana(misure).toFixed(1)} ms, ` +
        `p90 ${percentile(misure, 0.9).toFixed(1)} ms; intervallo tra i quadri ${quadro.toFixed(1)} ms`,
    );
  }
  if (misura("incolla")) {
    for (const [nome, inrisposta] of [
      ["al menu", false],
      ["in una risposta", true],
    ]) {
      const m = await incolla(browser, http, inrisposta);
      console.log(
        `incolla di 1 MiB ${nome}: compito più lungo ${m.massimo.toFixed(0)} ms (${m.oltre} oltre 50 ms in 5 s), ` +
          `heap JS ${(m.heap / 1e6).toFixed(1)} MB (${(m.tenuto / 1e6).toFixed(1)} MB dopo una raccolta), ` +
          `da Ctrl-C al programma interrotto ${m.ctrlc} ms`,
      );
    }
  }
  if (misura("flusso")) {
    console.log(
      "\n| incollato (mediana di 5) | motore | compito più lungo | quadro più lungo | fino all'ultimo tasto | da Ctrl-C all'interruzione |",
    );
    console.log("| --- | --- | --- | --- | --- | --- |");
    const ms = (v) => (v === null ? "-" : `${v.toFixed(0)} ms`);
    for (const motore of ["chromium", "firefox", "webkit"]) {
      await conmotore(motore, async (aiuto, b) => {
        const servito = await aiuto.servi(motore === "webkit");
        const indirizzo = `http://127.0.0.1:${servito.address().port}/`;
        for (const prova of prove) {
          const giri5 = [];
          for (let i = 0; i < 5; ++i) giri5.push(await flusso(aiuto, b, indirizzo, prova));
          const m = (k) => (giri5[0][k] === null ? null : mediana(giri5.map((g) => g[k])));
          console.log(
            `| ${prova[0]} | ${motore} | ${ms(m("lungo"))} | ${ms(m("quadro"))} | ${ms(m("durata"))} | ${ms(m("ctrlc"))} |`,
          );
        }
        servito.close();
      });
    }
  }
  if (misura("memoria")) {
    const quando = [10, 50, 100, 200];
    const interprete = await a.browser({}, ["--max-opt=0", "--no-lazy-feedback-allocation"]);
    console.log(`\n| dopo le esecuzioni | ${quando.join(" | ")} |\n| --- |${" --- |".repeat(quando.length)}`);
    for (const [nome, b] of [
      ["heap JS", browser],
      ["heap JS, senza compilatori ottimizzanti", interprete],
    ]) {
      const m = await riavvii(b, http, quando);
      console.log(`| ${nome} | ${m.map((x) => `${(x.heap / 1e6).toFixed(3)} MB`).join(" | ")} |`);
      if (b === browser) console.log(`| nodi DOM | ${m.map((x) => x.nodi).join(" | ")} |`);
    }
    await interprete.close();
  }
  await browser.close();
  server.close();
})();

// What the page loads, raw and compressed.
function peso() {
  const html = fs.readFileSync(path.join(cartella, "index.html"), "utf8");
  const caricati = ["index.html", ...[...html.matchAll(/(?:href|src)="([^":?]+)(?:\?[^"]*)?"/g)].map((m) => m[1])];
  let crudo = 0;
  let compresso = 0;
  const righe = [];
  for (const nome of caricati) {
    const dati = fs.readFileSync(path.join(cartella, nome));
    const gz = zlib.gzipSync(dati, { level: 9 }).length;
    crudo += dati.length;
    compresso += gz;
    righe.push(`| ${nome} | ${kb(dati.length)} | ${kb(gz)} |`);
  }
  console.log("| file | crudo | gzip |\n| --- | --- | --- |");
  console.log(righe.join("\n"));
  console.log(`| totale | ${kb(crudo)} | ${kb(compresso)} |\n`);
}
