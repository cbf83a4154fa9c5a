/*
 * Parses text OFF with OffParser. ReadHeader reads the keyword and the counts and checks them
 * against the bytes left; ReadVertices then reads exactly the declared vertices, and ReadFaces the
 * declared faces, each step running only if the one before succeeded. Face colours after the
 * corners become materials through ColourMaterials, which works on the same result mesh, so equal
 * colours share one attribute group. The first problem stops reading with result_.error set, and
 * Finish adds warnings only after every face was read.
 */
#include "OffReader.h"

#include <climits>
#include <vector>

#include "ColourMaterials.h"
#include "NumberText.h"
#include "TextCursor.h"

namespace {

struct Header {
    // Set by a "4" in the keyword. Each vertex then has a fourth value w, and ReadVertices divides
    // x, y and z by it.
    bool four = false;  // homogeneous coordinates
    // Taken from the header when the keyword has "n", else 3. Any value other than 3 is refused.
    int dimension = 3;
    long long vertices = 0;
    long long faces = 0;
};

// Message prefix naming the cursor's current line.
std::string At(const TextCursor& in)
{
    return "line " + std::to_string(in.Line()) + ": ";
}

// Splits "[ST][C][N][4][n]OFF" into its parts; false when the word is no such keyword.
bool ParseKeyword(std::string_view word, Header& header, bool& dimensionFollows)
{
    // The prefixes must come in this order and each at most once. "STC4nOFF" sets four and
    // dimensionFollows, while "NCOFF" leaves "C" unconsumed and is refused.
    if (word.size() < 3 || word.substr(word.size() - 3) != "OFF")
        return false;
    std::string_view prefix = word.substr(0, word.size() - 3);
    auto take = [&prefix](std::string_view part) {
        if (prefix.substr(0, part.size()) != part)
            return false;
        prefix.remove_prefix(part.size());
        return true;
    };
    take("ST");
    take("C");
    take("N");
    header.four = take("4");
    dimensionFollows = take("n");
    return prefix.empty();
}

// A word with a decimal point or exponent marks the colour as real-valued, and the flag is passed
// to ColourMaterials::Channel with each value.
bool IsRealText(std::string_view word)
{
    return word.find_first_of(".eE") != std::string_view::npos;
}

class OffParser {
public:
    // colours_ is built on result_.mesh. This relies on result_ being declared before colours_, so
    // it is constructed first.
    explicit OffParser(std::string_view text)
        : in_(WithoutByteOrderMark(text)), colours_(result_.mesh)
    {
    }

    ReadResult Run()
    {
        if (ReadHeader() && ReadVertices() && ReadFaces())
            Finish();
        return std::move(result_);
    }

private:
    bool Fail(std::string message)
    {
        result_.error = std::move(message);
        return false;
    }

    // Reads a count; word is its text when already read from the header line.
    bool ReadCount(const char* what, long long& count, std::string_view word = {})
    {
        // A count already read from the keyword's line is passed in as word; otherwise the next
        // word is read, which may be on a later line.
        if (word.empty())
            word = in_.NextWord();
        if (word.empty())
            return Fail("the OFF header ends before its " + std::string(what) + " count");
        // Counts are limited to 0..INT_MAX because vertex indices and face sizes are kept as int.
        if (!ParseInteger(word, count) || count < 0 || count > INT_MAX)
            return Fail(At(in_) + "the " + std::string(what) + " count '" + std::string(word) +
                        "' is not a count from 0 to " + std::to_string(INT_MAX));
        return true;
    }

