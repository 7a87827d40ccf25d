#include "engine/dm_screening.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "engine/calibration.h"
#include "engine/constants.h"
#include "engine/globals.h"
#include "engine/nudge.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "engine/worker_pool.h"

namespace halvorine {

// Going from the highest level down, the experts who take part are only added, each with a weight
// that does not change: each seed item keeps its unnormalised mixture CDF at all its breakpoints in
// double precision (sums of terms that are not negative, so nothing cancels). At each level the
// decision maker's quantiles are found on that CDF with an interval around each that holds the
// exact pooling's quantile (32-bit densities, rounding, the nudge of whole values); from those
// intervals follow the bins the realisation can fall in and bounds of the information, hence of
// the score. A realisation whose bin the intervals leave open is tried in every bin it can take.

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Unit32 = 0x1p-24;  // the relative rounding of a 32-bit real
constexpr int MostCombinations = 256;
constexpr std::size_t Ahead = 8;  // experts fetched ahead of the one added
// The levels of one cell add at most this share of the margin to the weight of the first: their
// quantile intervals come out that much wider than each level's own.
constexpr double BlockShare = 16;

CellSharing Sharing = CellSharing::Shared;
bool TracesTaken = true;
bool InnerPointsOnly = true;
std::function<void(const std::vector<ScreenedLevel>&)> Watch;

enum class Validity : unsigned char { Missing, Valid, Undecided };

struct Cell {
    Validity State = Validity::Missing;
    unsigned char BinLow = 0;
    unsigned char BinHigh = 0;
    double InfoLow = 0;
    double InfoHigh = 0;
};

// The pooling scale of a value, as the pooling forms it (logarithms stored as 32-bit reals).
double PoolScale(double v, bool isLog) {
    if (!isLog) return v;
    return v > 0 ? static_cast<float>(std::log(static_cast<long double>(v))) : 0.0;
}

// The scale of the information's widths, as the information forms it.
long double InfoScale(float v, bool isLog) {
    const long double nudged = NudgeIntegral(v);
    if (!isLog) return nudged;
    return std::log(std::max(static_cast<long double>(LowerClamp), nudged));
}

bool HoldsWhole(double lo, double hi) {
    return std::ceil(lo) <= hi;
}

// How far the exact quantile's value, as every later step reads it, may lie outside [lo, hi] on
// the pooling scale: the rounding to 32 bits (and on a LOG item through exp and back), the nudge
// of a whole value, and the tolerance of the comparisons with a realisation.
double Slack(double lo, double hi, bool isLog) {
    const double a = std::max(std::fabs(lo), std::fabs(hi));
    double slack = 4 * Unit32 * a + 2e-9 * a + 1e-300;
    const bool nudged = HoldsWhole(lo, hi) || a >= 0x1p23;
    if (nudged) slack += 1.1e-5 * a + 1.1e-5;
    if (isLog) {
        slack += 4 * Unit32 + 2e-9;
        const double vlo = std::exp(lo);
        const double vhi = std::exp(hi);
        if (HoldsWhole(vlo, vhi) || vhi >= 0x1p23) slack += 1.1e-5;
    }
    return slack;
}

// An expert's answer on the item; its points and their places among the item's ends are kept
// apart, so that ordering the experts moves no more than this. The first three are laid out as a
// trace keeps them (ScreenTrace::Expert), so that the two compare as plain bytes.
struct ItemExpert {
    std::uint32_t At;  // among the experts of the item's known points, when it has them
    float Calibration;
    double Weight;
    const double* Points;
    const double* Pieces;       // FormPieces of the points
    const std::uint32_t* Ends;  // where each point is among the item's ends; null: to be searched
};

// The points and pieces that the experts of one item refer to, when no run before formed them.
struct ItemPoints {
    std::vector<double> Own;
    std::vector<double> OwnPieces;
};

// What an expert with points[0..Q+1] adds to the CDF's sums per unit of weight: at each point the
// change of the intercept (from points[0]) and of the slope, side by side, then the sizes the bound of their
// rounding reads, the sum of |intercept| + mass below + 1 over the bins and that of |slope|.
std::size_t PieceWidth(int q) {
    return 2 * static_cast<std::size_t>(q + 2) + 2;
}

void FormPieces(const double* points, int q, double* out) {
    double before = 0;
    double lastCut = 0;
    double lastSlope = 0;
    double size = 0;
    double steep = 0;
    for (int k = 1; k <= q + 1; ++k) {
        const double p0 = points[k - 1] - points[0];
        const double slope = BinProbabilities[k] / (points[k] - points[k - 1]);
        const double cut = before - slope * p0;
        out[2 * k - 2] = cut - lastCut;
        out[2 * k - 1] = slope - lastSlope;
        size += std::fabs(cut) + before + 1;
        steep += std::fabs(slope);
        lastCut = cut;
        lastSlope = slope;
        before += BinProbabilities[k];
    }
    out[2 * q + 2] = before - lastCut;
    out[2 * q + 3] = -lastSlope;
    out[2 * q + 4] = size;
    out[2 * q + 5] = steep;
}

// The mixture CDF of the experts added so far at the ends, as sums over the experts of linear
// pieces: each expert adds, at the end where each of its bins starts, the change of its CDF's
// intercept and slope. Each quantile the levels ask for has a cursor that keeps the sums up to
// where it last stood; as experts are added a quantile mostly stays between the same two ends, or
// moves by a few, so a cursor checks where it stands and walks from there (forward a block of ends
// at a time when it goes far, as from the first end) instead of searching all ends again. The sums are formed in
// another order than the plain loop's, so each value carries a bound of its rounding error, which the quantile
// intervals are widened by.
// Two reals side by side, added as one.
using Pair = double __attribute__((vector_size(16)));

class PiecewiseCdf {
public:
    // Where the sums are kept: the items screened one after another on a thread reuse it.
    struct Store {
        std::vector<double> At;
        std::vector<Pair> Sums, BlockSums;
    };

    // at: AtOf(ends), if known; else it is formed in the store.
    PiecewiseCdf(const std::vector<double>& ends, const std::vector<double>* at, int cursors, Store& store)
        : ends_(ends), m_(ends.size()), sums_(store.Sums), blockSums_(store.BlockSums),
          cursors_(std::min(static_cast<std::size_t>(cursors), MostCursors)), pairs_((cursors_ + 1) / 2) {
        if (!at) {
            AtOf(ends, store.At);
            at = &store.At;
        }
        at_ = at->data();
        // Zeroed as bytes (a zero pair is all zero bits): a fill a pair at a time took several
        // times longer.
        Zeroed(sums_, m_);
        Zeroed(blockSums_, m_ / Block + 1);
        edges_ = (std::uint64_t{1} << cursors_) - 1;
        inner_ = InnerPointsOnly && std::fegetround() == FE_TONEAREST;
    }

    static void Zeroed(std::vector<Pair>& pairs, std::size_t n) {
        pairs.resize(n);
        std::memset(static_cast<void*>(pairs.data()), 0, n * sizeof(Pair));
    }

    // Positions from the first end, where they are smallest (the ends are exact there).
    static void AtOf(const std::vector<double>& ends, std::vector<double>& at) {
        at.resize(ends.size());
        for (std::size_t j = 0; j < ends.size(); ++j) at[j] = ends[j] - ends[0];
    }

