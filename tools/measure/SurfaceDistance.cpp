/*
 * Measures the two-sided distance between two triangle meshes held as CompactMesh: float positions
 * relative to a shared origin and scale. Each mesh gets an Embree hierarchy (NearestPointIndex).
 * Each Direction samples one mesh's surface by area, plus all its vertices, and asks the other
 * mesh's index for the nearest distance. RunDirections spreads the chunks of both directions over
 * threads, and MeasureSurfaceDistance combines the per-chunk figures into max, mean and rms, plus
 * per-triangle maxima for the page when asked. The CompactMeshFrom functions build the meshes,
 * placing the frame so that coordinates stay near unit size.
 */
#include "SurfaceDistance.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include "Polykern/Polykern.h"

namespace {

// Arithmetic is done in doubles even though the meshes store floats.
struct Vec3 {
    double x, y, z;
};

Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(double s, const Vec3& a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length2(const Vec3& a)
{
    return Dot(a, a);
}

// Squared distance from p to the closed segment ab.
double SegmentDistance2(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    const double length2 = Length2(ab);
    // The closest point's parameter along ab, clamped to the segment; a zero-length segment
    // reduces to the point a.
    double t = length2 > 0.0 ? Dot(p - a, ab) / length2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return Length2(p - (a + t * ab));
}

// Squared distance from p to the triangle abc: the closest point by Voronoi regions (Ericson,
// Real-Time Collision Detection, 5.1.5); degenerate triangles are their three sides.
double TriangleDistance2(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    // Written as !(x > 0) so that a NaN area also takes the three-sides path.
    if (!(Length2(Cross(ab, ac)) > 0.0))
        return std::min(
            {SegmentDistance2(p, a, b), SegmentDistance2(p, b, c), SegmentDistance2(p, c, a)});
    const Vec3 ap = p - a;
    const double d1 = Dot(ab, ap);
    const double d2 = Dot(ac, ap);
    // Each test from here on returns when p's closest point is a corner or lies on an edge; only
    // the final case projects onto the face itself.
    if (d1 <= 0.0 && d2 <= 0.0)
        return Length2(ap);
    const Vec3 bp = p - b;
    const double d3 = Dot(ab, bp);
    const double d4 = Dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return Length2(bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return Length2(p - (a + (d1 / (d1 - d3)) * ab));
    const Vec3 cp = p - c;
    const double d5 = Dot(ab, cp);
    const double d6 = Dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return Length2(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return Length2(p - (a + (d2 / (d2 - d6)) * ac));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return Length2(p - (b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b)));
    // Barycentric weights for the inside case: vb and vc each divided by va + vb + vc.
    const double denominator = 1.0 / (va + vb + vc);
    const double distance2 = Length2(p - (a + (vb * denominator) * ab + (vc * denominator) * ac));
    // A nearly flat triangle can make that sum so small that the result is inf or NaN; the sides
    // then give the answer.
    if (std::isfinite(distance2))
        return distance2;
    return std::min(
        {SegmentDistance2(p, a, b), SegmentDistance2(p, b, c), SegmentDistance2(p, c, a)});
}

Vec3 VertexOf(const CompactMesh& mesh, std::uint32_t v)
{
    // positions holds x, y, z of each vertex in sequence, so vertex v starts at 3 * v.
    const float* p = mesh.positions.data() + 3 * static_cast<std::size_t>(v);
    return {p[0], p[1], p[2]};
}

void TriangleCorners(const CompactMesh& mesh, std::size_t t, Vec3& a, Vec3& b, Vec3& c)
{
    const std::uint32_t* corners = mesh.triangles.data() + 3 * t;
    a = VertexOf(mesh, corners[0]);
    b = VertexOf(mesh, corners[1]);
    c = VertexOf(mesh, corners[2]);
}

// A uniform number in [0, 1) from the seed, the sample number and the stream (splitmix64).
double Uniform(std::uint64_t seed, std::uint64_t sample, std::uint64_t stream)
{
    // sample and stream enter as separate multiples, so the three streams of one sample draw
    // unrelated numbers.
    std::uint64_t z = seed + sample * 0x9e3779b97f4a7c15ULL + stream * 0xd1b54a32d192ed03ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 give a value below 1 at double's full resolution.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// Also marks "no compact index yet" in CompactMeshFromSurface.
constexpr std::uint32_t kNoTriangle = std::numeric_limits<std::uint32_t>::max();

// The nearest-point search of one query, handed to Embree's callback.
struct NearestQuery {
    // Set per call to Distance; the query lives only during that call.
    const CompactMesh* mesh = nullptr;
    Vec3 point{0.0, 0.0, 0.0};
    double best2 = std::numeric_limits<double>::infinity();
    std::uint32_t bestTriangle = kNoTriangle;
};

bool VisitTriangle(RTCPointQueryFunctionArguments* args)
{
    // userPtr is the NearestQuery passed to rtcPointQuery.
    auto* query = static_cast<NearestQuery*>(args->userPtr);
    Vec3 a, b, c;
    TriangleCorners(*query->mesh, args->primID, a, b, c);
    const double distance2 = TriangleDistance2(query->point, a, b, c);
    // Ties go to the lower triangle number, so that the answer does not depend on the order
    // in which the hierarchy is visited.
    if (distance2 < query->best2 ||
        (distance2 == query->best2 && args->primID < query->bestTriangle)) {
        query->best2 = distance2;
        query->bestTriangle = args->primID;
        // Shrink the search sphere, a little larger than the distance so that float rounding
        // in the hierarchy's boxes never drops an equally near triangle.
        const float radius = static_cast<float>(std::sqrt(distance2) * (1.0 + 1e-6)) + 1e-30f;
        if (radius < args->query->radius) {
            args->query->radius = radius;
            // Returning true tells Embree that the query radius changed, so it can prune with the
            // smaller sphere.
            return true;
        }
    }
    return false;
}

std::string DeviceError(RTCDevice device, const char* what)
{
    // The code is Embree's own error number, printed as an integer.
    const RTCError code = rtcGetDeviceError(device);
    return std::string(what) + " (Embree error " + std::to_string(static_cast<int>(code)) + ")";
}

// Embree's hierarchy over one mesh, answering nearest-point queries from any thread.
class NearestPointIndex {
public:
    // On any failure it sets error_ and returns early; callers check Error() before calling
    // Distance.
    NearestPointIndex(RTCDevice device, const CompactMesh& mesh) : mesh_(mesh)
    {
        scene_ = rtcNewScene(device);
        if (!scene_) {
            error_ = DeviceError(device, "Embree could not make a scene");
            return;
        }
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        if (!geometry) {
            error_ = DeviceError(device, "Embree could not make a geometry");
            return;
        }
        // Embree allocates the vertex buffer itself: it must be padded for 16-byte loads.
        auto* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                    3 * sizeof(float), mesh.VertexCount()));
        auto* indices = static_cast<std::uint32_t*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(std::uint32_t), mesh.TriangleCount()));
        // On failure the geometry is released here; on success its reference passes to the scene
        // when it is attached.
        if (!vertices || !indices) {
            error_ = DeviceError(device, "Embree could not allocate the mesh buffers");
            rtcReleaseGeometry(geometry);
            return;
        }
        // The copies fill exactly the buffers sized above when positions holds 3 * VertexCount
        // floats and triangles holds 3 * TriangleCount indices.
        std::memcpy(vertices, mesh.positions.data(), mesh.positions.size() * sizeof(float));
        std::memcpy(indices, mesh.triangles.data(), mesh.triangles.size() * sizeof(std::uint32_t));
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene_, geometry);
        rtcReleaseGeometry(geometry);
        // Committing the scene builds the hierarchy; this must follow committing and attaching the
        // geometry.
        rtcCommitScene(scene_);
        if (rtcGetDeviceError(device) != RTC_ERROR_NONE)
            error_ = DeviceError(device, "Embree could not build the hierarchy");

