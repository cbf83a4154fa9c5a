#pragma once
// Opening an input mesh file or a file it names (an OBJ's material library, a glTF buffer):
// only regular files are read (a FIFO or a device could block or never end), and a file is read
// whole, so that every reader sees exactly its bytes and can check each count in it against
// them.

#include <string>

// What a file is to the run, for the words of a refusal.
enum class InputRole {
    Mesh,       // the mesh file the user gave
    Companion,  // a file a mesh file names
};

// Empty when path names a non-empty regular file that can be opened; else the problem, in the
// user's terms ("no such file", "is a FIFO, not a mesh file", ...).
std::string CheckInputFile(const std::string& path, InputRole role = InputRole::Mesh);

// Reads the whole file into bytes. Empty on success, else the problem.
std::string LoadInputFile(const std::string& path, std::string& bytes,
                          InputRole role = InputRole::Mesh);
