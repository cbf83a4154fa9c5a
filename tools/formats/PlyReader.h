#pragma once
// Reads a PLY file held in memory (ASCII, binary little- or big-endian), keeping its vertices
// as they are numbered (two vertices at one position stay two) and every coordinate to the
// last bit: double properties stay doubles, ASCII numbers are read correctly rounded.
//
// Takes x, y, z of the "vertex" element and the "vertex_indices" (or "vertex_index") list of
// the "face" element; the face's red/green/blue(/alpha) properties (or diffuse_*) become its
// attributes, integers as 0..255 and reals as 0..1. Every other element and property is read
// past and ignored.
//
// Refused, saying which element and what is wrong: a header that does not end with
// "end_header" within its first MiB, an unknown type or keyword, an element count or list
// length that the bytes after it cannot hold (checked before anything is allocated), a file
// that ends inside an element, a face corner that is not one of the file's vertices. Faces of
// fewer than three corners (points, lines), triangle strips and data after the last element
// are ignored with a warning.

#include <string_view>

#include "ReadResult.h"

ReadResult ReadPly(std::string_view bytes);