        // Every point of the mesh lies in its bounding box: the distance from p to the box's
        // centre plus half its diagonal bounds the search.
        double low[3] = {std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity()};
        // Starting at +inf and -inf lets the first position set both ends.
        double high[3] = {-low[0], -low[1], -low[2]};
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            low[i % 3] = std::min(low[i % 3], static_cast<double>(mesh.positions[i]));
            high[i % 3] = std::max(high[i % 3], static_cast<double>(mesh.positions[i]));
        }
        centre_ = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
        // Example: a box from (0,0,0) to (2,2,1) has a half diagonal of 1.5, so wholeBound is |p -
        // (1,1,0.5)| + 1.5.
        halfDiagonal_ =
            std::sqrt(Length2(Vec3{high[0] - low[0], high[1] - low[1], high[2] - low[2]})) / 2;
    }
    ~NearestPointIndex()
    {
        if (scene_)
            rtcReleaseScene(scene_);
    }
    NearestPointIndex(const NearestPointIndex&) = delete;
    NearestPointIndex& operator=(const NearestPointIndex&) = delete;

    const std::string& Error() const { return error_; }

    // The distance from p to the mesh, and the triangle where it is reached. bound, when
    // finite, is a known upper bound of the distance (it only speeds the search up).
    double Distance(const Vec3& p, double bound, std::uint32_t& triangle) const
    {
        // By the triangle inequality, no point of the mesh is farther from p than this.
        const double wholeBound = std::sqrt(Length2(p - centre_)) + halfDiagonal_;
        // Example: a bound of 0.2 and a wholeBound of 10 give a search radius of 0.2.
        double radius = std::isfinite(bound) ? std::min(bound, wholeBound) : wholeBound;
        NearestQuery query;
        query.mesh = &mesh_;
        query.point = p;
        for (int attempt = 0; attempt < 3; ++attempt) {
            RTCPointQuery pointQuery{};
            pointQuery.x = static_cast<float>(p.x);
            pointQuery.y = static_cast<float>(p.y);
            pointQuery.z = static_cast<float>(p.z);
            pointQuery.time = 0.0f;
            // Widened by 1e-5 relative because the query point and the boxes are floats, while the
            // bound came from doubles.
            pointQuery.radius = static_cast<float>(radius * (1.0 + 1e-5)) + 1e-30f;
            RTCPointQueryContext context;
            rtcInitPointQueryContext(&context);
            rtcPointQuery(scene_, &pointQuery, &context, VisitTriangle, &query);
            if (query.bestTriangle != kNoTriangle)
                break;
            // After a miss the radius at least doubles and reaches at least twice the whole bound.
            radius = std::max(2.0 * radius, wholeBound * 2.0) + 1e-30;
        }
        // Used only after three misses. Scanning in ascending order with a strict < keeps the
        // lowest-numbered triangle among ties, as VisitTriangle does.
        if (query.bestTriangle == kNoTriangle) {
            // Float rounding beyond all reason: look at every triangle.
            for (std::size_t t = 0; t < mesh_.TriangleCount(); ++t) {
                Vec3 a, b, c;
                TriangleCorners(mesh_, t, a, b, c);
                const double distance2 = TriangleDistance2(p, a, b, c);
                if (distance2 < query.best2) {
                    query.best2 = distance2;
                    query.bestTriangle = static_cast<std::uint32_t>(t);
                }
            }
        }
        triangle = query.bestTriangle;
        // best2 is squared; the root is taken once, here.
        return std::sqrt(query.best2);
    }

