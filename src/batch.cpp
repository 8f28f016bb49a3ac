/*
 * Converts many documents on several threads and reports on each as it finishes, then on the whole
 * run. RunBatch finds clashing output names first, then starts workers that draw input numbers
 * from a shared counter. ConvertOne does a document's work without a lock and collects its
 * messages in a string; the worker then takes done_lock to print them, write the report row and
 * add to the totals. An interrupt sets a flag that workers look at between documents, so
 * conversions already running are finished and reported. The InterruptWatch must be made before
 * the workers and outlive them, because threads inherit the signal mask.
 */
#include "batch.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "formula.h"
#include "json.h"
#include "util.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system's time is set during a run.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The whole message on one line, after the document's name as given (and
// the file it is about when that is not the document's file `name`, an
// \input file).
std::string FormatMessage(const std::string& document, const std::string& name,
                          const lorvane::Message& message) {
  // A message about an included file reads "a.tex: chap.tex:12: warning: text"; one about the
  // document itself reads "a.tex:12: warning: text". A line number of 0 is left out.
  std::string line = document + ":";
  if (!message.file.empty() && message.file != name) line += " " + message.file + ":";
  if (message.line > 0) line += std::to_string(message.line) + ":";
  line += message.level == 0 ? " error: " : message.level == 1 ? " warning: " : " trace: ";
  for (char c : TrimBlanks(message.text)) line += c == '\n' ? ' ' : c;
  line += '\n';
  return line;
}

// The name of the file to convert for `given`, or why there is none to try.
std::string InputName(const std::string& given, std::string& refusal) {
  std::string name = given;
  // "paper" becomes "paper.tex", but "paper.v2" already has the extension ".v2" and is refused.
  // The comparison is case-sensitive, so ".TEX" is refused as well.
  const std::string extension = fs::path(name).extension().string();
  if (extension.empty()) {
    name += ".tex";
  } else if (extension != ".tex") {
    refusal = "latex files must end with .tex";
    return name;
  }
  struct stat st;
  // `refusal` is written only on failure, so the caller must pass it in empty and test it
  // afterwards.
  if (stat(name.c_str(), &st) != 0)
    refusal = "Cannot open " + name + ": " + strerror(errno);
  else if (S_ISDIR(st.st_mode))
    refusal = name + " is a directory, not a file";
  return name;
}

// The row of a document not converted for `why`.
DocumentOutcome Refused(const std::string& given, const std::string& why, std::string& messages) {
  // The outcome keeps its defaults for sizes and counts, and the message has neither file nor
  // line: "a.doc: error: latex files must end with .tex".
  DocumentOutcome outcome;
  outcome.input = given;
  outcome.status = 1;
  outcome.first_error = why;
  messages += FormatMessage(given, given, {0, std::string(), 0, why});
  return outcome;
}

