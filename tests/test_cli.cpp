// The programs as a user runs them: for each command line, the exit status,
// what reached standard output and standard error, and the files made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "harness.h"
#include "util.h"

namespace {

namespace fs = std::filesystem;

const char* kDoc = "\\documentclass{article}\n\\begin{document}\nHi there\n\\end{document}\n";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `exe args` in `dir` by the shell; `input` is what standard input is
// connected to ("</dev/null", "<doc.tex", or "cat x |" in front).
Outcome RunExe(const std::string& exe, const std::string& args, const TempDir& dir,
            const std::string& input = "</dev/null", const std::string& env = "") {
  const bool piped = input.size() > 1 && input.back() == '|';
  const std::string command = "cd '" + dir.path() + "' && " + (piped ? input + " " : "") + env +
                              " '" + exe + "' " + args + (piped ? "" : " " + input) +
                              " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = dir.Read("out.txt");
  outcome.err = dir.Read("err.txt");
  return outcome;
}

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

// What a stream must hold: nothing, or text found in it (at its start when
// `at_start`).
struct Expect {
  const char* text;  // null: the stream is empty
  bool at_start = false;
};

void Check(const std::string& stream, const Expect& expect, const std::string& what) {
  if (!expect.text) {
    EXPECT_EQ(stream, "") << what;
  } else if (expect.at_start) {
    EXPECT_EQ(stream.rfind(expect.text, 0), 0u) << what << "\n" << stream;
  } else {
    EXPECT_NE(stream.find(expect.text), std::string::npos) << what << "\n" << stream;
  }
}

TEST(ProgramRuns, StatusStreamsAndMessages) {
  FixTheDate();
  const struct Case {
    const char* name;
    const char* args;
    const char* input;
    int status;
    Expect out;
    Expect err;
    const char* made;     // a file the run writes; null: none
    const char* not_made;  // a file it must not write; null: none
  } cases[] = {
      {"--help", "--help", "</dev/null", 0, {"Usage:\n\t $P [options]", true}, {nullptr}, nullptr,
       "doc.rtf"},
      {"--version", "--version", "</dev/null", 0, {"$P " LORVANE_VERSION "\n", true}, {nullptr},
       nullptr, nullptr},
      {"-h", "-h doc", "</dev/null", 1, {nullptr}, {"Usage:\n\t $E [options]", true}, nullptr,
       "doc.rtf"},
      {"-v", "-v doc", "</dev/null", 0, {nullptr}, {"$E: " LORVANE_VERSION "\n", true}, nullptr,
       "doc.rtf"},
      {"unknown option", "-x doc", "</dev/null", 2, {nullptr},
       {"$P: invalid option -- 'x'\nTry '$P --help' for more information.\n", true}, nullptr,
       "doc.rtf"},
      {"unknown long option", "doc --frobnicate", "</dev/null", 2, {nullptr},
       {"$P: unrecognized option '--frobnicate'\nTry '$P --help'", true}, nullptr, "doc.rtf"},
      {"option after the file", "doc.tex -o after.rtf", "</dev/null", 0, {nullptr}, {nullptr},
       "after.rtf", "doc.rtf"},
      {"- reads standard input", "-", "<doc.tex", 0, {"{\\rtf1", true}, {nullptr}, nullptr,
       "-.rtf"},
      {"-o - writes standard output", "doc -o -", "</dev/null", 0, {"{\\rtf1", true}, {nullptr},
       nullptr, "doc.rtf"},
      {"piped standard input", "", "cat doc.tex |", 0, {"{\\rtf1", true}, {nullptr}, nullptr,
       nullptr},
      {"input that is no .tex file", "doc.txt", "</dev/null", 1, {nullptr},
       {"Error! line=1 latex files must end with .tex\n", true}, nullptr, "doc.rtf"},
      {"missing input file", "nothere", "</dev/null", 1, {nullptr},
       {"Error! line=1 Cannot open <nothere.tex>: No such file or directory\n", true}, nullptr,
       "nothere.rtf"},
      {"output to a full device", "doc -o /dev/full", "</dev/null", 1, {nullptr},
       {"Error closing RTF-File: No space left on device"}, nullptr, nullptr},
      {"output into a missing directory", "doc -o nodir/x.rtf", "</dev/null", 1, {nullptr},
       {"Error opening RTF file nodir/x.rtf: No such file or directory\n"}, nullptr,
       "nodir/x.rtf"},
      {"output into a read-only directory", "doc -o ro/x.rtf", "</dev/null", 1, {nullptr},
       {"Error opening RTF file ro/x.rtf: Permission denied\n"}, nullptr, "ro/x.rtf"},
      {"unknown language", "-i spanish doc", "</dev/null", 2, {nullptr},
       {"$P: unknown language 'spanish' for -i (german, ngerman, french or english)\n"
        "Try '$P --help'",
        true},
       nullptr, "doc.rtf"},
      {"unknown code page", "--codepage=utf-8 doc", "</dev/null", 2, {nullptr},
       {"$P: unknown code page 'utf-8' for -C", true}, nullptr, "doc.rtf"},
  };
  for (const char* exe : {LORVANE_EXE_COMMA, LORVANE_EXE_SEMICOLON}) {
    for (const Case& c : cases) {
      if (std::string(c.name) == "output to a full device" && access("/dev/full", W_OK) != 0) {
        std::cout << "row \"" << c.name << "\" not run: no /dev/full here\n";
        continue;
      }
      if (std::string(c.name) == "output into a read-only directory" && geteuid() == 0) {
        std::cout << "row \"" << c.name << "\" not run: root may write into any directory\n";
        continue;
      }
      TempDir dir;
      dir.Write("doc.tex", kDoc);
      fs::create_directory(dir.File("ro"));
      chmod(dir.File("ro").c_str(), 0555);
      const std::string what = std::string(c.name) + " (" + BaseName(exe) + ")";
      const Outcome o = RunExe(exe, c.args, dir, c.input);
      EXPECT_EQ(o.status, c.status) << what << "\n" << o.err;
      // $P is the program's name, $E the name it was run by.
      auto expand = [&](const Expect& e) {
        if (!e.text) return std::string();
        std::string text = e.text;
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"$P", BaseName(exe)}, {"$E", exe}})
          for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, 2, value);
        return text;
      };
      const std::string out = expand(c.out), err = expand(c.err);
      Check(o.out, {c.out.text ? out.c_str() : nullptr, c.out.at_start}, what + ": standard output");
      Check(o.err, {c.err.text ? err.c_str() : nullptr, c.err.at_start}, what + ": standard error");
      if (c.made) {
        EXPECT_TRUE(dir.Exists(c.made)) << what;
      }
      if (c.not_made) {
        EXPECT_FALSE(dir.Exists(c.not_made)) << what;
      }
      chmod(dir.File("ro").c_str(), 0755);
    }
  }
}

