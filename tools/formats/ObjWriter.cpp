/*
 * Writes the .mtl library first, with one newmtl per attribute group under a unique name, then the
 * OBJ text that references it. That text holds all vertices in mesh order, then each group's faces
 * under its usemtl. The OBJ text is built in a string and written in chunks. Each file is closed,
 * with its error state checked, before anything else happens.
 */
#include "ObjWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "MaterialName.h"
#include "NumberText.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads errno, so it is called right after the call that failed.
std::string Failure()
{
    return std::string("cannot be written: ") + std::strerror(errno);
}

// Closes the stream even after a failed write, and reports false if an earlier write or the close
// failed.
bool Finish(File& file)
{
    const bool failed = std::ferror(file.get()) != 0;
    return std::fclose(file.release()) == 0 && !failed;
}

}  // namespace

std::string WriteObjFile(const PolygonMesh& mesh, const std::string& path)
{
    // Faces of each attribute group in face order; groups in ascending order, -1 first.
    std::map<int, std::vector<std::size_t>> facesOf;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
        facesOf[mesh.faceMaterial[f]].push_back(f);

    const std::filesystem::path objPath(path);
    // The library sits beside the OBJ and is named after its stem: "out/model.obj" gives
    // "out/model.mtl", and the mtllib line names only "model.mtl".
    const std::string mtlName = objPath.stem().string() + ".mtl";
    File mtl(std::fopen((objPath.parent_path() / mtlName).string().c_str(), "w"));
    if (!mtl)
        return Failure();
    std::set<std::string> usedNames;
    std::map<int, std::string> nameOf;
    for (const auto& entry : facesOf) {
        std::string name = "DefaultMaterial";
        std::uint32_t rgba = 0xFFFFFFFFu;
        if (entry.first >= 0) {
            const G3ExData& data = mesh.materials[static_cast<std::size_t>(entry.first)];
            name = MaterialName(data);
            rgba = data.rgba;
        }
        // Suffixes are appended to the already extended name: a second "red" becomes "red_2", and
        // then "red_2_3" if that is taken too.
        for (int suffix = 2; !usedNames.insert(name).second; ++suffix)
            name += "_" + std::to_string(suffix);
        nameOf[entry.first] = name;
        auto channel = [rgba](int shift) {
            return static_cast<double>((rgba >> shift) & 0xFFu) / 255.0;
        };
        std::fprintf(mtl.get(), "newmtl %s\nKd %.9g %.9g %.9g\nd %.9g\n\n", name.c_str(),
                     channel(24), channel(16), channel(8), channel(0));
    }
    if (!Finish(mtl))
        return Failure();

    File obj(std::fopen(path.c_str(), "w"));
    if (!obj)
        return Failure();
    std::string line = "# written by meshsimplify\nmtllib " + mtlName + "\n";
    for (const auto& p : mesh.positions) {
        line += 'v';
        for (double c : p) {
            line += ' ';
            AppendShortest(line, c);
        }
        line += '\n';
        // Buffered text is written out once it passes 60000 characters, so a large mesh is never
        // held as one string.
        if (line.size() > 60000) {
            std::fputs(line.c_str(), obj.get());
            line.clear();
        }
    }
    for (const auto& [group, faces] : facesOf) {
        line += "usemtl " + nameOf[group] + "\n";
        for (std::size_t f : faces) {
            line += 'f';
            for (int k = 0; k < mesh.FaceSize(f); ++k)
                line += ' ' + std::to_string(mesh.FaceBegin(f)[k] + 1);
            line += '\n';
            if (line.size() > 60000) {
                std::fputs(line.c_str(), obj.get());
                line.clear();
            }
        }
    }
    std::fputs(line.c_str(), obj.get());
    if (!Finish(obj))
        return Failure();
    return {};
}
