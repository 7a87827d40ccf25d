#include "engine/pooling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HALVORINE_X86_KERNELS 1
#endif

#include "common/core/text.h"
#include "engine/calibration.h"
#include "engine/nudge.h"
#include "engine/run_codes.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "engine/weights.h"
#include "engine/worker_pool.h"

namespace halvorine {

// ---------------------------------------------------------------- adding a density to a range

// The sum f + d of a 32-bit density and an extended one is rounded twice: to the 64 bits of the
// extended format, then to 32. Formed in double precision instead (f + d rounded to 53 bits), the
// sum is off by at most one unit of its last place (f and d are not negative, so nothing cancels),
// and the 32-bit result can differ only where that lies within a few units of a midpoint between
// two floats: there the low 29 bits of the double's significand are close to 2^28. Such sums are
// formed again the plain way. Below 2^-125 the floats are subnormal and the test does not apply.

namespace {

constexpr std::uint64_t Low29Bits = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t NearMidpoint = (std::uint64_t{1} << 28) - 8;
constexpr std::uint64_t MidpointSpan = 17;
constexpr double SmallestSafeSum = 0x1p-125;

bool NearAMidpoint(double s) {
    return ((std::bit_cast<std::uint64_t>(s) & Low29Bits) - NearMidpoint) < MidpointSpan;
}

void AddInDouble(float* density, int count, double dh, long double d) {
    for (int t = 0; t < count; ++t) {
        const double s = static_cast<double>(density[t]) + dh;
        density[t] = NearAMidpoint(s) ? static_cast<float>(density[t] + d) : static_cast<float>(s);
    }
}

#ifdef HALVORINE_X86_KERNELS
__attribute__((target("avx2"))) void AddInDoubleAvx2(float* density, int count, double dh, long double d) {
    const __m256d add = _mm256_set1_pd(dh);
    const __m256i low = _mm256_set1_epi64x(static_cast<long long>(Low29Bits));
    const __m256i base = _mm256_set1_epi64x(static_cast<long long>(NearMidpoint));
    const __m256i below = _mm256_set1_epi64x(-1);
    const __m256i span = _mm256_set1_epi64x(static_cast<long long>(MidpointSpan));
    int t = 0;
    for (; t + 4 <= count; t += 4) {
        const __m256d s = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(density + t)), add);
        // (low 29 bits) - base lies in 0..16 near a midpoint; as signed numbers, since it fits.
        const __m256i v = _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(s), low), base);
        const __m256i near = _mm256_and_si256(_mm256_cmpgt_epi64(v, below), _mm256_cmpgt_epi64(span, v));
        if (!_mm256_testz_si256(near, near)) {
            AddInDouble(density + t, 4, dh, d);
            continue;
        }
        _mm_storeu_ps(density + t, _mm256_cvtpd_ps(s));
    }
    AddInDouble(density + t, count - t, dh, d);
}

// GCC 12 takes the intrinsics' own "undefined" pass-through operand for an uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512dq,avx512vl"))) void AddInDoubleAvx512(float* density, int count, double dh,
                                                                            long double d) {
    const __m512d add = _mm512_set1_pd(dh);
    const __m512i low = _mm512_set1_epi64(static_cast<long long>(Low29Bits));
    const __m512i base = _mm512_set1_epi64(static_cast<long long>(NearMidpoint));
    const __m512i span = _mm512_set1_epi64(static_cast<long long>(MidpointSpan));
    int t = 0;
    for (; t + 8 <= count; t += 8) {
        const __m512d s = _mm512_add_pd(_mm512_cvtps_pd(_mm256_loadu_ps(density + t)), add);
        const __m512i v = _mm512_sub_epi64(_mm512_and_si512(_mm512_castpd_si512(s), low), base);
        if (_mm512_cmplt_epu64_mask(v, span) != 0) {
            AddInDouble(density + t, 8, dh, d);
            continue;
        }
        _mm256_storeu_ps(density + t, _mm512_cvtpd_ps(s));
    }
    AddInDouble(density + t, count - t, dh, d);
}
#pragma GCC diagnostic pop
#endif

using AddKernel = void (*)(float*, int, double, long double);

AddKernel KernelOf(DensityKernel kernel) {
#ifdef HALVORINE_X86_KERNELS
    __builtin_cpu_init();
    if (kernel == DensityKernel::Avx512 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl"))
        return AddInDoubleAvx512;
    if (kernel == DensityKernel::Avx2 && __builtin_cpu_supports("avx2")) return AddInDoubleAvx2;
#endif
    return kernel == DensityKernel::Double ? AddInDouble : nullptr;
}

AddKernel WidestKernel() {
    for (DensityKernel kernel : {DensityKernel::Avx512, DensityKernel::Avx2})
        if (AddKernel k = KernelOf(kernel)) return k;
    return AddInDouble;
}

void AddWith(AddKernel kernel, float* density, int count, long double d) {
    const double dh = static_cast<double>(d);
    if (!(dh >= SmallestSafeSum)) {
        AddDensityPlain(density, count, d);
        return;
    }
    kernel(density, count, dh, d);
}

}  // namespace

void AddDensityPlain(float* density, int count, long double d) {
    for (int t = 0; t < count; ++t) density[t] = static_cast<float>(density[t] + d);
}

void AddDensity(float* density, int count, long double d) {
    static const AddKernel kernel = WidestKernel();
    AddWith(kernel, density, count, d);
}

bool DensityKernelRuns(DensityKernel kernel) {
    return KernelOf(kernel) != nullptr;
}

void AddDensityWith(DensityKernel kernel, float* density, int count, long double d) {
    const AddKernel k = KernelOf(kernel);
    AddWith(k ? k : AddInDouble, density, count, d);
}

// ---------------------------------------------------------------- the pooled decision maker

namespace {

// One expression for the interval ends and for every expert's breakpoints, so that each
// breakpoint is found among the interval ends exactly. The interval table holds 32-bit reals,
// so a logarithm is stored as one when it enters the table.
long double PoolScale(double v, bool isLog) {
    if (!isLog) return v;
    return v > 0 ? static_cast<float>(std::log(static_cast<long double>(v))) : 0.0L;
}

void MarkMissing(TAssessment& d) {
    for (int k = 1; k <= QuantileCount; ++k) d.Values[k] = NoValue;
    d.Valid = false;
}

// The last data expert who carries the whole weight: of the case, or with item weights of item i.
int SoleExpert(int i) {
    int sole = 0;
    for (int e = 1; e <= ExpertCount; ++e) {
        if (!IsDataExpert(e)) continue;
        if (WeightType == ItemWeighting) {
            const TAssessment* a = AssessmentAt(e, i);
            if (a && a->Item && NearlyEqual(1, a->ItemWeight)) sole = e;
        } else if (NearlyEqual(1, ExpertTable[e]->Weight)) {
            sole = e;
        }
    }
    return sole;
}

void CopyExpert(int e, int dm) {
    // Each item's two records lie apart in memory: they are fetched some items ahead.
    auto fetch = [e, dm](int i) {
        if (i > MaxItemCount || !ItemTable[i]) return;
        if (const TAssessment* d = AssessmentAt(dm, i)) __builtin_prefetch(d, 1);
        if (const TAssessment* a = AssessmentAt(e, i)) __builtin_prefetch(a);
    };
    const int ahead = 8;
    for (int i = 1; i <= ahead; ++i) fetch(i);
    for (int i = 1; i <= MaxItemCount; ++i) {
        fetch(i + ahead);
        if (!ItemTable[i]) continue;
        TAssessment* d = AssessmentAt(dm, i);
        if (!d) continue;
        if (const TAssessment* a = AssessmentAt(e, i))
            *d = *a;
        else
            d->Item = nullptr;
    }
}

// The first interval j in from..count whose end is NearlyEqual to b, as a walk from `from` would
// find it; 0 when there is none. ends[1..count-1] ascend (the distinct breakpoints), so the ends
// within the tolerance of b form one run around the first end not below b; ends[count] is the
// upper bound, which rounding may have left below the last breakpoint.
template <class End>
int FindEnd(const std::vector<End>& ends, int from, int count, long double b) {
    const int inner = count - 1;
    if (from <= inner) {
        const int p = static_cast<int>(std::lower_bound(ends.begin() + from, ends.begin() + inner + 1, b) -
                                       ends.begin());
        int j = p;
        while (j > from && NearlyEqualExtended(ends[j - 1], b)) --j;
        if (j < p) return j;
        if (p <= inner && NearlyEqualExtended(ends[p], b)) return p;
    }
    if (from <= count && NearlyEqualExtended(ends[count], b)) return count;
    return 0;
}

// An expert's quantiles 1..q found among the interval ends in ascending order, each from where the
// previous one was: the first end within the tolerance, which is the value's own end (own[k],
// endOf[k-1]; -1 for none) or lies just before it. Each end into last[k-1] when last is given;
// false when a quantile is not found (the ends of the quantiles before it are written).
template <class End, class EndIndex>
bool FindQuantileEnds(const std::vector<End>& ends, int count, int q, const long double* own, const EndIndex* endOf,
                      std::uint16_t* last) {
    int j = 0;
    for (int k = 1; k <= q; ++k) {
        const int from = j + 1;
        int x = endOf[k - 1];
        if (x >= from) {
            while (x - 1 >= from && NearlyEqualExtended(ends[x - 1], own[k])) --x;
            j = x;
        } else {
            j = FindEnd(ends, from, count, own[k]);
        }
        if (j == 0) return false;
        if (last) last[k - 1] = static_cast<std::uint16_t>(j);
    }
    return true;
}

// DefinitelyLess(LowerClamp, v) in 32 bits, which holds for every value from -9e12 up.
bool AboveTheClamp(double v) {
    return v >= -9e12 || DefinitelyLess(static_cast<float>(LowerClamp), static_cast<float>(v));
}

// Bounds within which any non-negative weights keep every density, quantile and its exponential
// finite as 32-bit reals.
constexpr long double LargestEnd = 1e30L;
constexpr long double LargestLogEnd = 85;  // exp(85.001) < 1e37
constexpr long double LargestDensity = 1e37L;

// End j of ends some of which are passed over: the g-th gap (of `gone`) begins at gaps[g-1], and
// from there on the ends lie g places further on.
struct GappedEnds {
    const double* ends;
    const int* gaps;
    int gone;
    mutable int g = 0;  // the gaps before the end read last
    long double operator()(int j) const {
        while (g > 0 && gaps[g - 1] > j) --g;
        while (g < gone && gaps[g] <= j) ++g;
        return ends[j + g];
    }
};

// How many experts ahead their records are fetched where a slot is read expert by expert.
constexpr std::size_t FetchAhead = 8;

// Full layouts kept between builds stop growing here; further items are laid out again each time.
constexpr std::size_t KeptLayoutBytes = std::size_t{512} << 20;

}  // namespace