// Standard output carries the document whole and nothing else; the end of
// standard error is a line end.
TEST(ProgramRuns, TheDocumentThroughStandardStreams) {
  FixTheDate();  // the RTF's date is the same for every run
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  Outcome to_file = RunExe(LORVANE_EXE_COMMA, "doc", dir);
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const std::string rtf = dir.Read("doc.rtf");
  for (const auto& [args, input] : {std::pair<std::string, std::string>{"-o - doc", "</dev/null"},
                                    {"-", "<doc.tex"},
                                    {"", "cat doc.tex |"}}) {
    // The same document: only its file name differs, and the RTF does not hold it.
    Outcome o = RunExe(LORVANE_EXE_COMMA, args, dir, input);
    EXPECT_EQ(o.status, 0) << args;
    EXPECT_EQ(o.out, rtf + "\n") << args;
    EXPECT_NE(o.out.find("Hi there"), std::string::npos) << args;
  }
  // A warning's line is ended.
  dir.Write("warn.tex", "\\documentclass{article}\n\\begin{document}\n\\zzfoo x\n\\end{document}\n");
  Outcome warned = RunExe(LORVANE_EXE_COMMA, "warn", dir);
  EXPECT_EQ(warned.err,
            "Warning line=3 Command \\zzfoo not found - ignored\n"
            "Skipped: 1 unknown command (\\zzfoo \u00d71)\n");
}

// Each unknown command is warned where it is first met; the summary counts
// them all, the most frequent first, and -q and -d0 leave out both.
TEST(ProgramRuns, SkippedConstructsAreSummedUpOnce) {
  std::string body;
  const struct {
    const char* name;
    int times;
  } commands[] = {{"zzb", 2}, {"zza", 7}, {"zzc", 1}, {"zzd", 1}, {"zze", 1}, {"zzf", 3}};
  for (const auto& c : commands)
    for (int i = 0; i < c.times; ++i) body += std::string("\\") + c.name + " x\n";
  body += "\\begin{zzenv}y\\end{zzenv}\\begin{zzenv}z\\end{zzenv}\n";
  RunResult r = ConvertBody(body);
  ASSERT_EQ(r.status, 0) << r.messages;
  size_t warnings = 0;
  for (size_t at = 0; (at = r.messages.find("Warning", at)) != std::string::npos; ++at) ++warnings;
  EXPECT_EQ(warnings, 7u) << r.messages;  // six commands and one environment
  EXPECT_NE(r.messages.find("Skipped: 6 unknown commands (\\zza \u00d77, \\zzf \u00d73, "
                            "\\zzb \u00d72, \\zzc \u00d71, \\zzd \u00d71, ...)\n"
                            "Skipped: 1 unknown environment (zzenv \u00d72)\n"),
            std::string::npos)
      << r.messages;
  for (const char* quiet : {"-q", "-d0", "--quiet"}) {
    RunResult q = ConvertBody(body, "", {quiet});
    EXPECT_EQ(q.status, 0) << quiet;
    EXPECT_EQ(q.messages, "") << quiet;
  }
}