    // Adds weight x the CDF of an expert with the given pieces (FormPieces) at its points (indices
    // into the ends; its first point is the first end).
    void Add(double weight, const double* pieces, const std::uint32_t* index, int q) {
        const int n = q + 2;
        Pair added[MaxQuantileCount + 2];
        AddSums(weight, pieces, index, q, added);
        // A cursor takes each point as 1 or 0 x its pieces, as it lies below it or not, the points one
        // after another; two cursors side by side, in registers, and without a branch (where the
        // cursors stand against the points differs from expert to expert).
        Pair pointAt[MaxQuantileCount + 2];
        Pair cutOf[MaxQuantileCount + 2];
        Pair slopeOf[MaxQuantileCount + 2];
        for (int k = 0; k < n; ++k) {
            pointAt[k] = Pair{} + static_cast<double>(index[k]);
            cutOf[k] = Pair{} + added[k][0];
            slopeOf[k] = Pair{} + added[k][1];
        }
        const PairBits one = PairBits{} + std::bit_cast<std::int64_t>(1.0);
        // While every cursor stands past the first end and before the last, a first point at the
        // first end lies below each (1 x its piece is the piece) and a last at the last end below
        // none: 0 x a finite piece is a zero, which leaves a sum as it is, rounding to nearest, as no
        // cursor's sum is ever -0 (it starts at +0, and only -0 + -0 gives -0). So only the inner
        // points are compared.
        if (edges_ == 0 && inner_ && index[0] == 0 && index[q + 1] == m_ - 1 && std::isfinite(added[q + 1][0]) &&
            std::isfinite(added[q + 1][1])) {
            for (std::size_t p = 0; p < pairs_; ++p) {
                const Pair at = posAt_[p];
                Pair cut = cursorCut_[p] + cutOf[0];
                Pair slope = cursorSlope_[p] + slopeOf[0];
                for (int k = 1; k <= q; ++k) {
                    const Pair in = reinterpret_cast<Pair>((pointAt[k] < at) & one);
                    cut += in * cutOf[k];
                    slope += in * slopeOf[k];
                }
                cursorCut_[p] = cut;
                cursorSlope_[p] = slope;
            }
        } else {
            AddAtAllPoints(pointAt, cutOf, slopeOf, n);
        }
        steps_ += n * (4 + 2 * static_cast<long>(cursors_));
        magnitude_ += weight * (pieces[2 * q + 4] + pieces[2 * q + 5] * at_[m_ - 1]);
    }

    // Each cursor's sums with 1 or 0 x the pieces of every point, as it lies below the point or not.
    void AddAtAllPoints(const Pair* pointAt, const Pair* cutOf, const Pair* slopeOf, int n) {
        const PairBits one = PairBits{} + std::bit_cast<std::int64_t>(1.0);
        for (std::size_t p = 0; p < pairs_; ++p) {
            const Pair at = posAt_[p];
            Pair cut = cursorCut_[p];
            Pair slope = cursorSlope_[p];
            for (int k = 0; k < n; ++k) {
                const Pair in = reinterpret_cast<Pair>((pointAt[k] < at) & one);
                cut += in * cutOf[k];
                slope += in * slopeOf[k];
            }
            cursorCut_[p] = cut;
            cursorSlope_[p] = slope;
        }
    }

    // A bound of the rounding error of every CDF value read, also by the walk of the read itself:
    // each value is a sum of terms no larger than the magnitude, formed in at most as many steps
    // as all sums so far took, and one walk takes at most two steps per end.
    double Error() const {
        return (static_cast<double>(steps_) + 4.0 * static_cast<double>(m_) + 64) * 4 * 0x1p-52 * magnitude_;
    }

    // The smallest position whose CDF reaches target, by linear interpolation between the ends,
    // found from where cursor c stood: any two ends whose CDF values bracket the target serve.
    double Inverse(double target, int c) {
        const auto u = static_cast<std::size_t>(c);
        Cursor at = CursorAt(u);
        long steps = 0;
        // Forward while the end at pos lies below target: ends 0..pos-1 lie below it.
        while (at.Pos < m_) {
            const std::size_t b = at.Pos / Block;
            if (at.Pos % Block == 0 && at.Pos + Block <= m_) {
                const std::size_t last = at.Pos + Block - 1;
                if ((at.Cut + blockSums_[b][0]) + (at.Slope + blockSums_[b][1]) * at_[last] < target) {
                    at.Cut += blockSums_[b][0];
                    at.Slope += blockSums_[b][1];
                    at.Pos += Block;
                    ++steps;
                    continue;
                }
            }
            const double cut = at.Cut + sums_[at.Pos][0];
            const double slope = at.Slope + sums_[at.Pos][1];
            if (!(cut + slope * at_[at.Pos] < target)) break;
            at.Cut = cut;
            at.Slope = slope;
            ++at.Pos;
            ++steps;
        }
        // Back while the end before pos reaches target (the levels seldom move a quantile far back).
        while (at.Pos > 0) {
            if (at.Cut + at.Slope * at_[at.Pos - 1] < target) break;
            --at.Pos;
            at.Cut -= sums_[at.Pos][0];
            at.Slope -= sums_[at.Pos][1];
            ++steps;
        }
        steps_ += 2 * steps;
        SetCursor(u, at);
        const std::size_t pos = at.Pos;
        if (pos == 0) return ends_[0];
        if (pos == m_) return ends_[m_ - 1];
        const double c0 = at.Cut + at.Slope * at_[pos - 1];
        const double c1 = (at.Cut + sums_[pos][0]) + (at.Slope + sums_[pos][1]) * at_[pos];
        if (!(c1 > c0)) return ends_[pos];
        return ends_[pos - 1] + (target - c0) / (c1 - c0) * (ends_[pos] - ends_[pos - 1]);
    }

    // The sums up to ends 0..Pos-1.
    struct Cursor {
        std::size_t Pos = 0;
        double Cut = 0;
        double Slope = 0;
    };

    // What Add and Inverse leave besides the sums at the ends, which adding the same experts in the
    // same order forms again (AddSums).
    void Save(Cursor* cursors, long& steps, double& magnitude) const {
        for (std::size_t c = 0; c < cursors_; ++c) cursors[c] = CursorAt(c);
        steps = steps_;
        magnitude = magnitude_;
    }
    void Restore(const Cursor* cursors, long steps, double magnitude) {
        for (std::size_t c = 0; c < cursors_; ++c) SetCursor(c, cursors[c]);
        steps_ = steps;
        magnitude_ = magnitude;
    }
    // added: what it adds at each point, intercept and slope (Q+2).
    void AddSums(double weight, const double* pieces, const std::uint32_t* index, int q, Pair* added) {
        const int n = q + 2;
        for (int k = 0; k < n; ++k) {
            Pair piece;
            std::memcpy(&piece, pieces + 2 * k, sizeof piece);
            added[k] = weight * piece;
            sums_[index[k]] += added[k];
            blockSums_[index[k] / Block] += added[k];
        }
    }
    std::size_t Cursors() const { return cursors_; }

private:
    static constexpr std::size_t Block = 64;
    static constexpr std::size_t MostCursors = 2 * MaxQuantileCount;
    static_assert(MostCursors < 64);
    using PairBits = std::int64_t __attribute__((vector_size(16)));

    Cursor CursorAt(std::size_t c) const { return {pos_[c], cursorCut_[c / 2][c % 2], cursorSlope_[c / 2][c % 2]}; }
    void SetCursor(std::size_t c, const Cursor& at) {
        const std::uint64_t bit = std::uint64_t{1} << c;
        edges_ = at.Pos == 0 || at.Pos >= m_ ? edges_ | bit : edges_ & ~bit;
        pos_[c] = at.Pos;
        posAt_[c / 2][c % 2] = static_cast<double>(at.Pos);
        cursorCut_[c / 2][c % 2] = at.Cut;
        cursorSlope_[c / 2][c % 2] = at.Slope;
    }

    const std::vector<double>& ends_;
    std::size_t m_;
    const double* at_;
    std::vector<Pair>& sums_;       // the changes of intercept and slope at each end
    std::vector<Pair>& blockSums_;  // their sums over each block of ends
    // The cursors side by side, two to a pair; where each stands also as a real, which holds any
    // count of ends exactly, to be compared with the points two at a time.
    std::size_t cursors_;
    std::size_t pairs_;
    std::size_t pos_[MostCursors] = {};
    Pair posAt_[MostCursors / 2] = {};
    Pair cursorCut_[MostCursors / 2] = {};
    Pair cursorSlope_[MostCursors / 2] = {};
    std::uint64_t edges_ = 0;  // the cursors at the first end or past the last, one bit each
    bool inner_ = false;       // Add may compare the cursors with the inner points only
    double magnitude_ = 0;
    long steps_ = 0;
};

enum class Screened { Yes, No, Plain, Retry };

}  // namespace

