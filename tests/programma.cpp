// SPDX-License-Identifier: MIT
#include "programma.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#ifndef PROGRAMMA
#error "PROGRAMMA must name the program under test"
#endif

namespace {

using orologio = std::chrono::steady_clock;

// Runs the program under test and lets tests watch it, through pipes and files or on a
// pseudo-terminal. esegui feeds input and gathers output in one poll loop, then reaps the child. A
// terminale forks a session process that forks the program: one pipe brings back the program's pid
// and then its wait statuses, another carries one-letter orders, and the test types and reads on
// the master side. What is read piles up in letto_, with cursore_ marking how far aspetta has
// matched. The closing functions compare terminal settings and rebuild the visible screen from raw
// output.
[[noreturn]] void fallisci(const char *cosa) {
  throw std::runtime_error(std::string(cosa) + ": " + std::strerror(errno));
}

// In the child: the signals a test runner may have changed go back to default.
void segnalipredefiniti() {
  // An ignored signal stays ignored across exec, and esegui ignores SIGPIPE in the parent, so the
  // child would inherit that.
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN, SIGCHLD})
    ::signal(s, SIG_DFL);
  // The mask of blocked signals survives exec too.
  sigset_t vuoto;
  sigemptyset(&vuoto);
  ::sigprocmask(SIG_SETMASK, &vuoto, nullptr);
  const rlimit nessuno{0, 0}; // SIGQUIT leaves no core file behind
  ::setrlimit(RLIMIT_CORE, &nessuno);
}