// A missing configuration file names the places searched and how to set
// RTFPATH. The program is copied into an installation of its own that lacks
// fonts.cfg.
TEST(ProgramRuns, MissingConfigurationFileSaysWhereItWasSought) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  fs::create_directories(dir.File("bin"));
  fs::create_directories(dir.File("share/lorvane/cfg"));
  fs::create_directories(dir.File("empty"));
  fs::copy_file(LORVANE_EXE_COMMA, dir.File("bin/lorvane"));
  fs::copy_file(LORVANE_SOURCE_DIR "/cfg/direct.cfg", dir.File("share/lorvane/cfg/direct.cfg"));
  Outcome o = RunExe(dir.File("bin/lorvane"), "-o x.rtf doc", dir, "</dev/null",
                  "RTFPATH='" + dir.File("empty") + "'");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "Error! line=1 cannot open config file 'fonts.cfg' (No such file or directory); "
                   "searched:\n\t" +
                       dir.File("empty") + "/ (from RTFPATH)\n\t" + dir.File("bin") +
                       "/../share/lorvane/cfg/ (the default directory)\n"
                       "Set RTFPATH to the directory that holds the configuration files (*.cfg),\n"
                       "several separated by ';', e.g. export RTFPATH=/usr/local/share/lorvane/cfg\n");
}

// The example the README converts first gives no warning at all.
TEST(ProgramRuns, TheBundledExampleConvertsWithoutAWarning) {
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(LORVANE_SOURCE_DIR "/examples"))
    if (entry.path().stem() == "article" || entry.path().stem() == "article-honeycomb")
      fs::copy_file(entry.path(), dir.File(entry.path().filename().string()));
  Outcome o = RunExe(LORVANE_EXE_COMMA, "article", dir);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(dir.Exists("article.rtf"));
}

// The rows "| `option` | effect |" of the README's options table, and the
// lines "\t option : effect" (an effect may go on in the next lines) of the
// usage text: the same options in the same order, word for word.
std::vector<std::pair<std::string, std::string>> UsageRows(const std::string& usage) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::istringstream in(usage);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("\t ", 0) != 0) continue;
    const size_t colon = line.find(" : ");
    const std::string rest = TrimBlanks(line);
    if (colon == std::string::npos) {
      if (!rows.empty() && line.find_first_not_of(" \t") > 8) rows.back().second += " " + rest;
      continue;
    }
    rows.push_back({TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 3))});
  }
  return rows;
}

std::vector<std::pair<std::string, std::string>> ReadmeRows(const std::string& readme) {
  std::vector<std::pair<std::string, std::string>> rows;
  const size_t start = readme.find("| option | effect |");
  if (start == std::string::npos) return rows;
  std::istringstream in(readme.substr(start));
  std::string line;
  std::getline(in, line);  // the header
  std::getline(in, line);  // its rule
  while (std::getline(in, line) && line.rfind("| ", 0) == 0) {
    const size_t middle = line.find(" | ", 2);
    std::string option = TrimBlanks(line.substr(2, middle - 2));
    std::string effect = line.substr(middle + 3);
    effect = TrimBlanks(effect.substr(0, effect.rfind(" |")));
    option.erase(std::remove(option.begin(), option.end(), '`'), option.end());
    rows.push_back({option, effect});
  }
  return rows;
}

TEST(ProgramRuns, ReadmeOptionsTableIsTheUsageText) {
  std::ifstream file(LORVANE_SOURCE_DIR "/README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  const auto usage = UsageRows(UsageText("lorvane"));
  ASSERT_GT(usage.size(), 20u);
  const auto table = ReadmeRows(readme.str());
  ASSERT_EQ(table.size(), usage.size()) << "the README's table has other rows than --help";
  for (size_t i = 0; i < usage.size(); ++i) {
    EXPECT_EQ(table[i].first, usage[i].first) << "row " << i;
    EXPECT_EQ(table[i].second, usage[i].second) << "row " << i;
  }
}

}  // namespace
