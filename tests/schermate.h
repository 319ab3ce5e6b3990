// SPDX-License-Identifier: MIT
// The texts of the program's screens, from tests/schermate.json: exactly as
// the program writes them, for every test that looks for them.
#pragma once

#include <string>

// The text named nome, with this version in place of @VERSIONE@ and, when
// given, valore in place of @@ (a report's character or number).
std::string schermata(const std::string &nome);
std::string schermata(const std::string &nome, const std::string &valore);

// Its last line, as a terminal shows it while the program waits there.
std::string ultimariga(const std::string &testo);
