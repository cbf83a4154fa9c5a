#pragma once
// Numbers in mesh text files, read and written without losing a bit: parsing is correctly
// rounded (fast_float), printing gives the shortest text that reads back to the same double.

#include <string>
#include <string_view>

// True when all of text is one decimal number ("1e-320", "-0.5", "inf", "nan"); value set.
// Subnormal numbers are numbers; out-of-range ones become infinities, as in strtod.
bool ParseDouble(std::string_view text, double& value);

// True when all of text is one decimal integer that fits a long long; value set.
bool ParseInteger(std::string_view text, long long& value);

// Appends the shortest decimal text that reads back as exactly value.
void AppendShortest(std::string& out, double value);

// True when value is exactly a 32-bit float (NaN counts as one: it has no finer digits).
bool IsExactFloat(double value);
