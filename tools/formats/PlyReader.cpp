/*
 * Turns the bytes of a PLY file (ASCII, or binary in either byte order) into the mesh of a
 * ReadResult. PlyParser::Run works in four steps: it parses the header into Elements with their
 * Properties, reads every element's items in header order through a ValueSource, checks every face
 * corner against the vertex count, and then adds warnings. LayoutOf decides which properties feed
 * a vertex's x, y, z or a face's colour and corner list. Vertices become positions, and faces of
 * three or more corners become mesh faces whose material ColourMaterials picks from their colour.
 * The first failure stores its message in result_.error, and no later step runs.
 */
#include "PlyReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "ColourMaterials.h"
#include "NumberText.h"
#include "TextCursor.h"

namespace {

// The check comes before each header line is read, so a line that starts at or before this offset
// is still parsed even if it runs past it.
constexpr std::size_t kHeaderLimit = 1 << 20;

enum class Encoding { Ascii, LittleEndian, BigEndian };
enum class Type { Int8, Uint8, Int16, Uint16, Int32, Uint32, Float32, Float64 };

struct Property {
    std::string name;
    Type type = Type::Float32;  // of the value, or of a list's items
    bool isList = false;
    Type countType = Type::Uint8;
};

struct Element {
    std::string name;
    long long count = 0;
    std::vector<Property> properties;
};

bool TypeOfName(std::string_view name, Type& type)
{
    // Both the classic names and the sized names are accepted; on an unknown name the caller's
    // type is left as it was.
    static const std::pair<const char*, Type> names[] = {
        {"char", Type::Int8},      {"int8", Type::Int8},       {"uchar", Type::Uint8},
        {"uint8", Type::Uint8},    {"short", Type::Int16},     {"int16", Type::Int16},
        {"ushort", Type::Uint16},  {"uint16", Type::Uint16},   {"int", Type::Int32},
        {"int32", Type::Int32},    {"uint", Type::Uint32},     {"uint32", Type::Uint32},
        {"float", Type::Float32},  {"float32", Type::Float32}, {"double", Type::Float64},
        {"float64", Type::Float64}};
    for (const auto& [text, value] : names)
        if (name == text) {
            type = value;
            return true;
        }
    return false;
}

std::size_t SizeOf(Type type)
{
    switch (type) {
    case Type::Int8:
    case Type::Uint8:
        return 1;
    case Type::Int16:
    case Type::Uint16:
        return 2;
    case Type::Int32:
    case Type::Uint32:
    case Type::Float32:
        return 4;
    case Type::Float64:
        return 8;
    }
    // Reached only by a value outside the enumerators; each case above returns first.
    return 8;
}

bool IsReal(Type type)
{
    return type == Type::Float32 || type == Type::Float64;
}

// True when value is a number an item of the type can hold: any number for reals, a whole
// number within the type's range for integers (so that counts and indices convert safely).
bool FitsType(Type type, double value)
{
    // The unsigned types keep lowest at 0. For example, Uint8 rejects 256 and -1, and Int16
    // rejects 3.5 because it is not whole.
    double lowest = 0.0;
    double highest = 0.0;
    switch (type) {
    case Type::Float32:
    case Type::Float64:
        return true;
    case Type::Int8:
        lowest = -128.0;
        highest = 127.0;
        break;
    case Type::Uint8:
        highest = 255.0;
        break;
    case Type::Int16:
        lowest = -32768.0;
        highest = 32767.0;
        break;
    case Type::Uint16:
        highest = 65535.0;
        break;
    case Type::Int32:
        lowest = -2147483648.0;
        highest = 2147483647.0;
        break;
    case Type::Uint32:
        highest = 4294967295.0;
        break;
    }
    return value >= lowest && value <= highest && value == std::floor(value);
}

bool HostIsLittleEndian()
{
    // The byte order is found at run time by looking at the first byte of a 16-bit 1.
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // Carriage returns count as separators so that CRLF header lines split the same way as LF
        // ones; other whitespace stays inside a word.
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r'))
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r')
            ++pos;
        if (pos > start)
            words.push_back(line.substr(start, pos - start));
    }
    return words;
}