    bool ReadHeader()
    {
        const std::string_view keyword = in_.NextWord();
        bool dimensionFollows = false;
        if (!ParseKeyword(keyword, header_, dimensionFollows))
            return Fail("it does not start with an OFF header (found '" +
                        std::string(keyword.substr(0, 40)) + "')");
        // The keyword's line may go on with BINARY, or with the first number of the header.
        std::string_view next = in_.WordOnLine();
        if (next == "BINARY")
            return Fail("it is a binary OFF file, which is not supported: save it as text OFF");
        // For nOFF, the dimension is the first number after the keyword. Once it is used, next is
        // cleared so the vertex count is read fresh.
        if (dimensionFollows) {
            long long dimension = 0;
            if (!ReadCount("dimension", dimension, next))
                return false;
            header_.dimension = static_cast<int>(dimension);
            next = {};
        }
        if (header_.dimension != 3)
            return Fail("its vertices are " + std::to_string(header_.dimension) +
                        "-dimensional; only 3-dimensional meshes can be simplified");
        if (!ReadCount("vertex", header_.vertices, next) || !ReadCount("face", header_.faces))
            return false;
        // The rest of the counts line is skipped, edge count included.
        in_.SkipLine();  // the edge count, which nothing needs

        // Each coordinate takes at least a digit and a separator, each face at least its
        // corner count and a separator: refuse counts the rest of the file cannot hold before
        // reserving room for them.
        const long long coordinates = header_.four ? 4 : 3;
        // For 10 vertices, 3 coordinates and 4 faces, 10 * 2 * 3 + 4 * 2 = 68 bytes must remain,
        // and the + 1 allows a final number with no separator after it. The counts are at most
        // INT_MAX, so the product fits a long long.
        const long long needed = header_.vertices * 2 * coordinates + header_.faces * 2;
        if (needed > static_cast<long long>(in_.Remaining()) + 1)
            return Fail("the header claims " + std::to_string(header_.vertices) + " vertices and " +
                        std::to_string(header_.faces) + " faces, more than the " +
                        std::to_string(in_.Remaining()) +
                        " bytes after it can hold: the file is damaged or truncated");
        return true;
    }

    bool ReadNumber(std::string_view word, const std::string& what, double& value)
    {
        if (ParseDouble(word, value))
            return true;
        return Fail(At(in_) + "'" + std::string(word.substr(0, 40)) + "' in " + what +
                    " is not a number");
    }

    bool ReadVertices()
    {
        PolygonMesh& mesh = result_.mesh;
        // The reservation is bounded by the byte check in ReadHeader.
        mesh.positions.reserve(static_cast<std::size_t>(header_.vertices));
        const int coordinates = header_.four ? 4 : 3;
        for (long long v = 0; v < header_.vertices; ++v) {
            double xyzw[4] = {0.0, 0.0, 0.0, 1.0};
            const std::string what = "vertex " + std::to_string(v);
            for (int k = 0; k < coordinates; ++k) {
                // NextWord may move past line ends and WordOnLine stays on the line. A vertex may
                // therefore start on any later line, but its coordinates must share that line.
                const std::string_view word = k == 0 ? in_.NextWord() : in_.WordOnLine();
                if (word.empty()) {
                    // Tells a file that ends early apart from a line that is too short.
                    if (in_.AtEnd())
                        return Fail("the file ends after " + std::to_string(v) + " of its " +
                                    std::to_string(header_.vertices) + " vertices");
                    return Fail(At(in_) + what + " has " + std::to_string(k) +
                                " coordinates on its line; it needs " +
                                std::to_string(coordinates));
                }
                if (!ReadNumber(word, what, xyzw[k]))
                    return false;
            }
            in_.SkipLine();  // normal, colour, texture coordinates
            // Homogeneous coordinates are divided out: (2, 4, 6, 2) becomes (1, 2, 3).
            if (header_.four)
                for (int k = 0; k < 3; ++k)
                    xyzw[k] /= xyzw[3];
            // Tested after the division, since dividing can produce values a float cannot hold.
            for (int k = 0; k < 3; ++k)
                if (!IsExactFloat(xyzw[k]))
                    mesh.doubleCoordinates = true;
            mesh.positions.push_back({xyzw[0], xyzw[1], xyzw[2]});
        }
        return true;
    }

