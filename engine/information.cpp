#include "engine/information.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/calibration.h"
#include "engine/nudge.h"
#include "engine/run_codes.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "engine/worker_pool.h"

namespace halvorine {

namespace {

// Stands in for a width that is not positive (equal or reversed neighbours, or a bound that does
// not enclose the quantiles), so the information stays finite.
constexpr float SmallestWidth = 1e-5f;

long double ScaledValue(float v, bool isLog) {
    const long double nudged = NudgeIntegral(v);
    if (!isLog) return nudged;
    return std::log(std::max(static_cast<long double>(LowerClamp), nudged));
}

// What the information of every assessment of an item shares: its bounds on the item's scale
// and the logarithm of the range's width.
struct ItemBounds {
    const TItem* Item = nullptr;
    bool IsLog = false;
    long double Low = 0;
    long double High = 0;
    long double LogWidth = 0;
};

float FlooredWidth(long double from, long double to) {
    const float width = static_cast<float>(to - from);
    return width <= 0 ? SmallestWidth : width;
}

ItemBounds BoundsOf(const TItem* item) {
    ItemBounds b;
    b.Item = item;
    b.IsLog = IsLogItem(item);
    b.Low = ScaledValue(item->IntrinsicLow, b.IsLog);
    b.High = ScaledValue(item->IntrinsicHigh, b.IsLog);
    b.LogWidth = std::log(static_cast<long double>(FlooredWidth(b.Low, b.High)));
    return b;
}

long double BinTerm(int k, long double from, long double to) {
    const long double p = BinProbabilities[k];
    return p * std::log(p / static_cast<long double>(FlooredWidth(from, to)));
}

// What a's information takes from a alone (KeptTerms): each value is taken to the item's scale
// once, and the widths are formed from them exactly as BinWidth forms them.
void InnerTermsOf(const TAssessment& a, bool isLog, long double* terms) {
    long double last = ScaledValue(a.Values[1], isLog);
    terms[0] = last;
    for (int k = 2; k <= QuantileCount; ++k) {
        const long double next = ScaledValue(a.Values[k], isLog);
        terms[k] = BinTerm(k, last, next);
        last = next;
    }
    terms[1] = last;
}

// Fills the bound slots of a (valid, with its item) and returns its information from its inner
// terms; the terms are summed in the order of the bins whichever were kept.
float InformationOf(TAssessment& a, const ItemBounds& b, const long double* terms) {
    const int q = QuantileCount;
    a.Values[0] = a.Item->IntrinsicLow;
    a.Values[q + 1] = a.Item->IntrinsicHigh;
    long double info = b.LogWidth + BinTerm(1, b.Low, terms[0]);
    for (int k = 2; k <= q; ++k) info += terms[k];
    return static_cast<float>(info + BinTerm(q + 1, terms[1], b.High));
}

float InformationOf(TAssessment& a, const ItemBounds& b) {
    long double terms[MaxQuantileCount + 1];
    InnerTermsOf(a, b.IsLog, terms);
    return InformationOf(a, b, terms);
}

// A decision maker's information is computed wherever it is read, and the optimisation reads it
// once per candidate level while most of its items keep their quantiles. What was computed is
// remembered with everything it was computed from and taken again while all of that is as it
// was; one per thread, so nothing is shared. One entry per item number, which a decision maker's
// mean reads in turn: a look-up is an index, not a search.
class KnownInformation {
public:
    // Before a series of look-ups: forgets everything when the levels or the nudging changed.
    void Begin() {
        const bool plain = NudgingOff();
        bool same = q_ == QuantileCount && plain_ == plain && !known_.empty();
        for (int k = 1; same && k <= QuantileCount + 1; ++k)
            same = std::bit_cast<std::uint32_t>(bins_[k]) == std::bit_cast<std::uint32_t>(BinProbabilities[k]);
        if (same) return;
        known_.assign(MaxItemCount + 1, Entry{});
        q_ = QuantileCount;
        plain_ = plain;
        for (int k = 1; k <= QuantileCount + 1; ++k) bins_[k] = BinProbabilities[k];
    }

