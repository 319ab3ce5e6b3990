// SPDX-License-Identifier: MIT
// The console's shared logic on a fake platform, in-process: keys and lines
// from one input buffer, the line's limit, read-ahead across a key read and
// a line read, echo, the end of the data, errors and hang-ups, the screen
// drawn again after a continue, and the checks' refusal of a long answer.
#include "checks.h"
#include "comune.h"
#include "finta.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pezzi = std::vector<pezzo>;

void carica(piattaformafinta &p, const pezzi &ingresso) {
  p.ingresso.assign(ingresso.begin(), ingresso.end());
}

// ---- keys ---------------------------------------------------------------------

struct casotasti {
  const char *nome;
  bool terminale;
  pezzi ingresso;
  std::vector<int> attesi; // the keys read, one read each
};

void PrintTo(const casotasti &c, std::ostream *os) {
  *os << c.nome;
}

class Tasti : public testing::TestWithParam<casotasti> {};

TEST_P(Tasti, UnTastoPerLettura) {
  const casotasti &k = GetParam();
  consolefinta f(k.terminale);
  f.p.tasti.fine = 0x04;
  carica(f.p, k.ingresso);
  std::vector<int> letti;
  for (std::size_t i = 0; i < k.attesi.size(); ++i)
    letti.push_back(f.c->leggitasto());
  EXPECT_EQ(letti, k.attesi);
  // Through a pipe the terminal's mode is never touched.
  if (!k.terminale) {
    EXPECT_EQ(f.p.trascrizione, "");
  }
}

constexpr int fine = finedati;
constexpr int composto = tastocomposto;

INSTANTIATE_TEST_SUITE_P(
    Console, Tasti,
    testing::Values(
        casotasti{"tubo_byte_per_byte", false, {subito("ab")}, {'a', 'b', fine, fine}},
        casotasti{"tubo_utf8_un_tasto", false, {subito("\xc3\xa9x")}, {composto, 'x'}},
        casotasti{"tubo_byte_malformato", false, {subito("\xff\xc3")}, {0xff, 0xc3, fine}},
        casotasti{"tubo_nessuna_sequenza", false, {subito("\x1b[A")}, {0x1b, '[', 'A'}},
        casotasti{"tubo_fine_non_e_un_tasto", false, {subito("\x04")}, {0x04, fine}},
        casotasti{"terminale_freccia", true, {subito("\x1b[Ax")}, {composto, 'x'}},
        casotasti{"terminale_freccia_in_due_pezzi",
                  true,
                  {subito("\x1b"), subito("[A")},
                  {composto, fine}},
        casotasti{"terminale_esc_da_solo", true, {subito("\x1b"), dopo("[A")}, {0x1b, '[', 'A'}},
        casotasti{
            "terminale_tasto_di_fine_chiude", true, {subito("\x04x"), subito("y")}, {fine, fine}},
        casotasti{
            "terminale_utf8_spezzato_in_tempo", true, {subito("\xc3"), subito("\xa9")}, {composto}},
        casotasti{
            "terminale_utf8_spezzato_tardi", true, {subito("\xc3"), dopo("\xa9")}, {0xc3, 0xa9}},
        casotasti{"fine_dei_dati", true, {}, {fine, fine}}),
    [](const testing::TestParamInfo<casotasti> &i) { return std::string(i.param.nome); });

// A console that hands over whole key presses is asked only when nothing
// was read ahead.
TEST(Tasti, DirettiSoloSenzaAnticipo) {
  consolefinta f(true);
  f.p.diretti = {composto, 'i'};
  EXPECT_EQ(f.c->leggitasto(), composto);
  EXPECT_EQ(f.c->leggitasto(), 'i');
  EXPECT_TRUE(f.p.diretti.empty());
}

// ---- lines --------------------------------------------------------------------

struct casoriga {
  const char *nome;
  pezzi ingresso;
  std::size_t massimo;
  std::vector<std::string> righe;                          // as stored, one read each
  std::vector<std::pair<std::size_t, std::size_t>> misure; // stored, whole line
};

void PrintTo(const casoriga &c, std::ostream *os) {
  *os << c.nome;
}

class Righe : public testing::TestWithParam<casoriga> {};

TEST_P(Righe, MemorizzateEntroIlMassimo) {
  const casoriga &r = GetParam();
  consolefinta f(false);
  carica(f.p, r.ingresso);
  std::vector<std::string> lette;
  std::vector<std::pair<std::size_t, std::size_t>> misure;
  for (std::size_t i = 0; i < r.righe.size(); ++i) {
    std::vector<char> buffer(r.massimo + 2, '#');
    const std::size_t n = f.c->leggiriga(buffer.data(), r.massimo, 7);
    ASSERT_LE(n, r.massimo);
    EXPECT_EQ(buffer[n], '\0');
    EXPECT_EQ(buffer[r.massimo + 1], '#') << "scritto oltre il buffer";
    lette.emplace_back(buffer.data(), n);
    misure.push_back(f.p.righe.back().second);
    EXPECT_EQ(f.p.righe.back().first.capienza, r.massimo + 1);
    EXPECT_EQ(f.p.righe.back().first.limite, 7U);
  }
  EXPECT_EQ(lette, r.righe);
  EXPECT_EQ(misure, r.misure);
  EXPECT_EQ(f.p.inlettura.size(), r.righe.size());
}

