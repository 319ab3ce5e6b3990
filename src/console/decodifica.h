// SPDX-License-Identifier: MIT
// Which bytes of the input make one key press. Pure: the bytes come from a
// source that the caller owns, with its own waiting and deadline.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Gives the byte at posizione (0 = the first unread byte), waiting for it
// if the caller allows; false when it does not come.
class fontebyte {
public:
  virtual bool byte(std::size_t posizione, unsigned char &valore) = 0;

protected:
  fontebyte() = default;
  fontebyte(const fontebyte &) = default;
  fontebyte &operator=(const fontebyte &) = default;
  ~fontebyte() = default;
};

// What a keyboard may send besides plain characters.
struct tastiera {
  // CSI, SS3, the Linux console's ESC [ [ x and Alt as ESC plus a key: true
  // on a terminal, false through a pipe.
  bool sequenze = false;
  // The terminal's own key strings as the driver delivers them: sorted,
  // without duplicates or empty strings.
  std::vector<std::string> tasti;
  // The byte that ends the input when typed at a key read (the user's
  // end-of-file key), or -1.
  int fine = -1;
};

// Number of bytes of the keystroke that starts at position 0: the longest of
// a key string of the terminal, a generic sequence and a UTF-8 character,
// and at least one byte. 0 when not even one byte comes.
std::size_t lunghezzatasto(const tastiera &t, fontebyte &f);

// Length of the UTF-8 sequence that a lead byte starts, 0 for a byte that
// starts none.
std::size_t lunghezzasequenza(unsigned char b);

// Whether c may stand at posizione (1..3) after the lead byte; rules out
// overlong forms, surrogates and values above U+10FFFF.
bool continuazione(unsigned char lead, std::size_t posizione, unsigned char c);
