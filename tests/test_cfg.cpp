// Finding and parsing the configuration files, and the files we ship.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cfg.h"
#include "cfg_fixture.h"
#include "commands.h"
#include "driver.h"
#include "parser.h"
#include "util.h"

namespace {

// Parse loads the direct table through read_cfg, and Value and Keys then read that table back
// through the lookup and iteration calls. The table lies outside the fixture, so a test calls
// Parse before the other two.
class CfgTest : public CfgDirTest {
 protected:
  // Parses `content` as the direct table.
  int Parse(const std::string& content) {
    // The text goes through a real stream because read_cfg takes a FILE*. tmpfile opens it in
    // binary mode, so carriage returns and NUL bytes arrive unchanged. Without rewind, reading
    // would start at the end of what was just written.
    FILE* f = tmpfile();
    fwrite(content.data(), 1, content.size(), f);
    rewind(f);
    int n = read_cfg(f, CFG_DIRECT);
    fclose(f);
    return n;
  }
  // The optional keeps a missing key apart from a key with an empty value, and comparing it with a
  // literal compares the text, not two pointers.
  static std::optional<std::string> Value(const std::string& key) {
    const char* v = SearchRtfCmd(key, CFG_DIRECT);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static std::vector<std::string> Keys(int which) {
    std::vector<std::string> keys;
    // The start value is a position before the first entry, so it goes through CfgNext before its
    // first use. A negative result ends the walk, and an empty table gives an empty vector.
    for (int p = CfgNext(which, CfgStartIterate(which)); p >= 0; p = CfgNext(which, p))
      keys.push_back(CfgEntry(which, p)->TexCommand);
    return keys;
  }
};

TEST_F(CfgTest, CommentsAndBlankLinesGiveAnEmptyTable) {
  // The last line has both a comma and a period, so it would pass as an entry if blanks before the
  // '#' were not skipped first.
  EXPECT_EQ(Parse("# a comment\n\n   \t\n  # indented comment, with a period.\n"), 0);
  EXPECT_FALSE(Value("#"));
  // An absent key gives index 0 here, which is also the position of a filled table's first entry.
  // The index alone therefore does not tell a hit from a miss.
  EXPECT_EQ(SearchRtfIndex("anything", CFG_DIRECT), 0);
  EXPECT_EQ(CfgNext(CFG_DIRECT, CfgStartIterate(CFG_DIRECT)), -1);
}

TEST_F(CfgTest, LineFormat) {
  // The key runs to the first comma and the value from there to the last period of the line. In
  // the first line the last period is the one after "cm", so the value is "1.5 cm" and the remark
  // is dropped; "e.g. i.e.." loses only its final period.
  ASSERT_EQ(Parse("\\num,1.5 cm. a remark after the last period\n"
                  "  \\abbr,e.g. i.e..\n"
                  "\\k , v .\n"
                  "\\list,a,b,c.\n"
                  ",.\n"
                  "\\bare,x.\n"),
            6);
  EXPECT_EQ(Value("\\num"), "1.5 cm");
  EXPECT_EQ(Value("\\abbr"), "e.g. i.e.");
  // Blanks before a key are dropped, as for \abbr, but those before the comma belong to the key
  // and those around the value to the value. Hence "\\k" without its blank is not found.
  EXPECT_EQ(Value("\\k "), " v ");
  EXPECT_FALSE(Value("\\k"));
  EXPECT_EQ(Value("\\list"), "a,b,c");
  // The line ",." is a valid entry with an empty key and an empty value, and it is one of the six
  // counted.
  EXPECT_EQ(Value(""), "");
  EXPECT_EQ(Value("\\bare"), "x");
}

TEST_F(CfgTest, KeysAreSortedByteWiseAndCaseSensitive) {
  Parse("b,1.\na,2.\nB,3.\nA,4.\n\\z,5.\n");
  // The order is that of the character codes: A 65, B 66, backslash 92, a 97, b 98. Positions
  // count from 0, which puts B at 1 and b at 4.
  EXPECT_EQ(Keys(CFG_DIRECT), (std::vector<std::string>{"A", "B", "\\z", "a", "b"}));
  EXPECT_EQ(SearchRtfIndex("B", CFG_DIRECT), 1);
  EXPECT_EQ(SearchRtfIndex("b", CFG_DIRECT), 4);
  EXPECT_EQ(Value("a"), "2");
  EXPECT_EQ(Value("A"), "4");
}

TEST_F(CfgTest, LineEnds) {
  // carriage returns, CR LF, a NUL byte and a last line without line feed
  std::string content = "a,1.\rb,2.\r\nc,3.";
  // The NUL is appended as a character because one inside a literal would end the string there. It
  // has to end the line: otherwise c would run on to the last period and take in "d,4" as well.
  // The empty line between CR and LF adds no entry, so the count is 5.
  content += '\0';
  content += "d,4.\ne,5.";
  EXPECT_EQ(Parse(content), 5);
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(Value("c"), "3");
  EXPECT_EQ(Value("d"), "4");
  EXPECT_EQ(Value("e"), "5");
}

TEST_F(CfgTest, ManyLinesAndDuplicateKeys) {
  std::string content;
  // The keys are written in falling order, so lookups work only if the table is sorted after
  // reading.
  for (int i = 2999; i >= 0; --i) content += "k" + std::to_string(i) + ",v" + std::to_string(i) + ".\n";
  content += "k7,second.\n";
  // The return value counts lines with an entry, not distinct keys: 3000 numbered lines and the
  // second k7 make 3001.
  EXPECT_EQ(Parse(content), 3001);
  for (int i : {0, 1023, 1024, 2048, 2999}) EXPECT_EQ(Value("k" + std::to_string(i)), "v" + std::to_string(i));
  EXPECT_EQ(Value("k7"), "v7");  // the first line of a key wins
  std::vector<std::string> keys = Keys(CFG_DIRECT);
  // is_sorted accepts equal neighbours, so a repeated key does not disturb this check. The order
  // is by bytes, with k10 before k2.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(CfgTest, SyntaxErrorsNameTheFileAndEndTheRun) {
  // The expected messages show how far a line has been cut when the error is found: leading blanks
  // are gone in the first case, and in the second the text from the last period on, before the
  // comma is looked for.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"  \\foo,bar\n",
       "lorvane: direct.cfg: Bad config file, missing final period\nBad line is \"\\foo,bar\"\n"},
      {"\\foo bar. remark\n",
       "lorvane: direct.cfg: Bad config file, missing ',' between elements\nBad line "
       "is\"\\foo bar\"\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Each of these names gets a file here, so that the run does not fall back to the default
    // files. direct.cfg is then written again with a good line before the bad one, which shows
    // that one valid entry does not save the file.
    for (const char* name : {"direct.cfg", "fonts.cfg", "ignore.cfg", "english.cfg"})
      dir.Write(name, "");
    dir.Write("direct.cfg", std::string("ok,1.\n") + c.line);
    SetRtfPath(dir.path());
    RunResult r = ConvertBody("text");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
  }
}

TEST_F(CfgTest, SyntaxErrorInALanguageFileNamesThatFile) {
  UseFiles({{"german.cfg", "PARTNAME Teil.\n"}});
  // The message starts with the program name, which is set by hand because this test calls the
  // reading functions directly instead of converting a document.
  Flags().progname = "lorvane";
  // This call stays outside EndsInFatal: the general files must load without error, so that the
  // fatal end checked next can only come from ReadLanguage.
  ReadCfg();
  EXPECT_TRUE(EndsInFatal([&] { ReadLanguage("german"); }));
  EXPECT_NE(Messages().find("lorvane: german.cfg: Bad config file, missing ','"), std::string::npos)
      << Messages();
}

TEST_F(CfgTest, SearchTriesEachRtfPathDirectoryThenTheDefault) {
  TempDir first, second;
  second.Write("only2.cfg", "x,2.\n");
  // At this level open_cfg reports each path it tries and the file it opens; the test follows the
  // search order through those lines.
  Flags().verbosity_level = 4;
  // the first element without a separator, the second with a backslash
  SetRtfPath(first.path() + ";" + second.path() + "\\");

  ASSERT_NE(open_cfg("only2.cfg"), nullptr);
  std::string log = Messages();
  // The expected paths have exactly one '/' before the file name in both cases: it is added where
  // the element has no separator, and it stands in place of the trailing backslash of the second
  // element.
  size_t try1 = log.find("Trying to open config: " + first.path() + "/only2.cfg");
  size_t try2 = log.find("Trying to open config: " + second.path() + "/only2.cfg");
  EXPECT_NE(try1, std::string::npos) << log;
  EXPECT_NE(try2, std::string::npos) << log;
  EXPECT_LT(try1, try2);
  EXPECT_NE(log.find("Opened config file " + second.path() + "/only2.cfg"), std::string::npos);

  // neither directory has english.cfg: the shipped default is used
  ASSERT_NE(open_cfg("english.cfg"), nullptr);
  EXPECT_NE(Messages().find("Opened default config file"), std::string::npos);
}

TEST_F(CfgTest, EmptyOrUnsetRtfPathTriesOnlyTheDefault) {
  Flags().verbosity_level = 4;
  // The log is read once after both rounds, so one "Trying" line from either the unset or the
  // empty variable fails the test. The assertion inside the loop checks that each round opened a
  // file.
  for (bool unset : {true, false}) {
    if (unset)
      ClearRtfPath();
    else
      SetRtfPath("");
    ASSERT_NE(open_cfg("fonts.cfg"), nullptr);
  }
  std::string log = Messages();
  EXPECT_EQ(log.find("Trying to open config"), std::string::npos) << log;
  EXPECT_NE(log.find("Opened default config file"), std::string::npos);
}

TEST_F(CfgTest, MissingFileEndsTheRun) {
  // The semicolon at the end leaves an empty last element in the path, which must neither find the
  // file nor prevent the fatal error.
  SetRtfPath(dir_.path() + ";");
  EXPECT_TRUE(EndsInFatal([&] { open_cfg("nosuch.cfg"); }));
  EXPECT_NE(Messages().find("cannot open config file 'nosuch.cfg'"), std::string::npos);

  TempDir empty;  // a whole run with an RTFPATH that lacks direct.cfg still finds the default
  SetRtfPath(empty.path());
  EXPECT_EQ(ConvertBody("x").status, 0);
}

TEST_F(CfgTest, RtfPathWithTwoDirectoriesInAWholeRun) {
  TempDir a, b;
  a.Write("direct.cfg", "\\zzfromA,AAA.\n");
  a.Write("english.cfg", "PARTNAME,Part.\n");
  b.Write("fonts.cfg", "Roman,Times New Roman.\n");
  b.Write("ignore.cfg", "\\zzskip,SINGLE.\n");
  // Each file is searched for on its own, so the tables of one run can come from different
  // directories: direct.cfg and english.cfg from the first, fonts.cfg and ignore.cfg from the
  // second.
  SetRtfPath(a.path() + ";" + b.path());
  RunResult r = ConvertBody("\\zzfromA \\zzskip x");
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.rtf.find("AAA"), std::string::npos);
  EXPECT_EQ(r.messages.find("zzskip not found"), std::string::npos) << r.messages;
}

