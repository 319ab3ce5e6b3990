// SPDX-License-Identifier: MIT
// A platform for the console's tests, in-process: input scripted in pieces
// that come at once or later than any deadline, with errors, hang-ups and
// continues among them; every write, clear and mode switch recorded in one
// transcript; a write that fails or asks for the screen again on cue.
#pragma once

#include "comune.h"
#include "piattaforma.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One piece of the input, or what a read meets instead.
struct pezzo {
  enum tipo { subito, dopo, errore, riattacco, ridisegno } tipo;
  std::string byte; // subito: there at once; dopo: later than any deadline
  long numero = 0;  // errore
};

inline pezzo subito(std::string byte) {
  return {pezzo::subito, std::move(byte)};
}
inline pezzo dopo(std::string byte) {
  return {pezzo::dopo, std::move(byte)};
}
inline pezzo erroredilettura(long numero) {
  return {pezzo::errore, {}, numero};
}
inline pezzo riattacco() {
  return {pezzo::riattacco, {}};
}
inline pezzo ridisegno() {
  return {pezzo::ridisegno, {}};
}

// How the program ended, when the platform was asked to end it.
struct finita {
  std::string messaggio;
  int stato = 0;
  bool riattacco = false;
};

class piattaformafinta final : public piattaforma {
public:
  // A terminal for input and output, or pipes.
  explicit piattaformafinta(bool terminale) {
    come.terminaleingresso = come.terminaleuscita = come.ridisegnabile = terminale;
    eco = terminale;
    tasti.sequenze = terminale;
  }

  flussi come;
  bool eco;       // the terminal echoes lines
  tastiera tasti; // what key reads decode with
  std::deque<pezzo> ingresso;
  std::deque<int> diretti; // keys that the console hands over whole
  // The first write whose bytes hold testo meets risultato instead.
  std::deque<std::pair<std::string, risultato>> guasti;
  risultato chiusura;

  std::string trascrizione; // what was written, and [pulisci] [tasto] [riga] [chiuso]
  std::string errori;       // standard error
  std::vector<std::pair<campo, std::pair<std::size_t, std::size_t>>> righe; // memorizzati, totale
  std::vector<campo> inlettura;
  std::vector<std::string> anticipi; // the read-ahead, copied when heard

  flussi avvia() override { return come; }

  risultato scrivi(const char *dati, std::size_t quanti) override {
    const std::string_view testo(dati, quanti);
    if (!guasti.empty() && testo.find(guasti.front().first) != std::string_view::npos) {
      const risultato r = guasti.front().second;
      guasti.pop_front();
      return r;
    }
    trascrizione.append(testo);
    return {};
  }

  risultato pulisci() override {
    if (!come.terminaleuscita) return {};
    return scrivi("[pulisci]", 9);
  }

  risultato chiudi() override {
    trascrizione += "[chiuso]";
    return chiusura;
  }

  risultato leggi(std::size_t da, const orologio::time_point *scadenza) override {
    // Nothing more to come: a deadline passes, a wait ends with the input.
    if (ingresso.empty()) return {scadenza != nullptr ? esito::scaduto : esito::fine};
    pezzo &p = ingresso.front();
    if (p.tipo == pezzo::dopo && scadenza != nullptr) return {esito::scaduto};
    if (p.tipo == pezzo::subito || p.tipo == pezzo::dopo) {
      const std::size_t spazio = sizeof ::ingresso - da;
      const std::size_t n = p.byte.size() < spazio ? p.byte.size() : spazio;
      p.byte.copy(reinterpret_cast<char *>(::ingresso + da), n);
      p.byte.erase(0, n);
      if (p.byte.empty()) ingresso.pop_front();
      return {esito::fatto, n};
    }
    const pezzo evento = p;
    ingresso.pop_front();
    if (evento.tipo == pezzo::errore) return {esito::errore, 0, evento.numero};
    return {evento.tipo == pezzo::riattacco ? esito::riattacco : esito::ridisegno};
  }

  void scrivierrore(std::string_view testo) override { errori.append(testo); }

  void termina(std::string_view messaggio, int stato) override {
    trascrizione += "[termina]";
    throw finita{std::string(messaggio), stato, false};
  }

  void riattacca() override { throw finita{{}, 0, true}; }

  bool modotasto() override {
    if (!come.terminaleingresso) return false;
    if (!intasto_) trascrizione += "[tasto]";
    intasto_ = true;
    return true;
  }

  void modoriga() override {
    if (intasto_) trascrizione += "[riga]";
    intasto_ = false;
  }

  const tastiera &tastierainuso() override { return tasti; }

  bool ecorighe() override { return eco && !intasto_; }

  int tastodiretto() override {
    if (diretti.empty()) return nessuntasto;
    const int tasto = diretti.front();
    diretti.pop_front();
    return tasto;
  }

  void rigainlettura(const campo &c) override {
    inlettura.push_back(c);
    anticipi.emplace_back(reinterpret_cast<const char *>(c.anticipo), c.anticipati);
  }

  void rigamemorizzata(const campo &c, std::size_t memorizzati, std::size_t totale) override {
    righe.push_back({c, {memorizzati, totale}});
  }

private:
  bool intasto_ = false;
};

// A console over its own fake platform, started.
struct consolefinta {
  explicit consolefinta(bool terminale) : p(terminale), c(std::make_unique<console>(p)) {
    c->avvia();
  }
  piattaformafinta p;
  std::unique_ptr<console> c;
};