using m = std::pair<std::size_t, std::size_t>;

INSTANTIATE_TEST_SUITE_P(
    Console, Righe,
    testing::Values(
        casoriga{"una_riga", {subito("abc\n")}, 5, {"abc"}, {m{3, 3}}},
        casoriga{"riga_vuota", {subito("\nx\n")}, 5, {"", "x"}, {m{0, 0}, m{1, 1}}},
        casoriga{"cr_lf_di_windows", {subito("abc\r\n")}, 5, {"abc"}, {m{3, 3}}},
        casoriga{"esattamente_il_massimo",
                 {subito("abcde\nf\n")},
                 5,
                 {"abcde", "f"},
                 {m{5, 5}, m{1, 1}}},
        casoriga{"oltre_il_massimo_scartato",
                 {subito("abcdefgh\nxy\n")},
                 5,
                 {"abcde", "xy"},
                 {m{5, 8}, m{2, 2}}},
        casoriga{"cr_oltre_il_massimo",
                 {subito("abcdef\r\nx\n")},
                 5,
                 {"abcde", "x"},
                 {m{5, 6}, m{1, 1}}},
        casoriga{"cr_al_massimo", {subito("abcd\r\n")}, 5, {"abcd"}, {m{4, 4}}},
        casoriga{"in_piu_pezzi",
                 {subito("ab"), dopo("c"), subito("d\ne\n")},
                 5,
                 {"abcd", "e"},
                 {m{4, 4}, m{1, 1}}},
        casoriga{"byte_nul_contato",
                 {subito(std::string("a\0b\n", 4))},
                 5,
                 {std::string("a\0b", 3)},
                 {m{3, 3}}},
        casoriga{
            "fine_a_meta_riga", {subito("ab")}, 5, {"ab", "", ""}, {m{2, 2}, m{0, 0}, m{0, 0}}},
        casoriga{"oltre_il_buffer_d_ingresso",
                 {subito(std::string(70000, 'a') + "\nz\n")},
                 49,
                 {std::string(49, 'a'), "z"},
                 {m{49, 70000}, m{1, 1}}}),
    [](const testing::TestParamInfo<casoriga> &i) { return std::string(i.param.nome); });

// ---- read-ahead and echo --------------------------------------------------------

struct casoanticipo {
  const char *nome;
  bool terminale;
  bool eco;
  pezzi ingresso;
  int tasto;                // the menu's key
  std::string riga;         // the answer read after it
  std::string trascrizione; // around "M" (the menu) and "P" (the prompt)
};

void PrintTo(const casoanticipo &c, std::ostream *os) {
  *os << c.nome;
}

class Anticipo : public testing::TestWithParam<casoanticipo> {};

TEST_P(Anticipo, TastoPoiRiga) {
  const casoanticipo &a = GetParam();
  consolefinta f(a.terminale);
  f.p.eco = a.eco;
  carica(f.p, a.ingresso);
  f.c->scrivi("M");
  EXPECT_EQ(f.c->leggitasto(), a.tasto);
  f.c->scrivi("P");
  char buffer[50];
  const std::size_t n = f.c->leggiriga(buffer, 49, 10);
  EXPECT_EQ(std::string(buffer, n), a.riga);
  f.c->chiudi();
  EXPECT_EQ(f.p.trascrizione, a.trascrizione);
}

