#include "Polykern/EarClipping.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <utility>

namespace polykern_detail {

namespace {

// Twice the signed area of (a, b, c): positive when they turn counter-clockwise.
double Orient(const Point2& a, const Point2& b, const Point2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool SamePoint(const Point2& a, const Point2& b) {
    return a.x == b.x && a.y == b.y;
}

// Inside or on the border of the counter-clockwise triangle (a, b, c).
bool InTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    return Orient(a, b, p) >= 0.0 && Orient(b, c, p) >= 0.0 && Orient(c, a, p) >= 0.0;
}

// Whether p keeps the ear (a, b, c) from being clipped: the one test both clippers share.
bool Blocks(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    if (SamePoint(p, a) || SamePoint(p, b) || SamePoint(p, c)) {
        return false;
    }
    return InTriangle(p, a, b, c);
}

// Below this many corners rescanning the ring costs less than building the tree.
constexpr std::size_t kScanLimit = 24;

// Rings of more corners are clipped in sweeps (see ClipEars).
constexpr std::size_t kFanLimit = 1024;

bool Sweeps(std::size_t corners) {
    return corners > kFanLimit;
}

// The corners that can block an ear (reflex and flat ones), held in a k-d tree over all corners
// built once: each node knows its box and how many held corners lie below it, so a search
// skips empty subtrees and boxes that the triangle cannot reach.
//
// A box is skipped only when every point in it fails one of InTriangle's three side tests even
// after rounding: the computed Orient(a, b, p) is within 4 eps (|b - a|_1)(W + H) of the exact
// value for points of the polygon's W x H bounding box. With twice that bound as the margin m,
// a box whose best corner computes below -2m holds no point whose own test can come out >= 0.
// This needs no assumption on the triangle's shape: a flat triangle's search keeps to the boxes
// along its line, and one whose corners coincide (whose tests accept every point) visits every
// box.
class BlockerTree {
public:
    explicit BlockerTree(const std::vector<Point2>& q)
        : q_(q), order_(q.size()), leafOf_(q.size()), held_(q.size(), false) {
        for (std::size_t i = 0; i < q.size(); ++i) {
            order_[i] = static_cast<int>(i);
        }
        double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
        for (const Point2& p : q) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        rootWidth_ = maxX - minX;
        rootHeight_ = maxY - minY;
        margin_ = 8.0 * std::numeric_limits<double>::epsilon() * (rootWidth_ + rootHeight_);
        nodes_.reserve(q.size() / 2 + 1);
        Build(0, static_cast<int>(q.size()), -1);
    }

    void Insert(int j) { Hold(j, true); }
    void Remove(int j) { Hold(j, false); }

    // A held corner j that the triangle (a, b, c) may contain and for which accept(j) is true,
    // or -1 when there is none.
    template <class Accept>
    int Find(const Point2& a, const Point2& b, const Point2& c, Accept&& accept) {
        const Side sides[3] = {MakeSide(a, b), MakeSide(b, c), MakeSide(c, a)};
        stack_.clear();
        stack_.push_back(0);
        while (!stack_.empty()) {
            const Node& node = nodes_[static_cast<std::size_t>(stack_.back())];
            stack_.pop_back();
            if (node.held == 0 || Outside(node, sides[0]) || Outside(node, sides[1]) ||
                Outside(node, sides[2])) {
                continue;
            }
            if (node.left < 0) {
                for (int i = node.first; i < node.last; ++i) {
                    const int j = order_[static_cast<std::size_t>(i)];
                    if (held_[static_cast<std::size_t>(j)] && accept(j)) {
                        return j;
                    }
                }
                continue;
            }
            stack_.push_back(node.left);
            stack_.push_back(node.right);
        }
        return -1;
    }

private:
    static constexpr int kLeafSize = 8;

    struct Node {
        double minX, minY, maxX, maxY;
        int first, last;  // range of order_
        int left, right;  // children, or -1 for a leaf
        int parent;
        int held;
    };

    // The side test Orient(from, to, p) >= 0 of one triangle side, with its rounding margin.
    struct Side {
        Point2 from;
        double dx, dy;
        double margin;
    };

    Side MakeSide(const Point2& from, const Point2& to) const {
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        return {from, dx, dy, 2.0 * margin_ * (std::fabs(dx) + std::fabs(dy))};
    }

    // Orient grows with p.y where dx > 0 and with p.x where dy < 0: its largest value over the
    // box is at the corner those signs pick.
    static bool Outside(const Node& node, const Side& side) {
        const double x = side.dy > 0.0 ? node.minX : node.maxX;
        const double y = side.dx > 0.0 ? node.maxY : node.minY;
        const double best = side.dx * (y - side.from.y) - side.dy * (x - side.from.x);
        return best < -side.margin;
    }

