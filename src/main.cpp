// lorvane: converts a LaTeX document to RTF.
#include "driver.h"

int main(int argc, char** argv) { return RunLorvane(argc, argv); }
