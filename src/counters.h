// The counter store and the counter commands.
#pragma once
#include <string>

// Updates the counter called `name`, or creates it with `value`.
void setCounter(const std::string& name, int value);
// Adds one to `name`, or creates it with the value 1.
void incrementCounter(const std::string& name);
// The value of `name`; 0 with a message when there is no such counter.
int getCounter(const std::string& name);

// \newcounter (1), \setcounter (2), \addtocounter (3), \value (4).
void CmdCounter(int code);

void ResetCounters();
