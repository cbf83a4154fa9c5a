// _meshsimplifier: the compiled part of the meshsimplifier package. The package's Python part
// checks and normalises the arguments; this side takes plain arrays, builds the program's
// PolygonMesh, and then does what the command-line program does between reading and writing:
// the same checks and cleaning, the same target rule, the same surface conversions both ways
// and the same call of the exported entry point.

#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "MeshCheck.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"
#include "PolygonMesh.h"
#include "Polykern/Polykern.h"
#include "PythonProgress.h"
#include "SimplifyTarget.h"
#include "StatusText.h"
#include "SurfaceConversion.h"

namespace py = pybind11;

namespace {

using Clock = std::chrono::steady_clock;
using Int64Array = py::array_t<std::int64_t, py::array::c_style>;

TargetKind TargetKindOf(const std::string& name)
{
    if (name == "ratio")
        return TargetKind::Ratio;
    if (name == "percent")
        return TargetKind::Percent;
    if (name == "target")
        return TargetKind::Triangles;
    throw py::value_error("unknown target kind '" + name + "'");
}

int ToInt(std::int64_t value, const char* what)
{
    if (value < INT_MIN || value > INT_MAX)
        throw py::value_error(std::string(what) + " " + std::to_string(value) +
                              " does not fit a 32-bit integer");
    return static_cast<int>(value);
}

// The faces as the package passes them: face f runs over faceVertices[starts[f] .. starts[f+1]),
// with per-face attribute ids (or none). Ids become the facets' material ids; -1 is "none",
// which is also what a facet without attributes reads back as.
PolygonMesh MakeMesh(const py::array_t<double, py::array::c_style>& vertices,
                     const Int64Array& starts, const Int64Array& faceVertices,
                     const py::object& attributes)
{
    if (vertices.ndim() != 2 || vertices.shape(1) != 3)
        throw py::value_error("vertices must have shape (n, 3)");
    if (starts.ndim() != 1 || faceVertices.ndim() != 1 || starts.size() < 1)
        throw py::value_error("face starts and face vertices must be one-dimensional");
    const py::ssize_t faceCount = starts.size() - 1;
    if (vertices.shape(0) > INT_MAX || faceVertices.size() > INT_MAX)
        throw py::value_error("the mesh is larger than the library can take");

    const bool hasIds = !attributes.is_none();
    Int64Array ids;
    if (hasIds) {
        ids = attributes.cast<Int64Array>();
        if (ids.ndim() != 1 || ids.size() != faceCount)
            throw py::value_error("face attributes must hold one id per face");
    }

    PolygonMesh mesh;
    auto v = vertices.unchecked<2>();
    mesh.positions.reserve(static_cast<std::size_t>(vertices.shape(0)));
    for (py::ssize_t i = 0; i < vertices.shape(0); ++i)
        mesh.positions.push_back({v(i, 0), v(i, 1), v(i, 2)});

    auto s = starts.unchecked<1>();
    auto corners = faceVertices.unchecked<1>();
    if (s(0) != 0 || s(faceCount) != faceVertices.size())
        throw py::value_error("face starts do not match the face vertices");
    std::map<int, int> materialOf;  // attribute id -> index into mesh.materials
    std::vector<int> face;
    for (py::ssize_t f = 0; f < faceCount; ++f) {
        if (s(f + 1) < s(f) + 3)
            throw py::value_error("face " + std::to_string(f) + " has fewer than 3 corners");
        face.clear();
        for (std::int64_t k = s(f); k < s(f + 1); ++k)
            face.push_back(ToInt(corners(k), "vertex index"));
        int material = -1;
        if (hasIds) {
            const int id = ToInt(ids.at(f), "face attribute");
            if (id != -1) {
                auto [it, added] =
                    materialOf.try_emplace(id, static_cast<int>(mesh.materials.size()));
                if (added) {
                    G3ExData data;
                    data.materialId = id;
                    mesh.materials.push_back(data);
                }
                material = it->second;
            }
        }
        mesh.AddFace(face.data(), static_cast<int>(face.size()), material);
    }
    return mesh;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a simplification through the entry point gave.
struct RunOutcome {
    int status = 0;
    bool built = false;
    PolygonMesh out;
    std::string failure;  // an exception's message
    bool outOfMemory = false;
    double simplifySeconds = 0.0;
};

// Builds the host surface and calls the entry point with the GIL released. Nothing here touches
// Python objects except the bridge, which takes the GIL back.
RunOutcome RunWithoutGil(PolygonMesh& mesh, int qslimType, const EntryPointTarget& target,
                         double percent, PythonProgress& bridge)
{
    RunOutcome run;
    py::gil_scoped_release release;
    try {
        std::unique_ptr<G3Surface> source = MakeSurface(mesh);
        mesh = PolygonMesh();  // the surface has it now; free the copy
        const auto start = Clock::now();
        std::unique_ptr<G3Surface> simplified(
            QSlimSimplifierAdapter(source.get(), qslimType, &run.status, target.targetTriangles,
                                   percent, target.percentMode, CHECK_LEVEL_TOPOLOGY, &bridge));
        run.simplifySeconds = SecondsSince(start);
        source.reset();
        if (simplified) {
            run.built = true;
            run.out = SurfaceToMesh(*simplified);
        }
    } catch (const std::bad_alloc&) {
        run.outOfMemory = true;
    } catch (const std::exception& e) {
        run.failure = e.what();
    }
    return run;
}

// Raises the Python exception for a run that gave no result.
void RaiseIfFailed(const RunOutcome& run)
{
    if (run.outOfMemory)
        throw std::bad_alloc();  // MemoryError
    if (!run.failure.empty())
        throw std::runtime_error("simplification failed: " + run.failure);
    if (!run.built)
        throw std::runtime_error(run.status == 0
                                     ? "the simplifier could not process this mesh (status 0)"
                                     : "the simplifier could not build the result surface");
}

// The result's vertices, triangles and per-triangle attribute ids as NumPy arrays.
void PutArrays(const PolygonMesh& out, bool withAttributes, py::dict& result)
{
    const auto vertexCount = static_cast<py::ssize_t>(out.positions.size());
    const auto faceCount = static_cast<py::ssize_t>(out.FaceCount());
    py::array_t<double> outVertices({vertexCount, py::ssize_t{3}});
    auto ov = outVertices.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < vertexCount; ++i)
        for (py::ssize_t c = 0; c < 3; ++c)
            ov(i, c) = out.positions[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
    py::array_t<std::int64_t> outFaces({faceCount, py::ssize_t{3}});
    py::array_t<std::int64_t> outIds(faceCount);
    auto of = outFaces.mutable_unchecked<2>();
    auto oi = outIds.mutable_unchecked<1>();
    for (py::ssize_t f = 0; f < faceCount; ++f) {
        const auto index = static_cast<std::size_t>(f);
        if (out.FaceSize(index) != 3)
            throw std::runtime_error("the simplifier returned a face that is not a triangle");
        for (py::ssize_t c = 0; c < 3; ++c)
            of(f, c) = out.FaceBegin(index)[c];
        const int material = out.faceMaterial[index];
        oi(f) = material < 0 ? -1 : out.materials[static_cast<std::size_t>(material)].materialId;
    }
    result["vertices"] = outVertices;
    result["faces"] = outFaces;
    result["face_attributes"] = withAttributes ? py::object(outIds) : py::object(py::none());
    result["output_vertices"] = vertexCount;
    result["output_triangles"] = faceCount;
}

py::dict Simplify(const py::array_t<double, py::array::c_style>& vertices,
                  const Int64Array& faceStarts, const Int64Array& faceVertices,
                  const py::object& attributes, int qslimType, const std::string& targetKind,
                  double ratio, double percent, int targetTriangles, py::object progress,
                  bool checkSignals)
{
    PolygonMesh mesh = MakeMesh(vertices, faceStarts, faceVertices, attributes);
    const TargetKind kind = TargetKindOf(targetKind);

    const MeshCheckResult check = CheckAndCleanMesh(mesh);
    if (!check.error.empty())
        throw py::value_error(check.error);
    const long long inputTriangles = mesh.TriangleCount();
    if (inputTriangles > INT_MAX)
        throw py::value_error("the mesh has more triangles than the library can take");
    const EntryPointTarget target = TargetFor(kind, ratio, targetTriangles, inputTriangles);

    py::dict result;
    result["input_vertices"] = mesh.positions.size();
    result["input_faces"] = mesh.FaceCount();
    result["dropped_faces"] = check.droppedFaces;
    result["unused_vertices"] = check.unusedVertices;

    PythonProgress bridge(std::move(progress), checkSignals);
    const RunOutcome run = RunWithoutGil(mesh, qslimType, target, percent, bridge);
    bridge.RaisePending();  // KeyboardInterrupt or the callback's exception
    RaiseIfFailed(run);

    PutArrays(run.out, !attributes.is_none(), result);
    result["status"] = run.status;
    result["status_text"] = StatusText(run.status);
    result["stopped"] = bridge.Cancelled();
    result["stopped_by_callback"] = bridge.StoppedByCallback();
    result["progress_calls"] = bridge.Calls();
    result["input_triangles"] =
        bridge.StartTriangles() >= 0 ? bridge.StartTriangles() : inputTriangles;
    result["target"] = bridge.Target();
    result["simplify_seconds"] = run.simplifySeconds;
    result["prepare_seconds"] = bridge.PrepareSeconds();
    result["contract_seconds"] = bridge.ContractSeconds();
    result["build_seconds"] = bridge.BuildSeconds();
    return result;
}

}  // namespace

PYBIND11_MODULE(_meshsimplifier, m)
{
    m.doc() = "The compiled part of meshsimplifier; use meshsimplifier.simplify.";
    m.def("simplify", &Simplify, py::arg("vertices").noconvert(),
          py::arg("face_starts").noconvert(), py::arg("face_vertices").noconvert(),
          py::arg("face_attributes"), py::arg("qslim_type"), py::arg("target_kind"),
          py::arg("ratio"), py::arg("percent"), py::arg("target"), py::arg("progress"),
          py::arg("check_signals"));
}
