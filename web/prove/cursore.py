#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The caret that the accessibility API (AT-SPI) reports for the page's
keyboard field, which a screen magnifier follows, falls in the terminal's
cursor cell while a pupil types: at a pause, at the menu, in an empty
answer, after one letter and after twelve. The cursor cell is the solid
block the screen shows, found in the screen's own pixels.

    cursore.py firefox|chromium FOLDER_OF_THE_PAGE

Needs pyatspi (python3-pyatspi) and ImageMagick's import."""

import subprocess
import sys
import time

import sessione

# What is typed, then where the caret must be. A click on the terminal
# first, as a user's, gives the page the keyboard.
PASSI = [
    (['x'], 'alla prima pausa'),
    (['k'], 'al menu'),
    (['x'], 'alla pausa'),
    (['k'], 'al menu di nuovo'),
    (['c'], 'in una risposta vuota'),
    (['a'], 'dopo una lettera'),
    (['bcdefghijkl'], 'dopo dodici lettere'),
]


def campo(pyatspi):
    """The page's keyboard field, by its name."""
    def cerca(o):
        try:
            if o.name == 'Tastiera del programma':
                return o
            figli = o.childCount
        except Exception:
            return None
        for i in range(figli):
            trovato = cerca(o.getChildAtIndex(i))
            if trovato is not None:
                return trovato
        return None
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None:
            trovato = cerca(app)
            if trovato is not None:
                return trovato
    return None


def caret(pyatspi, o):
    """The rectangle a magnifier takes for the caret: the character before
    it, else the one at it, else the field itself."""
    testo = o.queryText()
    posizione = testo.caretOffset
    for k in (posizione - 1, posizione):
        if 0 <= k < testo.characterCount:
            r = testo.getCharacterExtents(k, pyatspi.DESKTOP_COORDS)
            if r[2] > 0 and r[3] > 0:
                return tuple(r)
    e = o.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def blocco(s, vicino):
    """The cursor: the solid light block, a cell's shape, on the
    terminal's dark ground, looked for within 300 pixels of vicino; (x, y,
    width, height), or None."""
    cx, cy = vicino[0] + vicino[2] // 2, vicino[1] + vicino[3] // 2
    x0, y0 = max(0, cx - 300), max(0, cy - 300)
    larga, alta = 600, 600
    rgb = subprocess.run(['import', '-window', 'root', '-crop', '%dx%d+%d+%d' % (larga, alta, x0, y0),
                          '+repage', '-depth', '8', 'rgb:-'], env=s.ambiente, check=True,
                         stdout=subprocess.PIPE, timeout=30).stdout
    larga = len(rgb) // 3 // alta
    somma = [[rgb[(y * larga + x) * 3] + rgb[(y * larga + x) * 3 + 1] + rgb[(y * larga + x) * 3 + 2]
              for x in range(larga)] for y in range(alta)]
    chiaro = [[v > 600 for v in riga] for riga in somma]
    scuro = [[v < 150 for v in riga] for riga in somma]
    migliore = None
    for y in range(alta):
        riga = chiaro[y]
        x = 0
        while x < larga:
            if not riga[x]:
                x += 1
                continue
            inizio = x
            while x < larga and riga[x]:
                x += 1
            if not 6 <= x - inizio <= 60 or (y > 0 and all(chiaro[y - 1][inizio:x])):
                continue
            fine = y
            while fine < alta and all(chiaro[fine][inizio:x]):
                fine += 1
            mezzo = (y + fine) // 2
            ai_lati = inizio > 0 and x < larga and scuro[mezzo][inizio - 1] and scuro[mezzo][x]
            forma = 12 <= fine - y <= 4 * (x - inizio)
            if ai_lati and forma and (migliore is None or fine - y > migliore[3]):
                migliore = (x0 + inizio, y0 + y, x - inizio, fine - y)
    return migliore


def main():
    motore, pagina = sys.argv[1], sys.argv[2]
    s = sessione.Sessione(motore, pagina)
    sbagli = []
    try:
        s.schermo()
        s.browser()
        import os
        os.environ.update(s.ambiente)
        import pyatspi
        s.attendi(lambda: campo(pyatspi) is not None, 60, 'il campo della tastiera')
        time.sleep(2)
        s.xdotool('mousemove', '640', '600', 'click', '1')
        time.sleep(0.5)
        for tasti, dove in PASSI:
            s.tasti(tasti)
            time.sleep(1.5)
            # Firefox tells a field's place late the first time.
            fine = time.monotonic() + 5
            c = caret(pyatspi, campo(pyatspi))
            while c[2] <= 0 and time.monotonic() < fine:
                time.sleep(0.2)
                c = caret(pyatspi, campo(pyatspi))
            b = blocco(s, c)
            centro = (c[0] + c[2] / 2, c[1] + c[3] / 2)
            giusto = b is not None and b[0] - 1 <= centro[0] <= b[0] + b[2] + 1 and b[1] - 1 <= centro[1] <= b[1] + b[3] + 1
            print('%-9s %-22s caret %s, cursore %s' % ('ok' if giusto else 'SBAGLIATO', dove, c, b))
            if not giusto:
                sbagli.append(dove)
    finally:
        s.chiudi()
    print('il caret nella cella del cursore, %s: %d passi su %d' % (motore, len(PASSI) - len(sbagli), len(PASSI)))
    sys.exit(1 if sbagli else 0)


if __name__ == '__main__':
    main()
