// The counter store and the counter commands.
#pragma once
#include <string>

void setCounter(const std::string& name, int value);
void incrementCounter(const std::string& name);
int getCounter(const std::string& name);

void CmdCounter(int code);

void ResetCounters();
