// SPDX-License-Identifier: MIT
// The console in a web page: the page's terminal emulator and its line
// discipline, reached through Module.pagina. A read awaits the page's keys
// (Asyncify), so the program keeps its blocking shape.
#include "piattaforma.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(void, pagina_scrivi, (const char *dati, int quanti), {
  Module.pagina.scrivi(HEAPU8.slice(dati, dati + quanti));
});

// Resolves with the bytes typed, [] at end of input, null once the
// deadline passed (millisecondi < 0: none) or "interrotto" after Ctrl-C.
EM_ASYNC_JS(int, pagina_leggi, (unsigned char *dove, int quanti, int millisecondi), {
  const byte = await Module.pagina.leggi(quanti, millisecondi);
  if (byte === null) return -1;
  if (byte === "interrotto") return -2;
  HEAPU8.set(byte, dove);
  return byte.length;
});

EM_JS(void, pagina_modotasto, (int attivo), {
  Module.pagina.modotasto(attivo !== 0);
});

// The page copies the answer's memory while the program waits in this
// call: nothing else runs on the program's memory meanwhile.
EM_JS(void, pagina_riga, (const char *buffer, int capienza, int memorizzati, int totale), {
  if (Module.pagina.riga) {
    Module.pagina.riga(HEAPU8.slice(buffer, buffer + capienza), memorizzati, totale);
  }
});
// clang-format on

const tastiera tastierapagina{true, {}};

} // namespace

namespace sistema {

std::vector<std::string> argomenti(int, char **) {
  return {};
}

flussi avvia() {
  return {true, true};
}

void scrivi(const char *dati, std::size_t quanti) {
  while (quanti > 0) {
    const int blocco = quanti > (1U << 20) ? (1 << 20) : static_cast<int>(quanti);
    pagina_scrivi(dati, blocco);
    dati += blocco;
    quanti -= static_cast<std::size_t>(blocco);
  }
}

// Standard error shares the terminal, as on a real one.
void scrivierrore(std::string_view testo) {
  scrivi(testo.data(), testo.size());
}

void chiudi() {}

long leggi(std::size_t da, const orologio::time_point *scadenza) {
  const int millisecondi = scadenza ? millisecondirimasti(*scadenza) : -1;
  const std::size_t spazio = sizeof ingresso - da;
  const int n =
      pagina_leggi(ingresso + da, spazio > 65536 ? 65536 : static_cast<int>(spazio), millisecondi);
  // Ctrl-C ends the program as the terminal's interrupt does.
  if (n == -2) std::_Exit(130);
  return n;
}

void pulisci() {
  scrivi(puliziacomune.data(), puliziacomune.size());
}

bool modotasto() {
  pagina_modotasto(1);
  return true;
}

void modoriga() {
  pagina_modotasto(0);
}

const tastiera &tastierainuso() {
  return tastierapagina;
}

// Ctrl-D at a key read ends the input, as the terminal's end-of-file key.
int caratterefine() {
  return 0x04;
}

bool ecorighe() {
  return true;
}

void rigamemorizzata(const char *buffer, std::size_t massimo, std::size_t memorizzati,
                     std::size_t totale) {
  const auto intero = [](std::size_t n) {
    return n > (1U << 30) ? (1 << 30) : static_cast<int>(n);
  };
  pagina_riga(buffer, intero(massimo + 1), intero(memorizzati), intero(totale));
}

int tastodiretto() {
  return nessuntasto;
}

} // namespace sistema