TEST_F(CfgTest, LanguageFileReplacesAllWords) {
  UseFiles({{"english.cfg", "PARTNAME,Part.\nFIGURENAME,Figure.\n"},
            {"german.cfg", "PARTNAME,Teil.\n"}});
  ReadCfg();
  ConvertBabelName("FIGURENAME");
  EXPECT_NE(Output().find("Figure"), std::string::npos);
  ReadLanguage("german");
  ConvertBabelName("FIGURENAME");
  // Output has to hand over only what was written since its last call; otherwise the "Figure" of
  // the English round would still be found here.
  EXPECT_EQ(Output().find("Figure"), std::string::npos);  // no fall-back to English
  ConvertBabelName("PARTNAME");
  EXPECT_NE(Output().find("Teil"), std::string::npos);
}

// --- the files in cfg/ ---------------------------------------------------

class ShippedCfgTest : public CfgDirTest {
 protected:
  void SetUp() override {
    CfgDirTest::SetUp();
    // RTFPATH must be cleared before ReadCfg, or files in a directory it names would be loaded in
    // place of the shipped ones.
    ClearRtfPath();
    ReadCfg();
  }
  static std::vector<const ConfigEntryT*> Entries(int which) {
    std::vector<const ConfigEntryT*> all;
    for (int p = CfgNext(which, CfgStartIterate(which)); p >= 0; p = CfgNext(which, p))
      all.push_back(CfgEntry(which, p));
    return all;
  }
};

