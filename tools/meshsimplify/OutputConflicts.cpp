#include "OutputConflicts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "BatchRunner.h"
#include "MeshFormat.h"
#include "PageDestination.h"

namespace fs = std::filesystem;

namespace {

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

enum class Role { Input, Output, Companion, Page };

// A file the run reads or writes.
struct RunFile {
    std::string path;
    Role role;
    std::size_t job;  // which input's job it belongs to
};

std::string RoleName(Role role)
{
    switch (role) {
    case Role::Input:
        return "the input file";
    case Role::Output:
        return "the output";
    case Role::Companion:
        return "the output's companion file";
    default:
        return "the page";
    }
}

// One name for every path of a file: its device and inode when it exists, else its canonical
// path.
std::string FileKey(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) == 0)
        return "@" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    // Absolute first: the canonical form of a relative path none of whose folders exist is the
    // path as given.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.string() : canonical.string();
}

void AddJob(std::vector<RunFile>& files, std::size_t job, const std::string& input,
            const std::string& output, const std::string& page)
{
    if (!input.empty())
        files.push_back({input, Role::Input, job});
    files.push_back({output, Role::Output, job});
    const std::string companion = CompanionPathOf(output);
    if (!companion.empty())
        files.push_back({companion, Role::Companion, job});
    if (!page.empty())
        files.push_back({page, Role::Page, job});
}

std::vector<RunFile> FilesOf(const Options& options)
{
    std::vector<RunFile> files;
    if (options.inputs.empty()) {
        AddJob(files, 0, "", DemoOutputPath(options), options.html);
    } else if (options.outputDir.empty()) {
        AddJob(files, 0, options.inputs.front(), options.output, options.html);
    } else {
        for (std::size_t i = 0; i < options.inputs.size(); ++i)
            AddJob(files, i, options.inputs[i],
                   BatchOutputPath(options.inputs[i], options.outputDir),
                   options.html.empty() ? std::string()
                                        : BatchPagePath(options.inputs[i], options.html));
    }
    return files;
}

// Whether the pair of files may be one: an input named twice, an output over its own input, or
// two jobs' written files of one name (the batch refuses the later job). A job's file over
// another job's input may not: the input would be gone before its job reads it.
bool MayCoincide(const RunFile& a, const RunFile& b, const Options& options)
{
    if (a.role == Role::Input && b.role == Role::Input)
        return true;
    if (a.job == b.job)
        return (a.role == Role::Input && b.role == Role::Output) ||
               (a.role == Role::Output && b.role == Role::Input);
    if (a.role == Role::Input || b.role == Role::Input)
        return false;
    const bool batch = !options.outputDir.empty();
    return batch &&
           fs::path(options.inputs[a.job]).filename() == fs::path(options.inputs[b.job]).filename();
}

}  // namespace

std::string DemoOutputPath(const Options& options)
{
    if (!options.output.empty())
        return options.output;
    const std::string name = "meshsimplify-demo-" + options.border + ".obj";
    return options.outputDir.empty() ? name : (fs::path(options.outputDir) / name).string();
}

std::string OutputConflict(const Options& options)
{
    const bool batch = !options.inputs.empty() && !options.outputDir.empty();
    const std::string ext = Lowered(fs::path(options.html).extension().string());
    if (batch && (ext == ".html" || ext == ".htm"))
        return options.html + ": in a batch (--output-dir), --html names a folder for one page "
                              "per input file, not a page";
    const std::vector<RunFile> files = FilesOf(options);
    std::map<std::string, std::vector<std::size_t>> filesOf;
    for (std::size_t i = 0; i < files.size(); ++i)
        filesOf[FileKey(files[i].path)].push_back(i);
    for (auto& group : filesOf) {
        // The file the user named last in the run's order speaks: a page over a companion, a
        // companion over an output.
        std::stable_sort(
            group.second.begin(), group.second.end(), [&files](std::size_t a, std::size_t b) {
                return static_cast<int>(files[a].role) > static_cast<int>(files[b].role);
            });
        for (std::size_t i : group.second)
            for (std::size_t j : group.second) {
                const RunFile& writer = files[i];
                const RunFile& other = files[j];
                if (i == j || writer.role == Role::Input || MayCoincide(writer, other, options))
                    continue;
                return writer.path + ": " + RoleName(writer.role) + " would overwrite " +
                       RoleName(other.role) + " " + other.path + "; give it another name";
            }
    }
    return {};
}
