/*
 * Checks each primitive of each mesh in a glTF document against accessors that were already
 * parsed, and returns the first problem as a phrase. CheckGltfPrimitives walks meshes and
 * primitives in file order. CheckPrimitive requires a POSITION accessor of VEC3 floats, and its
 * count becomes the vertex count. CheckAttributes then holds every attribute and morph target to
 * that count. The mode is checked next and, when present, the indices, whose every element is read
 * from the buffers and bounded by the vertex count.
 */
#include "GltfPrimitives.h"

#include "GltfJson.h"

namespace {

// The accessor a reference names, or null.
const GltfAccessor* AccessorOf(const nlohmann::json& reference,
                               const std::vector<GltfAccessor>& accessors)
{
    // A reference that is not an unsigned integer, or that is at or past the accessor count, names
    // nothing; the bound is tested before the cast, so the index fits in size_t.
    if (!reference.is_number_unsigned() || reference.get<std::uint64_t>() >= accessors.size())
        return nullptr;
    return &accessors[static_cast<std::size_t>(reference.get<std::uint64_t>())];
}

std::string Described(const GltfAccessor& accessor)
{
    return accessor.type + " of " + GltfComponentName(accessor.componentType);
}

// Every attribute of a primitive (or of one of its morph targets) names an accessor with one
// element per vertex.
std::string CheckAttributes(const nlohmann::json& attributes,
                            const std::vector<GltfAccessor>& accessors, std::uint64_t vertices)
{
    if (!attributes.is_object())
        return "has attributes that are not an object";
    for (const auto& [name, reference] : attributes.items()) {
        const GltfAccessor* accessor = AccessorOf(reference, accessors);
        if (!accessor)
            return "has an attribute " + name.substr(0, 40) + " that names no accessor";
        // Counts must match exactly: for example, a NORMAL accessor of 99 elements against 100
        // positions is refused.
        if (accessor->count != vertices)
            return "has " + std::to_string(accessor->count) + " " + name.substr(0, 40) +
                   " elements for " + std::to_string(vertices) +
                   " vertices (every attribute needs one per vertex)";
    }
    return {};
}

std::string CheckIndices(const nlohmann::json& reference,
                         const std::vector<GltfAccessor>& accessors, const GltfBuffers& buffers,
                         std::uint64_t vertices)
{
    const GltfAccessor* indices = AccessorOf(reference, accessors);
    if (!indices)
        return "has indices that name no accessor";
    // AccessorOf has already proved that reference is an unsigned number, so get cannot throw
    // here.
    const std::string which =
        "indices (accessor " + std::to_string(reference.get<std::uint64_t>()) + ")";
    if (indices->type != "SCALAR" || !IsGltfIndexType(indices->componentType))
        return "has " + which + " stored as " + Described(*indices) +
               "; indices must be SCALAR unsigned 8-, 16- or 32-bit integers";
    // Sparse indices are refused before any element is read.
    if (indices->sparse)
        return "has sparse " + which + ", which the program does not read";
    // Under glTF an accessor without a buffer view reads as zeros, so every element names vertex
    // 0; that holds when there is at least one vertex, or when there are no elements at all.
    if (!indices->hasView)
        return vertices > 0 || indices->count == 0 ? std::string()
                                                   : "has " + which + " naming vertex 0 of none";
    // Reports the first element that is out of range, for example element 5 naming vertex 12 in a
    // primitive of 10 vertices.
    for (std::uint64_t i = 0; i < indices->count; ++i) {
        const std::uint64_t index = GltfIndexAt(*indices, buffers, i);
        if (index >= vertices)
            return "has " + which + " whose element " + std::to_string(i) + " names vertex " +
                   std::to_string(index) + ", beyond its " + std::to_string(vertices) + " vertices";
    }
    return {};
}

std::string CheckPrimitive(const nlohmann::json& primitive,
                           const std::vector<GltfAccessor>& accessors, const GltfBuffers& buffers)
{
    if (!primitive.is_object() || !GltfHas(primitive, "attributes"))
        return "has no attributes";
    const nlohmann::json& attributes = primitive.at("attributes");
    if (!GltfHas(attributes, "POSITION"))
        return "has no POSITION attribute";
    const GltfAccessor* position = AccessorOf(attributes.at("POSITION"), accessors);
    if (!position)
        return "has a POSITION attribute that names no accessor";
    // 5126 is glTF's componentType for FLOAT.
    if (position->type != "VEC3" || position->componentType != 5126)
        return "has positions (accessor " +
               std::to_string(attributes.at("POSITION").get<std::uint64_t>()) + ") stored as " +
               Described(*position) + "; positions must be VEC3 of 32-bit floats";
    // position->count is the vertex count that every attribute must match; POSITION itself passes
    // through CheckAttributes and matches its own count.
    std::string problem = CheckAttributes(attributes, accessors, position->count);
    if (problem.empty() && GltfHas(primitive, "targets")) {
        const nlohmann::json& targets = primitive.at("targets");
        if (!targets.is_array())
            return "has morph targets that are not a list";
        // Targets are checked in order, and once one fails the later ones are skipped, so the
        // first problem is kept.
        for (const nlohmann::json& target : targets)
            if (problem.empty())
                problem = CheckAttributes(target, accessors, position->count);
    }
    // When mode is absent it stays 4 (triangles), the glTF default; a mode that is present but not
    // an unsigned integer, or that is above 6, is refused.
    std::uint64_t mode = 4;
    if (problem.empty() && (!GltfCount(primitive, "mode", mode, 4) || mode > 6))
        problem = "has a mode that is none of glTF's seven (0 to 6)";
    // Indices are checked last, so they are bounded by a vertex count that has itself passed its
    // checks.
    if (problem.empty() && GltfHas(primitive, "indices"))
        problem = CheckIndices(primitive.at("indices"), accessors, buffers, position->count);
    return problem;
}

}  // namespace

std::string CheckGltfPrimitives(const nlohmann::json& document,
                                const std::vector<GltfAccessor>& accessors,
                                const GltfBuffers& buffers)
{
    // A document without meshes has nothing to check.
    const auto meshes = document.find("meshes");
    if (meshes == document.end())
        return {};
    if (!meshes->is_array())
        return "its glTF 'meshes' is not a list";
    for (std::size_t m = 0; m < meshes->size(); ++m) {
        const nlohmann::json& mesh = (*meshes)[m];
        // A mesh that is not an object, or that lacks an array of primitives, stops the check.
        if (!GltfHas(mesh, "primitives") || !mesh.at("primitives").is_array())
            return "glTF mesh " + std::to_string(m) + " has no list of primitives";
        const nlohmann::json& primitives = mesh.at("primitives");
        for (std::size_t p = 0; p < primitives.size(); ++p) {
            // The first failing primitive ends the walk, and its phrase gets the mesh and
            // primitive prefix, for example "glTF mesh 2, primitive 0, has no POSITION attribute".
            const std::string problem = CheckPrimitive(primitives[p], accessors, buffers);
            if (!problem.empty())
                return "glTF mesh " + std::to_string(m) + ", primitive " + std::to_string(p) +
                       ", " + problem;
        }
    }
    return {};
}