// One value after another from the data section, in either encoding.
class ValueSource {
public:
    // swap_ is set only for binary data whose byte order differs from the host's, so ASCII never
    // swaps.
    ValueSource(std::string_view data, Encoding encoding)
        : data_(data),
          text_(data),
          encoding_(encoding),
          swap_(encoding != Encoding::Ascii &&
                (encoding == Encoding::LittleEndian) != HostIsLittleEndian())
    {
    }

    // False at the end of the data or, in ASCII, at a word that is not a number of the type
    // (badWord then names it).
    bool Read(Type type, double& value)
    {
        if (encoding_ == Encoding::Ascii) {
            // An empty word from the cursor means the text is used up.
            const std::string_view word = text_.NextWord();
            if (word.empty())
                return false;
            // Only ASCII values need a range check: a binary value decoded from its own type
            // always fits it. The word kept for the message is cut to 40 characters.
            if (!ParseDouble(word, value) || !FitsType(type, value)) {
                badWord_ = std::string(word.substr(0, 40));
                return false;
            }
            return true;
        }
        const std::size_t size = SizeOf(type);
        // Fewer bytes left than the type takes is treated like the end of the data.
        if (data_.size() - pos_ < size)
            return false;
        // Eight bytes is the largest type, Float64.
        unsigned char bytes[8];
        std::memcpy(bytes, data_.data() + pos_, size);
        pos_ += size;
        // Reversing puts the bytes in host order before they are copied into the typed value.
        if (swap_)
            std::reverse(bytes, bytes + size);
        value = Decode(type, bytes);
        return true;
    }

    // Only moves the binary position; the ASCII cursor is not touched, so this is meant for binary
    // data.
    void Skip(std::size_t bytes) { pos_ += bytes; }
    std::size_t Remaining() const
    {
        return encoding_ == Encoding::Ascii ? text_.Remaining() : data_.size() - pos_;
    }
    bool IsBinary() const { return encoding_ != Encoding::Ascii; }
    bool Empty()
    {
        // In ASCII this takes the next word from the cursor, so it is only meaningful as a last
        // check after all reading is done.
        return encoding_ == Encoding::Ascii ? text_.NextWord().empty() : pos_ == data_.size();
    }
    const std::string& BadWord() const { return badWord_; }

private:
    template <typename T>
    static double Load(const unsigned char* bytes)
    {
        T value;
        // memcpy reads the value without depending on the alignment of the data.
        std::memcpy(&value, bytes, sizeof value);
        return static_cast<double>(value);
    }

    static double Decode(Type type, const unsigned char* b)
    {
        switch (type) {
        case Type::Int8:
            return Load<std::int8_t>(b);
        case Type::Uint8:
            return Load<std::uint8_t>(b);
        case Type::Int16:
            return Load<std::int16_t>(b);
        case Type::Uint16:
            return Load<std::uint16_t>(b);
        case Type::Int32:
            return Load<std::int32_t>(b);
        case Type::Uint32:
            return Load<std::uint32_t>(b);
        case Type::Float32:
            return Load<float>(b);
        case Type::Float64:
            return Load<double>(b);
        }
        return 0.0;
    }

    std::string_view data_;
    std::size_t pos_ = 0;
    TextCursor text_;
    Encoding encoding_;
    bool swap_;
    std::string badWord_;
};

class PlyParser {
public:
    explicit PlyParser(std::string_view bytes)
        : bytes_(WithoutByteOrderMark(bytes)), colours_(result_.mesh)
    {
    }

    ReadResult Run()
    {
        std::size_t dataStart = 0;
        // Each step runs only if the one before it succeeded; Finish, and so every warning, is
        // reached only when the whole read succeeded.
        if (ReadHeader(dataStart)) {
            ValueSource source(bytes_.substr(dataStart), encoding_);
            if (ReadElements(source) && CheckCorners())
                Finish(source);
        }
        // The result is moved out, so Run is meant to be called once per parser.
        return std::move(result_);
    }

private:
    bool Fail(std::string message)
    {
        // Always returns false, so callers can write return Fail(...).
        result_.error = std::move(message);
        return false;
    }

