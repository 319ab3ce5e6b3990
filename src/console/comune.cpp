// SPDX-License-Identifier: MIT
#include "comune.h"

#include "decodifica.h"

#include <cstdlib>
#include <cstring>

unsigned char ingresso[1 << 16];

namespace {

char uscita[1 << 16];

constexpr std::size_t schermatamassima = 1 << 14;
constexpr std::chrono::milliseconds attesasequenza(50); // for each further byte of a key

// Appends the character that starts at testo in a form that cannot act on
// the terminal: a well-formed UTF-8 character whole, a control byte in
// caret notation, any other byte of 128 or above as \\xhh. Returns the
// bytes taken.
std::size_t formasicura(const char *testo, std::size_t lunghezza, std::string &forma) {
  if (lunghezza == 0) return 0;
  const auto *byte = reinterpret_cast<const unsigned char *>(testo);
  const unsigned char b = byte[0];
  std::size_t sequenza = lunghezzasequenza(b);
  // C1 controls (U+0080-U+009F) would act on some terminals: shown by byte.
  if (sequenza > lunghezza || (b == 0xC2 && lunghezza > 1 && byte[1] <= 0x9F)) sequenza = 0;
  for (std::size_t i = 1; i < sequenza; ++i)
    if (!continuazione(b, i, byte[i])) sequenza = 0;
  if (sequenza > 1) {
    forma.append(testo, sequenza);
    return sequenza;
  }
  if (b < 0x20 || b == 0x7F) {
    forma += '^';
    forma += static_cast<char>(b ^ 0x40);
  } else if (b >= 0x80) {
    const char *esadecimali = "0123456789abcdef";
    forma += "\\x";
    forma += esadecimali[b >> 4];
    forma += esadecimali[b & 0x0F];
  } else {
    forma += static_cast<char>(b);
  }
  return 1;
}

} // namespace

// The decoder's bytes: what is in the buffer, then what arrives within 50 ms
// of the byte before it, on a terminal; through a pipe there is no timing.
class console::fonteingresso final : public fontebyte {
public:
  explicit fonteingresso(console &c) : c_(c) {}
  bool byte(std::size_t posizione, unsigned char &valore) override {
    while (c_.coda_ - c_.testa_ <= posizione) {
      if (!c_.terminaleingresso_) {
        if (!c_.riempi(nullptr)) return false;
        continue;
      }
      const orologio::time_point scadenza = c_.ultimoarrivo_ + attesasequenza;
      if (!c_.riempi(&scadenza)) return false;
    }
    valore = ingresso[c_.testa_ + posizione];
    return true;
  }

private:
  console &c_;
};

// ---- output -------------------------------------------------------------------

// fatto: true. ridisegno: the screen is drawn again, and false, so that the
// caller asks again. An error or a hang-up ends the program here.
bool console::riuscito(const risultato &r, const char *cosa) {
  switch (r.tipo) {
  case esito::ridisegno:
    ridisegna();
    return false;
  case esito::errore: {
    std::string messaggio = "controllodati: ";
    messaggio += cosa;
    messaggio += ": ";
    messaggio += p_.testoerrore(r.numero);
    messaggio += '\n';
    p_.termina(messaggio, 1);
    std::_Exit(1);
  }
  case esito::riattacco:
    p_.riattacca();
    std::_Exit(129);
  default:
    return true;
  }
}

void console::fuori(const char *dati, std::size_t quanti) {
  while (!riuscito(p_.scrivi(dati, quanti), "errore di scrittura")) {
  }
}

void console::registraschermata(std::string_view testo) {
  if (!registra_) return;
  schermata_.append(testo);
  if (schermata_.size() <= schermatamassima) return;
  // A screen shows its last lines only: keep half, from a line's start.
  const std::size_t taglio = schermata_.find('\n', schermata_.size() - schermatamassima / 2);
  schermata_.erase(0, taglio == std::string::npos ? schermata_.size() : taglio + 1);
}

void console::svuota() {
  fuori(uscita, usati_);
  registraschermata(std::string_view(uscita, usati_));
  usati_ = 0;
}

// In the foreground after a stop of ours: the screen as it was, drawn again
// from a clear, as full-screen programs do; from the start again if another
// continue comes while it is drawn.
void console::ridisegna() {
  risultato r;
  do {
    r = p_.pulisci();
    if (r.tipo == esito::fatto) r = p_.scrivi(schermata_.data(), schermata_.size());
  } while (r.tipo == esito::ridisegno);
  riuscito(r, "errore di scrittura");
}

