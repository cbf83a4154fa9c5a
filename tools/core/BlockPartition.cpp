/*
 * Orders a mesh's faces into blocks by recursive median splits, then flags the vertices used by
 * more than one block. Splitter works in place on the partition's faceOrder, which starts as the
 * identity. It appends each finished block's end to blockStart as the recursion reaches it, left
 * half first, so blocks are contiguous and their ends increase. MarkSharedVertices must run after
 * splitting, since it reads the finished blocks.
 */
#include "BlockPartition.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

using Centroid = std::array<float, 3>;

std::vector<Centroid> FaceCentroids(const PolygonMesh& mesh)
{
    std::vector<Centroid> centroids(mesh.FaceCount());
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        // Sums in double and averages over the corners; only the result is narrowed to float.
        double sum[3] = {0.0, 0.0, 0.0};
        const int* corners = mesh.FaceBegin(f);
        for (int k = 0; k < mesh.FaceSize(f); ++k)
            for (std::size_t a = 0; a < 3; ++a)
                sum[a] += mesh.positions[static_cast<std::size_t>(corners[k])][a];
        for (std::size_t a = 0; a < 3; ++a)
            centroids[f][a] = static_cast<float>(sum[a] / mesh.FaceSize(f));
    }
    return centroids;
}

// The triangles of the faces faceOrder[begin, end).
long long TrianglesIn(const PolygonMesh& mesh, const std::vector<int>& faceOrder, std::size_t begin,
                      std::size_t end)
{
    long long triangles = 0;
    for (std::size_t i = begin; i < end; ++i)
        triangles += mesh.FaceSize(static_cast<std::size_t>(faceOrder[i])) - 2;
    return triangles;
}

class Splitter {
public:
    Splitter(const PolygonMesh& mesh, long long blockTriangles, BlockPartition& partition)
        : mesh_(mesh),
          limit_(std::max(1LL, blockTriangles)),
          centroids_(FaceCentroids(mesh)),
          partition_(partition)
    {
    }

    // Splits faceOrder[begin, end) into blocks, appending their ends to blockStart.
    void Split(std::size_t begin, std::size_t end)
    {
        // A range of one face is a block even when it exceeds the limit. The sort leaves each
        // block's faces in increasing index order.
        if (TrianglesIn(mesh_, Order(), begin, end) <= limit_ || end - begin < 2) {
            std::sort(Order().begin() + static_cast<long>(begin),
                      Order().begin() + static_cast<long>(end));
            partition_.blockStart.push_back(end);
            return;
        }
        const std::size_t axis = LongestAxis(begin, end);
        // With at least two faces both halves are non-empty: five faces split as two and three.
        const std::size_t middle = begin + (end - begin) / 2;
        std::nth_element(Order().begin() + static_cast<long>(begin),
                         Order().begin() + static_cast<long>(middle),
                         Order().begin() + static_cast<long>(end), [this, axis](int a, int b) {
                             const float ca = centroids_[static_cast<std::size_t>(a)][axis];
                             const float cb = centroids_[static_cast<std::size_t>(b)][axis];
                             // Equal centroids are ordered by face index, so the same faces land
                             // in each half on every run.
                             return ca < cb || (ca == cb && a < b);
                         });
        Split(begin, middle);
        Split(middle, end);
    }

private:
    std::vector<int>& Order() { return partition_.faceOrder; }

    std::size_t LongestAxis(std::size_t begin, std::size_t end)
    {
        Centroid low{}, high{};
        low.fill(std::numeric_limits<float>::infinity());
        high.fill(-std::numeric_limits<float>::infinity());
        for (std::size_t i = begin; i < end; ++i) {
            const Centroid& c = centroids_[static_cast<std::size_t>(Order()[i])];
            for (std::size_t a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], c[a]);
                high[a] = std::max(high[a], c[a]);
            }
        }
        std::size_t axis = 0;
        for (std::size_t a = 1; a < 3; ++a)
            if (high[a] - low[a] > high[axis] - low[axis])
                axis = a;
        return axis;
    }

    const PolygonMesh& mesh_;
    long long limit_;
    std::vector<Centroid> centroids_;
    BlockPartition& partition_;
};

void MarkSharedVertices(const PolygonMesh& mesh, BlockPartition& partition)
{
    std::vector<int> firstBlock(mesh.positions.size(), -1);
    partition.shared.assign(mesh.positions.size(), 0);
    for (std::size_t b = 0; b < partition.BlockCount(); ++b)
        for (std::size_t i = partition.blockStart[b]; i < partition.blockStart[b + 1]; ++i) {
            const auto f = static_cast<std::size_t>(partition.faceOrder[i]);
            const int* corners = mesh.FaceBegin(f);
            for (int k = 0; k < mesh.FaceSize(f); ++k) {
                const auto v = static_cast<std::size_t>(corners[k]);
                // Records the first block to use each vertex; a use from any other block marks it
                // shared. Vertices no face uses stay 0.
                if (firstBlock[v] < 0)
                    firstBlock[v] = static_cast<int>(b);
                else if (firstBlock[v] != static_cast<int>(b))
                    partition.shared[v] = 1;
            }
        }
}

}  // namespace

long long BlockPartition::BlockTriangles(const PolygonMesh& mesh, std::size_t block) const
{
    return TrianglesIn(mesh, faceOrder, blockStart[block], blockStart[block + 1]);
}

BlockPartition PartitionFaces(const PolygonMesh& mesh, long long blockTriangles)
{
    BlockPartition partition;
    partition.faceOrder.resize(mesh.FaceCount());
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
        partition.faceOrder[f] = static_cast<int>(f);
    // An empty mesh gets no split, which leaves blockStart at {0} and so zero blocks.
    if (mesh.FaceCount() > 0) {
        Splitter splitter(mesh, blockTriangles, partition);
        splitter.Split(0, mesh.FaceCount());
    }
    MarkSharedVertices(mesh, partition);
    return partition;
}
