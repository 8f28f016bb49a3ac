// Many documents in one run: the same bytes at any number of threads, a
// row for every document, bad inputs reported while the batch goes on,
// messages written whole, the JSON report, and SIGINT.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <variant>

#include "batch.h"
#include "harness.h"
#include "json.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs in `dir` (relative names in the documents are found from there),
// messages and the summary captured.
struct BatchRun {
  int status = 0;
  std::vector<DocumentOutcome> rows;
  std::string messages;
};

BatchRun RunBatchIn(const std::string& dir, const std::vector<std::string>& inputs,
                    BatchOptions options) {
  FixTheDate();
  FILE* messages = tmpfile();
  options.messages = messages;
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir);
  BatchRun run;
  run.status = RunBatch(inputs, options, &run.rows);
  fs::current_path(old_cwd);
  rewind(messages);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, messages)) > 0;) run.messages.append(buffer, n);
  fclose(messages);
  return run;
}

// `count` documents doc0.tex ... of the same `body`; their names.
std::vector<std::string> WriteDocuments(const TempDir& dir, int count, const std::string& body) {
  std::vector<std::string> names;
  for (int d = 0; d < count; ++d) {
    names.push_back("doc" + std::to_string(d) + ".tex");
    dir.Write(names.back(), "\\documentclass{article}\\begin{document}\n" + body + "\\end{document}\n");
  }
  return names;
}

// The examples, copied with their .aux, .bbl and pictures; the names of the
// documents.
std::vector<std::string> CopyExamples(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(LORVANE_SOURCE_DIR) / "examples")) {
    fs::copy_file(entry.path(), fs::path(dir.path()) / entry.path().filename());
    if (entry.path().extension() == ".tex") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Batch, ExamplesGiveTheSameBytesInOneAndInFourThreadsAsOneAtATime) {
  TempDir dir;
  const std::vector<std::string> names = CopyExamples(dir);
  ASSERT_GT(names.size(), 10u);
  std::map<int, BatchRun> runs;
  for (int jobs : {1, 4}) {
    BatchOptions options;
    options.jobs = jobs;
    options.output_dir = "out" + std::to_string(jobs);
    runs[jobs] = RunBatchIn(dir.path(), names, options);
    EXPECT_EQ(runs[jobs].status, 0) << runs[jobs].messages;
    ASSERT_EQ(runs[jobs].rows.size(), names.size());
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string stem = fs::path(names[i]).stem().string();
    // the program converting this one document alone
    RunResult alone = RunIn(dir, {"-o", "alone.rtf", names[i]});
    const std::string expected = dir.Read("alone.rtf");
    EXPECT_EQ(alone.status, 0) << names[i];
    for (auto& [jobs, run] : runs) {
      const DocumentOutcome& row = run.rows[i];
      EXPECT_EQ(row.input, names[i]);
      EXPECT_EQ(row.status, 0) << names[i];
      EXPECT_EQ(row.output, "out" + std::to_string(jobs) + "/" + stem + ".rtf");
      EXPECT_EQ(row.output_bytes, expected.size()) << names[i];
      EXPECT_EQ(row.input_bytes, fs::file_size(dir.File(names[i])));
      EXPECT_TRUE(dir.Read(row.output) == expected) << row.output << " differs from a run alone";
    }
  }
  // one summary line at the end, counting them all
  EXPECT_NE(runs[4].messages.find("lorvane: " + std::to_string(names.size()) + " documents in "),
            std::string::npos);
  EXPECT_NE(runs[4].messages.find(std::to_string(names.size()) + " converted, 0 failed"),
            std::string::npos);
}

