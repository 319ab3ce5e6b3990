// SPDX-License-Identifier: MIT
// What only a terminal shows: keys without Enter or echo, one keystroke per
// key press, typeahead kept, and the settings given back.
#include "programma.h"
#include "schermate.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string invitomenu = ultimariga(schermata("menu"));
const std::string invitopausa = schermata("pausa");
const char *const pulisci = "\x1b[H\x1b[2J\x1b[3J";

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

// Line editing is back once the prompt is on the screen.
TEST(Terminale, RispostaConEcoEModificaDiRiga) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("i");
  ASSERT_TRUE(t.aspetta("Inserisci il numero : "));
  ASSERT_TRUE(inmodotasto(t, false));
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
                                         interruzione{"sighup_al_menu", false, nullptr, SIGHUP},
                                         interruzione{"sigusr1_al_menu", false, nullptr, SIGUSR1},
                                         interruzione{"sigxfsz_alla_pausa", true, nullptr, SIGXFSZ},
                                         interruzione{"sigalrm_alla_pausa", true, nullptr, SIGALRM},
                                         interruzione{"tempo_reale_al_menu", false, nullptr,
                                                      SIGRTMIN + 2}),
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

// Signals sent to the program from another thread, every intervallo,
// until the end of the scope.
class tempesta {
public:
  tempesta(const terminale &t, int segnale, std::chrono::microseconds intervallo)
      : filo_([&t, segnale, intervallo, this] {
          while (!basta_) {
            t.segnala(segnale);
            std::this_thread::sleep_for(intervallo);
          }
        }) {}
  ~tempesta() {
    basta_ = true;
    filo_.join();
  }
  tempesta(const tempesta &) = delete;
  tempesta &operator=(const tempesta &) = delete;

private:
  std::atomic<bool> basta_{false};
  std::thread filo_;
};

// A continue that lands while a key read gives the terminal back must not
// put key mode back: answers are read in line mode and the settings after
// the end are those before. Racy: many key reads under the storm.
TEST(Segnali, TempestaDiSigcontNonLasciaIlModoTasto) {
  const termios prima = impostazioniutente();
  terminale t(&prima);
  ASSERT_TRUE(t.aspetta(invitomenu));
  {
    tempesta continui(t, SIGCONT, 300us);
    for (int giro = 0; giro < 400; ++giro) {
      t.invia("x");
      ASSERT_TRUE(t.aspetta(invitopausa)) << giro;
      t.invia("k");
      ASSERT_TRUE(t.aspetta(invitomenu)) << giro;
    }
  }
  t.invia("c");
  ASSERT_TRUE(t.aspetta("Inserisci una parola : "));
  ASSERT_TRUE(inmodotasto(t, false));
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
  t.invia("ab\r");
  ASSERT_TRUE(t.aspetta("Sono stati inseriti - 2 - caratteri nella parola"));
  t.invia("k");
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("e");
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("k");
  const int stato = terminato(t);
  ASSERT_TRUE(WIFEXITED(stato));
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
}

// The 50 ms after a lone ESC are a deadline that signals do not move.
TEST(Segnali, EscDaSoloPresoAncheSottoUnaTempesta) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  tempesta continui(t, SIGCONT, 5ms);
  t.invia("\x1b");
  EXPECT_TRUE(t.aspetta("Scelta non consentita !!", 1s));
}

// Started with & from a shell that leaves the terminal as it is (dash),
// under every way the parent may leave SIGTTOU and SIGTTIN: the program
// never changes the foreground's terminal. Where a background read would
// stop it, it stops before its first key read and, brought to the
// foreground, takes the settings the user has there then; where such a read
// can never succeed, it ends with a message.
struct insfondo {
  const char *nome;
  disposizione ttou;
  disposizione ttin;
};

void PrintTo(const insfondo &c, std::ostream *os) {
  *os << c.nome;
}

class InSfondo : public testing::TestWithParam<insfondo> {};

