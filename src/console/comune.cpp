// SPDX-License-Identifier: MIT
// The console's part that every platform shares: the output buffer, the one
// input buffer for keys and lines, keystrokes, lines and the safe display of
// a character.
#include "console.h"
#include "decodifica.h"
#include "piattaforma.h"

#include <cstring>
#include <string>

unsigned char sistema::ingresso[1 << 16];

namespace {

using sistema::ingresso;
using sistema::orologio;

bool terminaleingresso = false;
bool terminaleuscita = false;

// ---- the screen, for drawing it again -------------------------------------

std::string schermata;  // since the last clear
bool registra = false;  // only where the platform may draw it again
std::size_t involo = 0; // its last bytes, being written now
constexpr std::size_t schermatamassima = 1 << 14;

void registraschermata(std::string_view testo) {
  if (!registra) return;
  schermata.append(testo);
  if (schermata.size() <= schermatamassima) return;
  // A screen shows its last lines only: keep half, from a line's start.
  const std::size_t taglio = schermata.find('\n', schermata.size() - schermatamassima / 2);
  schermata.erase(0, taglio == std::string::npos ? schermata.size() : taglio + 1);
}

// ---- output ---------------------------------------------------------------

char uscita[1 << 16];
std::size_t usati = 0;

void mandafuori(const char *dati, std::size_t quanti) {
  involo = quanti;
  sistema::scrivi(dati, quanti);
  involo = 0;
}

void svuota() {
  mandafuori(uscita, usati);
  usati = 0;
}

// ---- input ----------------------------------------------------------------

std::size_t testa = 0;             // next unread byte
std::size_t coda = 0;              // end of the bytes read
bool finito = false;               // end of input seen: sticky
orologio::duration ultimoarrivo{}; // since the clock's epoch

// Bytes read while the terminal did not echo, during a key read or after
// it: the range [nascostida, nascostifino) of the buffer.
bool pertasto = false;
// Key mode is on the terminal, from a key read until the next line read.
bool tastiattivi = false;
std::size_t nascostida = 0;
std::size_t nascostifino = 0;

constexpr std::chrono::milliseconds attesasequenza(50); // for each further byte of a key

// Reads more input into the buffer, within the deadline when there is one.
// Everything written so far is on the screen before the read can wait.
bool riempi(const orologio::time_point *scadenza) {
  if (finito) return false;
  svuota();
  if (testa == coda) {
    testa = coda = nascostida = nascostifino = 0;
  } else if (coda == sizeof ingresso) {
    std::memmove(ingresso, ingresso + testa, coda - testa);
    coda -= testa;
    nascostida = nascostida > testa ? nascostida - testa : 0;
    nascostifino = nascostifino > testa ? nascostifino - testa : 0;
    testa = 0;
  }
  if (coda == sizeof ingresso) return false;
  const long n = sistema::leggi(coda, scadenza);
  if (n < 0) return false;
  if (n == 0) {
    finito = true;
    return false;
  }
  if (pertasto) {
    if (nascostifino <= testa) nascostida = coda;
    nascostifino = coda + static_cast<std::size_t>(n);
  }
  coda += static_cast<std::size_t>(n);
  ultimoarrivo = orologio::now().time_since_epoch();
  return true;
}

// Takes what has already arrived, without waiting.
void prendiarrivati() {
  const orologio::time_point adesso = orologio::now();
  while (riempi(&adesso)) {
  }
}

// The decoder's bytes: what is in the buffer, then what arrives within 50 ms
// of the byte before it, on a terminal; through a pipe there is no timing.
class fonteingresso final : public fontebyte {
public:
  bool byte(std::size_t posizione, unsigned char &valore) override {
    while (coda - testa <= posizione) {
      if (!terminaleingresso) {
        if (!riempi(nullptr)) return false;
        continue;
      }
      const orologio::time_point scadenza(ultimoarrivo + attesasequenza);
      if (!riempi(&scadenza)) return false;
    }
    valore = ingresso[testa + posizione];
    return true;
  }
};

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

// Shows bytes that an answer took from what was read ahead, as the terminal
// would have echoed them, but never in a form that acts on it.
void mostraanticipo(std::size_t da, std::size_t a) {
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

} // namespace

// ---- public operations -------------------------------------------------------

std::vector<std::string> argomenti(int argc, char **argv) {
  return sistema::argomenti(argc, argv);
}

void avviaconsole() {
  const sistema::flussi flussi = sistema::avvia();
  terminaleingresso = flussi.terminaleingresso;
  terminaleuscita = flussi.terminaleuscita;
  registra = flussi.ridisegnabile;
}

std::string_view sistema::schermocorrente() {
  return std::string_view(schermata).substr(0, schermata.size() > involo ? schermata.size() - involo
                                                                         : 0);
}

int chiudiconsole() {
  svuota();
  sistema::modoriga();
  sistema::chiudi();
  return 0;
}

void scrivi(std::string_view testo) {
  if (testo.size() > sizeof uscita - usati) {
    svuota();
    if (testo.size() > sizeof uscita) {
      registraschermata(testo);
      mandafuori(testo.data(), testo.size());
      return;
    }
  }
  registraschermata(testo);
  std::memcpy(uscita + usati, testo.data(), testo.size());
  usati += testo.size();
}

void scrivinumero(std::size_t numero) {
  char cifre[24];
  char *fine = cifre + sizeof cifre;
  char *p = fine;
  do {
    *--p = static_cast<char>('0' + numero % 10);
    numero /= 10;
  } while (numero > 0);
  scrivi(std::string_view(p, static_cast<std::size_t>(fine - p)));
}

std::size_t scrivicarattere(const char *testo, std::size_t lunghezza) {
  std::string forma;
  const std::size_t presi = formasicura(testo, lunghezza, forma);
  scrivi(forma);
  return presi;
}

void scrivierrore(std::string_view prima, std::string_view dato, std::string_view dopo) {
  std::string messaggio(prima);
  for (std::size_t i = 0; i < dato.size();)
    i += formasicura(dato.data() + i, dato.size() - i, messaggio);
  messaggio += dopo;
  svuota();
  sistema::scrivierrore(messaggio);
}

void puliscischermo() {
  // Only a terminal is cleared; elsewhere the output goes on in one buffer.
  if (!terminaleuscita) return;
  svuota();
  schermata.clear();
  sistema::pulisci();
}

void pausa() {
  scrivi("Premi un tasto per continuare . . . ");
  leggitasto();
  scrivi("\n");
}

int leggitasto() {
  if (finito && testa == coda) return finedati;
  if (!terminaleingresso) {
    // Through a pipe: no key mode and no timing; an ASCII byte is a key at once.
    while (testa == coda && riempi(nullptr)) {
    }
    if (testa == coda) return finedati;
    if (ingresso[testa] < 0x80) return ingresso[testa++];
  }
  // Key mode first, then the prompt is flushed: a key typed once the prompt
  // shows is never echoed. It stays until the next line read.
  tastiattivi = sistema::modotasto();
  if (testa == coda) { // only a terminal gets here with nothing at hand
    svuota();
    const int tasto = sistema::tastodiretto();
    if (tasto != sistema::nessuntasto) return tasto;
  }
  pertasto = true;
  while (testa == coda && riempi(nullptr)) {
  }
  int tasto = finedati;
  if (testa < coda && static_cast<int>(ingresso[testa]) == sistema::caratterefine()) {
    testa = coda;
    finito = true;
  } else if (testa < coda) {
    const unsigned char primo = ingresso[testa];
    fonteingresso fonte;
    const std::size_t lunghezza = lunghezzatasto(sistema::tastierainuso(), fonte);
    testa += lunghezza;
    tasto = lunghezza == 1 ? primo : tastocomposto;
  }
  pertasto = false;
  return tasto;
}

std::size_t leggiriga(char *buffer, std::size_t massimo) {
  if (tastiattivi) {
    // Echo comes back only once the prompt is on the screen. What was typed
    // since the key read was not echoed: it is taken now, before the switch
    // and as the switch hands it over, and shown like the read-ahead.
    tastiattivi = false;
    svuota();
    pertasto = true;
    prendiarrivati();
    sistema::modoriga();
    prendiarrivati();
    pertasto = false;
  }
  const bool ecoriga = sistema::ecorighe();
  const bool eco = nascostifino > testa && ecoriga;
  // What the terminal echoed of the line, for the screen's record: shown
  // safely if it is ever drawn again.
  const bool registraeco = registra && ecoriga;
  std::string echeggiato;
  std::size_t memorizzati = 0;
  std::size_t totale = 0;   // bytes of the line, stored or not
  unsigned char ultimo = 0; // its last byte
  bool acapo = false;
  while (!acapo && (testa < coda || riempi(nullptr))) {
    const unsigned char *inizio = ingresso + testa;
    const std::size_t presenti = coda - testa;
    const void *lf = std::memchr(inizio, '\n', presenti);
    acapo = lf != nullptr;
    const std::size_t pezzo =
        acapo ? static_cast<std::size_t>(static_cast<const unsigned char *>(lf) - inizio)
              : presenti;
    const std::size_t copia = pezzo < massimo - memorizzati ? pezzo : massimo - memorizzati;
    std::memcpy(buffer + memorizzati, inizio, copia);
    memorizzati += copia;
    if (pezzo > 0) ultimo = inizio[pezzo - 1];
    totale += pezzo;
    const std::size_t preso = testa + pezzo + (acapo ? 1 : 0);
    if (registraeco) {
      const auto *testo = reinterpret_cast<const char *>(ingresso);
      const std::size_t fine = testa + pezzo;
      for (std::size_t da = nascostifino > testa ? nascostifino : testa; da < fine;)
        da += formasicura(testo + da, fine - da, echeggiato);
      if (acapo && fine >= nascostifino) echeggiato += '\n';
    }
    if (eco && nascostifino > testa) {
      const std::size_t da = nascostida > testa ? nascostida : testa;
      mostraanticipo(da, preso < nascostifino ? preso : nascostifino);
    }
    testa = preso;
  }
  if (registraeco) registraschermata(echeggiato);
  // A CR right before the LF belongs to the line end (files written on Windows).
  if (acapo && ultimo == '\r') {
    --totale;
    if (totale < massimo) --memorizzati;
  }
  buffer[memorizzati] = '\0';
  sistema::rigamemorizzata(buffer, massimo, memorizzati, totale);
  return memorizzati;
}
