// SPDX-License-Identifier: MIT
// Piped sessions: the bytes a script sends and every byte it must get back.
#include "programma.h"
#include "schermate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These texts are read while the globals are initialised, before main: a missing file or an
// unknown name throws there and ends the test program before any test runs. Their order matters
// too, since later ones are built from earlier ones.
const std::string menu = schermata("menu");
// In a piped session the pause is followed by a newline, which is not part of the screen's own
// text.
const std::string pausa = schermata("pausa") + "\n";
// The closing screen has a pause of its own, so each full session ends with these bytes, whether
// by the E key or by the end of the input.
const std::string fine = schermata("fine") + pausa;
const std::string nonconsentita = schermata("nonconsentita") + pausa;

// Title and prompt are kept apart because a refused answer repeats only the notice and the prompt,
// not the title.
const std::string parola = schermata("parola");
const std::string invitoparola = schermata("invitoparola");
const std::string avvisoparola = schermata("avvisoparola");

const std::string numero = schermata("numero");
const std::string invitonumero = schermata("invitonumero");
const std::string avvisonumero = schermata("avvisonumero");

// The word check's report: the shown offending character, if any, and the count.
std::string esitoparola(const std::string &mostrato, int quanti) {
  std::string s;
  // An empty mostrato means that no character offended, and the message is left out altogether.
  // mostrato is the form shown on the screen, such as ^[ for ESC, not the raw byte.
  if (!mostrato.empty()) s = schermata("carattereparola", mostrato);
  // quanti counts bytes, not letters: caff followed by a two-byte accented letter is 6.
  return s + schermata("conteggioparola", std::to_string(quanti)) + pausa;
}

// The number check's report: one message for each shown character, then the count.
std::string esitonumero(std::initializer_list<std::string> mostrati, int quanti) {
  std::string s;
  for (const auto &m : mostrati)
    s += schermata("caratterenumero", m);
  // With an empty list only the count remains. The same character twice gives two messages, so the
  // list must repeat it.
  return s + schermata("conteggionumero", std::to_string(quanti)) + pausa;
}

// One session: ingresso is everything the program can read, atteso all it must write. Both are
// std::string so that they may hold a NUL byte.
struct caso {
  const char *nome;
  std::string ingresso;
  std::string atteso;
};

// GoogleTest finds this by its signature and prints the case's name when a test fails, rather than
// the whole transcript.
void PrintTo(const caso &c, std::ostream *os) {
  *os << c.nome;
}

// One fixture serves the three suites below; they differ only in their cases.
class Trascrizione : public testing::TestWithParam<caso> {};

TEST_P(Trascrizione, UscitaByte) {
  const caso &c = GetParam();
  esito e = esegui(c.ingresso);
  // The whole output is compared, so an extra screen, a missing newline or an echoed key fails the
  // case. Status 0 and an empty error stream are required even where the input stops halfway.
  EXPECT_EQ(e.uscita, c.atteso);
  EXPECT_EQ(e.stato, 0);
  EXPECT_EQ(e.errori, "");
}

// Well over the ten characters an answer may have; used with both LF and CRLF line ends.
const std::string lunga49(49, 'a');

// Keys alternate between menu and pause. In "1k k" the 1 is refused, k closes the pause, the space
// is refused, the second k closes that pause, and the end of the input at the menu brings the
// closing screen. A valid UTF-8 character is one key, but the three bytes of a truncated one are
// three: the first is refused, the second closes the pause, the third is refused, and the end of
// the input closes the last pause.
INSTANTIATE_TEST_SUITE_P(
    Menu, Trascrizione,
    testing::Values(
        caso{"nessun_ingresso", "", menu + fine}, caso{"e_minuscola", "e", menu + fine},
        caso{"e_maiuscola_attende_il_tasto", "Ex", menu + fine},
        caso{"tasto_sconosciuto", "xk", menu + nonconsentita + menu + fine},
        caso{"invio_al_menu", "\n\n", menu + nonconsentita + menu + fine},
        caso{"cifra_e_spazio", "1k k", menu + nonconsentita + menu + nonconsentita + menu + fine},
        caso{"lettera_accentata_un_solo_tasto", "\xc3\xa8k", menu + nonconsentita + menu + fine},
        caso{"utf8_non_valido_byte_per_byte", "\xc3(", menu + nonconsentita + menu + fine},
        caso{"fine_dati_nella_pausa", "x", menu + nonconsentita + menu + fine},
        caso{"utf8_troncato_alla_fine_ogni_byte_un_tasto", "\xf0\x9f\x98",
             menu + nonconsentita + menu + nonconsentita + menu + fine}),
    pernome());