TEST_P(InSfondo, IlTerminaleDelPrimoPianoNonCambia) {
  const termios prima = impostazioniutente();
  termios utente = prima; // changed while the program waits
  utente.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  opzioni come;
  come.iniziali = &prima;
  come.dove = gruppo::sfondo;
  come.ttou = GetParam().ttou;
  come.ttin = GetParam().ttin;
  terminale t(come);
  if (GetParam().ttin != disposizione::predefinita) {
    const int stato = terminato(t);
    ASSERT_TRUE(WIFEXITED(stato)) << stato;
    EXPECT_EQ(WEXITSTATUS(stato), 1);
    // The message alone: not even the first clear went to the screen.
    EXPECT_EQ(t.ancora(100ms),
              "controllodati: il programma è in sottofondo e non può leggere dal terminale\r\n");
    EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
    return;
  }
  const int fermo = t.cambiamento();
  ASSERT_TRUE(WIFSTOPPED(fermo)) << fermo;
  EXPECT_EQ(WSTOPSIG(fermo), SIGTTIN);
  EXPECT_EQ(t.ancora(100ms), ""); // the foreground's screen and scrollback as they were
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), prima));
  t.imposta(utente);
  t.primopiano();
  ASSERT_TRUE(WIFCONTINUED(t.cambiamento()));
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("c");
  ASSERT_TRUE(t.aspetta("Inserisci una parola : "));
  ASSERT_TRUE(inmodotasto(t, false));
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), utente));
  t.invia("ab\r");
  ASSERT_TRUE(t.aspetta("Sono stati inseriti - 2 - caratteri nella parola"));
  t.invia("ke");
  ASSERT_TRUE(t.aspetta("Programma terminato"));
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("k");
  const int stato = terminato(t);
  ASSERT_TRUE(WIFEXITED(stato)) << stato;
  EXPECT_EQ(WEXITSTATUS(stato), 0);
  EXPECT_TRUE(stesseimpostazioni(t.impostazioni(), utente));
}

constexpr disposizione predefinita = disposizione::predefinita;
constexpr disposizione ignorata = disposizione::ignorata;
constexpr disposizione bloccata = disposizione::bloccata;

INSTANTIATE_TEST_SUITE_P(
    Lavori, InSfondo,
    testing::Values(insfondo{"ttou_e_ttin_predefiniti", predefinita, predefinita},
                    insfondo{"ttou_ignorato", ignorata, predefinita},
                    insfondo{"ttou_bloccato", bloccata, predefinita},
                    insfondo{"ttin_ignorato", predefinita, ignorata},
                    insfondo{"ttin_bloccato", predefinita, bloccata},
                    insfondo{"entrambi_ignorati", ignorata, ignorata},
                    insfondo{"ttou_ignorato_ttin_bloccato", ignorata, bloccata},
                    insfondo{"ttou_bloccato_ttin_ignorato", bloccata, ignorata},
                    insfondo{"entrambi_bloccati", bloccata, bloccata}),
    pernome());

// Keys typed while the screen after the menu key is held (Ctrl-S) are not
// echoed into it to be wiped by the clear: what the answer takes of them
// shows after the prompt.
struct trattenuto {
  const char *nome;
  const char *scelta;
  const char *invito;
  const char *primadelrilascio;
  const char *dopo;
  const char *resoconto;
};

void PrintTo(const trattenuto &c, std::ostream *os) {
  *os << c.nome;
}

class ScritturaTrattenuta : public testing::TestWithParam<trattenuto> {};

TEST_P(ScritturaTrattenuta, TastiMostratiDopoLInvito) {
  const trattenuto &c = GetParam();
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("\x13");
  t.invia(c.scelta);
  ASSERT_TRUE(t.fermoascrivere());
  t.invia(c.primadelrilascio);
  t.invia("\x11");
  ASSERT_TRUE(t.aspetta(std::string(c.invito) + c.primadelrilascio));
  t.invia(c.dopo);
  EXPECT_TRUE(t.aspetta(c.resoconto));
}

INSTANTIATE_TEST_SUITE_P(
    Terminale, ScritturaTrattenuta,
    testing::Values(trattenuto{"parola", "c", "Inserisci una parola : ", "ab", "1\r",
                               "Il carattere - 1 - non e' un carattere alfabetico!!\r\n\r\n"
                               "\tSono stati inseriti - 3 - caratteri nella parola"},
                    trattenuto{"numero", "i", "Inserisci il numero : ", "12", "3\r",
                               "\r\n\tSono stati inseriti - 3 - caratteri!"}),
    pernome());

// A key typed while the screen before the menu is held is the menu key, and
// nothing of it shows, even where no clear would wipe it.
TEST(ScritturaTrattenuta, TastoPrimaDelMenuNonCompare) {
  opzioni come;
  come.term = "dumb";
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("x");
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("\x13");
  t.invia("k");
  ASSERT_TRUE(t.fermoascrivere());
  t.invia("q");
  t.invia("\x11");
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(t.aspetta("Scelta non consentita !!"));
  const std::string &u = t.uscita();
  const std::size_t da = u.find(invitopausa);
  EXPECT_EQ(u.substr(da, u.find("Scelta non consentita", da) - da).find('q'), std::string::npos);
}

