// SPDX-License-Identifier: MIT
// Every terminal description on the machine loaded, and its keys decoded.
#include "decodifica.h"
#include "fonteprova.h"
#include "terminfo.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

// A user's ordinary settings: CR arrives as LF, Ctrl-C/\/Z signal, Ctrl-S/Q
// stop and start output.
termios ordinarie() {
  // Value-initialisation zeroes every flag and control character not set below, so no other input
  // conversion is on.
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

// A signal key discards what was typed before it: "a" followed by Ctrl-C is expected to arrive as
// nothing, not as "a".
TEST(Descrizione, ComeLoConsegnaIlDriver) {
  const termios t = ordinarie();
  EXPECT_EQ(comeconsegnato("\x1bOM\r", t), "\x1bOM\n");
  EXPECT_EQ(comeconsegnato("a\x03", t), "");
  EXPECT_EQ(comeconsegnato("\x13", t), "");
  // With ISIG and IXON both off, Ctrl-C is plain data and stays in the string, while IGNCR drops
  // the CR after it.
  termios senzasegnali = t;
  senzasegnali.c_lflag = 0;
  senzasegnali.c_iflag = IGNCR;
  EXPECT_EQ(comeconsegnato("a\x03\r", senzasegnali), "a\x03");
  senzasegnali.c_iflag = INLCR;
  EXPECT_EQ(comeconsegnato("\n", senzasegnali), "\r");
}

// An empty clear string does not mean a failed load: "dumb" is found and has none, so callers must
// look at trovata.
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
  // Looking up a missing name in the map yields an empty string, so an absent key fails its
  // comparison instead of throwing.
  std::map<std::string, std::string> tasti(x.tasti.begin(), x.tasti.end());
  EXPECT_EQ(tasti["kUP5"], "\x1b[1;5A");
  EXPECT_EQ(tasti["kf1"], "\x1bOP");
  EXPECT_EQ(x.pulizia, "\x1b[H\x1b[2J\x1b[3J");
}

// The set merges names present under more than one root and returns them sorted; a root that
// cannot be opened is skipped.
std::vector<std::string> descrizioniinstallate() {
  std::set<std::string> nomi;
  for (const char *radice : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR *d = ::opendir(radice);
    if (d == nullptr) continue;
    while (const dirent *lettera = ::readdir(d)) {
      // This also skips "..", which would lead the scan out of the root.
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
  // Without enough descriptions the loop below would pass having checked little or nothing.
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
      // Only one of the five signal or flow-control bytes may explain an empty delivery; an empty
      // key string would fail here too.
      if (consegnata.empty()) {
        EXPECT_NE(stringa.find_first_of("\x03\x1c\x1a\x11\x13"), std::string::npos) << capacita;
        // The terminal's name is left out, so a pair shared by several terminals counts once.
        // PrintToString escapes the control bytes for the report.
        eccezioni.insert(capacita + "=" + testing::PrintToString(stringa));
        continue;
      }
      const std::size_t n = decodifica(k, consegnata);
      // A shorter count would leave bytes over to be taken as another keystroke.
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
