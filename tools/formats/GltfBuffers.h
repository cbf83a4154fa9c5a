#pragma once
// The bytes of a glTF file's buffers, for the checks that read its indices: the GLB file's
// binary chunk, a base64 "data:" URI, or a file beside the glTF file, loaded by the caller (who
// refuses what is not a regular file: a FIFO named as a buffer would block the read for ever).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Loads the file a buffer's URI names (relative to the glTF file's folder) into bytes; empty on
// success, else why it could not.
using GltfBufferLoader = std::function<std::string(const std::string& uri, std::string& bytes)>;

struct GltfBuffers {
    std::vector<std::string> data;    // buffer i's bytes, at least its byteLength
    std::uint64_t externalBytes = 0;  // of the buffers in files of their own
};

// Loads every buffer of document; binChunk is the GLB binary chunk (empty for a .gltf file).
// Empty when all could be had, else the problem.
std::string LoadGltfBuffers(const nlohmann::json& document, std::string_view binChunk,
                            const GltfBufferLoader& load, GltfBuffers& buffers);