private:
    const CompactMesh& mesh_;
    RTCScene scene_ = nullptr;
    std::string error_;
    Vec3 centre_{0.0, 0.0, 0.0};
    double halfDiagonal_ = 0.0;
};

// Samples or vertices per unit of work handed to a thread.
constexpr long long kChunk = 8192;

// Running maximum, sum, sum of squares and count of one chunk's distances.
struct ChunkFigures {
    double max = 0.0;
    double sum = 0.0;
    double sum2 = 0.0;
    long long count = 0;
};

// One direction: samples of source, distances to target's index.
class Direction {
public:
    Direction(const CompactMesh& source, const NearestPointIndex& target, long long samples,
              std::uint64_t seed)
        : source_(source), target_(target), samples_(samples), seed_(seed)
    {
        // cumulative_[t] is the total area of triangles 0..t, so a position in [0, total) falls in
        // the first triangle whose sum exceeds it.
        cumulative_.resize(source.TriangleCount());
        double total = 0.0;
        for (std::size_t t = 0; t < source.TriangleCount(); ++t) {
            Vec3 a, b, c;
            TriangleCorners(source, t, a, b, c);
            // Half the length of the cross product is the triangle's area.
            total += std::sqrt(Length2(Cross(b - a, c - a))) / 2;
            cumulative_[t] = total;
        }
        // Also catches a NaN total.
        if (!(total > 0.0))
            samples_ = 0;  // no area to sample: the vertices alone
        // Ceiling division: 20000 samples make 3 chunks of at most 8192 each.
        areaChunks_ = (samples_ + kChunk - 1) / kChunk;
        vertexChunks_ = (static_cast<long long>(source.VertexCount()) + kChunk - 1) / kChunk;
        areaFigures_.resize(static_cast<std::size_t>(areaChunks_));
        vertexFigures_.resize(static_cast<std::size_t>(vertexChunks_));
    }