void console::avvia() {
  const flussi f = p_.avvia();
  terminaleingresso_ = f.terminaleingresso;
  terminaleuscita_ = f.terminaleuscita;
  registra_ = f.ridisegnabile;
}

int console::chiudi() {
  svuota();
  p_.modoriga();
  riuscito(p_.chiudi(), "errore di scrittura");
  return 0;
}

void console::scrivi(std::string_view testo) {
  if (testo.size() > sizeof uscita - usati_) {
    svuota();
    if (testo.size() > sizeof uscita) {
      fuori(testo.data(), testo.size());
      registraschermata(testo);
      return;
    }
  }
  std::memcpy(uscita + usati_, testo.data(), testo.size());
  usati_ += testo.size();
}

void console::scrivinumero(std::size_t numero) {
  char cifre[24];
  char *fine = cifre + sizeof cifre;
  char *p = fine;
  do {
    *--p = static_cast<char>('0' + numero % 10);
    numero /= 10;
  } while (numero > 0);
  scrivi(std::string_view(p, static_cast<std::size_t>(fine - p)));
}

std::size_t console::scrivicarattere(const char *testo, std::size_t lunghezza) {
  std::string forma;
  const std::size_t presi = formasicura(testo, lunghezza, forma);
  scrivi(forma);
  return presi;
}

void console::scrivierrore(std::string_view prima, std::string_view dato, std::string_view dopo) {
  std::string messaggio(prima);
  for (std::size_t i = 0; i < dato.size();)
    i += formasicura(dato.data() + i, dato.size() - i, messaggio);
  messaggio += dopo;
  svuota();
  p_.scrivierrore(messaggio);
}

void console::puliscischermo() {
  // Only a terminal is cleared; elsewhere the output goes on in one buffer.
  if (!terminaleuscita_) return;
  svuota();
  schermata_.clear();
  while (!riuscito(p_.pulisci(), "errore di scrittura")) {
  }
}

void console::pausa() {
  scrivi("Premi un tasto per continuare . . . ");
  leggitasto();
  scrivi("\n");
}

// ---- input --------------------------------------------------------------------

// Reads more input into the buffer, within the deadline when there is one.
// Everything written so far is on the screen before the read can wait.
bool console::riempi(const orologio::time_point *scadenza) {
  if (finito_) return false;
  svuota();
  if (testa_ == coda_) {
    testa_ = coda_ = nascosti_.da = nascosti_.fino = 0;
  } else if (coda_ == sizeof ingresso) {
    std::memmove(ingresso, ingresso + testa_, coda_ - testa_);
    coda_ -= testa_;
    nascosti_.da = nascosti_.da > testa_ ? nascosti_.da - testa_ : 0;
    nascosti_.fino = nascosti_.fino > testa_ ? nascosti_.fino - testa_ : 0;
    testa_ = 0;
  }
  if (coda_ == sizeof ingresso) return false;
  risultato r;
  do {
    r = p_.leggi(coda_, scadenza);
  } while (!riuscito(r, "errore di lettura"));
  if (r.tipo == esito::scaduto) return false;
  if (r.tipo == esito::fine || r.quanti == 0) {
    finito_ = true;
    return false;
  }
  if (nascosti_.raccogli) {
    if (nascosti_.fino <= testa_) nascosti_.da = coda_;
    nascosti_.fino = coda_ + r.quanti;
  }
  coda_ += r.quanti;
  ultimoarrivo_ = orologio::now();
  return true;
}

// Takes what has already arrived, without waiting.
void console::prendiarrivati() {
  const orologio::time_point adesso = orologio::now();
  while (riempi(&adesso)) {
  }
}

int console::leggitasto() {
  if (finito_ && testa_ == coda_) return finedati;
  if (!terminaleingresso_) {
    // Through a pipe: no key mode and no timing; an ASCII byte is a key at once.
    while (testa_ == coda_ && riempi(nullptr)) {
    }
    if (testa_ == coda_) return finedati;
    if (ingresso[testa_] < 0x80) return ingresso[testa_++];
  }
  // Key mode first, then the prompt is flushed: a key typed once the prompt
  // shows is never echoed. It stays until the next line read.
  tastiattivi_ = p_.modotasto();
  if (testa_ == coda_) { // only a terminal gets here with nothing at hand
    svuota();
    const int tasto = p_.tastodiretto();
    if (tasto != piattaforma::nessuntasto) return tasto;
  }
  nascosti_.raccogli = true;
  while (testa_ == coda_ && riempi(nullptr)) {
  }
  int tasto = finedati;
  const tastiera &tasti = p_.tastierainuso();
  if (testa_ < coda_ && static_cast<int>(ingresso[testa_]) == tasti.fine) {
    testa_ = coda_;
    finito_ = true;
  } else if (testa_ < coda_) {
    const unsigned char primo = ingresso[testa_];
    fonteingresso fonte(*this);
    const std::size_t lunghezza = lunghezzatasto(tasti, fonte);
    testa_ += lunghezza;
    tasto = lunghezza == 1 ? primo : tastocomposto;
  }
  nascosti_.raccogli = false;
  return tasto;
}

