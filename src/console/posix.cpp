// SPDX-License-Identifier: MIT
// The console on POSIX: file descriptors, termios, signals and terminfo.
#include "piattaforma.h"
#include "terminfo.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// ---- terminal state -----------------------------------------------------------

// The user's settings and the key mode made from them. The main flow
// changes them, and the flag, only with the handled signals blocked; the
// handlers change them only while the flag is up.
termios salvate{};
termios impostazionitasto{};
volatile sig_atomic_t inmodotasto = 0;
volatile sig_atomic_t riprese = 0; // continues seen
sigset_t gestiti;                  // every signal that has a handler of ours

bool terminaleingresso = false;
bool terminaleuscita = false;

descrizione terminale;
tastiera tastieraterminale;
termios tradottecon{}; // the settings tastieraterminale was made for
bool descrizionetradotta = false;
int finecorrente = -1; // the user's end-of-file key during a key read
const tastiera tastieraflusso{};

bool uguali(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios chiave(const termios &utente) {
  termios t = utente;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Whether we may touch the terminal: its foreground group is ours, or it
// is not our controlling terminal and there is no group to ask.
bool inprimopiano() {
  const pid_t gruppo = ::tcgetpgrp(STDIN_FILENO);
  return gruppo < 0 || gruppo == ::getpgrp();
}

// Signal-safe. In the background the terminal is the shell's, which keeps
// its own settings and gives the job's back when it returns.
void ridaiterminale() {
  if (inmodotasto && inprimopiano()) ::tcsetattr(STDIN_FILENO, TCSANOW, &salvate);
}

// Signal-safe. After a stop, key mode comes back for the key read still in
// progress; if someone changed the terminal meanwhile (the shell gives its
// settings back on fg), those are the user's settings from now on.
void rimettimodotasto() {
  if (!inmodotasto || !inprimopiano()) return;
  termios ora{};
  if (::tcgetattr(STDIN_FILENO, &ora) != 0) return;
  if (!uguali(ora, impostazionitasto)) {
    salvate = ora;
    impostazionitasto = chiave(ora);
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &impostazionitasto);
}

class segnalibloccati {
public:
  segnalibloccati() { ::sigprocmask(SIG_BLOCK, &gestiti, &prima_); }
  ~segnalibloccati() { ::sigprocmask(SIG_SETMASK, &prima_, nullptr); }
  segnalibloccati(const segnalibloccati &) = delete;
  segnalibloccati &operator=(const segnalibloccati &) = delete;

private:
  sigset_t prima_{};
};

// ---- signals ------------------------------------------------------------------

// Handlers make async-signal-safe calls only: tcgetattr, tcsetattr,
// tcgetpgrp, getpgrp, sigaction, sigprocmask and raise.

void installa(int segnale, void (*gestore)(int)) {
  struct sigaction azione {};
  azione.sa_handler = gestore;
  azione.sa_mask = gestiti;
  azione.sa_flags = SA_RESTART;
  ::sigaction(segnale, &azione, nullptr);
}

// Takes the signal again with its default action.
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

// Ctrl-Z: give the terminal back and stop. In an orphaned group the kernel
// discards the stop and raise returns at once: key mode is back at once.
void allostop(int segnale) {
  const int errnoprima = errno;
  ridaiterminale();
  rilancia(segnale);
  installa(segnale, allostop);
  rimettimodotasto();
  errno = errnoprima;
}

// Any continue, after Ctrl-Z or a SIGSTOP from outside.
void allaripresa(int) {
  const int errnoprima = errno;
  riprese = riprese + 1;
  rimettimodotasto();
  errno = errnoprima;
}

bool ignorato(int segnale) {
  struct sigaction attuale {};
  return ::sigaction(segnale, nullptr, &attuale) == 0 && attuale.sa_handler == SIG_IGN;
}

// Every signal whose default action ends the process. Crash signals too,
// except under the sanitizers, whose own handlers report them.
void installagestori() {
  int fatali[] = {
      SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
      SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGIO
      SIGIO,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifndef CONTROLLODATI_SANITIZE
      SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGSEGV, SIGSYS,
#endif
  };
  sigset_t finali;
  sigemptyset(&finali);
  for (int s : fatali)
    sigaddset(&finali, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    sigaddset(&finali, s);
  // Every handler runs with all of them blocked: the set is whole first.
  gestiti = finali;
  sigaddset(&gestiti, SIGTSTP);
  sigaddset(&gestiti, SIGCONT);
  // Leave alone what whoever started us chose to ignore.
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&finali, s) == 1 && !ignorato(s)) installa(s, allafine);
  if (!ignorato(SIGTSTP)) installa(SIGTSTP, allostop);
  installa(SIGCONT, allaripresa);
}

// Whether a read of the terminal from the background would stop us; else
// the driver answers it with EIO.
bool sfondofermerebbe() {
  sigset_t maschera;
  ::sigprocmask(SIG_BLOCK, nullptr, &maschera);
  struct sigaction attuale {};
  ::sigaction(SIGTTIN, nullptr, &attuale);
  return attuale.sa_handler == SIG_DFL && !sigismember(&maschera, SIGTTIN);
}

// A background job whose reads of the terminal can never succeed.
[[noreturn]] void maiinprimopiano() {
  sistema::scrivierrore(
      "controllodati: il programma è in sottofondo e non può leggere dal terminale\n");
  std::_Exit(1);
}

// A job in the background waits for the foreground as a reader of the
// terminal does: stopped by SIGTTIN until fg. It never touches the settings
// of a terminal that is another group's.
void attendiprimopiano() {
  while (!inprimopiano()) {
    if (!sfondofermerebbe()) maiinprimopiano();
    const sig_atomic_t prima = riprese;
    ::kill(0, SIGTTIN);
    if (riprese == prima) maiinprimopiano(); // an orphaned group: the stop was discarded
  }
}

// ---- output -------------------------------------------------------------------

[[noreturn]] void errorediscrittura(int errore) {
  {
    segnalibloccati bloccati;
    ridaiterminale();
    inmodotasto = 0;
  }
  // The system's text in the user's language; only for messages, so
  // classification and lower-casing stay in the "C" locale.
  (void)std::setlocale(LC_MESSAGES, "");
  sistema::scrivierrore("controllodati: errore di scrittura: ");
  sistema::scrivierrore(std::strerror(errore));
  sistema::scrivierrore("\n");
  std::_Exit(1);
}

// Waits until the descriptor is ready or the deadline passes; false then.
// Signals do not move the deadline.
bool attendi(int descrittore, short evento, const sistema::orologio::time_point *scadenza,
             short *accaduto = nullptr) {
  for (;;) {
    pollfd attesa{descrittore, evento, 0};
    const int r = ::poll(&attesa, 1, scadenza ? sistema::millisecondirimasti(*scadenza) : -1);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      if (scadenza && sistema::orologio::now() >= *scadenza) return false;
      continue;
    }
    if (accaduto) *accaduto = r > 0 ? attesa.revents : static_cast<short>(POLLERR);
    return true;
  }
}

} // namespace

