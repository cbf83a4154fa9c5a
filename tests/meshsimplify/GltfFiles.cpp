/*
 * Builds glTF test inputs from a GltfLayout, either as JSON text whose buffer is embedded as a
 * base64 data URI or named by the layout's uri, or as one binary GLB file. PositionBytes and
 * IndexBytes turn the layout's values into raw bytes in the component type it names, and the
 * buffer is their concatenation: positions at offset 0, indices straight after. Json then writes
 * one scene, one node, one mesh, two buffer views and two accessors that point into that buffer.
 * GridGltf supplies a wavy grid layout to start from.
 */
#include "GltfFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tooltest {
namespace {

// Copies the value's bytes as they sit in memory, so multi-byte numbers come out in the machine's
// byte order.
void Append(std::string& bytes, const void* data, std::size_t size)
{
    bytes.append(static_cast<const char*>(data), size);  // the test machines are little-endian
}

// Pads to a multiple of four bytes; e.g. 54 bytes grow to 56, and 108 stay as they are.
void Pad(std::string& bytes, char with)
{
    while (bytes.size() % 4 != 0)
        bytes.push_back(with);
}

// Standard base64: each 3-byte group becomes four digits, and a short final group is finished with
// '='.
std::string Base64(const std::string& bytes)
{
    static const char* const kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into
        // the upper bits.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        // Counts the real bytes in this group: 3, or 1 or 2 for the last one.
        const std::size_t held = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 4; ++k)
            text.push_back(k <= held ? kDigits[group >> (18 - 6 * k) & 63] : '=');
    }
    return text;
}

// positions always holds three floats per vertex, so the vertex count is size/3 even when the
// layout is VEC2.
std::string PositionBytes(const GltfLayout& layout)
{
    std::string bytes;
    const std::size_t vertices = layout.positions.size() / 3;
    for (std::size_t v = 0; v < vertices; ++v) {
        // VEC2 writes only x and y of each vertex and drops z.
        const int coordinates = layout.positionType == "VEC2" ? 2 : 3;
        for (int c = 0; c < coordinates; ++c) {
            const float value = layout.positions[3 * v + static_cast<std::size_t>(c)];
            // Component 5122 stores each coordinate as a 16-bit integer scaled by 100, rounded;
            // e.g. 0.125 becomes 13. Any other component writes the 4-byte float.
            if (layout.positionComponent == 5122) {
                const auto whole = static_cast<std::int16_t>(std::lround(value * 100.0f));
                Append(bytes, &whole, sizeof whole);
            } else {
                Append(bytes, &value, sizeof value);
            }
        }
    }
    // Padding here puts the index block, which follows at byteOffset positionBytes, on a 4-byte
    // boundary.
    Pad(bytes, '\0');
    return bytes;
}

// Component 5126 writes each index as a float; any other value writes the 4-byte unsigned integer
// as it is.
std::string IndexBytes(const GltfLayout& layout)
{
    std::string bytes;
    for (std::uint32_t index : layout.indices) {
        if (layout.indexComponent == 5126) {
            const auto value = static_cast<float>(index);
            Append(bytes, &value, sizeof value);
        } else {
            Append(bytes, &index, sizeof index);
        }
    }
    return bytes;
}

// An empty uri leaves the buffer without a "uri" key, as GlbBytes needs for its BIN chunk.
std::string Json(const GltfLayout& layout, std::size_t positionBytes, std::size_t indexBytes,
                 const std::string& uri)
{
    std::string sceneNodes;
    // The scene lists node 0 sceneCopies times; 3 gives "0,0,0" and 0 gives an empty list.
    for (int i = 0; i < layout.sceneCopies; ++i)
        sceneNodes += std::string(i > 0 ? "," : "") + "0";
    // A byteStride is written only for a positive positionStride; the position bytes themselves
    // are still packed.
    const std::string stride =
        layout.positionStride > 0 ? ",\"byteStride\":" + std::to_string(layout.positionStride) : "";
    // byteLength is the plain sum of the two blocks, before any padding GlbBytes adds.
    const std::size_t total = positionBytes + indexBytes;
    const bool vec2 = layout.positionType == "VEC2";
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" + sceneNodes +
           R"(]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
           R"("buffers":[{"byteLength":)" +
           std::to_string(total) + (uri.empty() ? std::string() : ",\"uri\":\"" + uri + "\"") +
           R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(positionBytes) +
           stride + R"(},{"buffer":0,"byteOffset":)" + std::to_string(positionBytes) +
           R"(,"byteLength":)" + std::to_string(indexBytes) +
           R"(}],"accessors":[{"bufferView":0,"componentType":)" +
           std::to_string(layout.positionComponent) + R"(,"count":)" +
           std::to_string(layout.positions.size() / 3) + R"(,"type":")" + layout.positionType +
           R"(","min":)" + (vec2 ? "[0,0]" : "[0,0,0]") + R"(,"max":)" +
           (vec2 ? "[1,1]" : "[1,1,1]") + R"(},{"bufferView":1,"componentType":)" +
           std::to_string(layout.indexComponent) + R"(,"count":)" +
           std::to_string(layout.indices.size()) + R"(,"type":"SCALAR"}]})";
}

}  // namespace