    bool ReadHeader(std::size_t& dataStart)
    {
        std::size_t pos = 0;
        long long line = 0;
        for (;;) {
            // Running out of bytes before end_header: with nothing read, or only the first line,
            // the message blames the start of the file.
            if (pos >= bytes_.size())
                return Fail(line <= 1 ? "it does not start with 'ply'"
                                      : "the PLY header has no 'end_header' line");
            if (pos > kHeaderLimit)
                return Fail("the PLY header does not end: no 'end_header' in its first MiB");
            std::size_t end = bytes_.find('\n', pos);
            if (end == std::string_view::npos)
                end = bytes_.size();
            const std::string_view text = bytes_.substr(pos, end - pos);
            pos = end + 1;
            ++line;
            const std::vector<std::string_view> words = Words(text);
            if (line == 1) {
                // The first line must be the single word ply; a trailing carriage return has
                // already been dropped by Words.
                if (words.size() != 1 || words[0] != "ply")
                    return Fail("it does not start with 'ply'");
                continue;
            }
            // Blank, comment and obj_info lines are skipped anywhere after the first line, even
            // before the format line.
            if (words.empty() || words[0] == "comment" || words[0] == "obj_info")
                continue;
            const std::string at = "header line " + std::to_string(line) + ": ";
            if (words[0] == "end_header") {
                if (!sawFormat_)
                    return Fail("the PLY header has no 'format' line");
                dataStart = std::min(pos, bytes_.size());
                return true;
            }
            if (words[0] == "format") {
                if (words.size() < 2)
                    return Fail(at + "the format is missing");
                // A later format line overrides an earlier one; end_header only asks that one was
                // seen.
                if (words[1] == "ascii")
                    encoding_ = Encoding::Ascii;
                else if (words[1] == "binary_little_endian")
                    encoding_ = Encoding::LittleEndian;
                else if (words[1] == "binary_big_endian")
                    encoding_ = Encoding::BigEndian;
                else
                    return Fail(at + "unknown format '" + std::string(words[1].substr(0, 40)) +
                                "'");
                sawFormat_ = true;
            } else if (words[0] == "element") {
                Element element;
                // The count must parse as a whole number and not be negative. Element names are
                // free, and the same name may appear twice.
                if (words.size() != 3 || !ParseInteger(words[2], element.count) ||
                    element.count < 0)
                    return Fail(at + "an element line needs a name and a count");
                element.name = std::string(words[1]);
                elements_.push_back(element);
            } else if (words[0] == "property") {
                Property property;
                // A property line before any element line is refused.
                bool ok = !elements_.empty() && words.size() >= 3;
                if (ok && words[1] == "list") {
                    property.isList = true;
                    ok = words.size() == 5 && TypeOfName(words[2], property.countType) &&
                         TypeOfName(words[3], property.type) && !IsReal(property.countType);
                    if (ok)
                        property.name = std::string(words[4]);
                } else if (ok) {
                    ok = words.size() == 3 && TypeOfName(words[1], property.type);
                    if (ok)
                        property.name = std::string(words[2]);
                }
                if (!ok)
                    return Fail(at + "'" + std::string(text.substr(0, 60)) +
                                "' is not a property of a known type");
                // A property belongs to the most recent element line.
                elements_.back().properties.push_back(property);
            } else {
                return Fail(at + "unknown header keyword '" + std::string(words[0].substr(0, 40)) +
                            "'");
            }
        }
    }

    // The least number of bytes one item of element needs.
    std::size_t LeastItemSize(const Element& element) const
    {
        // In ASCII each value takes at least two bytes, a digit and a separator; in binary each
        // takes its type's size, and a list takes at least its count. For example, three float
        // properties need 12 bytes in binary and 6 in ASCII.
        std::size_t size = 0;
        for (const Property& p : element.properties)
            size += encoding_ == Encoding::Ascii ? 2 : SizeOf(p.isList ? p.countType : p.type);
        return size;
    }