namespace sistema {

std::vector<std::string> argomenti(int argc, char **argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void scrivierrore(std::string_view testo) {
  while (!testo.empty()) {
    ssize_t n = ::write(STDERR_FILENO, testo.data(), testo.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    testo.remove_prefix(static_cast<std::size_t>(n));
  }
}

flussi avvia() {
  termios prova{};
  terminaleingresso = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &prova) == 0;
  terminaleuscita = ::isatty(STDOUT_FILENO);
  if (terminaleingresso || terminaleuscita) {
    terminale = caricadescrizione(nullptr, terminaleingresso ? STDIN_FILENO : STDOUT_FILENO);
  }
  if (terminaleingresso) installagestori();
  return {terminaleingresso, terminaleuscita};
}

void scrivi(const char *dati, std::size_t quanti) {
  while (quanti > 0) {
    ssize_t n = ::write(STDOUT_FILENO, dati, quanti);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        attendi(STDOUT_FILENO, POLLOUT, nullptr);
        continue;
      }
      errorediscrittura(errno);
    }
    if (n == 0) errorediscrittura(EIO);
    dati += n;
    quanti -= static_cast<std::size_t>(n);
  }
}

void chiudi() {
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) errorediscrittura(errno);
}

long leggi(std::size_t da, const orologio::time_point *scadenza) {
  int vuote = 0;
  for (;;) {
    if (scadenza && !attendi(STDIN_FILENO, POLLIN, scadenza)) return -1;
    const ssize_t n = ::read(STDIN_FILENO, ingresso + da, sizeof ingresso - da);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!attendi(STDIN_FILENO, POLLIN, scadenza)) return -1;
      continue;
    }
    if (n < 0 && errno == EIO && terminaleingresso && !inprimopiano()) maiinprimopiano();
    if (n < 0) return 0; // an error ends the input
    // A terminal without line editing, with MIN 0, reads nothing when
    // nothing was typed: that is no end of input, unless it hung up.
    termios ora{};
    if (!terminaleingresso || ::tcgetattr(STDIN_FILENO, &ora) != 0 || (ora.c_lflag & ICANON))
      return 0;
    short accaduto = 0;
    if (!attendi(STDIN_FILENO, POLLIN, scadenza, &accaduto)) return -1;
    if ((accaduto & (POLLHUP | POLLERR | POLLNVAL)) || ++vuote > 1000) return 0;
  }
}

void pulisci() {
  if (!terminaleuscita) return;
  // Without a description: the sequence nearly every terminal today knows.
  std::string_view sequenza = puliziacomune;
  if (terminale.trovata) sequenza = terminale.pulizia;
  scrivi(sequenza.data(), sequenza.size());
}

bool modotasto() {
  if (!terminaleingresso) return false;
  if (inmodotasto) return true;
  attendiprimopiano();
  segnalibloccati bloccati;
  finecorrente = -1;
  if (::tcgetattr(STDIN_FILENO, &salvate) != 0) return false;
  impostazionitasto = chiave(salvate);
  inmodotasto = 1;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &impostazionitasto) != 0) inmodotasto = 0;
  // What key reads decode with, taken while no handler can change the
  // settings: keys as the driver delivers them, and the end-of-file key.
  if (!descrizionetradotta || !uguali(tradottecon, salvate)) {
    tastieraterminale = tastieradi(terminale, salvate);
    tradottecon = salvate;
    descrizionetradotta = true;
  }
  if (inmodotasto && (salvate.c_lflag & ICANON) && salvate.c_cc[VEOF] != _POSIX_VDISABLE)
    finecorrente = salvate.c_cc[VEOF];
  return inmodotasto != 0;
}

void modoriga() {
  if (!terminaleingresso) return;
  segnalibloccati bloccati;
  ridaiterminale();
  inmodotasto = 0;
}

const tastiera &tastierainuso() {
  return terminaleingresso ? tastieraterminale : tastieraflusso;
}

int caratterefine() {
  return finecorrente;
}

bool ecorighe() {
  termios ora{};
  return terminaleingresso && ::tcgetattr(STDIN_FILENO, &ora) == 0 && (ora.c_lflag & ECHO);
}

int tastodiretto() {
  return nessuntasto;
}

} // namespace sistema
