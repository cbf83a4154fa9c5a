/*
 * Classifies an input path by its file status before reading, so that only a non-empty regular
 * file passes, and then loads such a file whole. CheckInputFile refuses missing files, dangling or
 * looping links, directories, FIFOs, devices and other non-regular files, with phrases worded by
 * role. LoadInputFile runs that check first, then sizes its buffer from the file's size and
 * requires exactly that many bytes.
 */
#include "InputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Deleter that lets unique_ptr close the stream on every return path.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string CheckInputFile(const std::string& path, InputRole role)
{
    namespace fs = std::filesystem;
    const bool mesh = role == InputRole::Mesh;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing file, or a path through something that is not a directory, falls through to the
    // existence test below, which gives it a plainer phrase.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return ec == std::errc::too_many_symbolic_link_levels
                   ? "is a symbolic link that leads round in a loop (or through too many links)"
                   : "cannot be opened: " + ec.message();
    if (!fs::exists(status)) {
        // symlink_status looks at the link itself, which tells a link to nothing apart from a path
        // that does not exist.
        const bool dangling = fs::is_symlink(fs::symlink_status(path, ec));
        return dangling ? "is a symbolic link to a file that does not exist" : "no such file";
    }
    if (fs::is_directory(status))
        return mesh ? "is a directory, not a mesh file" : "is a directory, not a file";
    if (fs::is_fifo(status))
        return mesh ? "is a FIFO (named pipe), not a mesh file: save the mesh to a file and give "
                      "that"
                    : "is a FIFO (named pipe), not a regular file";
    if (fs::is_character_file(status) || fs::is_block_file(status))
        return mesh ? "is a device, not a mesh file: give a mesh file"
                    : "is a device, not a regular file";
    if (!fs::is_regular_file(status))
        return mesh ? "is not a regular file: give a mesh file" : "is not a regular file";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::string("cannot be opened: ") + std::strerror(errno);
    // Reading one byte tells an empty file from a non-empty one.
    if (std::fgetc(file.get()) == EOF)
        return "is empty";
    return {};
}

std::string LoadInputFile(const std::string& path, std::string& bytes, InputRole role)
{
    std::string problem = CheckInputFile(path, role);
    if (!problem.empty())
        return problem;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::string("cannot be opened: ") + std::strerror(errno);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return "cannot be read: " + ec.message();
    // The buffer is sized from file_size after opening; a file that shrank in between yields a
    // short read, and that is refused below.
    bytes.resize(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (got != bytes.size() || std::ferror(file.get()))
        return "cannot be read to its end (it changed while being read, or a read failed)";
    return {};
}