    // Area chunks are numbered first, then vertex chunks.
    long long Chunks() const { return areaChunks_ + vertexChunks_; }

    // Measures chunk i. Per triangle of the sampled surface (sourceMax, may be null) and of
    // the target surface (targetMax, may be null), raises the largest distance seen on it.
    void Run(long long i, float* sourceMax, float* targetMax, float* vertexDistance)
    {
        // Each chunk index writes only its own slot of areaFigures_ or vertexFigures_, so chunks
        // can run on different threads.
        if (i < areaChunks_)
            RunArea(i, sourceMax, targetMax);
        else
            RunVertices(i - areaChunks_, targetMax, vertexDistance);
    }

    // In model units: stored distances divided by the meshes' scale (a power of two, so exact).
    OneSidedDistance Figures(double scale) const
    {
        // Sums the chunk figures first, then converts the result to model units.
        OneSidedDistance figures;
        ChunkFigures area;
        ChunkFigures vertices;
        for (const ChunkFigures& c : areaFigures_)
            Add(area, c);
        for (const ChunkFigures& c : vertexFigures_)
            Add(vertices, c);
        figures.max = std::max(area.max, vertices.max);
        // Mean and rms come from the area samples, which weigh the surface evenly; the vertices
        // serve only when no area was sampled. The max takes both.
        const ChunkFigures& averaged = area.count > 0 ? area : vertices;
        if (averaged.count > 0) {
            figures.mean = averaged.sum / static_cast<double>(averaged.count);
            figures.rms = std::sqrt(averaged.sum2 / static_cast<double>(averaged.count));
        }
        // Example: a stored max of 0.5 with a scale of 2^-10 is 512 model units.
        figures.max /= scale;
        figures.mean /= scale;
        figures.rms /= scale;
        figures.areaSamples = area.count;
        figures.vertexSamples = vertices.count;
        return figures;
    }

private:
    // The max is order-independent; the sums depend on chunk order only through rounding, and
    // chunks are summed in index order.
    static void Add(ChunkFigures& total, const ChunkFigures& c)
    {
        total.max = std::max(total.max, c.max);
        total.sum += c.sum;
        total.sum2 += c.sum2;
        total.count += c.count;
    }

    // Callers pass per-thread arrays, so each array is written by one thread only.
    static void Raise(float* values, std::uint32_t index, double distance)
    {
        if (values) {
            const float d = static_cast<float>(distance);
            if (d > values[index])
                values[index] = d;
        }
    }

    // One chunk's run of samples: the last sample and its distance, and the figures so far.
    struct Walk {
        Vec3 previous{0.0, 0.0, 0.0};
        // Infinite at the start, so a chunk's first sample searches with the whole-mesh bound.
        double previousDistance = std::numeric_limits<double>::infinity();
        ChunkFigures figures;
    };

    // The distance from p to the target, searched within the last sample's distance plus the
    // step to p (the nearest point can be no farther), added to the walk's figures.
    double MeasureNext(const Vec3& p, Walk& walk, std::uint32_t& nearest) const
    {
        // Consecutive samples lie close together along the surface, so this bound is usually
        // tight.
        const double bound = walk.previousDistance + std::sqrt(Length2(p - walk.previous));
        const double distance = target_.Distance(p, bound, nearest);
        walk.previous = p;
        walk.previousDistance = distance;
        walk.figures.max = std::max(walk.figures.max, distance);
        walk.figures.sum += distance;
        walk.figures.sum2 += distance * distance;
        ++walk.figures.count;
        return distance;
    }