    bool ReadFaces()
    {
        PolygonMesh& mesh = result_.mesh;
        std::vector<int> corners;
        for (long long f = 0; f < header_.faces; ++f) {
            const std::string_view countWord = in_.NextWord();
            if (countWord.empty())
                return Fail("the file ends after " + std::to_string(f) + " of its " +
                            std::to_string(header_.faces) + " faces: it is truncated");
            long long count = 0;
            // Each corner needs at least a digit and a separator, so a count above half the
            // remaining bytes plus one is refused before the loop starts.
            if (!ParseInteger(countWord, count) || count < 0 ||
                count > static_cast<long long>(in_.Remaining() / 2 + 1))
                return Fail(At(in_) + "face " + std::to_string(f) + " has the corner count '" +
                            std::string(countWord.substr(0, 40)) +
                            "', which is not a count the rest of the file can hold");
            corners.clear();
            for (long long k = 0; k < count; ++k) {
                // Corners are read with NextWord and may spread over lines. The colour is then
                // read from the line where the last corner ends.
                const std::string_view word = in_.NextWord();
                long long index = 0;
                if (word.empty())
                    return Fail("the file ends inside face " + std::to_string(f) + " of " +
                                std::to_string(header_.faces) + ": it is truncated");
                if (!ParseInteger(word, index))
                    return Fail(At(in_) + "corner '" + std::string(word.substr(0, 40)) +
                                "' of face " + std::to_string(f) + " is not a vertex number");
                // OFF numbers vertices from 0, so valid indices run from 0 to the vertex count
                // minus 1.
                if (index < 0 || index >= header_.vertices)
                    return Fail(At(in_) + "face " + std::to_string(f) + " refers to vertex " +
                                std::to_string(index) +
                                ", a vertex that does not exist (the file has " +
                                std::to_string(header_.vertices) + " vertices, 0 to " +
                                std::to_string(header_.vertices - 1) + ")");
                corners.push_back(static_cast<int>(index));
            }
            int material = -1;
            // The colour is read even for faces that will be dropped, so the rest of their line is
            // consumed before the next face.
            if (!ReadFaceColour(f, material))
                return false;
            if (count < 3) {
                ++pointsAndLines_;
                continue;
            }
            mesh.AddFace(corners.data(), static_cast<int>(corners.size()), material);
        }
        return true;
    }

    // The values after a face's last corner on its line.
    bool ReadFaceColour(long long face, int& material)
    {
        // Reads up to four numbers left on the face's line and skips the rest of that line. Three
        // or four values become a colour material; any other non-zero number of values is counted
        // as odd.
        double values[4] = {0.0, 0.0, 0.0, 1.0};
        bool real = false;
        int count = 0;
        for (std::string_view word = in_.WordOnLine(); !word.empty(); word = in_.WordOnLine()) {
            // Only the first four words are parsed, but count keeps growing, so five or more
            // values fall through to the odd-colour count.
            if (count < 4 &&
                !ReadNumber(word, "the colour of face " + std::to_string(face), values[count]))
                return false;
            real = real || IsRealText(word);
            ++count;
        }
        in_.SkipLine();
        if (count == 3 || count == 4) {
            // Integer colours with three values get alpha 255, so "255 0 0" becomes {255, 0, 0,
            // 255}. Real colours keep the default alpha 1.0, so "1.0 0 0" becomes {1, 0, 0, 1}.
            if (!real)
                values[3] = count == 4 ? values[3] : 255.0;
            std::uint32_t rgba = 0;
            // Shifting left before each channel packs the values red first into 0xRRGGBBAA.
            for (double value : values)
                rgba = rgba << 8 | ColourMaterials::Channel(value, real);
            material = colours_.MaterialOf(rgba);
        } else if (count > 0) {
            // One, two, or more than four values.
            ++oddColours_;
        }
        return true;
    }

    void Finish()
    {
        if (pointsAndLines_ > 0)
            result_.AddWarning(std::to_string(pointsAndLines_) +
                               " faces with fewer than three corners (points or lines) ignored");
        if (oddColours_ > 0)
            result_.AddWarning(
                std::to_string(oddColours_) +
                " face colours that are not 3 or 4 values (colour-map indices) ignored");
        // Any word left after the last face gives a warning, not an error.
        if (!in_.NextWord().empty())
            result_.AddWarning("data after the last face (line " + std::to_string(in_.Line()) +
                               " on) ignored");
    }

    TextCursor in_;
    ReadResult result_;
    ColourMaterials colours_;
    Header header_;
    long long pointsAndLines_ = 0;
    long long oddColours_ = 0;
};

}  // namespace

ReadResult ReadOff(std::string_view text)
{
    return OffParser(text).Run();
}
