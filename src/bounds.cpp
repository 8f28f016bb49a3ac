/*
 * Keeps one conversion within its bounds on input, output and macro expansions, and applies the
 * restricted mode's refusals to files and RTF. SetLimits fixes the settings; the counters then
 * grow in a BoundsState reached through the converter active on this thread. Input and output are
 * linked: text counted by CountInputText raises the default output bound that CountOutputBytes and
 * OutputBytesLeft compute afresh on each call. MacroExpansion objects keep a stack of names, so
 * that an output overrun can name the innermost macro.
 */
#include "bounds.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "converter.h"
#include "driver.h"
#include "files.h"
#include "platform.h"
#include "rtfguard.h"
#include "util.h"
#include "writer.h"

// This module's part of a converter: what one conversion changes here.
struct BoundsState {
  LimitSettings settings;
  uint64_t input_limit = kDefaultInputLimit;
  uint64_t expansion_limit = kDefaultExpansionLimit;
  uint64_t input_read = 0;
  uint64_t output_written = 0;
  uint64_t expansions = 0;
  std::vector<const std::string*> macros;  // being expanded, innermost last
  std::string document_dir;
  std::vector<std::pair<dev_t, ino_t>> files_read;
  RtfGuard guard;
  bool output_refused = false;
};

BoundsState* NewState(BoundsState*) { return new BoundsState(); }
void DeleteState(BoundsState* state) { delete state; }

namespace {

// In restricted mode each default is divided by this.
constexpr uint64_t kRestrictedDivisor = 10;

// This module's state in the conversion running on this thread.
BoundsState& S() { return *ActiveConverter().bounds; }

// Only defaults pass through here, so a bound given explicitly keeps its full value in restricted
// mode.
uint64_t Default(uint64_t value) {
  return S().settings.restricted ? value / kRestrictedDivisor : value;
}

uint64_t OutputLimit() {
  const BoundsState& s = S();
  if (s.settings.output_bytes) return *s.settings.output_bytes;
  uint64_t cap = Default(kDefaultOutputCap);
  uint64_t floor = Default(kDefaultOutputFloor);
  uint64_t per_byte = Default(kDefaultOutputPerInputByte);
  // Dividing the cap first keeps the product from overflowing. Unrestricted, 5000 bytes read allow
  // 5,000,000 bytes of output, while 500 bytes would give 500,000 and so get the floor of
  // 1,048,576.
  uint64_t grown = s.input_read > cap / per_byte ? cap : s.input_read * per_byte;
  return std::min(cap, std::max(floor, grown));
}

}  // namespace

void SetLimits(const LimitSettings& settings, const std::string& document_dir) {
  BoundsState& s = S();
  // Must come before the value_or lines: Default reads the restricted flag from the stored
  // settings.
  s.settings = settings;
  s.document_dir = document_dir;
  s.input_limit = settings.input_bytes.value_or(Default(kDefaultInputLimit));
  s.expansion_limit = settings.expansions.value_or(Default(kDefaultExpansionLimit));
  WatchRtfOutput(settings.restricted);
}

static bool RestrictedMode() { return S().settings.restricted; }

namespace {

bool Refused(const std::string& name, bool named_by_document) {
  if (!RestrictedMode()) return false;
  std::optional<std::string> refusal = RestrictedRefusal(name, S().document_dir, named_by_document);
  if (!refusal) return false;
  diagnostics(1, "restricted mode: not reading %s: %s", name.c_str(), refusal->c_str());
  return true;
}

}  // namespace

InputRead ReadInputFile(const std::string& name, bool named_by_document, std::string& text) {
  // The refusal comes before any attempt to open the file, and a refused file is neither counted
  // nor noted.
  if (Refused(name, named_by_document)) return InputRead::kSkipped;
  if (!ReadSourceFile(HostPath(name), text)) return InputRead::kMissing;
  CountInputText(name, text.size());
  NoteFileRead(name);
  return InputRead::kRead;
}

uint64_t InputLimit() { return S().input_limit; }

void CountInputText(const std::string& name, uint64_t size) {
  // The limit applies to each text separately, not to the sum; TooLarge does not return, so an
  // oversized text never enters input_read.
  if (size > S().input_limit) TooLarge(name);
  S().input_read += size;
}

void TooLarge(const std::string& name) {
  Fatal("%s is larger than the input limit of %llu bytes", name.c_str(),
        static_cast<unsigned long long>(S().input_limit));
}

void NoteFileRead(const std::string& name) {
  struct stat st;
  // Device and inode identify the file itself, so another path or a link to it still matches in
  // ReadByConversion. If stat fails, nothing is noted.
  if (stat(HostPath(name).c_str(), &st) == 0) S().files_read.emplace_back(st.st_dev, st.st_ino);
}

std::optional<std::string> RestrictedModeRefusal(const std::string& name, const std::string& path) {
  if (!RestrictedMode()) return std::nullopt;
  // Both the name as the document wrote it and the path where it was found must pass; the first
  // refusal is the one reported.
  if (auto refusal = RestrictedRefusal(name, S().document_dir, true)) return refusal;
  return RestrictedRefusal(path, S().document_dir, false);
}

bool ReadByConversion(const std::string& name) {
  struct stat st;
  if (stat(HostPath(name).c_str(), &st) != 0) return false;
  for (const auto& [device, inode] : S().files_read)
    if (device == st.st_dev && inode == st.st_ino) return true;
  return false;
}

void CountOutputBytes(uint64_t n) {
  BoundsState& s = S();
  s.output_written += n;
  const uint64_t limit = OutputLimit();
  if (s.output_written <= limit) return;
  // Only once: the fatal error's own closing braces are written after it.
  s.settings.output_bytes = UINT64_MAX;
  if (s.macros.empty())
    diagnostics(0, "the output passes its limit of %llu bytes",
                static_cast<unsigned long long>(limit));
  diagnostics(0, "the output passes its limit of %llu bytes while %s is expanded",
              static_cast<unsigned long long>(limit), s.macros.back()->c_str());
}

uint64_t OutputBytesLeft() {
  const uint64_t written = S().output_written;
  const uint64_t limit = OutputLimit();
  // The comparison keeps the unsigned subtraction from wrapping round once the bound is passed.
  return written < limit ? limit - written : 0;
}

void WatchOutput(const char* text, size_t length) {
  BoundsState& s = S();
  if (!s.settings.restricted || s.output_refused) return;
  s.guard.Feed(text, length);
  if (s.guard.Finding().empty()) return;
  // Set before the message, so that output written while the run ends returns early above instead
  // of reporting again.
  s.output_refused = true;
  diagnostics(0, "restricted mode: the RTF would hold %s; no output is written",
              s.guard.Finding().c_str());
}

bool OutputRefused() { return S().output_refused; }

MacroExpansion::MacroExpansion(const std::string& name) {
  BoundsState& s = S();
  // With a limit of 3, the third expansion still passes and the fourth is fatal.
  if (++s.expansions > s.expansion_limit) {
    const uint64_t limit = s.expansion_limit;
    // Raised first, so that expansions made while the run ends do not report again.
    s.expansion_limit = UINT64_MAX;
    diagnostics(0, "more than %llu macro expansions, at %s", static_cast<unsigned long long>(limit),
                name.c_str());
  }
  s.macros.push_back(&name);
}

// Removes the last name whichever it is, so these objects must be destroyed in the reverse order
// of their creation, as nested scopes do.
MacroExpansion::~MacroExpansion() { S().macros.pop_back(); }
