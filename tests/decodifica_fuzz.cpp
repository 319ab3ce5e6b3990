// SPDX-License-Identifier: MIT
// A libFuzzer target for the keystroke decoder: arbitrary bytes, key
// strings and ways of arriving, checked against properties.
//
// Input: a flags byte (bit 0: sequences on; bits 1-2: how many key
// strings), the key strings (a length byte, 1 to 8, then the bytes), a byte
// with the number of cuts (0 to 7), each cut as a position byte and a gap
// byte (milliseconds since the bytes before it), then the bytes typed.
#include "decodifica.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned attesa = 50; // ms a key waits for its next byte

struct pezzo {
  std::string byte;
  unsigned intervallo; // ms after the piece before it
};

struct lettura {
  const std::uint8_t *p;
  std::size_t resto;
  std::uint8_t prendi() {
    if (resto == 0) return 0;
    --resto;
    return *p++;
  }
};

void verifica(bool condizione) {
  if (!condizione) std::abort();
}

// The console's byte source over pieces that arrive one after another: a
// byte not yet there comes only if its piece follows within the deadline.
class fontepezzi final : public fontebyte {
public:
  explicit fontepezzi(const std::vector<pezzo> &pezzi) : pezzi_(pezzi) {}
  bool byte(std::size_t posizione, unsigned char &valore) override {
    while (arrivati_.size() - testa_ <= posizione) {
      if (prossimo_ == pezzi_.size() || pezzi_[prossimo_].intervallo >= attesa) return false;
      arrivati_ += pezzi_[prossimo_++].byte;
    }
    valore = static_cast<unsigned char>(arrivati_[testa_ + posizione]);
    return true;
  }
  // A key read waits as long as it takes for its first byte.
  bool attendi() {
    while (arrivati_.size() == testa_) {
      if (prossimo_ == pezzi_.size()) return false;
      arrivati_ += pezzi_[prossimo_++].byte;
    }
    return true;
  }
  std::size_t presenti() const { return arrivati_.size() - testa_; }
  std::string prendi(std::size_t n) {
    std::string tasto = arrivati_.substr(testa_, n);
    testa_ += n;
    return tasto;
  }

private:
  const std::vector<pezzo> &pezzi_;
  std::size_t prossimo_ = 0;
  std::string arrivati_;
  std::size_t testa_ = 0;
};

std::vector<std::string> tasti(const tastiera &t, const std::vector<pezzo> &pezzi,
                               std::size_t lunghezzamassima) {
  fontepezzi fonte(pezzi);
  std::vector<std::string> risultato;
  while (fonte.attendi()) {
    const std::size_t n = lunghezzatasto(t, fonte);
    verifica(n >= 1);                // every byte is in some key
    verifica(n <= fonte.presenti()); // and only bytes that have arrived
    verifica(n <= lunghezzamassima); // a key's length is bounded
    risultato.push_back(fonte.prendi(n));
  }
  return risultato;
}

// Whether s is one well-formed UTF-8 character of two or more bytes,
// decoded here independently of the decoder's own rules.
bool carattereutf8(const std::string &s) {
  const auto *b = reinterpret_cast<const unsigned char *>(s.data());
  std::size_t n = 0;
  std::uint32_t valore = 0;
  if (s.size() == 2 && (b[0] & 0xE0) == 0xC0) {
    n = 2;
    valore = b[0] & 0x1Fu;
  } else if (s.size() == 3 && (b[0] & 0xF0) == 0xE0) {
    n = 3;
    valore = b[0] & 0x0Fu;
  } else if (s.size() == 4 && (b[0] & 0xF8) == 0xF0) {
    n = 4;
    valore = b[0] & 0x07u;
  } else {
    return false;
  }
  for (std::size_t i = 1; i < n; ++i) {
    if ((b[i] & 0xC0) != 0x80) return false;
    valore = (valore << 6) | (b[i] & 0x3Fu);
  }
  const std::uint32_t minimo[] = {0, 0, 0x80, 0x800, 0x10000};
  return valore >= minimo[n] && valore <= 0x10FFFF && (valore < 0xD800 || valore > 0xDFFF);
}

std::string unisci(const std::vector<std::string> &parti) {
  std::string tutto;
  for (const std::string &p : parti)
    tutto += p;
  return tutto;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t quanti) {
  lettura in{dati, quanti};
  const std::uint8_t bandiere = in.prendi();
  tastiera t;
  t.sequenze = (bandiere & 1) != 0;
  std::size_t piulunga = 0;
  for (int k = (bandiere >> 1) & 3; k > 0; --k) {
    const std::size_t l = in.prendi() % 8 + 1u;
    std::string s;
    for (std::size_t i = 0; i < l; ++i)
      s += static_cast<char>(in.prendi());
    piulunga = std::max(piulunga, s.size());
    t.tasti.push_back(s);
  }
  std::sort(t.tasti.begin(), t.tasti.end());
  t.tasti.erase(std::unique(t.tasti.begin(), t.tasti.end()), t.tasti.end());

  std::vector<std::pair<std::size_t, unsigned>> tagli(in.prendi() % 8u);
  for (auto &[dove, intervallo] : tagli) {
    dove = in.prendi();
    intervallo = in.prendi();
  }
  const std::string byte(reinterpret_cast<const char *>(in.p), in.resto);
  std::sort(tagli.begin(), tagli.end());
  std::vector<pezzo> pezzi;
  std::size_t da = 0;
  unsigned intervallo = 0;
  for (const auto &[dove, dopo] : tagli) {
    if (dove <= da || dove >= byte.size()) continue;
    pezzi.push_back({byte.substr(da, dove - da), intervallo});
    da = dove;
    intervallo = dopo;
  }
  pezzi.push_back({byte.substr(da), intervallo});

  // ESC, CSI with 64 bytes of body and a final byte, behind Alt's ESC; or
  // a key string of the terminal behind it.
  const std::size_t massimo = 1 + std::max<std::size_t>(2 + 64 + 1, piulunga);
  const std::vector<std::string> chiavi = tasti(t, pezzi, massimo);
  verifica(unisci(chiavi) == byte); // the keys tile the input exactly

  // Arriving in time, the keys do not depend on how the bytes were split.
  const bool intempo = std::all_of(pezzi.begin() + 1, pezzi.end(),
                                   [](const pezzo &p) { return p.intervallo < attesa; });
  if (intempo) verifica(chiavi == tasti(t, {{byte, 0}}, massimo));

  // Through a pipe nothing has a deadline: a well-formed UTF-8 character is
  // one key, whole; any other byte is a key alone.
  std::size_t posizione = 0;
  for (const std::string &k : tasti(tastiera{}, {{byte, 0}}, 4)) {
    verifica(k.size() == 1 || carattereutf8(k));
    for (std::size_t l = 2; k.size() == 1 && l <= 4; ++l)
      verifica(!carattereutf8(byte.substr(posizione, l)));
    posizione += k.size();
  }
  return 0;
}
