/*
 * Decides whether STL bytes may go on to Assimp, returning an empty string or a phrase naming the
 * problem. CheckStl first accepts the binary layout when the file size matches the header's
 * triangle count exactly. Otherwise it treats the bytes as ASCII only when they open with "solid"
 * and hold no NUL early on; CheckAscii then walks the words with a TextCursor and counts the
 * corners of each facet. Anything else is reported as a damaged binary file, with the size it
 * should have and the size it has.
 */
#include "StlCheck.h"

#include <algorithm>
#include <cstdint>

#include "NumberText.h"
#include "TextCursor.h"

namespace {

// 80 bytes of header text followed by a 4-byte triangle count.
constexpr std::uint64_t kHeaderBytes = 84;
// Per triangle: a normal and three corners as twelve 4-byte floats, then a 2-byte attribute word.
constexpr std::uint64_t kTriangleBytes = 50;

bool StartsWithSolid(std::string_view bytes)
{
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes.substr(first, 5) == "solid";
}

std::string CheckAscii(std::string_view bytes)
{
    TextCursor in(bytes);
    // The 1-based number of the current facet, used only in messages.
    long long facet = 0;
    int corners = -1;  // -1: outside a facet
    long long facetLine = 0;
    for (std::string_view word = in.NextWord(); !word.empty(); word = in.NextWord()) {
        if (word == "facet") {
            ++facet;
            corners = 0;
            facetLine = in.Line();
        } else if (word == "vertex" && corners >= 0) {
            // A "vertex" seen outside a facet is passed over without being counted or read.
            ++corners;
            for (int c = 0; c < 3; ++c) {
                // WordOnLine keeps the three coordinates on the vertex's own line: "vertex 1 2"
                // followed by "3" on the next line is refused.
                const std::string_view number = in.WordOnLine();
                double value = 0.0;
                if (number.empty())
                    return "line " + std::to_string(in.Line()) + " (facet " +
                           std::to_string(facet) + "): a vertex needs three coordinates";
                if (!ParseDouble(number, value))
                    return "line " + std::to_string(in.Line()) + " (facet " +
                           std::to_string(facet) + "): '" + std::string(number.substr(0, 40)) +
                           "' is not a number";
            }
        } else if (word == "endfacet") {
            // The corner count is judged only here, so a four-vertex facet is refused at its
            // endfacet, with facetLine pointing back to its "facet" keyword.
            if (corners != 3)
                return "facet " + std::to_string(facet) + " (line " + std::to_string(facetLine) +
                       ") has " + std::to_string(corners) +
                       " corners; STL facets are triangles: split it into triangles";
            corners = -1;
        }
        // Whatever follows a keyword on its line ("normal nx ny nz", "outer loop", a solid's name)
        // is skipped unread.
        in.SkipLine();
    }
    if (corners >= 0)
        return "the file ends inside facet " + std::to_string(facet) + ": it is truncated";
    return {};
}

}  // namespace

std::string CheckStl(std::string_view bytes)
{
    const std::uint64_t size = bytes.size();
    std::uint64_t count = 0;
    if (size >= kHeaderBytes) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 80;
        // The count is little-endian at offset 80 and at most 2^32 - 1, so 84 + 50 * count cannot
        // overflow 64 bits. Example: a count of 12 fits a file of exactly 684 bytes.
        count = static_cast<std::uint64_t>(b[0]) | static_cast<std::uint64_t>(b[1]) << 8 |
                static_cast<std::uint64_t>(b[2]) << 16 | static_cast<std::uint64_t>(b[3]) << 24;
        if (size == kHeaderBytes + kTriangleBytes * count)
            return {};  // a binary file, whatever its header text says
    }
    // Binary files may start with "solid" too; only text after it makes it ASCII.
    // An ASCII file may start with a byte-order mark (Assimp is then given the text without).
    const std::string_view ascii = WithoutByteOrderMark(bytes);
    // A NUL among the first 512 bytes marks binary data even after "solid".
    const bool text =
        StartsWithSolid(ascii) &&
        std::none_of(ascii.begin(), ascii.begin() + std::min<std::size_t>(ascii.size(), 512),
                     [](char c) { return c == '\0'; });
    if (text)
        return CheckAscii(ascii);
    // Reached only when the bytes are not ASCII, so a short file is judged as binary.
    if (size < kHeaderBytes)
        return "it is too short for a binary STL file (" + std::to_string(size) +
               " bytes; the header alone takes 84)";
    return "it is a binary STL file whose header announces " + std::to_string(count) +
           " triangles (" + std::to_string(kHeaderBytes + kTriangleBytes * count) +
           " bytes), but the file has " + std::to_string(size) +
           " bytes: it is truncated or damaged";
}
