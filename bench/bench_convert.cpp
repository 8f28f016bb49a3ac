// Converts generated documents of 1, 4 and 16 MB in process through the
// library and reports the input bytes converted per second. The documents
// are written once by bench/gen.py into LORVANE_BENCH_DIR (default: a
// directory under /tmp) and read before the timing starts; the RTF is kept
// in memory, so that only the conversion is timed.
//
// Freed memory stays in the process between iterations, at every size. By
// default glibc gives each allocation above 32 MiB (the RTF of the 16 MB
// document) fresh pages from the kernel and hands them back when it is
// freed, so every iteration of that size alone would pay some ten thousand
// page faults that the smaller sizes, whose RTF fits the heap, never pay.
// Set LORVANE_BENCH_FRESH_PAGES=1 to measure with glibc's defaults.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "lorvane.h"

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
  std::ifstream in(tex, std::ios::binary);
  if (tex.empty() || !in) {
    state.SkipWithError("the generator could not write the document");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string latex = text.str();
  lorvane::Options options;
  options.input_name = tex;  // its .aux and .bbl are read beside it
  options.on_message = [](const lorvane::Message&) {};
  for (auto _ : state) {
    lorvane::Result result = lorvane::Convert(latex, options);
    if (result.status != 0) {
      state.SkipWithError("the conversion failed");
      break;
    }
    benchmark::DoNotOptimize(result.rtf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(latex.size()));
}

}  // namespace

BENCHMARK(BM_Convert)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("LORVANE_BENCH_FRESH_PAGES")) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
