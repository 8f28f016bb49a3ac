#include "driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <variant>
#include <vector>

#include "batch.h"
#include "biblatex.h"
#include "bounds.h"
#include "cfg.h"
#include "citations.h"
#include "cli.h"
#include "chars.h"
#include "colors.h"
#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "definitions.h"
#include "direct.h"
#include "encode.h"
#include "equation.h"
#include "files.h"
#include "fonts.h"
#include "formula.h"
#include "graphics.h"
#include "ignore.h"
#include "lengths.h"
#include "letterformat.h"
#include "lorvane.h"
#include "paragraphs.h"
#include "parser.h"
#include "platform.h"
#include "preamble.h"
#include "runreport.h"
#include "tables.h"
#include "theorems.h"
#include "util.h"
#include "xref.h"

// This module's part of a converter: what one conversion changes here.
struct DriverState {
  // The document's own stream; fRtf points elsewhere while the preamble runs.
  FILE* g_rtf_stream = stdout;
  // Distinguishes "the stream was never opened" from a closed one.
  bool g_rtf_open = true;
  // The header has started: from here on the document group is open.
  bool g_header_begun = false;
  // Groups written around the tracking: the empty document's own, when the
  // run stopped before the header.
  int g_untracked_groups = 0;
  // The paragraph at the end has been ended, or ending it failed: a second
  // close (for the fatal error met there) goes straight to the braces.
  bool g_last_paragraph_ended = false;
  // A fatal error is being handled: another one met while closing is lost.
  bool g_fatal = false;
  // A whole document is being converted, so every output capture open is
  // one of its own (a caller that converts pieces may hold one itself).
  bool g_whole_document = false;
  // The RTF could not be written out completely (a full disk, a closed pipe),
  // or was not put in place: the run must not end as a success.
  bool g_rtf_write_failed = false;
  // The RTF file named by -o or derived from the input; no stream when the
  // RTF goes elsewhere.
  OutputFile g_output_file;
  // Where files come from: the library caller's resolver, or none for the
  // file system.
  lorvane::FileResolver read_file;
  // The document's own file is being opened: failing to read it ends the run.
  bool reading_document = false;
};

DriverState* NewState(DriverState*) { return new DriverState(); }
void DeleteState(DriverState* state) { delete state; }

