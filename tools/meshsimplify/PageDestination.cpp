/*
 * Checks, before any work, that the --html destination can be used: a single run's page file goes
 * through StagedOutput's writability check, and a batch's folder is created if missing and then
 * tested for write access. BatchPagePath then names each input's page inside that folder.
 */
#include "PageDestination.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "StagedOutput.h"

namespace fs = std::filesystem;

std::string PreparePageDestination(const Options& options)
{
    if (options.html.empty())
        return {};
    // A batch needs both inputs and an output folder; any other run writes exactly one page.
    const bool batch = !options.inputs.empty() && !options.outputDir.empty();
    if (!batch) {
        const std::string problem = StagedOutput::CheckWritable(options.html);
        if (!problem.empty())
            return options.html + ": the page " + problem;
        return {};
    }
    const fs::path dir(options.html);
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        return options.html + ": --html in a batch needs a folder, and this is a file";
    fs::create_directories(dir, ec);
    if (ec)
        return options.html + ": cannot create the folder for the pages: " + ec.message();
    if (access(dir.c_str(), W_OK) != 0)
        return options.html +
               ": the folder for the pages cannot be written: " + std::strerror(errno);
    return {};
}

std::string BatchPagePath(const std::string& input, const std::string& pageDir)
{
    // Only the file name is kept, so "a/m.ply" and "b/m.ply" both map to pageDir/m.ply.html.
    return (fs::path(pageDir) / (fs::path(input).filename().string() + ".html")).string();
}
