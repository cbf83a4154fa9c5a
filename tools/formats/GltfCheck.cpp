/*
 * Screens a glTF or GLB file before Assimp reads it, returning the first problem as a sentence, or
 * empty if there is none. CheckGltf splits a GLB into its JSON and binary chunks and parses the
 * JSON. It requires the nodes to form trees of bounded depth and the scenes' node copies to stay
 * within the JSON's size. Only then does it load buffers, check accessors and check primitives, in
 * that order: the accessor checks read the loaded bytes, and the primitive checks use the checked
 * accessors. totalBytes reports the file's size plus its external buffers.
 */
#include "GltfCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "GltfAccessors.h"
#include "GltfJson.h"
#include "GltfPrimitives.h"

namespace {

// Assembles four bytes as little-endian, whatever the host's byte order.
std::uint32_t LittleEndian32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The JSON chunk and the binary chunk (if any) of a GLB file, or the problem with its layout.
std::string GlbChunks(std::string_view bytes, std::string_view& json, std::string_view& binary)
{
    // The GLB header holds the magic, a version and the total length. The JSON chunk's length and
    // type follow at bytes 12 and 16, so its data starts at byte 20.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0)
        return "it does not start with a GLB ('glTF') header";
    const std::uint64_t claimed = LittleEndian32(bytes.data() + 8);
    // Bytes past the claimed length are ignored; every later bound uses claimed.
    if (claimed > bytes.size())
        return "its GLB header claims " + std::to_string(claimed) + " bytes, but the file has " +
               std::to_string(bytes.size()) + ": it is truncated or damaged";
    const std::uint64_t chunk = LittleEndian32(bytes.data() + 12);
    if (std::memcmp(bytes.data() + 16, "JSON", 4) != 0)
        return "its first GLB chunk is not the JSON chunk";
    if (chunk > claimed - 20)
        return "its GLB JSON chunk claims " + std::to_string(chunk) + " bytes, more than the " +
               std::to_string(claimed - 20) + " left: it is truncated or damaged";
    json = bytes.substr(20, static_cast<std::size_t>(chunk));
    // Every later chunk (the binary buffer) must fit too.
    for (std::uint64_t at = 20 + ((chunk + 3) & ~std::uint64_t{3}); at + 8 <= claimed;) {
        const std::uint64_t length = LittleEndian32(bytes.data() + at);
        if (length > claimed - at - 8)
            return "a GLB chunk claims " + std::to_string(length) + " bytes, more than the " +
                   std::to_string(claimed - at - 8) + " left: it is truncated or damaged";
        // Only the first BIN chunk is kept; other chunk types are only bounds-checked and skipped.
        if (binary.data() == nullptr && std::memcmp(bytes.data() + at + 4, "BIN\0", 4) == 0)
            binary =
                bytes.substr(static_cast<std::size_t>(at + 8), static_cast<std::size_t>(length));
        at += 8 + ((length + 3) & ~std::uint64_t{3});
    }
    return {};
}

// Checks that the nodes form a tree of bounded depth; subtree[n] is then the number of nodes
// in node n's subtree (itself included).
std::string CheckNodeTree(const nlohmann::json& document, std::vector<std::uint64_t>& subtree)
{
    const auto nodes = document.find("nodes");
    // Without a node list there is no tree to check, and subtree stays empty.
    if (nodes == document.end() || !nodes->is_array())
        return {};
    const std::size_t count = nodes->size();
    std::vector<std::vector<std::size_t>> children(count);
    std::vector<int> parents(count, 0);
    for (std::size_t n = 0; n < count; ++n) {
        const nlohmann::json& node = (*nodes)[n];
        if (!node.is_object())
            continue;
        const auto list = node.find("children");
        if (list == node.end() || !list->is_array())
            continue;
        for (const nlohmann::json& child : *list) {
            if (!child.is_number_unsigned() || child.get<std::uint64_t>() >= count)
                return "glTF node " + std::to_string(n) + " has a child that is not a node";
            const auto c = static_cast<std::size_t>(child.get<std::uint64_t>());
            // Counting parents also catches a node listed twice by the same parent.
            if (++parents[c] > 1)
                return "glTF node " + std::to_string(c) +
                       " has two parents (glTF nodes form a tree)";
            children[n].push_back(c);
        }
    }
    // Depths from the roots, without recursion; nodes never reached lie on a cycle.
    std::vector<int> depth(count, 0);
    std::vector<std::size_t> stack;
    for (std::size_t n = 0; n < count; ++n)
        if (parents[n] == 0) {
            depth[n] = 1;
            stack.push_back(n);
        }
    std::vector<std::size_t> order;  // parents before their children
    // Each node has at most one parent, so each is pushed at most once and the walk ends even on
    // cyclic input. Nodes on a cycle have parents and are never pushed. Depth is tested as each
    // node is popped.
    while (!stack.empty()) {
        const std::size_t n = stack.back();
        stack.pop_back();
        order.push_back(n);
        if (depth[n] > kMaxGltfNodeDepth)
            return "its node tree is more than " + std::to_string(kMaxGltfNodeDepth) +
                   " levels deep, more than the program reads: flatten the hierarchy (apply "
                   "the transforms) in a 3D editor and save it again";
        for (std::size_t c : children[n]) {
            depth[c] = depth[n] + 1;
            stack.push_back(c);
        }
    }
    if (order.size() < count)
        return "some of its glTF nodes are their own ancestors (a cycle)";
    subtree.assign(count, 1);
    // Walking order backwards sums children before their parents. Take root 0 with children 1 and
    // 2, and node 3 under 1: nodes 3, 1, 2 and 0 get subtree 1, 2, 1 and 4.
    for (std::size_t k = order.size(); k-- > 0;)
        for (std::size_t c : children[order[k]])
            subtree[order[k]] += subtree[c];
    return {};
}

// A scene that lists a node makes a copy of its subtree, however often it lists it: the copies
// may add up to at most limit (the JSON's bytes), so that memory stays in proportion to the file.
std::string CheckSceneCopies(const nlohmann::json& document,
                             const std::vector<std::uint64_t>& subtree, std::uint64_t limit)
{
    const auto scenes = document.find("scenes");
    if (scenes == document.end() || !scenes->is_array())
        return {};
    std::uint64_t copies = 0;
    for (const nlohmann::json& scene : *scenes) {
        if (!GltfHas(scene, "nodes") || !scene.at("nodes").is_array())
            continue;
        for (const nlohmann::json& node : scene.at("nodes")) {
            // When the file has no nodes, subtree is empty and any listed node is rejected.
            if (!node.is_number_unsigned() || node.get<std::uint64_t>() >= subtree.size())
                return "a glTF scene lists a node that does not exist";
            // A node listed twice counts twice, since it is copied twice.
            copies += subtree[static_cast<std::size_t>(node.get<std::uint64_t>())];
        }
    }
    if (copies > limit)
        return "its scenes list nodes so often that their trees make " + std::to_string(copies) +
               " node copies, more than one per byte of its JSON (" + std::to_string(limit) +
               " bytes), beyond what the program reads";
    return {};
}

}  // namespace

