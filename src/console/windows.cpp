// SPDX-License-Identifier: MIT
// The console on Windows: handles, the console API, UTF-16.
#include "piattaforma.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HANDLE ingressosistema = INVALID_HANDLE_VALUE;
HANDLE uscitasistema = INVALID_HANDLE_VALUE;
HANDLE errorisistema = INVALID_HANDLE_VALUE;
bool consoleingresso = false;
bool consoleuscita = false;
DWORD modoingresso = 0; // as we found them, given back on every way out
DWORD modouscita = 0;
volatile LONG restituita = 0;

// Bytes of a line already read from the console that did not fit.
std::string pendente;
// An incomplete UTF-8 character at the end of the last write.
std::string spezzato;
bool finedaconsole = false;

void ridaiconsole() {
  if (InterlockedExchange(&restituita, 1) != 0) return;
  if (consoleingresso) SetConsoleMode(ingressosistema, modoingresso);
  if (consoleuscita) SetConsoleMode(uscitasistema, modouscita);
}

// Ctrl-C, Ctrl-Break, closing the window, logging off: the console goes
// back as it was, then the default action ends the program.
BOOL WINAPI allachiusura(DWORD) {
  ridaiconsole();
  return FALSE;
}

// The C library's text for the error, as on the other platforms.
int comeerrno(DWORD errore) {
  switch (errore) {
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_BROKEN_PIPE:
  case ERROR_NO_DATA:
  case ERROR_PIPE_NOT_CONNECTED:
    return EPIPE;
  case ERROR_INVALID_HANDLE:
    return EBADF;
  default:
    return EIO;
  }
}

risultato errore(DWORD numero) {
  return {esito::errore, 0, static_cast<long>(numero)};
}

std::wstring inutf16(const char *dati, std::size_t quanti) {
  if (quanti == 0) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, dati, static_cast<int>(quanti), nullptr, 0);
  std::wstring r(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, dati, static_cast<int>(quanti), r.data(), n);
  return r;
}

std::string inutf8(const wchar_t *dati, std::size_t quanti) {
  if (quanti == 0) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, dati, static_cast<int>(quanti), nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, dati, static_cast<int>(quanti), r.data(), n, nullptr, nullptr);
  return r;
}

// Length of the complete UTF-8 characters at the start of dati: a
// character cut by the end of a buffer waits for the next write.
std::size_t interi(const char *dati, std::size_t quanti) {
  std::size_t fine = quanti;
  std::size_t indietro = 0;
  while (fine > 0 && indietro < 3 && (static_cast<unsigned char>(dati[fine - 1]) & 0xC0) == 0x80) {
    --fine;
    ++indietro;
  }
  if (fine == 0) return quanti;
  const std::size_t lunghezza = lunghezzasequenza(static_cast<unsigned char>(dati[fine - 1]));
  if (lunghezza > 1 && indietro + 1 < lunghezza) return fine - 1;
  return quanti;
}

risultato scrivitutto(HANDLE dove, const char *dati, std::size_t quanti) {
  while (quanti > 0) {
    DWORD scritti = 0;
    const DWORD blocco = quanti > (1U << 30) ? (1U << 30) : static_cast<DWORD>(quanti);
    if (!WriteFile(dove, dati, blocco, &scritti, nullptr)) return errore(GetLastError());
    if (scritti == 0) return errore(ERROR_WRITE_FAULT);
    dati += scritti;
    quanti -= scritti;
  }
  return {};
}

risultato scriviinconsole(const char *dati, std::size_t quanti) {
  std::string testo = spezzato;
  testo.append(dati, quanti);
  const std::size_t pronti = interi(testo.data(), testo.size());
  spezzato.assign(testo, pronti, std::string::npos);
  const std::wstring largo = inutf16(testo.data(), pronti);
  const wchar_t *p = largo.data();
  std::size_t resto = largo.size();
  while (resto > 0) {
    DWORD scritti = 0;
    const DWORD blocco = resto > 8192 ? 8192 : static_cast<DWORD>(resto);
    if (!WriteConsoleW(uscitasistema, p, blocco, &scritti, nullptr)) return errore(GetLastError());
    if (scritti == 0) return errore(ERROR_WRITE_FAULT);
    p += scritti;
    resto -= scritti;
  }
  return {};
}