// Each document's rows, in the order given, for a batch of good and bad ones.
TEST(Batch, BadInputsAreReportedInTheirRowsAndTheBatchGoesOn) {
  TempDir dir;
  dir.Write("good.tex", "\\documentclass{article}\\begin{document}Good \\zzunknown\n"
                        "\\begin{tikzpicture}x\\end{tikzpicture}\\end{document}\n");
  dir.Write("fatal.tex", "\\documentclass{article}\\begin{document}x {\\bf "
                         "\\newcommand{\\b}{{\\b}}\\b");
  dir.Write("notes.txt", "not LaTeX");
  fs::create_directory(dir.File("folder.tex"));
  fs::create_directory(dir.File("a"));
  fs::create_directory(dir.File("b"));
  dir.Write("a/same.tex", "\\documentclass{article}\\begin{document}First\\end{document}\n");
  dir.Write("b/same.tex", "\\documentclass{article}\\begin{document}Second\\end{document}\n");
  const std::vector<std::string> inputs = {"missing.tex", "folder.tex", "notes.txt", "fatal",
                                           "good.tex",    "a/same.tex", "b/same.tex"};
  BatchOptions options;
  options.jobs = 3;
  options.output_dir = "out";
  options.report_name = "report.json";
  BatchRun run = RunBatchIn(dir.path(), inputs, options);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.rows.size(), inputs.size());

  const struct {
    int status;
    const char* error;  // a part of the first error; "" for none
    const char* output;
  } expected[] = {
      {1, "Cannot open missing.tex: No such file or directory", ""},
      {1, "folder.tex is a directory", ""},
      {1, "latex files must end with .tex", ""},
      {1, "", "out/fatal.rtf"},  // the error's text depends on the fault; the RTF is closed
      {0, "", "out/good.rtf"},
      {0, "", "out/same.rtf"},
      {1, "would replace that of a/same.tex", ""},
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    const DocumentOutcome& row = run.rows[i];
    EXPECT_EQ(row.input, inputs[i]);
    EXPECT_EQ(row.status, expected[i].status) << inputs[i];
    EXPECT_EQ(row.output, expected[i].output) << inputs[i];
    EXPECT_NE(row.first_error.find(expected[i].error), std::string::npos)
        << inputs[i] << ": " << row.first_error;
    // every failure has its error, also said in the messages under its name
    if (row.status != 0) {
      EXPECT_FALSE(row.first_error.empty()) << inputs[i];
      bool said = false;
      for (const std::string& line : Lines(run.messages))
        said = said || (line.rfind(inputs[i] + ":", 0) == 0 && line.find(" error: ") != std::string::npos);
      EXPECT_TRUE(said) << inputs[i] << " in " << run.messages;
    }
  }
  EXPECT_EQ(dir.Read("out/same.rtf").find("Second"), std::string::npos) << "the second one replaced it";
  const DocumentOutcome& good = run.rows[4];
  EXPECT_EQ(good.unknown_commands, 1);
  EXPECT_EQ(good.skipped_environments, 1);
  EXPECT_EQ(good.warnings, 2);
  EXPECT_NE(run.messages.find("good.tex:1: warning: Command \\zzunknown not found"),
            std::string::npos)
      << run.messages;
  EXPECT_NE(run.messages.find("good.tex: skipped: 1 unknown command (\\zzunknown"),
            std::string::npos)
      << run.messages;

  // a row per document in the report, then the summary
  const std::vector<std::string> report = Lines(dir.Read("report.json"));
  ASSERT_EQ(report.size(), inputs.size() + 1);
  std::set<std::string> rows(report.begin(), report.end() - 1);
  for (const DocumentOutcome& row : run.rows) EXPECT_EQ(rows.count(ReportRow(row)), 1u);
  EXPECT_EQ(report.back().rfind("{\"summary\":true,\"documents\":7,\"converted\":2,\"failed\":5,"
                                "\"not_started\":0,\"interrupted\":false,\"status\":1,\"jobs\":3,",
                                0),
            0u)
      << report.back();
}