// One document, start to end, on the calling thread; its messages are
// appended to `messages`.
DocumentOutcome ConvertOne(const std::string& given, const std::string& clash,
                           const BatchOptions& options, std::string& messages) {
  const Clock::time_point start = Clock::now();
  DocumentOutcome outcome;
  outcome.input = given;
  // Refusals go through here so that their rows carry the time spent as well.
  auto fail = [&](const std::string& why) {
    DocumentOutcome refused = Refused(given, why, messages);
    refused.seconds = SecondsSince(start);
    return refused;
  };
  std::string refusal;
  // OutputClashes made the same check but passes over refused names silently; the message and the
  // row for them come from here.
  const std::string name = InputName(given, refusal);
  if (!refusal.empty()) return fail(refusal);
  const std::string output = BatchOutputName(name, options.output_dir);
  // The later input is refused and not converted, as two workers could otherwise write the same
  // file at once.
  if (!clash.empty()) return fail("its RTF " + output + " would replace that of " + clash);

  struct stat st;
  if (stat(name.c_str(), &st) == 0) outcome.input_bytes = static_cast<uint64_t>(st.st_size);
  // An RTF of an earlier run that this one leaves in place (it could not
  // read its input, or its RTF was refused) is not this run's output; a new
  // one takes its place by a rename, as a file of its own.
  struct stat before;
  // `before` has a meaning only when `existed` is true; it is compared after the conversion.
  const bool existed = stat(output.c_str(), &before) == 0;
  // A copy for each document: the workers share `options`, and the names set below belong to this
  // document alone.
  lorvane::Options conversion = options.conversion;
  conversion.input_name = name;
  conversion.output_name = output;
  conversion.aux_name.clear();
  conversion.bbl_name.clear();
  std::error_code error;
  // Read before any chdir, since it is where the worker must return to.
  const fs::path start_dir = fs::current_path(error);
  if (options.from_document_dir) {
    // The output's name is the batch's, not the document directory's.
    conversion.output_name = fs::absolute(output, error).string();
    // "dir/a.tex" enters "dir" and converts "a.tex"; a bare "a.tex" stays where it is. The
    // output's absolute name has to be made before this chdir, as it is resolved against the
    // current directory.
    const fs::path input(name);
    if (input.has_parent_path() && chdir(input.parent_path().c_str()) != 0)
      return fail("Cannot change to the directory of " + name + ": " + strerror(errno));
    conversion.input_name = input.filename().string();
  }
  // The callback holds references to `conversion` and `messages`, which both outlive the
  // ConvertFile call. Comparing with the name the library was given keeps the document's own file
  // from being named twice.
  conversion.on_message = [&](const lorvane::Message& message) {
    messages += FormatMessage(given, conversion.input_name, message);
  };
  lorvane::Result result = lorvane::ConvertFile(conversion);
  if (options.from_document_dir && chdir(start_dir.c_str()) != 0) {
    // The next document's names would be read from the wrong place.
    fprintf(stderr, "lorvane: cannot return to %s: %s\n", start_dir.c_str(), strerror(errno));
    // Ends the whole process from this worker, without running destructors.
    std::_Exit(1);
  }
  // The program's summary of what was left out, as that document's last
  // lines; -q and -d0 leave it out with the warnings.
  if (conversion.verbosity >= 1)
    for (size_t at = 0; at < result.skipped.size();) {
      // The min covers a last line without a newline. For "a\nb", `end` is 1 and then 3, giving
      // "a" and "b", and `at` = 4 ends the loop.
      const size_t end = std::min(result.skipped.find('\n', at), result.skipped.size());
      messages += given + ": skipped: " + result.skipped.substr(at, end - at) + "\n";
      at = end + 1;
    }
  // Any failure becomes 1, so the worst status of a batch is 0 or 1 whatever the library returned.
  outcome.status = result.status == 0 ? 0 : 1;
  outcome.warnings = result.warnings;
  outcome.unknown_commands = result.unknown_commands;
  outcome.skipped_environments = result.skipped_environments;
  outcome.first_error = result.first_error;
  if (outcome.status != 0 && outcome.first_error.empty())
    outcome.first_error = "the document could not be converted";  // its messages say why
  // The thread is back in its starting directory, so a relative `output` means the same file as
  // before. A new RTF exists beside the old one until the rename and so has another inode, even if
  // the times were equal.
  const bool unchanged = existed && stat(output.c_str(), &st) == 0 && st.st_ino == before.st_ino &&
                         st.st_dev == before.st_dev &&
                         st.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                         st.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
  // When there is no RTF at all, `unchanged` is false but this stat fails, and the output stays
  // empty with size 0.
  if (!unchanged && stat(output.c_str(), &st) == 0) {
    outcome.output = output;
    outcome.output_bytes = static_cast<uint64_t>(st.st_size);
  }
  outcome.seconds = SecondsSince(start);
  return outcome;
}

// The first input, for each later one whose RTF would go to the same file.
std::vector<std::string> OutputClashes(const std::vector<std::string>& inputs,
                                       const std::string& output_dir) {
  // One slot for each input, empty when its output is its own.
  std::vector<std::string> clashes(inputs.size());
  std::map<std::string, std::string> first;
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string refusal;
    const std::string name = InputName(inputs[i], refusal);
    // A refused input writes no RTF, so it must not claim a name that a later input could use.
    if (!refusal.empty()) continue;
    std::error_code error;
    // Made absolute and normalised so that different spellings meet: "x.tex" and "a/../x.tex" give
    // one key. With the output directory "out", "a/x.tex" and "b/x.tex" both give "out/x.rtf", and
    // the second is marked with "a/x.tex".
    fs::path output = fs::absolute(BatchOutputName(name, output_dir), error).lexically_normal();
    // emplace leaves an existing entry alone, so a third input with the same output also names the
    // first.
    auto [place, added] = first.emplace(output.string(), inputs[i]);
    if (!added) clashes[i] = place->second;
  }
  return clashes;
}