// A terminal window's own command: Ctrl-Z cannot stop it, and the key read
// goes on in key mode.
TEST(Lavori, CtrlZInUnGruppoOrfano) {
  const termios prima = impostazioniutente();
  opzioni come;
  come.iniziali = &prima;
  come.dove = gruppo::orfano;
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("\x1a");
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(inmodotasto(t, true));
  t.invia("x");
  ASSERT_TRUE(t.aspetta("Scelta non consentita !!", 1s));
  ASSERT_TRUE(t.aspetta(invitopausa));
  EXPECT_EQ(t.ancora(200ms), "");
}

// Keys typed with the menu key and taken by the answer are shown, controls
// in caret form, before what is typed next.
TEST(Terminale, AnticipoMostratoNellaRisposta) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("c1\x01");
  ASSERT_TRUE(t.aspetta("Inserisci una parola : 1^A"));
  t.invia("ab\r");
  ASSERT_TRUE(t.aspetta("Il carattere - 1 - non e' un carattere alfabetico!!"));
  EXPECT_TRUE(t.aspetta("Sono stati inseriti - 4 - caratteri nella parola"));
}

// Without line editing and with MIN 0 a read may return nothing: that is
// not the end of the input.
TEST(Terminale, MinZeroNonEFineDati) {
  termios crudo = impostazioniutente();
  crudo.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  crudo.c_cc[VMIN] = 0;
  crudo.c_cc[VTIME] = 0;
  terminale t(&crudo);
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("c");
  ASSERT_TRUE(t.aspetta("Inserisci una parola : "));
  EXPECT_EQ(t.ancora(300ms).find("Sono stati inseriti"), std::string::npos);
  t.invia("ab\r");
  EXPECT_TRUE(t.aspetta("Sono stati inseriti - 2 - caratteri nella parola"));
}

// A sequence whose bytes come in two reads, within the deadline.
TEST(Terminale, SequenzaInDueLetture) {
  terminale t;
  ASSERT_TRUE(t.aspetta(invitomenu));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia("\x1b[1;");
  std::this_thread::sleep_for(15ms);
  t.invia("5C");
  ASSERT_TRUE(t.aspetta(invitopausa));
  EXPECT_EQ(t.ancora(300ms), "");
}

// Keys that a terminal's own description names, at a pause: the whole key
// closes the pause and nothing of it reaches the menu.
struct tastoditerminale {
  const char *nome;
  const char *term;
  const char *byte;
};

void PrintTo(const tastoditerminale &k, std::ostream *os) {
  *os << k.nome;
}

class TastoDelTerminale : public testing::TestWithParam<tastoditerminale> {};

TEST_P(TastoDelTerminale, AllaPausaPoiIlMenu) {
  opzioni come;
  come.term = GetParam().term;
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  t.invia("x");
  ASSERT_TRUE(t.aspetta(invitopausa));
  ASSERT_TRUE(inmodotasto(t, true));
  t.invia(GetParam().byte);
  ASSERT_TRUE(t.aspetta(invitomenu));
  EXPECT_EQ(t.ancora(300ms), "");
}

INSTANTIATE_TEST_SUITE_P(
    Tasti, TastoDelTerminale,
    testing::Values(tastoditerminale{"linux_f5", "linux", "\x1b[[E"},
                    tastoditerminale{"linux_f3", "linux", "\x1b[[C"},
                    tastoditerminale{"xterm_alt_e", "xterm-256color",
                                     "\x1b"
                                     "e"},
                    tastoditerminale{"xterm_alt_freccia", "xterm-256color", "\x1b\x1b[A"},
                    tastoditerminale{"gnome_maiusc_f1", "xterm-256color", "\x1bO1;2P"},
                    tastoditerminale{"ctrl_freccia_ss3", "xterm-256color", "\x1bO5C"},
                    tastoditerminale{"csi_8_bit", "xterm-256color",
                                     "\x9b"
                                     "E"}),
    pernome());