TEST_F(ShippedCfgTest, FontsHaveTheNamesTheProgramAsksFor) {
  for (const char* key : {"Roman", "Sans Serif", "Typewriter", "Calligraphic"})
    EXPECT_NE(search_rtf(key, CFG_FONTS), nullptr) << key;
  std::set<std::string> values;
  // The names in the next list are font names, the values of the table, so they are collected for
  // a search by value. The keys above are looked up directly.
  for (const ConfigEntryT* e : Entries(CFG_FONTS)) values.insert(e->RtfCommand);
  for (const char* name : {"Symbol", "MT Extra", "Palatino", "Times", "Zapf Chancery", "Courier",
                           "Avant Garde", "Helvetica", "New Century Schoolbook", "Bookman"})
    EXPECT_TRUE(values.count(name)) << name;
  EXPECT_EQ(std::string(SearchRtfCmd("Roman", CFG_FONTS)), "Times New Roman");
  EXPECT_EQ(std::string(SearchRtfCmd("Sans Serif", CFG_FONTS)), "Arial");
  EXPECT_EQ(std::string(SearchRtfCmd("Typewriter", CFG_FONTS)), "Courier New");
}

// Book-class and page-style commands that write nothing are dropped
// without a warning and without taking the text after them.
TEST_F(ShippedCfgTest, ThesisStructureCommandsAreDroppedSilently) {
  RunResult r = ConvertTex(
      "\\documentclass{book}\n\\fancyhf{}\n\\begin{document}\n"
      "\\frontmatter Front \\mainmatter Main \\phantomsection Anchor "
      "\\fancyhf{} Kept \\backmatter Back\n\\end{document}\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages.find("Warning"), std::string::npos) << r.messages;
  const std::string body = AfterHeader(r.rtf);
  // \mainmatter and \backmatter clear the page, as in LaTeX
  size_t at = 0;
  // Each search starts where the previous match began, so the pieces must appear in this order. A
  // miss ends the loop, because npos as a start would make the remaining searches fail as well.
  for (const char* text : {"Front ", "Main Anchor ", " Kept ", "Back"}) {
    at = body.find(text, at);
    EXPECT_NE(at, std::string::npos) << text << "\n" << body;
    if (at == std::string::npos) break;
  }
}

TEST_F(ShippedCfgTest, DirectAndIgnoreEntriesAreCommandsNoTableHandles) {
  const CommandArray* tables[] = {commands,          PreambleCommands,   ItemizeCommands,
                                  EnumerateCommands, DescriptionCommands, FigureCommands,
                                  TabbingCommands,   LetterCommands,     GermanModeCommands,
                                  FrenchModeCommands, hyperlatex};
  std::set<std::string> handled;
  // Each table ends with an entry whose command is the empty string. The names in it have no
  // backslash, which is why the one in the configuration key is cut off before comparing.
  for (const CommandArray* t : tables)
    for (; t->cpCommand[0]; ++t) handled.insert(t->cpCommand);
  // \S is the section sign everywhere but in a hyperlatex document, whose
  // table takes it as a column separator.
  handled.erase("S");
  // Babel's quotation marks: the German table has them in German mode only.
  for (const char* name : {"glqq", "grqq", "glq", "grq"}) handled.erase(name);
  // A package of the same name as a command: the ignore list answers for
  // \usepackage{url}, {hyperref}, {color} and {multirow}, the general table
  // for the commands.
  handled.erase("url");
  handled.erase("hyperref");
  handled.erase("color");
  handled.erase("multirow");

  std::set<std::string> direct;
  // The direct table has to come first: its pass fills the set that the ignore pass checks for
  // commands listed in both files.
  for (int which : {CFG_DIRECT, CFG_IGNORE}) {
    auto entries = Entries(which);
    // The lower bound keeps the test from passing on a table that failed to load, where the loop
    // below would check nothing.
    EXPECT_GT(entries.size(), 200u);
    for (const ConfigEntryT* e : entries) {
      // This has to be an assertion that stops the test, since substr(1) on an empty key would
      // throw.
      ASSERT_EQ(e->TexCommand[0], '\\') << e->TexCommand;
      std::string name = e->TexCommand.substr(1);
      EXPECT_FALSE(handled.count(name)) << e->TexCommand << " is in a command table";
      if (which == CFG_DIRECT) direct.insert(name);
      if (which == CFG_IGNORE) {
        EXPECT_FALSE(direct.count(name)) << e->TexCommand << " in both files";
      }
    }
  }
}

TEST_F(ShippedCfgTest, IgnoreTypeWordsAreValid) {
  const std::set<std::string> words = {"NUMBER", "MEASURE", "OTHER",       "COMMAND", "SINGLE",
                                       "PARAMETER", "ENVIRONMENT", "ENVCMD", "PACKAGE"};
  for (const ConfigEntryT* e : Entries(CFG_IGNORE))
    EXPECT_TRUE(words.count(e->RtfCommand)) << e->TexCommand << "," << e->RtfCommand;
  for (const char* package : {"\\amsmath", "\\amssymb", "\\graphicx", "\\hyperref", "\\geometry",
                              "\\url", "\\aeguill"})
    EXPECT_STREQ(SearchRtfCmd(package, CFG_IGNORE), "PACKAGE") << package;
  // Markers of equation layout whose text, if any, is kept (longtable's
  // head and foot markers are table commands).
  for (const char* single : {"\\lefteqn", "\\middle"})
    EXPECT_STREQ(SearchRtfCmd(single, CFG_IGNORE), "SINGLE") << single;
}

TEST_F(ShippedCfgTest, DirectValuesHaveWellFormedFontEscapesAndBraces) {
  for (const ConfigEntryT* e : Entries(CFG_DIRECT)) {
    const std::string& v = e->RtfCommand;
    int depth = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      // The character after a backslash is skipped, so that an escaped brace or asterisk does not
      // count as markup.
      if (v[i] == '\\') {
        ++i;
      } else if (v[i] == '{') {
        ++depth;
      } else if (v[i] == '}') {
        --depth;
      } else if (v[i] == '*') {
        // A font name stands between two asterisks: in "*Symbol*a" the first is at 0 and the
        // closing one at 7, which gives "Symbol", and the scan goes on at 8. An empty name, "**",
        // is a literal asterisk and needs no font.
        size_t close = v.find('*', i + 1);
        ASSERT_NE(close, std::string::npos) << e->TexCommand;
        std::string font = v.substr(i + 1, close - i - 1);
        if (!font.empty()) {
          bool known = false;
          for (const ConfigEntryT* f : Entries(CFG_FONTS)) known |= f->RtfCommand == font;
          EXPECT_TRUE(known) << e->TexCommand << " names font " << font;
        }
        i = close;
      }
      // Checking at every step catches "}{", whose depth is 0 again at the end.
      EXPECT_GE(depth, 0) << e->TexCommand;
    }
    EXPECT_EQ(depth, 0) << e->TexCommand;
  }
  for (const char* name : {"\\alpha", "\\Omega", "\\leq", "\\rightarrow", "\\infty", "\\partial",
                           "\\nabla", "\\ss", "\\ae", "\\AE", "\\oe", "\\OE", "\\o", "\\O",
                           "\\aa", "\\AA", "\\l", "\\L", "\\copyright", "\\dag", "\\ddag", "\\S",
                           "\\P", "\\pounds", "\\textbackslash", "\\hfill", "\\newline", "\\cdots",
                           "\\og", "\\fg", "\\hdots", "\\mod", "\\glqq", "\\grqq", "\\flqq",
                           "\\frqq", "\\flq", "\\frq", "\\degres"})
    EXPECT_NE(SearchRtfCmd(name, CFG_DIRECT), nullptr) << name;
}