namespace {

// This module's state in the conversion running on this thread.
DriverState& S() { return *ActiveConverter().driver; }

// Ends an open paragraph and writes the document's closing braces, once.
void CloseRtf();

// A directory or an unreadable file is skipped with a warning, like a
// missing one; a file over the input limit ends the run, and so does the
// document's own file when it cannot be read.
bool ReadFromFileSystem(const std::string& path, std::string& text) {
  const int level = S().reading_document ? 0 : 1;
  switch (ReadWholeFile(path, InputLimit(), text)) {
    case ReadResult::kRead: return true;
    case ReadResult::kMissing: return false;
    case ReadResult::kDirectory:
      diagnostics(level, "%s is a directory, not a file%s", path.c_str(), level ? "; skipped" : "");
      return false;
    case ReadResult::kUnreadable:
      diagnostics(level, "Cannot read %s: %s%s", path.c_str(), strerror(errno),
                  level ? "; skipped" : "");
      return false;
    case ReadResult::kTooLarge: TooLarge(path);
  }
  return false;
}

void OpenRtfFile(const std::string& name) {
  if (name.empty()) {
    SetRtfStream(stdout);
    return;
  }
  diagnostics(4, "Opening RTF file %s", name.c_str());
  std::optional<OutputFile> file = OpenOutputFile(name);
  if (!file) {
    SetRtfStream(nullptr);
    S().g_rtf_open = false;
    diagnostics(0, "Error opening RTF file %s: %s\n", name.c_str(), strerror(errno));
  }
  S().g_output_file = std::move(*file);
  SetRtfStream(S().g_output_file.stream.get());
  S().g_rtf_stream = S().g_output_file.stream.get();
}

// The RTF could not be written out whole: the run fails, and says why when
// the system has told (`error` is the errno of the failed call, or 0).
void ClosingFailed(int error) {
  S().g_rtf_write_failed = true;
  diagnostics(1, "Error closing RTF-File%s%s", error ? ": " : "", error ? strerror(error) : "");
}

// Puts the closed RTF file in place, unless the run must not replace what
// is there: a write failed, the restricted mode refused the output, or the
// name is a file the document has read.
void FinishRtfFile() {
  DriverState& s = S();
  errno = 0;
  if (fflush(s.g_output_file.stream.get()) != 0 || ferror(s.g_output_file.stream.get()))
    ClosingFailed(errno);
  const std::string& name = Flags().output_name;
  const bool read = ReadByConversion(name);
  if (read) diagnostics(1, "RTF file %s is read by the document; not written", name.c_str());
  if (s.g_rtf_write_failed || read || OutputRefused()) {
    s.g_rtf_write_failed = true;
    DiscardOutputFile(s.g_output_file);
  } else if (errno = 0; !CommitOutputFile(s.g_output_file)) {
    ClosingFailed(errno);
  }
}

// The directory below which the restricted mode reads: the input file's.
std::string DirectoryOf(const std::string& name) {
  auto sep = LastDirSeparator(name);
  return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

// The extension starts at the last '.' after the last directory separator.
std::string Extension(const std::string& name) {
  auto sep = LastDirSeparator(name);
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  if (sep != std::string::npos && dot < sep) return std::string();
  return name.substr(dot);
}

std::string ReplaceTexSuffix(const std::string& name, const char* suffix) {
  return name.substr(0, name.size() - 4) + suffix;
}

void ConvertLatexPreamble() {
  diagnostics(4, "Reading LaTeX Preamble");
  // What the preamble writes belongs to no part of the document.
  DiscardRtfOutput(true);
  const int line = CurrentLineNumber();
  std::string text = getTexUntil("\\begin{document}", false);
  ConvertString(text, line);
  // A tabbing the preamble began would hold back the header and the body
  // after it; it ends with the preamble, as does any text held back.
  if (TabbingOn()) CmdTabbing(0);
  while (OutputCaptureActive()) PopOutputCapture();
  DiscardRtfOutput(false);
}

void ConvertWholeDocument() {
  PushEnvironment(PREAMBLE);
  SetTexMode(MODE_VERTICAL);
  if (SourceHasDocumentClass() || !StillSource()) {
    ConvertLatexPreamble();
  } else {
    // A chapter file meant for \input: all of it is body text.
    diagnostics(1, "No \\documentclass: the whole file is converted as the document body");
    PushSourceText("\\begin{document}", CurrentLineNumber());
  }
  int early_line = 1;
  std::string early_body = TakeEarlyBody(early_line);
  if (!early_body.empty()) PushSourceText(early_body, early_line);
  // Groups and text written by the preamble are not the
  // document's: a stray '$' or '{' there must not leave the body a level
  // deep, nor stray text leave it in horizontal mode.
  ResetRtfGroupDepth();
  DiscardPendingCharacter();
  ForgetOpenGroups();
  SetTexMode(MODE_VERTICAL);
  S().g_header_begun = true;
  WriteRtfHeader();
  Flags().processing_preamble = 0;

  // The body is read where it stands: a heading finds its label by
  // reading ahead.
  while (StillSource()) Convert();
}

// The conversion, in the active converter with its flags set: the input is
// `text` when given, else the file Flags().input_name; the RTF goes to the
// output file when `open_output`, else to the stream already set.
int ConvertDocument(const std::string* text, const lorvane::Options& options, bool open_output) {
  S().g_whole_document = true;
  for (const std::string& encoding : options.input_encodings) setPackageInputenc(encoding);
  SetPictureConversion(options.convert_pictures && !options.restricted);

  if (text) {
    CountInputText(Flags().input_name.empty() ? "the document" : Flags().input_name, text->size());
    PushFileText(Flags().input_name, *text);
  } else if (Flags().input_name.empty()) {
    PushString("");
  } else {
    S().reading_document = true;
    const int pushed = PushSource(Flags().input_name);
    S().reading_document = false;
    if (!pushed) return 1;
  }

  if (open_output) {
    // Replacing a file the document reads would lose it; the .aux and .bbl
    // may not have been read yet. Any other file read is refused at the end.
    if (const std::string& output = Flags().output_name; !output.empty()) {
      if (SameFile(output, Flags().input_name))
        diagnostics(0, "RTF file %s is the input file\n", output.c_str());
      if (SameFile(output, Flags().aux_name))
        diagnostics(0, "RTF file %s is the .aux file\n", output.c_str());
      if (SameFile(output, Flags().bbl_name))
        diagnostics(0, "RTF file %s is the .bbl file\n", output.c_str());
    }
    OpenRtfFile(Flags().output_name);
  }
  // Read once the output is open, so that a broken file ends the run with a
  // closed RTF where the document's would have been.
  ReadCfg();
  for (const std::string& language : options.languages) setPackageBabel(language);
  InitializeLatexLengths();
  InitializeDocumentFont(TexFontNumber("Roman"), 20, 13, 1);

  ConvertWholeDocument();
  PopSource();
  CloseRtf();
  return S().g_rtf_write_failed ? 1 : 0;
}

int Run(int argc, char** argv, const ProgramStreams& streams) {
  lorvane::Options request;
  Flags().progname = argc > 0 && argv[0] ? argv[0] : "lorvane";
  SetRtfStream(stdout);

  std::variant<CommandLine, UsageError> parsed = ParseCommandLine(argc, argv);
  if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
    fprintf(MessageStream(), "%s\n%s", error->message.c_str(),
            TryHelpLine(Flags().progname).c_str());
    return 2;
  }
  const CommandLine& command = std::get<CommandLine>(parsed);
  if (command.action != CliAction::kConvert) {
    const CliInformation information = InformationFor(command);
    FILE* out = information.to_stdout ? stdout : MessageStream();
    fputs(information.text.c_str(), out);
    // Help piped into a closed reader is a failure, as for the document.
    if (information.to_stdout && fflush(stdout) != 0) return 1;
    return information.status;
  }
  if (WantsBatch(command)) return RunBatchCommand(command, MessageStream());
  request.input_encodings = command.input_encodings;
  request.languages = command.languages;
  request.convert_pictures = command.convert_pictures;
  Flags().verbosity_level = command.verbosity;
  Flags().rtf_warnings = command.rtf_warnings ? 1 : 0;
  Flags().safety_braces = command.safety_braces;
  Flags().math_output = command.math_output;
  const bool have_aux = command.aux_name.has_value();
  const bool have_bbl = command.bbl_name.has_value();
  const bool have_output = command.output_name.has_value();
  if (have_aux) Flags().aux_name = *command.aux_name;
  if (have_bbl) Flags().bbl_name = *command.bbl_name;
  if (have_output) Flags().output_name = *command.output_name;
  const LimitSettings& limits = command.limits;
  EnableProgress(streams.show_progress && command.verbosity >= 1);

  // "-o -" is standard output, as no -o is for a document read from it.
  if (Flags().output_name == "-") Flags().output_name.clear();
  const bool from_stdin =
      command.inputs.empty() ? streams.read_piped_input : command.inputs[0] == "-";
  const size_t remaining = from_stdin ? 0 : command.inputs.size();
  // A run that fails before its output file is open leaves no RTF anywhere:
  // standard output carries none when the document goes to a file.
  if (have_output ? !Flags().output_name.empty() : remaining > 0) {
    SetRtfStream(nullptr);
    S().g_rtf_stream = nullptr;
  }
  if (remaining == 1) {
    const std::string& name = command.inputs[0];
    std::string ext = Extension(name);
    if (ext.empty())
      Flags().input_name = name + ".tex";
    else if (ext == ".tex")
      Flags().input_name = name;
    else
      diagnostics(0, "latex files must end with .tex");
    diagnostics(3, "latex filename is %s\n", Flags().input_name.c_str());
    if (!have_output) {
      Flags().output_name = ReplaceTexSuffix(Flags().input_name, ".rtf");
      diagnostics(3, "rtf filename is %s\n", Flags().output_name.c_str());
    }
    if (!have_aux) Flags().aux_name = ReplaceTexSuffix(Flags().input_name, ".aux");
    if (!have_bbl) Flags().bbl_name = ReplaceTexSuffix(Flags().input_name, ".bbl");
  } else {
    if (!have_aux) Flags().aux_name.clear();
    if (!have_bbl) Flags().bbl_name.clear();
  }

  SetLimits(limits, DirectoryOf(Flags().input_name));
  std::string piped;
  if (from_stdin) {
    // The document has no directory of its own: its files are found from
    // the working directory, as for a file named there.
    const ReadResult read = ReadWholeStream(stdin, InputLimit(), piped);
    if (read == ReadResult::kTooLarge) TooLarge("standard input");
    if (read != ReadResult::kRead)
      diagnostics(0, "Cannot read standard input: %s", strerror(errno));
  }
  int status = ConvertDocument(from_stdin ? &piped : nullptr, request, true);
  if (status != 0 && !S().g_rtf_write_failed) return status;
  // Standard output carries nothing but the document, and only when it is
  // the output.
  if (Flags().output_name.empty()) fputc('\n', stdout);
  errno = 0;
  if (fflush(stdout) != 0 && Flags().output_name.empty() && !S().g_rtf_write_failed)
    ClosingFailed(errno);
  return S().g_rtf_write_failed ? 1 : 0;
}

}  // namespace

