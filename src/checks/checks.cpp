// SPDX-License-Identifier: MIT
#include "checks.h"

#include "console.h"

#include <cctype>
#include <string_view>

namespace {

// Asks for an answer until one of at most limite bytes is given.
void controllodimensione(risposta &buffer, int limite, std::string_view invito,
                         std::string_view avviso) {
  // A zero or negative limit becomes 0, so only an empty line is accepted; casting -1 directly
  // would give a huge limit.
  const std::size_t massimo = limite > 0 ? static_cast<std::size_t>(limite) : 0;
  for (;;) {
    scrivi(invito);
    // Reads up to 49 bytes, not massimo, so that an overlong answer shows: with a limit of 10, a
    // 12-byte word returns 12 and is asked again.
    buffer.lunghezza = leggiriga(buffer.testo, dimensionerisposta - 1, massimo);
    // At the end of input the length is 0, which always passes, so the loop cannot spin.
    if (buffer.lunghezza <= massimo) return;
    scrivi(avviso);
  }
}

// Accepts lower case only, so the caller must convert first.
bool alfabetico(char c) {
  return c >= 'a' && c <= 'z';
}

bool cifra(char c) {
  return c >= '0' && c <= '9';
}

} // namespace

void controllocaratteri(risposta &testo, int limite) {
  puliscischermo();
  scrivi("\n\tProgramma che controlla se nella stringa inserita ci sono\n\n");
  scrivi("\tsolo caratteri alfabetici (massimo 10 caratteri)\n");
  controllodimensione(
      testo, limite, "\n\tInserisci una parola : ",
      "\n\n\tAttenzione,il numero massimo di caratteri che si puo' inserire e' 10!!\n");

  // Changes the caller's answer in place; the unsigned char cast matters because tolower is
  // undefined for other negative values.
  for (std::size_t i = 0; i < testo.lunghezza; ++i)
    testo.testo[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(testo.testo[i])));

  for (std::size_t i = 0; i < testo.lunghezza; ++i) {
    if (alfabetico(testo.testo[i])) continue;
    scrivi("\n\n\tIl carattere - ");
    scrivicarattere(testo.testo + i, testo.lunghezza - i);
    scrivi(" - non e' un carattere alfabetico!!");
    break;
  }

  scrivi("\n\n\tSono stati inseriti - ");
  scrivinumero(testo.lunghezza);
  scrivi(" - caratteri nella parola\n\n\t");
  pausa();
}

void controllointeri(risposta &testo, int limite) {
  puliscischermo();
  scrivi("\n\t\tProgramma che controlla se viene inserita\n");
  scrivi("\n\t\tuna stringa di numeri interi (massimo 10 numeri)\n");
  controllodimensione(testo, limite, "\n\n\tInserisci il numero : ",
                      "\n\n\tAttenzione,si possono inserire massimo 10 numeri!!!");

  // A multi-byte character gets one message, so the step is what was shown.
  for (std::size_t i = 0; i < testo.lunghezza;) {
    if (cifra(testo.testo[i])) {
      ++i;
      continue;
    }
    scrivi("\n\tIl carattere - ");
    // At least one byte is left here, so i always advances: in "1è2" it goes from 1 to 3.
    i += scrivicarattere(testo.testo + i, testo.lunghezza - i);
    scrivi(" - non e' un numero intero!!\n");
  }

  scrivi("\n\tSono stati inseriti - ");
  scrivinumero(testo.lunghezza);
  scrivi(" - caratteri!\n\n\t");
  // The key read flushes the buffered report before it waits.
  pausa();
}