// A radix sort of the values' bit patterns turned into unsigned numbers that order as the values
// do, a byte at a time from the lowest; a byte that every value shares is passed over. Equal values
// end up next to each other, which is all the breakpoints need of their order.
void DecisionMakerPool::SortByValue(Worker& w) {
    std::vector<Point>& points = w.Points;
    std::vector<Point>& spare = w.Spare;
    const std::size_t m = points.size();
    auto key = [](double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    };
    std::size_t counts[8][256] = {};
    for (const Point& p : points) {
        const std::uint64_t k = key(p.Value);
        for (int b = 0; b < 8; ++b) ++counts[b][(k >> (8 * b)) & 0xFF];
    }
    spare.resize(m);
    for (int b = 0; b < 8; ++b) {
        std::size_t* count = counts[b];
        if (count[(key(points[0].Value) >> (8 * b)) & 0xFF] == m) continue;
        std::size_t next = 0;
        for (int d = 0; d < 256; ++d) {
            const std::size_t c = count[d];
            count[d] = next;
            next += c;
        }
        for (const Point& p : points) spare[count[(key(p.Value) >> (8 * b)) & 0xFF]++] = p;
        points.swap(spare);
    }
}

const DecisionMakerPool::SortedAnswers* DecisionMakerPool::KnownAnswers(int i, Worker& w) {
    if (!store_ || !store_->answersFixed_ || !sortedSlots_) return nullptr;
    const FullRunReuse* reuse = FullRunReuse::Open();
    const int s = (*ItemIndexMap)[i];
    if (!reuse || !expertsChecked_ || !reuse->SlotAsChecked(s)) return nullptr;
    SortedAnswers& known = store_->sorted_[static_cast<std::size_t>(s)];
    const bool isLog = IsLogItem(ItemTable[i].get());
    if (known.Built && known.IsLog == isLog) return &known;
    // Every data expert of the full run who answered validly, as Lay gathers them.
    const int q = QuantileCount;
    known.Built = true;
    known.Positions = reuse->ValidInSlot(s);
    known.Dense = true;
    for (std::size_t t = 0; t < known.Positions.size(); ++t)
        if (known.Positions[t] != static_cast<int>(t)) known.Dense = false;
    known.NotFinite.assign(known.Positions.size(), 0);
    std::vector<Point>& points = w.Points;
    points.clear();
    known.Answers.clear();
    known.Owners.clear();
    // Each expert's entry for the slot, and then its assessment, lie apart in memory: they are
    // fetched some experts ahead.
    const std::size_t answered = known.Positions.size();
    auto entry = [&](std::size_t t) {
        return &reuse->ExpertAt(known.Positions[t])->Assessments[static_cast<std::size_t>(s)];
    };
    for (std::size_t t = 0; t < std::min(answered, 2 * FetchAhead); ++t) __builtin_prefetch(entry(t));
    for (std::size_t t = 0; t < answered; ++t) {
        if (t + 2 * FetchAhead < answered) __builtin_prefetch(entry(t + 2 * FetchAhead));
        if (t + FetchAhead < answered) __builtin_prefetch(entry(t + FetchAhead)->get());
        const TExpert* x = reuse->ExpertAt(known.Positions[t]);
        const TAssessment& a = *x->Assessments[static_cast<std::size_t>(s)];
        known.Answers.push_back(x->Assessments[static_cast<std::size_t>(s)].get());
        known.Owners.push_back(x);
        for (int k = 1; k <= q; ++k) {
            const double v = NudgeIntegral(a.Values[k]);
            if (std::isnan(v)) known.NotFinite[t] = 1;
            points.push_back(Point{v, static_cast<std::uint32_t>(t * q + k - 1)});
        }
    }
    if (!points.empty()) SortByValue(w);
    known.Points = points;
    known.IsLog = isLog;
    known.LogScaled.clear();
    if (isLog) {
        known.LogScaled.resize(points.size());
        for (std::size_t j = 0; j < points.size(); ++j)
            known.LogScaled[j] = static_cast<float>(PoolScale(points[j].Value, true));
    }
    // Each expert's bins as Lay forms them, its quantiles being its own ends.
    const TItem* item = ItemTable[i].get();
    const std::size_t n = known.Positions.size();
    known.OwnBins = std::find(known.NotFinite.begin(), known.NotFinite.end(), 1) == known.NotFinite.end();
    for (const Point& point : points)
        if (point.Value == 0) known.OwnBins = false;
    // On the full run's bounds, which most left-out runs keep.
    float low = item->IntrinsicLow;
    float high = item->IntrinsicHigh;
    const bool fullBounds = reuse->FullRange(item, low, high);
    known.Low = std::bit_cast<std::uint32_t>(low);
    known.High = std::bit_cast<std::uint32_t>(high);
    std::copy(BinProbabilities + 1, BinProbabilities + q + 2, known.Bins.begin());
    const long double lowEnd = PoolScale(low, isLog);
    const long double highEnd = PoolScale(high, isLog);
    if (known.OwnBins) {
        // Each value on the pooling scale by its origin (expert place x Q + quantile - 1).
        std::vector<long double>& byOrigin = w.ByOrigin;
        byOrigin.resize(points.size());
        for (std::size_t j = 0; j < points.size(); ++j) byOrigin[points[j].Origin] = known.ScaledAt(j);
        known.Widths.assign(n * static_cast<std::size_t>(q + 1), 0);
        known.Largest.assign(n, 0);
        known.NoWidth.assign(n, 0);
        long double o[MaxQuantileCount + 2];
        o[0] = lowEnd;
        o[q + 1] = highEnd;
        for (std::size_t t = 0; t < n; ++t) {
            std::copy_n(&byOrigin[t * q], q, o + 1);
            bool broken = false;
            long double largest = 0;
            for (int k = 1; k <= q + 1; ++k) {
                const long double width = o[k] - o[k - 1];
                if (!(width > 0)) broken = true;
                known.Widths[t * (q + 1) + (k - 1)] = width;
                if (!broken) largest = std::max(largest, static_cast<long double>(BinProbabilities[k]) / width);
            }
            known.Largest[t] = largest;
            known.NoWidth[t] = broken;
        }
    }
    // The layout of all of them, as Lay forms it: each run of equal values one end. Only runs that
    // leave out an expert take it (those that leave out an item find the full layouts in the store).
    const std::size_t m = points.size();
    known.Clear = false;
    known.Derivable = known.OwnBins && fullBounds && reuse->LeftOutPosition() >= 0 && m > 0 && m + 2 <= 0xFFFF;
    for (std::size_t j = 0; j < m && known.Derivable; ++j)
        if (!AboveTheClamp(points[j].Value) || (j > 0 && known.ScaledAt(j) < known.ScaledAt(j - 1)))
            known.Derivable = false;
    if (known.Derivable) {
        std::vector<double>& ends = known.Ends;
        ends.assign(1, static_cast<double>(lowEnd));
        known.SoleOwner.assign(1, -1);
        known.EndOf.assign(m, 0);
        // The place of each origin's expert.
        std::vector<int>& placeOf = w.PlaceOf;
        placeOf.resize(m);
        for (std::size_t t = 0; t < n; ++t) std::fill_n(&placeOf[t * q], q, static_cast<int>(t));
        std::size_t run = 0;
        for (std::size_t t = 0; t < m; ++t) {
            if (t + 1 < m && !(points[t].Value < points[t + 1].Value)) continue;
            ends.push_back(static_cast<double>(known.ScaledAt(t)));
            const auto end = static_cast<std::uint16_t>(ends.size() - 1);
            int owner = placeOf[points[run].Origin];
            for (; run <= t; ++run) {
                known.EndOf[points[run].Origin] = end;
                if (placeOf[points[run].Origin] != owner) owner = -1;
            }
            known.SoleOwner.push_back(owner);
        }
        ends.push_back(static_cast<double>(highEnd));
        known.SoleOwner.push_back(-1);
        const int count = static_cast<int>(ends.size()) - 1;
        known.Gone.assign(m, 0);
        for (std::size_t t = 0; t < n; ++t) {
            std::uint16_t* gone = &known.Gone[t * q];
            int r = 0;
            for (int k = 0; k < q; ++k) {
                const std::uint16_t e = known.EndOf[t * q + k];
                if (known.SoleOwner[e] == static_cast<int>(t) && std::find(gone, gone + r, e) == gone + r)
                    gone[r++] = e;
            }
            std::sort(gone, gone + r);
        }
        known.Last.assign(m, 0);
        known.Broken.assign(n, 0);
        known.BrokenPlaces.clear();
        known.Looked.clear();
        known.Bound = 0;
        long double own[MaxQuantileCount + 2];
        for (std::size_t t = 0; t < n; ++t) {
            const std::uint16_t* endOf = &known.EndOf[t * q];
            const std::uint16_t* last = &known.Last[t * q];
            own[0] = ends[0];
            for (int k = 1; k <= q; ++k) own[k] = ends[endOf[k - 1]];
            own[q + 1] = ends[count];
            known.Broken[t] = known.NoWidth[t] || !FindQuantileEnds(ends, count, q, own, endOf, &known.Last[t * q]);
            if (known.Broken[t]) {
                known.BrokenPlaces.push_back(static_cast<int>(t));
                continue;
            }
            known.Bound += known.Largest[t];
            // What each search looked at besides its own end and the end before the one it found,
            // which lies further from the value than that one and is not within the tolerance
            // (or lies before where the search began).
            auto look = [&](int e) {
                const int owner = e <= count ? known.SoleOwner[static_cast<std::size_t>(e)] : -1;
                if (owner >= 0 && owner != static_cast<int>(t))
                    known.Looked.emplace_back(static_cast<std::uint16_t>(e), static_cast<std::uint16_t>(t));
            };
            for (int k = 0; k < q; ++k) {
                const int from = (k > 0 ? last[k - 1] : 0) + 1;
                if (endOf[k] >= from)
                    for (int e = last[k]; e < endOf[k]; ++e) look(e);
                else
                    look(from);
            }
        }
        std::sort(known.Looked.begin(), known.Looked.end());
        known.Moderate = true;
        for (long double v : ends)
            if (!(std::fabs(v) < LargestEnd) || (isLog && !(v < LargestLogEnd))) known.Moderate = false;
        known.Clear = known.BrokenPlaces.empty() && known.Looked.empty() && known.Moderate &&
                      known.Bound < LargestDensity;
    }
    points.clear();
    return &known;
}