// The first byte is the menu key, and the k after the answer closes the pause. In "cab1c2\nk" the
// answer is ab1c2: count 5, and only the 1 is reported although the 2 offends as well. Ten
// characters pass, eleven are refused, and a line of 200000 still gets a single notice. A CR
// counts unless an LF follows it, so ten letters and CRLF are accepted. The NUL case gives its
// length, 6, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Parola, Trascrizione,
    testing::Values(
        caso{"solo_lettere", "cCiaO\nk",
             menu + parola + invitoparola + esitoparola("", 4) + menu + fine},
        caso{"maiuscola_al_menu", "CAbCd\nk",
             menu + parola + invitoparola + esitoparola("", 4) + menu + fine},
        caso{"solo_il_primo_non_alfabetico", "cab1c2\nk",
             menu + parola + invitoparola + esitoparola("1", 5) + menu + fine},
        caso{"spazio", "cab cd\nk",
             menu + parola + invitoparola + esitoparola(" ", 5) + menu + fine},
        caso{"maiuscole_abbassate_prima", "cAB.\nk",
             menu + parola + invitoparola + esitoparola(".", 3) + menu + fine},
        caso{"vuota", "c\nk", menu + parola + invitoparola + esitoparola("", 0) + menu + fine},
        caso{"dieci_accettata", "cabcdefghij\nk",
             menu + parola + invitoparola + esitoparola("", 10) + menu + fine},
        caso{"undici_rifiutata_poi_accettata", "cabcdefghijk\nabc\nk",
             menu + parola + invitoparola + avvisoparola + invitoparola + esitoparola("", 3) +
                 menu + fine},
        caso{"quarantanove_con_fine_riga", "c" + lunga49 + "\nab\nk",
             menu + parola + invitoparola + avvisoparola + invitoparola + esitoparola("", 2) +
                 menu + fine},
        caso{"riga_molto_lunga_un_solo_avviso", "c" + std::string(200000, 'z') + "\nab\nk",
             menu + parola + invitoparola + avvisoparola + invitoparola + esitoparola("", 2) +
                 menu + fine},
        caso{"lettera_accentata_intera", "ccaff\xc3\xa8\nk",
             menu + parola + invitoparola + esitoparola("\xc3\xa8", 6) + menu + fine},
        caso{"controllo_in_notazione_caret", "ca\x1b[2Jb\nk",
             menu + parola + invitoparola + esitoparola("^[", 6) + menu + fine},
        caso{"nul_conta_e_si_vede", std::string("ca\0b\nk", 6),
             menu + parola + invitoparola + esitoparola("^@", 3) + menu + fine},
        caso{"byte_isolato_in_esadecimale", "ca\xff\nk",
             menu + parola + invitoparola + esitoparola("\\xff", 2) + menu + fine},
        caso{"due_volte_stesso_buffer", "cabcdef\nkcab\nk",
             menu + parola + invitoparola + esitoparola("", 6) + menu + parola + invitoparola +
                 esitoparola("", 2) + menu + fine},
        caso{"crlf_dieci_accettata", "cabcdefghij\r\nk",
             menu + parola + invitoparola + esitoparola("", 10) + menu + fine},
        caso{"crlf_riga_vuota", "c\r\nk",
             menu + parola + invitoparola + esitoparola("", 0) + menu + fine},
        caso{"cr_in_mezzo_resta_un_carattere", "ca\rb\r\nk",
             menu + parola + invitoparola + esitoparola("^M", 3) + menu + fine},
        caso{"cr_senza_lf_resta_un_carattere", "cab\r",
             menu + parola + invitoparola + esitoparola("^M", 3) + menu + fine},
        caso{"crlf_dopo_quarantanove", "c" + lunga49 + "\r\nab\r\nk",
             menu + parola + invitoparola + avvisoparola + invitoparola + esitoparola("", 2) +
                 menu + fine},
        caso{"fine_dati_nella_risposta", "cab",
             menu + parola + invitoparola + esitoparola("", 2) + menu + fine}),
    pernome());

