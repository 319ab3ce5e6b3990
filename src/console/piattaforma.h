// SPDX-License-Identifier: MIT
// What each platform gives the shared part of the console. One file per
// platform implements it and is the only one to see that system's headers.
#pragma once

#include "decodifica.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sistema {

using orologio = std::chrono::steady_clock;

struct flussi {
  bool terminaleingresso = false;
  bool terminaleuscita = false;
  // The program may be stopped and continued on this terminal: the shared
  // part keeps the screen since the last clear, to draw it again.
  bool ridisegnabile = false;
};

// The arguments after the program's name, in UTF-8.
std::vector<std::string> argomenti(int argc, char **argv);

// Looks at the standard streams, learns what the terminal is and installs
// what gives the terminal back on every way out. Called once, first.
flussi avvia();

// Writes all of it, or ends the program with a write error and status 1.
void scrivi(const char *dati, std::size_t quanti);

// Writes to standard error as much as it can; a failure there has nowhere
// to be reported.
void scrivierrore(std::string_view testo);

// Closes standard output, checking the close: some files report a failed
// write only then.
void chiudi();

// The console's one input buffer, for keys and lines alike, so nothing read
// ahead is lost. The shared part owns it; the platform reads into it, where
// the compiler sees its size and checks the read.
extern unsigned char ingresso[1 << 16];

// Reads into ingresso from position da on. Without scadenza it waits as
// long as it takes. Returns the bytes read, 0 at end of input, -1 once the
// deadline passed.
long leggi(std::size_t da, const orologio::time_point *scadenza);

// Clears a terminal's screen; nothing for other output. What was written
// before has already gone out.
void pulisci();

// From the shared part: the screen since the last clear as the user saw
// it (what the program wrote, the answers the terminal echoed), without
// what is being written right now.
std::string_view schermocorrente();

// Clears screen and scrollback on nearly every terminal today.
constexpr std::string_view puliziacomune = "\x1b[H\x1b[2J\x1b[3J";

// Whole milliseconds until scadenza, rounded up: 0 once it passed, at most
// a minute (a wait that ends early is simply waited again).
inline int millisecondirimasti(const orologio::time_point &scadenza) {
  const auto resto = scadenza - orologio::now();
  if (resto <= orologio::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(resto).count();
  return ms > 60000 ? 60000 : static_cast<int>(ms);
}

// Key mode: no line editing and no echo, every other setting as the user
// has it. Taken for a key read and kept while the next screen is written,
// so that nothing typed meanwhile is echoed into it; modoriga gives the
// user's settings back, for a line read and at the end. Both may be called
// again when already in that mode. modotasto says whether keys typed from
// now on wait unechoed in the input: then a line read takes them first.
bool modotasto();
void modoriga();

// The keys the input may send during the key read in progress.
const tastiera &tastierainuso();

// The byte that ends the input when typed at a key read (the user's
// end-of-file key), or -1.
int caratterefine();

// Whether the terminal shows a line as it is typed.
bool ecorighe();

// A line read has just been stored: buffer holds memorizzati bytes of a
// line of totale and a terminator, within massimo + 1 bytes. The web page
// shows that memory; elsewhere nothing happens.
void rigamemorizzata(const char *buffer, std::size_t massimo, std::size_t memorizzati,
                     std::size_t totale);

// A platform whose console hands over whole key presses reads one itself:
// a byte, tastocomposto or finedati; nessuntasto where keys come as bytes.
constexpr int nessuntasto = -2;
int tastodiretto();

} // namespace sistema
