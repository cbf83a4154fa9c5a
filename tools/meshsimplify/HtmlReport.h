#pragma once
// --html: one self-contained page per job that shows the input and the result side by side
// (one camera for both, a wireframe switch), the result coloured by its distance to the input
// with a legend in model units, and a table of counts, border mode, status, times and error
// figures. The page's script (three.js and the viewer, report/) is bundled and embedded at
// build time; the meshes go in as base64 of little-endian Float32/Uint32 arrays. The page
// needs no network.

#include <string>
#include <vector>

#include "Options.h"
#include "SimplifyJob.h"
#include "SurfaceDistance.h"

// False in a build configured without npm: three.js could not be embedded.
bool HtmlReportAvailable();
// The usage message for --html in such a build.
std::string HtmlReportUnavailableReason();

// Checked before any work. A single run's page must be writable and must not be the output;
// a batch's --html folder (for one page per file) is created when missing and must not look
// like a file name. Empty when fine, else the message.
std::string PreparePageDestination(const Options& options);

// The page of an input in a batch: pageDir / the input's file name + ".html".
std::string BatchPagePath(const std::string& input, const std::string& pageDir);

// Writes the page (staged: never a partial file). output's triangles match
// triangleDistance one to one. Empty on success, else the problem.
std::string WriteHtmlReport(const std::string& path, const JobResult& result,
                            const std::string& border, const CompactMesh& input,
                            const CompactMesh& output, const std::vector<float>& triangleDistance);

// The page's text (what WriteHtmlReport writes).
std::string HtmlReportText(const JobResult& result, const std::string& border,
                           const CompactMesh& input, const CompactMesh& output,
                           const std::vector<float>& triangleDistance);
