// SPDX-License-Identifier: MIT
// The terminal layer: buffered output, keystrokes and lines from one input
// buffer, clear screen and pause. The only code that knows about file
// descriptors, termios, terminfo, the Windows console, the browser and
// escape sequences.
#pragma once

#include "tasti.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's name, in UTF-8 on every platform.
std::vector<std::string> argomenti(int argc, char **argv);

// Looks at the standard streams and installs the signal handlers. Call first.
void avviaconsole();

// Flushes what is left and gives back the exit status. A write error has
// already ended the program, so this is 0 when it returns.
int chiudiconsole();

void scrivi(std::string_view testo);

// A message on standard error: prima, then dato shown so that it cannot act
// on the terminal, then dopo.
void scrivierrore(std::string_view prima, std::string_view dato, std::string_view dopo);
void scrivinumero(std::size_t numero);

// Writes the character that starts at testo so that it cannot act on the
// terminal: a well-formed UTF-8 character whole, a control byte in caret
// notation, any other byte of 128 or above as \xhh. Returns the bytes taken.
std::size_t scrivicarattere(const char *testo, std::size_t lunghezza);

void puliscischermo();
void pausa();

// One keystroke: a byte, tastocomposto or finedati.
int leggitasto();

// Reads one line, stores at most massimo bytes of it and a terminator, and
// discards the rest of the line with its line end. Returns the bytes stored.
// limite: the longest answer the caller accepts, for a platform that shows
// the answer's memory.
std::size_t leggiriga(char *buffer, std::size_t massimo, std::size_t limite);
