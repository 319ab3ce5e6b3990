// What only a terminal shows: keys without Enter or echo, one keystroke per
// key press, typeahead kept, and the settings given back.
#include "programma.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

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

void PrintTo(const tasto &k, std::ostream *os) {
  *os << k.nome;
}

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

INSTANTIATE_TEST_SUITE_P(
    Tasti, TastoComposto,
    testing::Values(tasto{"e_accentata", "\xc3\xa8"}, tasto{"euro", "\xe2\x82\xac"},
                    tasto{"freccia_su", "\x1b[A"}, tasto{"f1", "\x1bOP"}, tasto{"f5", "\x1b[15~"},
                    tasto{"ctrl_freccia_destra", "\x1b[1;5C"}, tasto{"esc_da_solo", "\x1b"}),
    pernome());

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
  t.invia("12x\x7f"
          "3\r");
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

// Waits until the key mode is (or is not) on the terminal.
bool inmodotasto(const terminale &t, bool atteso) {
  for (int i = 0; i < 200; ++i) {
    const bool attivo = (t.impostazioni().c_lflag & (ICANON | ECHO)) == 0;
    if (attivo == atteso) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct interruzione {
  const char *nome;
  bool allapausa;   // else at the menu
  const char *byte; // typed; nullptr: the signal comes from outside
  int segnale;
};

void PrintTo(const interruzione &c, std::ostream *os) {
  *os << c.nome;
}

class Interruzione : public testing::TestWithParam<interruzione> {};

// The terminal is given back and the program ends by the same signal.
TEST_P(Interruzione, ImpostazioniRestituiteEStessoSegnale) {
  const interruzione &c = GetParam();
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  if (c.allapausa) {
    t.invia("x");
    ASSERT_TRUE(t.aspetta(invitopausa));
  }
  ASSERT_TRUE(inmodotasto(t, true));
  if (c.byte)
    t.invia(c.byte);
  else
    t.segnala(c.segnale);
  const int stato = terminato(t);
  ASSERT_TRUE(WIFSIGNALED(stato)) << stato;
  EXPECT_EQ(WTERMSIG(stato), c.segnale);
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
}

INSTANTIATE_TEST_SUITE_P(Segnali, Interruzione,
                         testing::Values(interruzione{"ctrl_c_al_menu", false, "\x03", SIGINT},
                                         interruzione{"ctrl_c_alla_pausa", true, "\x03", SIGINT},
                                         interruzione{"ctrl_barra_al_menu", false, "\x1c", SIGQUIT},
                                         interruzione{"sigterm_alla_pausa", true, nullptr, SIGTERM},
                                         interruzione{"sighup_al_menu", false, nullptr, SIGHUP}),
                         pernome());

TEST(Sospensione, CtrlZRestituisceIlTerminaleELaRipresaRimetteIlModoTasto) {
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("\x1a");
  int stato = t.cambiamento();
  ASSERT_TRUE(WIFSTOPPED(stato)) << stato;
  EXPECT_EQ(WSTOPSIG(stato), SIGTSTP);
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));

  t.segnala(SIGCONT);
  stato = t.cambiamento();
  ASSERT_TRUE(WIFCONTINUED(stato)) << stato;
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("x");
  EXPECT_TRUE(t.aspetta("Scelta non consentita !!"));
}

// Stopped from outside, while a shell put its own settings on the terminal.
TEST(Sospensione, SigcontDaSoloRimetteIlModoTasto) {
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.segnala(SIGSTOP);
  ASSERT_TRUE(WIFSTOPPED(t.cambiamento()));
  t.imposta(prima);
  t.segnala(SIGCONT);
  ASSERT_TRUE(WIFCONTINUED(t.cambiamento()));
  EXPECT_TRUE(inmodotasto(t, true));
}

} // namespace