// ScreenItem with the pieces from the top level down, step by step: at the start of each step what
// it had read (levels from the top, experts in the order they are added; one past the end when it
// asked whether there are more) and what it held. Another run that reads the same levels and
// experts up to a step reaches the same state there, bit for bit.
struct ScreenTrace {
    struct Expert {
        std::uint32_t At;  // among the slot's experts
        std::uint32_t Calibration;
        std::uint64_t Weight;
    };
    static_assert(sizeof(Expert) == 16 && offsetof(ItemExpert, At) == offsetof(Expert, At) &&
                  offsetof(ItemExpert, Calibration) == offsetof(Expert, Calibration) &&
                  offsetof(ItemExpert, Weight) == offsetof(Expert, Weight));
    struct Mark {
        std::size_t Level;  // from the top
        std::size_t LevelsRead;
        std::size_t ExpertsRead;
        std::size_t Added;
        double Total;
        long Steps;
        double Magnitude;
    };
    const TItem* Item = nullptr;
    bool Blocks = false;
    std::uint64_t Realisation = 0;
    std::vector<std::uint32_t> Quantiles;  // the levels of the decision maker's quantiles
    std::vector<std::uint32_t> Levels;     // from the top
    std::vector<Expert> Experts;           // the bytes of ItemExpert's At, Calibration and Weight
    std::vector<Mark> Marks;
    std::vector<PiecewiseCdf::Cursor> Cursors;  // those of each mark
    std::vector<Cell> Cells;                    // as the run left them, the top level last
    bool Deeper = false;  // the next runs will likely take over more from this one than from the one before
};

