/*
 * Searches kLatexSymbols in order for a command; 0 means none matched.
 */
#include "symbols.h"

char32_t LatexSymbolCharacter(std::string_view command) {
  for (const LatexSymbol& symbol : kLatexSymbols)
    if (command == symbol.command) return symbol.code;
  return 0;
}
