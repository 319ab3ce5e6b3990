// SPDX-License-Identifier: MIT
// The console on POSIX: file descriptors, termios, signals and terminfo.
#include "piattaforma.h"
#include "terminfo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// ---- terminal state -----------------------------------------------------------

// The user's settings and the key mode made from them. The main flow
// changes them, and the flag, only with the handled signals blocked; the
// handlers change them only while the flag is up.
termios salvate{};
termios impostazionitasto{};
termios impostate{}; // key mode as the terminal took it, read back
volatile sig_atomic_t inmodotasto = 0;
volatile sig_atomic_t riprese = 0;     // continues seen
volatile sig_atomic_t nuoveutente = 0; // salvate changed by a handler
volatile sig_atomic_t dafermo = 0;     // we stopped ourselves, not yet continued
volatile sig_atomic_t ridisegnare = 0; // continued after a stop of ours
sigset_t gestiti;          // the handled signals the main flow blocks (not SIGTTIN, SIGTTOU)
int sveglia[2] = {-1, -1}; // a continue wakes a wait through this pipe

bool terminaleingresso = false;
bool terminaleuscita = false;

descrizione terminale;
tastiera tastieraterminale; // with the user's end-of-file key during a key read
termios tradottecon{};      // the settings tastieraterminale was made for
bool descrizionetradotta = false;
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

// Signal-safe. Sets key mode and reads back what the terminal took.
bool mettimodotasto() {
  return ::tcsetattr(STDIN_FILENO, TCSANOW, &impostazionitasto) == 0 &&
         ::tcgetattr(STDIN_FILENO, &impostate) == 0;
}

// Signal-safe. The user's settings back, also from the background (a shell
// may take the terminal before our stop handler runs), but only while the
// terminal still has ours: settings someone else made since are left alone.
// SIGTTOU is blocked for the one call, which a background job may then make.
void ridaiterminale() {
  if (!inmodotasto) return;
  termios ora{};
  if (::tcgetattr(STDIN_FILENO, &ora) != 0 || !uguali(ora, impostate)) return;
  sigset_t ttou;
  sigset_t prima;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &prima);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &salvate);
  ::sigprocmask(SIG_SETMASK, &prima, nullptr);
}

// Signal-safe. After a stop, key mode comes back for the key read still in
// progress; if someone changed the terminal meanwhile (the shell gives its
// settings back on fg, the user ran stty), those are the user's settings
// from now on, and the main flow takes its keys from them again.
void rimettimodotasto() {
  if (!inmodotasto || !inprimopiano()) return;
  termios ora{};
  if (::tcgetattr(STDIN_FILENO, &ora) != 0) return;
  if (!uguali(ora, impostate)) {
    salvate = ora;
    impostazionitasto = chiave(ora);
    nuoveutente = 1;
  }
  (void)mettimodotasto();
}

// What key reads decode with, from the user's settings: keys as the driver
// delivers them, and the end-of-file key.
void prendichiavi(const termios &utente) {
  if (!descrizionetradotta || !uguali(tradottecon, utente)) {
    tastieraterminale = tastieradi(terminale, utente);
    tradottecon = utente;
    descrizionetradotta = true;
  }
  tastieraterminale.fine =
      (utente.c_lflag & ICANON) && utente.c_cc[VEOF] != _POSIX_VDISABLE ? utente.c_cc[VEOF] : -1;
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
// tcgetpgrp, getpgrp, sigaction, sigprocmask, sigpending, raise and write.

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

// Ctrl-Z, and a background read or settings change on its way to a stop:
// give the terminal back and stop. The continue that ends the stop waits,
// blocked, until we return. In an orphaned group the kernel discards the
// stop and raise returns at once: key mode is back at once.
void allostop(int segnale) {
  const int errnoprima = errno;
  ridaiterminale();
  rilancia(segnale);
  installa(segnale, allostop);
  sigset_t attesa;
  if (::sigpending(&attesa) == 0 && sigismember(&attesa, SIGCONT) == 1) dafermo = 1;
  rimettimodotasto();
  errno = errnoprima;
}

// Any continue, after a stop of ours or a SIGSTOP from outside. Only after
// ours is the screen drawn again, by the main flow, woken by the pipe.
void allaripresa(int) {
  const int errnoprima = errno;
  riprese = riprese + 1;
  rimettimodotasto();
  if (dafermo) {
    dafermo = 0;
    ridisegnare = 1;
    (void)!::write(sveglia[1], "", 1);
  }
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
  // SIGTTIN and SIGTTOU stay out of it: blocked, they would let a background
  // read fail and a background tcsetattr go through.
  gestiti = finali;
  sigaddset(&gestiti, SIGTSTP);
  sigaddset(&gestiti, SIGCONT);
  if (::pipe2(sveglia, O_CLOEXEC | O_NONBLOCK) != 0) sveglia[0] = sveglia[1] = -1;
  // Leave alone what whoever started us chose to ignore.
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&finali, s) == 1 && !ignorato(s)) installa(s, allafine);
  for (int s : {SIGTSTP, SIGTTIN, SIGTTOU})
    if (!ignorato(s)) installa(s, allostop);
  installa(SIGCONT, allaripresa);
}

