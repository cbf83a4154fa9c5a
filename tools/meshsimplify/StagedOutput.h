#pragma once
// Writes an output file without ever leaving a partial one: the writer writes into a private
// temporary folder beside the final path, and Commit moves the finished files into place by
// rename. Companion files (an OBJ's .mtl, a glTF's .bin) travel the same way. If anything fails,
// or Commit is never called, the temporary folder is removed and existing files are untouched.
// Every temporary folder is registered while it exists, so that a signal ending the process can
// remove them all (RemoveAllAndHold).

#include <string>
#include <vector>

class StagedOutput {
public:
    // Creates the temporary folder in the final path's folder; Error() tells when that failed.
    explicit StagedOutput(const std::string& finalPath);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Cheap advance check, before any work: the folder exists and is writable and the path is
    // not a folder. Empty when fine, else the problem.
    static std::string CheckWritable(const std::string& finalPath);

    // Empty when the temporary folder exists.
    const std::string& Error() const { return error_; }
    // The path the writer writes to: the final file name inside the temporary folder.
    const std::string& StagingPath() const { return stagingPath_; }
    // Moves every file of the temporary folder into the final folder, the main file last.
    // False, with error set, when the main file is missing or a move fails.
    bool Commit(std::string& error);

    // For ending the process at once: removes every temporary folder that exists, and keeps any
    // from being created or committed after it, until the process ends (it must end right
    // after). A Commit under way is finished first, so an output is complete or absent. Gives
    // the final paths committed so far (they stay).
    static std::vector<std::string> RemoveAllAndHold();

private:
    std::string finalPath_;
    std::string folder_;
    std::string stagingPath_;
    std::string error_;
};