// The clear sequence, as the system's clear command writes it for TERM.
std::string pulizia(const char *term) {
  const std::string comando = std::string("TERM=") + term + " clear";
  FILE *f = ::popen(comando.c_str(), "r");
  std::string s;
  if (f == nullptr) return s;
  char blocco[256];
  std::size_t n = 0;
  while ((n = std::fread(blocco, 1, sizeof blocco, f)) > 0)
    s.append(blocco, n);
  ::pclose(f);
  return s;
}

class Pulizia : public testing::TestWithParam<const char *> {};

TEST_P(Pulizia, ComeIlComandoClear) {
  opzioni come;
  come.term = GetParam();
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  const std::string &uscita = t.uscita();
  const std::string attesa = pulizia(GetParam());
  EXPECT_EQ(uscita.substr(0, uscita.find('\r')), attesa);
  t.invia("x");
  ASSERT_TRUE(t.aspetta(invitopausa));
  t.invia("e");
  ASSERT_TRUE(t.aspetta(invitomenu));
  if (attesa.empty()) {
    EXPECT_EQ(t.uscita().find('\x1b'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminali, Pulizia,
                         testing::Values("xterm-256color", "linux", "vt100", "screen", "dumb"),
                         [](const testing::TestParamInfo<const char *> &i) {
                           std::string nome = i.param;
                           for (char &c : nome)
                             if (c == '-') c = '_';
                           return nome;
                         });

TEST(Pulizia, SenzaTermLaSequenzaComune) {
  opzioni come;
  come.term = nullptr;
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  EXPECT_EQ(t.uscita().rfind(pulisci, 0), 0U);
}

// A compiled description of xterm-256color with one byte changed: the
// name of its first extended string points past the names' table, so the
// library reads that name as null.
std::string descrizioneguasta() {
  std::string voce;
  for (const char *cartella : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::ifstream f(std::string(cartella) + "/x/xterm-256color", std::ios::binary);
    if (f) {
      voce.assign(std::istreambuf_iterator<char>(f), {});
      break;
    }
  }
  if (voce.size() < 12) return {};
  auto corto = [&voce](std::size_t dove) {
    return static_cast<int>(static_cast<unsigned char>(voce[dove]) |
                            static_cast<unsigned char>(voce[dove + 1]) << 8);
  };
  auto pari = [](std::size_t n) { return n + (n & 1); };
  // The header, then names, booleans, numbers (2 or 4 bytes), strings.
  const std::size_t numero = corto(0) == 01036 ? 4 : 2;
  std::size_t dove = pari(12 + static_cast<std::size_t>(corto(2) + corto(4)));
  dove = pari(dove + static_cast<std::size_t>(corto(6)) * numero +
              static_cast<std::size_t>(corto(8)) * 2 + static_cast<std::size_t>(corto(10)));
  if (dove + 10 > voce.size()) return {};
  // The extended part: counts, booleans, numbers, string offsets, name offsets.
  const auto booleani = static_cast<std::size_t>(corto(dove));
  const auto numeri = static_cast<std::size_t>(corto(dove + 2));
  const auto stringhe = static_cast<std::size_t>(corto(dove + 4));
  if (stringhe == 0) return {};
  const std::size_t nomi = pari(dove + 10 + booleani) + numeri * numero + stringhe * 2;
  const std::size_t guasto = nomi + (booleani + numeri) * 2 + 1;
  if (guasto >= voce.size()) return {};
  voce[guasto] = '\x7f';
  return voce;
}

// A damaged description never stops the program: the clear sequence comes
// from it all the same.
TEST(Pulizia, DescrizioneGuastaNonFermaIlProgramma) {
  const std::string voce = descrizioneguasta();
  ASSERT_FALSE(voce.empty()) << "manca la descrizione compilata di xterm-256color";
  const cartellaprovvisoria provvisoria("terminfo");
  const std::string &cartella = provvisoria.percorso();
  ::mkdir((cartella + "/x").c_str(), 0700);
  std::ofstream(cartella + "/x/xterm-256color", std::ios::binary) << voce;
  opzioni come;
  come.ambiente = {{"TERMINFO", cartella}};
  terminale t(come);
  ASSERT_TRUE(t.aspetta(invitomenu));
  EXPECT_EQ(t.uscita().rfind(pulisci, 0), 0U);
  t.invia("e");
  ASSERT_TRUE(t.aspetta("Programma terminato"));
  t.invia("x");
  const int fine = terminato(t);
  EXPECT_TRUE(WIFEXITED(fine) && WEXITSTATUS(fine) == 0) << fine;
}

} // namespace