    // ItemInformation of a (valid, with its item), the assessment of item i. While a robustness
    // run's left-out runs go on, nothing edits an item: the scale of one remembered since the
    // reuse they share opened is not read again (it lies far from the rest of the item).
    float Of(TAssessment& a, int i) {
        const TItem* item = a.Item;
        const int q = q_;
        const FullRunReuse* reuse = FullRunReuse::Open();
        const std::uint64_t serial = reuse ? reuse->Serial() : 0;
        Entry& known = known_[static_cast<std::size_t>(i)];
        // A few words: compared in place rather than handed to a library comparison.
        bool same = known.Assessment == &a && known.Item == item &&
                    known.Bits[0] == std::bit_cast<std::uint32_t>(item->IntrinsicLow) &&
                    known.Bits[q + 1] == std::bit_cast<std::uint32_t>(item->IntrinsicHigh);
        for (int k = 1; same && k <= q; ++k) same = known.Bits[k] == std::bit_cast<std::uint32_t>(a.Values[k]);
        if (same && (serial == 0 || known.Serial != serial)) same = known.IsLog == IsLogItem(item);
        if (same) {
            a.Values[0] = item->IntrinsicLow;
            a.Values[q + 1] = item->IntrinsicHigh;
            return known.Information;
        }
        known.Assessment = &a;
        known.Item = item;
        known.IsLog = IsLogItem(item);
        known.Serial = serial;
        for (int k = 1; k <= q; ++k) known.Bits[k] = std::bit_cast<std::uint32_t>(a.Values[k]);
        known.Bits[0] = std::bit_cast<std::uint32_t>(item->IntrinsicLow);
        known.Bits[q + 1] = std::bit_cast<std::uint32_t>(item->IntrinsicHigh);
        known.Information = InformationOf(a, BoundsOf(item));
        return known.Information;
    }

private:
    struct Entry {
        const TAssessment* Assessment = nullptr;
        const TItem* Item = nullptr;
        bool IsLog = false;
        std::uint64_t Serial = 0;  // of the reuse open when it was made (0: none)
        std::uint32_t Bits[MaxQuantileCount + 2] = {};
        float Information = 0;
    };
    std::vector<Entry> known_;
    int q_ = -1;
    bool plain_ = false;
    float bins_[MaxQuantileCount + 2] = {};
};

thread_local KnownInformation Known;

// Starts fetching the slot of item i among x's assessments.
void Prefetch(const TExpert* x, int i) {
    const int slot = (*ItemIndexMap)[i];
    if (slot >= 1 && slot <= MaxItemCount) __builtin_prefetch(&x->Assessments[static_cast<std::size_t>(slot)]);
}

}  // namespace

float BinWidth(const TAssessment& a, int k, int j) {
    const bool isLog = IsLogItem(a.Item);
    return FlooredWidth(ScaledValue(a.Values[j], isLog), ScaledValue(a.Values[k], isLog));
}

float ItemInformation(int e, int i) {
    TAssessment* a = AssessmentAt(e, i);
    if (!a || !a->Valid || !a->Item) return 0;
    return InformationOf(*a, BoundsOf(a->Item));
}

float GetItemInformation(int e, int i) {
    if (!IsDataExpert(e)) return ItemInformation(e, i);
    const TAssessment* a = AssessmentAt(e, i);
    return a ? a->Information : 0.0f;
}

int ComputeAllInformation() {
    if (int code = CheckBinProbabilities()) return code;
    // One task per expert: it writes its own assessments only. Each thread keeps its own bounds
    // of the items it met; the bounds depend on nothing but the item.
    const int n = ExpertCount;
    std::vector<std::vector<ItemBounds>> bounds(static_cast<std::size_t>(std::min(RunWorkerCount(), std::max(n, 1))));
    std::vector<int> failedItem(static_cast<std::size_t>(n) + 1, 0);
    ForEachTask(n, [&](int worker, int task) {
        const int e = task + 1;
        std::vector<ItemBounds>& known = bounds[static_cast<std::size_t>(worker)];
        if (known.empty()) known.resize(MaxItemCount + 1);
        for (int i = 1; i <= MaxItemCount; ++i) {
            TAssessment* a = AssessmentAt(e, i);
            if (!a || !a->Item) continue;
            float info = 0;
            if (a->Valid) {
                if (known[i].Item != a->Item) known[i] = BoundsOf(a->Item);
                info = InformationOf(*a, known[i]);
            }
            if (!std::isfinite(info)) {
                failedItem[static_cast<std::size_t>(e)] = i;
                return;
            }
            a->Information = info;
        }
    });
    for (int e = 1; e <= n; ++e)
        if (const int i = failedItem[static_cast<std::size_t>(e)]) {
            CheckedExpert = e;
            ItemCount = i;
            return RunNotFinite;
        }
    return RunOk;
}

namespace {

// ComputeInformationOfItems with the assessments found by look: look.At(t, e) is what
// AssessmentAt(e, slots[t]) gives, and look.Ahead(t, e) starts fetching expert e's (called a few
// experts before At asks for it). Where now[t] is given, now[t][e - 1] receives the information
// written for expert e.
template <class Look>
int InformationOfItems(const std::vector<int>& slots, const Look& look, const std::vector<float*>* now,
                       const std::function<void(int, TAssessment&)>& keep) {
    if (int code = CheckBinProbabilities()) return code;
    const int n = ExpertCount;
    // Each task keeps the assessments it overwrites as it comes to them, unless two of the items
    // lead to the same assessments: then all are kept first, before any is overwritten.
    std::vector<int> targets;
    for (const int i : slots) targets.push_back((*ItemIndexMap)[i]);
    std::sort(targets.begin(), targets.end());
    const bool apart = std::adjacent_find(targets.begin(), targets.end()) == targets.end();
    if (!apart)
        for (std::size_t t = 0; t < slots.size(); ++t)
            for (int e = 1; e <= n; ++e)
                if (TAssessment* a = look.At(static_cast<int>(t), e); a && a->Item) keep(static_cast<int>(t), *a);
    // One task per item: it writes the assessments of its own item only. Per item, the first
    // expert whose information is not finite.
    std::vector<int> failedExpert(slots.size(), 0);
    ForEachTask(static_cast<int>(slots.size()), [&](int, int task) {
        const TItem* item = nullptr;
        ItemBounds bounds;
        float* written = now ? (*now)[static_cast<std::size_t>(task)] : nullptr;
        for (int e = 1; e <= n; ++e) {
            look.Ahead(task, e);
            TAssessment* a = look.At(task, e);
            if (!a || !a->Item) continue;
            if (apart) keep(task, *a);
            float info = 0;
            if (a->Valid) {
                if (item != a->Item) {
                    item = a->Item;
                    bounds = BoundsOf(item);
                }
                info = look.Information(task, e, *a, bounds);
            }
            if (!std::isfinite(info)) {
                if (!failedExpert[static_cast<std::size_t>(task)]) failedExpert[static_cast<std::size_t>(task)] = e;
                continue;
            }
            a->Information = info;
            if (written) written[e - 1] = info;
        }
    });
    // ComputeAllInformation names the first expert that fails and its first failing item.
    int expert = 0;
    int slot = 0;
    for (std::size_t t = 0; t < slots.size(); ++t) {
        const int e = failedExpert[t];
        if (!e) continue;
        if (!expert || e < expert || (e == expert && slots[t] < slot)) {
            expert = e;
            slot = slots[t];
        }
    }
    if (expert) {
        CheckedExpert = expert;
        ItemCount = slot;
        return RunNotFinite;
    }
    return RunOk;
}

// The assessments looked up in the table.
struct TableLook {
    const std::vector<int>& Slots;
    TAssessment* At(int t, int e) const { return AssessmentAt(e, Slots[static_cast<std::size_t>(t)]); }
    float Information(int, int, TAssessment& a, const ItemBounds& b) const { return InformationOf(a, b); }
    // Each expert's assessment lies elsewhere in memory: the slot of an expert further on is
    // fetched ahead, and the assessment it leads to when the loop is halfway there.
    void Ahead(int t, int e) const {
        const int n = ExpertCount;
        const int i = Slots[static_cast<std::size_t>(t)];
        if (e + 16 <= n)
            if (const TExpert* x = ExpertTable[e + 16].get()) Prefetch(x, i);
        if (e + 8 <= n)
            if (const TAssessment* ahead = AssessmentAt(e + 8, i)) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(&ahead->Valid);
            }
    }
};

// The assessments given in rows: nothing is looked up on the way to one, so each is fetched
// further ahead.
struct RowsLook {
    const std::vector<TAssessment* const*>& Rows;
    const std::vector<KeptTerms>* Kept;
    TAssessment* At(int t, int e) const { return Rows[static_cast<std::size_t>(t)][e - 1]; }
    // The inner terms kept for the answer are taken where they were formed from its values.
    float Information(int t, int e, TAssessment& a, const ItemBounds& b) const {
        const KeptTerms* kept = Kept ? &(*Kept)[static_cast<std::size_t>(t)] : nullptr;
        if (!kept || !kept->Places) return InformationOf(a, b);
        const int q = QuantileCount;
        const auto place = static_cast<std::size_t>(kept->Skip >= 0 && e > kept->Skip ? e : e - 1);
        unsigned char* bits = kept->Places + place * KeptTerms::PlaceBytes(q);
        unsigned char* packed = bits + (static_cast<std::size_t>(q) + 1) * sizeof(std::uint32_t);
        std::uint32_t now[MaxQuantileCount + 1];
        now[0] = 1;
        for (int k = 1; k <= q; ++k) now[k] = std::bit_cast<std::uint32_t>(a.Values[k]);
        long double terms[MaxQuantileCount + 1];
        if (std::memcmp(bits, now, (static_cast<std::size_t>(q) + 1) * sizeof(std::uint32_t)) == 0) {
            for (int k = 0; k <= q; ++k)
                std::memcpy(&terms[k], packed + static_cast<std::size_t>(k) * KeptTerms::TermBytes,
                            KeptTerms::TermBytes);
        } else {
            InnerTermsOf(a, b.IsLog, terms);
            std::memcpy(bits, now, (static_cast<std::size_t>(q) + 1) * sizeof(std::uint32_t));
            for (int k = 0; k <= q; ++k)
                std::memcpy(packed + static_cast<std::size_t>(k) * KeptTerms::TermBytes, &terms[k],
                            KeptTerms::TermBytes);
        }
        return InformationOf(a, b, terms);
    }
    void Ahead(int t, int e) const {
        if (e + 16 > ExpertCount) return;
        if (const TAssessment* ahead = Rows[static_cast<std::size_t>(t)][e + 15]) {
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->Information);
            __builtin_prefetch(&ahead->Valid);
        }
    }
};

}  // namespace

