// SPDX-License-Identifier: MIT
// The keystroke decoder fed with byte strings: the same table on every
// platform.
#include "decodifica.h"
#include "fonteprova.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Runs the keystroke decoder over a table of byte strings and compares the length it gives for the
// first key with the expected one. A row picks the key table (sequences on, sequences plus a list
// of key strings, or a default tastiera for the pipe rows), the bytes, and how many of them arrive
// before the deadline. The parameterized test hands the row to decodifica, which wraps the bytes
// in a fonteprova of its own, so rows share no decoder state.
tastiera generica() {
  tastiera t;
  t.sequenze = true;
  return t;
}

// A small description with keys of odd shapes, as the driver delivers them.
tastiera piccola() {
  tastiera t = generica();
  // ESC and FE are separate literals because a hex escape takes all the hex digits after it: F and
  // E would become part of the number.
  t.tasti = {"\x01@\n", "\x1b?c",
             "\x1b"
             "FE",
             "\x1b[11~", "q"};
  // Byte order, as the fuzz target also sorts its key strings before decoding; the list above can
  // be written in any order.
  std::sort(t.tasti.begin(), t.tasti.end());
  return t;
}

struct caso {
  const char *nome;
  tastiera t;
  // Filled from a C string in the table, so it would end at a zero byte.
  std::string byte;
  std::size_t intempo; // bytes that come in time
  std::size_t atteso;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure.
void PrintTo(const caso &c, std::ostream *os) {
  *os << c.nome;
}

class Decodifica : public testing::TestWithParam<caso> {};

TEST_P(Decodifica, UnTastoPerPressione) {
  const caso &c = GetParam();
  EXPECT_EQ(decodifica(c.t, c.byte, c.intempo), c.atteso);
}

// Larger than any position, so with it the end of the string alone stops fonteprova.
constexpr std::size_t tutti = std::string::npos;
// Three bytes tried with three deadlines: 1 in time gives ESC alone, 2 give the unfinished
// sequence, all give a key of 3.
const std::string spezzato = "\x1b[A";

// The last argument names a test after nome, which must therefore be unique in the table. In
// alt_freccia, ESC ESC [ A x gives 4: Alt's ESC and the three-byte arrow, with x left for the next
// key.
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

} // namespace