    bool ReadElements(ValueSource& source)
    {
        for (const Element& element : elements_) {
            // Items without properties take no bytes: nothing to read, however many they are
            // (a loop over a count of 2^63 would not end).
            if (element.properties.empty() && element.name != "vertex" && element.name != "face")
                continue;
            const std::size_t least = LeastItemSize(element);
            // Dividing instead of multiplying avoids overflow on huge counts. The +1 lets the last
            // ASCII value end the file with no separator. For example, 1000 ASCII items of 6 bytes
            // need at least 5999 bytes left.
            if (least > 0 &&
                static_cast<unsigned long long>(element.count) > (source.Remaining() + 1) / least)
                return Fail("the header claims " + std::to_string(element.count) + " '" +
                            element.name + "' items, more than the " +
                            std::to_string(source.Remaining()) +
                            " bytes left can hold: the file is damaged or truncated");
            if (!ReadElement(element, source))
                return false;
        }
        return true;
    }

    bool Ended(const Element& element, long long item, const ValueSource& source)
    {
        // Always returns false; a bad ASCII word is reported in preference to a plain end of the
        // data.
        if (!source.BadWord().empty())
            return Fail("'" + source.BadWord() + "' in '" + element.name + "' item " +
                        std::to_string(item) + " is not a number of its property's type");
        return Fail("the file ends inside the '" + element.name + "' element (item " +
                    std::to_string(item) + " of " + std::to_string(element.count) +
                    "): it is truncated");
    }

    // What an element's properties mean to the program. Slots: 0..2 x, y, z of a vertex;
    // 0..3 red, green, blue, alpha of a face; 4 the face's corner list; -1 anything else.
    struct Layout {
        bool isVertex = false;
        bool isFace = false;
        bool realColour = false;  // colour channels stored as reals in [0, 1]
        bool colours = false;     // a face with red, green and blue
        // One entry per property, in declaration order; it indexes the values array that ReadItem
        // fills.
        std::vector<int> slot;

        // Exactly one property must hold the slot. A face declaring both red and diffuse_red has
        // two in slot 0, so it gets no colours.
        bool Has(int s) const { return std::count(slot.begin(), slot.end(), s) == 1; }
    };

    static Layout LayoutOf(const Element& element)
    {
        Layout layout;
        layout.isVertex = element.name == "vertex";
        layout.isFace = element.name == "face";
        layout.slot.assign(element.properties.size(), -1);
        for (std::size_t k = 0; k < element.properties.size(); ++k) {
            const Property& p = element.properties[k];
            const std::string& n = p.name;
            // List properties of a vertex never get a slot.
            if (layout.isVertex && !p.isList)
                layout.slot[k] = n == "x" ? 0 : n == "y" ? 1 : n == "z" ? 2 : -1;
            if (layout.isFace && p.isList && (n == "vertex_indices" || n == "vertex_index"))
                layout.slot[k] = 4;
            if (layout.isFace && !p.isList) {
                layout.slot[k] = n == "red" || n == "diffuse_red"       ? 0
                                 : n == "green" || n == "diffuse_green" ? 1
                                 : n == "blue" || n == "diffuse_blue"   ? 2
                                 : n == "alpha" || n == "diffuse_alpha" ? 3
                                                                        : -1;
                // If any colour channel is a real, all four channels are converted as reals in [0,
                // 1], and the default alpha becomes 1.0 instead of 255.
                layout.realColour = layout.realColour || (layout.slot[k] >= 0 && IsReal(p.type));
            }
        }
        layout.colours = layout.isFace && layout.Has(0) && layout.Has(1) && layout.Has(2);
        return layout;
    }