// The program, or the command line in CONTROLLODATI_COMANDO (words split at
// spaces), so the same tests can run another build of it, under wine too.
[[noreturn]] void lancia(const std::vector<std::string> &argomenti = {},
                         const std::vector<std::string> &involucro = {}) {
  // The wrapper's words come first, so it is what gets executed, with the program and its
  // arguments as its own arguments.
  std::vector<std::string> parole = involucro;
  if (const char *comando = std::getenv("CONTROLLODATI_COMANDO")) {
    std::string parola;
    // The final zero ends a word just as a space does, so the last word is kept. Empty words are
    // dropped: two spaces in a row still separate just two words.
    for (const char *p = comando;; ++p) {
      if (*p == ' ' || *p == '\0') {
        if (!parola.empty()) parole.push_back(parola);
        parola.clear();
        if (*p == '\0') break;
      } else {
        parola += *p;
      }
    }
  } else {
    parole.emplace_back(PROGRAMMA);
  }
  parole.insert(parole.end(), argomenti.begin(), argomenti.end());
  // These pointers lead into the strings of parole, which must not change from here to execvp.
  std::vector<char *> argv;
  for (auto &p : parole)
    argv.push_back(p.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// In the child: puts a pipe end, a file or nothing at all on descrittore.
void collega(int descrittore, canale come, int tubo, const std::string &file, int modo) {
  // The program starts with this descriptor not open at all, which differs from an empty file or a
  // closed pipe.
  if (come == canale::chiuso) {
    ::close(descrittore);
    return;
  }
  // esegui passes modes without O_CREAT, so the file must already exist; otherwise the child ends
  // with status 126. The copy made by dup2 loses close-on-exec and so stays open in the program.
  int fd = come == canale::file ? ::open(file.c_str(), modo) : tubo;
  if (fd < 0) ::_exit(126);
  ::dup2(fd, descrittore);
}

// In the child: SIGTTOU or SIGTTIN as the parent leaves it.
void disponi(int segnale, disposizione come) {
  // Both ignoring and blocking survive exec. This has to follow segnalipredefiniti, which would
  // undo either.
  if (come == disposizione::ignorata) ::signal(segnale, SIG_IGN);
  if (come == disposizione::bloccata) {
    sigset_t solo;
    sigemptyset(&solo);
    sigaddset(&solo, segnale);
    ::sigprocmask(SIG_BLOCK, &solo, nullptr);
  }
}

// Milliseconds left, cut to whole ones and held at 0 once the deadline has passed: poll would take
// a negative number as a wait without end.
int rimanenti(orologio::time_point scadenza) {
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(scadenza - orologio::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

} // namespace

esito esegui(std::string_view ingresso) {
  avvio come;
  come.ingresso = std::string(ingresso);
  return esegui(come);
}

// Returns after the child has been reaped. On a timeout the child is killed, scaduto is set and
// the output gathered so far is kept.
esito esegui(const avvio &come) {
  ::signal(SIGPIPE, SIG_IGN); // a program that ends early must not end the test
  // Close-on-exec keeps the spare ends out of the program: if it held in[1] itself, its input
  // would never reach an end.
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
    fallisci("pipe");
  pid_t figlio = ::fork();
  if (figlio < 0) fallisci("fork");
  if (figlio == 0) {
    segnalipredefiniti();
    collega(0, come.daingresso, in[0], come.fileingresso, O_RDONLY);
    collega(1, come.auscita, out[1], come.fileuscita, O_WRONLY);
    ::dup2(err[1], 2);
    // Set before lancia, which looks up CONTROLLODATI_COMANDO in this same environment.
    for (const auto &[nome, valore] : come.ambiente)
      ::setenv(nome.c_str(), valore.c_str(), 1);
    lancia(come.argomenti);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  // With no reader left, writing to the pipe fails. The -1 makes the loop below wait for the error
  // stream alone.
  if (come.auscita == canale::rotto) {
    ::close(out[0]);
    out[0] = -1;
  }

  esito risultato;
  std::size_t scritti = 0;
  int scrittura = in[1];
  // Closed at once, so the program finds the end of its input on the first read.
  if (come.ingresso.empty()) {
    ::close(scrittura);
    scrittura = -1;
  }
  int letture[2] = {out[0], err[0]};
  std::string *destinazioni[2] = {&risultato.uscita, &risultato.errori};
  const auto scadenza = orologio::now() + come.limite;
  // Reading and writing share one loop because a program stuck on a full output pipe stops taking
  // input, and a plain write first could then wait forever. The loop ends when both outputs close,
  // not when the child exits.
  while (letture[0] >= 0 || letture[1] >= 0) {
    // poll skips negative descriptors and leaves their revents at 0.
    pollfd attese[3] = {{letture[0], POLLIN, 0}, {letture[1], POLLIN, 0}, {scrittura, POLLOUT, 0}};
    int r = ::poll(attese, 3, rimanenti(scadenza));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      risultato.scaduto = true;
      ::kill(figlio, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, hang-up included: read then gives the bytes still in the pipe, and 0
      // after them.
      if (letture[i] < 0 || !attese[i].revents) continue;
      char blocco[65536];
      ssize_t n = ::read(letture[i], blocco, sizeof blocco);
      if (n > 0)
        destinazioni[i]->append(blocco, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) {
        ::close(letture[i]);
        letture[i] = -1;
      }
    }
    if (scrittura >= 0 && attese[2].revents) {
      ssize_t n =
          ::write(scrittura, come.ingresso.data() + scritti, come.ingresso.size() - scritti);
      // A write may take part of the input; scritti keeps the offset for the next round. EAGAIN
      // just means the pipe is full, while other errors, such as a reader that has gone, end the
      // writing.
      if (n > 0) scritti += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || scritti == come.ingresso.size()) {
        ::close(scrittura);
        scrittura = -1;
      }
    }
  }
  // Before waitpid, because a program that has closed its outputs may still be waiting for input
  // and needs to see its end.
  for (int fd : {letture[0], letture[1], scrittura})
    if (fd >= 0) ::close(fd);
  int stato = 0;
  while (::waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(stato)) risultato.stato = WEXITSTATUS(stato);
  if (WIFSIGNALED(stato)) risultato.segnale = WTERMSIG(stato);
  return risultato;
}

// Returns when the program's pid is known, which may be before the program has been executed.
terminale::terminale(const opzioni &come) {
  winsize misura{24, 80, 0, 0};
  // A null come.iniziali leaves the system's default settings. The 80 columns match the width that
  // schermovisibile assumes.
  if (::openpty(&master_, &slave_, nullptr, come.iniziali, &misura) != 0) fallisci("openpty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // tubo runs from the session to the test, ordini from the test to the session.
  int tubo[2];
  int ordini[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0 || ::pipe2(ordini, O_CLOEXEC) != 0) fallisci("pipe");
  sessione_ = ::fork();
  if (sessione_ < 0) fallisci("fork");
  if (sessione_ == 0) {
    // A minimal job-control shell: owns the terminal, starts the program in
    // the foreground or the background, moves it to the foreground when told,
    // and reports what waitpid sees. It never touches the terminal's settings.
    ::close(tubo[0]);
    ::close(ordini[1]);
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    // Without this, the session's own tcsetpgrp from the background would stop it, and Ctrl-C or
    // Ctrl-Z would reach it whenever its group is in the foreground.
    for (int s : {SIGTTOU, SIGTSTP, SIGINT, SIGQUIT})
      ::signal(s, SIG_IGN);
    pid_t figlio = ::fork();
    if (figlio == 0) {
      segnalipredefiniti();
      disponi(SIGTTOU, come.ttou);
      disponi(SIGTTIN, come.ttin);
      // Done here and again in the parent, since either may run first and the group must exist
      // before it is given the terminal or signalled. The two excluded cases stay in the session's
      // group.
      if (come.dove != gruppo::orfano && come.dove != gruppo::dellashell) ::setpgid(0, 0);
      if (come.dove == gruppo::primopiano) {
        // A background process calling tcsetpgrp gets SIGTTOU. It is ignored for that call, then
        // put back as disponi left it.
        struct sigaction prima {};
        struct sigaction ignora {};
        ignora.sa_handler = SIG_IGN;
        ::sigaction(SIGTTOU, &ignora, &prima);
        ::tcsetpgrp(slave_, ::getpid());
        ::sigaction(SIGTTOU, &prima, nullptr);
      }
      if (come.term)
        ::setenv("TERM", come.term, 1);
      else
        ::unsetenv("TERM");
      for (const auto &[nome, valore] : come.ambiente)
        ::setenv(nome.c_str(), valore.c_str(), 1);
      ::dup2(slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      // slave_ was opened without close-on-exec, so the extra descriptor has to be closed by hand,
      // unless it is one of the three standard ones.
      if (slave_ > 2) ::close(slave_);
      lancia({}, come.involucro);
    }
    if (come.dove != gruppo::orfano && come.dove != gruppo::dellashell) ::setpgid(figlio, figlio);
    // The first message on the pipe is the pid; the later ones are wait statuses of the same size,
    // small enough for the pipe to take whole.
    int pid = figlio;
    (void)!::write(tubo[1], &pid, sizeof pid);
    for (;;) {
      int stato = 0;
      // WNOHANG lets one loop watch the program and take orders; the 5 ms poll below sets the
      // pace.
      pid_t r = ::waitpid(figlio, &stato, WUNTRACED | WCONTINUED | WNOHANG);
      if (r < 0 && errno != EINTR) ::_exit(1);
      if (r > 0) {
        // The terminal is taken back before the stop is reported, so a test that has seen the stop
        // finds it already done.
        if (come.riprende && WIFSTOPPED(stato)) ::tcsetpgrp(slave_, ::getpgrp());
        (void)!::write(tubo[1], &stato, sizeof stato);
        if (WIFEXITED(stato) || WIFSIGNALED(stato)) ::_exit(0);
        continue;
      }
      pollfd ordine{ordini[0], POLLIN, 0};
      char c = 0;
      if (::poll(&ordine, 1, 5) > 0 && ::read(ordini[0], &c, 1) == 1) {
        // 'f' gives the program's group the terminal and continues it; 'r' takes the terminal back
        // and leaves the program as it is.
        if (c == 'f') {
          ::tcsetpgrp(slave_, figlio);
          ::kill(-figlio, SIGCONT);
        } else if (c == 'r') {
          ::tcsetpgrp(slave_, ::getpgrp());
        }
      }
    }
  }
  ::close(tubo[1]);
  ::close(ordini[0]);
  notizie_ = tubo[0];
  comandi_ = ordini[1];
  int pid = 0;
  // Blocks until the session has sent the pid. As the write end was closed above, a session that
  // dies first gives end of file and an error here, not a hang.
  if (::read(notizie_, &pid, sizeof pid) != sizeof pid) fallisci("session");
  programma_ = pid;
}

terminale::~terminale() {
  if (programma_ > 0) ::kill(programma_, SIGKILL);
  // The program is the session's child, so the session is the one process that can be waited for
  // here.
  if (sessione_ > 0) {
    ::kill(sessione_, SIGKILL);
    ::waitpid(sessione_, nullptr, 0);
  }
  for (int fd : {master_, slave_, notizie_, comandi_})
    if (fd >= 0) ::close(fd);
}

void terminale::invia(std::string_view byte) {
  while (!byte.empty()) {
    ssize_t n = ::write(master_, byte.data(), byte.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fallisci("write");
    byte.remove_prefix(static_cast<std::size_t>(n));
  }
}

// One read at most, returning as soon as something arrives; a timeout or an error leaves letto_ as
// it was.
void terminale::leggi(std::chrono::milliseconds limite) {
  pollfd attesa{master_, POLLIN, 0};
  if (::poll(&attesa, 1, static_cast<int>(limite.count())) <= 0) return;
  char blocco[4096];
  ssize_t n = ::read(master_, blocco, sizeof blocco);
  if (n > 0) letto_.append(blocco, static_cast<std::size_t>(n));
}

// A match moves cursore_ past the text, so waiting twice for the same words needs them twice: with
// "ab ab", waiting for "ab" puts it at 2, then at 5. A timeout leaves it in place.
bool terminale::aspetta(std::string_view testo, std::chrono::milliseconds limite) {
  const auto scadenza = orologio::now() + limite;
  for (;;) {
    // Starting again from cursore_ finds a text split between two reads.
    std::size_t dove = letto_.find(testo, cursore_);
    if (dove != std::string::npos) {
      cursore_ = dove + testo.size();
      return true;
    }
    int resto = rimanenti(scadenza);
    if (resto == 0) return false;
    leggi(std::chrono::milliseconds(resto));
  }
}

// Waits out the whole limit even when bytes arrive, and leaves cursore_ alone, so aspetta can
// still match what this returns.
std::string terminale::ancora(std::chrono::milliseconds limite) {
  const auto scadenza = orologio::now() + limite;
  while (int resto = rimanenti(scadenza))
    leggi(std::chrono::milliseconds(resto));
  return letto_.substr(cursore_);
}

// Gives a raw wait status for the WIF macros. 0 is a real result, an exit with status 0; -1 means
// no news in time or a closed pipe.
int terminale::cambiamento(std::chrono::milliseconds limite) {
  pollfd attesa{notizie_, POLLIN, 0};
  if (::poll(&attesa, 1, static_cast<int>(limite.count())) <= 0) return -1;
  int stato = 0;
  if (::read(notizie_, &stato, sizeof stato) != sizeof stato) return -1;
  return stato;
}

// The test keeps its own slave descriptor, so the settings can be read even after the program has
// ended.
termios terminale::impostazioni() const {
  termios t{};
  if (::tcgetattr(slave_, &t) != 0) fallisci("tcgetattr");
  return t;
}

void terminale::imposta(const termios &nuove) const {
  if (::tcsetattr(slave_, TCSANOW, &nuove) != 0) fallisci("tcsetattr");
}

// Reaches one process, not its group; with a wrapper, that process is the wrapper.
void terminale::segnala(int segnale) const {
  ::kill(programma_, segnale);
}

// Just sends the order; the session may act on it after this has returned.
void terminale::primopiano() const {
  if (::write(comandi_, "f", 1) != 1) fallisci("write");
}

void terminale::riprenditerminale() const {
  if (::write(comandi_, "r", 1) != 1) fallisci("write");
  // Waits up to about a second for the order to take effect. After setsid the session's group
  // number is its own pid, hence the comparison.
  for (int i = 0; i < 500 && ::tcgetpgrp(master_) != sessione_; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Finds the program behind a wrapper: the first child of programma_ if there is one, or programma_
// itself once it bears the program's name. After about two seconds it settles for programma_.
pid_t terminale::programma() const {
  const std::string figli =
      "/proc/" + std::to_string(programma_) + "/task/" + std::to_string(programma_) + "/children";
  for (int i = 0; i < 1000; ++i) {
    std::ifstream f(figli);
    pid_t figlio = 0;
    if (f >> figlio && figlio > 0) return figlio;
    std::ifstream stato("/proc/" + std::to_string(programma_) + "/comm");
    std::string nome;
    if (stato >> nome && nome == "controllodati") return programma_;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return programma_;
}

bool terminale::fermo(std::chrono::milliseconds limite) const {
  const std::string percorso = "/proc/" + std::to_string(programma()) + "/stat";
  const auto scadenza = orologio::now() + limite;
  do {
    std::ifstream f(percorso);
    std::string riga;
    std::getline(f, riga);
    // The name in parentheses may itself contain spaces or parentheses, so the last one counts. In
    // "42 (x) T 1" it is at 5 and the state at 7; T means stopped by a signal.
    const std::size_t dopo = riga.rfind(')');
    if (dopo != std::string::npos && riga.size() > dopo + 2 && riga[dopo + 2] == 'T') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (orologio::now() < scadenza);
  return false;
}

bool terminale::fermoascrivere(std::chrono::milliseconds limite) const {
  const std::string percorso = "/proc/" + std::to_string(programma_) + "/syscall";
  // The file starts with the number of the call the process is blocked in. The space keeps a
  // number such as 1 from matching 16.
  const std::string scrittura = std::to_string(SYS_write) + " ";
  const auto scadenza = orologio::now() + limite;
  do {
    std::ifstream f(percorso);
    std::string riga;
    if (std::getline(f, riga) && riga.rfind(scrittura, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (orologio::now() < scadenza);
  return false;
}

cartellaprovvisoria::cartellaprovvisoria(const char *nome) {
  std::string modello = std::string("/tmp/controllodati-") + nome + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's in modello, so the path is copied afterwards.
  if (::mkdtemp(modello.data()) == nullptr) fallisci("mkdtemp");
  percorso_ = modello;
}

cartellaprovvisoria::~cartellaprovvisoria() {
  // With an error code, remove_all reports a failed removal here and does not throw it out of the
  // destructor.
  std::error_code errore;
  std::filesystem::remove_all(percorso_, errore);
}

termios impostazioniutente() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOCTL | IEXTEN;
  // Entries not set here stay 0, which Linux takes as no such key.
  t.c_cc[VINTR] = 0x03;
  t.c_cc[VQUIT] = 0x1c;
  t.c_cc[VERASE] = 0x08;
  t.c_cc[VKILL] = 0x15;
  t.c_cc[VEOF] = 0x04;
  t.c_cc[VSUSP] = 0x1a;
  t.c_cc[VMIN] = 1;
  // Comes after c_cflag is assigned, because Linux keeps the speed in bits of that field.
  cfsetspeed(&t, B38400);
  return t;
}

// Passes over stops and continuations, five changes at most: stop, continue, exit gives the third.
// -1 if no end was seen.
int terminato(terminale &t) {
  for (int i = 0; i < 5; ++i) {
    const int s = t.cambiamento();
    if (s == -1 || WIFEXITED(s) || WIFSIGNALED(s)) return s;
  }
  return -1;
}

// Key mode means ICANON and ECHO both off; one of them alone does not count. Allows about two
// seconds for the change.
bool inmodotasto(const terminale &t, bool atteso) {
  for (int i = 0; i < 200; ++i) {
    const bool attivo = (t.impostazioni().c_lflag & (ICANON | ECHO)) == 0;
    if (attivo == atteso) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Compared by field, since a memcmp of the whole structure would include any padding.
bool stesseimpostazioni(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string schermovisibile(std::string_view uscita) {
  // Whatever came before the last clear is no longer visible, so the replay starts after it, past
  // an optional clear of the scrollback too.
  std::size_t inizio = uscita.rfind("\x1b[2J");
  inizio = inizio == std::string_view::npos ? 0 : inizio + 4;
  if (uscita.substr(inizio, 4) == "\x1b[3J") inizio += 4;
  std::vector<std::string> righe(1);
  std::size_t riga = 0;
  std::size_t colonna = 0;
  auto a = [&]() -> std::string & {
    while (righe.size() <= riga)
      righe.emplace_back();
    return righe[riga];
  };
  for (std::size_t i = inizio; i < uscita.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(uscita[i]);
    if (c == '\r') {
      colonna = 0;
    } else if (c == '\n') {
      // The column stays: the return to the left edge comes from the '\r' that ONLCR puts before
      // the newline.
      ++riga;
    } else if (c == '\b') {
      colonna = colonna > 0 ? colonna - 1 : 0;
    } else if (c == '\t') {
      // Next multiple of 8, held at the last column: 0 goes to 8, 8 to 16, 75 to 79.
      colonna = std::min<std::size_t>(79, (colonna | 7) + 1);
    } else if (c >= 0x20 && (c < 0x80 || c >= 0xc0)) {
      // The wrap waits for the next printable character, so a full row followed by "\r\n" does not
      // leave an empty one.
      if (colonna == 80) {
        ++riga;
        colonna = 0;
      }
      std::string &r = a();
      // One character a column: its bytes, continuations included.
      std::size_t fine = i + 1;
      while (fine < uscita.size() && (static_cast<unsigned char>(uscita[fine]) & 0xc0) == 0x80)
        ++fine;
      // The row is cut into characters because a column is not a byte offset: "è" takes two bytes
      // and one cell.
      std::vector<std::string> celle;
      for (std::size_t k = 0; k < r.size();) {
        std::size_t l = k + 1;
        while (l < r.size() && (static_cast<unsigned char>(r[l]) & 0xc0) == 0x80)
          ++l;
        celle.push_back(r.substr(k, l - k));
        k = l;
      }
      // Fills a gap left by a tab with spaces, and makes the cell that is about to be overwritten.
      while (celle.size() <= colonna)
        celle.emplace_back(" ");
      celle[colonna] = std::string(uscita.substr(i, fine - i));
      r.clear();
      for (const auto &cella : celle)
        r += cella;
      ++colonna;
      // The loop's own ++i then lands on the byte after this character.
      i = fine - 1;
    }
  }
  std::string testo;
  for (auto &r : righe) {
    // Trailing spaces are dropped, so an erased cell at the end of a row looks like one never
    // written.
    while (!r.empty() && r.back() == ' ')
      r.pop_back();
    testo += r + "\n";
  }
  // Blank rows at the bottom go too: "a\n\n\n" becomes "a\n", and an empty screen is a single
  // newline.
  while (testo.size() >= 2 && testo[testo.size() - 1] == '\n' && testo[testo.size() - 2] == '\n')
    testo.pop_back();
  return testo;
}
