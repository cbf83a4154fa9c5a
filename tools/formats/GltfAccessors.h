#pragma once
// The layout of a glTF file's accessors, checked against their buffer views and buffers before
// Assimp reads them: Assimp trusts every offset, stride and count (a byteStride smaller than the
// element crashed it), so each element an accessor claims must lie inside its buffer.

#include <cstdint>
#include <string>
#include <vector>

#include "GltfBuffers.h"
#include <nlohmann/json_fwd.hpp>

// One accessor, checked.
struct GltfAccessor {
    std::string type;                 // "SCALAR", "VEC3", ...
    std::uint64_t componentType = 0;  // 5120 .. 5126
    std::uint64_t count = 0;
    std::uint64_t elementSize = 0;  // bytes of one element
    bool hasView = false;           // false: every element is zero (before sparse values)
    bool sparse = false;
    std::size_t buffer = 0;    // with a view: the buffer it reads
    std::uint64_t start = 0;   // with a view: the first element's byte in the buffer
    std::uint64_t stride = 0;  // with a view: bytes from one element to the next
};

// Checks every accessor of document (component type, type, view, stride, bounds, sparse
// storage) and fills accessors. An accessor without a view makes count zeros: its count may be
// at most zeroLimit (the file's bytes), so that memory stays in proportion to the file. Empty
// when all are sound, else the problem naming the accessor.
std::string CheckGltfAccessors(const nlohmann::json& document, const GltfBuffers& buffers,
                               std::uint64_t zeroLimit, std::vector<GltfAccessor>& accessors);

// Element i of an unsigned integer SCALAR accessor with a view.
std::uint64_t GltfIndexAt(const GltfAccessor& accessor, const GltfBuffers& buffers,
                          std::uint64_t i);

// True for the component types indices may have: unsigned 8-, 16- and 32-bit integers.
bool IsGltfIndexType(std::uint64_t componentType);

// "32-bit floats", "unsigned 16-bit integers", ...
std::string GltfComponentName(std::uint64_t componentType);