void DecisionMakerPool::Lay(int i, Layout& layout, bool full, Worker& w) {
    std::vector<Point>& points = w.Points;
    std::vector<int>& endOfValue = w.EndOf;
    const TItem* item = ItemTable[i].get();
    const int q = QuantileCount;
    layout.Built = true;
    layout.Full = full;
    layout.Light = false;
    layout.Size = 0;
    layout.SharedWidths = nullptr;
    layout.SharedCut = 0;
    layout.SharedEnds = nullptr;
    layout.SharedGone = 0;
    layout.Without = -1;
    layout.IsLog = IsLogItem(item);
    layout.NotFinite = false;
    layout.Safe = false;
    layout.Count = 0;
    layout.Experts.clear();
    layout.Answers.clear();
    layout.Broken.clear();
    layout.BrokenExperts.clear();
    layout.Item = item;
    layout.Low = item->IntrinsicLow;
    layout.High = item->IntrinsicHigh;
    layout.Values.clear();
    layout.Owners.clear();
    layout.Slot = (*ItemIndexMap)[i];
    // The bins serve the store's check, which a light layout does not go to.
    layout.Bins.clear();
    auto keepBins = [&layout, q] { layout.Bins.assign(BinProbabilities + 1, BinProbabilities + q + 2); };
    layout.NudgingOff = NudgingOff();

    points.clear();
    // A store whose answers stay fixed does not compare the quantiles.
    const bool valuesFixed = store_ && store_->answersFixed_;
    const SortedAnswers* known = KnownAnswers(i, w);
    if (known) {
        // The full run's experts but the one left out, with their values in the order sorting
        // them gives (the sort keeps the order of equal values).
        const FullRunReuse& reuse = *FullRunReuse::Open();
        const int leftOut = reuse.LeftOutPosition();
        const std::vector<int>& positions = known->Positions;
        // The left-out expert's place among the sorted answers.
        int out = -1;
        if (known->Dense) {
            out = leftOut >= 0 && static_cast<std::size_t>(leftOut) < positions.size() ? leftOut : -1;
        } else if (leftOut >= 0) {
            const auto found = std::lower_bound(positions.begin(), positions.end(), leftOut);
            if (found != positions.end() && *found == leftOut) out = static_cast<int>(found - positions.begin());
        }
        const std::size_t others = positions.size() - (out >= 0 ? 1 : 0);
        layout.Without = out;
        const bool sameBounds = known->Low == std::bit_cast<std::uint32_t>(item->IntrinsicLow) &&
                                known->High == std::bit_cast<std::uint32_t>(item->IntrinsicHigh);
        // Off the full run's bounds only a layout that is not kept whole is derived (that of an
        // item whose range the left-out expert moved, which LayOut lays out).
        if (known->Derivable && others > 0 && (sameBounds || !full) &&
            std::equal(known->Bins.begin(), known->Bins.begin() + q + 1, BinProbabilities + 1)) {
            // Where every data expert answered and the weights are the experts', the pooling
            // reads no expert of the layout's own.
            layout.Light = sameBounds && WeightType != ItemWeighting && static_cast<int>(others) == dataExperts_;
            if (sameBounds) layout.Size = static_cast<int>(others);
            if (!layout.Light) {
                keepBins();
                const std::size_t cut = out >= 0 ? static_cast<std::size_t>(out) : positions.size();
                layout.Experts.resize(others);
                for (std::size_t t = 0; t < others; ++t) {
                    const int p = positions[t < cut ? t : t + 1];
                    layout.Experts[t] = leftOut >= 0 && p > leftOut ? p : p + 1;
                }
                layout.Answers.assign(known->Answers.begin(), known->Answers.begin() + cut);
                layout.Owners.assign(known->Owners.begin(), known->Owners.begin() + cut);
                if (cut < positions.size()) {
                    layout.Answers.insert(layout.Answers.end(), known->Answers.begin() + cut + 1, known->Answers.end());
                    layout.Owners.insert(layout.Owners.end(), known->Owners.begin() + cut + 1, known->Owners.end());
                }
            }
            // A full layout's own ends and bins are written whole, over the buffers it had.
            if (!full) {
                layout.Ends.clear();
                layout.Widths.clear();
                layout.Last.clear();
            }
            if (sameBounds)
                TakeOut(*known, out, layout, full, w);
            else
                Reframe(*known, out, layout, w);
            return;
        }
        keepBins();
        layout.Ends.clear();
        layout.Widths.clear();
        layout.Last.clear();
        w.Places.clear();
        for (std::size_t t = 0; t < known->Positions.size(); ++t) {
            const int p = known->Positions[t];
            if (p == leftOut) continue;
            // The records as the sorted answers hold them (none is replaced while they live).
            TAssessment* a = known->Answers[t];
            w.Places.push_back(static_cast<int>(t));
            layout.Experts.push_back(leftOut >= 0 && p > leftOut ? p : p + 1);
            layout.Answers.push_back(a);
            layout.Owners.push_back(known->Owners[t]);
            if (!valuesFixed) layout.Values.insert(layout.Values.end(), a->Values + 1, a->Values + q + 1);
            if (known->NotFinite[t]) layout.NotFinite = true;
        }
        // The left-out expert's values go; those of the places after it come one place (q
        // origins) earlier.
        const auto gone = static_cast<std::uint32_t>(out >= 0 ? out * q : known->Positions.size() * q);
        const auto after = gone + (out >= 0 ? static_cast<std::uint32_t>(q) : 0);
        w.Scaled.clear();
        for (std::size_t j = 0; j < known->Points.size(); ++j) {
            const Point& point = known->Points[j];
            if (point.Origin >= gone && point.Origin < after) continue;
            points.push_back(Point{point.Value, point.Origin - (point.Origin >= after ? after - gone : 0)});
            w.Scaled.push_back(known->ScaledAt(j));
        }
    } else {
        keepBins();
        layout.Ends.clear();
        layout.Widths.clear();
        layout.Last.clear();
        // Each expert's record and its entry for the slot, and then its assessment, lie apart in
        // memory: they are fetched some experts ahead.
        const int slot = (*ItemIndexMap)[i];
        auto fetch = [slot](int e, bool answer) {
            const TExpert* x = e <= ExpertCount && slot >= 1 && slot <= MaxItemCount ? ExpertTable[e].get() : nullptr;
            if (!x) return;
            if (!answer) {
                __builtin_prefetch(&x->IsDecisionMaker);
                __builtin_prefetch(&x->Assessments[static_cast<std::size_t>(slot)]);
            } else if (const TAssessment* a = x->Assessments[static_cast<std::size_t>(slot)].get()) {
                __builtin_prefetch(a->Values);
                __builtin_prefetch(&a->Valid);
            }
        };
        const int ahead = static_cast<int>(FetchAhead);
        for (int e = 1; e <= 2 * ahead; ++e) fetch(e, false);
        for (int e = 1; e <= ahead; ++e) fetch(e, true);
        for (int e = 1; e <= ExpertCount; ++e) {
            fetch(e + 2 * ahead, false);
            fetch(e + ahead, true);
            if (!IsDataExpert(e)) continue;
            TAssessment* a = AssessmentAt(e, i);
            if (!a || !a->Valid) continue;
            const auto origin = static_cast<std::uint32_t>(layout.Experts.size() * q);
            layout.Experts.push_back(e);
            layout.Answers.push_back(a);
            layout.Owners.push_back(ExpertTable[e].get());
            if (!valuesFixed) layout.Values.insert(layout.Values.end(), a->Values + 1, a->Values + q + 1);
            for (int k = 1; k <= q; ++k) {
                const double v = NudgeIntegral(a->Values[k]);
                if (std::isnan(v)) layout.NotFinite = true;
                points.push_back(Point{v, origin + static_cast<std::uint32_t>(k - 1)});
            }
        }
    }
    const int n = static_cast<int>(layout.Experts.size());
    layout.AllExperts = n == dataExperts_;
    layout.Broken.assign(n, 0);
    if (n == 0 || layout.NotFinite) return;

    // Distinct breakpoints above the clamp, the largest always, between the item's bounds. Every
    // expert's value remembers which end it became (-1: none, it lies at or below the clamp).
    if (!known) SortByValue(w);
    const bool isLog = layout.IsLog;
    const float L = item->IntrinsicLow;
    const float U = item->IntrinsicHigh;
    std::vector<long double>& ends = layout.Ends;
    ends.push_back(PoolScale(L, isLog));
    endOfValue.assign(static_cast<std::size_t>(n) * q, -1);
    const std::size_t m = points.size();
    std::size_t run = 0;  // the first of the values equal to the current one
    for (std::size_t t = 0; t < m; ++t) {
        const double v = points[t].Value;
        const bool last = t + 1 == m;
        if (!last && !(v < points[t + 1].Value)) continue;  // an equal value follows: the last one stands
        int end = -1;
        if (last || AboveTheClamp(v)) {
            ends.push_back(known ? w.Scaled[t] : PoolScale(v, isLog));
            end = static_cast<int>(ends.size()) - 1;
        }
        for (; run <= t; ++run) endOfValue[points[run].Origin] = end;
    }
    ends.push_back(PoolScale(U, isLog));
    const int count = static_cast<int>(ends.size()) - 1;
    layout.Count = count;

    bool moderate = true;
    for (long double v : ends)
        if (!(std::fabs(v) < LargestEnd) || (isLog && !(v < LargestLogEnd))) moderate = false;

    if (full) {
        layout.Widths.assign(static_cast<std::size_t>(n) * (q + 1), 0);
        layout.Last.assign(static_cast<std::size_t>(n) * q, 0);
    }
    long double densityBound = 0;
    long double own[MaxQuantileCount + 2];
    // The bins of the experts from the sorted answers, where they were formed on these bounds.
    const bool ownBins = known && known->OwnBins && known->Low == std::bit_cast<std::uint32_t>(L) &&
                         known->High == std::bit_cast<std::uint32_t>(U) &&
                         std::equal(known->Bins.begin(), known->Bins.begin() + q + 1, BinProbabilities + 1);
    for (int t = 0; t < n; ++t) {
        const TAssessment& a = *layout.Answers[t];
        const int* endOf = &endOfValue[static_cast<std::size_t>(t) * q];
        own[0] = ends[0];
        // The same value on the same scale as its interval end (computed once).
        for (int k = 1; k <= q; ++k)
            own[k] = endOf[k - 1] >= 0 ? ends[endOf[k - 1]] : PoolScale(NudgeIntegral(a.Values[k]), isLog);
        own[q + 1] = ends[count];
        bool broken = false;
        long double largest = 0;
        if (ownBins) {
            const auto at = static_cast<std::size_t>(w.Places[static_cast<std::size_t>(t)]);
            broken = known->NoWidth[at] != 0;
            largest = known->Largest[at];
            if (full)
                std::copy_n(&known->Widths[at * (q + 1)], q + 1, &layout.Widths[static_cast<std::size_t>(t) * (q + 1)]);
        } else {
            for (int k = 1; k <= q + 1; ++k) {
                const long double width = own[k] - own[k - 1];
                // Mass on no width (the bounds collapsed onto a quantile) has no density.
                if (!(width > 0)) broken = true;
                if (full) layout.Widths[static_cast<std::size_t>(t) * (q + 1) + (k - 1)] = width;
                if (!broken) largest = std::max(largest, static_cast<long double>(BinProbabilities[k]) / width);
            }
        }
        if (!broken && !FindQuantileEnds(ends, count, q, own, endOf,
                                         full ? &layout.Last[static_cast<std::size_t>(t) * q] : nullptr))
            broken = true;
        layout.Broken[t] = broken;
        if (broken)
            layout.BrokenExperts.push_back(t);
        else
            densityBound += largest;
    }
    layout.Safe = moderate && densityBound < LargestDensity;
    if (!full) {
        layout.Ends.clear();
        layout.Ends.shrink_to_fit();
    }
}

