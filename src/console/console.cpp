#include "console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// ---- terminal state -----------------------------------------------------------

// The user's settings, taken at each key read, and the key mode made from
// them. The flag is raised before the terminal changes and lowered after it
// is given back, so a signal handler that sees it restores at worst twice.
termios salvate{};
termios impostazionitasto{};
volatile sig_atomic_t inmodotasto = 0;

void ridaiterminale() {
  if (inmodotasto) ::tcsetattr(STDIN_FILENO, TCSANOW, &salvate);
}

// ---- output ---------------------------------------------------------------

char uscita[1 << 16];
std::size_t usati = 0;
bool terminaleuscita = false;

// Ends the program after an output failure: a lost screen must never end
// with status 0.
[[noreturn]] void errorediscrittura(int errore) {
  ridaiterminale();
  const char *prefisso = "controllodati: errore di scrittura: ";
  const char *descrizione = std::strerror(errore);
  const std::string_view parti[] = {prefisso, descrizione, "\n"};
  for (std::string_view parte : parti) {
    while (!parte.empty()) {
      ssize_t n = ::write(STDERR_FILENO, parte.data(), parte.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      parte.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  std::_Exit(1);
}

void scrivitutto(const char *dati, std::size_t quanti) {
  while (quanti > 0) {
    ssize_t n = ::write(STDOUT_FILENO, dati, quanti);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd attesa{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&attesa, 1, -1);
        continue;
      }
      errorediscrittura(errno);
    }
    if (n == 0) errorediscrittura(EIO);
    dati += n;
    quanti -= static_cast<std::size_t>(n);
  }
}

void svuota() {
  scrivitutto(uscita, usati);
  usati = 0;
}

// ---- input ----------------------------------------------------------------

// One buffer for keys and lines, so nothing read ahead is lost.
unsigned char ingresso[1 << 16];
std::size_t testa = 0; // next unread byte
std::size_t coda = 0;  // end of the bytes read
bool finito = false;   // end of input seen: sticky
bool terminaleingresso = false;

cc_t caratterefine = _POSIX_VDISABLE; // the user's end-of-file key

constexpr int attesasequenza = 50; // ms for the rest of an escape sequence

// Reads more input into the buffer. attesa < 0 waits as long as it takes,
// otherwise at most attesa ms. False when nothing came.
bool riempi(int attesa) {
  if (finito) return false;
  svuota();
  if (testa == coda) {
    testa = coda = 0;
  } else if (coda == sizeof ingresso) {
    std::memmove(ingresso, ingresso + testa, coda - testa);
    coda -= testa;
    testa = 0;
  }
  if (attesa >= 0) {
    pollfd pronto{STDIN_FILENO, POLLIN, 0};
    int r = 0;
    do {
      r = ::poll(&pronto, 1, attesa);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
  }
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, ingresso + coda, sizeof ingresso - coda);
    if (n > 0) {
      coda += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pronto{STDIN_FILENO, POLLIN, 0};
      ::poll(&pronto, 1, -1);
      continue;
    }
    finito = true; // end of input, or an error that ends it
    return false;
  }
}

// True when the byte at testa + distanza is in the buffer, reading for it.
bool disponibile(std::size_t distanza, int attesa) {
  while (coda - testa <= distanza)
    if (!riempi(attesa)) return false;
  return true;
}

// ---- UTF-8 ----------------------------------------------------------------

