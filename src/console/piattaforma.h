// SPDX-License-Identifier: MIT
// What a platform does for the console. The shared part decides and draws;
// a platform does its own input and output and reports what it met (bytes,
// the end of the input, a deadline, a continue that needs the screen drawn
// again, an error, a hang-up), and never calls the shared part. One file
// per platform implements it and is the only one to see that system's
// headers; the tests have a fake one. An entry with a body here is what a
// platform that has no use for it does.
#pragma once

#include "decodifica.h"
#include "tasti.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using orologio = std::chrono::steady_clock;

// What the standard streams are, learnt once at the start.
struct flussi {
  bool terminaleingresso = false;
  bool terminaleuscita = false;
  // The program may be stopped and continued on this terminal: the shared
  // part keeps the screen since the last clear, to draw it again.
  bool ridisegnabile = false;
};

// What an input or output operation met.
enum class esito {
  fatto,
  fine,      // a read: the end of the input
  scaduto,   // a read: the deadline passed first
  ridisegno, // nothing done: continued in the foreground after a stop of
             // ours, the screen is to be drawn again, then the same asked again
  errore,    // the system's error number is in numero
  riattacco, // the terminal hung up, and whoever started us does not ignore it
};

struct risultato {
  esito tipo = esito::fatto;
  std::size_t quanti = 0; // bytes read, with fatto
  long numero = 0;        // with errore
};

// The buffer of an answer's line read: its size with the terminator, and
// the longest answer accepted; and what of the line the console already
// holds, read ahead (keys typed before the prompt), up to its line end.
struct campo {
  const char *buffer;
  std::size_t capienza;
  std::size_t limite;
  const unsigned char *anticipo = nullptr;
  std::size_t anticipati = 0;
};

class piattaforma {
public:
  // Looks at the standard streams, learns what the terminal is and installs
  // what gives the terminal back on every way out. Called once, first.
  virtual flussi avvia() = 0;

  // The arguments after the program's name, in UTF-8.
  virtual std::vector<std::string> argomenti(int argc, char **argv);

  // Writes all of it to standard output: fatto; ridisegno, errore or
  // riattacco with nothing more written.
  virtual risultato scrivi(const char *dati, std::size_t quanti) = 0;

  // Clears a terminal's screen, nothing for other output; answers as scrivi.
  virtual risultato pulisci();

  // Closes standard output, checking the close: some files report a failed
  // write only then. fatto, errore or riattacco.
  virtual risultato chiudi();

  // Reads into ingresso from position da on; without scadenza it waits as
  // long as it takes. fatto with the bytes read, fine, scaduto, ridisegno,
  // errore or riattacco.
  virtual risultato leggi(std::size_t da, const orologio::time_point *scadenza) = 0;

  // Writes to standard error as much as it can; a failure there has nowhere
  // to be reported.
  virtual void scrivierrore(std::string_view testo) = 0;

  // The system's own text for one of its error numbers.
  virtual std::string testoerrore(long numero);

  // Gives the terminal back, writes the message to standard error in one
  // go that nothing can cut short, and ends the program with stato. Never
  // returns.
  virtual void termina(std::string_view messaggio, int stato) = 0;

  // Ends the program as a hung-up terminal's SIGHUP does. Never returns.
  virtual void riattacca();

  // Key mode: no line editing and no echo, every other setting as the user
  // has it; modoriga gives the user's settings back. Both may be called
  // again when already in that mode. modotasto says whether keys typed from
  // now on wait unechoed in the input.
  virtual bool modotasto();
  virtual void modoriga();

  // What the bytes of a key read mean, by the user's settings now.
  virtual const tastiera &tastierainuso();

  // Whether the terminal shows a line as it is typed.
  virtual bool ecorighe();

  // A platform whose console hands over whole key presses reads one itself:
  // a byte, tastocomposto or finedati; nessuntasto where keys come as bytes.
  static constexpr int nessuntasto = -2;
  virtual int tastodiretto();

  // An answer's line is about to be read into c (the read-ahead taken in);
  // then it has been, and c holds memorizzati bytes of a line of totale and
  // a terminator. The web page shows that memory.
  virtual void rigainlettura(const campo &c);
  virtual void rigamemorizzata(const campo &c, std::size_t memorizzati, std::size_t totale);

protected:
  piattaforma() = default;
  piattaforma(const piattaforma &) = default;
  piattaforma &operator=(const piattaforma &) = default;
  ~piattaforma() = default;
};

// The platform the program was built for.
piattaforma &piattaformadelsistema();

// The console's one input buffer, for keys and lines alike, so nothing read
// ahead is lost. The shared part owns it; the platform reads into it, where
// the compiler sees its size and checks the read.
extern unsigned char ingresso[1 << 16];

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
