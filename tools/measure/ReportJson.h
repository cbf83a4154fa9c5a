#pragma once
// The measurement's figures as JSON, in one spelling for the program's summary and the page.

#include <string>

#include "MeasuredError.h"

// A number with nine significant digits (null when not finite).
std::string ReportJsonNumber(double value);
// A string with quotes, backslashes and control characters escaped.
std::string ReportJsonText(const std::string& text);

// The "distance" object: Hausdorff, diagonal, both directions (absolute and relative to the
// diagonal), samples, seed and time; nested lines start with indent + two spaces.
std::string DistanceJson(const MeasuredError& distance, const std::string& indent);
