// SPDX-License-Identifier: MIT
// What a key read gives besides a single byte 0..255.
#pragma once

constexpr int finedati = -1;       // end of input
constexpr int tastocomposto = 256; // a multi-byte key: UTF-8 character, escape sequence
