// What a run tells its user beside the messages: the constructs it skipped,
// counted for a summary at its end, and a progress line while it reads.
#pragma once
#include <chrono>
#include <string>

// The kinds of construct the summary counts, one line each.
enum class Skipped {
  kUnknownCommand,      // a command nothing knows: its arguments are text
  kIgnoredCommand,      // a command ignore.cfg skips
  kUnknownEnvironment,  // an environment nothing knows: its text is converted
  kColumnFormat,        // a part of a table's column format that is not kept
  kPicture,             // a picture written as a placeholder
  kFormulaProblem,      // a fault in a formula's structure (a stray &, ...)
};

// Counts one skipped construct `name` of `kind`; true for the first of its
// name, the one occurrence that gets a warning of its own.
bool NoteSkipped(Skipped kind, const std::string& name);

// Warns `message` about a formula's structure the first time this run
// meets it; later ones are only counted for the summary, so that a diagram
// package's hundred cells do not bury the other messages.
void WarnFormulaProblem(const std::string& message);

// The summary: one line per kind with anything skipped ("3 unknown commands
// (\foo ×12, \bar ×3, \baz ×1)"), names the most frequent first and the
// list cut after a few with "..."; "" when nothing was skipped.
std::string SkippedSummary();

// The progress line on the message stream, for a terminal: `fraction` (0 to
// 1) of the document's own file read, redrawn at most ten times a second
// once the run has taken `delay` (a short run shows none). Nothing is drawn
// unless EnableProgress switched it on.
void EnableProgress(bool on, std::chrono::milliseconds delay = std::chrono::milliseconds(500));
void ShowProgress(double fraction);
// Clears the progress line, so that what follows starts at the margin.
void EndProgress();