namespace {

// The points of an answer a of item i on the screening's scale into points[0..Q+1]: false when
// they do not ascend or are not finite.
bool Ascending(const double* points, int q) {
    for (int k = 1; k <= q + 1; ++k)
        if (!(points[k] > points[k - 1]) || !std::isfinite(points[k])) return false;
    return true;
}

bool AnswerPoints(const TItem& item, const TAssessment& a, double* points) {
    const int q = QuantileCount;
    const bool isLog = IsLogItem(&item);
    points[0] = PoolScale(item.IntrinsicLow, isLog);
    for (int k = 1; k <= q; ++k) points[k] = PoolScale(NudgeIntegral(a.Values[k]), isLog);
    points[q + 1] = PoolScale(item.IntrinsicHigh, isLog);
    return Ascending(points, q);
}

double WeightOf(const ScreenWeights& weights, int e, int i) {
    return weights.ItemWeights ? weights.ItemRaw[static_cast<std::size_t>(e) * (MaxItemCount + 1) + i] : weights.Raw[e];
}

// The data experts' valid answers of seed item i with a weight above 0, and the distinct ends of
// their points, ascending; false when the item cannot be screened.
bool Gather(int i, const ScreenWeights& weights, std::vector<ItemExpert>& experts, std::vector<double>& ends,
            ItemPoints& store) {
    const TItem* item = ItemTable[i].get();
    const int q = QuantileCount;
    const std::size_t width = static_cast<std::size_t>(q + 2);
    double points[MaxQuantileCount + 2];
    for (int e = 1; e <= ExpertCount; ++e) {
        if (!IsDataExpert(e)) continue;
        const TAssessment* a = AssessmentAt(e, i);
        if (!a || !a->Valid) continue;
        ItemExpert x{};
        x.Calibration = weights.Calibration[e];
        x.Weight = WeightOf(weights, e, i);
        if (!(x.Weight >= 0) || !std::isfinite(x.Weight)) return false;
        if (!AnswerPoints(*item, *a, points)) return false;
        if (!(x.Weight > 0)) continue;
        store.Own.insert(store.Own.end(), points, points + width);
        experts.push_back(x);
    }
    store.OwnPieces.resize(experts.size() * PieceWidth(q));
    for (std::size_t t = 0; t < experts.size(); ++t) {
        experts[t].Points = &store.Own[t * width];
        experts[t].Pieces = &store.OwnPieces[t * PieceWidth(q)];
        FormPieces(experts[t].Points, q, &store.OwnPieces[t * PieceWidth(q)]);
    }
    ends.reserve(experts.size() * width);
    for (const ItemExpert& x : experts) ends.insert(ends.end(), x.Points, x.Points + width);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return true;
}

// What Gather finds, from the points of a left-out run before: the experts are the full run's but
// the one at place leftOut (-1: none), each at its place + 1 in the table or one before after it.
// The ends are the known ones, of all those experts.
bool GatherFrom(const ScreenPoints::Item& known, int leftOut, int i, const ScreenWeights& weights,
                std::vector<ItemExpert>& experts) {
    const int q = QuantileCount;
    const std::size_t n = known.Positions.size();
    experts.reserve(n);
    for (std::size_t t = 0; t < n; ++t) {
        const int p = known.Positions[t];
        if (p == leftOut) continue;
        const int e = leftOut >= 0 && p > leftOut ? p : p + 1;
        ItemExpert x{};
        x.Calibration = weights.Calibration[e];
        x.Weight = WeightOf(weights, e, i);
        if (!(x.Weight >= 0) || !std::isfinite(x.Weight) || known.Bad[t]) return false;
        if (!(x.Weight > 0)) continue;
        x.At = static_cast<std::uint32_t>(t);
        x.Points = &known.Points[t * static_cast<std::size_t>(q + 2)];
        x.Pieces = &known.Pieces[known.Place[t] * PieceWidth(q)];
        x.Ends = &known.EndOf[known.Place[t] * static_cast<std::size_t>(q + 2)];
        experts.push_back(x);
    }
    return true;
}

// Lays out the pieces and ends of known's experts in the order experts (of known) add them, the
// others after them, and points experts there.
void PlaceInOrder(ScreenPoints::Item& known, std::span<ItemExpert> experts) {
    const std::size_t width = static_cast<std::size_t>(QuantileCount + 2);
    const std::size_t pieceWidth = PieceWidth(QuantileCount);
    const std::size_t n = known.Positions.size();
    std::vector<std::uint32_t> order;
    order.reserve(n);
    std::vector<char> taken(n, 0);
    for (const ItemExpert& x : experts) {
        const std::size_t t = x.At;
        order.push_back(static_cast<std::uint32_t>(t));
        taken[t] = 1;
    }
    for (std::size_t t = 0; t < n; ++t)
        if (!taken[t]) order.push_back(static_cast<std::uint32_t>(t));
    std::vector<double> pieces(known.Pieces.size());
    std::vector<std::uint32_t> ends(known.EndOf.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t t = order[k];
        std::copy_n(&known.Pieces[known.Place[t] * pieceWidth], pieceWidth, &pieces[k * pieceWidth]);
        std::copy_n(&known.EndOf[known.Place[t] * width], width, &ends[k * width]);
        known.Place[t] = static_cast<std::uint32_t>(k);
        ScreenPoints::Item::Where& where = known.AtPosition[static_cast<std::size_t>(known.Positions[t])];
        if (where.At == static_cast<std::int32_t>(t) && where.Place != ScreenPoints::Item::Unusable)
            where.Place = static_cast<std::uint32_t>(k);
    }
    known.Pieces.swap(pieces);
    known.EndOf.swap(ends);
    for (ItemExpert& x : experts) {
        const std::size_t t = x.At;
        x.Pieces = &known.Pieces[known.Place[t] * pieceWidth];
        x.Ends = &known.EndOf[known.Place[t] * width];
    }
}

// A data expert in the order of the sort by calibration, with what every item reads of it.
struct Ranked {
    int Expert;
    std::size_t Place;  // among the full run's data experts
    float Calibration;
    double Weight;  // with global weights
};

// What GatherFrom gives, in the order the sort by calibration leaves it, from the data experts
// 1..ExpertCount in that order (order), into experts[0..count-1]; nothing when they are not those
// GatherFrom reads. When many come out of the order their pieces are laid out in, they are laid
// out again.
// The order is full.Order without the expert left out (FollowOrder).
std::optional<bool> GatherInOrder(ScreenPoints::Item& known, int leftOut, int i, const ScreenWeights& weights,
                                  const std::vector<Ranked>& order, const ScreenPoints& full,
                                  std::vector<ItemExpert>& experts, std::size_t& count) {
    const int q = QuantileCount;
    const std::size_t places = known.AtPosition.size();
    std::size_t expected = known.Positions.size();
    if (leftOut >= 0 && static_cast<std::size_t>(leftOut) < places && known.AtPosition[leftOut].At >= 0) --expected;
    // Written in place: each of the item's experts comes at most once.
    if (experts.size() < known.Positions.size()) experts.resize(known.Positions.size());
    ItemExpert* out = experts.data();
    count = 0;
    std::size_t seen = 0;
    bool ok = true;
    // Places that come before the one of the expert before: each a jump back in memory. The expert
    // left out by the run that laid them out comes back in one place; each run adds one such jump.
    // A few experts are laid out again at every jump. Runs that do not leave out an expert weigh
    // them anew each time: the order does not stay from one to the next.
    std::size_t back = 0;
    std::uint32_t last = 0;
    const auto take = [&](const Ranked& r, ScreenPoints::Item::Where where) {
        const int t = where.At;
        if (t < 0) return;
        ++seen;
        const double weight = weights.ItemWeights ? WeightOf(weights, r.Expert, i) : r.Weight;
        const std::uint32_t place = where.Place;
        if (!(weight >= 0) || !std::isfinite(weight) || place == ScreenPoints::Item::Unusable) ok = false;
        if (!ok || !(weight > 0) || count == known.Positions.size()) return;
        back += place < last;
        last = place;
        out[count++] = {static_cast<std::uint32_t>(t),
                        r.Calibration,
                        weight,
                        &known.Points[static_cast<std::size_t>(t) * static_cast<std::size_t>(q + 2)],
                        &known.Pieces[place * PieceWidth(q)],
                        &known.EndOf[place * static_cast<std::size_t>(q + 2)]};
    };
    // The places come in the order of the calibrations, not of memory: laid out in that order
    // once, they are read in order while it stays.
    const std::vector<std::size_t>& sorted = full.Order;
    if (known.ByOrderVersion != full.OrderVersion) {
        known.ByOrder.resize(sorted.size());
        for (std::size_t j = 0; j < sorted.size(); ++j)
            known.ByOrder[j] = sorted[j] < places ? known.AtPosition[sorted[j]] : ScreenPoints::Item::Where{};
        known.ByOrderVersion = full.OrderVersion;
    }
    // The experts after the last with a weight add nothing and, when no answer is bad, fail nothing;
    // when each place comes once in the order, each of the item's experts is among those read or
    // those after: they need not be read.
    const bool allRead = full.Weighted >= order.size() || places > sorted.size() ||
                         std::memchr(known.Bad.data(), 1, known.Bad.size()) != nullptr;
    const std::size_t reading = allRead ? order.size() : full.Weighted;
    std::size_t r = 0;
    for (std::size_t j = 0; j < sorted.size() && r < reading; ++j)
        if (static_cast<int>(sorted[j]) != leftOut) take(order[r++], known.ByOrder[j]);
    if (!allRead) seen = expected;
    if (seen != expected) {
        count = 0;
        return std::nullopt;
    }
    if (ok && leftOut >= 0 && back > count / 64) {
        PlaceInOrder(known, {experts.data(), count});
        known.ByOrderVersion = 0;
    }
    return ok;
}

// The experts 1..ExpertCount in the order known's Order gives them, into order, when that is the
// order the stable sort by calibration (none NaN) gives: descending, equal ones in table order.
// The runs mostly keep the order of the run before, so this check spares them the sort.
bool SortedAsBefore(const ScreenPoints& known, const std::vector<float>& calibration, int leftOut,
                    std::vector<int>& order) {
    const auto n = static_cast<std::size_t>(ExpertCount);
    std::vector<int> candidate;
    candidate.reserve(n);
    std::vector<char> seen(n + 1, 0);
    for (const std::size_t p : known.Order) {
        if (leftOut >= 0 && p == static_cast<std::size_t>(leftOut)) continue;
        const std::size_t e = leftOut < 0 || p < static_cast<std::size_t>(leftOut) ? p + 1 : p;
        if (e < 1 || e > n || seen[e]) return false;
        seen[e] = 1;
        if (!candidate.empty()) {
            const int before = candidate.back();
            const float a = calibration[static_cast<std::size_t>(before)];
            const float b = calibration[e];
            if (!(a > b || (a == b && before < static_cast<int>(e)))) return false;
        }
        candidate.push_back(static_cast<int>(e));
    }
    if (candidate.size() != n) return false;
    order = std::move(candidate);
    return true;
}

// Makes known's Order one that gives order without the expert at place leftOut (-1: none). The one
// left out goes back after the nearest expert before it in the order before that this run sorts,
// where the runs that do not leave it out sort it while its calibration stays.
void FollowOrder(ScreenPoints& known, const std::vector<Ranked>& order, int leftOut) {
    const std::size_t out = leftOut >= 0 ? static_cast<std::size_t>(leftOut) : ~std::size_t{0};
    std::size_t r = 0;
    bool same = true;
    for (const std::size_t p : known.Order) {
        if (p == out) continue;
        same = same && r < order.size() && order[r].Place == p;
        ++r;
    }
    if (same && r == order.size()) return;
    std::vector<char> sorted;
    for (const Ranked& x : order) {
        if (x.Place >= sorted.size()) sorted.resize(x.Place + 1, 0);
        sorted[x.Place] = 1;
    }
    const auto at = std::find(known.Order.begin(), known.Order.end(), out);
    auto before = at;
    while (before != known.Order.begin() && !(*(before - 1) < sorted.size() && sorted[*(before - 1)])) --before;
    std::vector<std::size_t> next;
    next.reserve(order.size() + 1);
    const bool back = leftOut >= 0 && at != known.Order.end();
    if (back && before == known.Order.begin()) next.push_back(out);
    for (const Ranked& x : order) {
        next.push_back(x.Place);
        if (back && before != known.Order.begin() && x.Place == *(before - 1)) next.push_back(out);
    }
    if (leftOut >= 0 && !back) next.push_back(out);
    known.Order = std::move(next);
    ++known.OrderVersion;
}

// Ends this close are told apart by the pooling's tolerance, not by their values.
bool EndsApart(const std::vector<double>& ends) {
    for (std::size_t j = 1; j < ends.size(); ++j)
        if (!(ends[j] - ends[j - 1] > 1e-8 * std::fabs(ends[j]) + 1e-15)) return false;
    return true;
}

// Forms the points of seed item i (in slot s) of the full run's experts who answered it validly.
// Only the first and last point of each answer, the item's range, change when the range does:
// the others are taken over from the points known before when they come from the same answers,
// and with them, when the same answers are bad, the order of the ends.
void KnowPoints(ScreenPoints::Item& known, const FullRunReuse& reuse, int i, int s) {
    const TItem* item = ItemTable[i].get();
    const int q = QuantileCount;
    const auto width = static_cast<std::size_t>(q + 2);
    const bool isLog = IsLogItem(item);
    const ScreenPoints::Item before = std::move(known);
    known = {};
    known.Built = true;
    known.Log = isLog;
    known.Low = std::bit_cast<std::uint32_t>(item->IntrinsicLow);
    known.High = std::bit_cast<std::uint32_t>(item->IntrinsicHigh);
    known.Usable = true;
    known.Positions = reuse.ValidInSlot(s);
    const std::size_t n = known.Positions.size();
    for (std::size_t t = 0; t < n; ++t) {
        const auto p = static_cast<std::size_t>(known.Positions[t]);
        if (p >= known.AtPosition.size()) known.AtPosition.resize(p + 1);
        known.AtPosition[p] = {static_cast<std::int32_t>(t), static_cast<std::uint32_t>(t)};
    }
    known.Bad.assign(n, 0);
    known.Values.assign(n * static_cast<std::size_t>(q), 0.0f);
    known.Points.assign(n * width, 0.0);
    known.Pieces.assign(n * PieceWidth(q), 0.0);
    const bool same = before.Built && before.Log == isLog && before.Positions == known.Positions &&
                      before.Values.size() == known.Values.size() && before.Ends.size() >= 2;
    bool sameEnds = same;
    const double low = PoolScale(item->IntrinsicLow, isLog);
    const double high = PoolScale(item->IntrinsicHigh, isLog);
    std::vector<std::pair<double, std::uint32_t>> sorted;
    sorted.reserve(n * width);
    for (std::size_t t = 0; t < n; ++t) {
        const TAssessment& a = *reuse.ExpertAt(known.Positions[t])->Assessments[static_cast<std::size_t>(s)];
        float* values = &known.Values[t * static_cast<std::size_t>(q)];
        std::copy_n(a.Values + 1, q, values);
        double* points = &known.Points[t * width];
        points[0] = low;
        if (same && std::memcmp(values, &before.Values[t * static_cast<std::size_t>(q)], sizeof(float) * q) == 0)
            std::copy_n(&before.Points[t * width + 1], q, points + 1);
        else
            for (int k = 1; k <= q; ++k) points[k] = PoolScale(NudgeIntegral(a.Values[k]), isLog);
        points[q + 1] = high;
        // The inner points of the answers that are not bad lie strictly between the range's ends.
        if (sameEnds && (std::memcmp(points + 1, &before.Points[t * width + 1], sizeof(double) * q) != 0 ||
                         before.Bad[t] != !Ascending(points, q)))
            sameEnds = false;
        if (!Ascending(points, q)) {
            known.Bad[t] = 1;
            ScreenPoints::Item::Where& where = known.AtPosition[static_cast<std::size_t>(known.Positions[t])];
            if (where.At == static_cast<std::int32_t>(t)) where.Place = ScreenPoints::Item::Unusable;
            continue;
        }
        FormPieces(points, q, &known.Pieces[t * PieceWidth(q)]);
        for (int k = 0; k <= q + 1; ++k) {
            if (points[k] == 0) known.Usable = false;
            sorted.emplace_back(points[k], static_cast<std::uint32_t>(t * width + k));
        }
    }
    known.EndOf.assign(n * width, 0);
    if (sameEnds) {
        known.Ends = before.Ends;
        known.Ends.front() = low;
        known.Ends.back() = high;
        const auto last = static_cast<std::uint32_t>(known.Ends.size() - 1);
        for (std::size_t t = 0; t < n; ++t) {
            if (known.Bad[t]) continue;
            std::uint32_t* ends = &known.EndOf[t * width];
            std::copy_n(&before.EndOf[before.Place[t] * width], width, ends);
            ends[0] = 0;
            ends[q + 1] = last;
        }
    } else {
        // The points carry no zero and no NaN (else they are not used), so the ends come in the
        // order sorting them gives; each point's end is the one equal to it, where a search would
        // find it.
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [v, origin] : sorted) {
            if (known.Ends.empty() || known.Ends.back() != v) known.Ends.push_back(v);
            known.EndOf[origin] = static_cast<std::uint32_t>(known.Ends.size() - 1);
        }
    }
    known.EndsApart = EndsApart(known.Ends);
    known.Place.resize(n);
    std::iota(known.Place.begin(), known.Place.end(), 0u);
    PiecewiseCdf::AtOf(known.Ends, known.At);
}

