/*
 * Parses OBJ text in one pass. ObjParser walks the lines through a TextCursor and collects
 * positions, faces and usemtl materials into a ReadResult, and it loads each mtllib through the
 * caller's loader to gather colours by material name. Positive corner numbers are range-checked
 * only after the whole file is read, by CheckCorners, and Finish attaches the colours at the end.
 * Faces may therefore come before the vertices they use, and usemtl may come before mtllib. The
 * first error stops reading with result_.error set, and warnings are added only when reading
 * succeeds.
 */
#include "ObjReader.h"

#include <climits>
#include <map>
#include <set>
#include <vector>

#include "NumberText.h"
#include "TextCursor.h"

namespace {

// Packs four 0..1 channels into 0xRRGGBBAA, red in the top byte. A value that is not above 0 (NaN
// included) gives 0, a value of 1 or more gives 255, and others are rounded, so 0.5 gives 0.5 *
// 255 + 0.5 = 128.
std::uint32_t PackRgba(const double rgba[4])
{
    std::uint32_t packed = 0;
    for (int c = 0; c < 4; ++c) {
        const double v = rgba[c];
        const std::uint32_t channel = !(v > 0.0) ? 0u
                                      : v >= 1.0 ? 255u
                                                 : static_cast<std::uint32_t>(v * 255.0 + 0.5);
        packed = packed << 8 | channel;
    }
    return packed;
}

// The colours of a material library: name -> 0xRRGGBBAA.
void ReadMaterialLibrary(std::string_view text, std::map<std::string, std::uint32_t>& colours)
{
    // Each newmtl stores the previous material and starts the new one at opaque white. A name
    // defined again, in this library or a later one, overwrites the earlier colour in colours. Any
    // statement other than Kd, d and Tr is skipped with its line.
    TextCursor in(WithoutByteOrderMark(text));
    std::string name;
    double rgba[4] = {1.0, 1.0, 1.0, 1.0};
    auto store = [&]() {
        if (!name.empty())
            colours[name] = PackRgba(rgba);
    };
    while (!in.AtEnd()) {
        const std::string_view keyword = in.WordOnLine();
        if (keyword == "newmtl") {
            store();
            // The whole rest of the line is the name, so a name containing spaces is kept as one
            // name and matches usemtl's rest of line.
            name = std::string(in.RestOfLine());
            rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0;
        } else if (keyword == "Kd") {
            for (int c = 0; c < 3; ++c)
                ParseDouble(in.WordOnLine(), rgba[c]);
        } else if (keyword == "d") {
            ParseDouble(in.WordOnLine(), rgba[3]);
        } else if (keyword == "Tr") {
            // Tr is transparency, so alpha is its complement: Tr 0.25 gives alpha 0.75. An
            // unreadable Tr leaves alpha unchanged.
            double transparency = 0.0;
            if (ParseDouble(in.WordOnLine(), transparency))
                rgba[3] = 1.0 - transparency;
        }
        in.SkipLine();
    }
    store();
}

// Keywords read without effect and without a warning. Any other keyword that is not handled in
// ReadLines is reported as unsupported.
bool Ignored(std::string_view keyword)
{
    static const std::set<std::string_view> known = {
        "vt",       "vn",         "vp",        "g",    "o",     "s",
        "mg",       "usemap",     "maplib",    "lod",  "bevel", "c_interp",
        "d_interp", "shadow_obj", "trace_obj", "call", "csh"};
    return known.count(keyword) > 0;
}

class ObjParser {
public:
    ObjParser(std::string_view text, const MaterialLibraryLoader& loadLibrary)
        : in_(WithoutByteOrderMark(text)), loadLibrary_(loadLibrary)
    {
    }

    // Run moves result_ out, so each parser gives one result. Finish runs only when every line was
    // read and every corner exists.
    ReadResult Run()
    {
        if (ReadLines() && CheckCorners())
            Finish();
        return std::move(result_);
    }

private:
    // Prefixes the current line number and returns false, so callers can write return Fail(...).
    bool Fail(std::string message)
    {
        result_.error = "line " + std::to_string(in_.Line()) + ": " + std::move(message);
        return false;
    }

    bool ReadLines()
    {
        while (!in_.AtEnd()) {
            const std::string_view keyword = in_.WordOnLine();
            bool ok = true;
            if (keyword == "v")
                ok = ReadVertex();
            else if (keyword == "f")
                ok = ReadFace();
            else if (keyword == "usemtl")
                UseMaterial(in_.RestOfLine());
            else if (keyword == "mtllib")
                LoadLibraries();
            else if (keyword == "p" || keyword == "l")
                ++pointsAndLines_;
            else if (!keyword.empty() && !Ignored(keyword) && unsupported_.empty())
                unsupported_ = "'" + std::string(keyword.substr(0, 20)) + "' (line " +
                               std::to_string(in_.Line()) + ")";
            if (!ok)
                return false;
            in_.SkipLine();
        }
        return true;
    }

    bool ReadVertex()
    {
        double xyz[3];
        for (double& c : xyz) {
            const std::string_view word = in_.WordOnLine();
            if (word.empty())
                return Fail("a vertex needs three coordinates");
            if (!ParseDouble(word, c))
                return Fail("'" + std::string(word.substr(0, 40)) + "' is not a number");
            // A single coordinate that a float cannot hold exactly marks the whole mesh for double
            // output.
            if (!IsExactFloat(c))
                result_.mesh.doubleCoordinates = true;
        }
        // Corners are stored as int, so the count of positions is kept at or below INT_MAX by
        // checking before each push.
        if (result_.mesh.positions.size() >= static_cast<std::size_t>(INT_MAX))
            return Fail("the file has more vertices than the program can take");
        result_.mesh.positions.push_back({xyz[0], xyz[1], xyz[2]});
        return true;
    }