// While it lives, SIGINT is not delivered to this thread or to the threads
// it starts; a thread of its own waits for it and sets the flag, so no
// signal handler runs at all.
class InterruptWatch {
 public:
  // The signal is blocked before the waiter starts, because a new thread inherits the mask and
  // sigwaitinfo needs the signal blocked. The old mask is kept for the destructor.
  explicit InterruptWatch(std::atomic<bool>& interrupted) {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set_, &saved_);
    waiter_ = std::thread([this, &interrupted] {
      // sigwaitinfo fails with EINTR when another signal's handler ran; the wait then starts
      // again.
      while (sigwaitinfo(&set_, nullptr) == SIGINT || errno == EINTR) {
        if (done_) return;  // the destructor's own signal
        // exchange returns the old value: the first interrupt finds false and sets the flag, the
        // second finds true and ends the process with the status an interrupted run returns.
        if (interrupted.exchange(true)) std::_Exit(130);  // the second one: stop now
      }
    });
  }
  ~InterruptWatch() {
    // Set before the signal is sent, or the waiter would take the wake-up for a user's interrupt.
    done_ = true;
    pthread_kill(waiter_.native_handle(), SIGINT);
    waiter_.join();
    // One that came after the last look is taken too, not delivered once
    // the signal is unblocked.
    const timespec none{0, 0};
    // The zero timeout makes this a poll: it takes what is pending and never waits. It comes after
    // the join, so the waiter no longer competes for the signal, and before the mask is restored.
    while (sigtimedwait(&set_, nullptr, &none) == SIGINT) {
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  sigset_t set_;
  sigset_t saved_;
  // Atomic because the destroying thread writes it while the waiter reads it.
  std::atomic<bool> done_{false};
  std::thread waiter_;
};

// Sums over the finished documents; the workers change them under done_lock. converted + failed is
// the number finished, from which the summaries work out how many never started.
struct Totals {
  int converted = 0;
  int failed = 0;
  uint64_t input_bytes = 0;
  uint64_t output_bytes = 0;
  int64_t warnings = 0;
  int64_t unknown_commands = 0;
  int64_t skipped_environments = 0;

  void Add(const DocumentOutcome& outcome) {
    (outcome.status == 0 ? converted : failed) += 1;
    input_bytes += outcome.input_bytes;
    output_bytes += outcome.output_bytes;
    warnings += outcome.warnings;
    unknown_commands += outcome.unknown_commands;
    skipped_environments += outcome.skipped_environments;
  }
};

// The "summary" key tells this row from the documents' rows, which have no such key. With 10
// documents, 6 converted and 1 failed, not_started is 3. The rate is 0 when no time was measured,
// which avoids a division by zero.
std::string SummaryRow(const Totals& totals, size_t documents, int jobs, double seconds,
                       bool interrupted, int status) {
  const int done = totals.converted + totals.failed;
  JsonObject row;
  row.Boolean("summary", true)
      .Integer("documents", static_cast<int64_t>(documents))
      .Integer("converted", totals.converted)
      .Integer("failed", totals.failed)
      .Integer("not_started", static_cast<int64_t>(documents) - done)
      .Boolean("interrupted", interrupted)
      .Integer("status", status)
      .Integer("jobs", jobs)
      .Number("seconds", seconds)
      .Number("documents_per_second", seconds > 0 ? done / seconds : 0)
      .Integer("input_bytes", static_cast<int64_t>(totals.input_bytes))
      .Integer("output_bytes", static_cast<int64_t>(totals.output_bytes))
      .Integer("warnings", totals.warnings)
      .Integer("unknown_commands", totals.unknown_commands)
      .Integer("skipped_environments", totals.skipped_environments);
  return row.Text();
}

// The same figures as SummaryRow in one line for people; the number not started appears only after
// an interrupt.
std::string SummaryText(const Totals& totals, size_t documents, int jobs, double seconds,
                        bool interrupted) {
  const int done = totals.converted + totals.failed;
  char rate[64];
  snprintf(rate, sizeof rate, "%.3f s, %.1f a second", seconds, seconds > 0 ? done / seconds : 0);
  std::string text = "lorvane: " + std::to_string(documents) + " documents in " + rate + ", " +
                     std::to_string(jobs) + " at a time: " + std::to_string(totals.converted) +
                     " converted, " + std::to_string(totals.failed) + " failed";
  if (interrupted)
    text += ", " + std::to_string(documents - static_cast<size_t>(done)) +
            " not started (interrupted)";
  text += "; " + std::to_string(totals.warnings) + " warnings, " +
          std::to_string(totals.unknown_commands) + " unknown commands, " +
          std::to_string(totals.skipped_environments) + " skipped environments\n";
  return text;
}

}  // namespace

