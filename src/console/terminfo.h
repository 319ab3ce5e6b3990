// SPDX-License-Identifier: MIT
// A terminal's own description, read from the terminfo database.
#pragma once

#include "decodifica.h"

#include <termios.h>

#include <string>
#include <utility>
#include <vector>

struct descrizione {
  bool trovata = false;
  // Every key capability (name, string as the terminal sends it), the
  // extended ones included, without padding.
  std::vector<std::pair<std::string, std::string>> tasti;
  // clear, then E3 when there is one; empty when there is no clear.
  std::string pulizia;
};

// The description that nome names; nullptr: the one TERM names. Never ends
// the program, whatever the name.
descrizione caricadescrizione(const char *nome, int descrittore);

// A key string as the terminal driver delivers it under these settings:
// ISTRIP, IGNCR, ICRNL and INLCR applied; empty when a byte of it is one
// that the driver acts on (a signal key under ISIG, flow control under IXON).
std::string comeconsegnato(const std::string &tasto, const termios &impostazioni);

// The keyboard that a key read decodes with under these settings.
tastiera tastieradi(const descrizione &d, const termios &impostazioni);
