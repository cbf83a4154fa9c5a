#pragma once
// Where --html pages go: checked before any work, and named per input in a batch.

#include <string>

#include "Options.h"

// A single run's page must be writable; a batch's --html folder (for one page per file) is
// created when missing. Empty when fine, else the message. (Pages that would overwrite a file
// of the run are refused earlier: OutputConflicts.h.)
std::string PreparePageDestination(const Options& options);

// The page of an input in a batch: pageDir / the input's file name + ".html".
std::string BatchPagePath(const std::string& input, const std::string& pageDir);
