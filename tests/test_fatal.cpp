// The one way a run ends in error: the message, a closed and balanced RTF,
// the -Z braces and status 1, whatever the verbosity and wherever it began.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "lorvane.h"

namespace {

const std::string kHead = "\\documentclass{article}\n";

// The RTF ends with the document's closing brace, a line end and `braces`
// safety braces, and is balanced without them.
void ExpectClosed(const RunResult& r, int braces, const std::string& name) {
  // A failed ASSERT returns from this helper alone, so the calling test goes on with its next
  // case.
  ASSERT_TRUE(r.rtf_exists) << name;
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(r.rtf.rfind("{\\rtf1", 0), 0u) << name << "\n" << r.rtf;
  // With braces = 2 the tail is "}\n}}": the document's own brace, the line end, then two extra
  // braces that have no opening partner. The balance check below therefore cuts the last two
  // characters off first.
  const std::string tail = "}\n" + std::string(static_cast<size_t>(braces), '}');
  // Must come before the substr calls: on a shorter text the unsigned subtraction would wrap round
  // to a huge position.
  ASSERT_GE(r.rtf.size(), tail.size()) << name;
  EXPECT_EQ(r.rtf.substr(r.rtf.size() - tail.size()), tail) << name << "\n" << r.rtf;
  EXPECT_TRUE(BracesBalanced(r.rtf.substr(0, r.rtf.size() - static_cast<size_t>(braces))))
      << name << "\n" << r.rtf;
}

TEST(FatalPath, SilencedRunsStillShowTheErrorAndCloseTheRtf) {
  struct Case {
    const char* name;
    std::string tex;
    const char* message;
  } cases[] = {
      {"in the preamble", kHead + "\\verbositylevel{-1}\n\\newcommand{\\bad}[x]{y}\n"
                          "\\begin{document}\nx\n\\end{document}\n",
       "non-numeric number of parameters in newcommand"},
      {"in the body", kHead + "\\begin{document}\nbefore \\verbositylevel{-1}\n"
                      "{\\bf open \\newcommand{\\bad}[x]{y}\n\\end{document}\n",
       "non-numeric number of parameters in newcommand"},
      {"with -d0", kHead + "\\begin{document}\n{\\em \\newcommand{\\bad}[x]{y}}\n\\end{document}\n",
       "non-numeric number of parameters in newcommand"},
  };
  // Every case runs with -d0, and the first two also lower the level from inside the document. The
  // second breaks off inside an open {\bf group and the third inside {\em, so the balance check
  // also proves that open groups get closed.
  for (const Case& c : cases) {
    RunResult r = ConvertTex(c.tex, {"-d0", "-Z2"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.messages.find(std::string("Error! line=")), std::string::npos)
        << c.name << r.messages;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.name << r.messages;
    ExpectClosed(r, 2, c.name);
  }
}

// The message names the line the error was met on, not where unwinding ended.
TEST(FatalPath, MessageCarriesTheLineOfTheError) {
  RunResult r = ConvertTex(kHead + "\\begin{document}\none\n\ntwo {\\bf\n\\newcommand{\\q}[z]{}\n"
                                   "\\end{document}\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.messages.find("Error! line=6 non-numeric"), std::string::npos) << r.messages;
  // Text converted ahead of the error has to stay in the output.
  EXPECT_NE(r.rtf.find("two"), std::string::npos) << r.rtf;
  ExpectClosed(r, 0, "line");
}

TEST(FatalPath, LibraryCallGetsTheErrorAndAClosedRtf) {
  for (const char* where : {"\\verbositylevel{-1}\\newcommand{\\bad}[x]{y}\n\\begin{document}\nx\n",
                            "\\begin{document}\nx \\verbositylevel{-1}\\newcommand{\\bad}[x]{y}\n"}) {
    std::vector<lorvane::Message> messages;
    lorvane::Options options;
    options.safety_braces = 1;
    // The callback appends to a local vector by reference, so the vector has to outlive the
    // Convert call.
    options.on_message = [&](const lorvane::Message& m) { messages.push_back(m); };
    lorvane::Result result = lorvane::Convert(kHead + where + "\\end{document}\n", options);
    EXPECT_EQ(result.status, 1) << where;
    // Guards the back() calls below, which are undefined on an empty vector. The error is expected
    // as the last message, at level 0.
    ASSERT_FALSE(messages.empty()) << where;
    EXPECT_EQ(messages.back().level, 0) << where;
    EXPECT_NE(messages.back().text.find("non-numeric number of parameters"), std::string::npos);
    EXPECT_EQ(result.rtf.rfind("{\\rtf1", 0), 0u) << where << result.rtf;
    ASSERT_GE(result.rtf.size(), 3u);
    // One safety brace makes the tail three characters long, and the balance check drops just the
    // last of them.
    EXPECT_EQ(result.rtf.substr(result.rtf.size() - 3), "}\n}") << where;
    EXPECT_TRUE(BracesBalanced(result.rtf.substr(0, result.rtf.size() - 1))) << where;
  }
}

// A broken configuration file or entry ends the run on the same path: the
// output is neither cut off nor unbalanced.
TEST(FatalPath, BrokenConfigurationEndsWithAClosedRtf) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // cfg files in the RTFPATH directory
    std::string body;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"font escape left open", {{"direct.cfg", "\\badf,{\\f*Symbol}.\n"}}, "before \\badf after",
       {}, "Invalid fontname in direct command"},
      {"braces closing the document", {{"direct.cfg", "\\cls,}}}}}.\n"}}, "before \\cls after",
       {}, "direct.cfg: the braces of \\cls do not pair"},
      {"brace left open", {{"direct.cfg", "\\opn,{\\b.\n"}}, "before \\opn after", {},
       "direct.cfg: the braces of \\opn do not pair"},
      {"syntax error in direct.cfg", {{"direct.cfg", "\\x,y\n"}}, "text", {},
       "direct.cfg: Bad config file, missing final period"},
      {"language file named by babel", {{"german.cfg", "PARTNAME Teil.\n"}},
       "text", {}, "german.cfg: Bad config file, missing ','"},
      {"language file named by -i", {{"german.cfg", "PARTNAME Teil.\n"}}, "text", {"-i", "german"},
       "german.cfg: Bad config file, missing ','"},
  };
  for (const Case& c : cases) {
    TempDir cfg;
    // A minimal working set of configuration files. The case's own files are laid over it by
    // assignment, so a direct.cfg from the case replaces the empty one here, while german.cfg is
    // added as a new entry.
    std::map<std::string, std::string> files = {
        {"direct.cfg", ""}, {"fonts.cfg", "Roman,Times New Roman.\n"}, {"ignore.cfg", ""},
        {"english.cfg", ""}};
    for (const auto& [name, text] : c.files) files[name] = text;
    for (const auto& [name, text] : files) cfg.Write(name, text);
    const char* old = getenv("RTFPATH");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the old
    // pointer serves just to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("RTFPATH", cfg.path().c_str(), 1);
    std::vector<std::string> args = c.args;
    args.push_back("-Z1");
    // The case's name decides whether babel is loaded, so renaming that case would change its
    // input.
    const bool babel = std::string(c.name).find("babel") != std::string::npos;
    RunResult r = ConvertTex(kHead + (babel ? "\\usepackage[german]{babel}\n" : "") +
                                 "\\begin{document}\n" + c.body + "\n\\end{document}\n",
                             args);
    // RTFPATH belongs to the whole process and would otherwise still name this round's directory
    // in later tests. Nothing between setenv and here may return early, so the checks wait until
    // it is restored.
    if (old)
      setenv("RTFPATH", saved.c_str(), 1);
    else
      unsetenv("RTFPATH");
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.name << "\n" << r.messages;
    EXPECT_NE(r.messages.find("Error! line="), std::string::npos) << c.name << r.messages;
    ExpectClosed(r, 1, c.name);
    // Bodies that start with "before" meet the fault in mid-document, so the words ahead of it
    // must survive.
    if (c.body.rfind("before", 0) == 0) {
      EXPECT_NE(r.rtf.find("before"), std::string::npos) << c.name << "\n" << r.rtf;
    }
  }
}

// The messages that once bypassed the levels are warnings with their line:
// -d0 silences them.
TEST(FatalPath, FormerRawMessagesFollowTheLevels) {
  const std::string body = "x\n\\setcounter{section}{abc}\n\\setlength{\\parindent}{}\n";
  RunResult shown = ConvertBody(body);
  EXPECT_EQ(shown.status, 0) << shown.messages;
  EXPECT_NE(shown.messages.find("Warning line=4 Bad parameter in set/addcounter{section}{abc}"),
            std::string::npos)
      << shown.messages;
  RunResult silent = ConvertBody(body, "", {"-d0"});
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.messages, "");
  // Silencing may change the messages but not the converted text.
  EXPECT_EQ(AfterHeader(silent.rtf), AfterHeader(shown.rtf));
  // -d0 leaves nothing, whichever module would warn
  RunResult quiet = ConvertTex("\\documentclass[nosuchoption]{nosuchclass}\n\\usepackage{nosuchpackage}\n"
                               "\\begin{document}\n\\foo " + body + "\\input{missing} }\n\\end{document}\n",
                               {"-d0"});
  // An unknown class, option and package, a missing input file and an unmatched closing brace
  // still do not end the run in error.
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.messages, "");
}

}  // namespace
