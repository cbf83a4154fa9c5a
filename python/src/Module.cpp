// _meshsimplifier: the compiled part of the meshsimplifier package. The package's Python part
// checks and normalises the arguments; this side takes plain arrays, builds the program's
// PolygonMesh, and then does what the command-line program does between reading and writing:
// the same checks and cleaning, the same target rule, the same surface conversions both ways
// and the same call of the exported entry point.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "BlockSimplifier.h"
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
    long long blocks = 0;  // in blocks: their number
};

// Builds the host surface and calls the entry point with the GIL released. Nothing here touches
// Python objects except the bridge, which takes the GIL back.
RunOutcome RunWithoutGil(PolygonMesh& mesh, int qslimType, int quality,
                         const EntryPointTarget& target, double percent, PythonProgress& bridge)
{
    RunOutcome run;
    py::gil_scoped_release release;
    try {
        std::unique_ptr<G3Surface> source = MakeSurface(mesh);
        mesh = PolygonMesh();  // the surface has it now; free the copy
        const auto start = Clock::now();
        const QSlimSettings settings{static_cast<int>(sizeof(QSlimSettings)), quality};
        std::unique_ptr<G3Surface> simplified(QSlimSimplifierAdapterWithSettings(
            source.get(), qslimType, &run.status, target.targetTriangles, percent,
            target.percentMode, CHECK_LEVEL_TOPOLOGY, &bridge, &settings));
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

// The block road (BlockSimplifier.h) with the GIL released: the first pass on this process's
// threads, or the blocks' results computed elsewhere (given), then the stitch and the second
// pass, which reports to the bridge.
RunOutcome RunBlocksWithoutGil(PolygonMesh& mesh, const BlockRunSettings& settings,
                               std::vector<BlockMesh>* given, int givenStatus,
                               PythonProgress& bridge)
{
    RunOutcome run;
    py::gil_scoped_release release;
    try {
        const auto start = Clock::now();
        int firstStatus = givenStatus;
        PolygonMesh stitched;
        if (given) {
            run.blocks = static_cast<long long>(given->size());
            stitched = StitchBlocks(*given, mesh.positions.size());
            given->clear();
        } else {
            FirstPassResult first = SimplifyInBlocks(mesh, settings);
            run.blocks = static_cast<long long>(first.blocks);
            firstStatus = first.status;
            stitched = std::move(first.stitched);
        }
        mesh = PolygonMesh();
        CallOutcome second = SimplifyStitched(stitched, settings, firstStatus, &bridge);
        run.simplifySeconds = SecondsSince(start);
        run.status = second.status;
        run.built = second.built;
        run.out = std::move(second.out);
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
    if (!run.built && run.status == 0)
        throw std::runtime_error("the simplifier could not process this mesh (status 0)");
    // The library builds no surface only when no triangle is left, and it removes only flat
    // triangles outright (the check before the run refuses a mesh of flat faces only; this is
    // what remains of the case).
    if (!run.built)
        throw py::value_error("all triangles are flat (their corners lie on one line, so they "
                              "have no area) and were removed, leaving no surface");
}

// A mesh's positions as an n x 3 array.
py::array_t<double> VertexArray(const PolygonMesh& mesh)
{
    const auto n = static_cast<py::ssize_t>(mesh.positions.size());
    py::array_t<double> vertices({n, py::ssize_t{3}});
    auto v = vertices.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < n; ++i)
        for (py::ssize_t c = 0; c < 3; ++c)
            v(i, c) = mesh.positions[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
    return vertices;
}

// The attribute id of face f: its material's id, -1 for none.
std::int64_t AttributeIdOf(const PolygonMesh& mesh, std::size_t f)
{
    const int material = mesh.faceMaterial[f];
    return material < 0 ? -1 : mesh.materials[static_cast<std::size_t>(material)].materialId;
}

// The result's vertices, triangles and per-triangle attribute ids as NumPy arrays.
void PutArrays(const PolygonMesh& out, bool withAttributes, py::dict& result)
{
    const auto vertexCount = static_cast<py::ssize_t>(out.positions.size());
    const auto faceCount = static_cast<py::ssize_t>(out.FaceCount());
    py::array_t<double> outVertices = VertexArray(out);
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
        oi(f) = AttributeIdOf(out, index);
    }
    result["vertices"] = outVertices;
    result["faces"] = outFaces;
    result["face_attributes"] = withAttributes ? py::object(outIds) : py::object(py::none());
    result["output_vertices"] = vertexCount;
    result["output_triangles"] = faceCount;
}

// A cleaned mesh with its target, and the first fields of the result.
struct PreparedMesh {
    PolygonMesh mesh;
    EntryPointTarget target;
    long long inputTriangles = 0;
    py::dict result;
};

PreparedMesh Prepare(const py::array_t<double, py::array::c_style>& vertices,
                     const Int64Array& faceStarts, const Int64Array& faceVertices,
                     const py::object& attributes, const std::string& targetKind, double ratio,
                     int targetTriangles)
{
    PreparedMesh prepared;
    prepared.mesh = MakeMesh(vertices, faceStarts, faceVertices, attributes);
    const TargetKind kind = TargetKindOf(targetKind);

    const MeshCheckResult check = CheckAndCleanMesh(prepared.mesh);
    if (!check.error.empty())
        throw py::value_error(check.error);
    prepared.inputTriangles = prepared.mesh.TriangleCount();
    if (prepared.inputTriangles > INT_MAX)
        throw py::value_error("the mesh has more triangles than the library can take");
    prepared.target = TargetFor(kind, ratio, targetTriangles, prepared.inputTriangles);

    prepared.result["input_vertices"] = prepared.mesh.positions.size();
    prepared.result["input_faces"] = prepared.mesh.FaceCount();
    prepared.result["dropped_faces"] = check.droppedFaces;
    prepared.result["unused_vertices"] = check.unusedVertices;
    return prepared;
}

// Raises for a failed run, else fills the rest of the result.
py::dict Finish(const RunOutcome& run, PythonProgress& bridge, bool withAttributes,
                long long inputTriangles, py::dict result)
{
    bridge.RaisePending();  // KeyboardInterrupt or the callback's exception
    RaiseIfFailed(run);

    PutArrays(run.out, withAttributes, result);
    result["status"] = run.status;
    result["status_text"] = StatusText(run.status);
    result["stopped"] = bridge.Cancelled();
    result["stopped_by_callback"] = bridge.StoppedByCallback();
    result["progress_calls"] = bridge.Calls();
    result["input_triangles"] =
        bridge.StartTriangles() >= 0 && run.blocks == 0 ? bridge.StartTriangles() : inputTriangles;
    result["target"] = bridge.Target();
    result["simplify_seconds"] = run.simplifySeconds;
    result["prepare_seconds"] = bridge.PrepareSeconds();
    result["contract_seconds"] = bridge.ContractSeconds();
    result["build_seconds"] = bridge.BuildSeconds();
    result["blocks"] = run.blocks;
    return result;
}

BlockRunSettings BlockSettings(const PreparedMesh& prepared, int qslimType, int quality,
                               double percent, long long blockTriangles)
{
    BlockRunSettings settings;
    settings.blockTriangles = blockTriangles;
    const unsigned cores = std::thread::hardware_concurrency();
    settings.workers = cores > 0 ? static_cast<int>(cores) : 1;
    settings.call.qslimType = qslimType;
    settings.call.quality = quality;
    settings.call.target = prepared.target;
    settings.call.percent = percent;
    settings.finalTarget = FinalTarget(settings.call, prepared.inputTriangles);
    return settings;
}

py::dict Simplify(const py::array_t<double, py::array::c_style>& vertices,
                  const Int64Array& faceStarts, const Int64Array& faceVertices,
                  const py::object& attributes, int qslimType, int quality,
                  const std::string& targetKind, double ratio, double percent, int targetTriangles,
                  py::object progress, bool checkSignals, long long blocks)
{
    PreparedMesh prepared =
        Prepare(vertices, faceStarts, faceVertices, attributes, targetKind, ratio, targetTriangles);
    PythonProgress bridge(std::move(progress), checkSignals);
    const long long blockTriangles = BlockTrianglesFor(blocks, prepared.inputTriangles);
    RunOutcome run;
    if (blockTriangles > 0) {
        // The first pass stops when the second pass's bridge would: its flag is not set before
        // the second pass, so Ctrl-C and the callback are heard from the second pass on.
        BlockProgress firstPass(nullptr, nullptr);
        BlockRunSettings settings =
            BlockSettings(prepared, qslimType, quality, percent, blockTriangles);
        settings.progress = &firstPass;
        run = RunBlocksWithoutGil(prepared.mesh, settings, nullptr, 1, bridge);
    } else {
        run = RunWithoutGil(prepared.mesh, qslimType, quality, prepared.target, percent, bridge);
    }
    return Finish(run, bridge, !attributes.is_none(), prepared.inputTriangles,
                  std::move(prepared.result));
}

// Arrays of a block's mesh: (vertices, face starts, face vertices, ids or None).
py::tuple MeshArrays(const PolygonMesh& mesh, bool withIds)
{
    py::array_t<double> vertices = VertexArray(mesh);
    Int64Array starts(static_cast<py::ssize_t>(mesh.faceStarts.size()));
    Int64Array corners(static_cast<py::ssize_t>(mesh.faceVertices.size()));
    Int64Array ids(static_cast<py::ssize_t>(mesh.FaceCount()));
    std::copy(mesh.faceStarts.begin(), mesh.faceStarts.end(), starts.mutable_data());
    std::copy(mesh.faceVertices.begin(), mesh.faceVertices.end(), corners.mutable_data());
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
        ids.mutable_data()[f] = AttributeIdOf(mesh, f);
    return py::make_tuple(vertices, starts, corners, withIds ? py::object(ids) : py::none());
}

// The executor road: the mesh cut into blocks here, the blocks simplified wherever the caller's
// executor runs simplify_block, their results joined and finished here. A mesh that goes through
// one call (blocks off, or too few triangles for auto) makes a job of no blocks, whose finish is
// that call: the mesh is checked and cleaned once either way.
class BlockJob {
public:
    BlockJob(PreparedMesh prepared, bool withIds, const BlockRunSettings& settings)
        : prepared_(std::move(prepared)),
          withIds_(withIds),
          settings_(settings),
          partition_(settings.blockTriangles > 0
                         ? PartitionFaces(prepared_.mesh, settings.blockTriangles)
                         : BlockPartition()),
          scratch_(partition_.BlockCount() > 0 ? prepared_.mesh.positions.size() : 0, -1),
          shared_(partition_.BlockCount())
    {
    }

    std::size_t BlockCount() const { return partition_.BlockCount(); }

    // (vertices, face starts, face vertices, ids or None, shared count, target, QSLIM_TYPE)
    py::tuple Block(std::size_t block)
    {
        if (block >= BlockCount())
            throw py::index_error("no block " + std::to_string(block));
        BlockMesh mesh = ExtractBlock(prepared_.mesh, partition_, block, scratch_);
        shared_[block] = mesh.shared;
        const int target =
            FirstPassTarget(partition_.BlockTriangles(prepared_.mesh, block),
                            prepared_.inputTriangles, settings_.finalTarget, settings_.margin);
        py::tuple arrays = MeshArrays(mesh.mesh, withIds_);
        return py::make_tuple(arrays[0], arrays[1], arrays[2], arrays[3], mesh.shared.size(),
                              target, settings_.call.qslimType, settings_.call.quality);
    }

    // results: per block, what simplify_block returned.
    py::dict Finish(const py::list& results, py::object progress, bool checkSignals)
    {
        if (results.size() != BlockCount())
            throw py::value_error("one result per block is needed");
        if (settings_.blockTriangles <= 0) {
            PythonProgress bridge(std::move(progress), checkSignals);
            const EntryPointCall& call = settings_.call;
            RunOutcome run = RunWithoutGil(prepared_.mesh, call.qslimType, call.quality,
                                           call.target, call.percent, bridge);
            return ::Finish(run, bridge, withIds_, prepared_.inputTriangles, prepared_.result);
        }
        std::vector<BlockMesh> blocks(BlockCount());
        int firstStatus = 1;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const py::tuple r = results[b].cast<py::tuple>();
            blocks[b].mesh = MakeMesh(r[0].cast<py::array_t<double, py::array::c_style>>(),
                                      r[1].cast<Int64Array>(), r[2].cast<Int64Array>(), r[3]);
            const auto shared = r[4].cast<std::size_t>();
            if (shared != 0 && shared != shared_[b].size())
                throw py::value_error("block " + std::to_string(b) + " has no result of its own");
            blocks[b].shared.assign(shared_[b].begin(),
                                    shared_[b].begin() + static_cast<long>(shared));
            firstStatus = std::max(firstStatus, r[5].cast<int>());
        }
        PythonProgress bridge(std::move(progress), checkSignals);
        RunOutcome run =
            RunBlocksWithoutGil(prepared_.mesh, settings_, &blocks, firstStatus, bridge);
        return ::Finish(run, bridge, withIds_, prepared_.inputTriangles, prepared_.result);
    }

private:
    PreparedMesh prepared_;
    bool withIds_;
    BlockRunSettings settings_;
    BlockPartition partition_;
    std::vector<int> scratch_;
    std::vector<std::vector<int>> shared_;
};

// The mesh's BlockJob (of no blocks when it goes through one call).
std::unique_ptr<BlockJob> PlanBlocks(const py::array_t<double, py::array::c_style>& vertices,
                                     const Int64Array& faceStarts, const Int64Array& faceVertices,
                                     const py::object& attributes, int qslimType, int quality,
                                     const std::string& targetKind, double ratio, double percent,
                                     int targetTriangles, long long blocks)
{
    PreparedMesh prepared =
        Prepare(vertices, faceStarts, faceVertices, attributes, targetKind, ratio, targetTriangles);
    const long long blockTriangles = BlockTrianglesFor(blocks, prepared.inputTriangles);
    const BlockRunSettings settings =
        BlockSettings(prepared, qslimType, quality, percent, blockTriangles);
    return std::make_unique<BlockJob>(std::move(prepared), !attributes.is_none(), settings);
}

// One block (as BlockJob::Block gave it) through the entry point: (vertices, face starts, face
// vertices, ids or None, shared count, status, kept whole).
py::tuple SimplifyBlockArrays(const py::array_t<double, py::array::c_style>& vertices,
                              const Int64Array& faceStarts, const Int64Array& faceVertices,
                              const py::object& ids, std::size_t sharedCount, int target,
                              int qslimType, int quality)
{
    BlockMesh block;
    block.mesh = MakeMesh(vertices, faceStarts, faceVertices, ids);
    if (sharedCount > block.mesh.positions.size())
        throw py::value_error("more shared vertices than vertices");
    block.shared.resize(sharedCount);
    EntryPointCall call;
    call.qslimType = qslimType;
    call.quality = quality;
    BlockOutcome outcome;
    {
        py::gil_scoped_release release;
        outcome = SimplifyBlock(std::move(block), target, call, nullptr);
    }
    py::tuple arrays = MeshArrays(outcome.result.mesh, !ids.is_none());
    return py::make_tuple(arrays[0], arrays[1], arrays[2], arrays[3], outcome.result.shared.size(),
                          outcome.status, outcome.keptWhole);
}

}  // namespace

