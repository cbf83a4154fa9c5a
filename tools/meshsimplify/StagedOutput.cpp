#include "StagedOutput.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path FolderOf(const std::string& path)
{
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The temporary folders that exist. The mutex is held while one is created, committed or
// removed, so that a folder is never made or half moved unseen by RemoveAllAndHold.
struct Registry {
    std::mutex mutex;
    std::set<std::string> folders;
    std::vector<std::string> committed;  // final paths, in order
};

Registry& TheRegistry()
{
    // Never destroyed: the signal thread may need it while the process exits.
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

std::string StagedOutput::CheckWritable(const std::string& finalPath)
{
    const fs::path target(finalPath);
    const fs::path parent = FolderOf(finalPath);
    std::error_code ec;
    if (target.filename().empty() || fs::is_directory(target, ec))
        return "is a folder, not a file name";
    if (!fs::exists(parent, ec))
        return "cannot be written: the folder " + parent.string() + " does not exist";
    if (!fs::is_directory(parent, ec))
        return "cannot be written: " + parent.string() + " is not a folder";
    if (access(parent.c_str(), W_OK) != 0)
        return "cannot be written: " + std::string(std::strerror(errno));
    return {};
}

StagedOutput::StagedOutput(const std::string& finalPath) : finalPath_(finalPath)
{
    const fs::path target(finalPath);
    const fs::path parent = FolderOf(finalPath);
    error_ = CheckWritable(finalPath);
    if (!error_.empty())
        return;
    std::string pattern = (parent / ".meshsimplify-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!mkdtemp(buffer.data())) {
        error_ = "cannot be written: " + std::string(std::strerror(errno));
        return;
    }
    folder_ = buffer.data();
    registry.folders.insert(folder_);
    stagingPath_ = (fs::path(folder_) / target.filename()).string();
}

StagedOutput::~StagedOutput()
{
    if (!folder_.empty()) {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        registry.folders.erase(folder_);
    }
}

bool StagedOutput::Commit(std::string& error)
{
    std::error_code ec;
    if (!fs::is_regular_file(stagingPath_, ec)) {
        error = "cannot be written: the writer produced no file";
        return false;
    }
    const fs::path destination = fs::path(finalPath_).parent_path();
    std::vector<fs::path> companions;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().filename() != fs::path(stagingPath_).filename())
            companions.push_back(entry.path());
    companions.push_back(stagingPath_);
    std::lock_guard<std::mutex> lock(TheRegistry().mutex);
    for (const fs::path& file : companions) {
        fs::rename(file, destination / file.filename(), ec);
        if (ec) {
            error = "cannot be written: " + ec.message();
            return false;
        }
    }
    TheRegistry().committed.push_back(finalPath_);
    return true;
}

std::vector<std::string> StagedOutput::RemoveAllAndHold()
{
    Registry& registry = TheRegistry();
    registry.mutex.lock();  // never unlocked: the process ends next
    for (const std::string& folder : registry.folders) {
        // A writer still running may create a file between the emptying and the removal of the
        // folder; it writes a few files at most, and none once the folder is gone.
        std::error_code ec;
        for (int attempt = 0; attempt < 100 && fs::exists(folder, ec); ++attempt)
            fs::remove_all(folder, ec);
    }
    return registry.committed;
}
