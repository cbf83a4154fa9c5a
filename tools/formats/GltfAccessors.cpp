/*
 * Validates every glTF accessor against the buffer bytes that LoadGltfBuffers produced and records
 * where its elements lie, so that later checks can read them with GltfIndexAt. CheckGltfAccessors
 * goes through the list in order and stops at the first problem. CheckAccessor derives the element
 * size from the type and component type, resolves the buffer view with ViewOf and bounds all
 * elements with Fits. CheckSparse then does the same for a sparse part and reads its indices.
 */
#include "GltfAccessors.h"

#include "GltfJson.h"

namespace {

// Bytes of one component, or 0 for no known component type.
std::uint64_t ComponentSize(std::uint64_t componentType)
{
    // These are the codes that GltfComponentName spells out. Returning 0 lets callers reject any
    // other code.
    switch (componentType) {
    case 5120:
    case 5121:
        return 1;
    case 5122:
    case 5123:
        return 2;
    case 5125:
    case 5126:
        return 4;
    default:
        return 0;
    }
}

// Bytes of one element; matrix columns start on 4-byte boundaries. 0 for no known type.
std::uint64_t ElementSize(const std::string& type, std::uint64_t component)
{
    if (type == "SCALAR")
        return component;
    if (type == "VEC2")
        return 2 * component;
    if (type == "VEC3")
        return 3 * component;
    if (type == "VEC4")
        return 4 * component;
    // Columns are padded: MAT2 of 1-byte components is two 2-byte columns padded to 4, so 8 bytes.
    // MAT3 of 2-byte components is three 6-byte columns padded to 8, so 24 bytes.
    if (type == "MAT2")
        return component == 1 ? 8 : 4 * component;
    if (type == "MAT3")
        return component == 1 ? 12 : component == 2 ? 24 : 9 * component;
    if (type == "MAT4")
        return 16 * component;
    return 0;
}

// Where a buffer view lies: its buffer, first byte and length; false with problem set.
struct View {
    std::size_t buffer = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t stride = 0;  // 0: none given
};

std::string ViewOf(const nlohmann::json& document, const nlohmann::json& reference,
                   const GltfBuffers& buffers, View& view)
{
    // reference must be an unsigned index below the bufferViews count. A missing or non-array list
    // fails the same way.
    const auto views = document.find("bufferViews");
    if (!reference.is_number_unsigned() || views == document.end() || !views->is_array() ||
        reference.get<std::uint64_t>() >= views->size())
        return "names a buffer view that does not exist";
    const std::uint64_t index = reference.get<std::uint64_t>();
    const nlohmann::json& v = (*views)[static_cast<std::size_t>(index)];
    const std::string name = "buffer view " + std::to_string(index);
    std::uint64_t buffer = 0;
    if (!v.is_object() || !GltfHas(v, "buffer") || !GltfCount(v, "buffer", buffer) ||
        buffer >= buffers.data.size())
        return "reads " + name + ", whose buffer does not exist";
    // byteLength must be present, while byteOffset and byteStride are not tested with GltfHas.
    if (!GltfCount(v, "byteOffset", view.offset) || !GltfHas(v, "byteLength") ||
        !GltfCount(v, "byteLength", view.length) || !GltfCount(v, "byteStride", view.stride))
        return "reads " + name + ", whose byteOffset, byteLength or byteStride is not a count";
    view.buffer = static_cast<std::size_t>(buffer);
    const std::uint64_t size = buffers.data[view.buffer].size();
    // Length is compared with size - offset, and only after offset <= size, so offset + length is
    // never formed. Size 100, offset 90 and length 20 fails, since 20 > 10.
    if (view.offset > size || view.length > size - view.offset)
        return "reads " + name + ", which runs past the end of buffer " + std::to_string(buffer) +
               " (" + std::to_string(size) + " bytes)";
    return {};
}

// True when count items of itemSize bytes, stride apart, fit in length bytes from offset.
bool Fits(std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize, std::uint64_t stride,
          std::uint64_t length)
{
    // With no items, only the start must lie within length.
    if (count == 0)
        return offset <= length;
    if (offset > length || itemSize > length - offset)
        return false;
    // The last item starts (count - 1) * stride after offset and needs itemSize bytes. Dividing
    // rather than multiplying avoids overflow, and each caller passes a stride of at least one.
    // Example: offset 4, count 3, itemSize 12, stride 16. Length 48 gives (48 - 4 - 12) / 16 = 2,
    // which is enough; 47 gives 1, too few.
    return (count - 1) <= (length - offset - itemSize) / stride;
}

// Checks the sparse part of an accessor already found sound. Its count must be in range; its
// indices must be tightly packed unsigned integers in their own view, each below the accessor's
// count; its values must be count tightly packed elements of the accessor's size. A scratch
// GltfAccessor describes the indices so that GltfIndexAt can read them.
std::string CheckSparse(const nlohmann::json& document, const nlohmann::json& sparse,
                        const GltfAccessor& accessor, const GltfBuffers& buffers)
{
    std::uint64_t count = 0;
    if (!sparse.is_object() || !GltfCount(sparse, "count", count) || count == 0 ||
        count > accessor.count)
        return "has a sparse part whose count is not from 1 to the accessor's count";
    const auto indices = sparse.find("indices");
    const auto values = sparse.find("values");
    if (indices == sparse.end() || values == sparse.end() || !indices->is_object() ||
        !values->is_object() || !GltfHas(*indices, "bufferView") || !GltfHas(*values, "bufferView"))
        return "has a sparse part without indices or values";
    GltfAccessor where;
    where.type = "SCALAR";
    where.hasView = true;
    where.count = count;
    if (!GltfCount(*indices, "componentType", where.componentType) ||
        !IsGltfIndexType(where.componentType))
        return "has sparse indices that are not unsigned integers";
    where.elementSize = where.stride = ComponentSize(where.componentType);
    View view;
    std::uint64_t offset = 0;
    std::string problem = ViewOf(document, indices->at("bufferView"), buffers, view);
    if (problem.empty() && (!GltfCount(*indices, "byteOffset", offset) ||
                            !Fits(offset, count, where.elementSize, where.stride, view.length)))
        problem = "has sparse indices that run past the end of their buffer view";
    if (!problem.empty())
        return problem;
    where.buffer = view.buffer;
    where.start = view.offset + offset;
    // Indices are read only after ViewOf and Fits have placed all of them inside the buffer's
    // bytes.
    for (std::uint64_t i = 0; i < count; ++i)
        if (GltfIndexAt(where, buffers, i) >= accessor.count)
            return "has a sparse index " + std::to_string(GltfIndexAt(where, buffers, i)) +
                   " beyond its " + std::to_string(accessor.count) + " elements";
    // The values' location is checked but not stored: they only have to fit in their view.
    problem = ViewOf(document, values->at("bufferView"), buffers, view);
    if (problem.empty() &&
        (!GltfCount(*values, "byteOffset", offset) ||
         !Fits(offset, count, accessor.elementSize, accessor.elementSize, view.length)))
        problem = "has sparse values that run past the end of their buffer view";
    return problem;
}

// Checks one accessor and fills it; the problem, without the accessor's name, or empty.
std::string CheckAccessor(const nlohmann::json& document, const nlohmann::json& a,
                          const GltfBuffers& buffers, std::uint64_t zeroLimit,
                          GltfAccessor& accessor)
{
    // Checks run in this order: type, componentType, count and offset, view, stride, bounds,
    // sparse. The first problem found wins, and accessor keeps the fields filled before it.
    if (!a.is_object())
        return "is not an object";
    const auto type = a.find("type");
    if (type == a.end() || !type->is_string())
        return "has no type";
    accessor.type = type->get<std::string>();
    if (!GltfCount(a, "componentType", accessor.componentType) ||
        ComponentSize(accessor.componentType) == 0)
        return "has no known componentType";
    accessor.elementSize = ElementSize(accessor.type, ComponentSize(accessor.componentType));
    // Only the first 20 characters of an unknown type are echoed.
    if (accessor.elementSize == 0)
        return "has an unknown type '" + accessor.type.substr(0, 20) + "'";
    std::uint64_t offset = 0;
    if (!GltfHas(a, "count") || !GltfCount(a, "count", accessor.count) ||
        !GltfCount(a, "byteOffset", offset))
        return "has a count or byteOffset that is not a count";
    accessor.sparse = GltfHas(a, "sparse");
    accessor.hasView = GltfHas(a, "bufferView");
    if (!accessor.hasView) {
        // Without a view, count zero elements are made, so count is limited by zeroLimit rather
        // than by any buffer.
        if (accessor.count > zeroLimit)
            return "has no buffer view and " + std::to_string(accessor.count) +
                   " elements, more than the file has bytes";
    } else {
        View view;
        std::string problem = ViewOf(document, a.at("bufferView"), buffers, view);
        if (!problem.empty())
            return problem;
        accessor.buffer = view.buffer;
        // start is the first element's absolute byte in the buffer: the view's offset plus the
        // accessor's.
        accessor.start = view.offset + offset;
        // A view stride of 0 means tightly packed. A VEC3 of floats (12 bytes) with byteStride 8
        // would overlap elements and is rejected.
        accessor.stride = view.stride == 0 ? accessor.elementSize : view.stride;
        if (accessor.stride < accessor.elementSize)
            return "reads a buffer view whose byteStride " + std::to_string(view.stride) +
                   " is smaller than its element (" + std::to_string(accessor.elementSize) +
                   " bytes of " + accessor.type + ")";
        if (!Fits(offset, accessor.count, accessor.elementSize, accessor.stride, view.length))
            return "has " + std::to_string(accessor.count) + " elements of " +
                   std::to_string(accessor.elementSize) + " bytes, " +
                   std::to_string(accessor.stride) + " apart from byte " + std::to_string(offset) +
                   ", more than its buffer view's " + std::to_string(view.length) + " bytes hold";
    }
    // Sparse parts are checked last, once elementSize, count and stride are set.
    return accessor.sparse ? CheckSparse(document, a.at("sparse"), accessor, buffers)
                           : std::string();
}

}  // namespace

