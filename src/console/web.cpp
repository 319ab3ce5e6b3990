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

// Whether the program has kept the page waiting long enough; then the
// page's turn, true if Ctrl-C came meanwhile.
EM_JS(int, pagina_daturno, (), {
  return Module.pagina.daturno && Module.pagina.daturno() ? 1 : 0;
});

EM_ASYNC_JS(int, pagina_turno, (), {
  return (await Module.pagina.turno()) ? 1 : 0;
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

// An answer is about to be read: its buffer's size, its limit, and what of
// it the console holds already.
EM_JS(void, pagina_inlettura, (int capienza, int limite, const unsigned char *anticipo, int anticipati), {
  if (Module.pagina.inlettura) {
    Module.pagina.inlettura(capienza, limite, HEAPU8.slice(anticipo, anticipo + anticipati));
  }
});
// clang-format on

// Ctrl-D at a key read ends the input, as the terminal's end-of-file key.
const tastiera tastierapagina{true, {}, 0x04};

class web final : public piattaforma {
public:
  flussi avvia() override { return {true, true}; }

  risultato scrivi(const char *dati, std::size_t quanti) override {
    while (quanti > 0) {
      const int blocco = quanti > (1U << 20) ? (1 << 20) : static_cast<int>(quanti);
      pagina_scrivi(dati, blocco);
      dati += blocco;
      quanti -= static_cast<std::size_t>(blocco);
    }
    // A program working through keys it read ahead (a pasted session)
    // reads nothing for a while: its writes give the page its turn.
    if (pagina_daturno() != 0 && pagina_turno() != 0) std::_Exit(130);
    return {};
  }

  risultato pulisci() override { return scrivi(puliziacomune.data(), puliziacomune.size()); }

  risultato leggi(std::size_t da, const orologio::time_point *scadenza) override {
    const int millisecondi = scadenza ? millisecondirimasti(*scadenza) : -1;
    const std::size_t spazio = sizeof ingresso - da;
    const int n = pagina_leggi(ingresso + da, spazio > 65536 ? 65536 : static_cast<int>(spazio),
                               millisecondi);
    // Ctrl-C ends the program as the terminal's interrupt does.
    if (n == -2) std::_Exit(130);
    if (n < 0) return {esito::scaduto};
    if (n == 0) return {esito::fine};
    return {esito::fatto, static_cast<std::size_t>(n)};
  }

  // Standard error shares the terminal, as on a real one.
  void scrivierrore(std::string_view testo) override { scrivi(testo.data(), testo.size()); }

  void termina(std::string_view messaggio, int stato) override {
    scrivierrore(messaggio);
    std::_Exit(stato);
  }

  bool modotasto() override {
    pagina_modotasto(1);
    return true;
  }

  void modoriga() override { pagina_modotasto(0); }

  const tastiera &tastierainuso() override { return tastierapagina; }

  bool ecorighe() override { return true; }

  void rigainlettura(const campo &c) override {
    pagina_inlettura(intero(c.capienza), intero(c.limite), c.anticipo, intero(c.anticipati));
  }

  void rigamemorizzata(const campo &c, std::size_t memorizzati, std::size_t totale) override {
    pagina_riga(c.buffer, intero(c.capienza), intero(memorizzati), intero(totale));
  }

private:
  static int intero(std::size_t n) { return n > (1U << 30) ? (1 << 30) : static_cast<int>(n); }
};

} // namespace

piattaforma &piattaformadelsistema() {
  static web pagina;
  return pagina;
}
