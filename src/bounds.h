// The bounds that keep one conversion from exhausting the machine (input
// file size, output size, macro expansions), the restricted mode for
// documents that are not trusted, which divides the default bounds by ten
// and reads only below the document's directory, and the files read.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct LimitSettings {
  std::optional<uint64_t> input_bytes;   // the largest file read; none: the default
  std::optional<uint64_t> output_bytes;  // a fixed output bound; none: the default rule
  std::optional<uint64_t> expansions;    // macro expansions; none: the default
  bool restricted = false;
};

// The defaults. The output may grow to 1000 times the input read so far,
// but never past the cap and always to the floor.
constexpr uint64_t kDefaultInputLimit = uint64_t{512} << 20;
constexpr uint64_t kDefaultOutputCap = uint64_t{1} << 30;
constexpr uint64_t kDefaultOutputFloor = uint64_t{1} << 20;
constexpr uint64_t kDefaultOutputPerInputByte = 1000;
constexpr uint64_t kDefaultExpansionLimit = 10000000;

// Sets the bounds and the mode of this conversion; `document_dir` is the
// directory the restricted mode reads below ("" for the working directory).
void SetLimits(const LimitSettings& settings, const std::string& document_dir);

enum class InputRead {
  kRead,
  kMissing,  // no such file: the caller says so in its own words
  kSkipped,  // a directory, unreadable, or refused by the restricted mode: warned
};
// Reads the file `name` for the conversion through its file resolver. A
// file over the input limit ends the run with a fatal error. `named_by_document`: the document asked
// for it (\input, a picture) rather than the command line.
InputRead ReadInputFile(const std::string& name, bool named_by_document, std::string& text);
// Why the restricted mode refuses the file the document named `name` and
// that was found at `path`, or none (always none outside that mode).
std::optional<std::string> RestrictedModeRefusal(const std::string& name, const std::string& path);
// The largest file this conversion reads, and the fatal error for one
// larger.
uint64_t InputLimit();
[[noreturn]] void TooLarge(const std::string& name);
// Notes that the conversion reads the file `name` by other means than
// ReadInputFile (a picture, a configuration file).
void NoteFileRead(const std::string& name);
// Whether `name` is a file this conversion has read.
bool ReadByConversion(const std::string& name);

// Counts the text of `name` as input: one over the input limit ends the
// run with a fatal error, and the default output bound grows with the rest.
void CountInputText(const std::string& name, uint64_t size);
// Counts `n` bytes written to the RTF; past the output bound the run ends
// with a fatal error that names the macro being expanded.
void CountOutputBytes(uint64_t n);
// How many more bytes the RTF may take before CountOutputBytes ends the run.
// The bound only grows, so a writer may add up that many bytes and count
// them together.
uint64_t OutputBytesLeft();
// Watches the bytes that reach the output file: in restricted mode a field
// that fetches or runs something, or an object, ends the run with a fatal
// error and the output is refused.
void WatchOutput(const char* text, size_t length);
// Whether the output must not be put in place (see WatchOutput).
bool OutputRefused();

// One expansion of the macro `name` (with its backslash) for the lifetime
// of the object: counted, past the bound a fatal error naming it, and named
// by an output bound passed meanwhile. `name` is kept, not copied: it must
// outlive the object.
class MacroExpansion {
 public:
  explicit MacroExpansion(const std::string& name);
  ~MacroExpansion();
  MacroExpansion(const MacroExpansion&) = delete;
  MacroExpansion& operator=(const MacroExpansion&) = delete;
};
