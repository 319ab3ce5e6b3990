// SPDX-License-Identifier: MIT
// custode FILE PROGRAM [ARG...]: runs the program as its child, with SIGHUP
// as the program would get it from a shell, and writes to FILE how it
// ended ("stato N" or "segnale N"). The keeper itself ignores SIGHUP, so it
// outlives the shell and the terminal it was started from.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  ::signal(SIGHUP, SIG_IGN);
  const pid_t figlio = ::fork();
  if (figlio < 0) return 1;
  if (figlio == 0) {
    ::signal(SIGHUP, SIG_DFL);
    ::execv(argv[2], argv + 2);
    ::_exit(127);
  }
  int stato = 0;
  while (::waitpid(figlio, &stato, 0) < 0)
    if (errno != EINTR) return 1;
  const std::string esito = WIFSIGNALED(stato) ? "segnale " + std::to_string(WTERMSIG(stato))
                                               : "stato " + std::to_string(WEXITSTATUS(stato));
  // Whole or not at all: the test reads the file once it exists.
  const std::string provvisorio = std::string(argv[1]) + ".tmp";
  const int fd = ::open(provvisorio.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 1;
  const bool scritto =
      ::write(fd, esito.data(), esito.size()) == static_cast<ssize_t>(esito.size());
  ::close(fd);
  return scritto && ::rename(provvisorio.c_str(), argv[1]) == 0 ? 0 : 1;
}
