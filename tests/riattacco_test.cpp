// SPDX-License-Identifier: MIT
// The terminal hangs up under a real shell: the program ends by SIGHUP
// every time, whether the shell's relayed signal or its own read or write
// of the dead terminal comes first.
#include "programma.h"
#include "schermate.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#ifndef CUSTODE
#error "CUSTODE must name the keeper that reports the program's end"
#endif

namespace {

using namespace std::chrono_literals;
using orologio = std::chrono::steady_clock;

struct shell {
  const char *nome;
  std::vector<std::string> argomenti; // an interactive shell with job control
};

void PrintTo(const shell &s, std::ostream *os) {
  *os << s.nome;
}

// An interactive shell as a terminal window starts it: session leader,
// controlling terminal, no startup files.
pid_t avviashell(const shell &s, int slave, const std::string &casa) {
  const pid_t figlio = ::fork();
  if (figlio != 0) return figlio;
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd < 3; ++fd)
    ::dup2(slave, fd);
  if (slave > 2) ::close(slave);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
    ::signal(sig, SIG_DFL);
  sigset_t vuoto;
  sigemptyset(&vuoto);
  ::sigprocmask(SIG_SETMASK, &vuoto, nullptr);
  ::setenv("TERM", "xterm-256color", 1);
  ::setenv("HOME", casa.c_str(), 1);
  ::setenv("PS1", "$ ", 1);
  ::setenv("HISTFILE", "/dev/null", 1);
  ::unsetenv("ENV");
  ::unsetenv("BASH_ENV");
  ::unsetenv("PROMPT_COMMAND");
  std::vector<char *> argv;
  std::vector<std::string> parole = s.argomenti;
  for (auto &p : parole)
    argv.push_back(p.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Reads the terminal's output until testo appears or the time runs out.
bool aspetta(int master, std::string &letto, const std::string &testo,
             std::chrono::milliseconds limite) {
  const auto scadenza = orologio::now() + limite;
  while (letto.find(testo) == std::string::npos) {
    const auto resto =
        std::chrono::duration_cast<std::chrono::milliseconds>(scadenza - orologio::now()).count();
    if (resto <= 0) return false;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(resto)) <= 0) continue;
    char blocco[4096];
    const ssize_t n = ::read(master, blocco, sizeof blocco);
    if (n <= 0) return false;
    letto.append(blocco, static_cast<std::size_t>(n));
  }
  return true;
}

bool inmodotasto(int master) {
  for (int i = 0; i < 500; ++i) {
    termios t{};
    if (::tcgetattr(master, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// One run: the program at its menu under the shell, then the terminal's
// other end closes, as when the window or the ssh connection goes. Returns
// what the keeper wrote, or why there is nothing.
std::string unariattaccata(const shell &s, const std::string &cartella, int giro) {
  int master = -1;
  int slave = -1;
  const termios utente = impostazioniutente();
  winsize misura{25, 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, &utente, &misura) != 0) return "openpty";
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  const pid_t pid = avviashell(s, slave, cartella);
  ::close(slave);
  const std::string fine = cartella + "/fine" + std::to_string(giro);
  std::string letto;
  const std::string comando = std::string(CUSTODE) + " " + fine + " " + PROGRAMMA + "\n";
  std::string esito;
  if (!aspetta(master, letto, "$ ", 10s)) {
    esito = "nessun invito della shell: " + letto;
  } else if (::write(master, comando.data(), comando.size()) !=
             static_cast<ssize_t>(comando.size())) {
    esito = "write";
  } else if (!aspetta(master, letto, ultimariga(schermata("menu")), 10s)) {
    esito = "nessun menu: " + letto;
  } else if (!inmodotasto(master)) {
    esito = "nessun modo tasto";
  }
  ::close(master);
  for (int i = 0; i < 1000 && esito.empty(); ++i) {
    std::ifstream f(fine);
    if (f && std::getline(f, esito)) break;
    std::this_thread::sleep_for(5ms);
  }
  if (esito.empty()) esito = "il programma non è terminato";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  std::remove(fine.c_str());
  return esito;
}

class Riattacco : public testing::TestWithParam<shell> {};

// Linux signals only the shell, which passes SIGHUP on a moment later; the
// program meanwhile reads the end of its input and writes to a terminal
// that is gone. It must end by the signal all the same, in every run.
TEST_P(Riattacco, SempreConSighup) {
  const cartellaprovvisoria provvisoria("riattacco");
  const std::string &cartella = provvisoria.percorso();
  int sbagliati = 0;
  constexpr int giri = 30;
  for (int giro = 0; giro < giri; ++giro) {
    const std::string esito = unariattaccata(GetParam(), cartella, giro);
    if (esito != "segnale " + std::to_string(SIGHUP)) {
      ++sbagliati;
      ADD_FAILURE() << "giro " << giro << ": " << esito;
    }
  }
  EXPECT_EQ(sbagliati, 0) << "su " << giri;
}

INSTANTIATE_TEST_SUITE_P(Shell, Riattacco,
                         testing::Values(shell{"bash", {"bash", "--norc", "--noprofile", "-i"}},
                                         shell{"dash", {"dash", "-i"}}),
                         [](const testing::TestParamInfo<shell> &i) {
                           return std::string(i.param.nome);
                         });

} // namespace
