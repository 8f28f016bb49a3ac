#include "lengths.h"

#include <map>

namespace {
std::map<std::string, int> g_lengths;
}


// Stand-in: replaced by the real module.

void setLength(const std::string& name, int value) { g_lengths[name] = value; }
int getLength(const std::string& name) { return g_lengths.count(name) ? g_lengths[name] : 0; }
void CmdLength(int) {}
void CmdSetTexLength(int) {}
void ResetLengths() { g_lengths.clear(); }
