// SPDX-License-Identifier: MIT
#include "terminfo.h"

#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Strips $<..> padding; a \200 in a compiled string stands for a NUL byte.
std::string grezza(const char *s) {
  std::string r;
  for (const char *p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char *fine = std::strchr(p, '>');
      // Only digits, dots, stars, slashes and spaces may stand between the brackets: in "$<5/>"
      // both counts are 2, so it is dropped, while "$<a>" gives 0 against 1 and stays as literal
      // text.
      if (fine != nullptr &&
          std::strspn(p + 2, "0123456789.*/ ") == static_cast<std::size_t>(fine - p - 2)) {
        // Leaves p on the '>', which the loop's own step then passes.
        p = fine;
        continue;
      }
    }
    r += static_cast<unsigned char>(*p) == 0x80 ? '\0' : *p;
  }
  return r;
}

bool presente(const char *s) {
  // Absent, or cancelled: (char *)-1.
  return s != nullptr && reinterpret_cast<std::uintptr_t>(s) != static_cast<std::uintptr_t>(-1);
}

} // namespace

descrizione caricadescrizione(const char *nome, int descrittore) {
  descrizione d;
  int errore = 0;
  // A hard-copy or generic description is reported as an error, yet loaded.
  if (setupterm(nome, descrittore, &errore) != 0 && errore != 1) return d;
  if (cur_term == nullptr) return d;
  const TERMTYPE &tipo = cur_term->type;
  // The extended names are walked here, never looked up by the library:
  // a damaged entry may hold a null name, which its lookup would compare.
  const int estese = tipo.num_Strings - tipo.ext_Strings;
  const char *cancella = nullptr;
  const char *storico = nullptr;
  // Standard strings come first, extended ones after them. ext_Names lists booleans, then numbers,
  // then strings: with 2 booleans and 1 number, the first extended string has its name at index 3.
  for (int i = 0; i < tipo.num_Strings; ++i) {
    const char *valore = tipo.Strings[i];
    if (!presente(valore)) continue;
    const char *etichetta =
        i < estese ? strnames[i]
                   : tipo.ext_Names[tipo.ext_Booleans + tipo.ext_Numbers + (i - estese)];
    if (etichetta == nullptr) continue;
    if (i < estese && std::strcmp(etichetta, "clear") == 0) cancella = valore;
    if (i >= estese && std::strcmp(etichetta, "E3") == 0) storico = valore;
    if (etichetta[0] != 'k') continue;
    std::string stringa = grezza(valore);
    if (!stringa.empty()) d.tasti.emplace_back(etichetta, std::move(stringa));
  }
  if (cancella != nullptr) {
    d.pulizia = grezza(cancella);
    if (storico != nullptr) d.pulizia += grezza(storico);
  }
  // Set even without a clear string, so sequenzapulizia returns the empty one rather than the
  // common sequence.
  d.trovata = true;
  // Frees the strings that cancella, storico and valore point to; d holds its own copies by now.
  del_curterm(cur_term);
  return d;
}

std::string comeconsegnato(const std::string &tasto, const termios &impostazioni) {
  const termios &t = impostazioni;
  auto speciale = [&t](unsigned char c, int indice) {
    // A disabled slot holds _POSIX_VDISABLE, which must not match a key byte of that value.
    return t.c_cc[indice] != _POSIX_VDISABLE && c == t.c_cc[indice];
  };
  std::string r;
  for (char carattere : tasto) {
    auto c = static_cast<unsigned char>(carattere);
    // Stripping comes first, since the later tests must see the stripped byte: 0x8D becomes 0x0D
    // and, under ICRNL, ends as a newline.
    if (t.c_iflag & ISTRIP) c &= 0x7F;
    if ((t.c_iflag & IXON) && (speciale(c, VSTART) || speciale(c, VSTOP))) return {};
    if ((t.c_lflag & ISIG) && (speciale(c, VINTR) || speciale(c, VQUIT) || speciale(c, VSUSP)))
      return {};
    if (c == '\r') {
      if (t.c_iflag & IGNCR) continue;
      // The INLCR branch is an alternative to this one, so a newline made here is not turned back.
      if (t.c_iflag & ICRNL) c = '\n';
    } else if (c == '\n' && (t.c_iflag & INLCR)) {
      c = '\r';
    }
    r += static_cast<char>(c);
  }
  return r;
}

tastiera tastieradi(const descrizione &d, const termios &impostazioni) {
  tastiera k;
  k.sequenze = true;
  for (const auto &tasto : d.tasti) {
    std::string s = comeconsegnato(tasto.second, impostazioni);
    if (!s.empty()) k.tasti.push_back(std::move(s));
  }
  // Sorting brings equal strings together for unique. Translation can create duplicates: under
  // ICRNL, keys sending "\r" and "\n" both arrive as "\n".
  std::sort(k.tasti.begin(), k.tasti.end());
  k.tasti.erase(std::unique(k.tasti.begin(), k.tasti.end()), k.tasti.end());
  return k;
}
