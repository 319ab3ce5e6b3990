// SPDX-License-Identifier: MIT
// The keystroke decoder fed with byte strings, and every terminal
// description on the machine loaded and its keys decoded.
#include "decodifica.h"
#include "terminfo.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// Bytes from intempo on do not come before the deadline.
class fonteprova final : public fontebyte {
public:
  fonteprova(std::string byte, std::size_t intempo) : byte_(std::move(byte)), intempo_(intempo) {}
  bool byte(std::size_t posizione, unsigned char &valore) override {
    if (posizione >= byte_.size() || posizione >= intempo_) return false;
    valore = static_cast<unsigned char>(byte_[posizione]);
    return true;
  }

private:
  std::string byte_;
  std::size_t intempo_;
};

std::size_t decodifica(const tastiera &t, const std::string &byte,
                       std::size_t intempo = std::string::npos) {
  fonteprova f(byte, intempo);
  return lunghezzatasto(t, f);
}

tastiera generica() {
  tastiera t;
  t.sequenze = true;
  return t;
}

// A small description with keys of odd shapes, as the driver delivers them.
tastiera piccola() {
  tastiera t = generica();
  t.tasti = {"\x01@\n", "\x1b?c",
             "\x1b"
             "FE",
             "\x1b[11~", "q"};
  std::sort(t.tasti.begin(), t.tasti.end());
  return t;
}

struct caso {
  const char *nome;
  tastiera t;
  std::string byte;
  std::size_t intempo; // bytes that come in time
  std::size_t atteso;
};

void PrintTo(const caso &c, std::ostream *os) {
  *os << c.nome;
}

class Decodifica : public testing::TestWithParam<caso> {};

TEST_P(Decodifica, UnTastoPerPressione) {
  const caso &c = GetParam();
  EXPECT_EQ(decodifica(c.t, c.byte, c.intempo), c.atteso);
}

constexpr std::size_t tutti = std::string::npos;
const std::string spezzato = "\x1b[A";

INSTANTIATE_TEST_SUITE_P(
    Regole, Decodifica,
    testing::Values(caso{"lettera", generica(), "ab", tutti, 1},
                    caso{"nessun_byte", generica(), "", tutti, 0},
                    caso{"utf8_intero", generica(), "\xc3\xa8x", tutti, 2},
                    caso{"utf8_troncato", generica(), "\xc3(", tutti, 1},
                    caso{"utf8_sovralungo", generica(), "\xe0\x80\x80", tutti, 1},
                    caso{"esc_da_solo", generica(), "\x1b", tutti, 1},
                    caso{"esc_poi_byte_in_ritardo", generica(), spezzato, 1, 1},
                    caso{"sequenza_arrivata_in_tempo", generica(), spezzato, tutti, 3},
                    caso{"csi_senza_finale_in_tempo", generica(), spezzato, 2, 2},
                    caso{"freccia_poi_lettera", generica(), "\x1b[Ax", tutti, 3},
                    caso{"csi_con_parametri", generica(), "\x1b[1;5C", tutti, 6},
                    caso{"csi_tilde", generica(), "\x1b[15~x", tutti, 5},
                    caso{"csi_interrotta_da_controllo", generica(), "\x1b[1;\x03", tutti, 4},
                    caso{"csi_8_bit", generica(),
                         "\x9b"
                         "Ax",
                         tutti, 2},
                    caso{"ss3", generica(), "\x1bOPx", tutti, 3},
                    caso{"ss3_con_parametri", generica(), "\x1bO1;2Px", tutti, 6},
                    caso{"ss3_modificatore", generica(), "\x1bO5Cx", tutti, 4},
                    caso{"ss3_8_bit", generica(), "\x8fQx", tutti, 2},
                    caso{"console_linux_f5", generica(), "\x1b[[Ex", tutti, 4},
                    caso{"alt_lettera", generica(),
                         "\x1b"
                         "ex",
                         tutti, 2},
                    caso{"alt_utf8", generica(), "\x1b\xc3\xa8x", tutti, 3},
                    caso{"alt_freccia", generica(), "\x1b\x1b[Ax", tutti, 4},
                    caso{"alt_esc_poi_esc", generica(), "\x1b\x1b\x1b", tutti, 2},
                    caso{"descrizione_esc_lettera_lettera", piccola(),
                         "\x1b"
                         "FEx",
                         tutti, 3},
                    caso{"descrizione_esc_punto_domanda", piccola(), "\x1b?cx", tutti, 3},
                    caso{"descrizione_senza_esc", piccola(), "\x01@\nx", tutti, 3},
                    caso{"descrizione_prefisso_che_non_continua", piccola(), "\x01x", tutti, 1},
                    caso{"descrizione_prefisso_in_ritardo", piccola(), "\x01@\n", 2, 1},
                    caso{"descrizione_piu_corta_della_regola", piccola(), "\x1b[11;2~", tutti, 7},
                    caso{"descrizione_lettera", piccola(), "qx", tutti, 1},
                    caso{"tubo_esc_un_byte", tastiera{}, "\x1b[A", tutti, 1},
                    caso{"tubo_utf8", tastiera{}, "\xe2\x82\xac", tutti, 3}),
    [](const testing::TestParamInfo<caso> &i) { return std::string(i.param.nome); });