INSTANTIATE_TEST_SUITE_P(
    Console, Anticipo,
    testing::Values(
        // Through a pipe nothing is echoed: a script's transcript holds
        // only the program's texts.
        casoanticipo{"tubo", false, false, {subito("c12\n")}, 'c', "12", "MP[chiuso]"},
        // Typed at once after the key, unechoed by the terminal: shown
        // after the prompt, once echo is back.
        casoanticipo{"terminale_anticipo_mostrato",
                     true,
                     true,
                     {subito("c"), subito("12"), dopo("3\n")},
                     'c',
                     "123",
                     "[tasto]MP[riga]12[chiuso]"},
        // Read with the key, in the same piece.
        casoanticipo{"terminale_stesso_pezzo",
                     true,
                     true,
                     {subito("c12\n")},
                     'c',
                     "12",
                     "[tasto]MP[riga]12\n[chiuso]"},
        // Never in a form that acts on the terminal.
        casoanticipo{"terminale_anticipo_sicuro",
                     true,
                     true,
                     {subito("c"), subito("\x1b[31m\xc2\x9b\t"), dopo("\n")},
                     'c',
                     "\x1b[31m\xc2\x9b\t",
                     "[tasto]MP[riga]^[[31m\\xc2\\x9b\t[chiuso]"},
        // The user turned echo off: nothing is shown for them.
        casoanticipo{"terminale_senza_eco",
                     true,
                     false,
                     {subito("c"), subito("12"), dopo("\n")},
                     'c',
                     "12",
                     "[tasto]MP[riga][chiuso]"},
        // Typed once echo was back: the terminal showed it, not the program.
        casoanticipo{"terminale_dopo_l_invito",
                     true,
                     true,
                     {subito("c"), dopo("12\n")},
                     'c',
                     "12",
                     "[tasto]MP[riga][chiuso]"}),
    [](const testing::TestParamInfo<casoanticipo> &i) { return std::string(i.param.nome); });

// ---- the screen drawn again ----------------------------------------------------

// After a continue the screen since the last clear comes back: what went out
// and what the terminal echoed, safely; not what was being written when the
// continue came, which follows.
TEST(Ridisegno, DuranteUnaLetturaConLaRispostaEchiata) {
  consolefinta f(true);
  carica(f.p, {subito("c"), dopo("a\x1b\n"), ridisegno(), subito("k")});
  f.c->scrivi("vecchio");
  f.c->puliscischermo();
  f.c->scrivi("M");
  ASSERT_EQ(f.c->leggitasto(), 'c');
  f.c->scrivi("P");
  char buffer[50];
  ASSERT_EQ(f.c->leggiriga(buffer, 49, 10), 2U);
  f.c->scrivi("R");
  ASSERT_EQ(f.c->leggitasto(), 'k');
  EXPECT_EQ(f.p.trascrizione, "vecchio[pulisci][tasto]MP[riga][tasto]R[pulisci]MPa^[\nR");
}

TEST(Ridisegno, DuranteUnaScritturaSenzaCioCheScriveva) {
  consolefinta f(true);
  f.p.guasti = {{"B", {esito::ridisegno}}};
  f.c->puliscischermo();
  f.c->scrivi("A");
  f.c->chiudi();
  f.c->scrivi("B");
  f.c->chiudi();
  EXPECT_EQ(f.p.trascrizione, "[pulisci]A[chiuso][pulisci]AB[chiuso]");
}

// Two continues in a row, the second while the first redraw is written:
// drawn again from the start, once.
TEST(Ridisegno, DueRipreseDiSeguito) {
  consolefinta f(true);
  f.p.guasti = {{"B", {esito::ridisegno}}, {"A", {esito::ridisegno}}};
  f.c->scrivi("A");
  f.c->chiudi();
  f.c->scrivi("B");
  f.c->chiudi();
  EXPECT_EQ(f.p.trascrizione, "A[chiuso][pulisci][pulisci]AB[chiuso]");
}

// Where the platform cannot draw it again, nothing of the screen is kept.
TEST(Ridisegno, NonTenutoDoveNonSiRidisegna) {
  consolefinta f(false);
  f.p.come.terminaleuscita = true;
  f.c = std::make_unique<console>(f.p);
  f.c->avvia();
  carica(f.p, {ridisegno(), subito("x")});
  f.c->scrivi("A");
  EXPECT_EQ(f.c->leggitasto(), 'x');
  EXPECT_EQ(f.p.trascrizione, "A[pulisci]");
}

// ---- errors and hang-ups ------------------------------------------------------

struct casoguasto {
  const char *nome;
  pezzi ingresso;
  std::deque<std::pair<std::string, risultato>> guasti;
  risultato chiusura;
  std::string trascrizione;
  finita attesa;
};

void PrintTo(const casoguasto &c, std::ostream *os) {
  *os << c.nome;
}

class Guasti : public testing::TestWithParam<casoguasto> {};

// An error ends the program with one message and status 1, after what was
// already written; a hang-up ends it with nothing more written.
TEST_P(Guasti, FinisceConUnMessaggio) {
  const casoguasto &g = GetParam();
  consolefinta f(true);
  carica(f.p, g.ingresso);
  f.p.guasti = g.guasti;
  f.p.chiusura = g.chiusura;
  try {
    f.c->scrivi("A");
    f.c->leggitasto();
    f.c->scrivi("B");
    f.c->chiudi();
    FAIL() << "non è finito";
  } catch (const finita &e) {
    EXPECT_EQ(e.messaggio, g.attesa.messaggio);
    EXPECT_EQ(e.stato, g.attesa.stato);
    EXPECT_EQ(e.riattacco, g.attesa.riattacco);
  }
  EXPECT_EQ(f.p.trascrizione, g.trascrizione);
}

