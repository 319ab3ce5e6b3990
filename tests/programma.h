// SPDX-License-Identifier: MIT
// Runs the real program: through pipes, or on a pseudo-terminal under a
// small job-control session that, like dash, never mends the terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where standard input or output comes from or goes to.
// canale::rotto: a pipe whose reader has already gone.
enum class canale { tubo, chiuso, file, rotto };

struct avvio {
  std::vector<std::string> argomenti;
  std::vector<std::pair<std::string, std::string>> ambiente; // set in the child
  std::string ingresso;                                      // bytes written to standard input
  canale daingresso = canale::tubo;
  std::string fileingresso; // with canale::file
  canale auscita = canale::tubo;
  std::string fileuscita; // with canale::file
  std::chrono::milliseconds limite{10000};
};

struct esito {
  std::string uscita;
  std::string errori;
  int stato = -1;  // exit status, or -1
  int segnale = 0; // signal that ended it, or 0
  bool scaduto = false;
};

esito esegui(const avvio &come);
esito esegui(std::string_view ingresso);

// Where the program's process group stands in the session.
enum class gruppo {
  primopiano, // in the foreground, as a shell starts a command
  sfondo,     // started with &, the shell keeps the terminal
  orfano,     // a terminal window's own command: Ctrl-Z cannot stop it
  dellashell, // in the shell's own group, as sh -c without job control
};

// What the program's parent left for a job-control signal.
enum class disposizione { predefinita, ignorata, bloccata };

struct opzioni {
  const termios *iniziali = nullptr;
  const char *term = "xterm-256color";                       // nullptr: TERM unset
  std::vector<std::pair<std::string, std::string>> ambiente; // set in the program
  gruppo dove = gruppo::primopiano;
  disposizione ttou = disposizione::predefinita;
  disposizione ttin = disposizione::predefinita;
  // A command that runs the program as its child (timeout 30, say).
  std::vector<std::string> involucro;
  // The shell takes the terminal back as soon as the job stops, as dash does.
  bool riprende = false;
};

// The program on a pseudo-terminal, in a session of its own.
class terminale {
public:
  explicit terminale(const opzioni &come = {});
  explicit terminale(const termios *iniziali) : terminale(soloiniziali(iniziali)) {}
  ~terminale();
  terminale(const terminale &) = delete;
  terminale &operator=(const terminale &) = delete;

  void invia(std::string_view byte);
  // Waits for testo in the output after the last match; true when it came.
  bool aspetta(std::string_view testo, std::chrono::milliseconds limite = std::chrono::seconds(5));
  // Output after the last match that arrives within the given time.
  std::string ancora(std::chrono::milliseconds limite);
  // Next change of the program's state as waitpid reports it (WUNTRACED,
  // WCONTINUED), or -1 when none comes in time.
  int cambiamento(std::chrono::milliseconds limite = std::chrono::seconds(5));
  termios impostazioni() const;
  void imposta(const termios &nuove) const;
  void segnala(int segnale) const;
  // As fg does: the program's group gets the terminal and a SIGCONT.
  void primopiano() const;
  // The shell takes the terminal for its own group, the job left as it is.
  void riprenditerminale() const;
  // The program itself: under a wrapper, the wrapper's child.
  pid_t programma() const;
  // Waits until the program is stopped; true when it is.
  bool fermo(std::chrono::milliseconds limite = std::chrono::seconds(5)) const;
  // Waits until the program is blocked in a write, as when the terminal's
  // output is stopped with Ctrl-S; true when it is.
  bool fermoascrivere(std::chrono::milliseconds limite = std::chrono::seconds(5)) const;
  pid_t pid() const { return programma_; }
  const std::string &uscita() const { return letto_; }

private:
  static opzioni soloiniziali(const termios *iniziali) {
    opzioni come;
    come.iniziali = iniziali;
    return come;
  }
  void leggi(std::chrono::milliseconds limite);
  int master_ = -1;
  int slave_ = -1;
  int notizie_ = -1;
  int comandi_ = -1;
  pid_t sessione_ = -1;
  pid_t programma_ = -1;
  std::string letto_;
  std::size_t cursore_ = 0;
};

// A folder of its own under /tmp for one test, removed with all it holds
// when the test ends, whichever way it ends.
class cartellaprovvisoria {
public:
  explicit cartellaprovvisoria(const char *nome);
  ~cartellaprovvisoria();
  cartellaprovvisoria(const cartellaprovvisoria &) = delete;
  cartellaprovvisoria &operator=(const cartellaprovvisoria &) = delete;
  const std::string &percorso() const { return percorso_; }

private:
  std::string percorso_;
};

// Names a parameterised case after its field nome.
struct pernome {
  template <class T> std::string operator()(const testing::TestParamInfo<T> &i) const {
    return i.param.nome;
  }
};

bool stesseimpostazioni(const termios &a, const termios &b);

// Settings a user may have made, which the program must leave as they are.
termios impostazioniutente();

// The program's end as waitpid reports it, past stops and continues; -1
// when it does not come in time.
int terminato(terminale &t);

// Waits until the key mode is (or is not) on the terminal.
bool inmodotasto(const terminale &t, bool atteso);

// The text of an 80-column screen after the output's last clear: what the
// user sees, without the escape sequences (none other is written).
std::string schermovisibile(std::string_view uscita);
