// SPDX-License-Identifier: MIT
// The two checks of the menu and the bounded answer entry they share.
#pragma once

#include <cstddef>

constexpr std::size_t dimensionerisposta = 50;

// One answer: at most dimensionerisposta - 1 bytes and a terminator. The
// length is kept apart because a NUL byte typed into an answer counts too.
struct risposta {
  char testo[dimensionerisposta];
  std::size_t lunghezza;
};

// Word check: asks for a word of at most limite characters, reports the
// first one that is not a letter and how many were entered.
void controllocaratteri(risposta &testo, int limite);

// Number check: asks for at most limite digits, reports every character
// that is not a digit and how many were entered.
void controllointeri(risposta &testo, int limite);
