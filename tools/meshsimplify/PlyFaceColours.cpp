/*
 * Reads per-face colours from a PLY file in two stages. First the header is parsed line by line
 * for the encoding and the layout of each element's properties. Then the face element's red,
 * green, blue and alpha properties are mapped to channel slots. The body is streamed element by
 * element up to the face element, each value being decoded by ValueReader for the file's encoding.
 * Each face's channels are packed into one 0xRRGGBBAA word. Any failure returns early with
 * result.error set, and a file without a face element or without all of red, green and blue
 * returns with present still false.
 */
#include "PlyFaceColours.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

enum class Encoding { Ascii, LittleEndian, BigEndian };

struct Property {
    std::string name;
    std::string type;       // value type, or the item type of a list
    std::string countType;  // empty unless a list
};

struct Element {
    std::string name;
    long long count = 0;
    std::vector<Property> properties;
};

// A result of 0 marks an unknown type name; the header parse refuses such properties, so binary
// reads never ask for zero bytes.
int SizeOfType(const std::string& type)
{
    if (type == "char" || type == "uchar" || type == "int8" || type == "uint8")
        return 1;
    if (type == "short" || type == "ushort" || type == "int16" || type == "uint16")
        return 2;
    if (type == "int" || type == "uint" || type == "int32" || type == "uint32" ||
        type == "float" || type == "float32")
        return 4;
    if (type == "double" || type == "float64")
        return 8;
    return 0;
}

bool IsFloatType(const std::string& type)
{
    return type == "float" || type == "float32" || type == "double" || type == "float64";
}

// Checks whether the lowest-addressed byte of the 16-bit value 1 holds the 1, which is the case
// only on a little-endian host.
bool HostIsLittleEndian()
{
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

class ValueReader {
public:
    // Byte swapping is needed only for a binary file whose byte order differs from the host's; for
    // example, a big-endian file read on a little-endian host sets swap_.
    ValueReader(std::istream& in, Encoding encoding)
        : in_(in), encoding_(encoding),
          swap_(encoding != Encoding::Ascii &&
                (encoding == Encoding::LittleEndian) != HostIsLittleEndian())
    {
    }

    bool Read(const std::string& type, double& value)
    {
        // ASCII values are parsed as decimal numbers whatever their declared type.
        if (encoding_ == Encoding::Ascii)
            return static_cast<bool>(in_ >> value);
        // Eight bytes hold the widest type, double.
        unsigned char bytes[8];
        const int size = SizeOfType(type);
        if (!in_.read(reinterpret_cast<char*>(bytes), size))
            return false;
        if (swap_)
            std::reverse(bytes, bytes + size);
        value = Decode(type, bytes);
        return true;
    }

private:
    // Anything not matched above falls through to double; after the header check, only double and
    // float64 can reach that point.
    static double Decode(const std::string& t, const unsigned char* b)
    {
        if (t == "char" || t == "int8") return static_cast<signed char>(b[0]);
        if (t == "uchar" || t == "uint8") return b[0];
        if (t == "short" || t == "int16") return Load<std::int16_t>(b);
        if (t == "ushort" || t == "uint16") return Load<std::uint16_t>(b);
        if (t == "int" || t == "int32") return Load<std::int32_t>(b);
        if (t == "uint" || t == "uint32") return Load<std::uint32_t>(b);
        if (t == "float" || t == "float32") return static_cast<double>(Load<float>(b));
        return Load<double>(b);
    }

    template <typename T>
    static double Load(const unsigned char* bytes)
    {
        // memcpy reads the possibly unaligned bytes without breaking aliasing rules.
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return static_cast<double>(value);
    }

    std::istream& in_;
    Encoding encoding_;
    bool swap_;
};

// Floating-point values are scaled from 0..1 and integers taken as 0..255, then clamped and
// rounded. For example, 0.5 becomes 127.5 and then 128, and 300 becomes 255; negative values and
// NaN (which fails the >= test) give 0.
std::uint32_t ToChannel(double value, bool isFloat)
{
    double scaled = isFloat ? value * 255.0 : value;
    if (!(scaled >= 0.0))
        return 0;
    return static_cast<std::uint32_t>(std::lround(std::min(scaled, 255.0)));
}

}  // namespace

