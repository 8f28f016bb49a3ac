#include "counters.h"


// Stand-in: replaced by the real module.

void setCounter(const std::string&, int) {}
void incrementCounter(const std::string&) {}
int getCounter(const std::string&) { return 0; }
void CmdCounter(int) {}
void ResetCounters() {}
