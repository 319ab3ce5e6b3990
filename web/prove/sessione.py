#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A session for the page with the desktop's accessibility: a display of
its own (Xvfb), a session bus and the accessibility bus, and the page in a
real Chromium or Firefox window that gives its accessibility tree to that
bus; keys as real X key events from xdotool. Every process started here
runs in a session of its own and is ended here by its group."""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


class Sessione:
    def __init__(self, motore, pagina):
        self.motore = motore
        self.pagina = os.path.abspath(pagina)
        self.cartella = tempfile.mkdtemp(prefix='controllodati-orca-')
        self.gruppi = []
        casa = os.path.join(self.cartella, 'casa')
        esecuzione = os.path.join(self.cartella, 'esecuzione')
        os.makedirs(casa)
        os.makedirs(esecuzione, mode=0o700)
        self.ambiente = {
            'PATH': os.environ.get('PATH', '/usr/bin:/bin'),
            'HOME': casa,
            'XDG_RUNTIME_DIR': esecuzione,
            'XDG_CONFIG_HOME': os.path.join(casa, '.config'),
            'XDG_CACHE_HOME': os.path.join(casa, '.cache'),
            'LANG': 'C.UTF-8',
        }

    def avvia(self, argomenti, **opzioni):
        registro = open(os.path.join(self.cartella, os.path.basename(argomenti[0]) + '.log'), 'ab')
        p = subprocess.Popen(argomenti, env=opzioni.pop('env', self.ambiente), stdin=subprocess.DEVNULL,
                             stdout=opzioni.pop('stdout', registro), stderr=registro,
                             start_new_session=True, **opzioni)
        self.gruppi.append(p)
        return p

    def schermo(self):
        # The display, the session bus, the accessibility bus.
        lettura, scrittura = os.pipe()
        self.avvia(['Xvfb', '-displayfd', str(scrittura), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                   pass_fds=(scrittura,))
        os.close(scrittura)
        schermo = b''
        while not schermo.endswith(b'\n'):
            pezzo = os.read(lettura, 16)
            if not pezzo:
                raise RuntimeError('Xvfb non parte')
            schermo += pezzo
        os.close(lettura)
        self.ambiente['DISPLAY'] = ':' + schermo.decode().strip()
        bus = self.avvia(['dbus-daemon', '--session', '--nofork', '--print-address=1'], stdout=subprocess.PIPE)
        self.ambiente['DBUS_SESSION_BUS_ADDRESS'] = bus.stdout.readline().decode().strip()
        self.avvia(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'])

    def browser(self):
        indirizzo = 'file://' + os.path.join(self.pagina, 'index.html')
        profilo = os.path.join(self.cartella, 'profilo')
        os.makedirs(profilo)
        ambiente = dict(self.ambiente)
        if self.motore == 'firefox':
            with open(os.path.join(profilo, 'user.js'), 'w') as f:
                for nome, valore in [
                    ('browser.shell.checkDefaultBrowser', False),
                    ('browser.startup.homepage_override.mstone', 'ignore'),
                    ('datareporting.policy.dataSubmissionEnabled', False),
                    ('datareporting.healthreport.uploadEnabled', False),
                    ('toolkit.telemetry.reportingpolicy.firstRun', False),
                    ('browser.aboutwelcome.enabled', False),
                    ('app.update.disabledForTesting', True),
                    ('intl.accept_languages', 'it-IT'),
                ]:
                    f.write('user_pref(%s, %s);\n' % (json.dumps(nome), json.dumps(valore)))
            ambiente['GNOME_ACCESSIBILITY'] = '1'
            ambiente.pop('MOZ_HEADLESS', None)
            firefox = os.environ.get('FIREFOX') or 'firefox-esr'
            self.avvia([firefox, '--no-remote', '--profile', profilo, indirizzo], env=ambiente)
        else:
            ambiente['ACCESSIBILITY_ENABLED'] = '1'
            chromium = os.environ.get('CHROMIUM') or 'chromium'
            self.avvia([chromium, '--no-sandbox', '--disable-gpu', '--force-renderer-accessibility',
                        '--user-data-dir=' + profilo, '--no-first-run', '--no-default-browser-check',
                        '--password-store=basic', '--lang=it-IT', '--window-position=0,0',
                        '--window-size=1280,1024', indirizzo], env=ambiente)

    def tasti(self, tasti):
        # The pointer over the window: without a window manager the keyboard
        # goes where the pointer is.
        self.xdotool('mousemove', '640', '600')
        for t in tasti:
            if re.fullmatch(r'[a-z0-9]{2,}', t):
                self.xdotool('type', '--delay', '150', t)
            else:
                self.xdotool('key', t)
            time.sleep(0.15)

    def xdotool(self, *argomenti):
        subprocess.run(['xdotool'] + list(argomenti), env=self.ambiente, check=True, timeout=30)

    @staticmethod
    def attendi(condizione, secondi, cosa):
        fine = time.monotonic() + secondi
        while not condizione():
            if time.monotonic() > fine:
                raise RuntimeError('non arriva: ' + cosa)
            time.sleep(0.1)

    def chiudi(self):
        for p in reversed(self.gruppi):
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait()
        if os.environ.get('CONSERVA'):
            print('cartella della prova: ' + self.cartella)
            registro = getattr(self, 'registro', None)
            if registro:
                with open(os.path.join(self.cartella, 'orca-debug.log'), 'w') as f:
                    f.write('\n'.join(registro.righe))
        else:
            shutil.rmtree(self.cartella, ignore_errors=True)