// The ends that only the expert at place `out` (-1: none) made, ascending, into gone (how many
// there are is returned); and into again, ascending, the other places whose quantiles are to be
// searched for once those ends are gone: those whose search looked at one of them, and those
// whose search failed or (noWidthToo) was not made for a bin of no width.
int DecisionMakerPool::SearchedAgain(const SortedAnswers& known, int out, bool noWidthToo, int* gone,
                                     std::vector<int>& again) {
    const int q = QuantileCount;
    int r = 0;
    if (out >= 0)
        for (const std::uint16_t* e = &known.Gone[static_cast<std::size_t>(out) * q]; r < q && e[r] != 0; ++r)
            gone[r] = e[r];
    again.clear();
    for (int g = 0; g < r; ++g) {
        const std::pair<std::uint16_t, std::uint16_t> key{static_cast<std::uint16_t>(gone[g]), 0};
        for (auto it = std::lower_bound(known.Looked.begin(), known.Looked.end(), key);
             it != known.Looked.end() && it->first == gone[g]; ++it)
            again.push_back(it->second);
    }
    for (int a : known.BrokenPlaces)
        if (noWidthToo || !known.NoWidth[static_cast<std::size_t>(a)]) again.push_back(a);
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    again.erase(std::remove(again.begin(), again.end(), out), again.end());
    return r;
}

