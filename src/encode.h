// Bytes of 0x80 and above, written as the input code page says.
#pragma once
#include <string>

// Writes one byte of 0x80..0xFF of the code page named by g_encoding: as an
// ANSI escape, a Symbol-font character, an overstrike field, a plain-text
// stand-in, or nothing (also for an unknown code page). Writes only ASCII.
void WriteEightBitChar(char c);

// Overstrike fields that put an accent over `base` (an ASCII letter or a
// blank), for characters that the ANSI code page lacks.
void put_acute_char(char base);
void put_cedilla_char(char base);
void put_ring_char(char base);
void put_macron_char(char base);
void put_tilde_char(char base);
void put_dot_char(char base);
void put_breve_char(char base);

// The table entry ("00" when empty) of byte 0x80 + `index` in the ANSI table
// (or the Symbol table when `symbol`) of code page `encoding`; nullptr when
// the code page is unknown or the index is out of range.
const char* EncodingTableEntry(const std::string& encoding, bool symbol, int index);

void ResetEncode();
