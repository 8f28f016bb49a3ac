// The library entry point: text in, RTF out, its two seams, and conversions
// running at once in several threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "lorvane.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Library, ConvertsTextWithFilesFromTheResolver) {
  const std::map<std::string, std::string> files = {
      {"ch.tex", "Chapter text."},
      {"/d/doc.aux", "\\newlabel{s}{{7}{1}}\n"},
  };
  std::vector<std::string> asked;
  lorvane::Options options;
  options.input_name = "/d/doc.tex";
  options.read_file = [&](const std::string& path, std::string& contents) {
    asked.push_back(path);
    auto found = files.find(path);
    if (found == files.end()) {
      // the configuration comes from the build's files
      std::ifstream in(path, std::ios::binary);
      if (!in) return false;
      std::stringstream text;
      text << in.rdbuf();
      contents = text.str();
      return true;
    }
    contents = found->second;
    return true;
  };
  std::vector<lorvane::Message> messages;
  options.on_message = [&](const lorvane::Message& m) { messages.push_back(m); };

  lorvane::Result result = lorvane::Convert(
      "\\documentclass{article}\n\\begin{document}\n\\input{ch}\nSee \\ref{s}.\n\\zzunknown\n"
      "\\end{document}\n",
      options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(result.rtf.find("Chapter text."), std::string::npos);
  EXPECT_NE(result.rtf.find("7"), std::string::npos);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "ch.tex"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/d/doc.aux"), asked.end());

  // the unknown command is reported as a warning at its place
  bool found = false;
  for (const lorvane::Message& m : messages)
    if (m.level == 1 && m.text.find("zzunknown") != std::string::npos) {
      found = true;
      EXPECT_EQ(m.file, "/d/doc.tex");
      EXPECT_EQ(m.line, 5);
    }
  EXPECT_TRUE(found);
}

TEST(Library, FatalErrorEndsWithStatusOneAndAClosedDocument) {
  std::vector<lorvane::Message> messages;
  lorvane::Options options;
  options.on_message = [&](const lorvane::Message& m) { messages.push_back(m); };
  lorvane::Result result = lorvane::Convert(
      "\\documentclass{article}\\begin{document}x {\\bf \\newcommand{\\b}{{\\b}}\\b",
      options);
  EXPECT_EQ(result.status, 1);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().level, 0);
  int depth = 0;
  for (size_t i = 0; i < result.rtf.size(); ++i) {
    if (result.rtf[i] == '\\') ++i;
    else if (result.rtf[i] == '{') ++depth;
    else if (result.rtf[i] == '}') --depth;
  }
  EXPECT_EQ(depth, 0);
}