// Lay on the item's full-run bounds from the layout of all the sorted answers, with the breakpoints
// of the expert at place `out` (-1: none) taken out; layout has its experts, in the places' order.
// An end goes when no other expert's value made it, and every other end keeps its value, so each
// expert's own ends, bins and widths stay. A search for a quantile finds the first end within the
// tolerance going down from the value's own end, and the ends within it lie next to each other;
// so it finds what it found before, less the ends taken out before it, unless it looked at an end
// taken out: then, and where a search failed, the expert's quantiles are searched for again.
void DecisionMakerPool::TakeOut(const SortedAnswers& known, int out, Layout& layout, bool full, Worker& w) {
    const int q = QuantileCount;
    const int n = static_cast<int>(known.Positions.size()) - (out >= 0 ? 1 : 0);
    layout.AllExperts = n == dataExperts_;
    if (!full && layout.Light && known.Clear) {
        // What the shadowing reads holds for any expert left out (the intervals of a layout that
        // is not full are not counted).
        layout.Count = 0;
        layout.BrokenExperts.clear();
        layout.Safe = true;
        layout.Ends.shrink_to_fit();
        return;
    }
    int gone[MaxQuantileCount];
    std::vector<int>& again = w.Again;
    const int r = SearchedAgain(known, out, false, gone, again);
    auto expertAt = [out](int a) { return out >= 0 && a > out ? a - 1 : a; };
    auto placeOf = [out](int t) { return static_cast<std::size_t>(out >= 0 && t >= out ? t + 1 : t); };

    const int fullCount = static_cast<int>(known.Ends.size()) - 1;
    const int count = fullCount - r;
    layout.Count = count;
    // The ends, where they are kept or searched; a light layout reads them from all of them.
    const bool ownEnds = full && !layout.Light;
    std::vector<long double>& ends = ownEnds ? layout.Ends : w.Scaled;
    if (full && layout.Light) {
        layout.Ends.clear();
        layout.SharedEnds = known.Ends.data();
        layout.SharedGone = r;
        for (int g = 0; g < r; ++g) layout.SharedGaps[g] = gone[g] - g;
    }
    if (ownEnds || !again.empty() || !known.Moderate) {
        ends.resize(static_cast<std::size_t>(count) + 1);
        int from = 0;
        long double* to = ends.data();
        for (int g = 0; g <= r; ++g) {
            const int until = g < r ? gone[g] : fullCount + 1;
            to = std::copy(known.Ends.begin() + from, known.Ends.begin() + until, to);
            from = until + 1;
        }
    }
    bool moderate = known.Moderate;
    if (!moderate) {
        moderate = true;
        for (long double v : ends)
            if (!(std::fabs(v) < LargestEnd) || (layout.IsLog && !(v < LargestLogEnd))) moderate = false;
    }
    // Where end j of all of them lies once the ends taken out have gone.
    auto now = [&](int j) {
        int g = 0;
        while (g < r && gone[g] < j) ++g;
        return j - g;
    };
    if (full) {
        // Every place but `out`, in order: the places before it, then those after.
        const std::size_t cut = out >= 0 ? static_cast<std::size_t>(out) : static_cast<std::size_t>(n);
        const std::size_t bins = static_cast<std::size_t>(q) + 1;
        if (layout.Light) {
            layout.Widths.clear();
            layout.SharedWidths = known.Widths.data();
            layout.SharedCut = static_cast<int>(cut);
        } else {
            layout.Widths.resize(static_cast<std::size_t>(n) * bins);
            auto into = std::copy_n(known.Widths.begin(), cut * bins, layout.Widths.begin());
            std::copy(known.Widths.begin() + static_cast<std::ptrdiff_t>((cut + (out >= 0 ? 1 : 0)) * bins),
                      known.Widths.end(), into);
        }
        layout.Last.resize(static_cast<std::size_t>(n) * q);
        const std::uint16_t* last = known.Last.data();
        const std::size_t skip = out >= 0 ? static_cast<std::size_t>(q) : 0;
        std::uint16_t* into = layout.Last.data();
        std::copy_n(last, cut * q, into);
        std::copy_n(last + cut * q + skip, (n - cut) * q, into + cut * q);
        // Each end after one taken out moves down by one (from the last taken out down, so that
        // every end is still compared as it was).
        for (int g = r - 1; g >= 0; --g) {
            const auto end = static_cast<std::uint16_t>(gone[g]);
            for (std::size_t x = 0; x < static_cast<std::size_t>(n) * q; ++x)
                into[x] = static_cast<std::uint16_t>(into[x] - (into[x] > end ? 1 : 0));
        }
    }
    // The broken: those of all of them (but `out`) whose bins have no width, and those searched
    // for again whose search fails; in expert order.
    std::vector<int>& broken = layout.BrokenExperts;
    broken.clear();
    for (int a : known.BrokenPlaces)
        if (a != out && !std::binary_search(again.begin(), again.end(), a)) broken.push_back(expertAt(a));
    bool mended = false;  // a search that failed for all of them succeeds now
    for (int a : again) {
        const int t = expertAt(a);
        const std::uint16_t* endOf = &known.EndOf[static_cast<std::size_t>(a) * q];
        std::uint16_t* into = full ? &layout.Last[static_cast<std::size_t>(t) * q] : nullptr;
        if (into) std::fill_n(into, q, std::uint16_t{0});
        long double own[MaxQuantileCount + 2];
        int ownEnd[MaxQuantileCount];
        own[0] = ends[0];
        for (int k = 1; k <= q; ++k) {
            ownEnd[k - 1] = now(endOf[k - 1]);
            own[k] = ends[static_cast<std::size_t>(ownEnd[k - 1])];
        }
        own[q + 1] = ends[static_cast<std::size_t>(count)];
        if (!FindQuantileEnds(ends, count, q, own, ownEnd, into))
            broken.push_back(t);
        else if (known.Broken[static_cast<std::size_t>(a)])
            mended = true;
    }
    std::sort(broken.begin(), broken.end());
    if (layout.Light && !full) {
        layout.Broken.clear();
    } else {
        layout.Broken.assign(n, 0);
        for (int t : broken) layout.Broken[static_cast<std::size_t>(t)] = 1;
    }
    // Without the left-out expert and with no more experts counted, the bound in expert order is
    // no larger than that of all of them (every term is non-negative, and rounding keeps order).
    bool bounded = !mended && known.Bound < LargestDensity;
    if (!bounded) {
        long double densityBound = 0;
        std::size_t b = 0;
        for (int t = 0; t < n; ++t) {
            if (b < broken.size() && broken[b] == t) {
                ++b;
                continue;
            }
            densityBound += known.Largest[placeOf(t)];
        }
        bounded = densityBound < LargestDensity;
    }
    layout.Safe = moderate && bounded;
    if (!full) layout.Ends.shrink_to_fit();
}

