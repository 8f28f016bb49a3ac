// A ModuleTest whose configuration files come from a fresh directory named by
// RTFPATH; the previous RTFPATH is restored afterwards.
#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "harness.h"
#include "parser.h"

class CfgDirTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    const char* old = getenv("RTFPATH");
    if (old) saved_ = old;
  }
  void TearDown() override {
    if (saved_)
      setenv("RTFPATH", saved_->c_str(), 1);
    else
      unsetenv("RTFPATH");
    ModuleTest::TearDown();
  }
  void SetRtfPath(const std::string& value) { setenv("RTFPATH", value.c_str(), 1); }
  void ClearRtfPath() { unsetenv("RTFPATH"); }

  // Writes the four files ReadCfg needs (empty unless given) into dir_ and
  // points RTFPATH at it.
  void UseFiles(const std::map<std::string, std::string>& files) {
    for (const char* name : {"direct.cfg", "fonts.cfg", "ignore.cfg", "english.cfg"})
      dir_.Write(name, "");
    for (const auto& [name, content] : files) dir_.Write(name, content);
    SetRtfPath(dir_.path());
  }

  // Everything left in the top source.
  static std::string Rest() {
    std::string rest;
    for (char c = getRawTexChar(); c != '\0'; c = getRawTexChar()) rest += c;
    return rest;
  }

  TempDir dir_;

 private:
  std::optional<std::string> saved_;
};