    // Splits order_[first, last) at the median of its box's longer side; depth about log2 n.
    int Build(int first, int last, int parent) {
        const int id = static_cast<int>(nodes_.size());
        const Point2& seed = At(first);
        Node node{seed.x, seed.y, seed.x, seed.y, first, last, -1, -1, parent, 0};
        for (int i = first; i < last; ++i) {
            const Point2& p = At(i);
            node.minX = std::min(node.minX, p.x);
            node.maxX = std::max(node.maxX, p.x);
            node.minY = std::min(node.minY, p.y);
            node.maxY = std::max(node.maxY, p.y);
        }
        nodes_.push_back(node);
        if (last - first <= kLeafSize) {
            for (int i = first; i < last; ++i) {
                leafOf_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])] = id;
            }
            return id;
        }
        // Sides measured against the whole box's, so that a long thin polygon (a comb's teeth
        // along a base line) gets its rows of corners apart early rather than only thin slices.
        const bool alongX =
            (node.maxX - node.minX) * rootHeight_ >= (node.maxY - node.minY) * rootWidth_;
        const int middle = first + (last - first) / 2;
        const auto begin = order_.begin();
        std::nth_element(begin + first, begin + middle, begin + last, [&](int i, int j) {
            const Point2& p = q_[static_cast<std::size_t>(i)];
            const Point2& r = q_[static_cast<std::size_t>(j)];
            return alongX ? p.x < r.x : p.y < r.y;
        });
        const int left = Build(first, middle, id);
        const int right = Build(middle, last, id);
        nodes_[static_cast<std::size_t>(id)].left = left;
        nodes_[static_cast<std::size_t>(id)].right = right;
        return id;
    }

    const Point2& At(int i) const {
        return q_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])];
    }

    void Hold(int j, bool held) {
        held_[static_cast<std::size_t>(j)] = held;
        for (int id = leafOf_[static_cast<std::size_t>(j)]; id >= 0;
             id = nodes_[static_cast<std::size_t>(id)].parent) {
            nodes_[static_cast<std::size_t>(id)].held += held ? 1 : -1;
        }
    }

    const std::vector<Point2>& q_;
    std::vector<int> order_;
    std::vector<int> leafOf_;
    std::vector<bool> held_;
    std::vector<Node> nodes_;
    std::vector<int> stack_;
    double rootWidth_ = 0.0;
    double rootHeight_ = 0.0;
    double margin_ = 0.0;
};

// The clipping state of ClipEars.
//
// A strictly convex corner is tested when its neighbours change; the lowest proper ear comes
// from a lazily cleaned min-heap. A corner found blocked is filed under its blocker and tested
// again when that blocker is clipped or turns convex. Flat corners matter only when no proper
// ear is left, so they are tested only then (in order, up to the first empty one), and their
// answers are kept the same way until a neighbour or the blocker changes.
class EarClipper {
public:
    explicit EarClipper(const std::vector<Point2>& q)
        : q_(q),
          n_(static_cast<int>(q.size())),
          prev_(q.size()),
          next_(q.size()),
          turn_(q.size()),
          alive_(q.size(), true),
          blocker_(q.size(), false),
          proper_(q.size(), false),
          flatState_(q.size(), FlatState::kUnknown),
          stamp_(q.size(), 0),
          filedHead_(q.size(), -1),
          blockers_(q) {}

    std::vector<Triangle> Run() {
        for (int i = 0; i < n_; ++i) {
            prev_[Index(i)] = (i + n_ - 1) % n_;
            next_[Index(i)] = (i + 1) % n_;
        }
        for (int i = 0; i < n_; ++i) {
            turn_[Index(i)] = TurnAt(i);
            blocker_[Index(i)] = !(turn_[Index(i)] > 0.0);
            if (blocker_[Index(i)]) {
                blockers_.Insert(i);
            }
            if (turn_[Index(i)] == 0.0) {
                flats_.insert(i);
            }
            byTurn_.insert({turn_[Index(i)], i});
        }
        for (int i = 0; i < n_; ++i) {
            Evaluate(i);
        }

        std::vector<Triangle> triangles;
        triangles.reserve(q_.size() - 2);
        for (int remaining = n_; remaining > 3; --remaining) {
            const int ear = ChooseEar();
            triangles.push_back({prev_[Index(ear)], ear, next_[Index(ear)]});
            Clip(ear);
        }
        const int second = next_[Index(first_)];
        triangles.push_back({first_, second, next_[Index(second)]});
        return triangles;
    }

private:
    enum class FlatState : unsigned char { kUnknown, kBlocked, kEmpty };

    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    const Point2& At(int i) const { return q_[Index(i)]; }

    double TurnAt(int i) const { return Orient(At(prev_[Index(i)]), At(i), At(next_[Index(i)])); }

