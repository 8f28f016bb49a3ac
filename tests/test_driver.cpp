// The command line, file names, exit statuses and the frame of the output.
#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

#include "harness.h"

namespace {

// Runs the converter on small documents and checks its exit status, messages, file names and the
// shape of its RTF. The Driver tests go through the harness: they fill a TempDir, call RunIn with
// arguments, or hand the text to ConvertTex, and read the RunResult. The Programs tests start the
// built executables in a shell through RunProgram and read back what it saved from both output
// streams. Across the tests status 0 is a finished conversion, 1 a fatal error or the help text, 2
// a wrong option. This constant is the minimal document most file tests write as doc.tex.
const char* kDoc = "\\documentclass{article}\n\\begin{document}\nHi\n\\end{document}\n";

TEST(Driver, InputNameGetsTexAndOutputNamesFollowIt) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  RunResult r = RunIn(dir, {"-d3", "doc"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(dir.Exists("doc.rtf"));
  EXPECT_NE(r.messages.find("latex filename is doc.tex"), std::string::npos);
  EXPECT_NE(r.messages.find("rtf filename is doc.rtf"), std::string::npos);
}

TEST(Driver, ExtensionIsTakenAfterTheLastDirectorySeparator) {
  // Both separators count: a dot in a directory name is not an extension.
  TempDir dir;
  dir.Write("a.b/doc.tex", kDoc);
  // Were the dot in a.b taken for an extension, the name would not get .tex added and the run
  // would stop, as it does for doc.txt in WrongExtensionIsFatal.
  RunResult r = RunIn(dir, {"a.b/doc"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(dir.Exists("a.b/doc.rtf"));

  dir.Write("dir.old/doc.tex", kDoc);
  // The C++ literal holds a single backslash. The file was written with a slash, so the converter
  // has to treat the backslash as a separator when it opens files too, not just when it looks for
  // the extension.
  r = RunIn(dir, {"dir.old\\doc"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(dir.Exists("dir.old/doc.rtf"));
}

TEST(Driver, OptionOrderAndOutputName) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  RunResult r = RunIn(dir, {"-o", "out.rtf", "doc.tex"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(dir.Exists("out.rtf"));
  // The name given with -o replaces the one derived from the input; it is not a second copy.
  EXPECT_FALSE(dir.Exists("doc.rtf"));

  // Options after the file name are options too.
  r = RunIn(dir, {"doc.tex", "-o", "late.rtf"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(dir.Exists("late.rtf"));
  // After "--" a word with a dash is a file name.
  dir.Write("-W.tex", kDoc);
  // Without the "--" this word would be read as the option -W followed by more letters, and no
  // input file would be named.
  r = RunIn(dir, {"-o", "dash.rtf", "--", "-W.tex"});
  EXPECT_EQ(r.status, 0) << r.messages;
  // This bracket is how a warning looks inside the RTF when -W is on, see
  // WarningsGoIntoTheRtfWithW.
  EXPECT_EQ(dir.Read("dash.rtf").find("[lorvane:"), std::string::npos);

  // Clustered letters and an attached argument.
  r = RunIn(dir, {"-Wo", "cluster.rtf", "doc.tex"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(dir.Exists("cluster.rtf"));
  r = RunIn(dir, {"-oattached.rtf", "--", "doc.tex"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(dir.Exists("attached.rtf"));
}

// An output name that is the input itself would empty the document before it
// is read: the run stops and the document is left as it was.
TEST(Driver, OutputThatIsTheInputIsRefused) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  // The second spelling names the same file with different characters, so comparing the two names
  // as text would miss it. The input is given as plain doc, so the check has to use the name after
  // .tex was added.
  for (const char* output : {"doc.tex", "./doc.tex"}) {
    RunResult r = RunIn(dir, {"-o", output, "doc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find(std::string("RTF file ") + output + " is the input file"),
              std::string::npos)
        << r.messages;
    EXPECT_EQ(dir.Read("doc.tex"), kDoc);
  }
}

// A document that cannot be written out completely is a failed run.
TEST(Driver, OutputThatCannotBeWrittenFailsTheRun) {
  // Writes to this Linux device fail as if the disk were full. Systems without it skip the test.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  RunResult r = RunIn(dir, {"-o", "/dev/full", "doc"});
  EXPECT_EQ(r.status, 1);
  // A document this short may stay in the stream's buffer until the file is closed, so the result
  // of closing counts as much as that of each write.
  EXPECT_NE(r.messages.find("Error closing RTF-File"), std::string::npos) << r.messages;
}

TEST(Driver, ExitStatusesOfTheInformationalOptions) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  // Each message is matched as a fragment of the output. Asking for the version or the settings
  // ends with 0, the help text with 1, and an unknown option or a missing argument with 2.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"-v"}, 0, "lorvane: "},
      {{"-V", "doc.tex"}, 0, "RTFPATH = '"},
      {{"-h", "doc.tex"}, 1, "\t -Z#           : add # of '}'s at end of rtf file (# is 0-9)\n\n"},
      {{"-x", "doc.tex"}, 2, "invalid option -- 'x'\nTry 'lorvane --help' for more information.\n"},
      {{"-o"}, 2, "option requires an argument -- 'o'"},
  };
  for (const Case& c : cases) {
    RunResult r = RunIn(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.args[0] << "\n" << r.messages;
  }
  EXPECT_FALSE(dir.Exists("doc.rtf"));  // none of them converted
}

TEST(Driver, DigitOptionsAreChecked) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  // The bad values are a digit one past the limit, a letter, and a dash where -Z wants a digit.
  struct Case {
    const char* arg;
    const char* message;
  } bad[] = {{"-d7", "debug level must be 0--6"},
             {"-dx", "debug level must be 0--6"},
             {"-Z-", "Added number of braces must be 0--9"}};
  for (const Case& c : bad) {
    RunResult r = RunIn(dir, {c.arg, "doc.tex"});
    EXPECT_EQ(r.status, 2) << c.arg;
    // The complaint and the hint are matched as one string, so nothing may come between them.
    EXPECT_NE(r.messages.find(std::string("lorvane: ") + c.message + "\nTry 'lorvane --help'"),
              std::string::npos)
        << c.arg << r.messages;
  }
  // Only the first character counts: -d12 is level 1, so no traces.
  RunResult r = RunIn(dir, {"-d12", "doc.tex"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages.find("rec="), std::string::npos);
}

TEST(Driver, SafetyBracesFollowTheClosingBrace) {
  RunResult r = ConvertTex(kDoc, {"-Z3"});
  ASSERT_EQ(r.status, 0) << r.messages;
  // With fewer than five characters, size() - 5 would wrap round to a huge position and substr
  // would throw.
  ASSERT_GE(r.rtf.size(), 5u);
  // Five characters are the document's own closing brace, a line feed and the three braces that
  // -Z3 adds.
  EXPECT_EQ(r.rtf.substr(r.rtf.size() - 5), "}\n}}}");
}

TEST(Driver, WrongExtensionIsFatal) {
  TempDir dir;
  dir.Write("doc.txt", kDoc);
  RunResult r = RunIn(dir, {"doc.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.messages.find("latex files must end with .tex"), std::string::npos);
  // The name is checked before the output is opened, so a refused run leaves no file behind.
  EXPECT_FALSE(dir.Exists("doc.rtf"));
}

TEST(Driver, MissingInputCreatesNoOutput) {
  TempDir dir;
  RunResult r = RunIn(dir, {"nothere"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.messages.find("Cannot open <nothere.tex>"), std::string::npos);
  // The input has to be opened before the output is created; the other order would leave an empty
  // RTF file here.
  EXPECT_FALSE(dir.Exists("nothere.rtf"));
}

TEST(Driver, UnmatchedClosingBracesAreSkippedWithAWarning) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\begin{document}\nSome text }} more\n\\end{document}\n",
      {"-Z2"});
  EXPECT_EQ(r.status, 0) << r.messages;
  // The text is on the third line, after \documentclass and \begin{document}.
  EXPECT_NE(r.messages.find("Warning line=3 Unmatched '}' skipped"), std::string::npos)
      << r.messages;
  ASSERT_TRUE(r.rtf_exists);
  // Two blanks remain, one from each side of the skipped braces.
  EXPECT_NE(r.rtf.find("Some text  more"), std::string::npos) << r.rtf;
  EXPECT_EQ(r.rtf.substr(r.rtf.size() - 4), "}\n}}");
  // The two braces of -Z2 close nothing, so they are cut off before the rest is tested for
  // balance.
  EXPECT_TRUE(BracesBalanced(r.rtf.substr(0, r.rtf.size() - 2))) << r.rtf;
}

TEST(Driver, WarningsGoIntoTheRtfWithW) {
  RunResult r = ConvertTex(
      "\\documentclass{article}\n\\begin{document}\nx \\foo y\n\\end{document}\n", {"-W"});
  ASSERT_EQ(r.status, 0) << r.messages;
  // RTF needs a backslash in text to be escaped, so the command has two backslashes here and one
  // in the messages below.
  EXPECT_NE(r.rtf.find("{\\plain\\cf2 [lorvane:Command \\\\foo not found - ignored]}"),
            std::string::npos)
      << r.rtf;
  EXPECT_NE(r.messages.find("Warning line=3 Command \\foo not found - ignored"), std::string::npos)
      << r.messages;
}

// The programs themselves: statuses, names and the field separator that
// each was built with.
int RunProgram(const std::string& exe, const std::string& args, const TempDir& dir) {
  // The directory and the program are quoted, while args is left bare for the shell to split into
  // words. Standard input is empty, so a program that reads it ends at once instead of waiting.
  // Each call overwrites out.txt and err.txt, so read them before the next call.
  std::string command =
      "cd '" + dir.path() + "' && '" + exe + "' " + args + " </dev/null >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  // system() returns a wait status, not the exit code. The -1 stands for a shell that did not exit
  // normally and matches no status the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Programs, BothExecutablesConvertAndReport) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  for (const char* exe : {LORVANE_EXE_COMMA, LORVANE_EXE_SEMICOLON}) {
    EXPECT_EQ(RunProgram(exe, "-v", dir), 0) << exe;
    EXPECT_EQ(RunProgram(exe, "-h", dir), 1) << exe;
    // No doc.txt exists in the directory: the extension is refused before the file is looked for.
    EXPECT_EQ(RunProgram(exe, "doc.txt", dir), 1) << exe;
    EXPECT_NE(dir.Read("err.txt").find("latex files must end with .tex"), std::string::npos);
    EXPECT_EQ(RunProgram(exe, "doc", dir), 0) << exe;
    EXPECT_TRUE(BracesBalanced(dir.Read("doc.rtf"))) << exe;
    // the document goes to its file, nothing to standard output
    EXPECT_EQ(dir.Read("out.txt"), "") << exe;
    EXPECT_EQ(RunProgram(exe, "-o other.rtf doc", dir), 0) << exe;
    EXPECT_EQ(dir.Read("out.txt"), "") << exe;
  }
}

TEST(Programs, AFatalErrorBeforeTheOutputFileOpensWritesNothingToStandardOutput) {
  TempDir dir;
  dir.Write("doc.tex", kDoc);
  // The input has the wrong extension although -o is valid, so the run fails while there is no
  // output file yet to take any text.
  EXPECT_EQ(RunProgram(LORVANE_EXE_COMMA, "-o other.rtf doc.txt", dir), 1);
  EXPECT_NE(dir.Read("err.txt").find("Error!"), std::string::npos);
  EXPECT_EQ(dir.Read("out.txt"), "");
  EXPECT_FALSE(dir.Exists("other.rtf"));
}

TEST(Programs, NoInputWritesAnEmptyDocumentToStandardOutput) {
  TempDir dir;
  // With neither input nor -o, the program converts its standard input, which RunProgram leaves
  // empty.
  EXPECT_EQ(RunProgram(LORVANE_EXE_COMMA, "", dir), 0);
  std::string out = dir.Read("out.txt");
  // Searching backwards from position 0 can match at the very start alone, so this tests the
  // prefix.
  EXPECT_EQ(out.rfind("{\\rtf1", 0), 0u) << out;
  EXPECT_TRUE(BracesBalanced(out)) << out;
}

}  // namespace

namespace {

TEST(Driver, LongPreambleAndLongArgumentsConvert) {
  // Look-ahead limits must not stop ordinary documents.
  std::string preamble;
  while (preamble.size() < 20000) preamble += "preamble text line\n";
  // Whole phrases are added until the limit is passed: 1819 times 11 characters gives 20009, all
  // inside one group in the body. The preamble gets 1053 lines of 19, or 20007.
  std::string words;
  while (words.size() < 20000) words += "bold words ";
  RunResult r = ConvertTex("\\documentclass{article}\n" + preamble + "\\begin{document}\n{" +
                           words + "}\nEND\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages.substr(0, 500);
  EXPECT_NE(r.rtf.find("END"), std::string::npos);
  EXPECT_EQ(r.rtf.find("preamble text"), std::string::npos);
}

}  // namespace

namespace {

TEST(Driver, FatalErrorsLeaveBalancedDocuments) {
  struct Case {
    const char* name;
    std::string tex;
  } cases[] = {
      {"inside nested groups",
       "\\documentclass{article}\n\\begin{document}\n{\\em {deep \\begin{unterminated\n"},
      {"in the preamble",
       "\\documentclass{article}\n\\begin{oops\n\\begin{document}\nx\n\\end{document}\n"},
      // the font state itself has run out when the document is closed
      {"font state exhausted in the preamble",
       "\\documentclass{article}\n" + std::string(150, '{') + "\n\\begin{document}\nx\n"},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(c.tex);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.messages.find("Error! line="), std::string::npos) << c.name;
    ASSERT_TRUE(r.rtf_exists) << c.name;
    // Even an error in the preamble must leave a file that starts with the RTF header, so the
    // header has to be written before the groups are closed.
    EXPECT_EQ(r.rtf.rfind("{\\rtf1", 0), 0u) << c.name << "\n" << r.rtf;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.name << "\n" << r.rtf;
  }
}

TEST(Driver, UnclosedGroupInTheSourceIsClosedAtTheEnd) {
  // Both groups are still open when the text ends, and \end{document} is absent too. Unlike the
  // errors above, this is not fatal.
  RunResult r = ConvertTex("\\documentclass{article}\n\\begin{document}\n{\\em open {group\n");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_TRUE(BracesBalanced(r.rtf)) << r.rtf;
}

}  // namespace

namespace {

TEST(Driver, ThePreambleWritesNothingOutsideTheDocument) {
  // Text, groups and (with -W) warnings of the preamble are nobody's RTF:
  // neither the messages nor the document get them.
  RunResult r = ConvertTex(
      "\\documentclass{article}\nstray {\\bf words} \\foo\n\\begin{document}\nx \\baz\n"
      "\\end{document}\n",
      {"-W"});
  ASSERT_EQ(r.status, 0) << r.messages;
  // The warning itself is still reported for the preamble; what must not appear is its RTF form.
  EXPECT_NE(r.messages.find("Warning line=2 Command \\foo not found"), std::string::npos)
      << r.messages;
  EXPECT_EQ(r.messages.find("stray"), std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find("\\plain"), std::string::npos) << r.messages;
  EXPECT_EQ(r.rtf.find("stray"), std::string::npos) << r.rtf;
  EXPECT_EQ(r.rtf.find("lorvane:Command \\\\foo"), std::string::npos) << r.rtf;
  // The body's warning shows that -W was in force, which gives the absence of \foo above its
  // meaning.
  EXPECT_NE(r.rtf.find("lorvane:Command \\\\baz"), std::string::npos) << r.rtf;
}

TEST(Driver, PreambleLeftoversDoNotReachTheBody) {
  struct Case {
    const char* name;
    const char* preamble;
    int status;
  } cases[] = {
      {"open formula", "$", 0},
      {"open groups", "{{{", 0},
      {"stray text", "stray text", 0},
      {"fatal error inside a header text", "\\rhead{\\newcommand{\\x}[z]{y}}", 1},
  };
  for (const Case& c : cases) {
    RunResult r = ConvertTex(std::string("\\documentclass{article}\n") + c.preamble +
                             "\n\\begin{document}\nx } y\n\n\\end{document}\n");
    // The stray brace is skipped; the preamble's leftovers must not give it
    // a group to close.
    EXPECT_EQ(r.status, c.status) << c.name;
    // The fatal case stops in the preamble, so the stray brace in the body is never reached and
    // there is no warning to expect.
    if (c.status == 0) {
      EXPECT_NE(r.messages.find("Unmatched '}' skipped"), std::string::npos) << c.name;
    }
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.name << "\n" << r.rtf;
    // The second run has no stray brace, so the body can be compared as an ordinary paragraph.
    r = ConvertTex(std::string("\\documentclass{article}\n") + c.preamble +
                   "\n\\begin{document}\nx y\n\n\\end{document}\n");
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.messages;
    EXPECT_TRUE(BracesBalanced(r.rtf)) << c.name << "\n" << r.rtf;
    if (c.status == 0) {
      // The text must follow the paragraph's indent directly. A formula left open by the
      // preamble's $ would set x y as mathematics, and stray preamble text would come in between.
      EXPECT_NE(r.rtf.find("\\fi300 x y"), std::string::npos) << c.name << r.rtf;
    }
  }
}

}  // namespace
