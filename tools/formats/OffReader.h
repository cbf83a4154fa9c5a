#pragma once
// Reads an OFF text file held in memory, keeping its vertices as they are numbered (two
// vertices at one position stay two) and every coordinate to the last bit.
//
// Accepts every text variant: the header keyword [ST][C][N][4][n]OFF, the counts on the same
// line or the next, comments ('#' to the end of a line) anywhere. Per vertex, the coordinates
// (4OFF: divided by the fourth, homogeneous one; nOFF: the dimension must be 3) come first on
// their line and the rest of the line (normal, colour, texture coordinates) is ignored. Per
// face, the corner count and the corners may run over lines; the values after the last corner
// on its line are the face's colour: 3 or 4 of them, integers 0..255 or reals 0..1, which
// become the face's attributes. Binary OFF is refused.
//
// Refused, with the line and what is wrong: a header count that the file's bytes cannot hold
// (checked before anything is allocated), a word that is not a number, a face corner that is
// not one of the file's vertices, a file that ends before its last vertex or face. Faces of
// fewer than three corners (points, lines), colour-map indices and data after the last face are
// ignored with a warning.

#include <string_view>

#include "ReadResult.h"

ReadResult ReadOff(std::string_view text);