// One line from the console's own line editing, echo included. Ctrl-Z at
// the start of a line ends the input, as Windows users expect.
bool rigadaconsole() {
  std::wstring riga;
  for (;;) {
    wchar_t blocco[512];
    DWORD letti = 0;
    if (!ReadConsoleW(ingressosistema, blocco, 512, &letti, nullptr) || letti == 0) break;
    riga.append(blocco, letti);
    if (riga.back() == L'\n') break;
  }
  if (riga.empty() || riga[0] == 0x1A) {
    finedaconsole = true;
    return false;
  }
  pendente += inutf8(riga.data(), riga.size());
  return true;
}

bool modificatore(WORD tasto) {
  switch (tasto) {
  case VK_SHIFT:
  case VK_CONTROL:
  case VK_MENU:
  case VK_CAPITAL:
  case VK_NUMLOCK:
  case VK_SCROLL:
  case VK_LWIN:
  case VK_RWIN:
  case VK_LSHIFT:
  case VK_RSHIFT:
  case VK_LCONTROL:
  case VK_RCONTROL:
  case VK_LMENU:
  case VK_RMENU:
    return true;
  default:
    return false;
  }
}

void scriviinerrore(std::string_view testo) {
  if (errorisistema == INVALID_HANDLE_VALUE) errorisistema = GetStdHandle(STD_ERROR_HANDLE);
  DWORD modo = 0;
  if (GetConsoleMode(errorisistema, &modo)) {
    const std::wstring largo = inutf16(testo.data(), testo.size());
    DWORD scritti = 0;
    WriteConsoleW(errorisistema, largo.data(), static_cast<DWORD>(largo.size()), &scritti, nullptr);
    return;
  }
  while (!testo.empty()) {
    DWORD scritti = 0;
    if (!WriteFile(errorisistema, testo.data(), static_cast<DWORD>(testo.size()), &scritti,
                   nullptr) ||
        scritti == 0)
      break;
    testo.remove_prefix(scritti);
  }
}

class windows final : public piattaforma {
public:
  // The command line as the system keeps it, in UTF-16: argv would hold it
  // in the ANSI code page, where most characters are lost.
  std::vector<std::string> argomenti(int, char **) override {
    std::vector<std::string> r;
    int quanti = 0;
    LPWSTR *parole = CommandLineToArgvW(GetCommandLineW(), &quanti);
    if (parole == nullptr) return r;
    for (int i = 1; i < quanti; ++i)
      r.push_back(inutf8(parole[i], wcslen(parole[i])));
    LocalFree(parole);
    return r;
  }