PlyFaceColours ReadPlyFaceColours(const std::string& path)
{
    PlyFaceColours result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open the file";
        return result;
    }

    Encoding encoding = Encoding::Ascii;
    std::vector<Element> elements;
    std::string line;
    bool ended = false;
    // Lines with other keywords, such as comment, obj_info or "format ascii", are skipped, leaving
    // the encoding at Ascii; a trailing '\r' from CRLF files is dropped first.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "format") {
            std::string name;
            words >> name;
            if (name == "binary_little_endian")
                encoding = Encoding::LittleEndian;
            else if (name == "binary_big_endian")
                encoding = Encoding::BigEndian;
        } else if (keyword == "element") {
            Element element;
            words >> element.name >> element.count;
            elements.push_back(element);
        } else if (keyword == "property" && !elements.empty()) {
            Property property;
            words >> property.type;
            // In a list, the count type comes before the item type, as in "property list uchar int
            // vertex_indices".
            if (property.type == "list")
                words >> property.countType >> property.type;
            words >> property.name;
            if (SizeOfType(property.type) == 0 ||
                (!property.countType.empty() && SizeOfType(property.countType) == 0)) {
                result.error = "unknown PLY property type '" + property.type + "'";
                return result;
            }
            elements.back().properties.push_back(property);
        } else if (keyword == "end_header") {
            ended = true;
            break;
        }
    }
    if (!ended) {
        result.error = "the PLY header has no end";
        return result;
    }

    // Only the first element named "face" is used.
    auto face = std::find_if(elements.begin(), elements.end(),
                             [](const Element& e) { return e.name == "face"; });
    if (face == elements.end())
        return result;
    // Channel slots: 0 red, 1 green, 2 blue, 3 alpha; -1 for other properties.
    std::vector<int> channelOf;
    for (const Property& p : face->properties) {
        int channel = -1;
        // List properties never get a channel slot.
        if (p.countType.empty()) {
            if (p.name == "red" || p.name == "diffuse_red") channel = 0;
            if (p.name == "green" || p.name == "diffuse_green") channel = 1;
            if (p.name == "blue" || p.name == "diffuse_blue") channel = 2;
            if (p.name == "alpha" || p.name == "diffuse_alpha") channel = 3;
        }
        channelOf.push_back(channel);
    }
    // Alpha is optional: when it is missing, slot 3 keeps its default of 255.
    if (std::count(channelOf.begin(), channelOf.end(), 0) == 0 ||
        std::count(channelOf.begin(), channelOf.end(), 1) == 0 ||
        std::count(channelOf.begin(), channelOf.end(), 2) == 0)
        return result;
    result.present = true;

    ValueReader reader(in, encoding);
    // The body stores elements in header order, so every element before the face element has to be
    // consumed; elements after it are never read.
    for (auto element = elements.begin(); element != face + 1; ++element) {
        const bool isFace = element == face;
        const bool hasList = std::any_of(element->properties.begin(), element->properties.end(),
                                         [](const Property& p) { return !p.countType.empty(); });
        // Only binary elements without lists have a fixed row width; ASCII rows and list counts
        // have to be read value by value.
        if (!isFace && !hasList && encoding != Encoding::Ascii) {
            // Fixed-size rows: skip the whole element at once.
            long long rowSize = 0;
            for (const Property& p : element->properties)
                rowSize += SizeOfType(p.type);
            in.seekg(static_cast<std::streamoff>(rowSize * element->count), std::ios::cur);
            if (!in) {
                result.error = "the file ends inside the '" + element->name + "' element";
                return result;
            }
            continue;
        }
        for (long long i = 0; i < element->count; ++i) {
            std::uint32_t channels[4] = {0, 0, 0, 255};
            for (std::size_t k = 0; k < element->properties.size(); ++k) {
                const Property& p = element->properties[k];
                double value = 0.0;
                if (!p.countType.empty()) {
                    double count = 0.0;
                    // A list count is truncated toward zero before its items are read and
                    // discarded.
                    if (!reader.Read(p.countType, count) || count < 0.0) {
                        result.error = "the file ends inside the '" + element->name + "' element";
                        return result;
                    }
                    for (long long j = 0; j < static_cast<long long>(count); ++j)
                        if (!reader.Read(p.type, value)) {
                            result.error =
                                "the file ends inside the '" + element->name + "' element";
                            return result;
                        }
                    continue;
                }
                if (!reader.Read(p.type, value)) {
                    result.error = "the file ends inside the '" + element->name + "' element";
                    return result;
                }
                // If two properties map to the same slot, the later one wins.
                if (isFace && channelOf[k] >= 0)
                    channels[channelOf[k]] = ToChannel(value, IsFloatType(p.type));
            }
            // For example, red 255, green 128, blue 0 and alpha 255 pack to 0xFF8000FF.
            if (isFace)
                result.rgba.push_back(channels[0] << 24 | channels[1] << 16 | channels[2] << 8 |
                                      channels[3]);
        }
    }
    return result;
}