    // Whether held blocker j keeps corner c from being clipped.
    bool BlocksCorner(int j, int c) const {
        const int before = prev_[Index(c)];
        const int after = next_[Index(c)];
        if (j == c || j == before || j == after) {
            return false;
        }
        return Blocks(At(j), At(before), At(c), At(after));
    }

    // A blocker of corner c (convex or flat), or -1 when its triangle is empty.
    int FindBlocker(int c) {
        return blockers_.Find(At(prev_[Index(c)]), At(c), At(next_[Index(c)]),
                              [&](int j) { return BlocksCorner(j, c); });
    }

    void File(int c, int blocker) {
        filed_.push_back({c, stamp_[Index(c)], filedHead_[Index(blocker)]});
        filedHead_[Index(blocker)] = static_cast<int>(filed_.size()) - 1;
    }

    // Forgets what is known about corner c and, when it is strictly convex, tests it afresh.
    void Evaluate(int c) {
        const auto u = Index(c);
        ++stamp_[u];
        proper_[u] = false;
        flatState_[u] = FlatState::kUnknown;
        if (!alive_[u] || !(turn_[u] > 0.0)) {
            return;
        }
        if (const int blocker = FindBlocker(c); blocker >= 0) {
            File(c, blocker);
            return;
        }
        proper_[u] = true;
        properEars_.insert(c);
    }

    // The lowest-numbered proper ear at or after corner `from`, else the lowest of all; -1 when
    // there is none. Entries that stopped being proper ears are dropped on the way.
    int FirstProperEar(int from) {
        for (const int start : {from, 0}) {
            for (auto it = properEars_.lower_bound(start); it != properEars_.end();) {
                if (proper_[Index(*it)]) {
                    return *it;
                }
                it = properEars_.erase(it);
            }
        }
        return -1;
    }

    int ChooseEar() {
        if (const int ear = FirstProperEar(sweep_ ? cursor_ : 0); ear >= 0) {
            return ear;
        }
        // No proper ear: the lowest flat corner with an empty triangle.
        for (const int c : flats_) {
            const auto u = Index(c);
            if (flatState_[u] == FlatState::kUnknown) {
                const int blocker = FindBlocker(c);
                flatState_[u] = blocker >= 0 ? FlatState::kBlocked : FlatState::kEmpty;
                if (blocker >= 0) {
                    File(c, blocker);
                }
            }
            if (flatState_[u] == FlatState::kEmpty) {
                return c;
            }
        }
        // Nothing to clip cleanly: the most convex corner.
        return byTurn_.begin()->second;
    }

    void Clip(int ear) {
        const auto u = Index(ear);
        const int before = prev_[u];
        const int after = next_[u];
        alive_[u] = false;
        Evaluate(ear);
        flats_.erase(ear);
        byTurn_.erase({turn_[u], ear});
        next_[Index(before)] = after;
        prev_[Index(after)] = before;
        if (ear == first_) {
            first_ = after;
        }
        cursor_ = next_[Index(after)];

        std::vector<int>& retest = retest_;
        retest.clear();
        bool newBlocker = false;
        if (blocker_[u]) {
            blocker_[u] = false;
            blockers_.Remove(ear);
            TakeFiled(ear, retest);
        }
        for (const int k : {before, after}) {
            const auto w = Index(k);
            byTurn_.erase({turn_[w], k});
            turn_[w] = TurnAt(k);
            byTurn_.insert({turn_[w], k});
            if (turn_[w] == 0.0) {
                flats_.insert(k);
            } else {
                flats_.erase(k);
            }
            const bool blocks = !(turn_[w] > 0.0);
            if (blocks == blocker_[w]) {
                continue;
            }
            blocker_[w] = blocks;
            if (blocks) {
                // Only rounding or a polygon that is not simple makes a convex corner reflex.
                blockers_.Insert(k);
                newBlocker = true;
            } else {
                blockers_.Remove(k);
                TakeFiled(k, retest);
            }
        }
        if (newBlocker) {
            // Rare, so a walk over the ring will do.
            int k = first_;
            do {
                const auto w = Index(k);
                const bool knownEmpty = proper_[w] || flatState_[w] == FlatState::kEmpty;
                if (knownEmpty && k != before && k != after &&
                    ((blocker_[Index(before)] && BlocksCorner(before, k)) ||
                     (blocker_[Index(after)] && BlocksCorner(after, k)))) {
                    retest.push_back(k);
                }
                k = next_[w];
            } while (k != first_);
        }
        retest.push_back(before);
        retest.push_back(after);
        for (const int k : retest) {
            Evaluate(k);
        }
    }