PYBIND11_MODULE(_meshsimplifier, m)
{
    m.doc() = "The compiled part of meshsimplifier; use meshsimplifier.simplify.";
    m.def("simplify", &Simplify, py::arg("vertices").noconvert(),
          py::arg("face_starts").noconvert(), py::arg("face_vertices").noconvert(),
          py::arg("face_attributes"), py::arg("qslim_type"), py::arg("quality"),
          py::arg("target_kind"), py::arg("ratio"), py::arg("percent"), py::arg("target"),
          py::arg("progress"), py::arg("check_signals"), py::arg("blocks"));
    m.def("plan_blocks", &PlanBlocks, py::arg("vertices").noconvert(),
          py::arg("face_starts").noconvert(), py::arg("face_vertices").noconvert(),
          py::arg("face_attributes"), py::arg("qslim_type"), py::arg("quality"),
          py::arg("target_kind"), py::arg("ratio"), py::arg("percent"), py::arg("target"),
          py::arg("blocks"));
    m.def("simplify_block", &SimplifyBlockArrays, py::arg("vertices").noconvert(),
          py::arg("face_starts").noconvert(), py::arg("face_vertices").noconvert(),
          py::arg("face_attributes"), py::arg("shared_count"), py::arg("target"),
          py::arg("qslim_type"), py::arg("quality"));
    py::class_<BlockJob>(m, "BlockJob")
        .def_property_readonly("block_count", &BlockJob::BlockCount)
        .def("block", &BlockJob::Block, py::arg("index"))
        .def("finish", &BlockJob::Finish, py::arg("results"), py::arg("progress"),
             py::arg("check_signals"));
}
