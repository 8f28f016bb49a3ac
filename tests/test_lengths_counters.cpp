// The length and counter stores and the commands that change them.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "commands.h"
#include "convert.h"
#include "converter.h"
#include "counters.h"
#include "harness.h"
#include "lengths.h"
#include "preamble.h"

namespace {

class Store : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // The start values the page layout depends on, in their creation order.
    for (const char* name : {"oddsidemargin", "footskip", "textwidth", "parindent"})
      setLength(name, 0);
    setLength("textwidth", 6900);
    setLength("parindent", 300);
    for (const char* name : {"page", "chapter", "section", "footnote"}) setCounter(name, 0);
    PushEnvironment(PREAMBLE);
  }
  void Run(const std::string& latex) { ConvertString(latex); }
};

TEST_F(Store, LengthCommands) {
  struct Case {
    const char* latex;
    const char* name;
    int value;
  } cases[] = {
      {"\\setlength{\\parindent}{0pt}", "parindent", 0},
      {"\\addtolength{\\textwidth}{1in}", "textwidth", 8345},
      {"\\addtolength{\\textwidth}{-2pt}", "textwidth", 6860},
      {"\\setlength{\\parindent} {12pt}", "parindent", 240},
      {"\\setlength\\parindent{12pt}", "parindent", 240},
      {"\\newlength{\\x}\\setlength{\\x}{3pt}", "x", 60},
      {"\\newlength{\\x}\\setlength{\\x}{3pt}\\newlength{\\x}", "x", 0},
      {"\\parindent=12pt", "parindent", 240},
      {"\\parindent 12pt", "parindent", 240},
      {"\\textwidth = 100pt", "textwidth", 2000},
      {"\\oddsidemargin-10pt", "oddsidemargin", -200},
      // A length given in another length.
      {"\\setlength{\\parindent}{0.5\\textwidth}", "parindent", 3450},
  };
  for (const Case& c : cases) {
    setLength("textwidth", 6900);
    setLength("parindent", 300);
    setLength("oddsidemargin", 0);
    Run(c.latex);
    EXPECT_EQ(getLength(c.name), c.value) << c.latex;
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(Store, LookupIsByTheWholeName) {
  Run("\\newlength{\\width}\\setlength{\\width}{2cm}\\newlength{\\foot}");
  EXPECT_EQ(getLength("textwidth"), 6900);
  EXPECT_EQ(getLength("width"), 1138);
  EXPECT_EQ(getLength("footskip"), 0);

  Run("\\setcounter{footnote}{4}\\newcounter{foot}\\setcounter{foot}{2}");
  EXPECT_EQ(getCounter("footnote"), 4);
  EXPECT_EQ(getCounter("foot"), 2);

  // An empty name is just another name.
  Run("\\setcounter{}{3}");
  EXPECT_EQ(getCounter("page"), 0);
}

TEST_F(Store, NamesAlikeButInTheMiddleStayApart) {
  // Each pair shares its length and its first and last letters, which is
  // where a name found before is remembered: of every size a lookup compares
  // in its own way.
  const char* const pairs[][2] = {
      {"aXb", "aYb"},
      {"abXcd", "abYcd"},
      {"lengthXname", "lengthYname"},
      {"averyverylongXlengthname", "averyverylongYlengthname"},
  };
  int value = 0;
  for (const auto& pair : pairs)
    for (const char* name : pair) setLength(name, ++value);
  for (int round = 0; round < 2; ++round) {
    value = 0;
    for (const auto& pair : pairs) {
      EXPECT_EQ(getLength(pair[0]), value + 1) << pair[0];
      EXPECT_EQ(getLength(pair[1]), value + 2) << pair[1];
      EXPECT_EQ(getLength(pair[0]), value + 1) << pair[0];
      value += 2;
    }
  }
  setLength("lengthYname", 99);
  EXPECT_EQ(getLength("lengthXname"), 5);
  EXPECT_EQ(getLength("lengthYname"), 99);
  EXPECT_EQ(Messages(), "");
}

TEST_F(Store, BadLengthArgumentsAreReported) {
  Run("\\newlength{}");
  Run("\\newlength{x}");
  EXPECT_NE(Messages().find("missing argument in \\newlength \\addtolength or \\setlength"),
            std::string::npos);
  Run("\\setlength{\\parindent}12pt");
  EXPECT_NE(Messages().find("bad parameter to \\addtolength or \\setlength"), std::string::npos);
  EXPECT_EQ(getLength("parindent"), 300);
  EXPECT_EQ(getLength(""), 0);
}

TEST_F(Store, MissingNamesReadAsZeroWithAMessage) {
  EXPECT_EQ(getLength("nosuch"), 0);
  EXPECT_NE(Messages().find("No length of type nosuch"), std::string::npos);
  EXPECT_EQ(getCounter("nosuch"), 0);
  EXPECT_NE(Messages().find("No counter of type <nosuch>"), std::string::npos);
  // Reading creates nothing.
  EXPECT_EQ(getLength("nosuch"), 0);
}

TEST_F(Store, MoveLeftDropsItsDimension) {
  SetTexMode(MODE_HORIZONTAL);
  Output();
  PushEnvironment(DOCUMENT);
  Run("\\moveleft 3pt x");
  EXPECT_EQ(Output(), " x");
}

TEST_F(Store, CounterCommands) {
  setCounter("chapter", 7);
  Run("\\setcounter{section}{\\value{chapter}}");
  EXPECT_EQ(getCounter("section"), 7);
  Run("\\addtocounter{section}{-2}");
  EXPECT_EQ(getCounter("section"), 5);
  Run("\\setcounter{section}{ +12 and more}");
  EXPECT_EQ(getCounter("section"), 12);
  Run("\\newcounter{mine}");
  EXPECT_EQ(getCounter("mine"), 0);
  incrementCounter("mine");
  incrementCounter("fresh");
  EXPECT_EQ(getCounter("mine"), 1);
  EXPECT_EQ(getCounter("fresh"), 1);
  // Values beyond int are held at its limits, also when counted on.
  Run("\\setcounter{section}{99999999999}");
  EXPECT_EQ(getCounter("section"), INT_MAX);
  incrementCounter("section");
  EXPECT_EQ(getCounter("section"), INT_MAX);
  Run("\\addtocounter{section}{-99999999999}\\addtocounter{section}{-99999999999}");
  EXPECT_EQ(getCounter("section"), INT_MIN);
}

// What a step zeroes is worked out once for each name: a parent chosen, a
// counter made or the class set after an earlier step counts at the next.
TEST_F(Store, StepZeroesWhatIsWithinItAtTheTimeOfTheStep) {
  setCounter("subsection", 4);
  setCounter("equation", 3);
  StepCounter("section");
  StepCounter("chapter");
  EXPECT_EQ(getCounter("subsection"), 0);
  EXPECT_EQ(getCounter("equation"), 3);
  setCounter("section", 5);
  NumberWithin("equation", "section");
  Run("\\newcounter{step}[subsection]\\setcounter{step}{2}");
  StepCounter("section");
  EXPECT_EQ(getCounter("equation"), 0);
  EXPECT_EQ(getCounter("step"), 0);  // through the subsection
  EXPECT_EQ(getCounter("section"), 6);
  SetDocumentType(2);  // a book's sections are within its chapters
  StepCounter("chapter");
  EXPECT_EQ(getCounter("section"), 0);
}

TEST_F(Store, BadCounterValueLeavesTheCounter) {
  setCounter("section", 3);
  Run("\\setcounter{section}{abc}");
  EXPECT_EQ(getCounter("section"), 3);
  EXPECT_NE(Messages().find("Bad parameter in set/addcounter{section}{abc}"),
            std::string::npos);
}

TEST_F(Store, AddingToAMissingCounterCreatesIt) {
  Run("\\addtocounter{new}{5}");
  EXPECT_NE(Messages().find("No counter of type <new>"), std::string::npos);
  EXPECT_EQ(getCounter("new"), 5);
}

TEST_F(Store, ValueInTheBodyWritesNothing) {
  SetTexMode(MODE_HORIZONTAL);
  PushEnvironment(DOCUMENT);
  Output();
  Run("\\value{page}x");
  EXPECT_EQ(Output(), "x");
}

// A length read at the place it was found before gives what getLength
// gives: a changed value, another length at that place once the store is
// new, and a missing length's warning at every reading.
TEST_F(Store, LengthsReadAtTheirPlaceFollowTheStore) {
  int place = -1;
  EXPECT_EQ(getLengthAt(place, "parindent"), 300);
  EXPECT_GE(place, 0);
  setLength("parindent", 120);
  EXPECT_EQ(getLengthAt(place, "parindent"), 120);
  // the new store holds another length at the old place
  ActiveConverter().lengths.Renew();
  for (const char* name : {"a", "b", "c", "d", "e"}) setLength(name, 7);
  setLength("parindent", 9);
  EXPECT_EQ(getLengthAt(place, "parindent"), 9);
  EXPECT_EQ(getLengthAt(place, "parindent"), 9);
  int missing = -1;
  Messages();
  EXPECT_EQ(getLengthAt(missing, "nosuchlength"), 0);
  EXPECT_EQ(getLengthAt(missing, "nosuchlength"), 0);
  const std::string messages = Messages();
  const size_t first = messages.find("No length of type nosuchlength");
  ASSERT_NE(first, std::string::npos) << messages;
  EXPECT_NE(messages.find("No length of type nosuchlength", first + 1), std::string::npos);
}

TEST_F(Store, TheStoresHoldTenThousandNames) {
  ActiveConverter().lengths.Renew();
  ActiveConverter().counters.Renew();
  for (int i = 0; i < 10000; ++i) {
    setLength("l" + std::to_string(i), i);
    setCounter("c" + std::to_string(i), i);
  }
  EXPECT_EQ(getLength("l9999"), 9999);
  EXPECT_EQ(getCounter("c9999"), 9999);
  setLength("one-too-many", 5);
  setCounter("one-too-many", 5);
  std::string messages = Messages();
  EXPECT_NE(messages.find("Too many lengths, ignoring one-too-many"), std::string::npos);
  EXPECT_NE(messages.find("Too many counters, ignoring one-too-many"), std::string::npos);
  EXPECT_EQ(getLength("one-too-many"), 0);
  EXPECT_EQ(getCounter("one-too-many"), 0);
  // Existing names can still be changed.
  setLength("l0", 42);
  EXPECT_EQ(getLength("l0"), 42);
}

}  // namespace
