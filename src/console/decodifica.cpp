// SPDX-License-Identifier: MIT
#include "decodifica.h"

#include <algorithm>
#include <cstdint>

namespace {

// Remembers the first position that did not come, so that every rule sees
// the same bytes and a deadline that has passed is not waited for again.
class lettore {
public:
  explicit lettore(fontebyte &f) : f_(f) {}
  bool byte(std::size_t i, unsigned char &c) {
    if (i >= limite_) return false;
    if (f_.byte(i, c)) return true;
    limite_ = i;
    return false;
  }

private:
  fontebyte &f_;
  std::size_t limite_ = SIZE_MAX;
};

constexpr unsigned char esc = 0x1B;
constexpr unsigned char csi8 = 0x9B;
constexpr unsigned char ss38 = 0x8F;
constexpr std::size_t corpomassimo = 64; // longest CSI body taken

bool parametro(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool intermedio(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool finale(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The longest key string of the terminal that starts at inizio. The strings
// are sorted, so those that share the bytes seen so far are one range.
std::size_t tastoterminale(const tastiera &t, lettore &l, std::size_t inizio) {
  auto basso = t.tasti.begin();
  auto alto = t.tasti.end();
  std::size_t migliore = 0;
  for (std::size_t n = 0; basso != alto; ++n) {
    if (basso->size() == n) {
      migliore = n;
      if (++basso == alto) break;
    }
    unsigned char c = 0;
    if (!l.byte(inizio + n, c)) break;
    auto alposto = [n](const std::string &s) { return static_cast<unsigned char>(s[n]); };
    basso = std::partition_point(basso, alto, [&](const std::string &s) { return alposto(s) < c; });
    alto = std::partition_point(basso, alto, [&](const std::string &s) { return alposto(s) == c; });
  }
  return migliore;
}

std::size_t utf8(lettore &l, std::size_t i, unsigned char primo) {
  const std::size_t n = lunghezzasequenza(primo);
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char c = 0;
    if (!l.byte(i + k, c) || !continuazione(primo, k, c)) return 1;
  }
  return n == 0 ? 1 : n;
}

// Parameter bytes, intermediate bytes and a final byte, from i on. A byte
// that cannot continue the sequence ends it before that byte.
std::size_t corpocsi(lettore &l, std::size_t i) {
  std::size_t j = i;
  unsigned char c = 0;
  while (j - i < corpomassimo && l.byte(j, c) && parametro(c))
    ++j;
  while (j - i < corpomassimo && l.byte(j, c) && intermedio(c))
    ++j;
  if (l.byte(j, c) && finale(c)) ++j;
  return j - i;
}

std::size_t corposs3(lettore &l, std::size_t i) {
  std::size_t j = i;
  unsigned char c = 0;
  while (j - i < corpomassimo && l.byte(j, c) && parametro(c))
    ++j;
  if (l.byte(j, c) && finale(c)) ++j;
  return j - i;
}

std::size_t tasto(const tastiera &t, lettore &l, std::size_t i, bool alt);

std::size_t generico(const tastiera &t, lettore &l, std::size_t i, unsigned char primo, bool alt) {
  if (primo == csi8) return 1 + corpocsi(l, i + 1);
  if (primo == ss38) return 1 + corposs3(l, i + 1);
  if (primo != esc) return utf8(l, i, primo);
  unsigned char secondo = 0;
  if (!l.byte(i + 1, secondo)) return 1; // a lone ESC
  if (secondo == '[') {
    unsigned char terzo = 0;
    if (l.byte(i + 2, terzo) && terzo == '[') {
      unsigned char quarto = 0;
      return l.byte(i + 3, quarto) && quarto >= 0x20 && quarto <= 0x7E ? 4 : 3;
    }
    return 2 + corpocsi(l, i + 2);
  }
  if (secondo == 'O') return 2 + corposs3(l, i + 2);
  if (!alt) return 1;
  return 1 + tasto(t, l, i + 1, false); // Alt: ESC and one whole key
}

std::size_t tasto(const tastiera &t, lettore &l, std::size_t i, bool alt) {
  unsigned char primo = 0;
  if (!l.byte(i, primo)) return 0;
  const std::size_t dallaterminale = tastoterminale(t, l, i);
  const std::size_t daregole = t.sequenze ? generico(t, l, i, primo, alt) : utf8(l, i, primo);
  return std::max(dallaterminale, daregole);
}

} // namespace

std::size_t lunghezzatasto(const tastiera &t, fontebyte &f) {
  lettore l(f);
  return tasto(t, l, 0, true);
}

std::size_t lunghezzasequenza(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool continuazione(unsigned char lead, std::size_t posizione, unsigned char c) {
  unsigned char minimo = 0x80;
  unsigned char massimo = 0xBF;
  if (posizione == 1) {
    if (lead == 0xE0) minimo = 0xA0;
    if (lead == 0xED) massimo = 0x9F;
    if (lead == 0xF0) minimo = 0x90;
    if (lead == 0xF4) massimo = 0x8F;
  }
  return c >= minimo && c <= massimo;
}