    // Moves the corners filed under blocker j (and still filed there) to out.
    void TakeFiled(int j, std::vector<int>& out) {
        for (int e = filedHead_[Index(j)]; e >= 0; e = filed_[Index(e)].next) {
            const Filed& f = filed_[Index(e)];
            if (alive_[Index(f.corner)] && stamp_[Index(f.corner)] == f.stamp) {
                out.push_back(f.corner);
            }
        }
        filedHead_[Index(j)] = -1;
    }

    // A corner filed under the blocker found in its triangle; stale once the corner has been
    // evaluated again (its stamp moved on).
    struct Filed {
        int corner;
        unsigned stamp;
        int next;
    };

    const std::vector<Point2>& q_;
    const int n_;
    int first_ = 0;  // the lowest-numbered corner of the ring, where its order starts
    std::vector<int> prev_;
    std::vector<int> next_;
    std::vector<double> turn_;
    std::vector<bool> alive_;
    std::vector<bool> blocker_;  // reflex or flat (not strictly convex): held in the grid
    std::vector<bool> proper_;   // strictly convex with an empty triangle
    std::vector<FlatState> flatState_;
    std::vector<unsigned> stamp_;
    std::vector<int> filedHead_;
    std::vector<Filed> filed_;
    std::vector<int> retest_;
    std::set<int> flats_;  // live corners of zero turn
    // Live corners by falling turn, the lowest-numbered first among equal turns (the scan's
    // first maximum; finite turns, so this is a strict order).
    struct MoreConvex {
        bool operator()(const std::pair<double, int>& a, const std::pair<double, int>& b) const {
            return a.first > b.first || (!(b.first > a.first) && a.second < b.second);
        }
    };
    std::set<std::pair<double, int>, MoreConvex> byTurn_;
    std::set<int> properEars_;  // may hold corners that stopped being proper ears
    const bool sweep_ = Sweeps(q_.size());
    int cursor_ = 0;  // where a sweep goes on
    BlockerTree blockers_;
};

}  // namespace

std::vector<Triangle> ClipEarsByScan(const std::vector<Point2>& q) {
    std::vector<int> ring;
    for (int i = 0; i < static_cast<int>(q.size()); ++i) {
        ring.push_back(i);
    }
    std::vector<Triangle> triangles;
    auto at = [&](std::size_t k) { return q[static_cast<std::size_t>(ring[k])]; };
    const bool sweep = Sweeps(q.size());
    int cursor = 0;

    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        auto prevOf = [m](std::size_t k) { return (k + m - 1) % m; };
        auto nextOf = [m](std::size_t k) { return (k + 1) % m; };
        auto turn = [&](std::size_t k) { return Orient(at(prevOf(k)), at(k), at(nextOf(k))); };

        // Only reflex or flat corners can lie inside an ear of a simple polygon.
        auto emptyEar = [&](std::size_t k) {
            for (std::size_t j = 0; j < m; ++j) {
                if (j == k || j == prevOf(k) || j == nextOf(k) || turn(j) > 0.0) {
                    continue;
                }
                if (Blocks(at(j), at(prevOf(k)), at(k), at(nextOf(k)))) {
                    return false;
                }
            }
            return true;
        };

        // A sweep starts at the first live corner numbered from the cursor on (the ring keeps
        // its corners in order, so that is the first such position), and wraps round.
        std::size_t start = 0;
        while (start < m && ring[start] < cursor) {
            ++start;
        }
        start %= m;
        std::size_t ear = m;
        for (std::size_t i = 0; i < m && ear == m; ++i) {
            const std::size_t k = (start + i) % m;
            if (turn(k) > 0.0 && emptyEar(k)) {
                ear = k;
            }
        }
        for (std::size_t k = 0; k < m && ear == m; ++k) {
            if (turn(k) >= 0.0 && emptyEar(k)) {
                ear = k;
            }
        }
        if (ear == m) {
            ear = 0;
            for (std::size_t k = 1; k < m; ++k) {
                if (turn(k) > turn(ear)) {
                    ear = k;
                }
            }
        }
        triangles.push_back({ring[prevOf(ear)], ring[ear], ring[nextOf(ear)]});
        if (sweep) {
            cursor = ring[nextOf(nextOf(ear))];
        }
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    triangles.push_back({ring[0], ring[1], ring[2]});
    return triangles;
}

std::vector<Triangle> ClipEarsIndexed(const std::vector<Point2>& q) {
    if (q.size() < 4) {
        return ClipEarsByScan(q);
    }
    for (const Point2& p : q) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return ClipEarsByScan(q);
        }
    }
    return EarClipper(q).Run();
}

std::vector<Triangle> ClipEars(const std::vector<Point2>& q) {
    return q.size() <= kScanLimit ? ClipEarsByScan(q) : ClipEarsIndexed(q);
}

}  // namespace polykern_detail
