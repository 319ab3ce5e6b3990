// SPDX-License-Identifier: MIT
// The decoder fed from a byte string, without a terminal.
#pragma once

#include "decodifica.h"

#include <string>
#include <utility>

// Bytes from intempo on do not come before the deadline.
class fonteprova final : public fontebyte {
public:
  fonteprova(std::string byte, std::size_t intempo) : byte_(std::move(byte)), intempo_(intempo) {}
  bool byte(std::size_t posizione, unsigned char &valore) override {
    if (posizione >= byte_.size() || posizione >= intempo_) return false;
    valore = static_cast<unsigned char>(byte_[posizione]);
    return true;
  }

private:
  std::string byte_;
  std::size_t intempo_;
};

// Bytes of the first keystroke of byte.
inline std::size_t decodifica(const tastiera &t, const std::string &byte,
                              std::size_t intempo = std::string::npos) {
  fonteprova f(byte, intempo);
  return lunghezzatasto(t, f);
}