bool HasFileResolver() { return static_cast<bool>(S().read_file); }

bool ReadingDocumentFile() { return S().reading_document; }

bool ReadSourceFile(const std::string& path, std::string& contents) {
  contents.clear();
  const lorvane::FileResolver& resolver = S().read_file;
  return resolver ? resolver(path, contents) : ReadFromFileSystem(path, contents);
}

void InitializeLatexLengths() {
  static const struct {
    const char* name;
    int value;
  } lengths[] = {
      {"pageheight", 15900},    {"hoffset", 0},           {"oddsidemargin", 1240},
      {"headheight", 240},      {"textheight", 11000},    {"footskip", 600},
      {"marginparpush", 100},   {"pagewidth", 12280},     {"voffset", 0},
      {"topmargin", 360},       {"headsep", 500},         {"textwidth", 6900},
      {"marginparsep", 200},    {"columnsep", 200},       {"smallskipamount", 60},
      {"medskipamount", 120},   {"bigskipamount", 240},   {"evensidemargin", 220},
      {"baselineskip", 240},    {"parindent", 300},       {"parskip", 0},
  };
  for (const auto& l : lengths) setLength(l.name, l.value);
  static const char* const counters[] = {"page",      "chapter",       "section",
                                         "subsection", "subsubsection", "paragraph",
                                         "subparagraph", "figure",      "table",
                                         "equation",  "footnote",      "mpfootnote"};
  for (const char* c : counters) setCounter(c, 0);
  setCounter("page", 1);  // LaTeX's first page
  setCounter("secnumdepth", 3);
}