// Lay, not kept whole, on bounds other than the full run's, from the layout of all the sorted
// answers with the breakpoints of the expert at place `out` (-1: none) taken out; layout has its
// experts. The inner ends are those TakeOut keeps, and no search for a quantile of an expert whose
// bins all have width reads a bound: the bounds change each expert's first and last bins only,
// and with them whether a bin has no width and the density bound. So the searches of TakeOut are
// made again, and those of the experts whose bins had no width on the full run's bounds and have
// now.
void DecisionMakerPool::Reframe(const SortedAnswers& known, int out, Layout& layout, Worker& w) {
    const int q = QuantileCount;
    const int n = static_cast<int>(known.Positions.size()) - (out >= 0 ? 1 : 0);
    layout.AllExperts = n == dataExperts_;
    int gone[MaxQuantileCount];
    std::vector<int>& again = w.Again;
    const int r = SearchedAgain(known, out, true, gone, again);
    auto now = [&](int j) {
        int g = 0;
        while (g < r && gone[g] < j) ++g;
        return j - g;
    };

    const int fullCount = static_cast<int>(known.Ends.size()) - 1;
    const int count = fullCount - r;
    layout.Count = count;
    const long double lowEnd = PoolScale(layout.Low, layout.IsLog);
    const long double highEnd = PoolScale(layout.High, layout.IsLog);
    std::vector<long double>& ends = w.Scaled;
    ends.resize(static_cast<std::size_t>(count) + 1);
    {
        int from = 1;
        long double* to = ends.data() + 1;
        for (int g = 0; g <= r; ++g) {
            const int until = g < r ? gone[g] : fullCount;
            to = std::copy(known.Ends.begin() + from, known.Ends.begin() + until, to);
            from = until + 1;
        }
    }
    ends[0] = lowEnd;
    ends[static_cast<std::size_t>(count)] = highEnd;
    bool moderate = true;
    for (long double v : ends)
        if (!(std::fabs(v) < LargestEnd) || (layout.IsLog && !(v < LargestLogEnd))) moderate = false;

    layout.Broken.assign(static_cast<std::size_t>(n), 0);
    layout.BrokenExperts.clear();
    long double own[MaxQuantileCount + 2];
    int ownEnd[MaxQuantileCount];
    auto placeOf = [out](int t) { return out >= 0 && t >= out ? t + 1 : t; };
    // The expert's values and their ends, between the bounds.
    auto valuesOf = [&](int a) {
        const std::uint16_t* endOf = &known.EndOf[static_cast<std::size_t>(a) * q];
        own[0] = lowEnd;
        for (int k = 1; k <= q; ++k) {
            ownEnd[k - 1] = now(endOf[k - 1]);
            own[k] = ends[static_cast<std::size_t>(ownEnd[k - 1])];
        }
        own[q + 1] = highEnd;
    };
    long double narrowest = HUGE_VALL;  // of the bins of the experts not broken
    int kept = 0;
    for (int t = 0; t < n; ++t) {
        const int a = placeOf(t);
        valuesOf(a);
        bool broken = false;
        long double smallest = HUGE_VALL;
        for (int k = 1; k <= q + 1; ++k) {
            const long double width = own[k] - own[k - 1];
            if (!(width > 0)) broken = true;
            smallest = std::min(smallest, width);
        }
        if (!broken &&
            (known.NoWidth[static_cast<std::size_t>(a)] || std::binary_search(again.begin(), again.end(), a)))
            broken = !FindQuantileEnds(ends, count, q, own, ownEnd, static_cast<std::uint16_t*>(nullptr));
        if (broken) {
            layout.Broken[static_cast<std::size_t>(t)] = 1;
            layout.BrokenExperts.push_back(t);
        } else {
            ++kept;
            narrowest = std::min(narrowest, smallest);
        }
    }
    // Only whether Lay's density bound stays below LargestDensity is kept. Each of its `kept` terms
    // is at most the largest bin probability over the narrowest bin (rounding keeps order), so the
    // bound does when their product lies well below; else it is summed as Lay sums it.
    bool bounded = true;
    if (moderate && kept > 0) {
        long double widest = 0;
        for (int k = 1; k <= q + 1; ++k) widest = std::max(widest, static_cast<long double>(BinProbabilities[k]));
        bounded = kept * (widest / narrowest) < LargestDensity / 10;
        if (!bounded) {
            long double densityBound = 0;
            for (int t = 0; t < n; ++t) {
                if (layout.Broken[static_cast<std::size_t>(t)]) continue;
                valuesOf(placeOf(t));
                long double largest = 0;
                for (int k = 1; k <= q + 1; ++k)
                    largest = std::max(largest, static_cast<long double>(BinProbabilities[k]) / (own[k] - own[k - 1]));
                densityBound += largest;
            }
            bounded = densityBound < LargestDensity;
        }
    }
    layout.Safe = moderate && bounded;
    layout.Ends.shrink_to_fit();
}

DecisionMakerPool::Fractions DecisionMakerPool::WeightFractions(const Layout& layout, Worker& w) {
    // Every item that all data experts answered validly has the fractions of the build.
    if (WeightType != ItemWeighting && layout.AllExperts) return all_;
    const int n = static_cast<int>(layout.Experts.size());
    auto weight = [&](int t) {
        return WeightType == ItemWeighting ? layout.Answers[t]->ItemWeight : weights_[layout.Experts[t]];
    };
    Fractions f;
    for (int t = 0; t < n; ++t) f.Total += weight(t);
    std::vector<long double>& fracs = w.Fracs;
    fracs.resize(n);
    for (int t = 0; t < n; ++t) {
        fracs[t] = f.Total != 0 ? static_cast<long double>(weight(t)) / f.Total : 0;
        if (fracs[t] < 0) f.Negative = true;
    }
    f.Of = fracs.data();
    return f;
}

// The fractions of the n data experts in expert order, as WeightFractions forms them for an item
// they all answered.
DecisionMakerPool::Fractions DecisionMakerPool::Shared(std::vector<long double>& fracs, int n) {
    Fractions f;
    const std::vector<float>& weight = dataWeights_;
    for (int t = 0; t < n; ++t) f.Total += weight[t];
    fracs.resize(n);
    for (int t = 0; t < n; ++t) {
        fracs[t] = f.Total != 0 ? static_cast<long double>(weight[t]) / f.Total : 0;
        if (fracs[t] < 0) f.Negative = true;
    }
    f.Of = fracs.data();
    return f;
}

int DecisionMakerPool::Pool(const Layout& layout, TAssessment& d, Worker& w) {
    const int q = QuantileCount;
    const Fractions fractions = WeightFractions(layout, w);
    const bool negative = fractions.Negative;
    const long double total = fractions.Total;
    // Nobody answered, or nobody who did carries weight: nothing to pool, nothing to invent.
    if (Answered(layout) == 0 || total == 0) {
        MarkMissing(d);
        return RunOk;
    }
    if (layout.NotFinite) return RunNotFinite;

    const int n = static_cast<int>(Answered(layout));
    const int count = layout.Count;
    w.Density.assign(static_cast<std::size_t>(count) + 1, 0.0f);
    float* density = w.Density.data();

    // Between two ends of the weighted experts' bins every interval gets the same terms in the same
    // order, so its density has the same bits. With few weighted experts among many answers each
    // such run of intervals is summed once (sums[r] for intervals runs[r]..runs[r+1]-1) and copied
    // out after; otherwise every interval is summed.
    int weighted = 0;
    for (int t = 0; t < n; ++t)
        if (fractions.Of[t] != 0) {
            if (layout.Broken[t]) return RunDegenerateBin;
            ++weighted;
        }
    const bool byRuns = static_cast<long long>(weighted) * (q + 1) * 4 < count;
    std::vector<int>& runs = w.Runs;
    if (byRuns) {
        runs.assign({1, count + 1});
        for (int t = 0; t < n; ++t) {
            if (fractions.Of[t] == 0) continue;
            const std::uint16_t* last = &layout.Last[static_cast<std::size_t>(t) * q];
            for (int k = 1; k <= q; ++k) runs.push_back(last[k - 1] + 1);
        }
        std::sort(runs.begin(), runs.end());
        runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
        w.Sums.assign(runs.size() - 1, 0.0f);
    }
    // The place in the density sums of interval j's, and of the intervals from..to.
    auto at = [&](int j) {
        return byRuns ? static_cast<int>(std::lower_bound(runs.begin(), runs.end(), j) - runs.begin()) : j;
    };
    float* sums = byRuns ? w.Sums.data() : density;

    // No interval's density lies below `floor` (every expert adds to every interval); a term below
    // a quarter of the floor's last place then leaves every sum as it is, and is not added.
    float floor = 0;
    long double negligible = 0;
    long double add[MaxQuantileCount + 2];
    for (int t = 0; t < n; ++t) {
        const long double frac = fractions.Of[t];
        // An expert without weight adds nothing anywhere.
        if (frac == 0) continue;
        if (layout.Broken[t]) return RunDegenerateBin;
        const long double* width = WidthsOf(layout, t, q);
        long double smallest = std::numeric_limits<long double>::infinity();
        for (int k = 1; k <= q + 1; ++k) {
            add[k] = frac * static_cast<long double>(BinProbabilities[k]) / width[k - 1];
            if (!std::isfinite(add[k])) return RunDegenerateBin;
            smallest = std::min(smallest, add[k]);
        }
        const std::uint16_t* last = &layout.Last[static_cast<std::size_t>(t) * q];
        int from = 1;
        for (int k = 1; k <= q + 1; ++k) {
            const int to = k <= q ? last[k - 1] : count;
            if (to >= from) {
                const int first = at(from);
                const int size = at(to + 1) - first;
                if (negative)
                    AddDensityPlain(sums + first, size, add[k]);
                else if (!(add[k] < negligible))
                    AddDensity(sums + first, size, add[k]);
            }
            from = to + 1;
        }
        if (!negative) {
            const float bound = static_cast<float>(smallest);
            if (bound > floor && std::isnormal(bound) && std::isfinite(std::nextafter(bound, HUGE_VALF))) {
                floor = bound;
                negligible = static_cast<long double>(std::nextafter(floor, HUGE_VALF) - floor) / 4;
            }
        }
    }

    if (byRuns)
        for (std::size_t r = 0; r + 1 < runs.size(); ++r)
            std::fill(density + runs[r], density + runs[r + 1], w.Sums[r]);

    if (layout.SharedEnds) {
        // The walk goes up the ends, so each reader keeps the gap it passed last.
        const GappedEnds low{layout.SharedEnds, layout.SharedGaps, layout.SharedGone};
        const GappedEnds high = low;
        QuantilesFromDensity(
            count, [&low](int j) { return low(j - 1); }, [&high](int j) { return high(j); },
            [density](int j) { return density[j]; }, d);
    } else {
        const long double* ends = layout.Ends.data();
        QuantilesFromDensity(
            count, [ends](int j) { return ends[j - 1]; }, [ends](int j) { return ends[j]; },
            [density](int j) { return density[j]; }, d);
    }
    if (layout.IsLog)
        for (int k = 1; k <= q; ++k)
            d.Values[k] = static_cast<float>(std::exp(static_cast<long double>(NudgeIntegral(d.Values[k]))));
    for (int k = 1; k <= q; ++k)
        if (!std::isfinite(d.Values[k])) return RunNotFinite;
    d.Valid = true;
    return RunOk;
}

