// SPDX-License-Identifier: MIT
// What a platform does with an entry it has no use for.
#include "piattaforma.h"

#include <cstring>

std::vector<std::string> piattaforma::argomenti(int argc, char **argv) {
  if (argc <= 1 || argv == nullptr) return {};
  return {argv + 1, argv + argc};
}

risultato piattaforma::pulisci() {
  return {};
}

risultato piattaforma::chiudi() {
  return {};
}

std::string piattaforma::testoerrore(long numero) {
  return std::strerror(static_cast<int>(numero));
}

// Only a terminal hangs up; a platform without one never reports it.
void piattaforma::riattacca() {
  termina({}, 1);
}

bool piattaforma::modotasto() {
  return false;
}

void piattaforma::modoriga() {}

const tastiera &piattaforma::tastierainuso() {
  static const tastiera flusso{};
  return flusso;
}

bool piattaforma::ecorighe() {
  return false;
}

int piattaforma::tastodiretto() {
  return nessuntasto;
}

void piattaforma::rigainlettura(const campo &) {}

void piattaforma::rigamemorizzata(const campo &, std::size_t, std::size_t) {}