    // Draws samples first to last of this chunk, walking t forward through the triangles as the
    // positions grow.
    void RunArea(long long chunk, float* sourceMax, float* targetMax)
    {
        const double total = cumulative_.back();
        const long long first = chunk * kChunk;
        const long long last = std::min(samples_, first + kChunk);
        // Example: a total area of 6 over 3 samples gives a step of 2, so sample 1 lies in [2, 4).
        const double step = total / static_cast<double>(samples_);
        // Stratified along the cumulative area: sample k lies in [k, k + 1) * step.
        const double start = static_cast<double>(first) * step;
        // Jumps straight to the chunk's first triangle. Example: cumulative {1, 3, 6} and start 2
        // give t = 1.
        std::size_t t = static_cast<std::size_t>(
            std::upper_bound(cumulative_.begin(), cumulative_.end(), start) - cumulative_.begin());
        // Rounding can leave start at or past the last sum.
        t = std::min(t, cumulative_.size() - 1);
        Walk walk;
        for (long long k = first; k < last; ++k) {
            const auto key = static_cast<std::uint64_t>(k);
            const double at = (static_cast<double>(k) + Uniform(seed_, key, 0)) * step;
            // Positions only grow within a chunk, so t only moves forward. With {1, 3, 6}, at =
            // 3.5 moves t from 1 to 2.
            while (t + 1 < cumulative_.size() && cumulative_[t] <= at)
                ++t;
            Vec3 a, b, c;
            TriangleCorners(source_, t, a, b, c);
            // Taking the square root of one uniform number spreads the points evenly over the
            // triangle's area instead of crowding them at a.
            const double s = std::sqrt(Uniform(seed_, key, 1));
            const double r = Uniform(seed_, key, 2);
            const Vec3 p = a + (s * (1.0 - r)) * (b - a) + (s * r) * (c - a);
            std::uint32_t nearest = kNoTriangle;
            const double distance = MeasureNext(p, walk, nearest);
            Raise(sourceMax, static_cast<std::uint32_t>(t), distance);
            Raise(targetMax, nearest, distance);
        }
        // Each chunk writes only its own slot.
        areaFigures_[static_cast<std::size_t>(chunk)] = walk.figures;
    }

    // Measures every vertex of this chunk's range, recording per-vertex distances when asked.
    void RunVertices(long long chunk, float* targetMax, float* vertexDistance)
    {
        const long long first = chunk * kChunk;
        const long long last =
            std::min(static_cast<long long>(source_.VertexCount()), first + kChunk);
        Walk walk;
        for (long long v = first; v < last; ++v) {
            const Vec3 p = VertexOf(source_, static_cast<std::uint32_t>(v));
            std::uint32_t nearest = kNoTriangle;
            const double distance = MeasureNext(p, walk, nearest);
            Raise(targetMax, nearest, distance);
            // Each vertex belongs to one chunk, so its slot is written once.
            if (vertexDistance)
                vertexDistance[v] = static_cast<float>(distance);
        }
        vertexFigures_[static_cast<std::size_t>(chunk)] = walk.figures;
    }

    const CompactMesh& source_;
    const NearestPointIndex& target_;
    long long samples_;
    std::uint64_t seed_;
    std::vector<double> cumulative_;
    long long areaChunks_ = 0;
    long long vertexChunks_ = 0;
    std::vector<ChunkFigures> areaFigures_;
    std::vector<ChunkFigures> vertexFigures_;
};

// Lets unique_ptr release the device on every return and on bad_alloc.
struct DeviceDeleter {
    void operator()(RTCDeviceTy* device) const { rtcReleaseDevice(device); }
};

}  // namespace

// Measured in stored floats, then divided by scale to give model units.
double CompactMesh::BoundingDiagonal() const
{
    if (positions.empty())
        return 0.0;
    double low[3] = {positions[0], positions[1], positions[2]};
    double high[3] = {low[0], low[1], low[2]};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], static_cast<double>(positions[i]));
        high[i % 3] = std::max(high[i % 3], static_cast<double>(positions[i]));
    }
    return std::sqrt((high[0] - low[0]) * (high[0] - low[0]) +
                     (high[1] - low[1]) * (high[1] - low[1]) +
                     (high[2] - low[2]) * (high[2] - low[2])) /
           scale;
}

