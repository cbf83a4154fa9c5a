#pragma once
// Where --html pages go: checked before any work, and named per input in a batch.

#include <string>

#include "Options.h"

// A single run's page must be writable and must not be the output; a batch's --html folder
// (for one page per file) is created when missing and must not look like a file name. Empty
// when fine, else the message.
std::string PreparePageDestination(const Options& options);

// The page of an input in a batch: pageDir / the input's file name + ".html".
std::string BatchPagePath(const std::string& input, const std::string& pageDir);
