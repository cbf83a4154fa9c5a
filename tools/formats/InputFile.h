#pragma once
// Opening an input mesh file: only regular files are read (a FIFO or a device could block or
// never end), and a file is read whole, so that every reader sees exactly its bytes and can
// check each count in it against them.

#include <string>

// Empty when path names a non-empty regular file that can be opened; else the problem, in the
// user's terms ("no such file", "is a FIFO, not a mesh file", ...).
std::string CheckInputFile(const std::string& path);

// Reads the whole file into bytes. Empty on success, else the problem.
std::string LoadInputFile(const std::string& path, std::string& bytes);
