// The counter store and the counter commands.
#pragma once
#include <string>

// Updates the counter called `name`, or creates it with `value`.
void setCounter(const std::string& name, int value);
// Adds one to `name`, or creates it with the value 1.
void incrementCounter(const std::string& name);
// The value of `name`; 0 with a message when there is no such counter.
int getCounter(const std::string& name);

// Makes `child` numbered within `parent` (\numberwithin, \newcounter[..]):
// StepCounter(parent) zeroes it, and its printed form is the parent's
// followed by "." and its own value. Without such a call the standard
// classes' order holds (see CounterText).
void NumberWithin(const std::string& child, const std::string& parent);
// \stepcounter: adds one to `name` and zeroes the counters within it, and
// theirs in turn.
void StepCounter(const std::string& name);
// The printed value of a counter, as \the<name> gives it: the document's
// own \renewcommand{\the<name>} when there is one (\arabic, \alph, \Alph,
// \roman, \Roman and \the<other> in it evaluated, other commands dropped),
// else the parent's printed value, ".", and the arabic number; in book and
// report sections, equations, figures, tables and listings are within the chapter.
std::string CounterText(const std::string& name);
// `value` in the style of \arabic (0), \alph (1), \Alph (2), \roman (3),
// \Roman (4) or \fnsymbol (5).
std::string FormatCounterValue(int value, int style);
// Whether a counter of that name exists.
bool CounterExists(const std::string& name);

// \arabic (0), \alph (1), \Alph (2), \roman (3), \Roman (4), \fnsymbol (5):
// writes the value of the counter named in braces.
void CmdCounterValue(int style);

// amsmath's \numberwithin{counter}{within}.
void CmdNumberWithin(int code);

// \newcounter (1), \setcounter (2), \addtocounter (3), \value (4),
// \stepcounter and \refstepcounter (5).
void CmdCounter(int code);
