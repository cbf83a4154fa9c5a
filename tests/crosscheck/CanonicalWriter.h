#pragma once
// The canonical byte form of simplification results, identical on every platform for identical
// results, so that two platforms' outputs can be compared with cmp.
//
// Everything is little-endian; int32 two's complement; doubles as their raw IEEE-754 bits;
// text as int32 length and the bytes.
//
//   record  := text(mesh) int32(mode) int32(status) int32(hasSurface) [surface]
//   surface := int32(vertex positions) vertex* int32(facet positions) facet*
//   vertex  := int32(alive) [double x, y, z]          one per position of the collection
//   facet   := int32(alive) [int32 n, int32 vertexPosition * n, double normal x, y, z,
//                            int32 materialId]

#include <cstdint>
#include <string>
#include <vector>

class G3Surface;

namespace crosscheck {

class CanonicalWriter {
public:
    void Int32(std::int32_t value);
    void Double(double value);
    void Text(const std::string& text);
    // One record; surface may be null (the simplifier returned none).
    void Record(const std::string& mesh, int mode, int status, const G3Surface* surface);

    const std::vector<unsigned char>& Bytes() const { return bytes_; }

private:
    void Surface(const G3Surface& surface);

    std::vector<unsigned char> bytes_;
};

}  // namespace crosscheck
