// What only a terminal shows: keys without Enter or echo, one keystroke per
// key press, typeahead kept, and the settings given back.
#include "programma.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

const char *const invitomenu = "Inserisci una scelta e premi invio : ";
const char *const invitopausa = "Premi un tasto per continuare . . . ";
const char *const pulisci = "\x1b[H\x1b[2J\x1b[3J";

// Settings a user may have made, which the program must leave as they are.
termios impostazioniutente() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOCTL | IEXTEN;
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1c;
  t.c_cc[VERASE] = 0x08;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VSUSP] = 0x1a;
  t.c_cc[VMIN] = 1;
  cfsetspeed(&t, B38400);
  return t;
}

int terminato(terminale &t) {
  for (int i = 0; i < 5; ++i) {
    int s = t.cambiamento();
    if (s == -1 || WIFEXITED(s) || WIFSIGNALED(s)) return s;
  }
  return -1;
}

TEST(Terminale, TastoSenzaInvioNeEcoEImpostazioniRestituite) {
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("x");
  // The next thing on the screen is the invalid-choice screen: no echoed key.
  ASSERT_TRUE(t.aspetta("Scelta non consentita !!"));
  const std::string atteso = std::string(pulisci) + "\r\n\r\n\t\tScelta non consentita !!";
  EXPECT_EQ(t.uscita().substr(t.uscita().find(invitomenu) + std::string(invitomenu).size(),
                              atteso.size()),
            atteso);
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("q");
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("E");
  ASSERT_TRUE(t.aspetta("Programma terminato"));
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("z");
  int stato = terminato(t);
  ASSERT_TRUE(WIFEXITED(stato));
  EXPECT_EQ(WEXITSTATUS(stato), 0);
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
  EXPECT_EQ(t.ancora(100ms).find('z'), std::string::npos);
}

// Keys that send more than one byte: each is one invalid choice, and the
// pause after it still waits for a key of its own.
struct tasto {
  const char *nome;
  const char *byte;
};

void PrintTo(const tasto &k, std::ostream *os) { *os << k.nome; }

class TastoComposto : public testing::TestWithParam<tasto> {};

TEST_P(TastoComposto, UnaSolaSceltaNonConsentita) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia(GetParam().byte);
  ASSERT_TRUE(t.aspetta("Scelta non consentita !!"));
  ASSERT_TRUE(t.aspetta(invitopausa));
  EXPECT_EQ(t.ancora(300ms), "");
  t.invia("x");
  ASSERT_TRUE(t.aspetta(invitomenu));
  EXPECT_EQ(t.ancora(150ms), "");
}

INSTANTIATE_TEST_SUITE_P(Tasti, TastoComposto,
                         testing::Values(tasto{"e_accentata", "\xc3\xa8"},
                                         tasto{"euro", "\xe2\x82\xac"},
                                         tasto{"freccia_su", "\x1b[A"}, tasto{"f1", "\x1bOP"},
                                         tasto{"f5", "\x1b[15~"},
                                         tasto{"ctrl_freccia_destra", "\x1b[1;5C"},
                                         tasto{"esc_da_solo", "\x1b"}),
                         [](const testing::TestParamInfo<tasto> &i) { return std::string(i.param.nome); });

TEST(Terminale, InvioDopoLaSceltaArrivaAllaRisposta) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("c\r");
  ASSERT_TRUE(t.aspetta("Sono stati inseriti - 0 - caratteri nella parola"));
}

// A key typed ahead with an answer is kept when the pause takes the terminal.
TEST(Terminale, TastoInAnticipoSopravvive) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("c");
  ASSERT_TRUE(t.aspetta("Inserisci una parola : "));
  t.invia("ab\rx");
  ASSERT_TRUE(t.aspetta(invitopausa));
  EXPECT_TRUE(t.aspetta(invitomenu));
}

TEST(Terminale, RispostaConEcoEModificaDiRiga) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("i");
  ASSERT_TRUE(t.aspetta("Inserisci il numero : "));
  t.invia("12x\x7f" "3\r");
  ASSERT_TRUE(t.aspetta("Sono stati inseriti - 3 - caratteri!"));
  EXPECT_EQ(t.uscita().find("non e' un numero intero"), std::string::npos);
}

TEST(Terminale, FineDatiAlMenuChiudeIlProgramma) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("\x04");
  ASSERT_TRUE(t.aspetta("Programma terminato"));
  int stato = terminato(t);
  ASSERT_TRUE(WIFEXITED(stato));
  EXPECT_EQ(WEXITSTATUS(stato), 0);
}

} // namespace
