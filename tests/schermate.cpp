// SPDX-License-Identifier: MIT
#include "schermate.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#ifndef SCHERMATE
#error "SCHERMATE must name the file of the screens' texts"
#endif

namespace {

// A JSON string from its opening quote on; only the escapes JSON has.
std::string stringa(const std::string &j, std::size_t &i) {
  // i enters on the opening quote and leaves just past the closing one, so a caller can search on
  // from it.
  std::string r;
  for (++i; i < j.size() && j[i] != '"'; ++i) {
    if (j[i] != '\\') {
      r += j[i];
      continue;
    }
    // at() throws out_of_range when the text ends right after a backslash.
    const char e = j.at(++i);
    switch (e) {
    case 'n':
      r += '\n';
      break;
    case 't':
      r += '\t';
      break;
    case 'r':
      r += '\r';
      break;
    case 'b':
      r += '\b';
      break;
    case 'f':
      r += '\f';
      break;
    case 'u': {
      const unsigned long c = std::stoul(j.substr(i + 1, 4), nullptr, 16);
      i += 4;
      if (c < 0x80) {
        r += static_cast<char>(c);
      } else if (c < 0x800) {
        r += static_cast<char>(0xC0 | (c >> 6));
        r += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        r += static_cast<char>(0xE0 | (c >> 12));
        r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (c & 0x3F));
      }
      break;
    }
    default:
      r += e; // " \ /
    }
  }
  ++i;
  return r;
}

// The file's one object of strings.
const std::map<std::string, std::string> &tutte() {
  // Read once, at the first call. Being local, it is ready even for globals in other files that
  // call schermata before main.
  static const std::map<std::string, std::string> testi = [] {
    std::ifstream f(SCHERMATE);
    std::stringstream s;
    s << f.rdbuf();
    const std::string j = s.str();
    if (!f || j.empty()) throw std::runtime_error("manca " SCHERMATE);
    std::map<std::string, std::string> r;
    for (std::size_t i = j.find('"'); i != std::string::npos; i = j.find('"', i)) {
      std::string nome = stringa(j, i);
      // The colon is sought after the name's closing quote, so one inside the name does not count.
      i = j.find('"', j.find(':', i));
      r[nome] = stringa(j, i);
    }
    return r;
  }();
  return testi;
}

void sostituisci(std::string &testo, const std::string &segnaposto, const std::string &valore) {
  // Only the first occurrence is replaced; a text without the placeholder stays as it is.
  const std::size_t dove = testo.find(segnaposto);
  if (dove != std::string::npos) testo.replace(dove, segnaposto.size(), valore);
}

} // namespace

std::string schermata(const std::string &nome) {
  // A copy, so the shared map keeps its placeholders; at() throws on an unknown name.
  std::string testo = tutte().at(nome);
  sostituisci(testo, "@VERSIONE@", VERSIONE);
  return testo;
}

std::string schermata(const std::string &nome, const std::string &valore) {
  std::string testo = schermata(nome);
  // The version goes in first, so a valore that contains @VERSIONE@ is left as given.
  sostituisci(testo, "@@", valore);
  return testo;
}

std::string ultimariga(const std::string &testo) {
  const std::size_t a = testo.rfind('\n');
  std::string riga = a == std::string::npos ? testo : testo.substr(a + 1);
  // Without a newline the whole text is the last line. Leading tabs go: "a\n\t\tb" gives "b".
  return riga.erase(0, riga.find_first_not_of('\t'));
}