// Length of the sequence that a lead byte starts, 0 for a byte that starts none.
std::size_t lunghezzasequenza(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Whether c may stand at position posizione (1..3) after lead byte lead;
// rules out overlong forms, surrogates and values above U+10FFFF.
bool continuazione(unsigned char lead, std::size_t posizione, unsigned char c) {
  unsigned char minimo = 0x80;
  unsigned char massimo = 0xBF;
  if (posizione == 1) {
    if (lead == 0xE0) minimo = 0xA0;
    if (lead == 0xED) massimo = 0x9F;
    if (lead == 0xF0) minimo = 0x90;
    if (lead == 0xF4) massimo = 0x8F;
  }
  return c >= minimo && c <= massimo;
}

// ---- key mode ---------------------------------------------------------------

// Turns off line editing and echo for one key read, leaving every other
// setting as the user had it; TCSANOW keeps what was typed ahead.
class modotasto {
public:
  modotasto() {
    if (!terminaleingresso || ::tcgetattr(STDIN_FILENO, &salvate) != 0) return;
    impostazionitasto = salvate;
    impostazionitasto.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    impostazionitasto.c_cc[VMIN] = 1;
    impostazionitasto.c_cc[VTIME] = 0;
    caratterefine = (salvate.c_lflag & ICANON) ? salvate.c_cc[VEOF] : _POSIX_VDISABLE;
    inmodotasto = 1;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &impostazionitasto) != 0) inmodotasto = 0;
  }
  ~modotasto() {
    ridaiterminale();
    inmodotasto = 0;
  }
  modotasto(const modotasto &) = delete;
  modotasto &operator=(const modotasto &) = delete;
};

int prendi() {
  return ingresso[testa++];
}

// The byte that ends an escape sequence.
bool finale(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// Decodes one keystroke from the buffer. On a terminal an escape sequence
// that arrives with its ESC is one key: ESC [ with parameter and
// intermediate bytes up to a final byte 0x40-0x7E, or ESC O and a final byte.
// Waiting is bounded, so a lone ESC is a key of its own and never blocks for
// bytes that will not come. Without a terminal there is no timing: a key is a
// well-formed UTF-8 character, or else one byte.
int decodifica() {
  if (!disponibile(0, -1)) return finedati;
  unsigned char primo = ingresso[testa];
  if (inmodotasto && caratterefine != _POSIX_VDISABLE && primo == caratterefine) {
    testa = coda;
    finito = true;
    return finedati;
  }
  const int attesa = terminaleingresso ? attesasequenza : -1;
  if (primo == 0x1B && terminaleingresso) {
    prendi();
    if (!disponibile(0, attesa)) return 0x1B;
    unsigned char secondo = ingresso[testa];
    if (secondo == 'O') {
      prendi();
      if (disponibile(0, attesa) && finale(ingresso[testa])) prendi();
      return tastocomposto;
    }
    if (secondo != '[') return 0x1B;
    prendi();
    for (int quanti = 0; quanti < 64 && disponibile(0, attesa); ++quanti) {
      unsigned char c = ingresso[testa];
      if (finale(c)) {
        prendi();
        break;
      }
      if (c < 0x20 || c > 0x3F) break; // not part of a sequence: a key of its own
      prendi();
    }
    return tastocomposto;
  }
  std::size_t lunghezza = lunghezzasequenza(primo);
  for (std::size_t i = 1; i < lunghezza; ++i) {
    if (!disponibile(i, attesa) || !continuazione(primo, i, ingresso[testa + i])) {
      lunghezza = 0;
      break;
    }
  }
  if (lunghezza == 0) return prendi();
  testa += lunghezza;
  return tastocomposto;
}

// ---- signals ------------------------------------------------------------------

// Handlers make async-signal-safe calls only: tcsetattr, sigaction,
// sigprocmask and raise.

void installa(int segnale, void (*gestore)(int)) {
  struct sigaction azione {};
  azione.sa_handler = gestore;
  sigemptyset(&azione.sa_mask);
  azione.sa_flags = SA_RESTART;
  ::sigaction(segnale, &azione, nullptr);
}

// Takes the signal again with its default action, now that it is unblocked.
void rilancia(int segnale) {
  installa(segnale, SIG_DFL);
  sigset_t solo;
  sigemptyset(&solo);
  sigaddset(&solo, segnale);
  ::sigprocmask(SIG_UNBLOCK, &solo, nullptr);
  (void)::raise(segnale);
}

// A signal that ends the program: give the terminal back, then end by the
// same signal, so whoever waits for us sees the usual status.
void allafine(int segnale) {
  ridaiterminale();
  rilancia(segnale);
}

// Ctrl-Z: give the terminal back and stop. The SIGCONT handler takes the
// key mode again when we are continued.
void allostop(int segnale) {
  const int errnoprima = errno;
  ridaiterminale();
  rilancia(segnale);
  installa(segnale, allostop);
  errno = errnoprima;
}

// Any continue, after Ctrl-Z or a SIGSTOP from outside: a key read that is
// still waiting gets its key mode back.
void allaripresa(int) {
  const int errnoprima = errno;
  if (inmodotasto) ::tcsetattr(STDIN_FILENO, TCSANOW, &impostazionitasto);
  errno = errnoprima;
}

// Leaves alone a signal that whoever started us chose to ignore.
void installasenonignorato(int segnale, void (*gestore)(int)) {
  struct sigaction attuale {};
  if (::sigaction(segnale, nullptr, &attuale) == 0 && attuale.sa_handler == SIG_IGN) return;
  installa(segnale, gestore);
}

} // namespace