// The affinity mask counts the cores this process may run on, which can be fewer than the machine
// has. The fallback may return 0 when the number is unknown, hence the lower bound of 1.
int AvailableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// "docs/a.tex" gives "docs/a.rtf", or "out/a.rtf" with the output directory "out". The input's
// directory is lost in the second case, which is how inputs from different directories can clash.
std::string BatchOutputName(const std::string& input, const std::string& output_dir) {
  fs::path output(input);
  output.replace_extension(".rtf");
  if (output_dir.empty()) return output.string();
  return (fs::path(output_dir) / output.filename()).string();
}

// Gives the row without its newline; RunBatch adds it and writes both in one call.
std::string ReportRow(const DocumentOutcome& outcome) {
  JsonObject row;
  row.String("input", outcome.input)
      .String("output", outcome.output, true)
      .Integer("status", outcome.status)
      .Number("seconds", outcome.seconds)
      .Integer("input_bytes", static_cast<int64_t>(outcome.input_bytes))
      .Integer("output_bytes", static_cast<int64_t>(outcome.output_bytes))
      .Integer("warnings", outcome.warnings)
      .Integer("unknown_commands", outcome.unknown_commands)
      .Integer("skipped_environments", outcome.skipped_environments)
      .String("first_error", outcome.first_error, true);
  return row.Text();
}

// Returns 0 when every document was converted, 1 when one failed or the report or output directory
// could not be written, and 130 after an interrupt. `outcomes` may be null, and is left untouched
// when the run stops before its first document.
int RunBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
             std::vector<DocumentOutcome>* outcomes) {
  const Clock::time_point start = Clock::now();
  FILE* messages = options.messages ? options.messages : stderr;
  if (!options.output_dir.empty()) {
    std::error_code error;
    fs::create_directories(options.output_dir, error);
    // A path that exists as something other than a directory may leave `error` unset, so the
    // message then gets a reason of its own.
    if (error || !fs::is_directory(options.output_dir)) {
      fprintf(messages, "lorvane: cannot make the output directory %s: %s\n",
              options.output_dir.c_str(), (error ? error : std::make_error_code(std::errc::not_a_directory)).message().c_str());
      return 1;
    }
  }
  FILE* report = nullptr;
  if (!options.report_name.empty()) {
    // Opened before any conversion, so that a name that cannot be written stops the run before
    // work is spent on it.
    report = fopen(options.report_name.c_str(), "w");
    if (!report) {
      fprintf(messages, "lorvane: cannot write the report %s: %s\n",
              options.report_name.c_str(), strerror(errno));
      return 1;
    }
  }
  // No more threads than documents, but at least one: 8 jobs for 3 documents give 3, and an empty
  // list gives 1, which finds nothing to do.
  const int jobs = std::max(
      1, std::min(options.jobs > 0 ? options.jobs : AvailableCores(), static_cast<int>(inputs.size())));
  const std::vector<std::string> clashes = OutputClashes(inputs, options.output_dir);

  std::atomic<bool> interrupted{false};
  // Each fetch hands out another index, so no document is taken twice and no lock is needed for
  // it.
  std::atomic<size_t> next{0};
  std::mutex done_lock;  // guards what follows, and the writes to `messages` and `report`
  Totals totals;
  int worst = 0;
  bool report_failed = false;
  // Sized beforehand so that a worker can fill the slot of its own input; the rows keep the order
  // of the inputs whatever the order of finishing.
  if (outcomes) outcomes->assign(inputs.size(), DocumentOutcome());
  // vector<bool> packs its flags together, so even writes to different elements need the lock.
  std::vector<bool> finished(inputs.size(), false);
  {
    // Declared before the threads, in a block that joins them at its end, so the watch starts
    // before the first worker and goes after the last has ended.
    std::optional<InterruptWatch> watch;
    if (options.catch_interrupt) watch.emplace(interrupted);
    // When a worker cannot get its own working directory it still draws documents and refuses
    // each, so every one of them has a row and a message.
    auto work = [&] {
      // A working directory of this thread's own, which the documents'
      // directories are entered in.
      const bool own_directory = !options.from_document_dir || unshare(CLONE_FS) == 0;
      // The flag is read before an index is drawn, so a document once drawn is always finished and
      // reported.
      while (!interrupted) {
        const size_t i = next++;
        if (i >= inputs.size()) return;
        std::string text;
        DocumentOutcome outcome =
            own_directory ? ConvertOne(inputs[i], clashes[i], options, text)
                          : Refused(inputs[i], "this system gives a thread no working directory "
                                               "of its own: " + std::string(strerror(errno)),
                                    text);
        // Taken after the conversion, so workers wait for each other only while writing. A
        // document's messages come out in one piece, in the order of finishing.
        std::lock_guard<std::mutex> hold(done_lock);
        fwrite(text.data(), 1, text.size(), messages);
        fflush(messages);
        // Flushed row by row, so the finished rows are already in the file if a second interrupt
        // ends the process.
        if (report) {
          const std::string row = ReportRow(outcome) + "\n";
          if (fwrite(row.data(), 1, row.size(), report) != row.size() || fflush(report) != 0)
            report_failed = true;
        }
        totals.Add(outcome);
        worst = std::max(worst, outcome.status);
        finished[i] = true;
        // Moved last, because the row, the totals and `worst` above still read it.
        if (outcomes) (*outcomes)[i] = std::move(outcome);
      }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < jobs; ++t) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
  }
  if (outcomes) {
    // Rows never started are not rows.
    size_t kept = 0;
    // Finished rows move down over unfinished ones, and the resize cuts the rest: with 5 inputs
    // and 3 finished, 3 rows stay. The test on `kept` avoids moving a row onto itself.
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (!finished[i]) continue;
      if (kept != i) (*outcomes)[kept] = std::move((*outcomes)[i]);
      ++kept;
    }
    outcomes->resize(kept);
  }
  // An interrupt outranks the documents' own results, even when all of them were converted.
  const int status = interrupted ? 130 : worst;
  const double seconds = SecondsSince(start);
  if (report) {
    const std::string row =
        SummaryRow(totals, inputs.size(), jobs, seconds, interrupted, status) + "\n";
    // fclose is checked as well, since buffered output may fail to reach the file only then.
    if (fwrite(row.data(), 1, row.size(), report) != row.size()) report_failed = true;
    if (fclose(report) != 0) report_failed = true;
  }
  if (options.summary_to_messages)
    fputs(SummaryText(totals, inputs.size(), jobs, seconds, interrupted).c_str(), messages);
  if (report_failed) {
    fprintf(messages, "lorvane: the report %s could not be written completely\n",
            options.report_name.c_str());
    // An incomplete report turns a status of 0 into 1, but leaves 130 as it is.
    return std::max(status, 1);
  }
  fflush(messages);
  return status;
}