// Screens seed item i at every level into cells[0..levels-1]; No when it cannot be screened, Plain
// when the sums of the CDF's pieces could be too inexact for this item (then the CDF is to be kept
// at every end, plain = true), Retry when a cell shared by levels (blocks = true) is undecided and
// each level is to have its own. known: its points from a left-out run before, if usable; then
// with the pieces, from: how a run before went (it starts where it reaches the same state), and
// record: how this one goes, but for its cells. order: the data experts sorted by calibration, which
// is full's Order without the one left out.
Screened ScreenItem(int i, const std::vector<float>& levels, const ScreenWeights& weights, Cell* cells, bool plain,
                    bool blocks, ScreenPoints::Item* known, int leftOut, const ScreenTrace* from = nullptr,
                    ScreenTrace* record = nullptr, const std::vector<Ranked>* order = nullptr,
                    const ScreenPoints* full = nullptr) {
    const TItem* item = ItemTable[i].get();
    const int q = QuantileCount;
    const bool isLog = IsLogItem(item);

    // Kept on the thread from item to item, as the sums are.
    thread_local std::vector<ItemExpert> gathered;
    std::size_t gatheredCount = 0;
    std::vector<double> own;
    ItemPoints store;
    const std::optional<bool> inOrder = known && order && full ? GatherInOrder(*known, leftOut, i, weights, *order,
                                                                               *full, gathered, gatheredCount)
                                                               : std::nullopt;
    if (!inOrder) {
        gathered.clear();
        if (!(known ? GatherFrom(*known, leftOut, i, weights, gathered) : Gather(i, weights, gathered, own, store)))
            return Screened::No;
        gatheredCount = gathered.size();
    } else if (!*inOrder) {
        return Screened::No;
    }
    const std::span<ItemExpert> experts(gathered.data(), gatheredCount);
    const std::vector<double>& ends = known ? known->Ends : own;
    if (!(known ? known->EndsApart : EndsApart(ends))) return Screened::No;
    const std::size_t m = ends.size();
    std::vector<double> cdf(plain ? m : 0, 0.0);
    std::optional<PiecewiseCdf> pieces;
    thread_local PiecewiseCdf::Store sums;
    if (!plain) pieces.emplace(ends, known ? &known->At : nullptr, 2 * q, sums);
    if (!inOrder) {
        // Sorted by calibration through small stand-ins: the sort compares the same calibrations in
        // the same places and so leaves equal ones in the order it would leave the experts in.
        struct Key {
            float Calibration;
            std::uint32_t At;
        };
        std::vector<Key> keys(experts.size());
        for (std::size_t t = 0; t < experts.size(); ++t)
            keys[t] = {experts[t].Calibration, static_cast<std::uint32_t>(t)};
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.Calibration > b.Calibration; });
        std::vector<ItemExpert> sorted;
        sorted.reserve(experts.size());
        for (const Key& k : keys) sorted.push_back(experts[k.At]);
        std::copy(sorted.begin(), sorted.end(), experts.begin());
    }

    // The information's bounds of the item, as the information forms them.
    const long double infoLow = InfoScale(item->IntrinsicLow, isLog);
    const long double infoHigh = InfoScale(item->IntrinsicHigh, isLog);
    const float range = static_cast<float>(infoHigh - infoLow);
    const double logWidth = std::log(static_cast<double>(range <= 0 ? 1e-5f : range));
    const double realisation = isLog ? (item->Realisation > 0 ? std::log(static_cast<double>(item->Realisation)) : NAN)
                                     : static_cast<double>(item->Realisation);
    if (!std::isfinite(realisation)) return Screened::No;

    const std::size_t count = levels.size();
    std::size_t levelsRead = 0;
    std::size_t expertsRead = 0;
    // Level t (ascending) read, and the experts up to `to` (the one at `to` only when there is one).
    auto read = [&](int t, std::size_t to) {
        levelsRead = std::max(levelsRead, count - static_cast<std::size_t>(t));
        expertsRead = std::max(expertsRead, to + 1);
    };
    if (plain || !known) record = nullptr;
    if (!record) from = nullptr;
    if (record) {
        record->Item = item;
        record->Blocks = blocks;
        record->Realisation = std::bit_cast<std::uint64_t>(realisation);
        record->Quantiles.clear();
        for (int k = 1; k <= q; ++k) record->Quantiles.push_back(std::bit_cast<std::uint32_t>(QuantileLevels[k]));
        record->Marks.clear();
        record->Cursors.clear();
        record->Deeper = true;
        if (from && (from->Item != item || from->Blocks != blocks || from->Realisation != record->Realisation ||
                     from->Quantiles != record->Quantiles))
            from = nullptr;
    }
    // The levels from the top and the experts as a trace holds them; written into the record only
    // when it is kept.
    const auto levelAt = [&](std::size_t j) { return std::bit_cast<std::uint32_t>(levels[count - 1 - j]); };
    const auto expertAt = [&](std::size_t k) {
        ScreenTrace::Expert key;
        std::memcpy(&key, &experts[k], sizeof key);
        return key;
    };
    const auto keep = [&] {
        record->Levels.resize(count);
        for (std::size_t j = 0; j < count; ++j) record->Levels[j] = levelAt(j);
        record->Experts.resize(experts.size());
        for (std::size_t k = 0; k < experts.size(); ++k) record->Experts[k] = expertAt(k);
    };
    if (record && !from) keep();

    // The smallest position x with cdf(x) = target, by linear interpolation between the ends.
    auto inverse = [&](double target, int cursor) {
        if (!plain) return pieces->Inverse(target, cursor);
        const auto it = std::lower_bound(cdf.begin(), cdf.end(), target);
        if (it == cdf.begin()) return ends[0];
        if (it == cdf.end()) return ends[m - 1];
        const std::size_t j = static_cast<std::size_t>(it - cdf.begin());
        const double c0 = cdf[j - 1];
        const double c1 = cdf[j];
        return ends[j - 1] + (target - c0) / (c1 - c0) * (ends[j] - ends[j - 1]);
    };

    std::size_t added = 0;
    double total = 0;
    const double binSum = std::accumulate(BinProbabilities + 1, BinProbabilities + q + 2, 0.0);
    // Adds the experts that take part at level t.
    auto addLevel = [&](int t) {
        while (added < experts.size() && experts[added].Calibration >= levels[t]) {
            const ItemExpert& x = experts[added++];
            if (!plain) {
                // The experts come in the order of their calibration, not of their answers in
                // memory: what the ones a few ahead add is fetched while this one is added.
                if (added + Ahead < experts.size()) {
                    const ItemExpert& next = experts[added + Ahead];
                    for (std::size_t b = 0; b < PieceWidth(q) * sizeof(double); b += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(next.Pieces) + b);
                    if (next.Ends) __builtin_prefetch(next.Ends);
                }
                std::uint32_t searched[MaxQuantileCount + 2];
                if (!x.Ends)
                    for (int k = 0; k <= q + 1; ++k)
                        searched[k] = static_cast<std::uint32_t>(
                            std::lower_bound(ends.begin(), ends.end(), x.Points[k]) - ends.begin());
                pieces->Add(x.Weight, x.Pieces, x.Ends ? x.Ends : searched, q);
                total += x.Weight * binSum;
                continue;
            }
            // cdf[j] += weight x the expert's CDF at ends[j].
            int k = 1;
            double before = 0;
            const double* p = x.Points;
            for (std::size_t j = 0; j < m; ++j) {
                const double v = ends[j];
                while (k <= q + 1 && v >= p[k]) {
                    before += BinProbabilities[k];
                    ++k;
                }
                if (k > q + 1) {
                    for (; j < m; ++j) cdf[j] += x.Weight * before;
                    break;
                }
                cdf[j] += x.Weight * (before + BinProbabilities[k] * (v - p[k - 1]) / (p[k] - p[k - 1]));
            }
        }
        read(t, added);
    };

    int top = static_cast<int>(count) - 1;
    if (from) {
        // The deepest step this run reaches as `from` did; the marks read ever more.
        const std::size_t mine = experts.size();
        const std::size_t common = std::min(mine, from->Experts.size());
        std::size_t sameExperts = 0;
        const ScreenTrace::Expert* before = from->Experts.data();
        while (sameExperts < common &&
               std::memcmp(&experts[sameExperts], &before[sameExperts], sizeof(ScreenTrace::Expert)) == 0)
            ++sameExperts;
        std::size_t sameLevels = 0;
        const std::size_t levelsBoth = std::min(count, from->Levels.size());
        while (sameLevels < levelsBoth && levelAt(sameLevels) == from->Levels[sameLevels]) ++sameLevels;
        const bool allExperts = sameExperts == mine && sameExperts == from->Experts.size();
        const bool allLevels = sameLevels == count && sameLevels == from->Levels.size();
        // The next runs leave out others: they likely agree longer with the one of the two whose
        // first expert that the other lacks comes later (or this run, when they differ otherwise).
        const bool next = sameExperts < mine;
        const bool skipped = sameExperts + 1 < from->Experts.size();
        const bool sameNext = next == skipped && (!next || std::memcmp(&experts[sameExperts], &before[sameExperts + 1],
                                                                       sizeof(ScreenTrace::Expert)) == 0);
        record->Deeper = !allExperts && !sameNext;
        if (record->Deeper) keep();
        const auto first = std::partition_point(
            from->Marks.begin(), from->Marks.end(), [&](const ScreenTrace::Mark& mark) {
                return mark.Level < count && (allLevels || mark.LevelsRead <= sameLevels) &&
                       (allExperts || mark.ExpertsRead <= sameExperts);
            });
        const std::size_t reached = first == from->Marks.begin()
                                        ? 0
                                        : static_cast<std::size_t>(first - from->Marks.begin()) - 1;
        if (reached > 0) {
            const ScreenTrace::Mark& mark = from->Marks[reached];
            const std::size_t cursors = pieces->Cursors();
            for (std::size_t a = 0; a < mark.Added; ++a) {
                if (a + Ahead < mark.Added) {
                    __builtin_prefetch(experts[a + Ahead].Pieces);
                    __builtin_prefetch(experts[a + Ahead].Pieces + q + 2);
                    __builtin_prefetch(experts[a + Ahead].Ends);
                }
                Pair added[MaxQuantileCount + 2];
                pieces->AddSums(experts[a].Weight, experts[a].Pieces, experts[a].Ends, q, added);
            }
            pieces->Restore(&from->Cursors[reached * cursors], mark.Steps, mark.Magnitude);
            added = mark.Added;
            total = mark.Total;
            levelsRead = mark.LevelsRead;
            expertsRead = mark.ExpertsRead;
            // Cell by cell: a memmove of these was found several times slower.
            const Cell* highest = from->Cells.data() + from->Cells.size() - 1;
            for (std::size_t j = 0; j < mark.Level; ++j)
                cells[count - 1 - j] = highest[-static_cast<std::ptrdiff_t>(j)];
            if (record->Deeper) {
                record->Marks.assign(from->Marks.begin(), from->Marks.begin() + static_cast<std::ptrdiff_t>(reached));
                record->Cursors.assign(from->Cursors.begin(),
                                       from->Cursors.begin() + static_cast<std::ptrdiff_t>(reached * cursors));
            }
            top = static_cast<int>(count - 1 - mark.Level);
        }
        // A record the next runs will not take over from is not kept: it need not go on.
        if (!record->Deeper) record = nullptr;
    }

    for (int t = top; t >= 0; --t) {
        if (record) {
            record->Marks.push_back(
                {count - 1 - static_cast<std::size_t>(t), levelsRead, expertsRead, added, total, 0, 0});
            record->Cursors.resize(record->Cursors.size() + pieces->Cursors());
            pieces->Save(&*(record->Cursors.end() - static_cast<std::ptrdiff_t>(pieces->Cursors())),
                         record->Marks.back().Steps, record->Marks.back().Magnitude);
        }
        // A level that adds no expert keeps the CDF, hence everything found on it, of the one above.
        read(t, added);
        if (t + 1 < static_cast<int>(levels.size()) &&
            !(added < experts.size() && experts[added].Calibration >= levels[t])) {
            cells[t] = cells[t + 1];
            continue;
        }
        addLevel(t);
        Cell& cell = cells[t];
        if (plain) total = cdf[m - 1];
        if (added == 0 || !(total > 0)) {
            cell.State = Validity::Missing;
            continue;
        }
        cell.State = Validity::Valid;
        // The levels t down to `last` whose experts add so little weight to those of level t that
        // one cell holds for them all: its upper ends found on the CDF of level t with the weight
        // of level last, its lower ends on the CDF of level last with the weight of level t. Every
        // CDF between lies between those two, so each level's quantiles lie within.
        int last = t;
        std::size_t lastAdded = added;
        double lastTotal = total;
        if (blocks) {
            const double most = total * (1 + QuantileLevelMargin(static_cast<int>(added)) / BlockShare);
            while (last > 0) {
                std::size_t to = lastAdded;
                double sum = lastTotal;
                while (to < experts.size() && experts[to].Calibration >= levels[last - 1])
                    sum += experts[to++].Weight * binSum;
                read(last - 1, to);
                if (!(sum <= most)) break;
                lastAdded = to;
                lastTotal = sum;
                --last;
            }
            if (last == 0) levelsRead = count + 1;  // there is no level below: the levels end here
        }
        const double totalAbove = total;
        const double margin = QuantileLevelMargin(static_cast<int>(lastAdded));
        // The CDF read off the pieces may be off by `error`: the targets move out by as much.
        const double errorAbove = plain ? 0 : pieces->Error();
        if (!plain && !(errorAbove <= 1e-3 * margin * totalAbove)) return Screened::Plain;
        double lo[MaxQuantileCount + 2];
        double hi[MaxQuantileCount + 2];
        for (int k = 1; k <= q; ++k) {
            const double level = QuantileLevels[k];
            if (!(level - margin > 0) || !(level + margin < 1)) {
                cell.State = Validity::Undecided;
                break;
            }
            hi[k] = inverse((level + margin) * lastTotal + errorAbove, 2 * k - 1);
        }
        for (int u = t - 1; u >= last; --u) addLevel(u);
        const double error = plain ? 0 : pieces->Error();
        if (!plain && !(error <= 1e-3 * margin * totalAbove)) return Screened::Plain;
        for (int k = 1; k <= q && cell.State == Validity::Valid; ++k) {
            const double a = inverse((QuantileLevels[k] - margin) * totalAbove - error, 2 * k - 2);
            const double b = hi[k];
            const double s = Slack(a, b, isLog);
            lo[k] = a - s;
            hi[k] = b + s;
            // Strictly ascending quantiles, finite and positive on a LOG item, none read as missing.
            if (k > 1 && !(hi[k - 1] < lo[k])) cell.State = Validity::Undecided;
            if (isLog ? !(lo[k] > -80 && hi[k] < 85) : !(hi[k] < MissingValue - 1 || lo[k] > MissingValue + 1))
                cell.State = Validity::Undecided;
        }
        // A cell that the levels of a block leave undecided may be decided level by level.
        if (cell.State == Validity::Undecided && last < t) return Screened::Retry;
        const int first = t;
        if (cell.State != Validity::Valid) continue;

        int certain = 0;   // quantiles the realisation definitely exceeds
        int possible = 0;  // quantiles it may exceed
        for (int k = 1; k <= q; ++k) {
            if (hi[k] < realisation) ++certain;
            if (lo[k] <= realisation) ++possible;
        }
        cell.BinLow = static_cast<unsigned char>(certain + 1);
        cell.BinHigh = static_cast<unsigned char>(possible + 1);

        lo[0] = hi[0] = static_cast<double>(infoLow);
        lo[q + 1] = hi[q + 1] = static_cast<double>(infoHigh);
        double infoMin = logWidth;
        double infoMax = logWidth;
        for (int k = 1; k <= q + 1; ++k) {
            const double narrowest = (lo[k] - hi[k - 1]) * (1 - 4 * Unit32);
            const double widest = (hi[k] - lo[k - 1]) * (1 + 4 * Unit32);
            const double p = BinProbabilities[k];
            infoMin += p * std::log(p / std::max(widest, 1e-5));
            infoMax = narrowest > 1e-30 ? infoMax + p * std::log(p / narrowest) : Inf;
        }
        cell.InfoLow = infoMin - 1e-6 * (std::fabs(infoMin) + 1);
        cell.InfoHigh = infoMax + 1e-6 * (std::fabs(infoMax) + 1);
        for (int u = first - 1; u >= last; --u) cells[u] = cell;
        t = last;
    }
    return Screened::Yes;
}