double CompactScaleFor(double halfExtent)
{
    // Sizes between 2^-32 and 2^32 keep a scale of 1, as do zero, negative and non-finite extents.
    if (!(halfExtent > 0.0) || !std::isfinite(halfExtent) ||
        (halfExtent >= std::ldexp(1.0, -32) && halfExtent <= std::ldexp(1.0, 32)))
        return 1.0;
    int exponent = 0;
    // Example: a halfExtent of 1e12 has exponent 40, so the scale is 2^-40 and the scaled half
    // extent is about 0.91.
    std::frexp(halfExtent, &exponent);  // halfExtent = m * 2^exponent, m in [0.5, 1)
    return std::ldexp(1.0, -exponent);
}

namespace {

// The origin at the centre of the box, and the scale for its size. Halves are taken before the
// sum, so that boxes near the largest doubles do not overflow (for any other box the result is
// the same as the halved sum).
void PlaceFrame(CompactMesh& mesh, const double low[3], const double high[3])
{
    double halfExtent = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // origin is the centre of the box, so stored coordinates lie within plus or minus
        // halfExtent * scale.
        mesh.origin[axis] = low[axis] * 0.5 + high[axis] * 0.5;
        halfExtent = std::max(halfExtent, high[axis] * 0.5 - low[axis] * 0.5);
    }
    mesh.scale = CompactScaleFor(halfExtent);
}

float Stored(const CompactMesh& mesh, double coordinate, std::size_t axis)
{
    // The subtraction happens in double before rounding to float, so a large offset does not cost
    // float precision.
    return static_cast<float>((coordinate - mesh.origin[axis]) * mesh.scale);
}

}  // namespace

// Stores only vertices used by a facet of three or more corners, numbered in order of first use.
CompactMesh CompactMeshFromSurface(const G3Surface& surface)
{
    CompactMesh mesh;
    const GArrayCollection* vertexList = surface.GetVertexList();
    const GArrayCollection* facetList = surface.GetFacetList();

    // Position in the vertex collection -> compact index, as triangles use the vertices.
    std::vector<std::uint32_t> compactIndex(static_cast<std::size_t>(vertexList->GetCount()),
                                            kNoTriangle);
    // used[k] is the vertex given compact index k.
    std::vector<const G3Vertex*> used;
    std::vector<G3Vertex*> corners;
    for (int i = 0; i < facetList->GetCount(); ++i) {
        const auto* facet = dynamic_cast<const G3Facet*>(facetList->get(i));
        // Items that are not G3Facet, or have fewer than three corners, are skipped.
        if (!facet || facet->GetVertexCount() < 3)
            continue;
        // The buffer is sized to the facet's corner count before GetVertices fills it.
        corners.assign(static_cast<std::size_t>(facet->GetVertexCount()), nullptr);
        facet->GetVertices(corners.data());
        std::uint32_t fan[3] = {0, 0, 0};
        for (std::size_t k = 0; k < corners.size(); ++k) {
            std::uint32_t& index =
                compactIndex[static_cast<std::size_t>(corners[k]->GetPosition())];
            if (index == kNoTriangle) {
                index = static_cast<std::uint32_t>(used.size());
                used.push_back(corners[k]);
            }
            // Facets are triangles after the simplifier's triangulation; anything larger is
            // split into a fan.
            if (k == 0) {
                fan[0] = index;
            } else if (k == 1) {
                fan[1] = index;
            } else {
                fan[2] = index;
                // Example: corners i0, i1, i2, i3 give the triangles (i0, i1, i2) and (i0, i2,
                // i3).
                mesh.triangles.insert(mesh.triangles.end(), fan, fan + 3);
                fan[1] = index;
            }
        }
    }

    double low[3] = {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double high[3] = {-low[0], -low[1], -low[2]};
    for (const G3Vertex* v : used)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], v->GetCoo()[axis]);
            high[axis] = std::max(high[axis], v->GetCoo()[axis]);
        }
    // With no used vertices, the default origin and scale stay, and positions stays empty.
    if (!used.empty())
        PlaceFrame(mesh, low, high);
    mesh.positions.reserve(3 * used.size());
    for (const G3Vertex* v : used)
        for (std::size_t axis = 0; axis < 3; ++axis)
            mesh.positions.push_back(Stored(mesh, v->GetCoo()[axis], axis));
    return mesh;
}

