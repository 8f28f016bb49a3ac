// lorvane: converts a LaTeX document to RTF.
#include <unistd.h>

#include "driver.h"

int main(int argc, char** argv) {
  ProgramStreams streams;
  streams.read_piped_input = !isatty(STDIN_FILENO);
  streams.show_progress = isatty(STDERR_FILENO);
  return RunLorvane(argc, argv, nullptr, streams);
}
