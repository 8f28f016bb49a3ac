// The one build-time difference between the two programs: the character that
// separates the arguments of EQ field instructions.
#pragma once

#ifndef LORVANE_FIELD_SEPARATOR
#define LORVANE_FIELD_SEPARATOR 44
#endif

inline constexpr char kFieldSeparator = static_cast<char>(LORVANE_FIELD_SEPARATOR);
static_assert(kFieldSeparator == ',' || kFieldSeparator == ';', "the field separator is ',' or ';'");