// Echo comes back only once the prompt is on the screen. What was typed
// since the key read was not echoed: it is taken now, before the switch and
// as the switch hands it over, and shown like the read-ahead.
void console::lasciamodotasto() {
  tastiattivi_ = false;
  svuota();
  nascosti_.raccogli = true;
  prendiarrivati();
  p_.modoriga();
  prendiarrivati();
  nascosti_.raccogli = false;
}

// Shows bytes that an answer took from what was read ahead, as the terminal
// would have echoed them, but never in a form that acts on it.
void console::mostraanticipo(std::size_t da, std::size_t a) {
  const auto *p = reinterpret_cast<const char *>(ingresso);
  while (da < a) {
    if (p[da] == '\n' || p[da] == '\t') {
      scrivi(std::string_view(p + da, 1));
      ++da;
    } else {
      da += scrivicarattere(p + da, a - da);
    }
  }
}

// Reads up to the line end, storing at most massimo bytes and discarding
// the rest; shows what was read ahead unechoed, and keeps what the terminal
// echoed for the screen's record, safely, should it be drawn again.
console::riga console::prendiriga(char *buffer, std::size_t massimo) {
  const bool ecoriga = p_.ecorighe();
  const bool mostra = nascosti_.fino > testa_ && ecoriga;
  const bool registraeco = registra_ && ecoriga;
  std::string echeggiato;
  riga r;
  unsigned char ultimo = 0; // the line's last byte
  bool acapo = false;
  while (!acapo && (testa_ < coda_ || riempi(nullptr))) {
    const unsigned char *inizio = ingresso + testa_;
    const std::size_t presenti = coda_ - testa_;
    const void *lf = std::memchr(inizio, '\n', presenti);
    acapo = lf != nullptr;
    const std::size_t pezzo =
        acapo ? static_cast<std::size_t>(static_cast<const unsigned char *>(lf) - inizio)
              : presenti;
    const std::size_t copia = pezzo < massimo - r.memorizzati ? pezzo : massimo - r.memorizzati;
    std::memcpy(buffer + r.memorizzati, inizio, copia);
    r.memorizzati += copia;
    if (pezzo > 0) ultimo = inizio[pezzo - 1];
    r.totale += pezzo;
    const std::size_t preso = testa_ + pezzo + (acapo ? 1 : 0);
    if (registraeco) {
      const auto *testo = reinterpret_cast<const char *>(ingresso);
      const std::size_t fine = testa_ + pezzo;
      for (std::size_t da = nascosti_.fino > testa_ ? nascosti_.fino : testa_; da < fine;)
        da += formasicura(testo + da, fine - da, echeggiato);
      if (acapo && fine >= nascosti_.fino) echeggiato += '\n';
    }
    if (mostra && nascosti_.fino > testa_) {
      mostraanticipo(nascosti_.da > testa_ ? nascosti_.da : testa_,
                     preso < nascosti_.fino ? preso : nascosti_.fino);
    }
    testa_ = preso;
  }
  // What the terminal echoed came after what the program showed.
  if (!echeggiato.empty()) {
    svuota();
    registraschermata(echeggiato);
  }
  // A CR right before the LF belongs to the line end (files written on Windows).
  if (acapo && ultimo == '\r') {
    --r.totale;
    if (r.totale < massimo) --r.memorizzati;
  }
  return r;
}

std::size_t console::leggiriga(char *buffer, std::size_t massimo, std::size_t limite) {
  if (tastiattivi_) lasciamodotasto();
  campo c{buffer, massimo + 1, limite};
  const void *lf = std::memchr(ingresso + testa_, '\n', coda_ - testa_);
  c.anticipo = ingresso + testa_;
  c.anticipati = lf != nullptr
                     ? static_cast<std::size_t>(static_cast<const unsigned char *>(lf) - c.anticipo)
                     : coda_ - testa_;
  p_.rigainlettura(c);
  const riga r = prendiriga(buffer, massimo);
  buffer[r.memorizzati] = '\0';
  p_.rigamemorizzata(c, r.memorizzati, r.totale);
  return r.memorizzati;
}