// One input with no such option is not a batch. A job count of 0 is, and RunBatch takes it as one
// job for each available core.
bool WantsBatch(const CommandLine& command) {
  return command.inputs.size() > 1 || command.jobs != 1 || !command.report_name.empty() ||
         !command.output_dir.empty() || command.from_document_dir;
}

int RunBatchCommand(const CommandLine& command, FILE* messages) {
  BatchOptions options;
  // The input and output names stay unset here, as ConvertOne fills them in for each document.
  lorvane::Options& conversion = options.conversion;
  conversion.input_encodings = command.input_encodings;
  conversion.languages = command.languages;
  conversion.verbosity = command.verbosity;
  conversion.rtf_warnings = command.rtf_warnings;
  conversion.safety_braces = command.safety_braces;
  conversion.convert_pictures = command.convert_pictures;
  // A value other than MATH_OMML and MATH_EQ ends up as kField.
  conversion.math_output = command.math_output == MATH_OMML ? lorvane::MathOutput::kOmml
                           : command.math_output == MATH_EQ ? lorvane::MathOutput::kEq
                                                            : lorvane::MathOutput::kField;
  conversion.max_input_bytes = command.limits.input_bytes;
  conversion.max_output_bytes = command.limits.output_bytes;
  conversion.max_expansions = command.limits.expansions;
  conversion.restricted = command.limits.restricted;
  options.jobs = command.jobs;
  options.output_dir = command.output_dir;
  options.report_name = command.report_name;
  options.messages = messages;
  // A single document gets no summary line, though its report, if one was asked for, still ends
  // with the summary row.
  options.summary_to_messages = command.inputs.size() > 1;
  options.from_document_dir = command.from_document_dir;
  // Makes RunBatch block SIGINT in the calling thread until the workers have ended, and restore
  // the mask afterwards.
  options.catch_interrupt = true;
  return RunBatch(command.inputs, options);
}