namespace {

void CloseRtf() {
  DriverState& s = S();
  if (!s.g_rtf_open || !s.g_rtf_stream) return;
  // Stopped before the named file was opened: standard output is not the
  // document's, and gets nothing.
  if (!Flags().output_name.empty() && !s.g_output_file.stream) return;
  DiscardRtfOutput(false);  // a fatal error in the preamble finds the output discarded
  // Stopped before the header: still leave an (empty) RTF document. The
  // group is written untracked: the font state may be the one that failed.
  if (!s.g_header_begun) {
    // What the preamble held back is not the document's.
    while (s.g_whole_document && OutputCaptureActive()) PopOutputCapture();
    ResetRtfGroupDepth();
    DiscardPendingCharacter();
    static const char kEmptyHeader[] = "{\\rtf1\\ansi\n";
    WriteRtfRaw(kEmptyHeader, sizeof kEmptyHeader - 1);
    s.g_header_begun = true;
    s.g_untracked_groups = 1;
  }
  if (!s.g_last_paragraph_ended) {
    s.g_last_paragraph_ended = true;
    try {
      FlushTabbingLine();  // a tabbing line still held back
      CmdEndParagraph(0);
    } catch (const FatalError&) {
      // Met while closing for another fatal error, whose message is out: the
      // braces below must still be written. Otherwise it is this run's fatal
      // error, and the handler closes again from here.
      if (!s.g_fatal) throw;
    }
  }
  SetRtfStream(s.g_rtf_stream);
  // Text that a fatal error left held back goes out: its groups are
  // counted, and closed below.
  while (s.g_whole_document && OutputCaptureActive()) {
    const std::string held = PopOutputCapture();
    WriteRtfRaw(held.data(), held.size());
  }
  // Groups left open by a fatal error or an unclosed group in the source are
  // closed, so the document stays readable; the last one is the document's
  // own, unless a stray closing brace has already ended it.
  std::string closing;
  const int depth = RtfGroupDepth() + s.g_untracked_groups;
  for (int open = depth; open > 1; --open) closing += '}';
  // The last section's properties are read where the RTF ends: those set
  // inside the document's groups have ended with them.
  if (depth > 0) closing += LastSectionProperties() + '}';
  closing += '\n';
  closing.append(static_cast<size_t>(Flags().safety_braces), '}');
  errno = 0;
  if (!FinishColorTable()) ClosingFailed(errno);
  WriteRtfRaw(closing.data(), closing.size());
  // Closed before anything below can fail: the document is not closed twice.
  s.g_rtf_open = false;
  if (s.g_output_file.stream && RtfStream() == s.g_output_file.stream.get()) {
    SetRtfStream(nullptr);
    FinishRtfFile();
  } else if (errno = 0; fflush(RtfStream()) != 0 || ferror(RtfStream())) {
    ClosingFailed(errno);
  }
  SetRtfStream(nullptr);
  diagnostics(4, "Closed RTF file");
}

// The one end of a fatal error: its message, then the RTF closed once, with
// the groups still open and the -Z braces.
int EndWithFatal(const FatalError& error) {
  DriverState& s = S();
  s.g_fatal = true;
  ReportFatal(error);
  try {
    CloseRtf();
  } catch (const FatalError&) {
    // one fatal error per run is reported
  } catch (const std::bad_alloc&) {
  }
  return error.status;
}

}  // namespace

