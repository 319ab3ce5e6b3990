#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page with a real screen reader: Orca, speaking through
speech-dispatcher and espeak-ng into a silent PulseAudio sink, reads the
page in a real browser under Xvfb; the keys are real X key events from
xdotool. What Orca says is its own log's SPEECH OUTPUT lines.

    orca.py firefox|chromium FOLDER_OF_THE_PAGE

Each step of the table below must make Orca say each of its texts once, in
that order, and nothing else but the echo of the keys typed. Every process
started here runs in a session of its own and is ended here by its group."""

import json
import os
import pty
import re
import sys
import threading
import time

import sessione

# The texts of the program's screens exactly as it writes them, which the
# program's own tests read too; a screen as Orca hears it: its lines
# trimmed, blank ones left out, each a sentence.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests',
                       'schermate.json'), encoding='utf-8') as f:
    SCHERMATE = json.load(f)


def schermata(nome, valore=None):
    testo = SCHERMATE[nome].replace('@VERSIONE@', os.environ.get('VERSIONE', '1.0.0'))
    return testo if valore is None else testo.replace('@@', valore)


def righe(*testi):
    return [r for r in (' '.join(riga.split()) for riga in ''.join(testi).split('\n')) if r]


def detto(*testi):
    return ' '.join(r if re.search(r'[.!?:]$', r) else r + '.' for r in righe(*testi))


MENU = detto(schermata('menu'))
AVVIO = 'Programma in esecuzione. '
PAUSA = schermata('pausa')
PAROLA = detto(schermata('parola'), schermata('invitoparola'))

# (what is typed, what Orca must say then, in order). A key is an xdotool
# key name; a plain word is typed letter by letter.
PASSI = [
    ([], [AVVIO + MENU]),
    (['x'], [detto(schermata('nonconsentita'), PAUSA)]),
    (['k'], [MENU]),
    (['c'], [PAROLA]),
    (['a'], []),  # the first letter of an answer re-reads nothing
    (['bcdefghijk', 'Return'], [detto(schermata('avvisoparola'), schermata('invitoparola'))]),
    (['a1', 'Return'], [detto(schermata('carattereparola', '1'), schermata('conteggioparola', '2'),
                              PAUSA)]),
    (['k'], [MENU]),
    (['e'], [detto(schermata('fine'), PAUSA)]),
    (['k'], ['Programma terminato. Premi Invio o «Ricomincia» per avviarlo di nuovo.']),
    (['Return'], [AVVIO + MENU]),
]

# Browse mode, then the landmark of the screen's copy, then line by line:
# each row of the menu once, and no blank row; past the region, the page's
# text, with no blank line and no announcement heard again.
RIGHE = righe(schermata('menu'))
DOPOREGIONE = 'Che cosa mostra heading level 2'
NAVIGAZIONE = [
    (['Insert+a'], ['Browse mode']),
    (['m'], ['Schermo del terminale', RIGHE[0]]),
] + [(['Down'], [riga]) for riga in RIGHE[1:]] + [(['Down'], ['leaving region', DOPOREGIONE])]
# What the browser and Orca themselves say while the page opens (the page's
# title and role when it shows only once it is laid out; when Orca came
# while the page was still loading, its end and Orca's summary of the page).
APERTURA = re.compile(r'frame$|document web$|^Loading\. Please wait$|^leaving banner$|^main content$|'
                      r'^Tastiera del programma entry$|^Focus mode$|^Finished loading\b|'
                      r'^Page has \d+ landmarks?, \d+ headings?$')


def normale(testo):
    return re.sub(r'\s+', ' ', testo).strip().rstrip('.').strip()


def eco(testo):
    """Orca's echo of a key: its character or its name, with a blank after
    it; or a character of the field read back on its own."""
    return testo.endswith(' ') and len(testo.split()) <= 2 or len(testo.strip()) <= 1


class Registro:
    """Orca's debug log, read through a pseudo-terminal so that Orca writes
    it line by line, not in blocks."""

    def __init__(self):
        self.master, slave = pty.openpty()
        self.percorso = os.ttyname(slave)
        self.slave = slave
        self.righe = []
        self.ultima = time.monotonic()
        self.blocco = threading.Lock()
        threading.Thread(target=self._leggi, daemon=True).start()

    def _leggi(self):
        resto = b''
        while True:
            try:
                dati = os.read(self.master, 65536)
            except OSError:
                return
            if not dati:
                return
            resto += dati
            *intere, resto = resto.split(b'\n')
            with self.blocco:
                self.righe.extend(r.decode('utf-8', 'replace').rstrip('\r') for r in intere)
                self.ultima = time.monotonic()

    def detti(self, da=0):
        with self.blocco:
            righe = self.righe[da:]
        fuori = []
        for r in righe:
            m = re.search(r"SPEECH OUTPUT: '(.*)'\s*\{", r) or re.search(r"SPEECH OUTPUT: '(.*)'$", r)
            if m:
                fuori.append(m.group(1))
        return fuori

    def quante(self):
        with self.blocco:
            return len(self.righe)

    def quieto(self, secondi):
        with self.blocco:
            return time.monotonic() - self.ultima >= secondi


class SessioneOrca(sessione.Sessione):
    """The session with a sink that plays nothing, speech-dispatcher and
    Orca, whose speech is read from its log."""

    def prepara(self):
        # The display and its buses, a sink that plays nothing,
        # speech-dispatcher, Orca.
        self.schermo()
        self.avvia(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
                    '-L', 'module-null-sink', '-L', 'module-native-protocol-unix'])
        presa = os.path.join(self.ambiente['XDG_RUNTIME_DIR'], 'speech-dispatcher', 'speechd.sock')
        os.makedirs(os.path.dirname(presa), mode=0o700)
        self.avvia(['speech-dispatcher', '-s', '-t', '0', '-c', 'unix_socket', '-S', presa])
        self.attendi(lambda: os.path.exists(os.path.join(self.ambiente['XDG_RUNTIME_DIR'], 'pulse', 'native'))
                     and os.path.exists(presa), 20, 'PulseAudio e speech-dispatcher')
        # Orca, without braille, with settings of its own.
        self.registro = Registro()
        preferenze = os.path.join(self.cartella, 'orca')
        os.makedirs(preferenze)
        self.orca = self.avvia(['orca', '-d', 'braille', '-u', preferenze, '--debug-file=' + self.registro.percorso],
                               pass_fds=(self.registro.slave,))
        self.attendi(lambda: 'Screen reader on.' in self.registro.detti(), 60, 'Orca')

    def passo(self, tasti, attesi, filtro=None):
        """What Orca says after the keys, once it has been quiet for 1.5 s
        after the last text expected (or 20 s have passed)."""
        da = self.registro.quante()
        self.tasti(tasti)
        fine = time.monotonic() + 20
        while time.monotonic() < fine:
            detti = [normale(d) for d in self.registro.detti(da) if not eco(d)]
            if filtro:
                detti = [d for d in detti if not filtro.search(d)]
            if len(detti) >= len(attesi) and self.registro.quieto(1.5):
                break
            time.sleep(0.1)
        detti = [normale(d) for d in self.registro.detti(da) if not eco(d)]
        if filtro:
            detti = [d for d in detti if not filtro.search(d)]
        return detti


def main():
    motore, pagina = sys.argv[1], sys.argv[2]
    s = SessioneOrca(motore, pagina)
    sbagli = []
    try:
        s.prepara()
        da = s.registro.quante()
        s.browser()
        s.attendi(lambda: any(MENU[:40] in d for d in s.registro.detti(da)), 60, 'il menu detto da Orca')
        passi = [(t, a, APERTURA if i == 0 else None) for i, (t, a) in enumerate(PASSI)]
        passi += [(t, a, None) for t, a in NAVIGAZIONE]
        unariga = False
        fatti = 0
        for i, (tasti, attesi, filtro) in enumerate(passi):
            if unariga and tasti == ['Down']:
                continue
            fatti += 1
            if i == 0:
                s.attendi(lambda: s.registro.quieto(1.5), 30, 'silenzio dopo il caricamento')
                detti = [normale(d) for d in s.registro.detti(da) if not eco(d) and not APERTURA.search(normale(d))]
            else:
                detti = s.passo(tasti, attesi, filtro)
            attesi = [normale(a) for a in attesi]
            giusto = detti == attesi
            if motore == 'firefox' and tasti == ['m'] and not giusto:
                # Firefox under Xvfb often gives no text extents, and Orca's
                # layout mode then takes the whole page from the landmark on
                # as one line: there the rows must still be objects of their
                # own, each spoken once, in order, one after the other, and
                # the page's text right after them.
                righe = [normale(r) for r in RIGHE] + [DOPOREGIONE]
                unariga = giusto = any(detti[k:k + len(righe)] == righe for k in range(len(detti))) and all(
                    detti.count(r) == 1 for r in righe)
            esito = 'ok' if giusto else 'SBAGLIATO'
            print('%-9s %s' % (esito, ' '.join(tasti) or '(caricamento)'))
            for d in detti:
                print('          detto: %s' % d)
            if not giusto:
                for a in attesi:
                    print('          atteso: %s' % a)
                sbagli.append(' '.join(tasti))
    finally:
        s.chiudi()
    print('Orca, %s: %d passi su %d come attesi' % (motore, fatti - len(sbagli), fatti))
    sys.exit(1 if sbagli else 0)


if __name__ == '__main__':
    main()