    bool ReadFace()
    {
        corners_.clear();
        const long long count = static_cast<long long>(result_.mesh.positions.size());
        for (std::string_view word = in_.WordOnLine(); !word.empty(); word = in_.WordOnLine()) {
            // Only the text before the first slash is the vertex number; texture and normal
            // numbers after it are ignored. Zero is refused because OBJ numbers vertices from 1.
            const std::string_view number = word.substr(0, word.find('/'));
            long long index = 0;
            if (!ParseInteger(number, index) || index == 0)
                return Fail("face corner '" + std::string(word.substr(0, 40)) +
                            "' does not start with a vertex number");
            // Negative numbers count back from the latest vertex; positive ones are checked
            // once all vertices are known.
            if (index < 0) {
                // With 5 vertices read so far, -1 gives 5 - 1 + 1 = 5, the latest vertex, and -5
                // gives 1. -6 fails here.
                if (index < -count)  // not -index > count: -LLONG_MIN overflows
                    return Fail("face corner " + std::to_string(index) +
                                " refers to a vertex that does not exist (only " +
                                std::to_string(count) + " vertices so far)");
                index = count + index + 1;
            }
            // A number too large for int is refused at once. Smaller positive numbers beyond the
            // last vertex are left for CheckCorners.
            if (index > INT_MAX)
                return Fail("face corner " + std::to_string(index) +
                            " refers to a vertex that does not exist");
            corners_.push_back(static_cast<int>(index - 1));
        }
        // A face line with fewer than three corners is counted with the points and lines and is
        // not added.
        if (corners_.size() < 3) {
            ++pointsAndLines_;
            return true;
        }
        // One entry is pushed per face added, so faceLine_[f] is the line of face f when
        // CheckCorners reports it.
        faceLine_.push_back(in_.Line());
        result_.mesh.AddFace(corners_.data(), static_cast<int>(corners_.size()), material_);
        return true;
    }

    void UseMaterial(std::string_view name)
    {
        // The first usemtl of a name appends a material whose materialId is its index in
        // materials. Repeats of the name reuse that index, so faces under the same name share one
        // attribute group.
        auto [it, added] = materialOf_.try_emplace(std::string(name),
                                                   static_cast<int>(result_.mesh.materials.size()));
        if (added) {
            G3ExData data;
            data.materialId = it->second;
            data.name = it->first;
            result_.mesh.materials.push_back(data);
        }
        material_ = it->second;
    }

    void LoadLibraries()
    {
        for (std::string_view name = in_.WordOnLine(); !name.empty(); name = in_.WordOnLine()) {
            // A library named again was read (or missed) already.
            if (!libraryNames_.emplace(name).second)
                continue;
            std::string bytes;
            // With no loader, each library counts as "not loaded". Only the first problem is kept,
            // as the single missing-library warning.
            const std::string problem =
                loadLibrary_ ? loadLibrary_(std::string(name), bytes) : "not loaded";
            if (problem.empty())
                ReadMaterialLibrary(bytes, colours_);
            else if (missingLibrary_.empty())
                missingLibrary_ = "material library '" + std::string(name) + "' " + problem +
                                  ": its materials keep their names but not their colours";
        }
    }

    // Corners are stored zero-based, so a value of count or more is a number past the last vertex.
    // The message adds 1 back to show the number as the file wrote it.
    bool CheckCorners()
    {
        const PolygonMesh& mesh = result_.mesh;
        const long long count = static_cast<long long>(mesh.positions.size());
        for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
            for (int k = 0; k < mesh.FaceSize(f); ++k)
                if (mesh.FaceBegin(f)[k] >= count) {
                    result_.error = "line " + std::to_string(faceLine_[f]) +
                                    ": a face refers to vertex " +
                                    std::to_string(mesh.FaceBegin(f)[k] + 1) +
                                    ", a vertex that does not exist (the file has " +
                                    std::to_string(count) + " vertices)";
                    return false;
                }
        return true;
    }

    // Colours are matched to materials by name. A material that no library defines keeps the rgba
    // its G3ExData started with.
    void Finish()
    {
        for (G3ExData& data : result_.mesh.materials) {
            auto found = colours_.find(data.name);
            if (found != colours_.end())
                data.rgba = found->second;
        }
        if (pointsAndLines_ > 0)
            result_.AddWarning(std::to_string(pointsAndLines_) + " points or lines ignored");
        if (!unsupported_.empty())
            result_.AddWarning("statements the program does not read, such as " + unsupported_ +
                               ", ignored");
        if (!missingLibrary_.empty())
            result_.AddWarning(missingLibrary_);
    }

    TextCursor in_;
    const MaterialLibraryLoader& loadLibrary_;
    ReadResult result_;
    std::vector<int> corners_;
    std::vector<long long> faceLine_;
    std::map<std::string, int> materialOf_;
    std::map<std::string, std::uint32_t> colours_;
    std::set<std::string, std::less<>> libraryNames_;
    // -1 until the first usemtl, so faces before it have no attributes.
    int material_ = -1;
    // Counts p and l statements as well as f lines with fewer than three corners.
    long long pointsAndLines_ = 0;
    std::string unsupported_;
    std::string missingLibrary_;
};

}  // namespace

ReadResult ReadObj(std::string_view text, const MaterialLibraryLoader& loadLibrary)
{
    return ObjParser(text, loadLibrary).Run();
}
