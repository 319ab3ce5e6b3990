#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A Linux terminal in canonical mode (stty sane iutf8) for the line
# discipline's comparison. Reads JSON from standard input:
#   {"invito": [bytes], "sequenze": [[[bytes of one key], ...], ...]}
# and writes, for each sequence, what a reader of the terminal got and what
# the screen got after the prompt:
#   {"letture": [[bytes] | "fine" | "interrotto", ...], "schermo": [bytes]}
# Keys go in one at a time; after each one the kernel has handled it before
# anything is read back: a read that finds nothing waits for the pending
# input to be processed first (n_tty), so no timing is involved.
import errno
import fcntl
import json
import os
import signal
import subprocess
import sys
import termios

segnali = []


def segnale(numero, _):
    segnali.append(numero)


def leggitutto(descrittore):
    dati = []
    while True:
        try:
            pezzo = os.read(descrittore, 4096)
        except OSError as e:
            if e.errno in (errno.EAGAIN, errno.EIO):
                return dati
            raise
        dati.append(pezzo)
        if pezzo == b'':
            return dati


def main():
    richiesta = json.load(sys.stdin)
    # Our own session, with the terminal as its controlling terminal, so
    # that Ctrl-C and Ctrl-\ reach us as signals.
    os.setsid()
    padrone, servo = os.openpty()
    fcntl.ioctl(servo, termios.TIOCSCTTY, 0)
    subprocess.run(['stty', 'sane', 'iutf8'], stdin=servo, check=True)
    signal.signal(signal.SIGINT, segnale)
    signal.signal(signal.SIGQUIT, segnale)
    for d in (padrone, servo):
        fcntl.fcntl(d, fcntl.F_SETFL, fcntl.fcntl(d, fcntl.F_GETFL) | os.O_NONBLOCK)
    invito = bytes(richiesta['invito'])
    risultati = []
    for sequenza in richiesta['sequenze']:
        termios.tcflush(servo, termios.TCIOFLUSH)
        leggitutto(padrone)
        os.write(servo, b'\r' + invito)
        leggitutto(padrone)
        del segnali[:]
        letture = []
        schermo = b''
        for tasto in sequenza:
            os.write(padrone, bytes(tasto))
            while True:
                try:
                    riga = os.read(servo, 4096)
                except BlockingIOError:
                    break
                letture.append('fine' if riga == b'' else list(riga))
            schermo += b''.join(leggitutto(padrone))
            if segnali:
                letture.append('interrotto')
                break
        risultati.append({'letture': letture, 'schermo': list(schermo)})
    json.dump(risultati, sys.stdout)


if __name__ == '__main__':
    main()