// A reader that knows \uN skips one character after it, one that does not
// shows that character: it must be a single plain character or one \'xx
// escape. A digit would run into N, a blank is the delimiter and not
// skipped, and readers differ on escaped symbols such as \\ (LibreOffice
// shows the backslash as well).
TEST_F(ShippedCfgTest, UnicodeEscapesHaveOneFallbackCharacter) {
  int escapes = 0;
  for (const ConfigEntryT* e : Entries(CFG_DIRECT)) {
    const std::string& v = e->RtfCommand;
    for (size_t at = v.find("\\u"); at != std::string::npos; at = v.find("\\u", at + 1)) {
      size_t digits = at + 2;
      size_t end = digits;
      while (end < v.size() && isdigit(static_cast<unsigned char>(v[end]))) ++end;
      if (end == digits) continue;  // \ul, \up and other control words
      ++escapes;
      EXPECT_LE(std::stol(v.substr(digits, end - digits)), 32767) << e->TexCommand;
      ASSERT_LT(end, v.size()) << e->TexCommand << " has no fallback";
      std::string rest = v.substr(end);
      bool hex = rest.size() >= 4 && rest.compare(0, 2, "\\'") == 0 &&
                 isxdigit(static_cast<unsigned char>(rest[2])) &&
                 isxdigit(static_cast<unsigned char>(rest[3]));
      bool plain = strchr("\\{} ", rest[0]) == nullptr && rest[0] > ' ' && rest[0] < 0x7f;
      bool star = rest.compare(0, 2, "**") == 0;  // one literal asterisk
      EXPECT_TRUE(hex || plain || star) << e->TexCommand << "," << v;
    }
  }
  EXPECT_GT(escapes, 100);
}

