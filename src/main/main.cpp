// SPDX-License-Identifier: MIT
// controllodati: checks typed data against the size of a 10-character field.
#include "checks.h"
#include "console.h"

#include <cctype>

#ifndef CONTROLLODATI_VERSIONE
#define CONTROLLODATI_VERSIONE "sviluppo"
#endif

namespace {

// Shows the menu and returns the chosen key in lower case. End of input
// chooses 'e', so a script that stops short still ends the program; a key of
// more than one byte is no choice at all.
char menu() {
  puliscischermo();
  scrivi("\n\tProgramma che controlla se i dati inseriti non superano la dimensione\n\n");
  scrivi("\t   massima prevista in fase di dichiarazione (massimo 10 caratteri)\n\n");
  scrivi("\n\t- I - Controllo su una stringa di numeri interi\n");
  scrivi("\n\t- C - Controllo su una stringa di caratteri\n");
  scrivi("\n\t- E - Esci\n");
  scrivi("\n\tInserisci una scelta e premi invio : ");
  const int tasto = leggitasto();
  if (tasto == finedati) return 'e';
  if (tasto == tastocomposto) return '\0';
  return static_cast<char>(std::tolower(tasto));
}

void esci() {
  puliscischermo();
  scrivi("\n\n\t\t\t Programma terminato\n\n\n");
  scrivi("\tcontrollodati " CONTROLLODATI_VERSIONE "\n\n\n\t\t");
  pausa();
}

void sceltanonconsentita() {
  puliscischermo();
  scrivi("\n\n\t\tScelta non consentita !!\n\n\t");
  pausa();
}

} // namespace

int main() {
  avviaconsole();
  const int dimensionemassima = 10;
  risposta parola{};
  risposta numero{};
  char scelta;
  do {
    scelta = menu();
    switch (scelta) {
    case 'e':
      esci();
      scelta = 'E';
      break;
    case 'c':
      controllocaratteri(parola, dimensionemassima);
      scelta = 'R';
      break;
    case 'i':
      controllointeri(numero, dimensionemassima);
      scelta = 'R';
      break;
    default:
      sceltanonconsentita();
      scelta = 'R';
      break;
    }
  } while (scelta == 'R');
  return chiudiconsole();
}
