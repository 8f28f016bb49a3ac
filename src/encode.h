// Bytes of 0x80 and above, written as the input code page says.
#pragma once
#include <string>

#include "unicode.h"

// Writes one byte of 0x80..0xFF of the code page named by Flags().encoding:
// as its code page 1252 escape where it has one, else as its Unicode escape,
// or nothing (a control or reserved position, or an unknown code page).
// Writes only ASCII.
void WriteEightBitChar(char c);

// The ANSI table entry (two hex digits, "00" when empty) of byte 0x80 +
// `index` of code page `encoding`; nullptr when the code page is unknown or
// the index is out of range.
const char* EncodingTableEntry(const std::string& encoding, int index);

// The character that byte 0x80 + `index` of code page `encoding` writes
// where its ANSI entry is empty; 0 for none.
char32_t EncodingCharacter(const std::string& encoding, int index);

// Whether bytes of 0x80 and above are UTF-8: selected, or no encoding
// selected (files that are not UTF-8 are then rewritten as UTF-8 when read).
bool ReadingUtf8();

// How a file opened now is to be read.
FileEncoding FileEncodingToRead();