    // The checks and preparations before an element's items are read.
    bool StartElement(const Element& element, const Layout& layout)
    {
        // A property the program reads, declared twice, would leave it guessing which is meant.
        for (std::size_t k = 0; k < layout.slot.size(); ++k)
            for (std::size_t j = 0; j < k && layout.slot[k] >= 0; ++j)
                if (element.properties[j].name == element.properties[k].name)
                    return Fail("the '" + element.name + "' element declares its '" +
                                element.properties[k].name + "' property twice (properties " +
                                std::to_string(j + 1) + " and " + std::to_string(k + 1) + ")");
        // Triangle strips are only counted for a warning; their element is read past like any
        // other.
        if (element.name == "tristrips" && element.count > 0)
            ++ignoredStrips_;
        if (layout.isVertex) {
            if (!layout.Has(0) || !layout.Has(1) || !layout.Has(2))
                return Fail("the 'vertex' element has no x, y and z properties");
            // Corner indices are kept as int, so more vertices than INT_MAX could not be referred
            // to.
            if (element.count > INT_MAX)
                return Fail("it has more vertices than the program can take (" +
                            std::to_string(INT_MAX) + ")");
            sawVertices_ = true;
            vertexCount_ = element.count;
            // The count has already been bounded by the bytes left, so this reservation cannot be
            // absurdly large.
            result_.mesh.positions.reserve(static_cast<std::size_t>(element.count));
            // A coordinate declared as double marks the mesh as having double coordinates even if
            // every value would fit a float.
            for (std::size_t k = 0; k < element.properties.size(); ++k)
                if (layout.slot[k] >= 0 && element.properties[k].type == Type::Float64)
                    result_.mesh.doubleCoordinates = true;
        }
        if (layout.isFace && !layout.Has(4))
            return Fail("the 'face' element has no 'vertex_indices' list");
        return true;
    }

    bool ReadElement(const Element& element, ValueSource& source)
    {
        const Layout layout = LayoutOf(element);
        if (!StartElement(element, layout))
            return false;
        // Only binary rows without lists have a fixed size, so they can be skipped in one step;
        // ASCII and list rows must be read value by value.
        const bool skipWhole = !layout.isVertex && !layout.isFace && source.IsBinary() &&
                               std::none_of(element.properties.begin(), element.properties.end(),
                                            [](const Property& p) { return p.isList; });
        if (skipWhole) {  // checked above: the rows fit in what is left
            // ReadElements already checked that count times this size fits in what is left.
            source.Skip(LeastItemSize(element) * static_cast<std::size_t>(element.count));
            return true;
        }
        std::vector<int> corners;
        for (long long i = 0; i < element.count; ++i) {
            // Defaults for the slots an item does not set; alpha starts opaque on whichever scale
            // the colours use.
            double values[5] = {0.0, 0.0, 0.0, layout.realColour ? 1.0 : 255.0, 0.0};
            corners.clear();
            if (!ReadItem(element, layout, i, source, values, corners))
                return false;
            StoreItem(layout, i, values, corners);
        }
        return true;
    }

    // One item's properties: the values of the slots into values, a face's corners into corners.
    bool ReadItem(const Element& element, const Layout& layout, long long i, ValueSource& source,
                  double (&values)[5], std::vector<int>& corners)
    {
        for (std::size_t k = 0; k < element.properties.size(); ++k) {
            const Property& p = element.properties[k];
            if (!p.isList) {
                double value = 0.0;
                if (!source.Read(p.type, value))
                    return Ended(element, i, source);
                // Values of properties without a slot are read only to move past them.
                if (layout.slot[k] >= 0)
                    values[layout.slot[k]] = value;
                continue;
            }
            if (!ReadList(element, p, layout.slot[k] == 4, i, source, corners))
                return false;
        }
        return true;
    }

    // A list property; its values are the face's corners when isCorners, else skipped.
    bool ReadList(const Element& element, const Property& p, bool isCorners, long long i,
                  ValueSource& source, std::vector<int>& corners)
    {
        double length = 0.0;
        if (!source.Read(p.countType, length))
            return Ended(element, i, source);
        // The least bytes one list value can take: its type's size in binary, two in ASCII.
        const std::size_t least = source.IsBinary() ? SizeOf(p.type) : 2;
        // A signed count type can give a negative length. For example, a count of 200 int32 values
        // with 100 binary bytes left fails, because 101 / 4 = 25.
        if (length < 0.0 || length > static_cast<double>((source.Remaining() + 1) / least))
            return Fail("'" + element.name + "' item " + std::to_string(i) + " has a list of " +
                        std::to_string(static_cast<long long>(length)) +
                        " values, more than the bytes left can hold");
        for (long long j = 0; j < static_cast<long long>(length); ++j) {
            double value = 0.0;
            if (!source.Read(p.type, value))
                return Ended(element, i, source);
            if (!isCorners)
                continue;
            // Index lists may be stored as reals: NaN, fractions and huge values name no vertex
            // (and must not reach an integer conversion).
            if (!(value >= 0.0 && value <= static_cast<double>(INT_MAX)) ||
                value != std::floor(value)) {
                std::string text;
                // The offending real is written out in its shortest exact form for the message.
                AppendShortest(text, value);
                return Fail("face " + std::to_string(i) + " refers to vertex " + text +
                            ", a vertex that does not exist");
            }
            corners.push_back(static_cast<int>(value));
        }
        return true;
    }