// Two documents in directories of their own, each with a chapter of the
// same name and its own .aux: converted from their directories, each finds
// its own files, as the program run in that directory does.
TEST(Batch, DocumentsReadFromTheirOwnDirectories) {
  TempDir dir;
  for (const char* name : {"one", "two"}) {
    fs::create_directory(dir.File(name));
    dir.Write(std::string(name) + "/paper.tex",
              "\\documentclass{article}\\begin{document}\\input{chapter}\n"
              "See \\ref{s} and \\input{../outside}.\\end{document}\n");
    dir.Write(std::string(name) + "/chapter.tex", std::string("Chapter of ") + name + ".");
    dir.Write(std::string(name) + "/paper.aux",
              std::string("\\newlabel{s}{{") + (name[0] == 'o' ? "11" : "22") + "}{1}}\n");
  }
  dir.Write("outside.tex", "Outside text.");
  const std::vector<std::string> inputs = {"one/paper.tex", "two/paper.tex"};
  for (bool restricted : {false, true}) {
    BatchOptions options;
    options.jobs = 2;
    options.from_document_dir = true;
    options.conversion.restricted = restricted;
    const fs::path cwd = fs::current_path();
    BatchRun run = RunBatchIn(dir.path(), inputs, options);
    EXPECT_EQ(fs::current_path(), cwd);
    ASSERT_EQ(run.rows.size(), 2u);
    for (const std::string name : {"one", "two"}) {
      const DocumentOutcome& row = run.rows[name == "one" ? 0 : 1];
      EXPECT_EQ(row.status, 0) << run.messages;
      EXPECT_EQ(row.output, name + "/paper.rtf");
      // the program run in the document's directory writes the same
      std::vector<std::string> args = {"-o", "alone.rtf", "paper.tex"};
      if (restricted) args.insert(args.begin(), "--restricted");
      RunResult alone = RunIn(dir.File(name), args);
      const std::string expected = dir.Read(name + "/alone.rtf");
      EXPECT_NE(expected.find("Chapter of " + name), std::string::npos);
      EXPECT_NE(expected.find(name == "one" ? "11" : "22"), std::string::npos);
      EXPECT_EQ(expected.find("Outside text") == std::string::npos, restricted);
      EXPECT_TRUE(dir.Read(row.output) == expected) << name << (restricted ? ", restricted" : "");
    }
  }
  // without it, the names are read from the working directory
  BatchOptions options;
  BatchRun run = RunBatchIn(dir.path(), {"one/paper.tex"}, options);
  EXPECT_NE(run.messages.find("Cannot open <chapter.tex>"), std::string::npos) << run.messages;
}

// A document that writes no RTF (here: over the input limit) has no output
// in its row, though an RTF of an earlier run is still there.
TEST(Batch, AnRtfOfAnEarlierRunIsNotThisRunsOutput) {
  TempDir dir;
  dir.Write("doc.tex", "\\documentclass{article}\\begin{document}Some text.\\end{document}\n");
  dir.Write("doc.rtf", "{\\rtf1 earlier}");
  BatchOptions options;
  options.conversion.max_input_bytes = 10;
  BatchRun run = RunBatchIn(dir.path(), {"doc.tex"}, options);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0].output, "");
  EXPECT_EQ(run.rows[0].output_bytes, 0u);
  EXPECT_EQ(run.rows[0].first_error, "doc.tex is larger than the input limit of 10 bytes");
  EXPECT_EQ(dir.Read("doc.rtf"), "{\\rtf1 earlier}");
}

// Four threads, documents that each warn many times: every document's
// lines form one block.
TEST(Batch, MessagesOfOneDocumentAreNeverInterleaved) {
  TempDir dir;
  std::string body;
  // 200 different unknown commands: each is warned once.
  for (int i = 0; i < 200; ++i)
    body += std::string("\\zzunknown") + static_cast<char>('a' + i / 26) +
            static_cast<char>('a' + i % 26) + "x\n";
  const std::vector<std::string> inputs = WriteDocuments(dir, 12, body);
  BatchOptions options;
  options.jobs = 4;
  options.summary_to_messages = false;
  BatchRun run = RunBatchIn(dir.path(), inputs, options);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> order;
  std::map<std::string, int> count;
  for (const std::string& line : Lines(run.messages)) {
    const std::string name = line.substr(0, line.find(':'));
    if (order.empty() || order.back() != name) order.push_back(name);
    ++count[name];
  }
  EXPECT_EQ(order.size(), inputs.size()) << "documents' messages are interleaved";
  // 200 warnings and the line of what was skipped
  for (const std::string& input : inputs) EXPECT_EQ(count[input], 201) << input;
}