// Whether a read of the terminal from the background would stop us (by
// default, or through our handler); else the driver answers it with EIO.
bool sfondofermerebbe() {
  sigset_t maschera;
  ::sigprocmask(SIG_BLOCK, nullptr, &maschera);
  return !ignorato(SIGTTIN) && !sigismember(&maschera, SIGTTIN);
}

// Writes to standard error as much as it can, with the handled signals
// blocked, so that none cuts it short.
void scriviinerrore(std::string_view testo) {
  segnalibloccati bloccati;
  while (!testo.empty()) {
    ssize_t n = ::write(STDERR_FILENO, testo.data(), testo.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    testo.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A background job whose reads of the terminal can never succeed.
[[noreturn]] void maiinprimopiano() {
  scriviinerrore("controllodati: il programma è in sottofondo e non può leggere dal terminale\n");
  std::_Exit(1);
}

// A job in the background waits for the foreground as a reader of the
// terminal does: stopped by SIGTTIN until fg. It never touches the settings
// of a terminal that is another group's, nor writes to its screen.
void attendiprimopiano() {
  while (!inprimopiano()) {
    if (!sfondofermerebbe()) maiinprimopiano();
    const sig_atomic_t prima = riprese;
    ::kill(0, SIGTTIN);
    if (riprese == prima) maiinprimopiano(); // an orphaned group: the stop was discarded
  }
}

// ---- errors -------------------------------------------------------------------

// Whether the terminal on this descriptor has hung up: its other end is
// gone (the window closed, the connection dropped).
bool riattaccato(int descrittore) {
  pollfd stato{descrittore, 0, 0};
  return ::poll(&stato, 1, 0) == 1 && (stato.revents & POLLHUP);
}

// A read or write that failed, or found the terminal hung up. A hung-up
// terminal ends the program as the hang-up's SIGHUP would, whichever comes
// first: there is nothing left to give back. Unless whoever started us
// ignores SIGHUP: then it is as any other end or error.
risultato guasto(bool suterminale, int descrittore, int numero) {
  if (suterminale && riattaccato(descrittore) && !ignorato(SIGHUP)) return {esito::riattacco};
  return {esito::errore, 0, numero};
}

// ---- output -------------------------------------------------------------------

enum class attesa { pronto, scaduto, svegliato };

// Waits until the descriptor is ready or the deadline passes. Signals do
// not move the deadline. For a read of the terminal, a continue after a
// stop of ours ends the wait early, so that the screen is drawn again first.
attesa attendi(int descrittore, short evento, const orologio::time_point *scadenza,
               short *accaduto = nullptr) {
  const bool svegliabile = descrittore == STDIN_FILENO && terminaleingresso && sveglia[0] >= 0;
  for (;;) {
    pollfd attese[2] = {{descrittore, evento, 0}, {sveglia[0], POLLIN, 0}};
    const nfds_t quanti = svegliabile ? 2 : 1;
    const int r = ::poll(attese, quanti, scadenza ? millisecondirimasti(*scadenza) : -1);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      if (scadenza && orologio::now() >= *scadenza) return attesa::scaduto;
      continue;
    }
    if (r > 0 && quanti == 2 && attese[1].revents && !attese[0].revents) return attesa::svegliato;
    if (accaduto) *accaduto = r > 0 ? attese[0].revents : static_cast<short>(POLLERR);
    return attesa::pronto;
  }
}

// Writes all of it to standard output.
risultato scriviuscita(const char *dati, std::size_t quanti) {
  while (quanti > 0) {
    ssize_t n = ::write(STDOUT_FILENO, dati, quanti);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        attendi(STDOUT_FILENO, POLLOUT, nullptr);
        continue;
      }
      return guasto(terminaleuscita, STDOUT_FILENO, errno);
    }
    if (n == 0) return guasto(terminaleuscita, STDOUT_FILENO, EIO);
    dati += n;
    quanti -= static_cast<std::size_t>(n);
  }
  return {};
}

std::string_view sequenzapulizia() {
  // Without a description: the sequence nearly every terminal today knows.
  return terminale.trovata ? std::string_view(terminale.pulizia) : puliziacomune;
}

// In the foreground after a stop of ours: whether the screen is to be drawn
// again, as full-screen programs do. Not where nothing clears the screen
// (TERM=dumb): there nothing is written.
bool daridisegnare() {
  if (!ridisegnare || !inprimopiano()) return false;
  ridisegnare = 0;
  char scarto[64];
  while (::read(sveglia[0], scarto, sizeof scarto) > 0) {
  }
  return terminaleuscita && !sequenzapulizia().empty();
}

// A terminal that the program uses for its keys: nothing is written to it,
// nor read from it, from the background. Whether the screen is to be drawn
// again first.
bool perilterminale() {
  if (!terminaleingresso) return false;
  attendiprimopiano();
  return daridisegnare();
}