int ComputeInformationOfItems(const std::vector<int>& slots, const std::function<void(int, TAssessment&)>& keep) {
    return InformationOfItems(slots, TableLook{slots}, nullptr, keep);
}

int ComputeInformationOfRows(const std::vector<int>& slots, const std::vector<TAssessment* const*>& rows,
                             const std::vector<float*>& now, const std::function<void(int, TAssessment&)>& keep,
                             const std::vector<KeptTerms>* terms) {
    return InformationOfItems(slots, RowsLook{rows, terms}, &now, keep);
}

InformationMeans MeanInformationOf(int e) {
    const TExpert* x = (e >= 1 && e <= ExpertSlotCount) ? ExpertTable[e].get() : nullptr;
    InformationMeans means;
    if (!x) return means;
    // A left-out run of a robustness run changes a data expert's sums by a few items only.
    if (const FullRunReuse* reuse = FullRunReuse::Open();
        reuse && reuse->FullRunExpert(e, x) && reuse->MeansOf(e, x, means))
        return means;
    const bool data = IsDataExpert(e);
    long double total = 0;
    long double seedTotal = 0;
    if (!data) Known.Begin();
    for (int i = 1; i <= MaxItemCount; ++i) {
        // A decision maker's assessment and its item are read for every item, each elsewhere in
        // memory: those of an item further on are fetched ahead.
        if (!data && i + 8 <= MaxItemCount) {
            if (const TItem* ahead = ItemTable[i + 8].get()) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(&ahead->Scale);
            }
            if (const TAssessment* ahead = AssessmentAt(e, i + 8)) __builtin_prefetch(ahead);
        }
        TAssessment* a = AssessmentAt(e, i);
        if (!a || !a->Item) continue;
        if (data)
            a->Information = GetItemInformation(e, i);
        else
            a->Information = a->Valid ? Known.Of(*a, i) : 0.0f;
        total += a->Information;
        if (IsSeedItem(a->Item)) seedTotal += a->Information;
    }
    if (x->SeedCount != 0) means.Seed = static_cast<float>(seedTotal / x->SeedCount);
    // An expert without any assessed item has no information to average.
    if (x->AssessedCount != 0) means.All = static_cast<float>(total / x->AssessedCount);
    return means;
}

float ComputeMeanInformation(int e) {
    TExpert* x = (e >= 1 && e <= ExpertSlotCount) ? ExpertTable[e].get() : nullptr;
    if (!x) return 0;
    const InformationMeans means = MeanInformationOf(e);
    x->MeanSeedInformation = means.Seed;
    x->MeanInformation = means.All;
    return x->MeanSeedInformation;
}

}  // namespace halvorine
