#pragma once
// Text as a JSON string literal, for the program's JSON summary.

#include <string>

// text quoted and escaped into a valid JSON string, whatever bytes it holds. Valid UTF-8 is kept
// as it is; every byte that is not part of a valid UTF-8 sequence (a file name in another
// encoding) becomes \u00XX, the character of that byte read as Latin-1. That keeps the name
// readable and every byte recoverable, where U+FFFD would lose it.
std::string JsonString(const std::string& text);
