// Converts every example and every fuzz seed many times in one process,
// through the library's entry point, and
// fails when the memory in use grows from round to round or an output
// differs from the first one: state left over from one conversion would show
// as either.
//
// Usage: soak ROUNDS EXAMPLES_DIR CORPUS_DIR
#include <malloc.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lorvane.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes the allocator has handed out and not had back.
size_t MemoryInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s ROUNDS EXAMPLES_DIR CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const int rounds = atoi(argv[1]);
  // The header records when it was made; one fixed time keeps it the same.
  setenv("SOURCE_DATE_EPOCH", "1709596800", 0);
  // The documents, each in a directory of its own with the files it reads.
  const fs::path work = fs::temp_directory_path() / ("lorvane-soak-" + std::to_string(getpid()));
  std::vector<fs::path> documents;
  for (const auto& entry : fs::directory_iterator(argv[2])) {
    if (entry.path().extension() != ".tex") continue;
    const fs::path dir = work / ("example-" + entry.path().stem().string());
    fs::create_directories(dir);
    for (const char* ext : {".tex", ".aux", ".bbl"}) {
      fs::path source = entry.path();
      source.replace_extension(ext);
      if (fs::exists(source)) fs::copy_file(source, dir / ("doc" + std::string(ext)));
    }
    documents.push_back(dir);
  }
  for (const auto& entry : fs::directory_iterator(argv[3])) {
    const fs::path dir = work / ("seed-" + entry.path().filename().string());
    fs::create_directories(dir);
    fs::copy_file(entry.path(), dir / "doc.tex");
    documents.push_back(dir);
  }
  std::sort(documents.begin(), documents.end());

  const fs::path home = fs::current_path();
  std::vector<std::string> texts;
  for (const fs::path& dir : documents) texts.push_back(ReadFile(dir / "doc.tex"));
  lorvane::Options options;
  // Relative to the document's directory, which is the working directory
  // during its conversion, as for the program.
  options.input_name = "doc.tex";
  options.convert_pictures = false;
  options.on_message = [](const lorvane::Message&) {};
  std::vector<std::string> first(documents.size());
  std::vector<int> first_status(documents.size());
  size_t baseline = 0;
  int failures = 0;
  for (int round = 0; round < rounds && failures == 0; ++round) {
    for (size_t i = 0; i < documents.size(); ++i) {
      fs::current_path(documents[i]);
      lorvane::Result result = lorvane::Convert(texts[i], options);
      fs::current_path(home);
      const int status = result.status;
      std::string& rtf = result.rtf;
      if (round == 0) {
        first[i] = std::move(rtf);
        first_status[i] = status;
      } else if (status != first_status[i] || rtf != first[i]) {
        fprintf(stderr, "%s: round %d differs from the first\n", documents[i].filename().c_str(),
                round + 1);
        ++failures;
      }
    }
    // The first rounds fill caches that stay (the allocator's own, streams).
    if (round == 4) baseline = MemoryInUse();
  }
  const size_t end = MemoryInUse();
  fprintf(stderr, "%zu documents, %d rounds; memory in use after round 5: %zu bytes, at the end: %zu\n",
          documents.size(), rounds, baseline, end);
  // A leak of a few bytes a conversion would pass some hundred kilobytes.
  constexpr size_t kSlack = 64 * 1024;
  if (rounds > 5 && end > baseline + kSlack) {
    fprintf(stderr, "memory grew by %zu bytes\n", end - baseline);
    ++failures;
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return failures == 0 ? 0 : 1;
}
