/*
 * Measures how far one quantile assessment of an item lies from another. Each assessment is laid
 * out as a piecewise uniform density on the item's range, and the relative information is summed
 * over the merged breakpoints of the two. ComputeDiscrepancies stores each expert's value against
 * the current decision maker, and ComputeMeanDiscrepancies averages those values over all valid
 * items and over the seed items. RobustnessDiscrepancy compares a left-out run's decision maker
 * with the full run's. KnownDiscrepancies caches one result per item number, keyed on the exact
 * bits of its inputs; Begin must be called before any look-up so that a change of bin masses or
 * rounding empties it.
 */
#include "engine/discrepancy.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>

#include "engine/run_codes.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"

namespace halvorine {

namespace {

// As the information floors a bin that is not positive.
constexpr long double SmallestWidth = 1e-5L;

// End runs over indices 0..q+1, and Density over 1..q+1.
struct Bins {
    long double End[MaxQuantileCount + 2];      // the breakpoints, bounds included
    long double Density[MaxQuantileCount + 2];  // of bins 1..q+1
};

// The range bounds become End[0] and End[q+1]; every inner value is clamped into the range before
// any log is taken.
void MakeBins(int q, const float* p, const float* values, bool isLog, float upper, float lower, Bins& bins) {
    for (int k = 0; k <= q + 1; ++k) {
        // An assessment made on another range (an earlier decision maker's) is taken into this one.
        float v = k == 0 ? lower : k == q + 1 ? upper : std::clamp(values[k], lower, upper);
        bins.End[k] = isLog ? std::log(static_cast<long double>(v)) : static_cast<long double>(v);
    }
    for (int k = 1; k <= q + 1; ++k) {
        long double width = bins.End[k] - bins.End[k - 1];
        // The test also catches negative and NaN widths. For example, a mass of 0.45 on a
        // zero-width bin gets a density of 45000, while on a width of 2 it gets 0.225.
        if (!(width > 0)) width = SmallestWidth;
        bins.Density[k] = static_cast<long double>(p[k]) / width;
    }
}

// A segment of no length adds nothing, whatever the densities on it.
long double Segment(long double length, long double fx, long double fy) {
    // The segment adds length times f_x times ln(f_x / f_y).
    return length > 0 ? length * fx * std::log(fx / fy) : 0.0L;
}

// a with respect to b on their item's range and scale.
float DiscrepancyOf(const TAssessment& a, const TAssessment& b, const TItem& item) {
    return RelativeInformation(QuantileCount, BinProbabilities, a.Values, IsLogItem(&item), item.IntrinsicHigh,
                               item.IntrinsicLow, b.Values);
}

// Records ItemIndexMap when it is made and restores it when it goes out of scope, including on the
// early return for a non-finite value.
struct MapRestore {
    IndexMapType* Saved = ItemIndexMap;
    ~MapRestore() { ItemIndexMap = Saved; }
};

}  // namespace

// Walks both sorted breakpoint lists at once, and j carries over between X bins. For example, with
// q 1, masses 0.5 and 0.5, range 0..4, a's median 2 and b's median 1, the segments give -0.1733 +
// 0.1014 + 0.2027 = 0.1308.
float RelativeInformation(int q, const float* p, const float* a, bool isLog, float upper, float lower, const float* b) {
    // No range to measure on: not a number, which the callers refuse.
    if (!(lower <= upper)) return std::numeric_limits<float>::quiet_NaN();
    Bins x;
    Bins y;
    MakeBins(q, p, a, isLog, upper, lower, x);
    MakeBins(q, p, b, isLog, upper, lower, y);
    long double sum = 0;
    int j = 1;
    for (int i = 1; i <= q + 1; ++i) {
        long double start = x.End[i - 1];
        // Y's last breakpoint is the upper bound, which no X breakpoint passes.
        while (j < q + 1 && y.End[j] < x.End[i]) {
            sum += Segment(y.End[j] - start, x.Density[i], y.Density[j]);
            start = y.End[j];
            ++j;
        }
        sum += Segment(x.End[i] - start, x.Density[i], y.Density[j]);
    }
    return static_cast<float>(sum);
}

void ComputeDiscrepancies(int& code) {
    code = RunOk;
    const int dm = ExpertCount + 1;
    // The loop stops at the first empty expert slot, and the decision maker itself is skipped.
    for (int e = 1; e <= MaxExpertCount && ExpertTable[e]; ++e) {
        if (e == dm) continue;
        for (int i = 1; i <= MaxItemCount; ++i) {
            TAssessment* a = AssessmentAt(e, i);
            if (!a || !a->Item) continue;
            // The value is reset before the validity test, so an invalid pair is left at 0 rather
            // than at an earlier value.
            a->Discrepancy = 0;
            const TAssessment* d = AssessmentAt(dm, i);
            if (!a->Valid || !d || !d->Valid) continue;
            const float r = DiscrepancyOf(*a, *d, *a->Item);
            // Records the expert and the item number and then stops; the assessments not yet
            // reached keep their earlier values.
            if (!std::isfinite(r)) {
                CheckedExpert = e;
                ItemCount = i;
                code = RunNotFinite;
                return;
            }
            a->Discrepancy = r;
        }
    }
}

void ComputeMeanDiscrepancies() {
    const int dm = ExpertCount + 1;
    for (int e = 1; e <= MaxExpertCount && ExpertTable[e]; ++e) {
        TExpert* x = ExpertTable[e].get();
        // Both means are zeroed first, so the decision maker and experts with no valid items end
        // at 0.
        x->MeanDiscrepancy = 0;
        x->MeanSeedDiscrepancy = 0;
        if (e == dm) continue;
        long double sum = 0;
        long double seedSum = 0;
        int count = 0;
        int seedCount = 0;
        for (int i = 1; i <= MaxItemCount; ++i) {
            const TAssessment* a = AssessmentAt(e, i);
            if (!a || !a->Item || !a->Valid) continue;
            sum += a->Discrepancy;
            ++count;
            if (IsSeedItem(a->Item)) {
                seedSum += a->Discrepancy;
                ++seedCount;
            }
        }
        if (count > 0) x->MeanDiscrepancy = static_cast<float>(sum / count);
        if (seedCount > 0) x->MeanSeedDiscrepancy = static_cast<float>(seedSum / seedCount);
    }
}

void ResetDiscrepancies() {
    // The loop stops at the first empty slot up to ExpertSlotCount.
    for (int e = 1; e <= ExpertSlotCount && ExpertTable[e]; ++e) {
        ExpertTable[e]->MeanDiscrepancy = MissingValue;
        ExpertTable[e]->MeanSeedDiscrepancy = MissingValue;
    }
}

void KnownDiscrepancies::Begin() {
    const int q = QuantileCount;
    const int rounding = std::fegetround();
    bool same = q_ == q && rounding_ == rounding;
    // The bin masses are compared by their bits, so any change, even in the last bit, empties the
    // cache.
    for (int k = 1; same && k <= q + 1; ++k) same = bins_[k] == std::bit_cast<std::uint32_t>(BinProbabilities[k]);
    if (same) return;
    known_.clear();
    q_ = q;
    rounding_ = rounding;
    for (int k = 1; k <= q + 1; ++k) bins_[k] = std::bit_cast<std::uint32_t>(BinProbabilities[k]);
}

// The key leaves out values 0 and q+1 because MakeBins puts the item's bounds in their place.
float KnownDiscrepancies::Of(int i, const TAssessment& a, const TAssessment& b, const TItem& item) {
    const int q = q_;
    Entry key;
    key.Known = true;
    key.IsLog = IsLogItem(&item);
    key.Low = std::bit_cast<std::uint32_t>(item.IntrinsicLow);
    key.High = std::bit_cast<std::uint32_t>(item.IntrinsicHigh);
    for (int k = 1; k <= q; ++k) {
        key.A[k] = std::bit_cast<std::uint32_t>(a.Values[k]);
        key.B[k] = std::bit_cast<std::uint32_t>(b.Values[k]);
    }
    // Grows on demand, and keeps only the latest inputs and result for each item number.
    if (static_cast<std::size_t>(i) >= known_.size()) known_.resize(static_cast<std::size_t>(i) + 1);
    Entry& known = known_[static_cast<std::size_t>(i)];
    // Every field is compared by its bits; any difference recomputes the value and replaces the
    // entry.
    if (known.Known && known.IsLog == key.IsLog && known.Low == key.Low && known.High == key.High &&
        std::equal(key.A + 1, key.A + q + 1, known.A + 1) && std::equal(key.B + 1, key.B + q + 1, known.B + 1))
        return known.Value;
    key.Value = DiscrepancyOf(a, b, item);
    known = key;
    return key.Value;
}

// i counts the full run's items, while k counts only those not excluded, so the left-out run's
// column k matches item i.
void RobustnessDiscrepancy(int& code, int excluded, TRobustness& R) {
    code = RunOk;
    // The left-out runs of a robustness run mostly find the terms the run before found.
    FullRunReuse* reuse = FullRunReuse::Open();
    KnownDiscrepancies* known = reuse ? &reuse->Discrepancies() : nullptr;
    if (known) known->Begin();
    R.DMDiscrepancy = 0;
    R.DMSeedDiscrepancy = 0;
    const int n = ExpertCount;
    const MapRestore restore;
    long double sum = 0;
    long double seedSum = 0;
    int count = 0;
    int seedCount = 0;
    int k = 0;
    for (int i = 1; i <= MaxItemCount; ++i) {
        if (i == excluded) continue;
        ++k;
        ItemIndexMap = restore.Saved;
        const TAssessment* b = AssessmentAt(n + 2, i);
        // Stops at the first item the full run's decision maker, in slot n+2, has no assessment
        // for.
        if (!b || !b->Item) break;
        // The left-out run's decision maker lies in the slots of the left-out run's item map.
        ItemIndexMap = &RobustItemColumnMap;
        const TAssessment* r = AssessmentAt(n + 1, k);
        ItemIndexMap = restore.Saved;
        // Only pairs in which both decision makers' assessments are valid are averaged.
        if (!r || !r->Valid || !b->Valid) continue;
        const TItem* item = b->Item;
        const float d = known ? known->Of(i, *r, *b, *item) : DiscrepancyOf(*r, *b, *item);
        if (!std::isfinite(d)) {
            // Only the item number is recorded; CheckedExpert is left unchanged.
            ItemCount = i;
            code = RunNotFinite;
            return;
        }
        sum += d;
        ++count;
        if (IsSeedItem(item)) {
            seedSum += d;
            ++seedCount;
        }
    }
    if (count > 0) R.DMDiscrepancy = static_cast<float>(sum / count);
    if (seedCount > 0) R.DMSeedDiscrepancy = static_cast<float>(seedSum / seedCount);
}

}  // namespace halvorine
