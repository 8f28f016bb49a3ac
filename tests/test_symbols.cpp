// Every LaTeX symbol of the table writes its Unicode character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands.h"
#include "convert.h"
#include "fonts.h"
#include "harness.h"
#include "symbols.h"
#include "unicode.h"

namespace {

// The characters a reader shows for `rtf`, and whether a font was selected
// (\fN) on the way. Groups and other control words show nothing.
struct Shown {
  std::u32string text;
  bool font_selected = false;
  bool italic = false;
};

// Walks the RTF once, gathering characters as UTF-16 units, and joins them into whole code points
// at the end. Control words that are neither handled nor listed in kWords are dropped without a
// trace.
Shown Read(const std::string& rtf) {
  static const struct {
    const char* word;
    char32_t c;
  } kWords[] = {{"lquote", 0x2018},    {"rquote", 0x2019}, {"ldblquote", 0x201C},
                {"rdblquote", 0x201D}, {"endash", 0x2013}, {"emdash", 0x2014},
                {"bullet", 0x2022},    {"~", 0xA0}};
  Shown shown;
  std::u16string units;
  auto flush = [&shown, &units]() {
    for (size_t i = 0; i < units.size(); ++i) {
      char32_t u = units[i];
      // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The ++i steps over the second half so it is not added again.
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size())
        u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
      shown.text += u;
    }
    units.clear();
  };
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{' || c == '}' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended.
      units += static_cast<char16_t>(static_cast<unsigned char>(c));
      ++i;
      continue;
    }
    if (rtf.compare(i, 2, "\\'") == 0) {
      const unsigned char byte =
          static_cast<unsigned char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
      units += static_cast<char16_t>(Cp1252Character(byte));
      i += 4;
      continue;
    }
    size_t j = i + 1;
    while (j < rtf.size() && isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    const std::string word = rtf.substr(i + 1, j - i - 1);
    if (word.empty()) {  // \{ \} \\ \~
      if (rtf[j] == '~')
        units += u'\u00A0';
      else
        units += static_cast<char16_t>(rtf[j]);
      i = j + 1;
      continue;
    }
    size_t k = j;
    if (k < rtf.size() && rtf[k] == '-') ++k;
    while (k < rtf.size() && isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
    const std::string number = rtf.substr(j, k - j);
    // One space after a control word belongs to the word; a second one would be text.
    if (k < rtf.size() && rtf[k] == ' ') ++k;
    i = k;
    if (word == "u") {
      // RTF writes the unit as a signed 16-bit number, so the cast wraps negative ones: -10179
      // becomes 0xD83D.
      units += static_cast<char16_t>(std::stoi(number));
      // one fallback character is skipped (\uc1)
      i += rtf.compare(i, 2, "\\'") == 0 ? 4 : 1;
    } else if (word == "f") {
      shown.font_selected = true;
    } else if (word == "i") {
      // A bare \i has an empty number and counts as on. The last \i or \i0 decides, as closing a
      // group does not reset the flag.
      shown.italic = number != "0";
    } else {
      for (const auto& w : kWords)
        if (word == w.word) units += static_cast<char16_t>(w.c);
    }
  }
  flush();
  return shown;
}

class Symbols : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    PushEnvironment(DOCUMENT);
  }
  std::string Write(const LatexSymbol& symbol) {
    SetTexMode(symbol.use == SymbolUse::kMath ? MODE_MATH : MODE_HORIZONTAL);
    // Throws away what earlier steps or the mode change wrote, so that the result is the symbol's
    // output alone.
    Output();
    ConvertString(std::string("\\") + symbol.command + "{}");
    return Output();
  }
};

TEST(SymbolReader, ReadsWhatAReaderShows) {
  EXPECT_EQ(Read("{\\i \\u945?}x\\'e9\\'80\\ldblquote \\u-10179?\\u-8704?\\~").text,
            U"\u03B1x\u00E9\u20AC\u201C\U0001F600\u00A0");
  EXPECT_TRUE(Read("{\\f3\\'61}").font_selected);
}

TEST_F(Symbols, EveryCommandWritesItsCharacterInTheCurrentFont) {
  for (const LatexSymbol& symbol : kLatexSymbols) {
    // Symbols marked kOwnHandler are not held to the one-character rule below.
    if (symbol.use == SymbolUse::kOwnHandler) continue;
    const std::string rtf = Write(symbol);
    const Shown shown = Read(rtf);
    // The whole text is compared, so an extra character fails as well as a wrong one.
    EXPECT_EQ(shown.text, std::u32string(1, symbol.code))
        << "\\" << symbol.command << " (" << symbol.unicode_name << ") wrote " << rtf;
    EXPECT_FALSE(shown.font_selected) << "\\" << symbol.command << " wrote " << rtf;
    EXPECT_EQ(shown.italic, symbol.italic) << "\\" << symbol.command << " wrote " << rtf;
  }
}

TEST(SymbolTable, LookupByCommand) {
  EXPECT_EQ(LatexSymbolCharacter("alpha"), U'\u03B1');
  EXPECT_EQ(LatexSymbolCharacter("leq"), U'\u2264');
  EXPECT_EQ(LatexSymbolCharacter("int"), U'\u222B');
  EXPECT_EQ(LatexSymbolCharacter("textcopyleft"), U'\U0001F12F');
  // A name that merely begins with a known command is not found, and the lookup returns 0.
  EXPECT_EQ(LatexSymbolCharacter("alphabet"), 0u);
}

}  // namespace