namespace {

// Exhausted memory ends the run like any fatal error; unwinding to here
// has given most of it back.
int OutOfMemory() {
  try {
    return EndWithFatal(FatalError{1, "out of memory", CurrentFileName(), CurrentLineNumber()});
  } catch (const std::bad_alloc&) {
  }
  return 1;
}

}  // namespace

int RunLorvane(int argc, char** argv, FILE* messages, ProgramStreams streams) {
  Converter converter;
  ConverterScope scope(converter);
  if (messages) SetMessageStream(messages);
  clearerr(stdout);
  int status;
  try {
    status = Run(argc, argv, streams);
  } catch (const FatalError& e) {
    status = EndWithFatal(e);
  } catch (const std::bad_alloc&) {
    status = OutOfMemory();
  }
  // A file left open by an early return (an unreadable input) is ours, and
  // was never finished.
  if (S().g_output_file.stream) {
    if (RtfStream() == S().g_output_file.stream.get()) SetRtfStream(nullptr);
    DiscardOutputFile(S().g_output_file);
  }
  SetRtfStream(nullptr);
  EndProgress();
  EndMessageLine();
  // What was left out, counted, at the end where it is read; -q and -d0
  // leave it out with the warnings.
  if (Flags().verbosity_level >= 1) {
    const std::string summary = SkippedSummary();
    for (size_t start = 0; start < summary.size();) {
      const size_t end = summary.find('\n', start);
      fprintf(MessageStream(), "Skipped: %s\n", summary.substr(start, end - start).c_str());
      start = end + 1;
    }
  }
  fflush(MessageStream());
  return status;
}