std::string CheckGltf(std::string_view bytes, bool binary, const GltfBufferLoader& loadBuffer,
                      std::uint64_t& totalBytes)
{
    totalBytes = bytes.size();
    std::string_view json = bytes;
    std::string_view binChunk;
    if (binary) {
        std::string problem = GlbChunks(bytes, json, binChunk);
        if (!problem.empty())
            return problem;
    }
    // Parses without exceptions; a failed parse yields a discarded value.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded())
        return "its glTF JSON cannot be parsed";
    if (!document.is_object())
        return "its glTF JSON is not an object";
    std::vector<std::uint64_t> subtree;
    std::string problem = CheckNodeTree(document, subtree);
    // Scene copies are limited by the JSON chunk's bytes, not by the whole file's.
    if (problem.empty())
        problem = CheckSceneCopies(document, subtree, json.size());
    if (!problem.empty())
        return problem;
    GltfBuffers buffers;
    problem = LoadGltfBuffers(document, binChunk, loadBuffer, buffers);
    if (!problem.empty())
        return problem;
    // External buffers enlarge the budget that bounds accessors without a view.
    totalBytes += buffers.externalBytes;
    std::vector<GltfAccessor> accessors;
    problem = CheckGltfAccessors(document, buffers, totalBytes, accessors);
    if (!problem.empty())
        return problem;
    return CheckGltfPrimitives(document, accessors, buffers);
}
