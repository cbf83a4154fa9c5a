/*
 * Gathers the bytes of each glTF buffer in document order. They come from the GLB binary chunk,
 * from a base64 data URI decoded here, or through the caller's loader for any other URI. A
 * buffer's bytes must reach its byteLength, and the bytes loaded from files of their own are
 * totalled in externalBytes.
 */
#include "GltfBuffers.h"

#include "GltfJson.h"

namespace {

// Accepts both the standard alphabet and its URL variant, which uses '-' and '_' for 62 and 63.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

// Decodes base64 text (padding optional); false at a character that is not base64.
bool DecodeBase64(std::string_view text, std::string& bytes)
{
    bytes.clear();
    // Four characters give three bytes; the 3 spare bytes cover unpadded endings.
    bytes.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t end = text.size();
    // Only trailing '=' signs are stripped. One met earlier fails Base64Value, and the text is
    // rejected.
    while (end > 0 && text[end - 1] == '=')
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0)
            return false;
        // Each character adds 6 bits, and once 8 are held the top 8 become a byte. 'TQ' is 19 then
        // 16: 12 bits that yield byte 0x4D and 4 spare bits, which are dropped.
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>(bits >> held & 0xFF));
        }
    }
    return true;
}

// The bytes of buffer index, or the problem; external tells whether they came from a file of
// their own.
std::string LoadBuffer(const nlohmann::json& buffer, std::size_t index, std::string_view binChunk,
                       const GltfBufferLoader& load, std::string& bytes, bool& external)
{
    const std::string name = "glTF buffer " + std::to_string(index);
    const auto uri = buffer.find("uri");
    if (uri == buffer.end()) {
        // A null data pointer marks a file without a binary chunk, as distinct from an empty
        // chunk. Only buffer 0 may take the chunk.
        if (index != 0 || binChunk.data() == nullptr)
            return name + " has no uri (only a GLB file's first buffer may go without)";
        bytes = std::string(binChunk);
        return {};
    }
    if (!uri->is_string())
        return name + " has a uri that is not a string";
    const std::string& text = uri->get_ref<const std::string&>();
    if (text.rfind("data:", 0) == 0) {
        const std::size_t comma = text.find(',');
        // The part before the first comma must contain ';base64'.
        if (comma == std::string::npos || text.rfind(";base64", comma) == std::string::npos)
            return name + " has a data URI that is not base64";
        if (!DecodeBase64(std::string_view(text).substr(comma + 1), bytes))
            return name + " has a data URI whose base64 text is damaged";
        return {};
    }
    external = true;
    // Without a loader, URIs that are not data URIs cannot be read.
    std::string problem = load ? load(text, bytes) : std::string("cannot be read here");
    // The URI is quoted up to 200 characters.
    if (!problem.empty())
        return name + " ('" + text.substr(0, 200) + "') " + problem;
    return {};
}

}  // namespace

std::string LoadGltfBuffers(const nlohmann::json& document, std::string_view binChunk,
                            const GltfBufferLoader& load, GltfBuffers& buffers)
{
    buffers = GltfBuffers();
    const auto list = document.find("buffers");
    if (list == document.end())
        return {};
    if (!list->is_array())
        return "its glTF 'buffers' is not a list";
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& buffer = (*list)[i];
        std::uint64_t length = 0;
        if (!buffer.is_object() || !GltfCount(buffer, "byteLength", length))
            return "glTF buffer " + std::to_string(i) + " has no valid byteLength";
        std::string bytes;
        bool external = false;
        std::string problem = LoadBuffer(buffer, i, binChunk, load, bytes, external);
        if (!problem.empty())
            return problem;
        // Bytes beyond byteLength are kept; fewer bytes than byteLength mean the buffer is
        // rejected.
        if (bytes.size() < length)
            return "glTF buffer " + std::to_string(i) + " holds " + std::to_string(bytes.size()) +
                   " bytes, fewer than its byteLength " + std::to_string(length) +
                   ": it is truncated or damaged";
        // externalBytes counts the bytes actually loaded, not the byteLength.
        if (external)
            buffers.externalBytes += bytes.size();
        buffers.data.push_back(std::move(bytes));
    }
    return {};
}