  flussi avvia() override {
    ingressosistema = GetStdHandle(STD_INPUT_HANDLE);
    uscitasistema = GetStdHandle(STD_OUTPUT_HANDLE);
    // A console answers GetConsoleMode; NUL, a file or a pipe does not.
    consoleingresso = GetConsoleMode(ingressosistema, &modoingresso) != 0;
    consoleuscita = GetConsoleMode(uscitasistema, &modouscita) != 0;
    SetConsoleCtrlHandler(allachiusura, TRUE);
    if (consoleingresso) {
      // Lines edited and echoed by the console, Ctrl-C a signal, keys as
      // key events rather than escape sequences.
      DWORD modo = modoingresso | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
#ifdef ENABLE_VIRTUAL_TERMINAL_INPUT
      modo &= ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT);
#endif
      SetConsoleMode(ingressosistema, modo);
    }
    std::atexit(ridaiconsole);
    return {consoleingresso, consoleuscita};
  }

  risultato scrivi(const char *dati, std::size_t quanti) override {
    if (uscitasistema == INVALID_HANDLE_VALUE) uscitasistema = GetStdHandle(STD_OUTPUT_HANDLE);
    return consoleuscita ? scriviinconsole(dati, quanti) : scrivitutto(uscitasistema, dati, quanti);
  }

  // As the command processor's cls: the whole buffer blank in the current
  // colours, the cursor home.
  risultato pulisci() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!consoleuscita || !GetConsoleScreenBufferInfo(uscitasistema, &info)) return {};
    const DWORD celle = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD inizio{0, 0};
    DWORD fatte = 0;
    FillConsoleOutputCharacterW(uscitasistema, L' ', celle, inizio, &fatte);
    FillConsoleOutputAttribute(uscitasistema, info.wAttributes, celle, inizio, &fatte);
    SetConsoleCursorPosition(uscitasistema, inizio);
    return {};
  }

  // A file on disk may report a failed write only when flushed.
  risultato chiudi() override {
    if (!consoleuscita && GetFileType(uscitasistema) == FILE_TYPE_DISK &&
        !FlushFileBuffers(uscitasistema))
      return errore(GetLastError());
    ridaiconsole();
    return {};
  }

  risultato leggi(std::size_t da, const orologio::time_point *) override {
    const std::size_t spazio = sizeof ingresso - da;
    if (consoleingresso) {
      if (pendente.empty() && (finedaconsole || !rigadaconsole())) return {esito::fine};
      const std::size_t n = pendente.size() < spazio ? pendente.size() : spazio;
      std::memcpy(ingresso + da, pendente.data(), n);
      pendente.erase(0, n);
      return {esito::fatto, n};
    }
    DWORD letti = 0;
    const DWORD quanti = spazio > (1U << 30) ? (1U << 30) : static_cast<DWORD>(spazio);
    if (!ReadFile(ingressosistema, ingresso + da, quanti, &letti, nullptr)) {
      // A pipe whose writer has gone is the end of the data; any other
      // failure is reported.
      const DWORD numero = GetLastError();
      if (numero == ERROR_BROKEN_PIPE || numero == ERROR_HANDLE_EOF) return {esito::fine};
      return errore(numero);
    }
    if (letti == 0) return {esito::fine};
    return {esito::fatto, letti};
  }

  void scrivierrore(std::string_view testo) override {
    scriviinerrore(testo);
  }

  // The C library's text for the error, as on the other platforms.
  std::string testoerrore(long numero) override {
    return std::strerror(comeerrno(static_cast<DWORD>(numero)));
  }

  void termina(std::string_view messaggio, int stato) override {
    ridaiconsole();
    scriviinerrore(messaggio);
    ExitProcess(static_cast<UINT>(stato));
  }

  // The console echoes only during a line read of its own: nothing to
  // switch, and keys come whole.

  // One key press from the console's events: key-down only; a character
  // gives its UTF-8 bytes, a key without one (arrow, F-key) is one key, the
  // modifiers alone are none. Ctrl-Z ends the input, like Ctrl-D on Linux.
  int tastodiretto() override {
    if (!consoleingresso) return nessuntasto;
    if (finedaconsole) return finedati;
    for (;;) {
      INPUT_RECORD evento{};
      DWORD letti = 0;
      if (!ReadConsoleInputW(ingressosistema, &evento, 1, &letti) || letti == 0) {
        finedaconsole = true;
        return finedati;
      }
      if (evento.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD &tasto = evento.Event.KeyEvent;
      if (!tasto.bKeyDown || modificatore(tasto.wVirtualKeyCode)) continue;
      const wchar_t carattere = tasto.uChar.UnicodeChar;
      if (carattere == 0) return tastocomposto;
      if (carattere >= 0xD800 && carattere <= 0xDBFF) {
        // The other half of the pair comes as a key event of its own.
        for (;;) {
          INPUT_RECORD seconda{};
          if (!ReadConsoleInputW(ingressosistema, &seconda, 1, &letti) || letti == 0) break;
          if (seconda.EventType == KEY_EVENT && seconda.Event.KeyEvent.bKeyDown) break;
        }
        return tastocomposto;
      }
      if (carattere == 0x1A) {
        finedaconsole = true;
        return finedati;
      }
      const DWORD stato = tasto.dwControlKeyState;
      const bool alt = (stato & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
      const bool ctrl = (stato & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
      if (alt && !ctrl) return tastocomposto; // Alt with a key, not AltGr
      if (carattere >= 0x80) return tastocomposto;
      return static_cast<int>(carattere);
    }
  }
};

} // namespace

piattaforma &piattaformadelsistema() {
  static windows sistema;
  return sistema;
}
