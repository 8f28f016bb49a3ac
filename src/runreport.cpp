#include "runreport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "converter.h"
#include "util.h"

namespace {

constexpr int kKinds = 6;
// Names listed per summary line before "...".
constexpr size_t kNamesShown = 5;
// After the delay, one redraw per tick at the most.
constexpr std::chrono::milliseconds kProgressTick{100};

using Clock = std::chrono::steady_clock;

}  // namespace

// This module's part of a converter: what one conversion changes here.
struct RunReportState {
  // Per kind, how often each name was skipped.
  std::map<std::string, unsigned long> skipped[kKinds];
  bool progress_on = false;
  bool progress_drawn = false;
  std::chrono::milliseconds delay{0};
  Clock::time_point started;
  Clock::time_point last_drawn;
};

RunReportState* NewState(RunReportState*) { return new RunReportState(); }
void DeleteState(RunReportState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
RunReportState& S() { return *ActiveConverter().runreport; }

// The words of a summary line, in the singular and the plural.
constexpr struct {
  const char* one;
  const char* many;
  bool counted;  // the names carry their counts
} kKindWords[kKinds] = {
    {"unknown command", "unknown commands", true},
    {"command ignored", "commands ignored", true},
    {"unknown environment", "unknown environments", true},
    {"column format not kept", "column formats not kept", true},
    {"picture not embedded", "pictures not embedded", false},
    {"formula problem", "formula problems", true},
};

}  // namespace

bool NoteSkipped(Skipped kind, const std::string& name) {
  return ++S().skipped[static_cast<int>(kind)][name] == 1;
}

void WarnFormulaProblem(const std::string& message) {
  if (NoteSkipped(Skipped::kFormulaProblem, message)) diagnostics(1, "%s", message.c_str());
}

std::string SkippedSummary() {
  std::string summary;
  for (int kind = 0; kind < kKinds; ++kind) {
    const auto& names = S().skipped[kind];
    if (names.empty()) continue;
    std::vector<std::pair<std::string, unsigned long>> ranked(names.begin(), names.end());
    // Most frequent first; names of one count in the order of the alphabet.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const bool counted = kKindWords[kind].counted;
    summary += std::to_string(ranked.size()) + " " +
               (ranked.size() == 1 ? kKindWords[kind].one : kKindWords[kind].many) + " (";
    for (size_t i = 0; i < ranked.size() && i < kNamesShown; ++i) {
      if (i > 0) summary += ", ";
      summary += ranked[i].first;
      if (counted || ranked[i].second > 1) summary += " \u00d7" + std::to_string(ranked[i].second);
    }
    if (ranked.size() > kNamesShown) summary += ", ...";
    summary += ")\n";
  }
  return summary;
}

void EnableProgress(bool on, std::chrono::milliseconds delay) {
  RunReportState& s = S();
  s.progress_on = on;
  s.delay = delay;
  s.started = Clock::now();
}

void ShowProgress(double fraction) {
  RunReportState& s = S();
  if (!s.progress_on) return;
  const Clock::time_point now = Clock::now();
  if (now - s.started < s.delay) return;
  if (s.progress_drawn && now - s.last_drawn < kProgressTick) return;
  s.last_drawn = now;
  s.progress_drawn = true;
  // A message left open gets its line end first; the cursor goes back to the
  // margin, so the next message, always longer, writes over the line.
  EndMessageLine();
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
  fprintf(MessageStream(), "read %3d%%\r", percent);
  fflush(MessageStream());
}

void EndProgress() {
  RunReportState& s = S();
  if (!s.progress_drawn) return;
  s.progress_drawn = false;
  EndMessageLine();
  fputs("         \r", MessageStream());
}