int DecisionMakerPool::Shadow(int i, Layout& layout, TAssessment& d, Worker& w) {
    const Fractions fractions = WeightFractions(layout, w);
    if (Answered(layout) == 0 || fractions.Total == 0) {
        MarkMissing(d);
        return RunOk;
    }
    if (fractions.Negative || !layout.Safe || layout.NotFinite) return Pool(FullLayout(i, layout, w), d, w);
    // Pooling could fail only on a weighted expert's bin without width or a lost breakpoint.
    for (int t : layout.BrokenExperts)
        if (fractions.Of[t] != 0) return RunDegenerateBin;
    return RunOk;
}

const DecisionMakerPool::Layout& DecisionMakerPool::FullLayout(int i, Layout& layout, Worker& w) {
    if (layout.Full) return layout;
    if (!fullLater_[static_cast<std::size_t>(i)]) return ScratchLayout(i, w);
    Lay(i, layout, true, w);
    fullLater_[static_cast<std::size_t>(i)] = 0;
    return layout;
}

const DecisionMakerPool::Layout& DecisionMakerPool::ScratchLayout(int i, Worker& w) {
    if (w.ScratchItem != i) {
        Lay(i, w.Scratch, true, w);
        w.ScratchItem = i;
    }
    return w.Scratch;
}

// One item of a build; its own assessment of the decision maker is all it writes (and its own
// layout, or the worker's scratch).
int DecisionMakerPool::PoolItem(int i, bool seedItemsOnly, Worker& w) {
    TAssessment* d = AssessmentAt(ExpertCount + 1, i);
    if (!d) return RunOk;
    // With item weights the copy holds for the one item only.
    if (WeightType == ItemWeighting) {
        if (int sole = SoleExpert(i)) {
            *d = *AssessmentAt(sole, i);
            return RunOk;
        }
    }
    const bool seed = IsSeedItem(ItemTable[i].get());
    if (!reuse_) return Pool(ScratchLayout(i, w), *d, w);
    Layout& layout = layouts_[i];
    const bool keep = fullLater_[static_cast<std::size_t>(i)] != 0;
    if (!layout.Built) {
        if (keep && !poolNone_) {
            Lay(i, layout, true, w);
            fullLater_[static_cast<std::size_t>(i)] = 0;
        } else if (keep || (seedItemsOnly && !seed)) {
            // What the pass over the seed items reads of it; a layout to be kept is laid out
            // whole when it is first pooled (most left-out runs pool no seed item after LayOut),
            // and another item's bins only to pool it.
            Lay(i, layout, false, w);
        } else {
            // Only what the passes over the seed items read of it is kept.
            const Layout& full = ScratchLayout(i, w);
            layout.Built = true;
            layout.Full = false;
            layout.Light = full.Light;
            layout.Size = full.Size;
            layout.SharedWidths = nullptr;
            layout.SharedEnds = nullptr;
            layout.Ends.clear();
            layout.Widths.clear();
            layout.Last.clear();
            layout.Without = full.Without;
            layout.IsLog = full.IsLog;
            layout.NotFinite = full.NotFinite;
            layout.Safe = full.Safe;
            layout.AllExperts = full.AllExperts;
            layout.Experts = full.Experts;
            layout.Answers = full.Answers;
            layout.Broken = full.Broken;
            layout.BrokenExperts = full.BrokenExperts;
            layout.Item = full.Item;
            layout.Low = full.Low;
            layout.High = full.High;
            layout.Values = full.Values;
            layout.Owners = full.Owners;
            layout.Slot = full.Slot;
            layout.Bins = full.Bins;
            layout.NudgingOff = full.NudgingOff;
        }
    }
    if ((seedItemsOnly && !seed) || poolNone_) return Shadow(i, layout, *d, w);
    return Pool(FullLayout(i, layout, w), *d, w);
}

namespace {

bool SameBits(const float* a, const float* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}

}  // namespace

DecisionMakerPool::~DecisionMakerPool() {
    if (!store_) return;
    // The entries are made one by one; the layouts they held before are let go side by side (a
    // thousand of them in a left-out run, each of some hundred kilobytes). A layout that lacks an
    // expert who answered is of no use to a run that leaves out another (the next left-out runs
    // of a robustness run on experts), and one only shadowed cannot be checked: their buffers
    // serve the next pool instead.
    std::vector<Layout*> into(layouts_.size(), nullptr);
    bool kept = false;
    for (std::size_t i = 0; i < layouts_.size(); ++i) {
        const Layout& layout = layouts_[i];
        if (!layout.Built || !layout.Item) continue;
        if (layout.Light || (store_->answersFixed_ && layout.Without >= 0))
            kept = true;
        else
            into[i] = &store_->layouts_[layout.Item];
    }
    ForEachTask(static_cast<int>(layouts_.size()), [&](int, int i) {
        if (Layout* to = into[static_cast<std::size_t>(i)]) *to = std::move(layouts_[static_cast<std::size_t>(i)]);
    });
    if (kept) store_->spare_ = std::move(layouts_);
}

// Whether Lay(i) would lay out item i exactly as `layout` is: the same item with the same bounds and
// scale, the same data experts answering validly with the same assessments and quantiles, the same
// bins and nudging. In a store whose answers stay fixed, the same expert's record in the same slot
// is the same assessment with the same quantiles.
bool DecisionMakerPool::LaidOutFromTheSame(int i, const Layout& layout) const {
    const TItem* item = ItemTable[i].get();
    const int q = QuantileCount;
    if (layout.Item != item || IsLogItem(item) != layout.IsLog ||
        std::bit_cast<std::uint32_t>(layout.Low) != std::bit_cast<std::uint32_t>(item->IntrinsicLow) ||
        std::bit_cast<std::uint32_t>(layout.High) != std::bit_cast<std::uint32_t>(item->IntrinsicHigh) ||
        layout.NudgingOff != NudgingOff() || layout.Bins.size() != static_cast<std::size_t>(q) + 1 ||
        !SameBits(layout.Bins.data(), BinProbabilities + 1, layout.Bins.size()))
        return false;
    const std::size_t n = layout.Experts.size();
    if (store_->answersFixed_ && scores_ && i <= scores_->Items()) {
        // Who answered validly as the run's scores read it; the same experts in the same places,
        // with the item in the same slot, hold the same assessments.
        const std::span<const int> valid = scores_->ValidExperts(i);
        if (valid.size() != n || !std::equal(valid.begin(), valid.end(), layout.Experts.begin()) ||
            layout.Slot != (*ItemIndexMap)[i])
            return false;
        for (std::size_t t = 0; t < n; ++t)
            if (ExpertTable[layout.Experts[t]].get() != layout.Owners[t]) return false;
        return true;
    }
    std::size_t t = 0;
    for (int e = 1; e <= ExpertCount; ++e) {
        if (!IsDataExpert(e)) continue;
        const TAssessment* a = AssessmentAt(e, i);
        if (!a || !a->Valid) continue;
        if (t == n || layout.Experts[t] != e || layout.Answers[t] != a ||
            (!store_->answersFixed_ && !SameBits(&layout.Values[t * q], a->Values + 1, static_cast<std::size_t>(q))))
            return false;
        ++t;
    }
    return t == n;
}