TEST(Batch, InterruptFinishesTheDocumentsInFlightAndWritesTheReportSoFar) {
  TempDir dir;
  std::string body;
  for (int i = 0; i < 2000; ++i) body += "Some text with $x^2$ and \\emph{more}.\n\n";
  const std::vector<std::string> inputs = WriteDocuments(dir, 400, body);
  BatchOptions options;
  options.jobs = 2;
  options.report_name = "report.json";
  options.catch_interrupt = true;
  // Sends SIGINT to the process once the first rows are written; SIGINT
  // is blocked here so that it reaches the batch's own watch.
  std::thread interrupter([&] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    while (Lines(dir.Read("report.json")).size() < 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(getpid(), SIGINT);
  });
  BatchRun run = RunBatchIn(dir.path(), inputs, options);
  interrupter.join();
  EXPECT_EQ(run.status, 130);
  EXPECT_GE(run.rows.size(), 2u);
  EXPECT_LT(run.rows.size(), inputs.size());
  for (const DocumentOutcome& row : run.rows) {
    EXPECT_EQ(row.status, 0) << row.input;
    EXPECT_TRUE(dir.Exists(fs::path(row.output).filename().string())) << row.input;
  }
  const std::vector<std::string> report = Lines(dir.Read("report.json"));
  ASSERT_EQ(report.size(), run.rows.size() + 1);
  EXPECT_NE(report.back().find("\"interrupted\":true,\"status\":130"), std::string::npos)
      << report.back();
  EXPECT_NE(run.messages.find("not started (interrupted)"), std::string::npos);
}

// The batch options on the command line, and when they make a batch.
TEST(Batch, CommandLineOptions) {
  auto parse = [](std::vector<std::string> args) {
    args.insert(args.begin(), "lorvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto parsed = ParseCommandLine(static_cast<int>(args.size()), argv.data());
    EXPECT_TRUE(std::holds_alternative<CommandLine>(parsed));
    return std::holds_alternative<CommandLine>(parsed) ? std::get<CommandLine>(parsed)
                                                      : CommandLine();
  };
  CommandLine c = parse({"a.tex", "-j", "0", "--report=r.json", "b", "--output-dir", "out"});
  EXPECT_EQ(c.inputs, (std::vector<std::string>{"a.tex", "b"}));
  EXPECT_EQ(c.jobs, 0);
  EXPECT_EQ(c.report_name, "r.json");
  EXPECT_EQ(c.output_dir, "out");
  EXPECT_TRUE(WantsBatch(c));
  EXPECT_EQ(parse({"--jobs=7", "a"}).jobs, 7);
  EXPECT_TRUE(WantsBatch(parse({"--report", "a.json", "a.tex"})));  // one document, reported
  EXPECT_TRUE(WantsBatch(parse({"a.tex", "b.tex"})));
  EXPECT_FALSE(WantsBatch(parse({"-o", "x.rtf", "a.tex"})));
  EXPECT_FALSE(WantsBatch(parse({"-j1", "a.tex"})));
  EXPECT_TRUE(parse({"--document-dir", "a.tex"}).from_document_dir);
  EXPECT_TRUE(WantsBatch(parse({"--document-dir", "a.tex"})));
}

TEST(Json, StringsAreEscapedAndAlwaysValidUtf8) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nfeed\ttab\r", "\"line\\nfeed\\ttab\\r\""},
      {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // kept as UTF-8
      {"latin1 \xe9t\xe9", "\"latin1 \xef\xbf\xbdt\xef\xbf\xbd\""},  // not UTF-8: U+FFFD
      {"/", "\"/\""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendJsonString(out, c.text);
    EXPECT_EQ(out, c.json);
  }
  JsonObject object;
  object.String("k", "v").String("none", "", true).Integer("n", -3).Number("s", 1.23456).Boolean(
      "b", false);
  EXPECT_EQ(object.Text(), "{\"k\":\"v\",\"none\":null,\"n\":-3,\"s\":1.235,\"b\":false}");
}

}  // namespace
