// SPDX-License-Identifier: MIT
// Stopped, in the background and continued: nothing reaches the foreground's
// screen, the terminal goes back to the user whoever took it first, the
// user's new settings count, and the screen comes back after fg.
#include "programma.h"
#include "schermate.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string invitomenu = ultimariga(schermata("menu"));
const std::string invitopausa = schermata("pausa");

// Run as `sh -c 'timeout 1 controllodati'`: timeout puts itself and the
// program in a group of their own, which is not the terminal's foreground.
// Not even the first clear reaches the screen; the program stops there
// until timeout ends it.
TEST(Sfondo, SottoTimeoutInUnGruppoSuoNonScriveNulla) {
  const termios prima = impostazioniutente();
  opzioni come;
  come.iniziali = &prima;
  come.dove = gruppo::dellashell;
  come.involucro = {"timeout", "1"};
  terminale t(come);
  const int stato = terminato(t);
  ASSERT_TRUE(WIFEXITED(stato)) << stato;
  EXPECT_EQ(WEXITSTATUS(stato), 124);
  EXPECT_EQ(t.ancora(100ms), "");
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
}

// The shell takes the terminal back before the stop handler runs (a wrapper
// that forks stopped first and dash saw it): the terminal still has key
// mode, ours, so the user's settings go back all the same.
TEST(Lavori, CtrlZDopoCheLaShellHaRipresoIlTerminale) {
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.riprenditerminale();
  t.segnala(SIGTSTP);
  const int stato = t.cambiamento();
  ASSERT_TRUE(WIFSTOPPED(stato)) << stato;
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
  t.primopiano();
  ASSERT_TRUE(WIFCONTINUED(t.cambiamento()));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("x");
  EXPECT_TRUE(t.aspetta("Scelta non consentita !!"));
}

// Settings someone else made while we were stopped are theirs: the stop
// handler does not put the user's old ones over them.
TEST(Lavori, LeImpostazioniDiUnAltroRestano) {
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.riprenditerminale();
  termios altre = prima;
  altre.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOCTL);
  t.imposta(altre);
  t.segnala(SIGTSTP);
  ASSERT_TRUE(WIFSTOPPED(t.cambiamento()));
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), altre));
}

// The same race as dash meets it with `timeout 30 controllodati`: Ctrl-Z
// stops the wrapper at once, the shell takes the terminal back as soon as it
// sees that, and the program's handler may come later. Racy: many stops.
TEST(Lavori, CtrlZSottoUnInvolucroCheSiFerma) {
  const termios prima = impostazioniutente();
  opzioni come;
  come.iniziali = &prima;
  come.involucro = {"timeout", "30"};
  come.riprende = true;
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  for (int giro = 0; giro < 30; ++giro) {
    ASSERT_TRUE(inmodotasto(t, true)) << giro;
    t.invia("\x1a");
    ASSERT_TRUE(WIFSTOPPED(t.cambiamento())) << giro;
    ASSERT_TRUE(t.fermo()) << giro;
    ASSERT_TRUE(stesseimpostazioni(t.impostazioni(), prima)) << "giro " << giro;
    t.primopiano();
    ASSERT_TRUE(WIFCONTINUED(t.cambiamento())) << giro;
  }
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("e");
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("k");
  const int stato = terminato(t);
  ASSERT_TRUE(WIFEXITED(stato)) << stato;
  EXPECT_EQ(WEXITSTATUS(stato), 0);
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
}

// stty eof ^X while stopped: after fg, Ctrl-X ends the input at the menu,
// and Ctrl-D is a key like any other.
TEST(Ripresa, TastoDiFineCambiatoMentreEraFermo) {
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("\x1a");
  ASSERT_TRUE(WIFSTOPPED(t.cambiamento()));
  termios nuove = prima;
  nuove.c_cc[VEOF] = 0x18;
  t.imposta(nuove);
  t.primopiano();
  ASSERT_TRUE(WIFCONTINUED(t.cambiamento()));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("\x04");
  ASSERT_TRUE(t.aspetta("Scelta non consentita !!"));
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("k");
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("\x18");
  ASSERT_TRUE(t.aspetta("Programma terminato"));
  const int stato = terminato(t);
  ASSERT_TRUE(WIFEXITED(stato)) << stato;
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), nuove));
}