// Items 1..items take over the stored layouts that still hold, side by side (each task touches its
// own item's layout and stored entry only).
void DecisionMakerPool::TakeFromStore(int items) {
    if (!store_ || store_->layouts_.empty()) return;
    const int dm = ExpertCount + 1;
    std::vector<char> taken(static_cast<std::size_t>(items) + 1, 0);
    ForEachTask(items, [&](int, int task) {
        const int i = task + 1;
        Layout& layout = layouts_[static_cast<std::size_t>(i)];
        if (layout.Built || !AssessmentAt(dm, i)) return;
        const auto found = store_->layouts_.find(ItemTable[i].get());
        if (found == store_->layouts_.end() || !found->second.Built || !LaidOutFromTheSame(i, found->second)) return;
        layout = std::move(found->second);
        found->second.Built = false;
        // Who else answered is the case's, not the layout's.
        layout.AllExperts = static_cast<int>(layout.Experts.size()) == dataExperts_;
        taken[static_cast<std::size_t>(i)] = 1;
    });
    const std::size_t bytes = static_cast<std::size_t>(ExpertCount) * (QuantileCount + 2) * 40;
    for (int i = 1; i <= items; ++i)
        if (taken[static_cast<std::size_t>(i)] && layouts_[static_cast<std::size_t>(i)].Full) keptBytes_ += bytes;
}

// The weights of this build, read once (with item weights they are the assessments' own), and
// the last data expert who carries the whole weight of the case (SoleExpert(0), into sole), in one
// walk over the experts whose records are fetched ahead: a weight lies at the start of its record,
// whether the expert is a decision maker at its end. Returns the number of data experts.
int DecisionMakerPool::ReadWeights(int& sole) {
    int data = 0;
    sole = 0;
    weights_.assign(ExpertCount + 1, 0.0f);
    dataWeights_.clear();
    auto fetch = [](int e) {
        if (e > ExpertCount || e > MaxExpertCount) return;
        if (const TExpert* x = ExpertTable[e].get()) {
            __builtin_prefetch(&x->Weight);
            __builtin_prefetch(&x->IsDecisionMaker);
        }
    };
    const int ahead = static_cast<int>(FetchAhead);
    for (int e = 1; e <= ahead; ++e) fetch(e);
    for (int e = 1; e <= ExpertCount; ++e) {
        fetch(e + ahead);
        if (!IsDataExpert(e)) continue;
        ++data;
        const float weight = ExpertTable[e]->Weight;
        weights_[e] = weight;
        dataWeights_.push_back(weight);
        if (NearlyEqual(1, weight)) sole = e;
    }
    return data;
}

int DecisionMakerPool::Build(bool seedItemsOnly) {
    const int dm = ExpertCount + 1;
    if (!ExpertTable[dm]) return RunOk;
    int sole = 0;
    const int data = ReadWeights(sole);
    if (WeightType == ItemWeighting) sole = 0;
    // A decision maker that is a copy is not laid out (LayOut fails with any code but RunOk).
    if (sole && poolNone_) return RunDegenerateBin;
    if (int code = CheckBinProbabilities()) return code;

    if (sole) {
        CopyExpert(sole, dm);
        return RunOk;
    }
    dataExperts_ = data;

    int items = 0;
    while (items < MaxItemCount && ItemTable[items + 1]) ++items;
    if (reuse_ && layouts_.empty()) {
        // The buffers of the last pool's layouts, when it kept them; none of them is laid out.
        if (store_ && store_->spare_.size() == static_cast<std::size_t>(MaxItemCount) + 1) {
            layouts_.swap(store_->spare_);
            store_->spare_.clear();
            for (Layout& layout : layouts_) layout.Built = false;
        } else {
            layouts_.resize(MaxItemCount + 1);
        }
    }
    if (WeightType != ItemWeighting) all_ = Shared(allFracs_, dataExperts_);
    if (reuse_) TakeFromStore(items);
    // The sorted answers of a slot serve the one item in it.
    sortedSlots_ = false;
    if (store_ && store_->answersFixed_) {
        if (store_->sorted_.size() != static_cast<std::size_t>(MaxItemCount) + 1 ||
            store_->sortedQuantiles_ != QuantileCount || store_->sortedNudgingOff_ != NudgingOff()) {
            store_->sorted_.assign(static_cast<std::size_t>(MaxItemCount) + 1, {});
            store_->sortedQuantiles_ = QuantileCount;
            store_->sortedNudgingOff_ = NudgingOff();
        }
        std::vector<char> used(static_cast<std::size_t>(MaxItemCount) + 1, 0);
        sortedSlots_ = true;
        const FullRunReuse* reuse = FullRunReuse::Open();
        expertsChecked_ = reuse && reuse->ExpertsAsChecked();
        for (int i = 1; i <= items; ++i) {
            const int s = (*ItemIndexMap)[i];
            if (s < 1 || s > MaxItemCount) continue;
            if (used[static_cast<std::size_t>(s)]) sortedSlots_ = false;
            used[static_cast<std::size_t>(s)] = 1;
        }
    }

    // Which layouts are kept whole: the seed items' in item order, up to the bound, as the items
    // come to be laid out or pooled (an item the decision maker has no assessment of, or with
    // item weights an item one expert carries alone, is not laid out).
    if (reuse_) {
        fullLater_.resize(layouts_.size(), 0);
        const std::size_t bytes = static_cast<std::size_t>(ExpertCount) * (QuantileCount + 2) * 40;
        for (int i = 1; i <= items; ++i) {
            const Layout& layout = layouts_[static_cast<std::size_t>(i)];
            if ((layout.Built && layout.Full) || fullLater_[static_cast<std::size_t>(i)] ||
                !IsSeedItem(ItemTable[i].get()) || !AssessmentAt(dm, i))
                continue;
            if (WeightType == ItemWeighting && SoleExpert(i)) continue;
            if (keptBytes_ + bytes <= KeptLayoutBytes) {
                fullLater_[static_cast<std::size_t>(i)] = 1;
                keptBytes_ += bytes;
            }
        }
    }

    const int threads = RunWorkerCount();
    if (static_cast<int>(workers_.size()) < threads) workers_.resize(static_cast<std::size_t>(threads));
    for (Worker& w : workers_) w.ScratchItem = 0;
    std::vector<int> codes(static_cast<std::size_t>(items) + 1, RunOk);
    const FullRunReuse::Hold hold(FullRunReuse::Open());  // the tables stay as they are while items are pooled
    ForEachTask(items, [&](int worker, int task) {
        const int i = task + 1;
        codes[static_cast<std::size_t>(i)] = PoolItem(i, seedItemsOnly, workers_[static_cast<std::size_t>(worker)]);
    });
    for (int i = 1; i <= items; ++i)
        if (const int code = codes[static_cast<std::size_t>(i)]; code != RunOk) {
            ItemCount = i;
            return code;
        }
    return RunOk;
}

bool DecisionMakerPool::LayOut() {
    const int dm = ExpertCount + 1;
    if (!reuse_ || !ExpertTable[dm] || WeightType == ItemWeighting) return false;
    poolNone_ = true;
    const int code = Build(true);
    poolNone_ = false;
    return code == RunOk;
}

bool DecisionMakerPool::NoBuildCanFail() {
    const int dm = ExpertCount + 1;
    if (!reuse_ || layouts_.empty() || workers_.empty()) return false;
    Worker& w = workers_.front();
    w.ScratchItem = 0;
    const FullRunReuse* reuse = FullRunReuse::Open();
    expertsChecked_ = reuse && reuse->ExpertsAsChecked();
    for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i) {
        if (!AssessmentAt(dm, i)) continue;
        const Layout& layout = layouts_[i].Built ? layouts_[i] : ScratchLayout(i, w);
        if (Answered(layout) == 0) continue;
        if (layout.NotFinite || !layout.Safe || !layout.BrokenExperts.empty()) return false;
    }
    w.ScratchItem = 0;
    return true;
}

}  // namespace halvorine