    // A vertex joins the positions; a face of three or more corners joins the faces with the
    // material of its colour.
    void StoreItem(const Layout& layout, long long i, const double (&values)[5],
                   const std::vector<int>& corners)
    {
        if (layout.isVertex) {
            // A coordinate that a float cannot hold exactly marks the mesh as needing double
            // coordinates.
            for (int c = 0; c < 3; ++c)
                if (!IsExactFloat(values[c]))
                    result_.mesh.doubleCoordinates = true;
            result_.mesh.positions.push_back({values[0], values[1], values[2]});
            return;
        }
        if (!layout.isFace)
            return;
        // Points and lines are counted for the warning and never reach the mesh.
        if (corners.size() < 3) {
            ++pointsAndLines_;
            return;
        }
        int material = -1;
        if (layout.colours) {
            std::uint32_t rgba = 0;
            // Red ends up in the high byte and alpha in the low one, packing 0xRRGGBBAA.
            for (int c = 0; c < 4; ++c)
                rgba = rgba << 8 | ColourMaterials::Channel(values[c], layout.realColour);
            // Without colours the face keeps material -1.
            material = colours_.MaterialOf(rgba);
        }
        // Kept in step with the mesh's faces, so messages can name a face by its number in the
        // file even after points and lines were dropped.
        faceNumber_.push_back(i);
        result_.mesh.AddFace(corners.data(), static_cast<int>(corners.size()), material);
    }

    // The check waits until all elements are read because a face element may come before the
    // vertex element, and vertexCount_ is only known once that element has started.
    bool CheckCorners()
    {
        const PolygonMesh& mesh = result_.mesh;
        if (!sawVertices_)
            return Fail("it has no 'vertex' element");
        // Negative indices were refused in ReadList, so only the upper bound is left to check.
        for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
            for (int k = 0; k < mesh.FaceSize(f); ++k)
                if (mesh.FaceBegin(f)[k] >= vertexCount_)
                    return Fail("face " + std::to_string(faceNumber_[f]) + " refers to vertex " +
                                std::to_string(mesh.FaceBegin(f)[k]) +
                                ", a vertex that does not exist (the file has " +
                                std::to_string(vertexCount_) + " vertices, 0 to " +
                                std::to_string(vertexCount_ - 1) + ")");
        return true;
    }

    void Finish(ValueSource& source)
    {
        // Each warning is added only when something was actually dropped.
        if (pointsAndLines_ > 0)
            result_.AddWarning(std::to_string(pointsAndLines_) +
                               " faces with fewer than three corners (points or lines) ignored");
        if (ignoredStrips_ > 0)
            result_.AddWarning("triangle strips ('tristrips') are not read and were ignored");
        // In ASCII, any word left over counts as data after the last element.
        if (!source.Empty())
            result_.AddWarning("data after the last element ignored");
    }

    // Any BOM has been removed; the ValueSource views the part after the header.
    std::string_view bytes_;
    ReadResult result_;
    ColourMaterials colours_;
    Encoding encoding_ = Encoding::Ascii;
    bool sawFormat_ = false;
    bool sawVertices_ = false;
    // The count from the vertex element's header line, used as the bound for face corners.
    long long vertexCount_ = 0;
    // In header order; ReadElements reads them in this order.
    std::vector<Element> elements_;
    std::vector<long long> faceNumber_;  // the file's number of each face kept
    // Faces of fewer than three corners, counted for the warning.
    long long pointsAndLines_ = 0;
    // Set when a non-empty tristrips element was met.
    long long ignoredStrips_ = 0;
};

}  // namespace

ReadResult ReadPly(std::string_view bytes)
{
    // Each call uses a fresh parser, so no state carries over from one file to the next.
    return PlyParser(bytes).Run();
}