std::string messaggio(const char *cosa, int numero) {
  return std::string("controllodati: ") + cosa + ": " + std::strerror(numero) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Console, Guasti,
    testing::Values(casoguasto{"lettura",
                               {erroredilettura(EIO)},
                               {},
                               {},
                               "[tasto]A[termina]",
                               {messaggio("errore di lettura", EIO), 1, false}},
                    casoguasto{"scrittura",
                               {subito("x")},
                               {{"B", {esito::errore, 0, ENOSPC}}},
                               {},
                               "[tasto]A[termina]",
                               {messaggio("errore di scrittura", ENOSPC), 1, false}},
                    casoguasto{"chiusura",
                               {subito("x")},
                               {},
                               {esito::errore, 0, EIO},
                               "[tasto]AB[riga][chiuso][termina]",
                               {messaggio("errore di scrittura", EIO), 1, false}},
                    casoguasto{
                        "riattacco_in_lettura", {riattacco()}, {}, {}, "[tasto]A", {{}, 0, true}},
                    casoguasto{"riattacco_in_scrittura",
                               {subito("x")},
                               {{"B", {esito::riattacco}}},
                               {},
                               "[tasto]A",
                               {{}, 0, true}}),
    [](const testing::TestParamInfo<casoguasto> &i) { return std::string(i.param.nome); });

// ---- characters ---------------------------------------------------------------

// The bytes grouped into characters as they are shown: the table that the
// web page's memory panel is tested against too.
TEST(Caratteri, RaggruppatiComeNellaTabella) {
  std::ifstream tabella(CARATTERI);
  ASSERT_TRUE(tabella) << CARATTERI;
  consolefinta f(false);
  std::size_t righe = 0;
  for (std::string riga; std::getline(tabella, riga);) {
    if (riga.empty() || riga[0] == '#') continue;
    std::istringstream campi(riga);
    std::string nome;
    campi >> nome;
    std::vector<std::string> attesi(1);
    std::string byte;
    for (std::string parola; campi >> parola;) {
      if (parola == "|") {
        attesi.emplace_back();
        continue;
      }
      const char b = static_cast<char>(std::stoi(parola, nullptr, 16));
      byte += b;
      attesi.back() += b;
    }
    std::vector<std::string> visti;
    for (std::size_t i = 0; i < byte.size();) {
      const std::size_t n = f.c->scrivicarattere(byte.data() + i, byte.size() - i);
      ASSERT_GT(n, 0U) << nome;
      visti.push_back(byte.substr(i, n));
      i += n;
    }
    EXPECT_EQ(visti, attesi) << nome;
    ++righe;
  }
  EXPECT_GT(righe, 20U);
}

// ---- the checks, over the console -----------------------------------------------

// An answer over the limit is refused, with the warning and the prompt
// again, until one within it comes; the page hears of the field each time.
TEST(Controlli, RispostaLungaRifiutataFinoAUnaGiusta) {
  consolefinta f(false);
  usaconsole(f.c.get());
  carica(f.p, {subito("abcdefghijk\nabcdefghijklmnop\nabcdefghij\nk")});
  risposta parola{};
  controllocaratteri(parola, 10);
  EXPECT_EQ(std::string(parola.testo, parola.lunghezza), "abcdefghij");
  f.c->chiudi();
  const std::string &t = f.p.trascrizione;
  const std::string avviso = "Attenzione,il numero massimo";
  std::size_t avvisi = 0;
  for (std::size_t da = t.find(avviso); da != std::string::npos; da = t.find(avviso, da + 1))
    ++avvisi;
  EXPECT_EQ(avvisi, 2U);
  EXPECT_NE(t.find("Sono stati inseriti - 10 - caratteri nella parola"), std::string::npos);
  ASSERT_EQ(f.p.inlettura.size(), 3U);
  for (const campo &c : f.p.inlettura) {
    EXPECT_EQ(c.capienza, dimensionerisposta);
    EXPECT_EQ(c.limite, 10U);
  }
  EXPECT_EQ(f.p.righe[1].second, m(16, 16));
  usaconsole(nullptr);
}

// The platform hears what of the answer the console already holds: keys
// typed ahead after the menu's choice, up to a line end.
TEST(Controlli, AnticipoDettoAllaPiattaforma) {
  for (const auto &[ingresso, atteso] : std::vector<std::pair<std::string, std::string>>{
           {"cab", "ab"}, {"cab\ncd\n", "ab"}, {"c", ""}}) {
    consolefinta f(true);
    carica(f.p, {subito(ingresso), dopo("\n")});
    ASSERT_EQ(f.c->leggitasto(), 'c');
    char buffer[50];
    f.c->leggiriga(buffer, 49, 10);
    EXPECT_EQ(f.p.anticipi, std::vector<std::string>{atteso}) << ingresso;
  }
}

} // namespace
