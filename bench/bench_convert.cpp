// Converts generated documents of 1, 4 and 16 MB in process and reports the
// input bytes converted per second. The documents are written once by
// bench/gen.py into LORVANE_BENCH_DIR (default: a directory under /tmp), and
// the RTF goes to /dev/null so that only the conversion is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "driver.h"

namespace {

std::string BenchDir() {
  const char* dir = std::getenv("LORVANE_BENCH_DIR");
  return dir && *dir ? dir : "/tmp/lorvane-bench";
}

// Writes the document of `megabytes` if it is not there yet; returns the
// path of its .tex file, or an empty string when the generator failed.
std::string Document(int megabytes) {
  std::string base = BenchDir() + "/doc" + std::to_string(megabytes);
  std::string tex = base + ".tex";
  struct stat st;
  if (stat(tex.c_str(), &st) == 0) return tex;
  std::string command = "mkdir -p '" + BenchDir() + "' && python3 '" LORVANE_BENCH_GEN "' " +
                        std::to_string(megabytes) + " '" + base + "'";
  if (std::system(command.c_str()) != 0) return "";
  return tex;
}

void BM_Convert(benchmark::State& state) {
  std::string tex = Document(static_cast<int>(state.range(0)));
  struct stat st;
  if (tex.empty() || stat(tex.c_str(), &st) != 0) {
    state.SkipWithError("the generator could not write the document");
    return;
  }
  FILE* messages = std::fopen("/dev/null", "w");
  std::vector<std::string> args = {"lorvane", "-o", "/dev/null", tex};
  for (auto _ : state) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    int status = RunLorvane(static_cast<int>(argv.size()), argv.data(), messages);
    if (status != 0) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  std::fclose(messages);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * st.st_size);
}

}  // namespace

BENCHMARK(BM_Convert)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
