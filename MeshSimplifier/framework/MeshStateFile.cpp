#include "framework/MeshStateFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <vector>

#include "framework/EdgeAbstract.h"
#include "framework/TriAbstract.h"
#include "framework/VertexAbstract.h"

namespace MO {

namespace {

constexpr std::uint64_t kInt32Bytes = 4;
constexpr std::uint64_t kVertexRecordBytes = 4 + 4 * 8;
constexpr std::uint64_t kTriRecordBytes = 4 + 3 * 4 + 4 * 8;
constexpr std::uint64_t kNeighbourRecordBytes = 3 * 4;
constexpr std::uint64_t kEdgeRecordBytes = 2 * 4;

// Little-endian output through a small buffer; remembers the first failed write.
class FileWriter {
public:
    explicit FileWriter(std::FILE* file) : file_(file) {}
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void Int32(std::int32_t value)
    {
        // Conversion to unsigned is modular, so this is the two's-complement pattern everywhere.
        const auto bits = static_cast<std::uint32_t>(value);
        Reserve(4);
        for (int shift = 0; shift < 32; shift += 8)
            buffer_[used_++] = static_cast<unsigned char>((bits >> shift) & 0xFFu);
    }

    void Double(double value)
    {
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value, "doubles must be 64-bit");
        std::memcpy(&bits, &value, sizeof bits);
        Reserve(8);
        for (int shift = 0; shift < 64; shift += 8)
            buffer_[used_++] = static_cast<unsigned char>((bits >> shift) & 0xFFu);
    }

    void Vector(const Vec4& v)
    {
        Double(v.x);
        Double(v.y);
        Double(v.z);
        Double(v.w);
    }

    // Flushes and closes the file; true when every write and the close succeeded.
    bool Close()
    {
        Flush();
        if (std::fclose(file_) != 0)
            ok_ = false;
        file_ = nullptr;
        return ok_;
    }

private:
    void Reserve(std::size_t bytes)
    {
        if (used_ + bytes > sizeof buffer_)
            Flush();
    }

    void Flush()
    {
        if (used_ != 0 && ok_ && std::fwrite(buffer_, 1, used_, file_) != used_)
            ok_ = false;
        used_ = 0;
    }

    std::FILE* file_;
    unsigned char buffer_[4096] = {};
    std::size_t used_ = 0;
    bool ok_ = true;
};

// Little-endian input from a byte buffer; every read fails rather than pass the end.
class ByteReader {
public:
    ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::uint64_t Remaining() const { return size_ - pos_; }

    bool Int32(std::int32_t& value)
    {
        if (Remaining() < 4)
            return false;
        std::uint32_t bits = 0;
        for (int k = 3; k >= 0; --k)
            bits = (bits << 8) | data_[pos_ + static_cast<std::size_t>(k)];
        pos_ += 4;
        // Unsigned-to-signed conversion of values above INT32_MAX is implementation-defined
        // before C++20; this spelling is exact on every platform.
        value = bits <= 0x7FFFFFFFu ? static_cast<std::int32_t>(bits)
                                    : -static_cast<std::int32_t>(~bits) - 1;
        return true;
    }

    bool Double(double& value)
    {
        if (Remaining() < 8)
            return false;
        std::uint64_t bits = 0;
        for (int k = 7; k >= 0; --k)
            bits = (bits << 8) | data_[pos_ + static_cast<std::size_t>(k)];
        pos_ += 8;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }

    bool Vector(Vec4& v) { return Double(v.x) && Double(v.y) && Double(v.z) && Double(v.w); }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Writes everything but the edge section; false on a null reference (nothing sensible to name).
bool WriteMeshSections(MeshAbstract& mesh, FileWriter& out)
{
    List* vertices = mesh.GetVertexList();
    List* tris = mesh.GetTriList();

    out.Int32(vertices->count);
    for (List::Node* n = vertices->first; n; n = n->next) {
        auto* v = static_cast<VertexAbstract*>(n);
        out.Int32(v->index);
        out.Vector(*v->GetPosition());
    }

    out.Int32(tris->count);
    for (List::Node* n = tris->first; n; n = n->next) {
        auto* t = static_cast<TriAbstract*>(n);
        out.Int32(t->GetIndex());
        VertexAbstract** corners = t->GetVertices();
        for (int k = 0; k < 3; ++k) {
            if (!corners[k])
                return false;
            out.Int32(corners[k]->index);
        }
        out.Vector(*t->GetNormal());
    }

    for (List::Node* n = vertices->first; n; n = n->next) {
        TriList* incident = static_cast<VertexAbstract*>(n)->GetTris();
        out.Int32(static_cast<std::int32_t>(incident->size()));
        for (TriAbstract* t : *incident) {
            if (!t)
                return false;
            out.Int32(t->GetIndex());
        }
    }

    for (List::Node* n = tris->first; n; n = n->next) {
        auto* t = static_cast<TriAbstract*>(n);
        for (DualTriGraph::Node* across : t->adjacent)
            out.Int32(across ? TriAbstract::FromGraphNode(across)->GetIndex() : -1);
    }
    return true;
}

bool WriteEdgeSection(List& edges, FileWriter& out)
{
    out.Int32(edges.count);
    for (List::Node* n = edges.first; n; n = n->next) {
        auto* e = static_cast<EdgeAbstract*>(n);
        VertexAbstract* ends[2] = {e->GetVertex0(), e->GetVertex1()};
        for (VertexAbstract* end : ends) {
            if (!end)
                return false;
            out.Int32(end->index);
        }
    }
    return true;
}

bool ReadWholeFile(std::FILE* file, std::vector<unsigned char>& bytes)
{
    unsigned char chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            return std::ferror(file) == 0;
    }
}

template <typename T>
T* Find(const std::map<std::int32_t, T*>& byIndex, std::int32_t index)
{
    const auto it = byIndex.find(index);
    return it == byIndex.end() ? nullptr : it->second;
}

using VertexIndex = std::map<std::int32_t, VertexAbstract*>;
using TriIndex = std::map<std::int32_t, TriAbstract*>;

// Each section reader below appends every element as soon as it is created, so on failure the
// caller's clearing of the lists deletes exactly what was made. Before a section that creates
// elements, its count is checked against the bytes that the rest of the file must still hold at
// the least (its own records plus the fixed-size parts of the later sections), so a forged count
// cannot make the load create more than the file describes.

// Vertices. Each also needs its incidence count later, and the triangle count follows.
bool ReadVertexSection(ByteReader& in, AbstractFactory& factory, List& vertices,
                       VertexIndex& vertexByIndex)
{
    std::int32_t vertexCount = 0;
    if (!in.Int32(vertexCount) || vertexCount < 0)
        return false;
    const auto v64 = static_cast<std::uint64_t>(vertexCount);
    if (v64 * (kVertexRecordBytes + kInt32Bytes) + kInt32Bytes > in.Remaining())
        return false;
    // The first vertex of an index keeps it: later duplicates are loaded but never referenced.
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        std::int32_t index = 0;
        Vec4 position;
        if (!in.Int32(index) || !in.Vector(position))
            return false;
        VertexAbstract* v = factory.CreateVertex();
        if (!v)
            return false;
        vertices.Append(v);
        v->index = index;
        v->SetPosition(position);
        vertexByIndex.emplace(index, v);
    }
    return true;
}

// Triangles. The incidence counts (one per vertex) and the neighbour section follow.
bool ReadTriangleSection(ByteReader& in, AbstractFactory& factory, std::int32_t vertexCount,
                         const VertexIndex& vertexByIndex, List& tris, TriIndex& triByIndex)
{
    std::int32_t triCount = 0;
    if (!in.Int32(triCount) || triCount < 0)
        return false;
    const auto t64 = static_cast<std::uint64_t>(triCount);
    const auto v64 = static_cast<std::uint64_t>(vertexCount);
    if (t64 * (kTriRecordBytes + kNeighbourRecordBytes) + v64 * kInt32Bytes > in.Remaining())
        return false;
    for (std::int32_t i = 0; i < triCount; ++i) {
        std::int32_t index = 0;
        std::int32_t cornerIndex[3] = {};
        Vec4 normal;
        if (!in.Int32(index) || !in.Int32(cornerIndex[0]) || !in.Int32(cornerIndex[1]) ||
            !in.Int32(cornerIndex[2]) || !in.Vector(normal))
            return false;
        VertexAbstract* corners[3] = {};
        for (int k = 0; k < 3; ++k) {
            corners[k] = Find(vertexByIndex, cornerIndex[k]);
            if (!corners[k])
                return false;
        }
        TriAbstract* t = factory.CreateTri();
        if (!t)
            return false;
        tris.Append(t);
        t->SetIndex(index);
        for (int k = 0; k < 3; ++k)
            t->GetVertices()[k] = corners[k];
        // Taken from the file as it stands: a recomputed normal could differ in its last bits.
        t->SetNormal(normal);
        triByIndex.emplace(index, t);
    }
    return true;
}