// A user's ordinary settings: CR arrives as LF, Ctrl-C/\/Z signal, Ctrl-S/Q
// stop and start output.
termios ordinarie() {
  termios t{};
  t.c_iflag = ICRNL | IXON;
  t.c_lflag = ISIG;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1c;
  t.c_cc[VSUSP] = 0x1a;
  t.c_cc[VSTART] = 0x11;
  t.c_cc[VSTOP] = 0x13;
  return t;
}

TEST(Descrizione, ComeLoConsegnaIlDriver) {
  const termios t = ordinarie();
  EXPECT_EQ(comeconsegnato("\x1bOM\r", t), "\x1bOM\n");
  EXPECT_EQ(comeconsegnato("a\x03", t), "");
  EXPECT_EQ(comeconsegnato("\x13", t), "");
  termios senzasegnali = t;
  senzasegnali.c_lflag = 0;
  senzasegnali.c_iflag = IGNCR;
  EXPECT_EQ(comeconsegnato("a\x03\r", senzasegnali), "a\x03");
  senzasegnali.c_iflag = INLCR;
  EXPECT_EQ(comeconsegnato("\n", senzasegnali), "\r");
}

TEST(Descrizione, NomeSconosciutoNonFermaNulla) {
  EXPECT_FALSE(caricadescrizione("nessun-terminale-con-questo-nome", -1).trovata);
  EXPECT_FALSE(caricadescrizione("../../etc/passwd", -1).trovata);
  const descrizione muto = caricadescrizione("dumb", -1);
  ASSERT_TRUE(muto.trovata);
  EXPECT_EQ(muto.pulizia, "");
}

TEST(Descrizione, TastiEstesiESenzaRiempimento) {
  const descrizione x = caricadescrizione("xterm-256color", -1);
  ASSERT_TRUE(x.trovata);
  std::map<std::string, std::string> tasti(x.tasti.begin(), x.tasti.end());
  EXPECT_EQ(tasti["kUP5"], "\x1b[1;5A");
  EXPECT_EQ(tasti["kf1"], "\x1bOP");
  EXPECT_EQ(x.pulizia, "\x1b[H\x1b[2J\x1b[3J");
}

std::vector<std::string> descrizioniinstallate() {
  std::set<std::string> nomi;
  for (const char *radice : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR *d = ::opendir(radice);
    if (d == nullptr) continue;
    while (const dirent *lettera = ::readdir(d)) {
      if (lettera->d_name[0] == '.') continue;
      DIR *dentro = ::opendir((std::string(radice) + "/" + lettera->d_name).c_str());
      if (dentro == nullptr) continue;
      while (const dirent *voce = ::readdir(dentro))
        if (voce->d_name[0] != '.') nomi.insert(voce->d_name);
      ::closedir(dentro);
    }
    ::closedir(d);
  }
  return {nomi.begin(), nomi.end()};
}

// Every key string of every description is one keystroke with that
// description loaded, except those holding a byte that the driver itself
// acts on under ordinary settings: they never arrive whole.
TEST(Descrizione, OgniTastoDiOgniTerminaleUnaPressione) {
  const termios t = ordinarie();
  const std::vector<std::string> nomi = descrizioniinstallate();
  ASSERT_GT(nomi.size(), 30U);
  std::set<std::string> sequenze;
  std::set<std::string> intere;
  std::set<std::string> eccezioni; // "terminal capability"
  for (const std::string &nome : nomi) {
    const descrizione d = caricadescrizione(nome.c_str(), -1);
    if (!d.trovata) continue;
    const tastiera k = tastieradi(d, t);
    for (const auto &[capacita, stringa] : d.tasti) {
      sequenze.insert(stringa);
      const std::string consegnata = comeconsegnato(stringa, t);
      if (consegnata.empty()) {
        EXPECT_NE(stringa.find_first_of("\x03\x1c\x1a\x11\x13"), std::string::npos) << capacita;
        eccezioni.insert(capacita + "=" + testing::PrintToString(stringa));
        continue;
      }
      const std::size_t n = decodifica(k, consegnata);
      EXPECT_EQ(n, consegnata.size()) << nome << " " << capacita;
      if (n == consegnata.size()) intere.insert(stringa);
    }
  }
  std::cout << "descrizioni: " << nomi.size() << ", sequenze intere: " << intere.size() << " su "
            << sequenze.size() << ", eccezioni: " << eccezioni.size() << "\n";
  for (const std::string &e : eccezioni)
    std::cout << "  eccezione: " << e << "\n";
}

} // namespace
