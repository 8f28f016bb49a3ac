#include "converter.h"

// The one piece of mutable global state: which converter this thread runs.
__thread Converter* converter_internal::active = nullptr;

ConverterScope::ConverterScope(Converter& converter) : previous_(converter_internal::active) {
  converter_internal::active = &converter;
}

ConverterScope::~ConverterScope() { converter_internal::active = previous_; }