// Incidence. Entries create no elements; the reads themselves stop at the end of the data.
bool ReadIncidenceSection(ByteReader& in, List& vertices, const TriIndex& triByIndex)
{
    for (List::Node* n = vertices.first; n; n = n->next) {
        std::int32_t incidentCount = 0;
        if (!in.Int32(incidentCount) || incidentCount < 0 ||
            static_cast<std::uint64_t>(incidentCount) * kInt32Bytes > in.Remaining())
            return false;
        TriList* incident = static_cast<VertexAbstract*>(n)->GetTris();
        for (std::int32_t k = 0; k < incidentCount; ++k) {
            std::int32_t triIndex = 0;
            if (!in.Int32(triIndex))
                return false;
            TriAbstract* t = Find(triByIndex, triIndex);
            if (!t)
                return false;
            incident->push_back(t);
        }
    }
    return true;
}

// The dual graph: three neighbours per triangle, -1 for none.
bool ReadNeighbourSection(ByteReader& in, List& tris, const TriIndex& triByIndex)
{
    for (List::Node* n = tris.first; n; n = n->next) {
        auto* t = static_cast<TriAbstract*>(n);
        for (DualTriGraph::Node*& across : t->adjacent) {
            std::int32_t triIndex = 0;
            if (!in.Int32(triIndex))
                return false;
            if (triIndex == -1) {
                across = nullptr;
                continue;
            }
            TriAbstract* other = Find(triByIndex, triIndex);
            if (!other)
                return false;
            across = other;
        }
    }
    return true;
}

// Edges: the section must be there exactly when an edge list is asked for, and nothing may
// follow the last section.
bool ReadEdgeSection(ByteReader& in, AbstractFactory& factory, const VertexIndex& vertexByIndex,
                     List* edges)
{
    if (!edges)
        return in.Remaining() == 0;
    std::int32_t edgeCount = 0;
    if (!in.Int32(edgeCount) || edgeCount < 0 ||
        static_cast<std::uint64_t>(edgeCount) * kEdgeRecordBytes != in.Remaining())
        return false;
    for (std::int32_t i = 0; i < edgeCount; ++i) {
        std::int32_t endIndex[2] = {};
        if (!in.Int32(endIndex[0]) || !in.Int32(endIndex[1]))
            return false;
        VertexAbstract* end0 = Find(vertexByIndex, endIndex[0]);
        VertexAbstract* end1 = Find(vertexByIndex, endIndex[1]);
        if (!end0 || !end1)
            return false;
        EdgeAbstract* e = factory.CreateEdge();
        if (!e)
            return false;
        edges->Append(e);
        e->SetVertex0(end0);
        e->SetVertex1(end1);
    }
    return true;
}

// Fills the (already empty) lists from the file's bytes, section by section.
bool ParseState(ByteReader& in, AbstractFactory& factory, List& vertices, List& tris, List* edges)
{
    VertexIndex vertexByIndex;
    TriIndex triByIndex;
    return ReadVertexSection(in, factory, vertices, vertexByIndex) &&
           ReadTriangleSection(in, factory, vertices.count, vertexByIndex, tris, triByIndex) &&
           ReadIncidenceSection(in, vertices, triByIndex) &&
           ReadNeighbourSection(in, tris, triByIndex) &&
           ReadEdgeSection(in, factory, vertexByIndex, edges);
}

}  // namespace

bool SaveMeshState(MeshAbstract* mesh, const char* path, List* edges)
{
    if (!mesh || !path)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    FileWriter out(file);
    const bool complete =
        WriteMeshSections(*mesh, out) && (!edges || WriteEdgeSection(*edges, out));
    const bool written = out.Close();
    return complete && written;
}

bool LoadMeshState(MeshAbstract* mesh, const char* path, AbstractFactory* factory, List* edges)
{
    if (!mesh || !path || !factory)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;

    List& vertices = *mesh->GetVertexList();
    List& tris = *mesh->GetTriList();
    vertices.Clear(true);
    tris.Clear(true);
    if (edges)
        edges->Clear(true);

    std::vector<unsigned char> bytes;
    const bool read = ReadWholeFile(file, bytes);
    std::fclose(file);  // opened for reading: nothing to lose if closing fails

    ByteReader in(bytes.data(), bytes.size());
    if (read && ParseState(in, *factory, vertices, tris, edges))
        return true;

    if (edges)
        edges->Clear(true);
    tris.Clear(true);
    vertices.Clear(true);
    return false;
}

}  // namespace MO