namespace {

int MathOutputCode(lorvane::MathOutput mode) {
  switch (mode) {
    case lorvane::MathOutput::kOmml: return MATH_OMML;
    case lorvane::MathOutput::kEq: return MATH_EQ;
    case lorvane::MathOutput::kField: break;
  }
  return MATH_FIELD;
}

// The library's conversion of `latex`, or of the file options.input_name
// when it is null.
lorvane::Result ConvertForLibrary(const std::string* latex, const lorvane::Options& options) {
  Converter converter;
  ConverterScope scope(converter);
  SharedFlags& flags = Flags();
  flags.progname = "lorvane";
  flags.input_name = options.input_name;
  flags.output_name = options.output_name;
  const bool tex_name = Extension(options.input_name) == ".tex";
  auto beside = [&](const std::string& given, const char* suffix) {
    if (!given.empty() || !tex_name) return given;
    return ReplaceTexSuffix(options.input_name, suffix);
  };
  flags.aux_name = beside(options.aux_name, ".aux");
  flags.bbl_name = beside(options.bbl_name, ".bbl");
  flags.verbosity_level = options.verbosity;
  flags.rtf_warnings = options.rtf_warnings ? 1 : 0;
  flags.safety_braces = options.safety_braces;
  flags.rtf_path = options.rtf_path;
  flags.math_output = MathOutputCode(options.math_output);
  S().read_file = options.read_file;
  if (options.on_message) SetMessageSink(options.on_message);
  LimitSettings limits;
  limits.input_bytes = options.max_input_bytes;
  limits.output_bytes = options.max_output_bytes;
  limits.expansions = options.max_expansions;
  limits.restricted = options.restricted;
  SetLimits(limits, DirectoryOf(options.input_name));

  const bool to_file = !options.output_name.empty();
  lorvane::Result result;
  // The RTF in memory is written straight into the result: no buffer of the
  // C library's to grow and copy again, room for somewhat more than twice
  // the input (a usual RTF's size) taken at once, and what the header waits
  // for held back in memory, not in a file. The string outlives the stream.
  std::string rtf;
  FileHandle out;
  if (!to_file) {
    try {
      if (latex) rtf.reserve(latex->size() / 2 * 5 + 65536);
    } catch (const std::bad_alloc&) {
      // only a hint: the string grows as it is written
    }
    HoldBackInPlace(&rtf);
    cookie_io_functions_t append = {};
    append.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
      try {
        static_cast<std::string*>(cookie)->append(bytes, size);
      } catch (const std::bad_alloc&) {
        return -1;  // the stream's error, as a full disk's
      }
      return static_cast<ssize_t>(size);
    };
    out.reset(fopencookie(&rtf, "w", append));
    if (!out) {
      result.status = 1;
      return result;
    }
    SetRtfStream(out.get());
    S().g_rtf_stream = out.get();
  }
  try {
    result.status = ConvertDocument(latex, options, to_file);
  } catch (const FatalError& e) {
    result.status = EndWithFatal(e);
  } catch (const std::bad_alloc&) {
    result.status = OutOfMemory();
  }
  // An output file left open by an early return (an unreadable input) was
  // never finished.
  if (S().g_output_file.stream) {
    if (RtfStream() == S().g_output_file.stream.get()) SetRtfStream(nullptr);
    DiscardOutputFile(S().g_output_file);
  }
  SetRtfStream(nullptr);
  HoldBackInPlace(nullptr);
  S().g_rtf_stream = nullptr;
  EndMessageLine();  // messages on standard error end their last line
  out.reset();  // the string holds all that was written once the stream is closed
  // An RTF the restricted mode refused is not handed out.
  if (!OutputRefused()) result.rtf = std::move(rtf);
  result.warnings = WarningCount();
  result.unknown_commands = UnknownCommandCount();
  result.skipped_environments = SkippedEnvironmentCount();
  result.first_error = FatalErrorText();
  result.skipped = SkippedSummary();
  return result;
}

}  // namespace

namespace lorvane {

Result Convert(const std::string& latex, const Options& options) {
  return ConvertForLibrary(&latex, options);
}

Result ConvertFile(const Options& options) { return ConvertForLibrary(nullptr, options); }

}  // namespace lorvane