// The calibration of a count of hits: those of seeds seed items per bin, scored on a count of n.
using CalibrationOfHits = std::function<float(const int* hits, int seeds, int n)>;

// The calibration's smallest and largest value over every way the open hits can fall.
bool CalibrationRange(int hits[], const std::vector<const Cell*>& open, std::size_t from, int seeds, int n,
                      const CalibrationOfHits& calibration, float& least, float& most) {
    if (from == open.size()) {
        const float c = calibration(hits, seeds, n);
        least = std::min(least, c);
        most = std::max(most, c);
        return std::isfinite(c);
    }
    const Cell& cell = *open[from];
    for (int b = cell.BinLow; b <= cell.BinHigh; ++b) {
        ++hits[b];
        const bool ok = CalibrationRange(hits, open, from + 1, seeds, n, calibration, least, most);
        --hits[b];
        if (!ok) return false;
    }
    return true;
}

// CalibrationOfCount(n, RelativeEntropyOfHits(hits, seeds)), remembered in kept (null: none) for
// the options it was found with.
CalibrationOfHits KeptCalibrations(ScreenPoints* kept) {
    if (!kept)
        return
            [](const int* hits, int seeds, int n) { return CalibrationOfCount(n, RelativeEntropyOfHits(hits, seeds)); };
    std::vector<std::uint32_t> with{
        static_cast<std::uint32_t>(QuantileCount), std::bit_cast<std::uint32_t>(CalibrationPower),
        static_cast<std::uint32_t>(ExactChiSquare), static_cast<std::uint32_t>(std::fegetround())};
    for (int k = 1; k <= QuantileCount + 1; ++k) with.push_back(std::bit_cast<std::uint32_t>(BinProbabilities[k]));
    if (kept->CalibratedWith != with) {
        kept->CalibratedWith = std::move(with);
        kept->Calibrated.clear();
    }
    return [kept, key = std::string()](const int* hits, int seeds, int n) mutable {
        const int counts[] = {seeds, n};
        key.assign(reinterpret_cast<const char*>(counts), sizeof counts);
        key.append(reinterpret_cast<const char*>(hits + 1), sizeof(int) * static_cast<std::size_t>(QuantileCount + 1));
        const auto [at, added] = kept->Calibrated.try_emplace(key, 0.0f);
        if (added) at->second = CalibrationOfCount(n, RelativeEntropyOfHits(hits, seeds));
        return at->second;
    };
}

}  // namespace

