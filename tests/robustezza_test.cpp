// SPDX-License-Identifier: MIT
// Input that is no keyboard, output that fails, and streams of random bytes.
#include "programma.h"
#include "schermate.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <random>
#include <string>

namespace {

// The menu's last line, so finding it in the output shows that the whole menu was written first.
const std::string invitomenu = ultimariga(schermata("menu"));
const std::string finale = "Programma terminato";

// The channel decides which field matters: file names the input for canale::file, byte holds what
// is written into the pipe for canale::tubo. As a plain C string, byte cannot carry a NUL; the
// random streams below cover that.
struct ingressostrano {
  const char *nome;
  canale da;
  const char *file;
  const char *byte;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const ingressostrano &c, std::ostream *os) {
  *os << c.nome;
}

class IngressoNonTastiera : public testing::TestWithParam<ingressostrano> {};

// Each ends by itself after the closing screen, quietly and with status 0.
TEST_P(IngressoNonTastiera, FiniscePulito) {
  avvio come;
  come.daingresso = GetParam().da;
  come.fileingresso = GetParam().file;
  come.ingresso = GetParam().byte;
  esito e = esegui(come);
  EXPECT_FALSE(e.scaduto);
  EXPECT_EQ(e.stato, 0);
  EXPECT_EQ(e.errori, "");
  EXPECT_NE(e.uscita.find(finale), std::string::npos);
}

// /dev/null ends at the first read. "cab\nkiab" stops in the middle of an answer, with no line end
// after the last "ab". The x's never choose a valid menu entry, so only the end of input can
// finish that run.
INSTANTIATE_TEST_SUITE_P(
    Ingressi, IngressoNonTastiera,
    testing::Values(ingressostrano{"dev_null", canale::file, "/dev/null", ""},
                    ingressostrano{"senza_fine_riga", canale::tubo, "", "cab\nkiab"},
                    ingressostrano{"solo_tasti_sconosciuti", canale::tubo, "", "xxxxxxxxx"}),
    pernome());

struct ingressoguasto {
  const char *nome;
  canale da;
  const char *file;
  const char *messaggio;
};

void PrintTo(const ingressoguasto &c, std::ostream *os) {
  *os << c.nome;
}

class IngressoGuasto : public testing::TestWithParam<ingressoguasto> {};

// A read that fails is no end of the data: reported, status 1, and no
// closing screen as if all had gone well.
TEST_P(IngressoGuasto, StatoUnoEMessaggio) {
  avvio come;
  come.daingresso = GetParam().da;
  come.fileingresso = GetParam().file;
  esito e = esegui(come);
  EXPECT_EQ(e.stato, 1);
  // The whole of standard error is compared, so a second message or a missing newline fails too.
  EXPECT_EQ(e.errori,
            std::string("controllodati: errore di lettura: ") + GetParam().messaggio + "\n");
  // The menu must already be out when the read fails, which places the failure at the first wait
  // for a key and not at startup.
  EXPECT_NE(e.uscita.find(invitomenu), std::string::npos);
  EXPECT_EQ(e.uscita.find(finale), std::string::npos);
}

// Reading a closed descriptor gives EBADF. A directory can be opened for reading and fails only at
// read, with EISDIR, so both cases reach the program's own read.
INSTANTIATE_TEST_SUITE_P(
    Ingressi, IngressoGuasto,
    testing::Values(ingressoguasto{"chiuso", canale::chiuso, "", "Bad file descriptor"},
                    ingressoguasto{"cartella", canale::file, "/", "Is a directory"}),
    pernome());

struct uscitaguasta {
  const char *nome;
  canale verso;
  const char *file;
  const char *messaggio;
};

void PrintTo(const uscitaguasta &c, std::ostream *os) {
  *os << c.nome;
}

class UscitaGuasta : public testing::TestWithParam<uscitaguasta> {};

// Lost output is never reported as success.
TEST_P(UscitaGuasta, StatoUnoEMessaggio) {
  avvio come;
  // Ordinary input that reads without error, so the status and the message can come only from the
  // output side.
  come.ingresso = "cab\nke";
  come.auscita = GetParam().verso;
  come.fileuscita = GetParam().file;
  esito e = esegui(come);
  EXPECT_EQ(e.stato, 1);
  EXPECT_EQ(e.errori,
            std::string("controllodati: errore di scrittura: ") + GetParam().messaggio + "\n");
}

// /dev/full opens normally and refuses each write with ENOSPC; the closed descriptor gives EBADF.
INSTANTIATE_TEST_SUITE_P(Uscite, UscitaGuasta,
                         testing::Values(uscitaguasta{"disco_pieno", canale::file, "/dev/full",
                                                      "No space left on device"},
                                         uscitaguasta{"chiusa", canale::chiuso, "",
                                                      "Bad file descriptor"}),
                         pernome());

// System error texts follow the user's language.
TEST(UscitaGuasta, MessaggioNellaLinguaDellUtente) {
  // Only a probe: setlocale returns null when the locale is not installed, and then the translated
  // text could not appear in the child either.
  if (std::setlocale(LC_MESSAGES, "it_IT.UTF-8") == nullptr)
    GTEST_SKIP() << "manca la localizzazione it_IT.UTF-8 (locale-gen it_IT.UTF-8)";
  // Puts this process back to the C locale, so that later tests do not inherit Italian messages.
  std::setlocale(LC_MESSAGES, "C");
  avvio come;
  come.ingresso = "e";
  come.auscita = canale::file;
  come.fileuscita = "/dev/full";
  // LC_ALL and LANGUAGE take precedence over LANG. Empty values count as unset, so LANG decides
  // whatever the tester's own environment holds.
  come.ambiente = {{"LC_ALL", ""}, {"LANGUAGE", ""}, {"LANG", "it_IT.UTF-8"}};
  esito e = esegui(come);
  EXPECT_EQ(e.stato, 1);
  EXPECT_EQ(e.errori, "controllodati: errore di scrittura: Spazio esaurito sul device\n");
}

TEST(UscitaGuasta, LettoreAndatoViaFinisceConSigpipe) {
  avvio come;
  come.ingresso = std::string(2000, 'x');
  come.auscita = canale::rotto;
  esito e = esegui(come);
  // SIGPIPE's default action ends the process at the write, so there is no exit status to check
  // and no error message.
  EXPECT_EQ(e.segnale, SIGPIPE);
  EXPECT_EQ(e.errori, "");
}

// True when nothing in the output could act on a terminal: printable ASCII,
// tab, line feed and well-formed UTF-8 above the C1 controls.
bool soloinnocuo(const std::string &s) {
  // No increment here: each accepted character moves i on by its own length.
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b == '\t' || b == '\n' || (b >= 0x20 && b < 0x7F)) {
      ++i;
      continue;
    }
    // Length by lead byte. Stray continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and anything from
    // 0xF5 up get 0 and are refused.
    std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    // The length test must come before s[i + 1] is read. "\xe2\x82" at the end of the output needs
    // 3 bytes and has 2, so it fails; "\xc2\x85" is the C1 control U+0085 and fails on 0x85 <
    // 0xA0.
    if (n == 0 || i + n > s.size() || (b == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0))
      return false;
    // Continuation bytes have the form 10xxxxxx: in "\xc3" followed by "ab", 'a' masks to 0x40 and
    // the text is refused.
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Streams built from what a script or a cat of a binary file may send:
// menu keys, answers, line ends, control bytes, NUL, invalid UTF-8.
std::string casuale(std::mt19937 &gen) {
  // Pieces are joined at random, so a cut sequence such as "\xc3" may meet any other piece. The
  // NUL needs the counted constructor, since "\0" as a C string would be empty.
  static const std::string pezzi[] = {"c",
                                      "i",
                                      "C",
                                      "I",
                                      "x",
                                      "\n",
                                      "\r\n",
                                      "ab",
                                      "12",
                                      " ",
                                      std::string(1, '\0'),
                                      "\x1b",
                                      "\x1b[A",
                                      "\x7f",
                                      "\x07",
                                      "\xc3\xa8",
                                      "\xc3",
                                      "\xe2\x82",
                                      "\xff",
                                      "\xc2\x85",
                                      std::string(60, 'z'),
                                      "-1.5"};
  // The bounds are inclusive, hence the - 1.
  std::uniform_int_distribution<std::size_t> quale(0, std::size(pezzi) - 1);
  std::uniform_int_distribution<int> lunghezza(0, 300);
  std::string s;
  // The length is drawn once, before the pieces; 0 gives an empty stream, which must end well too.
  for (int n = lunghezza(gen); n > 0; --n)
    s += pezzi[quale(gen)];
  return s;
}

TEST(Casuale, OgniFlussoFiniscePulito) {
  // The fixed seed repeats the same streams on each run with the same standard library. One
  // generator serves all of them, so replaying stream 17 alone means drawing the 17 before it
  // first.
  std::mt19937 gen(20261215);
  for (int prova = 0; prova < 300; ++prova) {
    avvio come;
    come.ingresso = casuale(gen);
    come.limite = std::chrono::seconds(10);
    esito e = esegui(come);
    // ASSERT stops at the first bad stream, and its number is enough to find it again.
    ASSERT_FALSE(e.scaduto) << "flusso " << prova;
    ASSERT_EQ(e.stato, 0) << "flusso " << prova;
    ASSERT_EQ(e.errori, "") << "flusso " << prova;
    ASSERT_TRUE(soloinnocuo(e.uscita)) << "flusso " << prova;
    ASSERT_NE(e.uscita.rfind(finale), std::string::npos) << "flusso " << prova;
  }
}

} // namespace