// ---- public operations -------------------------------------------------------

void avviaconsole() {
  termios prova{};
  terminaleingresso = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &prova) == 0;
  terminaleuscita = ::isatty(STDOUT_FILENO);
  if (!terminaleingresso) return;
  for (int segnale : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    installasenonignorato(segnale, allafine);
  installasenonignorato(SIGTSTP, allostop);
  installa(SIGCONT, allaripresa);
}

int chiudiconsole() {
  svuota();
  // Some files (NFS) report a failed write only when they are closed.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) errorediscrittura(errno);
  return 0;
}

void scrivi(std::string_view testo) {
  if (testo.size() > sizeof uscita - usati) {
    svuota();
    if (testo.size() > sizeof uscita) {
      scrivitutto(testo.data(), testo.size());
      return;
    }
  }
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
  if (lunghezza == 0) return 0;
  const auto *byte = reinterpret_cast<const unsigned char *>(testo);
  const unsigned char b = byte[0];
  std::size_t sequenza = lunghezzasequenza(b);
  // C1 controls (U+0080-U+009F) would act on some terminals: shown by byte.
  if (sequenza > lunghezza || (b == 0xC2 && lunghezza > 1 && byte[1] <= 0x9F)) sequenza = 0;
  for (std::size_t i = 1; i < sequenza; ++i)
    if (!continuazione(b, i, byte[i])) sequenza = 0;
  if (sequenza > 1) {
    scrivi(std::string_view(testo, sequenza));
    return sequenza;
  }
  if (b < 0x20 || b == 0x7F) {
    const char caret[2] = {'^', static_cast<char>(b ^ 0x40)};
    scrivi(std::string_view(caret, 2));
  } else if (b >= 0x80) {
    const char *esadecimali = "0123456789abcdef";
    const char esc[4] = {'\\', 'x', esadecimali[b >> 4], esadecimali[b & 0x0F]};
    scrivi(std::string_view(esc, 4));
  } else {
    scrivi(std::string_view(testo, 1));
  }
  return 1;
}

void puliscischermo() {
  if (terminaleuscita) scrivi("\x1b[H\x1b[2J\x1b[3J");
}

void pausa() {
  scrivi("Premi un tasto per continuare . . . ");
  leggitasto();
  scrivi("\n");
}

int leggitasto() {
  if (finito && testa == coda) return finedati;
  // Key mode first, then the prompt is flushed: a key typed once the prompt
  // shows is never echoed.
  modotasto modo;
  return decodifica();
}

std::size_t leggiriga(char *buffer, std::size_t massimo) {
  std::size_t memorizzati = 0;
  while (testa < coda || riempi(-1)) {
    const unsigned char *inizio = ingresso + testa;
    const std::size_t presenti = coda - testa;
    const void *acapo = std::memchr(inizio, '\n', presenti);
    const std::size_t pezzo =
        acapo ? static_cast<std::size_t>(static_cast<const unsigned char *>(acapo) - inizio)
              : presenti;
    const std::size_t copia = pezzo < massimo - memorizzati ? pezzo : massimo - memorizzati;
    std::memcpy(buffer + memorizzati, inizio, copia);
    memorizzati += copia;
    testa += pezzo;
    if (acapo) {
      ++testa;
      break;
    }
  }
  buffer[memorizzati] = '\0';
  return memorizzati;
}