// Unlike the word check, each offending character gets its message, in order and in the case
// typed: 1AA2 reports A twice and counts 4. The euro sign is one message but three bytes, so with
// the 1 the count is 4; its literal is split because the hex escape would otherwise swallow that
// 1. A C1 control is reported byte by byte, two messages for a count of 2.
INSTANTIATE_TEST_SUITE_P(
    Numero, Trascrizione,
    testing::Values(
        caso{"solo_cifre_con_zero", "i0123\nk",
             menu + numero + invitonumero + esitonumero({}, 4) + menu + fine},
        caso{"ogni_lettera_in_ordine", "Iabc\nk",
             menu + numero + invitonumero + esitonumero({"a", "b", "c"}, 3) + menu + fine},
        caso{"ripetuti_e_maiuscole_come_scritte", "i1AA2\nk",
             menu + numero + invitonumero + esitonumero({"A", "A"}, 4) + menu + fine},
        caso{"segno_e_punto", "i-1.5\nk",
             menu + numero + invitonumero + esitonumero({"-", "."}, 4) + menu + fine},
        caso{"spazio", "i12 3\nk",
             menu + numero + invitonumero + esitonumero({" "}, 4) + menu + fine},
        caso{"vuota", "i\nk", menu + numero + invitonumero + esitonumero({}, 0) + menu + fine},
        caso{"undici_rifiutata", "i12345678901\n123\nk",
             menu + numero + invitonumero + avvisonumero + invitonumero + esitonumero({}, 3) +
                 menu + fine},
        caso{"carattere_multibyte_un_messaggio",
             "i\xe2\x82\xac"
             "1\nk",
             menu + numero + invitonumero + esitonumero({"\xe2\x82\xac"}, 4) + menu + fine},
        caso{"controllo_c1_byte_per_byte", "i\xc2\x85\nk",
             menu + numero + invitonumero + esitonumero({"\\xc2", "\\x85"}, 2) + menu + fine},
        caso{"canc_e_tab", "i\x7f\t\nk",
             menu + numero + invitonumero + esitonumero({"^?", "^I"}, 2) + menu + fine}),
    pernome());

// One command line with its complete answer. In uscita an empty string is not the same as nullptr:
// it demands that nothing reach standard output.
struct riga {
  const char *nome;
  std::vector<std::string> argomenti;
  const char *uscita; // nullptr: anything but empty
  std::string errori;
  int stato;
};

// The name alone: uscita may be null, and a null pointer must not be streamed.
void PrintTo(const riga &r, std::ostream *os) {
  *os << r.nome;
}

class RigaDiComando : public testing::TestWithParam<riga> {};

// Answered without the menu and without reading a byte of input.
TEST_P(RigaDiComando, RispostaSenzaMenu) {
  const riga &r = GetParam();
  avvio come;
  come.argomenti = r.argomenti;
  // If it were read, this input would drive a whole session: the word check on "ab", a key for the
  // pause, then e to end.
  come.ingresso = "cab\nke";
  esito e = esegui(come);
  if (r.uscita)
    EXPECT_EQ(e.uscita, r.uscita);
  else
    EXPECT_NE(e.uscita.find("Uso: controllodati"), std::string::npos);
  EXPECT_EQ(e.uscita.find("Programma che controlla"), std::string::npos);
  EXPECT_EQ(e.errori, r.errori);
  EXPECT_EQ(e.stato, r.stato);
}

// A global and not a temporary, because a case below keeps its c_str() pointer while the tests
// run.
const std::string versione =
    "controllodati " VERSIONE "\nCopyright (C) 2026 gli autori di controllodati. Licenza MIT.\n";
// The leading newline ends the error line, so a case appends this right after the argument as
// shown; for an empty argument it follows the colon and space directly.
const std::string prova = "\nProva 'controllodati --help'.\n";

// Help wins even when --version comes first, yet an unknown argument after --help still gives
// status 2 and nothing on standard output. In the last case ESC and BEL come back as ^[ and ^G,
// the C1 control as \xc2\x9b in plain characters, and the accented letter unchanged.
INSTANTIATE_TEST_SUITE_P(
    Opzioni, RigaDiComando,
    testing::Values(
        riga{"aiuto", {"--help"}, nullptr, "", 0},
        riga{"versione", {"--version"}, versione.c_str(), "", 0},
        riga{"aiuto_vince_sulla_versione", {"--version", "--help"}, nullptr, "", 0},
        riga{"opzione_sconosciuta", {"-h"}, "", "controllodati: opzione non valida: -h" + prova, 2},
        riga{"argomento_dopo_aiuto",
             {"--help", "x"},
             "",
             "controllodati: opzione non valida: x" + prova,
             2},
        riga{"argomento_vuoto", {""}, "", "controllodati: opzione non valida: " + prova, 2},
        riga{"controlli_resi_innocui",
             {"\x1b]0;x\x07\xc2\x9b\xc3\xa8"},
             "",
             "controllodati: opzione non valida: ^[]0;x^G\\xc2\\x9b\xc3\xa8" + prova,
             2}),
    pernome());

} // namespace
