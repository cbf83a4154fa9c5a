#pragma once
// Checks an STL file before Assimp reads it, for what Assimp reports badly or not at all: a
// binary file whose size does not match its triangle count (Assimp: "Failed to determine STL
// storage representation") and an ASCII facet with other than three corners (Assimp drops the
// extra ones without a word).

#include <string>
#include <string_view>

// Empty when the file may be given to Assimp, else the problem (a phrase that follows "is not
// a readable mesh: "). bytes is the whole file.
std::string CheckStl(std::string_view bytes);