double QuantileLevelMargin(int n) {
    return 1e-4 + 4.0 * n * Unit32;
}

void SetCellSharing(CellSharing sharing) {
    Sharing = sharing;
}

void SetScreenTraces(bool taken) {
    TracesTaken = taken;
}

void SetInnerPointsOnly(bool only) {
    InnerPointsOnly = only;
}

void SetScreenWatch(std::function<void(const std::vector<ScreenedLevel>&)> watch) {
    Watch = std::move(watch);
}

std::vector<ScreenedLevel> ScreenLevels(const std::vector<float>& levels, const ScreenWeights& weights) {
    const int dm = ExpertCount + 1;
    std::vector<int> seeds;
    for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i)
        if (IsSeedItem(ItemTable[i].get()) && AssessmentAt(dm, i)) seeds.push_back(i);
    const std::size_t count = levels.size();
    if (count == 0) return {};

    std::vector<Cell> cells(seeds.size() * count);
    std::vector<const Cell*> rows(seeds.size());  // where each item's cells are
    std::vector<char> ok(seeds.size(), 0);
    // In a left-out run the points of an item whose range stays are those of the runs before; each
    // seed item in a slot of its own.
    FullRunReuse* reuse = FullRunReuse::Open();
    ScreenPoints* known = reuse && reuse->ExpertsAsChecked() ? &reuse->Screening() : nullptr;
    if (known) {
        const std::vector<float> bins(BinProbabilities + 1, BinProbabilities + QuantileCount + 2);
        if (known->Quantiles != QuantileCount || known->NudgingOff != NudgingOff() || known->Bins != bins ||
            known->Slots.size() != static_cast<std::size_t>(MaxItemCount) + 1) {
            known->Quantiles = QuantileCount;
            known->NudgingOff = NudgingOff();
            known->Bins = bins;
            known->Slots.assign(static_cast<std::size_t>(MaxItemCount) + 1, {});
        }
        std::vector<char> used(static_cast<std::size_t>(MaxItemCount) + 1, 0);
        for (const int i : seeds) {
            const int s = (*ItemIndexMap)[i];
            if (s < 1 || s > MaxItemCount || used[static_cast<std::size_t>(s)]) known = nullptr;
            if (!known) break;
            used[static_cast<std::size_t>(s)] = 1;
        }
    }
    const int leftOut = reuse ? reuse->LeftOutPosition() : -1;
    // The data experts in the order the items sort theirs in, sorted once: by calibration, equal
    // ones in table order. Calibrations that do not compare (NaN) leave each item to sort its own.
    std::vector<int> order;
    const auto byCalibration = [&](int a, int b) { return weights.Calibration[a] > weights.Calibration[b]; };
    if (known) {
        for (int e = 1; e <= ExpertCount; ++e) order.push_back(e);
        if (std::any_of(order.begin(), order.end(), [&](int e) { return std::isnan(weights.Calibration[e]); }))
            order.clear();
        else if (!SortedAsBefore(*known, weights.Calibration, leftOut, order))
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return byCalibration(a, b); });
        assert(std::is_sorted(order.begin(), order.end(),
                              [&](int a, int b) { return byCalibration(a, b) || (!byCalibration(b, a) && a < b); }));
    }
    std::vector<Ranked> ranked;
    ranked.reserve(order.size());
    for (const int e : order)
        ranked.push_back({e, static_cast<std::size_t>(leftOut >= 0 && e - 1 >= leftOut ? e : e - 1),
                          weights.Calibration[e], weights.ItemWeights ? 0.0 : weights.Raw[e]});
    const std::vector<Ranked>* inOrder = ranked.empty() ? nullptr : &ranked;
    if (inOrder) {
        FollowOrder(*known, ranked, leftOut);
        // With global weights, the experts from the first whose weight and every later one's is 0,
        // when the order holds each place once.
        known->Weighted = ranked.size();
        std::vector<char> placed(known->Order.size(), 0);
        bool once = !weights.ItemWeights;
        for (const std::size_t p : known->Order) {
            once = once && p < placed.size() && !placed[p];
            if (once) placed[p] = 1;
        }
        if (once)
            while (known->Weighted > 0 && ranked[known->Weighted - 1].Weight == 0) --known->Weighted;
    }
    ForEachTask(static_cast<int>(seeds.size()), [&](int, int task) {
        const int i = seeds[static_cast<std::size_t>(task)];
        Cell* at = &cells[static_cast<std::size_t>(task) * count];
        ScreenPoints::Item* points = nullptr;
        if (const int s = (*ItemIndexMap)[i]; known && reuse->SlotAsChecked(s)) {
            ScreenPoints::Item& slot = known->Slots[static_cast<std::size_t>(s)];
            const TItem* item = ItemTable[i].get();
            if (!slot.Built || slot.Low != std::bit_cast<std::uint32_t>(item->IntrinsicLow) ||
                slot.High != std::bit_cast<std::uint32_t>(item->IntrinsicHigh))
                KnowPoints(slot, *reuse, i, s);
            if (slot.Usable) points = &slot;
        }
        // The first screening with the pieces goes as the one of a run before as far as they read the
        // same; kept for the next runs when they will likely take over more from it. Only runs that
        // leave out an expert keep the others' weights, hence agree with the runs before.
        ScreenTrace* record = nullptr;
        if (points && leftOut >= 0) {
            if (!points->Spare) points->Spare = std::make_shared<ScreenTrace>();
            record = points->Spare.get();
            record->Deeper = false;
        }
        // A recording screening writes its cells where the trace keeps them, read from there below.
        Cell* first = at;
        if (record) {
            record->Cells.resize(count);
            first = record->Cells.data();
        }
        rows[static_cast<std::size_t>(task)] = first;
        Screened done = ScreenItem(i, levels, weights, first, false, Sharing != CellSharing::Apart, points, leftOut,
                                   points && TracesTaken ? points->Trace.get() : nullptr, record, inOrder, known);
        if (record && record->Deeper) std::swap(points->Trace, points->Spare);
        if (done == Screened::Retry || (done == Screened::Yes && Sharing == CellSharing::Retried)) {
            rows[static_cast<std::size_t>(task)] = at;
            done = ScreenItem(i, levels, weights, at, false, false, points, leftOut, nullptr, nullptr, inOrder, known);
        }
        if (done == Screened::Plain) {
            rows[static_cast<std::size_t>(task)] = at;
            done = ScreenItem(i, levels, weights, at, true, false, points, leftOut, nullptr, nullptr, inOrder, known);
        }
        ok[static_cast<std::size_t>(task)] = done == Screened::Yes;
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return {};

    // What each level's cells add up to, read item by item: an item's cells lie together.
    struct Sums {
        int Valid = 0, Open = 0;  // cells of the items with a value, and of them those with an open bin
        double InfoLow = 0, InfoHigh = 0;
        long Combinations = 1;
    };
    const auto bins = static_cast<std::size_t>(QuantileCount + 2);
    std::vector<Sums> sums(count);
    std::vector<int> hitsAt(count * bins, 0);
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        const Cell* row = rows[s];
        for (std::size_t t = 0; t < count; ++t) {
            const Cell& cell = row[t];
            if (cell.State == Validity::Undecided) return {};
            if (cell.State != Validity::Valid) continue;
            Sums& sum = sums[t];
            ++sum.Valid;
            sum.InfoLow += cell.InfoLow;
            sum.InfoHigh += cell.InfoHigh;
            if (cell.BinLow == cell.BinHigh) {
                ++hitsAt[t * bins + cell.BinLow];
            } else {
                ++sum.Open;
                sum.Combinations = std::min<long>(sum.Combinations * (cell.BinHigh - cell.BinLow + 1),
                                                  MostCombinations + 1);
            }
        }
    }

    std::vector<ScreenedLevel> out(count);
    std::vector<const Cell*> open;
    const CalibrationOfHits calibration = KeptCalibrations(reuse ? &reuse->Screening() : nullptr);
    for (std::size_t t = 0; t < count; ++t) {
        const Sums& sum = sums[t];
        const int valid = sum.Valid;
        const double infoLow = sum.InfoLow;
        const double infoHigh = sum.InfoHigh;
        ScreenedLevel& level = out[t];
        level.SeedCount = valid;
        if (sum.Combinations > MostCombinations || !std::isfinite(infoHigh) || valid == 0) continue;
        int hits[MaxQuantileCount + 2] = {};
        std::copy_n(&hitsAt[t * bins], bins, hits);
        open.clear();
        for (std::size_t s = 0; s < seeds.size() && sum.Open > 0; ++s) {
            const Cell& cell = rows[s][t];
            if (cell.State == Validity::Valid && cell.BinLow != cell.BinHigh) open.push_back(&cell);
        }
        const int n = UseMinSeedCount ? std::min(weights.DataMinSeedCount, valid) : valid;
        float least = Inf;
        float most = -Inf;
        if (!CalibrationRange(hits, open, 0, valid, n, calibration, least, most)) continue;
        const double meanLow = infoLow / valid;
        const double meanHigh = infoHigh / valid;
        const double products[] = {least * meanLow, least * meanHigh, most * meanLow, most * meanHigh};
        const double low = *std::min_element(std::begin(products), std::end(products));
        const double high = *std::max_element(std::begin(products), std::end(products));
        if (!std::isfinite(low) || !std::isfinite(high) || std::fabs(high) > 1e30) continue;
        level.Decided = true;
        level.Low = std::nextafter(static_cast<float>(low - 1e-6 * std::fabs(low) - 1e-30), -HUGE_VALF);
        level.High = std::nextafter(static_cast<float>(high + 1e-6 * std::fabs(high) + 1e-30), HUGE_VALF);
    }
    if (Watch) Watch(out);
    return out;
}

}  // namespace halvorine
