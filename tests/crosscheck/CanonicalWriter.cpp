/*
 * Appends values to a byte vector in one fixed little-endian layout, whatever the host's byte
 * order. Record writes a case header and, when a surface exists, calls Surface. Surface walks the
 * vertex and facet collections slot by slot. It writes an alive flag for every slot, so output
 * positions stay aligned with the collection positions that facets refer to.
 */
#include "CanonicalWriter.h"

#include <cstring>

#include "Polykern/G3Facet.h"
#include "Polykern/G3Surface.h"
#include "Polykern/G3Vertex.h"

namespace crosscheck {

namespace {

// Takes the low byteCount bytes, least significant first: 0x0102 with byteCount 4 gives 02 01 00
// 00.
void AppendLittleEndian(std::vector<unsigned char>& out, std::uint64_t bits, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        out.push_back(static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu));
}

}  // namespace

void CanonicalWriter::Int32(std::int32_t value)
{
    // Going through uint32 keeps the two's complement bits, so -1 is written as FF FF FF FF.
    AppendLittleEndian(bytes_, static_cast<std::uint32_t>(value), 4);
}

void CanonicalWriter::Double(double value)
{
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value, "double must be 64 bits");
    // memcpy copies the raw IEEE-754 bits, so signed zero and NaN payloads are written exactly as
    // they are.
    std::memcpy(&bits, &value, sizeof bits);
    AppendLittleEndian(bytes_, bits, 8);
}

void CanonicalWriter::Text(const std::string& text)
{
    // The prefix counts bytes, and no terminator follows the text.
    Int32(static_cast<std::int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void CanonicalWriter::Record(const std::string& mesh, int mode, int status,
                             const G3Surface* surface)
{
    Text(mesh);
    Int32(mode);
    Int32(status);
    // A reader learns from this flag whether surface bytes follow.
    Int32(surface ? 1 : 0);
    if (surface)
        Surface(*surface);
}

void CanonicalWriter::Surface(const G3Surface& surface)
{
    const GArrayCollection* vertices = surface.GetVertexList();
    Int32(vertices->GetCount());
    for (int i = 0; i < vertices->GetCount(); ++i) {
        const auto* vertex = dynamic_cast<const G3Vertex*>(vertices->get(i));
        // The flag is written even when the slot holds no vertex, so vertex positions read back
        // match the GetPosition values that facets write.
        Int32(vertex ? 1 : 0);
        if (!vertex)
            continue;
        const double* coo = vertex->GetCoo();
        Double(coo[0]);
        Double(coo[1]);
        Double(coo[2]);
    }
    const GArrayCollection* facets = surface.GetFacetList();
    Int32(facets->GetCount());
    for (int i = 0; i < facets->GetCount(); ++i) {
        const auto* facet = dynamic_cast<const G3Facet*>(facets->get(i));
        Int32(facet ? 1 : 0);
        if (!facet)
            continue;
        Int32(facet->GetVertexCount());
        for (int k = 0; k < facet->GetVertexCount(); ++k) {
            const G3Vertex* vertex = facet->GetVertex(k);
            // A missing corner is written as -1.
            Int32(vertex ? vertex->GetPosition() : -1);
        }
        Double(facet->GetNormal().x);
        Double(facet->GetNormal().y);
        Double(facet->GetNormal().z);
        Int32(facet->GetExData().materialId);
    }
}

}  // namespace crosscheck
