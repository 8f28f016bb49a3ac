#include "encode.h"


// Stand-in: replaced by the real module.

void WriteEightBitChar(char) {}
void ResetEncode() {}