// The user's settings and the keys they make, again from those a handler
// took after a continue (the user may have run stty while we were stopped).
void prendiimpostazioniutente() {
  if (!nuoveutente) return;
  termios utente{};
  {
    segnalibloccati bloccati;
    nuoveutente = 0;
    utente = salvate;
  }
  prendichiavi(utente);
}

class posix final : public piattaforma {
public:
  flussi avvia() override {
    termios prova{};
    terminaleingresso = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &prova) == 0;
    terminaleuscita = ::isatty(STDOUT_FILENO);
    if (terminaleingresso || terminaleuscita) {
      terminale = caricadescrizione(nullptr, terminaleingresso ? STDIN_FILENO : STDOUT_FILENO);
    }
    if (terminaleingresso) installagestori();
    return {terminaleingresso, terminaleuscita, terminaleingresso && terminaleuscita};
  }

  risultato scrivi(const char *dati, std::size_t quanti) override {
    if (terminaleuscita && perilterminale()) return {esito::ridisegno};
    return scriviuscita(dati, quanti);
  }

  risultato pulisci() override {
    if (!terminaleuscita) return {};
    const std::string_view sequenza = sequenzapulizia();
    return scrivi(sequenza.data(), sequenza.size());
  }

  risultato chiudi() override {
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR)
      return guasto(terminaleuscita, STDOUT_FILENO, errno);
    return {};
  }

  risultato leggi(std::size_t da, const orologio::time_point *scadenza) override {
    int vuote = 0;
    for (;;) {
      if (perilterminale()) return {esito::ridisegno};
      // A terminal's wait can end early, for a continue: then round again.
      if (scadenza || terminaleingresso) {
        const attesa a = attendi(STDIN_FILENO, POLLIN, scadenza);
        if (a == attesa::scaduto) return {esito::scaduto};
        if (a == attesa::svegliato) continue;
      }
      const ssize_t n = ::read(STDIN_FILENO, ingresso + da, sizeof ingresso - da);
      if (n > 0) return {esito::fatto, static_cast<std::size_t>(n)};
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (attendi(STDIN_FILENO, POLLIN, scadenza) == attesa::scaduto) return {esito::scaduto};
        continue;
      }
      if (n < 0 && errno == EIO && terminaleingresso && !inprimopiano()) maiinprimopiano();
      if (n < 0) return guasto(terminaleingresso, STDIN_FILENO, errno);
      // A hung-up terminal reads as the end of the data: it is the hang-up.
      if (terminaleingresso && riattaccato(STDIN_FILENO) && !ignorato(SIGHUP))
        return {esito::riattacco};
      // A terminal without line editing, with MIN 0, reads nothing when
      // nothing was typed: that is no end of input.
      termios ora{};
      if (!terminaleingresso || ::tcgetattr(STDIN_FILENO, &ora) != 0 || (ora.c_lflag & ICANON))
        return {esito::fine};
      short accaduto = 0;
      const attesa a = attendi(STDIN_FILENO, POLLIN, scadenza, &accaduto);
      if (a == attesa::scaduto) return {esito::scaduto};
      if (a == attesa::svegliato) continue;
      if ((accaduto & (POLLERR | POLLNVAL)) || ++vuote > 1000) return {esito::fine};
    }
  }

  void scrivierrore(std::string_view testo) override { scriviinerrore(testo); }

  // The system's text in the user's language; only for messages, so
  // classification and lower-casing stay in the "C" locale.
  std::string testoerrore(long numero) override {
    (void)std::setlocale(LC_MESSAGES, "");
    return std::strerror(static_cast<int>(numero));
  }

  // With the handled signals blocked, so that no signal cuts it short.
  void termina(std::string_view messaggio, int stato) override {
    segnalibloccati bloccati;
    ridaiterminale();
    inmodotasto = 0;
    scriviinerrore(messaggio);
    std::_Exit(stato);
  }

  void riattacca() override {
    inmodotasto = 0;
    rilancia(SIGHUP);
    std::_Exit(128 + SIGHUP);
  }

  bool modotasto() override {
    if (!terminaleingresso) return false;
    if (inmodotasto) return true;
    attendiprimopiano();
    segnalibloccati bloccati;
    tastieraterminale.fine = -1;
    if (::tcgetattr(STDIN_FILENO, &salvate) != 0) return false;
    impostazionitasto = chiave(salvate);
    inmodotasto = 1;
    nuoveutente = 0;
    if (!mettimodotasto()) inmodotasto = 0;
    // Taken while no handler can change the settings.
    prendichiavi(salvate);
    if (!inmodotasto) tastieraterminale.fine = -1;
    return inmodotasto != 0;
  }

  void modoriga() override {
    if (!terminaleingresso) return;
    segnalibloccati bloccati;
    ridaiterminale();
    inmodotasto = 0;
  }

  const tastiera &tastierainuso() override {
    prendiimpostazioniutente();
    return terminaleingresso ? tastieraterminale : tastieraflusso;
  }

  bool ecorighe() override {
    termios ora{};
    return terminaleingresso && ::tcgetattr(STDIN_FILENO, &ora) == 0 && (ora.c_lflag & ECHO);
  }
};

} // namespace

piattaforma &piattaformadelsistema() {
  static posix sistema;
  return sistema;
}