std::string GltfComponentName(std::uint64_t componentType)
{
    switch (componentType) {
    case 5120:
        return "signed 8-bit integers";
    case 5121:
        return "unsigned 8-bit integers";
    case 5122:
        return "signed 16-bit integers";
    case 5123:
        return "unsigned 16-bit integers";
    case 5125:
        return "unsigned 32-bit integers";
    case 5126:
        return "32-bit floats";
    default:
        return "component type " + std::to_string(componentType);
    }
}

// Reads the element little-endian at start + i * stride: one byte for 5121, two for 5123, four
// otherwise. Bytes 0x34, 0x12 read as 5123 give 0x1234, which is 4660. The accessor must have
// passed the checks above.
std::uint64_t GltfIndexAt(const GltfAccessor& accessor, const GltfBuffers& buffers, std::uint64_t i)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffers.data[accessor.buffer].data()) +
                    accessor.start + i * accessor.stride;
    switch (accessor.componentType) {
    case 5121:
        return b[0];
    case 5123:
        return static_cast<std::uint64_t>(b[0]) | static_cast<std::uint64_t>(b[1]) << 8;
    default:
        return static_cast<std::uint64_t>(b[0]) | static_cast<std::uint64_t>(b[1]) << 8 |
               static_cast<std::uint64_t>(b[2]) << 16 | static_cast<std::uint64_t>(b[3]) << 24;
    }
}

std::string CheckGltfAccessors(const nlohmann::json& document, const GltfBuffers& buffers,
                               std::uint64_t zeroLimit, std::vector<GltfAccessor>& accessors)
{
    // accessors is cleared, then sized to the list so that accessors[i] matches accessor i. An
    // absent list means no accessors and no problem. When a problem is found, the entries from the
    // failing one on are left incomplete.
    accessors.clear();
    const auto list = document.find("accessors");
    if (list == document.end())
        return {};
    if (!list->is_array())
        return "its glTF 'accessors' is not a list";
    accessors.resize(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string problem =
            CheckAccessor(document, (*list)[i], buffers, zeroLimit, accessors[i]);
        if (!problem.empty())
            return "glTF accessor " + std::to_string(i) + " " + problem;
    }
    return {};
}

bool IsGltfIndexType(std::uint64_t componentType)
{
    return componentType == 5121 || componentType == 5123 || componentType == 5125;
}