// Takes its frame from the box of all positions, including those no face uses.
CompactMesh CompactMeshFromPolygons(const PolygonMesh& polygons)
{
    CompactMesh frame;
    if (!polygons.positions.empty()) {
        double low[3] = {polygons.positions[0][0], polygons.positions[0][1],
                         polygons.positions[0][2]};
        double high[3] = {low[0], low[1], low[2]};
        for (const auto& p : polygons.positions)
            for (std::size_t axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        PlaceFrame(frame, low, high);
    }
    return CompactMeshFromPolygons(polygons, frame);
}

// Reusing another mesh's origin and scale is what lets MeasureSurfaceDistance compare the two
// meshes.
CompactMesh CompactMeshFromPolygons(const PolygonMesh& polygons, const CompactMesh& frameOf)
{
    CompactMesh mesh;
    mesh.origin = frameOf.origin;
    mesh.scale = frameOf.scale;
    mesh.positions.reserve(3 * polygons.positions.size());
    for (const auto& p : polygons.positions)
        for (std::size_t axis = 0; axis < 3; ++axis)
            mesh.positions.push_back(Stored(mesh, p[axis], axis));
    mesh.triangles.reserve(3 * static_cast<std::size_t>(polygons.TriangleCount()));
    for (std::size_t f = 0; f < polygons.FaceCount(); ++f) {
        const int* corners = polygons.FaceBegin(f);
        // The same fan as above: a face of n corners gives n - 2 triangles, and one of fewer than
        // three gives none.
        for (int k = 1; k + 1 < polygons.FaceSize(f); ++k) {
            mesh.triangles.push_back(static_cast<std::uint32_t>(corners[0]));
            mesh.triangles.push_back(static_cast<std::uint32_t>(corners[k]));
            mesh.triangles.push_back(static_cast<std::uint32_t>(corners[k + 1]));
        }
    }
    return mesh;
}

long long DefaultSampleCount(long long triangles)
{
    // Gives 20 samples per triangle, kept between 100000 and 1000000; for example, 12000 triangles
    // give 240000.
    return std::min(1000000LL, std::max(100000LL, 20 * triangles));
}

namespace {

// What the page needs beside the figures: per thread, the largest distance per triangle of `to`
// (merged by maximum, which does not depend on the order), and per vertex of `to` (each
// written by one chunk only). Empty when no page is made.
class SampleMaxima {
public:
    // One row per thread, so that no two threads write the same float.
    SampleMaxima(const CompactMesh* to, unsigned threads)
        : to_(to),
          triangleMax_(threads, std::vector<float>(to ? to->TriangleCount() : 0, 0.0f)),
          vertexDistance_(to ? to->VertexCount() : 0, 0.0f)
    {
    }

    // Null when no page is wanted, which Raise treats as nothing to record.
    float* TriangleMax(unsigned thread) { return to_ ? triangleMax_[thread].data() : nullptr; }
    float* VertexDistance() { return to_ ? vertexDistance_.data() : nullptr; }

    // Per triangle of `to`: the largest distance over every thread's samples and its corners.
    std::vector<float> TriangleDistances() const
    {
        // Called only after the threads have joined, and only when `to` was given.
        std::vector<float> distances(to_->TriangleCount(), 0.0f);
        for (std::size_t t = 0; t < distances.size(); ++t) {
            float value = 0.0f;
            for (const std::vector<float>& own : triangleMax_)
                value = std::max(value, own[t]);
            // A triangle's value also counts the distances of its corners, taken from the backward
            // direction's vertex pass.
            for (std::size_t k = 0; k < 3; ++k)
                value = std::max(value, vertexDistance_[to_->triangles[3 * t + k]]);
            distances[t] = value;
        }
        return distances;
    }

private:
    const CompactMesh* to_;
    std::vector<std::vector<float>> triangleMax_;
    std::vector<float> vertexDistance_;
};

// Runs every chunk of both directions on `threads` threads, each taking the next chunk left,
// until cancel (may be null) turns true; false when it did.
bool RunDirections(Direction& forward, Direction& backward, unsigned threads, SampleMaxima& maxima,
                   const std::atomic<bool>* cancel)
{
    // Forward chunks come first in the numbering, then backward ones.
    const long long chunks = forward.Chunks() + backward.Chunks();
    std::atomic<long long> next{0};
    std::atomic<bool> stopped{false};
    auto work = [&](unsigned thread) {
        float* ownMax = maxima.TriangleMax(thread);
        // next++ hands each chunk to exactly one thread.
        for (long long i = next++; i < chunks; i = next++) {
            // Checked before each chunk, so a cancel takes effect after at most one more chunk per
            // thread.
            if (cancel && cancel->load()) {
                stopped = true;
                return;
            }
            // Both directions record into triangles of `to`: forward at the nearest triangle found
            // on `to`, backward at the sampled triangle of `to` and at its vertices.
            if (i < forward.Chunks())
                forward.Run(i, nullptr, ownMax, nullptr);
            else
                backward.Run(i - forward.Chunks(), ownMax, nullptr, maxima.VertexDistance());
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(work, t);
    // The calling thread works too, as thread 0.
    work(0);
    for (std::thread& worker : workers)
        worker.join();
    return !stopped;
}

}  // namespace

SurfaceDistance MeasureSurfaceDistance(const CompactMesh& from, const CompactMesh& to,
                                       const SurfaceDistanceOptions& options)
{
    SurfaceDistance result;
    if (from.TriangleCount() == 0 || to.TriangleCount() == 0) {
        result.error = "a surface without triangles has no distance to measure";
        return result;
    }
    // Compared exactly: the meshes must come from one frame, as CompactMeshFromPolygons(polygons,
    // frameOf) gives.
    if (from.origin != to.origin || from.scale != to.scale) {
        result.error = "the two meshes do not share one origin and scale";
        return result;
    }
    result.diagonal = from.BoundingDiagonal();
    // The default count follows the larger of the two meshes.
    const long long samples = options.samples > 0
                                  ? options.samples
                                  : DefaultSampleCount(static_cast<long long>(
                                        std::max(from.TriangleCount(), to.TriangleCount())));

    try {
        // Declared before both indices, so their scenes are released before the device.
        std::unique_ptr<RTCDeviceTy, DeviceDeleter> device(rtcNewDevice(nullptr));
        if (!device) {
            result.error = DeviceError(nullptr, "Embree could not start");
            return result;
        }
        // Each index holds a reference to its mesh, and both meshes outlive this block.
        const NearestPointIndex fromIndex(device.get(), from);
        const NearestPointIndex toIndex(device.get(), to);
        if (!fromIndex.Error().empty() || !toIndex.Error().empty()) {
            result.error = fromIndex.Error().empty() ? toIndex.Error() : fromIndex.Error();
            return result;
        }
        Direction forward(from, toIndex, samples, options.seed);
        // The backward direction draws from the same generator with a different seed.
        Direction backward(to, fromIndex, samples, options.seed ^ 0xb5ad4eceda1ce2a9ULL);

        unsigned threads = options.threads > 0 ? static_cast<unsigned>(options.threads)
                                               : std::thread::hardware_concurrency();
        // hardware_concurrency may report 0, hence the floor of 1; the cap at the chunk count
        // keeps threads from starting with no chunk to take.
        threads = static_cast<unsigned>(
            std::min<long long>(std::max(1u, threads), forward.Chunks() + backward.Chunks()));
        SampleMaxima maxima(options.perTriangle ? &to : nullptr, threads);
        if (!RunDirections(forward, backward, threads, maxima, options.cancel)) {
            // Partial figures are dropped: a cancelled result carries only its flag and message.
            result = SurfaceDistance();
            result.cancelled = true;
            result.error = "interrupted";
            return result;
        }

        // Figures divides by scale, so these are in model units.
        result.fromTo = forward.Figures(from.scale);
        result.toFrom = backward.Figures(to.scale);
        result.hausdorff = std::max(result.fromTo.max, result.toFrom.max);
        // Per-triangle maxima stay in stored units; the page divides them by the scale itself.
        if (options.perTriangle)
            result.toTriangles = maxima.TriangleDistances();
    } catch (const std::bad_alloc&) {
        // Partial figures are dropped here as well.
        result = SurfaceDistance();
        result.error = "out of memory while measuring the distance";
    }
    return result;
}