// Characters whose code points are easily confused with a neighbour's.
TEST_F(ShippedCfgTest, DirectValuesOfLookalikeSymbols) {
  // The numbers are the code points in decimal, for example 0x2AAF = 10927. What follows is the
  // fallback character; for \setminus it is 5c, the code of the backslash.
  const struct {
    const char* command;
    const char* rtf;
  } cases[] = {
      {"\\preceq", "\\u10927?"},       // U+2AAF, not the curly U+227C
      {"\\succeq", "\\u10928?"},       // U+2AB0
      {"\\setminus", "\\u8726\\'5c"},  // U+2216
      {"\\phi", "\\u981?"},         // U+03D5, the straight phi, not the letter
      {"\\varphi", "\\u966?"},      // U+03C6
      {"\\Upsilon", "\\u933?"},     // U+03A5, not the hooked symbol U+03D2
      {"\\hbar", "\\u8463h"},
  };
  for (const auto& c : cases) EXPECT_STREQ(SearchRtfCmd(c.command, CFG_DIRECT), c.rtf) << c.command;
}

TEST_F(ShippedCfgTest, LanguageFilesHoldTheNineWords) {
  for (const char* language : {"english", "german", "french"}) {
    ReadLanguage(language);
    for (const char* key : {"PARTNAME", "CHAPTERNAME", "FIGURENAME", "TABLENAME", "ABSTRACTNAME",
                            "ENCLNAME", "CCNAME", "REFNAME", "BIBNAME"})
      EXPECT_NE(SearchRtfCmd(key, CFG_LANGUAGE), nullptr) << language << " " << key;
  }
  // The table still holds the language read last in the loop, French, so this line depends on the
  // order of that list.
  EXPECT_STREQ(SearchRtfCmd("ENCLNAME", CFG_LANGUAGE), "\\par\\noindent P.~J. : ");
}

}  // namespace