// The options the program has on its command line reach the library too,
// and the result counts what was left out.
TEST(Library, ProgramOptionsAndTheCountsOfTheResult) {
  const std::string formula =
      "\\documentclass{article}\\begin{document}$\\frac{a}{b}$ \\zzone \\zztwo\\end{document}\n";
  lorvane::Options options;
  options.on_message = [](const lorvane::Message&) {};
  const struct {
    lorvane::MathOutput mode;
    bool omml, eq;
  } modes[] = {{lorvane::MathOutput::kField, true, true},
               {lorvane::MathOutput::kOmml, true, false},
               {lorvane::MathOutput::kEq, false, true}};
  for (const auto& m : modes) {
    options.math_output = m.mode;
    lorvane::Result result = lorvane::Convert(formula, options);
    EXPECT_EQ(result.rtf.find("\\moMath") != std::string::npos, m.omml);
    EXPECT_EQ(result.rtf.find("EQ ") != std::string::npos, m.eq);
    EXPECT_EQ(result.unknown_commands, 2);
    EXPECT_EQ(result.warnings, 2);
    EXPECT_TRUE(result.first_error.empty());
  }

  // a bound ends the conversion with its error as the first error
  options = lorvane::Options();
  options.verbosity = 0;  // warnings are counted, shown or not
  options.on_message = [](const lorvane::Message&) {};
  options.max_expansions = 5;
  lorvane::Result bounded = lorvane::Convert(
      "\\documentclass{article}\\begin{document}\\zzone\\newcommand{\\aa}{x\\aa}\\aa"
      "\\end{document}",
      options);
  EXPECT_EQ(bounded.status, 1);
  EXPECT_EQ(bounded.warnings, 1);
  EXPECT_EQ(bounded.first_error, "more than 5 macro expansions, at \\aa");

  // a file, read and written as the program does
  const fs::path dir = fs::temp_directory_path() / ("lorvane-library-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream((dir / "doc.tex").string()) << "\\documentclass{article}\\begin{document}"
                                                 "From a file.\\end{document}\n";
  }
  options = lorvane::Options();
  options.on_message = [](const lorvane::Message&) {};
  options.input_name = (dir / "doc.tex").string();
  options.output_name = (dir / "doc.rtf").string();
  lorvane::Result written = lorvane::ConvertFile(options);
  EXPECT_EQ(written.status, 0);
  EXPECT_TRUE(written.rtf.empty());
  EXPECT_NE(ReadText(dir / "doc.rtf").find("From a file."), std::string::npos);
  options.input_name = (dir / "none.tex").string();
  options.output_name = (dir / "none.rtf").string();
  EXPECT_EQ(lorvane::ConvertFile(options).status, 1);
  EXPECT_FALSE(fs::exists(dir / "none.rtf"));
  fs::remove_all(dir);
}

// The colour table stands in the header but is filled by the body: the RTF
// after it waits, in place when it goes to memory, in a temporary file when
// it goes to a file. Both ways give the same document, with the body's
// colour in the table.
TEST(Library, TheBodyWaitsForTheColourTableInMemoryAndInAFile) {
  setenv("SOURCE_DATE_EPOCH", "1709596800", 0);  // both conversions on one date
  const fs::path dir = fs::temp_directory_path() / ("lorvane-held-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string paragraph = "Some words of a paragraph that says nothing at all.\n\n";
  for (size_t paragraphs : {size_t{1}, size_t{20000}}) {  // one, and many write buffers
    std::string latex = "\\documentclass{article}\\usepackage{xcolor}\\begin{document}\n";
    for (size_t i = 0; i < paragraphs; ++i) latex += paragraph;
    latex += "\\definecolor{late}{RGB}{1,2,3}\\textcolor{late}{The end.}\n\\end{document}\n";
    {
      std::ofstream((dir / "doc.tex").string(), std::ios::binary) << latex;
    }
    lorvane::Options options;
    options.on_message = [](const lorvane::Message&) {};
    options.input_name = (dir / "doc.tex").string();
    const lorvane::Result in_memory = lorvane::Convert(latex, options);
    ASSERT_EQ(in_memory.status, 0);
    options.output_name = (dir / "doc.rtf").string();
    ASSERT_EQ(lorvane::ConvertFile(options).status, 0);
    const std::string in_file = ReadText(dir / "doc.rtf");
    EXPECT_EQ(in_memory.rtf.size(), in_file.size()) << paragraphs;
    EXPECT_TRUE(in_memory.rtf == in_file) << paragraphs;
    EXPECT_NE(in_file.find("\\red1\\green2\\blue3;"), std::string::npos);
    EXPECT_LT(in_file.find("\\colortbl"), in_file.find("Some words"));
    EXPECT_NE(in_file.find("The end."), std::string::npos);
  }
  fs::remove_all(dir);
}

// Eight threads converting every example at once give the bytes that one
// conversion after the other gives.
// With a receiver of its own for the messages, a caller's standard error
// gets nothing, not even the stray text of a preamble.
TEST(Library, WritesNothingToStandardErrorWhenMessagesHaveAReceiver) {
  fflush(stderr);
  const int saved = dup(2);
  FILE* capture = tmpfile();
  ASSERT_TRUE(capture);
  dup2(fileno(capture), 2);
  lorvane::Options options;
  int messages = 0;
  options.on_message = [&](const lorvane::Message&) { ++messages; };
  lorvane::Result result = lorvane::Convert(
      "\\documentclass{article}\nSTRAY preamble text \\zzunknown\n\\begin{document}\nBody.\n"
      "\\end{document}\n",
      options);
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(ftell(capture), 0L);
  fclose(capture);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.rtf.find("Body."), std::string::npos);
  EXPECT_EQ(result.rtf.find("STRAY"), std::string::npos);
  EXPECT_GT(messages, 0);
}

