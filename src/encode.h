// Bytes of 0x80 and above, written as the input code page says.
#pragma once

void WriteEightBitChar(char c);

void ResetEncode();