// After fg the screen is drawn again as it was before Ctrl-Z: the texts,
// the prompt, the answers the terminal echoed. The half-typed line that
// the stop discarded is not on it.
struct ridisegno {
  const char *nome;
  const char *tasti;  // to the screen that Ctrl-Z stops
  const char *attesa; // the text that shows it is there
  const char *ameta;  // typed, not sent, before Ctrl-Z
  const char *poi;    // a key after fg, and what it brings
  const char *risposta;
};

void PrintTo(const ridisegno &r, std::ostream *os) {
  *os << r.nome;
}

class Ridisegno : public testing::TestWithParam<ridisegno> {};

TEST_P(Ridisegno, DopoFgLoSchermoDiPrima) {
  const ridisegno &r = GetParam();
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  if (*r.tasti) {
    t.invia(r.tasti);
    ASSERT_TRUE(t.aspetta(r.attesa));
  }
  t.ancora(200ms);
  const std::string schermo = schermovisibile(t.uscita());
  t.invia(r.ameta);
  t.ancora(100ms);
  t.invia("\x1a");
  ASSERT_TRUE(WIFSTOPPED(t.cambiamento()));
  const std::size_t fermo = t.uscita().size();
  t.primopiano();
  ASSERT_TRUE(WIFCONTINUED(t.cambiamento()));
  ASSERT_TRUE(t.aspetta("\x1b[2J"));
  t.ancora(300ms);
  EXPECT_EQ(schermovisibile(t.uscita()), schermo) << "dopo fg: " << t.uscita().substr(fermo);
  t.invia(r.poi);
  EXPECT_TRUE(t.aspetta(r.risposta));
}

INSTANTIATE_TEST_SUITE_P(
    Ripresa, Ridisegno,
    testing::Values(
        ridisegno{"al_menu", "", invitomenu.c_str(), "", "x", "Scelta non consentita !!"},
        ridisegno{"alla_pausa", "x", invitopausa.c_str(), "", "k", invitomenu.c_str()},
        ridisegno{"risposta_dopo_un_rifiuto", "iabcdefghijkl\r", "Inserisci il numero : ", "12",
                  "34\r", "Sono stati inseriti - 2 - caratteri!"},
        ridisegno{"anticipo_dopo_l_invito", "c12", "Inserisci una parola : 12", "", "a\r",
                  "Sono stati inseriti - 3 - caratteri nella parola"}),
    pernome());

// Where nothing clears the screen, nothing is drawn again.
TEST(Ripresa, ConTermDumbNonScriveNulla) {
  const termios prima = impostazioniutente();
  opzioni come;
  come.iniziali = &prima;
  come.term = "dumb";
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("\x1a");
  ASSERT_TRUE(WIFSTOPPED(t.cambiamento()));
  t.primopiano();
  ASSERT_TRUE(WIFCONTINUED(t.cambiamento()));
  ASSERT_TRUE(inmodotasto(t, true));
  EXPECT_EQ(t.ancora(300ms), "");
}

// A continue that follows no stop of ours draws nothing: a storm of them
// leaves the screen alone.
TEST(Ripresa, SigcontSenzaFermataNonRidisegna) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  for (int i = 0; i < 200; ++i)
    t.segnala(SIGCONT);
  t.segnala(SIGSTOP);
  ASSERT_TRUE(WIFSTOPPED(t.cambiamento()));
  t.primopiano();
  ASSERT_TRUE(WIFCONTINUED(t.cambiamento()));
  EXPECT_EQ(t.ancora(300ms), "");
}

} // namespace
