// SPDX-License-Identifier: MIT
// The console's operations for the program: one console, over the platform
// the program was built for, or over one that a test gives it.
#include "console.h"

#include "comune.h"

namespace {

console *attiva = nullptr;

console &laconsole() {
  if (attiva != nullptr) return *attiva;
  static console delsistema(piattaformadelsistema());
  return delsistema;
}

} // namespace

void usaconsole(console *c) {
  attiva = c;
}

std::vector<std::string> argomenti(int argc, char **argv) {
  return laconsole().argomenti(argc, argv);
}

void avviaconsole() {
  laconsole().avvia();
}

int chiudiconsole() {
  return laconsole().chiudi();
}

void scrivi(std::string_view testo) {
  laconsole().scrivi(testo);
}

void scrivierrore(std::string_view prima, std::string_view dato, std::string_view dopo) {
  laconsole().scrivierrore(prima, dato, dopo);
}

void scrivinumero(std::size_t numero) {
  laconsole().scrivinumero(numero);
}

std::size_t scrivicarattere(const char *testo, std::size_t lunghezza) {
  return laconsole().scrivicarattere(testo, lunghezza);
}

void puliscischermo() {
  laconsole().puliscischermo();
}

void pausa() {
  laconsole().pausa();
}

int leggitasto() {
  return laconsole().leggitasto();
}

std::size_t leggiriga(char *buffer, std::size_t massimo, std::size_t limite) {
  return laconsole().leggiriga(buffer, massimo, limite);
}