// Conversions in several threads that trace to standard error: the
// messages of one never land inside a line of another, however they are
// cut into pieces for writing.
TEST(Library, TracesOfConversionsInThreadsStayWholeLines) {
  std::string text = "\\documentclass{article}\n\\begin{document}\n";
  for (int i = 0; i < 1500; ++i) text += "word {\\em more} text\n";
  text += "\\end{document}\n";
  fflush(stderr);
  const int saved = dup(2);
  FILE* capture = tmpfile();
  ASSERT_TRUE(capture);
  dup2(fileno(capture), 2);
  constexpr int kThreads = 4;
  std::vector<int> status(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      lorvane::Options options;
      options.input_name = "doc" + std::to_string(t) + ".tex";
      options.verbosity = 6;
      status[static_cast<size_t>(t)] = lorvane::Convert(text, options).status;
    });
  for (std::thread& thread : threads) thread.join();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  rewind(capture);
  std::vector<size_t> lines(kThreads, 0);
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, capture)) {
    const std::string line = buffer;
    // a trace is "FILE LINE rec=N ...": never two of them on one line
    const size_t first = line.find(" rec=");
    if (first == std::string::npos) continue;
    EXPECT_EQ(line.find(" rec=", first + 1), std::string::npos) << line;
    for (int t = 0; t < kThreads; ++t)
      if (line.rfind("doc" + std::to_string(t) + ".tex ", 0) == 0) ++lines[static_cast<size_t>(t)];
  }
  fclose(capture);
  EXPECT_GT(lines[0], 50000u);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(status[static_cast<size_t>(t)], 0);
    EXPECT_EQ(lines[static_cast<size_t>(t)], lines[0]) << "doc" << t;  // the same text, traced alike
  }
}

TEST(Library, ConversionsInEightThreadsMatchOneAfterTheOther) {
  // The header holds the time of the run: a slow build must not see the
  // minute change between the two rounds.
  setenv("SOURCE_DATE_EPOCH", "1709596800", 0);
  struct Job {
    std::string text;
    lorvane::Options options;
    lorvane::Result expected;
  };
  std::vector<Job> jobs;
  for (const auto& entry : fs::directory_iterator(fs::path(LORVANE_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".tex") continue;
    Job job;
    job.text = ReadText(entry.path());
    job.options.input_name = entry.path().string();
    job.options.convert_pictures = false;  // the helper programs are not the point here
    job.options.on_message = [](const lorvane::Message&) {};
    jobs.push_back(std::move(job));
  }
  ASSERT_GT(jobs.size(), 5u);
  for (Job& job : jobs) job.expected = lorvane::Convert(job.text, job.options);

  constexpr int kThreads = 8;
  std::vector<std::vector<lorvane::Result>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // each thread starts at another example, so different ones overlap
      for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& job = jobs[(k + static_cast<size_t>(t)) % jobs.size()];
        got[static_cast<size_t>(t)].push_back(lorvane::Convert(job.text, job.options));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (size_t k = 0; k < jobs.size(); ++k) {
      const Job& job = jobs[(k + static_cast<size_t>(t)) % jobs.size()];
      const lorvane::Result& result = got[static_cast<size_t>(t)][k];
      EXPECT_EQ(result.status, job.expected.status) << job.options.input_name;
      EXPECT_TRUE(result.rtf == job.expected.rtf) << job.options.input_name << " in thread " << t;
    }
  }
}

}  // namespace
