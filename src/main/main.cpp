// SPDX-License-Identifier: MIT
// controllodati: checks typed data against the size of a 10-character field.
#include "checks.h"
#include "console.h"

#include <cctype>
#include <string>
#include <vector>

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

const char *const aiuto =
    "Uso: controllodati [--help | --version]\n"
    "\n"
    "Programma a menu che controlla se i dati inseriti non superano la\n"
    "dimensione di un campo di 10 caratteri. Il menu si sceglie con un tasto:\n"
    "\n"
    "  I   controllo su una stringa di numeri interi\n"
    "  C   controllo su una stringa di caratteri\n"
    "  E   esci\n"
    "\n"
    "Le risposte si scrivono su una riga e si confermano con Invio; una risposta\n"
    "di oltre 10 caratteri viene richiesta di nuovo.\n"
    "\n"
    "Opzioni:\n"
    "  --help      mostra questo aiuto ed esce\n"
    "  --version   mostra la versione ed esce\n"
    "\n"
    "Il manuale completo: man controllodati; prima di installare il programma,\n"
    "dalla cartella dei sorgenti: man -l build/controllodati.1\n";

const char *const versione = "controllodati " CONTROLLODATI_VERSIONE "\n"
                             "Copyright (C) 2026 gli autori di controllodati. Licenza MIT.\n";

// The usual options, answered without touching the terminal. Returns the
// exit status.
int opzioni(const std::vector<std::string> &date) {
  bool chiestoaiuto = false;
  for (const std::string &opzione : date) {
    if (opzione == "--help") {
      chiestoaiuto = true;
    } else if (opzione != "--version") {
      scrivierrore("controllodati: opzione non valida: ", opzione,
                   "\nProva 'controllodati --help'.\n");
      return 2;
    }
  }
  scrivi(chiestoaiuto ? aiuto : versione);
  return chiudiconsole();
}

} // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> date = argomenti(argc, argv);
  if (!date.empty()) return opzioni(date);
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
