// SPDX-License-Identifier: MIT
// The console's part that every platform shares, over any platform: the
// output buffer, the one input buffer for keys and lines, keystrokes, lines,
// the safe display of a character and the screen kept to draw it again.
#pragma once

#include "piattaforma.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One console at a time: its buffers are the program's own, of static
// storage, so that the compiler sees their size and checks every copy and
// read into them. A new console starts from empty buffers.
class console {
public:
  explicit console(piattaforma &p) : p_(p) {}
  console(const console &) = delete;
  console &operator=(const console &) = delete;

  // The operations that console.h declares, over this console's platform.
  std::vector<std::string> argomenti(int argc, char **argv) { return p_.argomenti(argc, argv); }
  void avvia();
  int chiudi();
  void scrivi(std::string_view testo);
  void scrivierrore(std::string_view prima, std::string_view dato, std::string_view dopo);
  void scrivinumero(std::size_t numero);
  std::size_t scrivicarattere(const char *testo, std::size_t lunghezza);
  void puliscischermo();
  void pausa();
  int leggitasto();
  std::size_t leggiriga(char *buffer, std::size_t massimo, std::size_t limite);

private:
  class fonteingresso;

  // Bytes read while the terminal did not echo them, during a key read or
  // after it until the next line read gives echo back: [da, fino) of the
  // input buffer. The line read shows them itself.
  struct nascosti {
    bool raccogli = false; // reads now are unechoed
    std::size_t da = 0;
    std::size_t fino = 0;
  };

  // What a line read took: the bytes stored and those of the whole line.
  struct riga {
    std::size_t memorizzati = 0;
    std::size_t totale = 0;
  };

  bool riuscito(const risultato &r, const char *cosa);
  void fuori(const char *dati, std::size_t quanti);
  void svuota();
  void ridisegna();
  void registraschermata(std::string_view testo);
  bool riempi(const orologio::time_point *scadenza);
  void prendiarrivati();
  void lasciamodotasto();
  riga prendiriga(char *buffer, std::size_t massimo);
  void mostraanticipo(std::size_t da, std::size_t a);

  piattaforma &p_;
  bool terminaleingresso_ = false;
  bool terminaleuscita_ = false;

  // The screen since the last clear, as the user saw it: what went out and
  // what the terminal echoed. Kept only where the platform may draw it again.
  bool registra_ = false;
  std::string schermata_;

  std::size_t usati_ = 0; // of the output buffer

  // Of the input buffer, ingresso:
  std::size_t testa_ = 0;               // next unread byte
  std::size_t coda_ = 0;                // end of the bytes read
  bool finito_ = false;                 // end of input seen: sticky
  orologio::time_point ultimoarrivo_{}; // when the last bytes came
  nascosti nascosti_;
  bool tastiattivi_ = false; // key mode is on, from a key read until the next line read
};

// The console that the operations of console.h use from now on: a test's,
// over a fake platform; nullptr, the program's own again.
void usaconsole(console *c);