// An (n+1)-by-(n+1) grid over x and y from 0 to 1, with z a small sine-cosine wave, split into 2n²
// triangles; n = 2 gives 9 vertices and 8 triangles.
GltfLayout GridGltf(int n)
{
    GltfLayout layout;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = static_cast<float>(i) / static_cast<float>(n);
            const float y = static_cast<float>(j) / static_cast<float>(n);
            layout.positions.insert(layout.positions.end(),
                                    {x, y, 0.1f * std::sin(6.0f * x) * std::cos(5.0f * y)});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Vertex (i, j) has index i*(n+1)+j. b is the next j, c the next i, and d is both.
            const auto a = static_cast<std::uint32_t>(i * (n + 1) + j);
            const auto b = a + 1;
            const auto c = a + static_cast<std::uint32_t>(n + 1);
            const auto d = c + 1;
            // Each cell is split along its a-d diagonal into the triangles a,c,d and a,d,b.
            layout.indices.insert(layout.indices.end(), {a, c, d, a, d, b});
        }
    return layout;
}

// The JSON names the buffer either by the layout's bufferUri or, when that is empty, by a data URI
// holding the whole buffer.
std::string GltfText(const GltfLayout& layout, std::string* bufferBytes)
{
    const std::string positions = PositionBytes(layout);
    const std::string indices = IndexBytes(layout);
    const std::string buffer = positions + indices;
    // When bufferBytes is non-null, it receives the same position-and-index bytes the JSON
    // describes.
    if (bufferBytes)
        *bufferBytes = buffer;
    // With a bufferUri set, only the name goes into the JSON; the bytes come back solely through
    // bufferBytes.
    const std::string uri = layout.bufferUri.empty()
                                ? "data:application/octet-stream;base64," + Base64(buffer)
                                : layout.bufferUri;
    return Json(layout, positions.size(), indices.size(), uri);
}

// The GLB file is a 12-byte header followed by a JSON chunk and a BIN chunk, each chunk being a
// 4-byte length, a 4-byte tag and the data.
std::string GlbBytes(const GltfLayout& layout)
{
    const std::string positions = PositionBytes(layout);
    std::string buffer = positions + IndexBytes(layout);
    // The index length is taken before the buffer is padded, so the accessors describe the real
    // data.
    std::string json = Json(layout, positions.size(), buffer.size() - positions.size(), "");
    // The JSON chunk is padded with spaces and the binary chunk with zeros, each to a multiple of
    // four.
    Pad(json, ' ');
    Pad(buffer, '\0');
    std::string body;
    const auto jsonLength = static_cast<std::uint32_t>(json.size());
    const auto binLength = static_cast<std::uint32_t>(buffer.size());
    Append(body, &jsonLength, 4);
    body += "JSON" + json;
    Append(body, &binLength, 4);
    // std::string("BIN\0", 4) keeps the trailing zero byte, which a plain string literal would
    // drop.
    body += std::string("BIN\0", 4) + buffer;
    std::string file = "glTF";
    const std::uint32_t version = 2;
    // The total length counts the 12 header bytes ("glTF", version, length) plus both chunks.
    const auto length = static_cast<std::uint32_t>(12 + body.size());
    Append(file, &version, 4);
    Append(file, &length, 4);
    return file + body;
}

}  // namespace tooltest
