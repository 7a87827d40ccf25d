/*
 * Runs one scoring calculation over the engine's global tables, and keeps a record of a full run
 * so that later runs which leave out one expert can reuse its results. Run checks the weights and
 * the bin probabilities, computes intrinsic ranges and information, sets the significance level,
 * weighs the experts, then builds and scores the decision maker. FullRunReuse takes a snapshot of
 * the full run when it is built: item ranges, seed hits per bin, information sums, assessment
 * checks and item spans. It then registers itself in OpenReuse, and nested instances form a stack
 * through outer_. Later steps ask it for kept answers, and each answer is checked against the
 * tables as they are now. ComputeInformation overwrites assessments' information and end values,
 * and PutBack (also run by the destructor) restores them.
 */
#include "engine/scoring_run.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <vector>

#include "engine/calibration.h"
#include "engine/decision_maker.h"
#include "engine/discrepancy.h"
#include "engine/dm_optimisation.h"
#include "engine/dm_screening.h"
#include "engine/globals.h"
#include "engine/information.h"
#include "engine/intrinsic_range.h"
#include "engine/nudge.h"
#include "engine/pooling.h"
#include "engine/run_codes.h"
#include "engine/tables.h"
#include "engine/weights.h"
#include "engine/worker_pool.h"

namespace halvorine {

namespace {

// Global and item weights depend on the significance level; equal and user weights do not.
bool LevelledWeights() {
    return WeightType == GlobalWeighting || WeightType == ItemWeighting;
}

// The innermost FullRunReuse now alive, or null. Each constructor sets it last and each destructor
// puts back outer_, so instances must end in the reverse of the order they were made.
FullRunReuse* OpenReuse = nullptr;
// Gives each FullRunReuse its serial number. It is pre-incremented, so the first instance gets 1.
std::atomic<std::uint64_t> ReuseSerials{0};

// What the inner terms of the answers whose range moves may take (FullRunReuse::TermsOf).
constexpr std::size_t KeptTermsBytes = std::size_t{32} << 20;

// Each step sets code, and the first code other than RunOk ends the run with that code left in
// place. User weights come first because CheckUserWeights also fills in the missing ones that
// later steps read.
void Run(int& code) {
    code = RunOk;
    if (WeightType == UserWeighting && !CheckUserWeights(code)) return;
    if ((code = CheckBinProbabilities()) != RunOk) return;
    // Under Bayesian updates the intrinsic ranges are not computed here.
    if (!BayesianUpdates && (code = ComputeIntrinsicRanges()) != RunOk) return;
    if (!InformationComputed) {
        FullRunReuse* reuse = FullRunReuse::Open();
        // With a FullRunReuse open, information is recomputed only where ranges moved.
        // InformationComputed is set only on success, so a failed computation is tried again on
        // the next run.
        if ((code = reuse ? reuse->ComputeInformation() : ComputeAllInformation()) != RunOk) return;
        InformationComputed = true;
    }
    // The sorted calibration levels set the highest significance level allowed, and only the
    // levelled weight types use them.
    if (LevelledWeights()) SortedCalibrationLevels(CalibrationLevels, CalibrationLevelCount);

    // When optimising, the decision-maker search sets SignificanceLevel itself. Otherwise the
    // user's level must lie within the range CheckSignificanceLevel finds.
    if (OptimiseDM && LevelledWeights()) {
        OptimiseDecisionMaker(code);
        if (code != RunOk) return;
    } else {
        if (LevelledWeights()) {
            // CheckSignificanceLevel(false) resets SignificanceLevel to 0.03 and sets the bounds.
            // The user's level then replaces 0.03 once it is in range.
            if (!CheckSignificanceLevel(false)) {
                code = RunSignificanceOutOfRange;
                return;
            }
            SignificanceLevel = UserSignificanceLevel;
        } else {
            // Equal and user weights do not depend on the level, so they run at level 0.
            SignificanceLevel = 0;
        }
        switch (WeightType) {
        case GlobalWeighting: ComputeGlobalWeights(code); break;
        case EqualWeighting:
            // Each present expert gets 1/ExpertCount, worked out in long double and stored as
            // float. With 3 experts each gets 0.33333334f. Empty slots get nothing but still count
            // in the denominator.
            for (int e = 1; e <= ExpertCount; ++e)
                if (ExpertTable[e]) ExpertTable[e]->Weight = static_cast<float>(1.0L / ExpertCount);
            break;
        case ItemWeighting: ComputeItemWeights(code); break;
        default: break;  // user weights as checked and completed
        }
        if (code != RunOk) return;
        if ((code = BuildDecisionMaker()) != RunOk) return;
    }

    // The decision maker is scored only when WeightType lies in the enumerated span from
    // GlobalWeighting to UserWeighting.
    if (WeightType >= GlobalWeighting && WeightType <= UserWeighting && (code = ScoreDecisionMaker()) != RunOk) return;
    // Robustness runs skip discrepancies. Mean discrepancies are formed only after the per-item
    // ones succeed.
    if (DiscrepancyOn && !RobustnessRun) {
        ComputeDiscrepancies(code);
        if (code == RunOk) ComputeMeanDiscrepancies();
    }
}

}  // namespace

// Other exceptions pass through unchanged. Only allocation failure is turned into a run code, and
// that code replaces whatever code Run had set.
void RunCalculation(int& code) {
    try {
        Run(code);
    } catch (const std::bad_alloc&) {
        // The working storage of the pooling and the optimisation grows with the case.
        code = RunOutOfMemory;
    }
}

// Returns false with code set on the first rule broken. Rules, in order: a weight of exactly 1 is
// refused, and so is any value outside [0, 1] or NaN. At least one weight must be given. With none
// missing, the sum must lie within 1e-5 of 1, and it must never exceed 1. The missing weights then
// share what remains: given 0.5 and two missing, each becomes (1 - 0.5) / 2 = 0.25.
bool CheckUserWeights(int& code) {
    float sum = 0;  // kept as a 32-bit real after every addition, in expert order
    int given = 0;
    int missing = 0;
    for (int e = 1; e <= ExpertCount; ++e) {
        const TExpert* x = ExpertTable[e].get();
        if (!x) continue;
        const float w = x->Weight;
        if (IsMissing(w)) {
            ++missing;
            continue;
        }
        if (w == 1.0f) {
            code = RunUserWeightIsOne;
            return false;
        }
        // Not a number is no weight between 0 and 1 either.
        if (!(w >= 0.0f && w <= 1.0f)) {
            code = RunUserWeightOutOfRange;
            return false;
        }
        // Each addition is done in long double and rounded back to float, so the sum can depend on
        // the order of the experts.
        sum = static_cast<float>(static_cast<long double>(sum) + w);
        ++given;
    }
    if (given == 0) {
        code = RunNoUserWeights;
        return false;
    }
    // The tolerance applies only when every weight is given. A sum of 0.999995 passes and 0.9999
    // fails.
    if (std::fabs(static_cast<long double>(sum) - 1) > 1e-5L && missing == 0) {
        code = RunUserWeightSum;
        return false;
    }
    // A sum above 1 is refused even when it lies within the tolerance, and even with weights
    // missing, where it would leave a negative share to fill.
    if (sum > 1.0f) {
        code = RunUserWeightSum;
        return false;
    }
    if (missing > 0) {
        // The share is worked out once in long double and given unchanged to every missing expert.
        const float fill = static_cast<float>((1 - static_cast<long double>(sum)) / missing);
        for (int e = 1; e <= ExpertCount; ++e) {
            TExpert* x = ExpertTable[e].get();
            if (x && IsMissing(x->Weight)) x->Weight = fill;
        }
    }
    return true;
}

// Returns true at once when the level is optimised or not used. Otherwise it resets
// SignificanceLevel to 0.03 and the bounds to [0, highest calibration level], and answers whether
// UserSignificanceLevel lies within them, both ends included. With recompute set, the levels are
// sorted again first.
bool CheckSignificanceLevel(bool recompute) {
    if (OptimiseDM || !LevelledWeights()) return true;
    if (recompute) SortedCalibrationLevels(CalibrationLevels, CalibrationLevelCount);
    SignificanceLevel = 0.03f;
    MinSignificanceLevel = 0;
    // Without data experts there is no level to offer but 0.
    MaxSignificanceLevel = CalibrationLevelCount > 0 ? CalibrationLevels[CalibrationLevelCount] : 0.0f;
    return MinSignificanceLevel <= UserSignificanceLevel && UserSignificanceLevel <= MaxSignificanceLevel;
}

// Fills levels[1..K] with the distinct calibration scores of the data experts, in ascending order.
// Scores {0.1, 0.1, 0.4} give levels[1] = 0.1, levels[2] = 0.4 and K = 2. K stays 0 when the bin
// probabilities fail their check or no data expert exists.
void SortedCalibrationLevels(float (&levels)[MaxExpertCount + 1], int& K) {
    K = 0;
    // Levels without mass would make every entropy infinite.
    if (CheckBinProbabilities() != RunOk) return;
    // The experts side by side; each score only reads its expert's assessments.
    std::vector<float> all(static_cast<std::size_t>(ExpertCount) + 1, 0.0f);
    // When the kept settings still match, ScoresAsKept fills all from the previous run. Otherwise
    // every data expert is scored on a task of its own.
    FullRunReuse* reuse = FullRunReuse::Open();
    // In a left-out run most experts' scores are the run before's.
    if (!reuse || !reuse->ScoresAsKept(all)) {
        // The Hold compares the item and expert tables once for all the tasks. The answer is
        // frozen until the Hold ends, so each task's SeedEntropy or CalibrationOf call skips the
        // whole-table compare.
        const FullRunReuse::Hold hold(reuse);
        ForEachTask(ExpertCount, [&all](int, int task) {
            const int e = task + 1;
            if (!IsDataExpert(e)) return;
            float I = 0;
            RelativeEntropyOfSeeds(e, I);
            all[static_cast<std::size_t>(e)] = CalibrationOfEntropy(e, I);
        });
    }
    std::vector<float> score;
    // SortedScores mends the kept sorted list by the few scores that changed. When it cannot, the
    // list is sorted in full and kept for the next run.
    if (!reuse || !reuse->SortedScores(all, score)) {
        score.clear();
        for (int e = 1; e <= ExpertCount; ++e)
            if (IsDataExpert(e)) score.push_back(all[static_cast<std::size_t>(e)]);
        // The order the repeated bubble passes reach; a p-value is never NaN.
        std::sort(score.begin(), score.end());
        if (reuse) reuse->KeepSortedScores(score);
    }
    if (score.empty()) return;
    const int n = static_cast<int>(score.size());
    K = 1;
    for (int j = 0; j + 1 < n; ++j)
        if (score[j] < score[j + 1]) levels[K++] = score[j];
    levels[K] = score[n - 1];
}

// Reads the full run's state from the global tables, which must therefore hold that run when this
// is built. ReadSpans runs first because it fills experts_, whose size ReadMeans and the loops
// below rely on.
FullRunReuse::FullRunReuse() : outer_(OpenReuse), serial_(++ReuseSerials) {
    fullItems_.push_back(nullptr);
    fullRanges_.emplace_back();
    // Items are read up to the first empty slot. fullItems_[0] and fullRanges_[0] are
    // placeholders, so index i matches table slot i.
    for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i) {
        const TItem* item = ItemTable[i].get();
        // Ranges are kept as bit patterns, so later comparisons are exact: 0 and -0 differ, and a
        // NaN matches its own bits.
        ranges_[item] = {std::bit_cast<std::uint32_t>(item->IntrinsicLow),
                         std::bit_cast<std::uint32_t>(item->IntrinsicHigh)};
        fullItems_.push_back(item);
        fullRanges_.push_back(ranges_[item]);
    }
    ReadSpans();
    ReadHits();
    ReadMeans();
    ReadChecks();
    // operator[] makes a default entry for every data expert, so the find on
    // kept_[p].OfCalibration below always succeeds.
    for (const TExpert* x : experts_) calibrations_[x];
    kept_.resize(experts_.size());
    // Two cache entries per item index, the most recent at i*2 and the one before at i*2+1 (see
    // WidenedRangeOf).
    widened_.resize((static_cast<std::size_t>(MaxItemCount) + 1) * 2);
    // Room for what the calibration scores keep, made here once (see ScoreSettingsNow).
    for (std::vector<float>* v : {&scoresAsked_, &scoresKept_, &sortedKept_}) v->reserve(experts_.size());
    for (ScoreSettings* settings : {&scoreSettings_, &scoreSettingsNow_}) {
        settings->Missing.reserve(ranges_.size());
        settings->Seeds.reserve(experts_.size());
    }
    // kept_[p] gathers, per full-run position, pointers to that expert's hits, means and
    // calibration, so later calls look up by position instead of searching a map. Hits and means
    // stay null for an expert without an entry.
    for (std::size_t p = 0; p < experts_.size(); ++p) {
        const TExpert* x = experts_[p];
        positions_[x] = static_cast<int>(p);
        if (const auto h = hits_.find(x); h != hits_.end()) kept_[p].OfHits = &h->second;
        if (const auto m = means_.find(x); m != means_.end()) kept_[p].OfMeans = &m->second;
        kept_[p].OfCalibration = &calibrations_.find(x)->second;
    }
    OpenReuse = this;
}

namespace {

// The data experts' numbers, in table order: the full run's experts in the order experts_ holds them.
std::vector<int> DataExpertNumbers() {
    std::vector<int> data;
    for (int e = 1; e <= ExpertCount; ++e)
        if (IsDataExpert(e)) data.push_back(e);
    return data;
}

}  // namespace

// For each data expert, counts its valid seed assessments per realisation bin. It also lists each
// as an (item, bin) pair, so HitsLess can later take back the hits of items gone from the table.
// Each task writes only its own element of read, and the results move into hits_ serially.
void FullRunReuse::ReadHits() {
    // As RelativeEntropyOfSeeds counts them; the experts side by side, each reading its own.
    const std::vector<int> data = DataExpertNumbers();
    std::vector<Hits> read(data.size());
    ForEachTask(static_cast<int>(data.size()), [&](int, int t) {
        const int e = data[static_cast<std::size_t>(t)];
        Hits& h = read[static_cast<std::size_t>(t)];
        for (int i = 1; i <= MaxItemCount; ++i) {
            const TAssessment* a = AssessmentAt(e, i);
            // Assessments that are absent, have no item, are invalid or are not on seed items add
            // no hit.
            if (!a || !a->Item || !a->Valid || !IsSeedItem(a->Item)) continue;
            const int bin = RealisationBin(*a, a->Item->Realisation);
            ++h.PerBin[bin];
            h.Items.emplace_back(a->Item, bin);
        }
    });
    for (std::size_t t = 0; t < data.size(); ++t) hits_[ExpertTable[data[t]].get()] = std::move(read[t]);
}

// Records the current item table and index map for TableAsNotedNow. It lists in missing_ the full
// run's seed items no longer in the table; those are every seed item of ranges_ absent now.
void FullRunReuse::NoteTable() {
    table_.assign(MaxItemCount + 1, nullptr);
    for (int i = 1; i <= MaxItemCount; ++i) table_[static_cast<std::size_t>(i)] = ItemTable[i].get();
    map_.assign(ItemIndexMap->begin(), ItemIndexMap->end());
    missing_.clear();
    // The full run's items where it had them, and nothing after: none is missing.
    bool same = true;
    for (std::size_t i = 1; i < table_.size(); ++i)
        same &= table_[i] == (i < fullItems_.size() ? fullItems_[i] : nullptr);
    if (same) return;
    std::unordered_set<const TItem*> present(table_.begin(), table_.end());
    for (const auto& [item, range] : ranges_)
        if (IsSeedItem(item) && !present.count(item)) missing_.push_back(item);
}

// Holds nest. Only the outermost one compares the tables, storing 1 or 0; -1 means not held, so
// callers compare afresh. A null reuse makes the Hold do nothing.
FullRunReuse::Hold::Hold(FullRunReuse* reuse) : reuse_(reuse) {
    if (!reuse_ || reuse_->holds_++ > 0) return;
    reuse_->tableHeld_ = reuse_->TableAsNotedNow();
    reuse_->expertsHeld_ = reuse_->ExpertsAsCheckedNow();
}

FullRunReuse::Hold::~Hold() {
    if (!reuse_ || --reuse_->holds_ > 0) return;
    reuse_->tableHeld_ = -1;
    reuse_->expertsHeld_ = -1;
}

// Inside a Hold, returns the answer frozen when the Hold began, even if the tables have changed
// since.
bool FullRunReuse::TableAsNoted() const {
    return tableHeld_ >= 0 ? tableHeld_ == 1 : TableAsNotedNow();
}

// False before NoteTable has run. Otherwise every slot and the index map must equal those noted.
bool FullRunReuse::TableAsNotedNow() const {
    if (table_.empty()) return false;
    // Asked once per expert: the whole table is compared, which needs no branch per item.
    bool same = true;
    for (int i = 1; i <= MaxItemCount; ++i) same &= table_[static_cast<std::size_t>(i)] == ItemTable[i].get();
    return same && std::equal(map_.begin(), map_.end(), ItemIndexMap->begin());
}

namespace {

// Hits per bin of h (PerBin and Items as FullRunReuse keeps them), less those on items gone.
template <class H>
void HitsLess(const H& h, const std::vector<const TItem*>& gone, int* hits) {
    for (int k = 0; k <= QuantileCount + 1; ++k) hits[k] = h.PerBin[k];
    for (const TItem* g : gone)
        for (const auto& [item, bin] : h.Items)
            if (item == g) --hits[bin];
}

}  // namespace

// Maps table number e to the expert's position in experts_. It tries e-1 first (no expert left out
// before it), then e (the expert before was left out), then the map. For full experts A, B, C with
// B left out, C is now e = 2 and is found at position 2. Returns -1 for an expert not among the
// full run's data experts.
int FullRunReuse::PositionOf(int e, const TExpert* x) const {
    const auto n = static_cast<int>(experts_.size());
    if (e >= 1 && e <= n && experts_[static_cast<std::size_t>(e) - 1] == x) return e - 1;
    if (e >= 0 && e < n && experts_[static_cast<std::size_t>(e)] == x) return e;
    const auto found = positions_.find(x);
    return found == positions_.end() ? -1 : found->second;
}

// False when the table has changed since it was noted or the expert has no kept hits. Otherwise it
// takes the kept hits less those on missing items, and recomputes the entropy only when one of
// these differs from the cached key: quantile count, seed count, rounding mode, or the hit counts
// and bin probability bits of bins 1..Q+1.
bool FullRunReuse::SeedEntropy(int e, const TExpert* x, float& I) {
    if (!TableAsNoted()) return false;
    const int p = PositionOf(e, x);
    if (p < 0 || !kept_[static_cast<std::size_t>(p)].OfHits) return false;
    Hits& h = *kept_[static_cast<std::size_t>(p)].OfHits;
    int hits[MaxQuantileCount + 2];
    HitsLess(h, missing_, hits);
    const int q = QuantileCount;
    // The rounding mode is part of the key because the same inputs can round to a different
    // entropy under another mode.
    const int rounding = std::fegetround();
    auto& known = h.Entropy;
    bool same = known.Known && known.Q == q && known.Seeds == x->SeedCount && known.Rounding == rounding;
    for (int k = 1; same && k <= q + 1; ++k)
        same = known.Hits[k] == hits[k] && known.Bins[k] == std::bit_cast<std::uint32_t>(BinProbabilities[k]);
    if (!same) {
        known.Known = true;
        known.Q = q;
        known.Seeds = x->SeedCount;
        known.Rounding = rounding;
        for (int k = 1; k <= q + 1; ++k) {
            known.Hits[k] = hits[k];
            known.Bins[k] = std::bit_cast<std::uint32_t>(BinProbabilities[k]);
        }
        known.Value = RelativeEntropyOfHits(hits, x->SeedCount);
    }
    I = known.Value;
    return true;
}

// Decides whether CheckCase may later stand in for the full check of the case. The slots are taken
// from the first expert's assessments, counted from slot 1 until the first gap. Any mismatch
// returns with checksHold_ false.
void FullRunReuse::ReadChecks() {
    // Every data expert holds the same items in the same slots with none missing in between, the
    // table holds those items, and nothing in the table is filtered; every assessment's check
    // passes and leaves the validity the full run found.
    checksHold_ = false;
    const int n = ExpertCount;
    if (n < 1 || !ExpertTable[1]) return;
    const TExpert* first = ExpertTable[1].get();
    int m = 0;
    while (m < MaxItemCount && first->Assessments[static_cast<std::size_t>(m) + 1]) ++m;
    slotItems_.assign(static_cast<std::size_t>(m) + 1, nullptr);
    for (int s = 1; s <= m; ++s) {
        const TItem* item = first->Assessments[static_cast<std::size_t>(s)]->Item;
        // A slot without an item, or an item that sits in two slots, ends the reading.
        if (!item || !slotOf_.emplace(item, s).second) return;
        slotItems_[static_cast<std::size_t>(s)] = item;
    }
    int present = 0;
    for (int i = 1; i <= MaxItemCount; ++i) {
        const TItem* item = ItemTable[i].get();
        if (!item) continue;
        // Every table item must sit in a slot and must not be filtered. With the count equal to m,
        // the table items are exactly the slots' items.
        if (!slotOf_.count(item) || (ItemsFilterEnabled && item->FilterFlag)) return;
        ++present;
    }
    if (present != m) return;
    validBySlot_.assign(static_cast<std::size_t>(m) + 1, {});
    // Every expert's assessments checked side by side; then taken in table order, up to the first
    // that does not hold.
    struct Read {
        Checked C;
        int Bad = 0;              // the slot whose check does not hold (0: none)
        std::vector<char> Valid;  // by slot, up to the bad one
    };
    std::vector<Read> read(static_cast<std::size_t>(n) + 1);
    // Each task writes only read[e], and tasks for non-data experts leave their entry untouched.
    ForEachTask(n, [&](int, int task) {
        const int e = task + 1;
        const TExpert* x = ExpertTable[e].get();
        if (!IsDataExpert(e)) return;
        Read& r = read[static_cast<std::size_t>(e)];
        Checked& c = r.C;
        c.Position = e - 1;
        r.Valid.assign(static_cast<std::size_t>(m) + 1, 0);
        for (int s = 1; s <= MaxItemCount; ++s) {
            const TAssessment* a = x->Assessments[static_cast<std::size_t>(s)].get();
            // An assessment past the first expert's last slot makes this expert fail at that slot.
            if (s > m) {
                if (a) {
                    r.Bad = s;
                    return;
                }
                continue;
            }
            bool valid = false;
            // The assessment must be in the slot the first expert uses for that item, and
            // CheckAssessment must return 0 with the same validity that was stored.
            if (!a || a->Item != slotItems_[static_cast<std::size_t>(s)] || CheckAssessment(*a, true, valid) != 0 ||
                valid != a->Valid) {
                r.Bad = s;
                return;
            }
            r.Valid[static_cast<std::size_t>(s)] = valid;
            // Valid and Assessed both count the valid assessments here. They part in CheckCase,
            // where filtered slots leave Assessed but stay valid.
            c.Valid += valid;
            c.Assessed += valid;
            c.Invalid += !valid;
            if (IsSeedItem(a->Item)) {
                ++c.SeedAnswers;
                c.Seeds += valid;
            }
        }
    });
    // Serial pass in table order. byPosition_ and validBySlot_ are filled up to the first failing
    // expert, and a non-data or filtered expert ends the pass there.
    for (int e = 1; e <= n; ++e) {
        const TExpert* x = ExpertTable[e].get();
        if (!IsDataExpert(e) || (ExpertsFilterEnabled && x->FilterFlag)) return;
        const Read& r = read[static_cast<std::size_t>(e)];
        byPosition_.push_back(x);
        // Only the slots before the failing one have their validity recorded, and at most m of
        // them.
        const int last = r.Bad > 0 ? std::min(r.Bad - 1, m) : m;
        for (int s = 1; s <= last; ++s)
            if (r.Valid[static_cast<std::size_t>(s)]) validBySlot_[static_cast<std::size_t>(s)].push_back(r.C.Position);
        if (r.Bad > 0) return;
        // Only experts whose every slot passed get a checked_ entry.
        checked_[x] = r.C;
    }
    checksHold_ = true;
}

// Does in a left-out run what CheckCaseData does, provided the experts are the full run's in the
// same order with at most one missing, and every slot item now out of the table is filtered. It
// returns false without setting code when those conditions fail. Otherwise it sets the counts, the
// item map and the expert fields, and puts in code either the number of experts with a valid
// assessment or CheckTooFewSeeds.
bool FullRunReuse::CheckCase(int& code) {
    checkedNow_ = false;
    if (!checksHold_ || ExpertCount < 1) return false;
    // CheckCaseData refuses these at once.
    for (int e = 1; e <= ExpertSlotCount; ++e)
        if (ExpertTable[e] && ExpertTable[e]->Id.empty()) return false;
    // The full run's experts in their order, one of them left out at most.
    int leftOut = -1;
    for (int e = 1; e <= ExpertCount; ++e) {
        const TExpert* x = ExpertTable[e].get();
        if (!x || x->IsDecisionMaker || (ExpertsFilterEnabled && x->FilterFlag)) return false;
        const auto found = checked_.find(x);
        if (found == checked_.end()) return false;
        // skipped is 0 before the left-out expert and 1 after it. For full A, B, C with B out: A
        // is e = 1 at position 0, so 0; C is e = 2 at position 2, so 1, and leftOut becomes 1.
        const int skipped = found->second.Position - (e - 1);
        if (skipped == 1 && leftOut < 0)
            leftOut = e - 1;
        else if (skipped != (leftOut < 0 ? 0 : 1))
            return false;
    }
    // When no expert was skipped but checked_ holds one more, the last expert is the one left out.
    if (leftOut < 0 && static_cast<std::size_t>(ExpertCount) + 1 == checked_.size()) leftOut = ExpertCount;
    if (static_cast<std::size_t>(ExpertCount) + (leftOut < 0 ? 0 : 1) != checked_.size()) return false;
    // The slots of the items out of the table, each of which must be filtered out.
    std::vector<char> inTable(slotItems_.size(), 0);
    for (int i = 1; i <= MaxItemCount; ++i) {
        const TItem* item = ItemTable[i].get();
        if (!item) continue;
        const auto found = slotOf_.find(item);
        if (found == slotOf_.end() || (ItemsFilterEnabled && item->FilterFlag)) return false;
        inTable[static_cast<std::size_t>(found->second)] = 1;
    }
    std::vector<std::size_t> out;
    for (std::size_t s = 1; s < slotItems_.size(); ++s) {
        if (inTable[s]) continue;
        // A slot whose item has left the table must hold an item that is filtered, or the kept
        // checks do not apply.
        if (!(ItemsFilterEnabled && slotItems_[s]->FilterFlag)) return false;
        out.push_back(s);
    }

    // Validity forced by the previous CheckCase is undone first, so each call starts from the full
    // run's validity.
    for (TAssessment* a : madeValid_) a->Valid = false;
    madeValid_.clear();
    // As CheckCaseData counts: a filtered assessment is valid and not counted.
    SeedAssessmentCount = 0;
    // 32767 is the starting minimum, lowered by each expert's seed count.
    MinSeedCount = 32767;
    int result = 0;
    for (int e = 1; e <= ExpertCount; ++e) {
        TExpert* x = ExpertTable[e].get();
        Checked c = checked_.find(x)->second;
        int valid = c.Valid;
        // A filtered assessment that was valid stops counting as assessed or as a seed. An invalid
        // one is made valid, as a filtered assessment is, and recorded in madeValid_ so it can be
        // undone. In both cases the seed answer count drops.
        for (const std::size_t s : out) {
            TAssessment* a = x->Assessments[s].get();
            const bool seed = IsSeedItem(a->Item);
            if (a->Valid) {
                --c.Assessed;
                if (seed) --c.Seeds;
            } else {
                --c.Invalid;
                ++valid;
                a->Valid = true;
                madeValid_.push_back(a);
            }
            if (seed) --c.SeedAnswers;
        }
        x->HasInvalid = c.Invalid > 0;
        x->AssessedCount = c.Assessed;
        x->SeedCount = c.Seeds;
        SeedAssessmentCount += c.SeedAnswers;
        MinSeedCount = std::min(MinSeedCount, x->SeedCount);
        // result counts experts with at least one valid assessment, including those just made
        // valid.
        if (valid > 0) ++result;
    }
    CheckedExpert = ExpertCount;
    ItemCount = static_cast<int>(slotItems_.size()) - 1;
    // The map BuildItemIndexMap makes; every expert holds each item where the first does.
    for (int i = 1; i <= MaxItemCount; ++i)
        ItemColumnMap[i] = ItemTable[i] ? static_cast<std::uint16_t>(slotOf_.find(ItemTable[i].get())->second) : 0;
    ItemIndexMap = &ItemColumnMap;
    SeedItemCount = 0;
    for (const auto& item : ItemTable)
        if (IsSeedItem(item.get())) ++SeedItemCount;
    // Too few seed items or seed answers replace the expert count in code.
    if (SeedItemCount <= 1 || SeedAssessmentCount < 2) result = CheckTooFewSeeds;
    code = result;
    // These records let ExpertsAsCheckedNow, CheckedMinSeedCount, NumberValidLists and
    // SlotAsChecked answer for this case.
    checkedExperts_.assign(ExpertCount, nullptr);
    for (int e = 1; e <= ExpertCount; ++e) checkedExperts_[static_cast<std::size_t>(e) - 1] = ExpertTable[e].get();
    leftOutAt_ = leftOut;
    checkedMinSeeds_ = MinSeedCount;
    filteredNow_.assign(slotItems_.size(), 0);
    for (const std::size_t s : out) filteredNow_[s] = 1;
    checkedNow_ = true;
    return true;
}

// Keeps numbered_[s] as the sorted 1-based table numbers of experts valid in slot s under the
// current left-out position. A position below it keeps number p+1, a position above keeps p, and
// the position itself is dropped. When the left-out expert moves by one, only number j changes
// owner. With was = 1 and now = 2, number 2 passes from position 2 to position 1, so each list
// gains or loses 2 only where those two positions differ in validity.
void FullRunReuse::NumberValidLists() {
    const int now = leftOutAt_;
    const int was = numberedFor_;
    if (was == now) return;
    // Leaving out the next or the one before: number j was the expert's at position from, and is
    // now the one's at position to; no other number changes hands.
    const bool step = was >= 0 && now >= 0 && std::abs(was - now) == 1;
    const int j = std::max(was, now);
    const int from = was < now ? j : j - 1;
    const int to = was < now ? j - 1 : j;
    numbered_.resize(validBySlot_.size());
    // The bit matrix is built once: bitsPerSlot_ 64-bit words per slot, with bit p set when
    // position p is valid. With 70 experts each slot takes 2 words.
    if (validBits_.empty()) {
        bitsPerSlot_ = (byPosition_.size() + 63) / 64;
        validBits_.assign(validBySlot_.size() * bitsPerSlot_, 0);
        for (std::size_t s = 1; s < validBySlot_.size(); ++s)
            for (const int p : validBySlot_[s])
                validBits_[s * bitsPerSlot_ + static_cast<std::size_t>(p) / 64] |= std::uint64_t{1} << (p % 64);
    }
    // Until every list is brought over, none is known (a failed allocation leaves them half done).
    numberedFor_ = -2;
    // Each task mends its own slot's list.
    ForEachTask(std::max(static_cast<int>(validBySlot_.size()) - 1, 0), [&](int, int task) {
        const auto s = static_cast<std::size_t>(task) + 1;
        const std::vector<int>& positions = validBySlot_[s];
        std::vector<int>& list = numbered_[s];
        if (step) {
            const bool had = ValidAt(s, from);
            const bool has = ValidAt(s, to);
            // Each list is sorted, so lower_bound finds where j goes or where it sits.
            if (had == has) return;
            const auto at = std::lower_bound(list.begin(), list.end(), j);
            if (has)
                list.insert(at, j);
            else
                list.erase(at);
            return;
        }
        list.clear();
        for (const int p : positions)
            if (now < 0 || p < now)
                list.push_back(p + 1);
            else if (p > now)
                list.push_back(p);
    });
    numberedFor_ = now;
}

// Turns 1-based current expert numbers into a mask of full-run positions, using the left-out
// position the lists were last numbered for. Positions outside the full run are ignored.
std::vector<std::uint64_t> FullRunReuse::PlacesOf(const std::vector<int>& experts) const {
    std::vector<std::uint64_t> places(bitsPerSlot_, 0);
    const int leftOut = numberedFor_;
    for (const int e : experts) {
        const int p = leftOut < 0 || e - 1 < leftOut ? e - 1 : e;
        if (p >= 0 && static_cast<std::size_t>(p) < byPosition_.size())
            places[static_cast<std::size_t>(p) / 64] |= std::uint64_t{1} << (p % 64);
    }
    return places;
}

// True when any expert in places has a valid assessment in slot s, found by ANDing the words of
// the slot's row.
bool FullRunReuse::AnyValidAt(int s, const std::vector<std::uint64_t>& places) const {
    const std::uint64_t* bits = validBits_.data() + static_cast<std::size_t>(s) * bitsPerSlot_;
    std::uint64_t any = 0;
    for (std::size_t w = 0; w < bitsPerSlot_; ++w) any |= bits[w] & places[w];
    return any != 0;
}

// Positions outside the full run read as not valid.
bool FullRunReuse::ValidAt(std::size_t s, int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= byPosition_.size()) return false;
    const auto p = static_cast<std::size_t>(position);
    return (validBits_[s * bitsPerSlot_ + p / 64] >> (p % 64)) & 1;
}

bool FullRunReuse::ExpertsAsChecked() const {
    return expertsHeld_ >= 0 ? expertsHeld_ == 1 : ExpertsAsCheckedNow();
}

// False until CheckCase has succeeded, and whenever the expert count or any table entry differs
// from the experts it checked.
bool FullRunReuse::ExpertsAsCheckedNow() const {
    if (!checkedNow_ || static_cast<std::size_t>(ExpertCount) != checkedExperts_.size()) return false;
    // Asked once per item: the whole table is compared, which needs no branch per expert.
    bool same = true;
    for (int e = 1; e <= ExpertCount; ++e)
        same &= ExpertTable[e].get() == checkedExperts_[static_cast<std::size_t>(e) - 1];
    return same;
}

bool FullRunReuse::CheckedMinSeedCount(int& min) const {
    if (!ExpertsAsChecked()) return false;
    min = checkedMinSeeds_;
    return true;
}

// False for slots outside the range and for slots CheckCase found filtered out. Before any
// CheckCase, filteredNow_ is empty, so every slot is false.
bool FullRunReuse::SlotAsChecked(int s) const {
    return s >= 1 && static_cast<std::size_t>(s) < filteredNow_.size() && !filteredNow_[static_cast<std::size_t>(s)];
}

// For each data expert, keeps exact sums of information over all its assessments and over its seed
// assessments. Per slot and position, at index slot*places+p, it keeps the information and its
// kind (1 plain, 2 seed, 0 none), so MeansOf can remove or replace single terms. slotAssessments_
// keeps the assessment pointers in the same layout for ReadRows, and fullMap_ keeps the index map
// as it then was.
void FullRunReuse::ReadMeans() {
    // As MeanInformationOf sums them for a data expert; the experts side by side, each writing its
    // own place of the slots.
    fullMap_.assign(ItemIndexMap->begin(), ItemIndexMap->end());
    const std::size_t places = experts_.size();
    slotInformation_.assign((static_cast<std::size_t>(MaxItemCount) + 1) * places, SlotInformation{});
    const std::vector<int> data = DataExpertNumbers();
    std::vector<Means> read(data.size());
    slotAssessments_.assign(slotInformation_.size(), nullptr);
    ForEachTask(static_cast<int>(data.size()), [&](int, int task) {
        const auto p = static_cast<std::size_t>(task);
        const int e = data[p];
        Means& m = read[p];
        const TExpert* x = ExpertTable[e].get();
        // Assessments are indexed by slot from 1 to MaxItemCount, and every slot of the expert is
        // recorded, even empty ones.
        for (std::size_t s = 1; s <= MaxItemCount; ++s) slotAssessments_[s * places + p] = x->Assessments[s].get();
        for (int i = 1; i <= MaxItemCount; ++i) {
            const TAssessment* a = AssessmentAt(e, i);
            if (!a || !a->Item) continue;
            // The slot an item's information goes to is the one the index map gives it.
            const auto s = static_cast<std::size_t>((*ItemIndexMap)[i]);
            slotInformation_[s * places + p] = {a->Information, static_cast<char>(IsSeedItem(a->Item) ? 2 : 1)};
            m.All.Add(a->Information);
            if (IsSeedItem(a->Item)) m.Seed.Add(a->Information);
        }
        m.Finite = AnswerScoresFinite(*ExpertTable[e]);
    });
    for (std::size_t p = 0; p < data.size(); ++p) means_[ExpertTable[data[p]].get()] = read[p];
}

// Finds the slots the full-run map reached that the current map does not (goneSlots_), and the
// slots of the recomputed items that the current map reaches (newSlots_, sorted and without
// repeats). slotsHold_ stays false when a map reaches one slot twice or the current map reaches a
// slot the full map did not.
void FullRunReuse::NoteSlots(const std::vector<int>& computed) {
    // The slots each map reaches, once each; a map that reaches a slot twice or one the full map
    // does not leaves the sums to be formed anew.
    goneSlots_.clear();
    newSlots_.clear();
    slotsHold_ = false;
    std::vector<char> full(MaxItemCount + 1, 0), now(MaxItemCount + 1, 0);
    // The lambda marks each slot a map reaches, skipping entries outside 1..MaxItemCount, and
    // returns false on a repeat.
    auto reached = [](const std::vector<std::uint16_t>& map, std::vector<char>& slots) {
        for (int i = 1; i <= MaxItemCount; ++i) {
            const int s = map[static_cast<std::size_t>(i)];
            if (s < 1 || s > MaxItemCount) continue;
            if (slots[static_cast<std::size_t>(s)]) return false;
            slots[static_cast<std::size_t>(s)] = 1;
        }
        return true;
    };
    if (!reached(fullMap_, full) || !reached(map_, now)) return;
    for (int s = 1; s <= MaxItemCount; ++s) {
        if (now[static_cast<std::size_t>(s)] && !full[static_cast<std::size_t>(s)]) return;
        if (full[static_cast<std::size_t>(s)] && !now[static_cast<std::size_t>(s)]) goneSlots_.push_back(s);
    }
    for (const int i : computed) {
        const int s = (*ItemIndexMap)[i];
        if (s >= 1 && s <= MaxItemCount && now[static_cast<std::size_t>(s)]) newSlots_.push_back(s);
    }
    std::sort(newSlots_.begin(), newSlots_.end());
    newSlots_.erase(std::unique(newSlots_.begin(), newSlots_.end()), newSlots_.end());
    slotsHold_ = true;
}

// Starts from the full run's exact sums for the expert, takes out the information of gone slots,
// and swaps the old value of each new slot for the one just computed. False when a kept record
// does not apply or a sum is no longer exact. The means divide by the expert's current counts, and
// a count of 0 leaves that mean as value-initialised.
bool FullRunReuse::MeansOf(int e, const TExpert* x, InformationMeans& means) const {
    if (!slotsHold_ || !TableAsNoted()) return false;
    const int p = PositionOf(e, x);
    if (p < 0 || !kept_[static_cast<std::size_t>(p)].OfMeans) return false;
    const Means& m = *kept_[static_cast<std::size_t>(p)].OfMeans;
    const std::size_t places = experts_.size();
    auto at = [&](int s) -> const SlotInformation& {
        return slotInformation_[static_cast<std::size_t>(s) * places + static_cast<std::size_t>(p)];
    };
    ExactSum all = m.All, seed = m.Seed;
    for (const int s : goneSlots_) {
        const SlotInformation& was = at(s);
        if (!was.Kind) continue;
        all.Remove(was.Information);
        if (was.Kind == 2) seed.Remove(was.Information);
    }
    for (std::size_t k = 0; k < newSlots_.size(); ++k) {
        const int s = newSlots_[k];
        const char kind = at(s).Kind;
        if (!kind) continue;
        const float was = at(s).Information;
        // k is the index into newSlots_, which NewInformation uses to find the row computed for
        // that slot.
        const float now = NewInformation(k, p, x);
        all.Remove(was);
        all.Add(now);
        if (kind == 2) {
            seed.Remove(was);
            seed.Add(now);
        }
    }
    if (!all.Exact() || !seed.Exact()) return false;
    means = {};
    if (x->SeedCount != 0) means.Seed = static_cast<float>(seed.Total() / x->SeedCount);
    if (x->AssessedCount != 0) means.All = static_cast<float>(all.Total() / x->AssessedCount);
    return true;
}

// True only when the full run's answers for this expert were finite and every assessment in a
// recomputed slot is finite. When the last ComputeInformation succeeded, this is taken as given
// without looking.
bool FullRunReuse::AnswersFinite(int e, const TExpert& x) const {
    // Item weights are weighed anew on every assessment.
    if (WeightType == ItemWeighting || !slotsHold_ || !TableAsNoted()) return false;
    const int p = PositionOf(e, &x);
    if (p < 0 || !kept_[static_cast<std::size_t>(p)].OfMeans || !kept_[static_cast<std::size_t>(p)].OfMeans->Finite)
        return false;
    // Every assessment of the slots computed anew was written finite, or the computation failed.
    if (computedFinite_) return true;
    for (const int s : newSlots_) {
        const TAssessment* a = x.Assessments[static_cast<std::size_t>(s)].get();
        if (a && a->Item && !std::isfinite(a->Information)) return false;
    }
    return true;
}

// Takes the freshly computed value from the row buffer when rows hold and the slot has a row. The
// left-out expert has no column in the rows, so it, like a slot without a row, reads its
// assessment directly.
float FullRunReuse::NewInformation(std::size_t k, int p, const TExpert* x) const {
    const int s = newSlots_[k];
    const int r = rowsHold_ ? newRows_[k] : -1;
    if (r < 0 || p == rowLeftOut_) return x->Assessments[static_cast<std::size_t>(s)]->Information;
    // The experts before the one left out sit one place further up in the row.
    const int at = rowLeftOut_ >= 0 && p > rowLeftOut_ ? p - 1 : p;
    // With rowLeftOut_ 1, position 3 reads column 2 and position 0 reads column 0.
    return rowInformation_[static_cast<std::size_t>(r) * static_cast<std::size_t>(rowExperts_) +
                           static_cast<std::size_t>(at)];
}

// Lays out, for each item to compute, a row of assessment pointers in current expert order, copied
// from slotAssessments_ with the left-out position dropped. newRows_[k] gives the row of
// newSlots_[k], or -1. False when the table's experts are not the full run's data experts in order
// with at most one missing, or when an item maps outside the slots or two items share one.
bool FullRunReuse::ReadRows(const std::vector<int>& items) {
    rowsHold_ = false;
    if (slotAssessments_.empty()) return false;
    // The experts in the table: the full run's in its order, one of them left out at most.
    const int n = ExpertCount;
    const std::size_t places = experts_.size();
    std::size_t p = 0;
    int leftOut = -1;
    for (int e = 1; e <= n; ++e) {
        const TExpert* x = ExpertTable[e].get();
        if (p < places && experts_[p] == x) {
            ++p;
        } else if (leftOut < 0 && p + 1 < places && experts_[p + 1] == x) {
            leftOut = static_cast<int>(p);
            p += 2;
        } else {
            return false;
        }
    }
    // All earlier experts matched, so the last full-run expert is the one left out.
    if (leftOut < 0 && p + 1 == places) leftOut = static_cast<int>(p++);
    if (p != places) return false;
    // Each item in a slot of its own.
    rowSlots_.clear();
    for (const int i : items) {
        const int s = (*ItemIndexMap)[i];
        if (s < 1 || s > MaxItemCount) return false;
        rowSlots_.push_back(s);
    }
    std::vector<int> sorted = rowSlots_;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
    // Rows are ExpertCount wide: the full run's width, or one less with an expert left out.
    const auto row = static_cast<std::size_t>(n);
    rows_.resize(rowSlots_.size() * row);
    rowInformation_.resize(rowSlots_.size() * row);
    for (std::size_t r = 0; r < rowSlots_.size(); ++r) {
        // slotAssessments_ is slot-major, so a slot's pointers for all positions lie next to each
        // other.
        TAssessment* const* full = slotAssessments_.data() + static_cast<std::size_t>(rowSlots_[r]) * places;
        TAssessment** to = rows_.data() + r * row;
        if (leftOut < 0) {
            std::copy(full, full + places, to);
        } else {
            to = std::copy(full, full + leftOut, to);
            std::copy(full + leftOut + 1, full + places, to);
        }
    }
    newRows_.assign(newSlots_.size(), -1);
    for (std::size_t k = 0; k < newSlots_.size(); ++k)
        if (const auto found = std::find(rowSlots_.begin(), rowSlots_.end(), newSlots_[k]); found != rowSlots_.end())
            newRows_[k] = static_cast<int>(found - rowSlots_.begin());
    rowExperts_ = n;
    rowLeftOut_ = leftOut;
    return true;
}

// Fills experts_ with the data experts in table order. Per item, it keeps the lowest first value
// and the highest last value, the expert who alone gave each, and the extreme among the other
// experts, so SpanOf can answer with any one expert left out. Items whose values include a
// non-finite value or a zero are not stored.
void FullRunReuse::ReadSpans() {
    for (int e = 1; e <= ExpertCount; ++e)
        if (IsDataExpert(e)) experts_.push_back(ExpertTable[e].get());
    int items = 0;
    while (items < MaxItemCount && ItemTable[items + 1]) ++items;
    std::vector<Span> spans(static_cast<std::size_t>(items) + 1);
    std::vector<char> known(static_cast<std::size_t>(items) + 1, 0);
    ForEachTask(items, [&](int, int task) {
        const int i = task + 1;
        Span& s = spans[static_cast<std::size_t>(i)];
        // As ComputeIntrinsicRange scans them; values that compare equal with other bits (zeros)
        // or not at all (NaN) would make the result hang on the order, so those items are left out.
        int lowCount = 0, highCount = 0;
        s.LowOfOthers = HUGE_VALF;
        s.HighOfOthers = -HUGE_VALF;
        bool orderFree = true;
        ScanSpan(i, [&](int e, float first, float last) {
            // A non-finite or zero value marks the item as left out of spans_.
            if (!std::isfinite(first) || !std::isfinite(last) || first == 0 || last == 0) return orderFree = false;
            const TExpert* x = ExpertTable[e].get();
            if (s.Count == 0 || first < s.Low) {
                // A new lowest value pushes the old one into LowOfOthers. With firsts 5 by A, 3 by
                // B and 4 by C, Low ends as 3 by B and LowOfOthers as min(5, 4) = 4, which is the
                // low once B is left out.
                if (s.Count > 0) s.LowOfOthers = s.Low;
                s.Low = first;
                s.LowBy = x;
                lowCount = 1;
            } else {
                // A tie with the current low still leaves the low with another expert. lowCount
                // records the tie, so LowBy is cleared afterwards.
                if (first == s.Low) ++lowCount;
                s.LowOfOthers = std::min(s.LowOfOthers, first);
            }
            if (s.Count == 0 || last > s.High) {
                if (s.Count > 0) s.HighOfOthers = s.High;
                s.High = last;
                s.HighBy = x;
                highCount = 1;
            } else {
                if (last == s.High) ++highCount;
                s.HighOfOthers = std::max(s.HighOfOthers, last);
            }
            ++s.Count;
            return true;
        });
        if (!orderFree) return;
        if (lowCount > 1) s.LowBy = nullptr;
        if (highCount > 1) s.HighBy = nullptr;
        known[static_cast<std::size_t>(i)] = 1;
    });
    for (int i = 1; i <= items; ++i)
        if (known[static_cast<std::size_t>(i)]) spans_[ItemTable[i].get()] = spans[static_cast<std::size_t>(i)];
}

// Sets leftOut_ to the one full-run data expert absent from the table, or null when none is. False
// when the data experts differ from the full run's in any other way. With full A, B, C and table
// A, C, leftOut_ is B.
bool FullRunReuse::SpansHold() {
    // The data experts in table order: the full run's, at most one of them missing.
    leftOut_ = nullptr;
    const std::size_t n = experts_.size();
    std::size_t t = 0;
    for (int e = 1; e <= ExpertCount; ++e) {
        if (!IsDataExpert(e)) continue;
        const TExpert* x = ExpertTable[e].get();
        if (t < n && experts_[t] == x) {
            ++t;
        } else if (!leftOut_ && t + 1 < n && experts_[t + 1] == x) {
            leftOut_ = experts_[t];
            t += 2;
        } else {
            return false;
        }
    }
    if (!leftOut_ && t + 1 == n) leftOut_ = experts_[t++];
    return t == n;
}

// False for items without a kept span. Otherwise it gives the span the item has without leftOut_:
// an end that expert alone held falls back to the others' extreme.
bool FullRunReuse::SpanOf(const TItem* item, bool& assessed, float& low, float& high) const {
    const auto found = spans_.find(item);
    if (found == spans_.end()) return false;
    const Span& s = found->second;
    // The one expert left out takes its assessment with it; with two or more at the same end,
    // the others keep that end.
    const bool lowGoes = leftOut_ && s.LowBy == leftOut_;
    const bool highGoes = leftOut_ && s.HighBy == leftOut_;
    // The left-out expert gave the only answer, so no assessment is left.
    if (s.Count == 1 && (lowGoes || highGoes)) {
        assessed = false;
        return true;
    }
    // Whether the expert left out answered validly is not known here when it is at neither end,
    // which then does not matter; with a single answer it is at both.
    assessed = s.Count > 0;
    low = lowGoes ? s.LowOfOthers : s.Low;
    high = highGoes ? s.HighOfOthers : s.High;
    return true;
}

// Two-entry cache per item index over WidenedRange. The key is every input, compared by bits, plus
// the rounding mode, and the most recent entry is at [0]. Indexes outside 1..MaxItemCount are
// computed without caching.
int FullRunReuse::WidenedRangeOf(int i, const TItem* item, bool assessed, float low, float high, float& L, float& U,
                                 float& lo, float& hi, float overshoot) {
    Widened now;
    now.Item = item;
    now.Assessed = assessed;
    now.LogRange = LogIntrinsicRange;
    now.HasRealisation = item->HasRealisation;
    now.Rounding = std::fegetround();
    // Without an assessment the span's ends are not read.
    now.Low = assessed ? std::bit_cast<std::uint32_t>(low) : 0;
    now.High = assessed ? std::bit_cast<std::uint32_t>(high) : 0;
    now.Overshoot = std::bit_cast<std::uint32_t>(overshoot);
    now.Realisation = std::bit_cast<std::uint32_t>(item->Realisation);
    auto same = [&now](const Widened& w) {
        return w.Item == now.Item && w.Assessed == now.Assessed && w.LogRange == now.LogRange &&
               w.HasRealisation == now.HasRealisation && w.Rounding == now.Rounding && w.Low == now.Low &&
               w.High == now.High && w.Overshoot == now.Overshoot && w.Realisation == now.Realisation;
    };
    if (i < 1 || i > MaxItemCount) return WidenedRange(item, assessed, low, high, L, U, lo, hi, overshoot);
    Widened* known = &widened_[static_cast<std::size_t>(i) * 2];
    // A hit on the older entry moves it to the front, so inputs that alternate between two runs
    // both stay cached.
    if (same(known[1])) std::swap(known[0], known[1]);
    if (!same(known[0])) {
        const int code = WidenedRange(item, assessed, low, high, now.L, now.U, now.Lo, now.Hi, overshoot);
        // A failed range leaves the bounds as they were, which is not remembered.
        if (code != RunOk) return code;
        // A new result pushes the previous front entry into [1] and drops the one there.
        known[1] = known[0];
        known[0] = now;
    }
    L = known[0].L;
    U = known[0].U;
    lo = known[0].Lo;
    hi = known[0].Hi;
    return RunOk;
}

// Records the current scores by full-run position, with NaN for positions absent now. The record
// is unusable when an expert has no position or a score is NaN or negative. With a kept list, it
// finds the places whose score changed by bits and mends the kept sorted list by taking out the
// old scores and inserting the new, then keeps the result.
bool FullRunReuse::SortedScores(const std::vector<float>& all, std::vector<float>& sorted) {
    scoresAsked_.assign(experts_.size(), NAN);
    bool usable = true;
    for (int e = 1; e <= ExpertCount && usable; ++e) {
        if (!IsDataExpert(e)) continue;
        const int p = PositionOf(e, ExpertTable[e].get());
        const float score = all[static_cast<std::size_t>(e)];
        usable = p >= 0 && !std::isnan(score) && !std::signbit(score);
        if (usable) scoresAsked_[static_cast<std::size_t>(p)] = score;
    }
    if (!usable) scoresAsked_.clear();
    if (!usable || !scoresKnown_) return false;
    // The scores that went and those that came, each place's compared as bits.
    std::vector<float> gone, come;
    for (std::size_t p = 0; p < scoresAsked_.size(); ++p) {
        const float was = scoresKept_[p], now = scoresAsked_[p];
        if (std::bit_cast<std::uint32_t>(was) == std::bit_cast<std::uint32_t>(now)) continue;
        if (!std::isnan(was)) gone.push_back(was);
        if (!std::isnan(now)) come.push_back(now);
        // More than 8 scores removed and added together is left to a full sort.
        if (gone.size() + come.size() > 8) return false;
    }
    sorted = sortedKept_;
    for (const float g : gone) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), g);
        // An old score not found exactly in the kept list means the list cannot be mended.
        if (at == sorted.end() || *at != g) return false;
        sorted.erase(at);
    }
    for (const float c : come) sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), c), c);
    KeepSortedScores(sorted);
    return true;
}

// Scores count as known only when SortedScores recorded usable ones, or there are no experts. The
// settings saved with them are what ScoresAsKept later compares.
void FullRunReuse::KeepSortedScores(const std::vector<float>& sorted) {
    scoresKnown_ = !scoresAsked_.empty() || experts_.empty();
    if (!scoresKnown_) return;
    scoresKept_ = scoresAsked_;
    sortedKept_ = sorted;
    ScoreSettingsNow(scoreSettings_);
}

// Gathers what the kept scores depend on: calibration options, the missing seed items, and the
// seed count per position, with -1 where that position's expert is absent now. Unusable when the
// table has changed since it was noted, the quantile count is outside 0..MaxQuantileCount, or any
// full-run expert lacks kept hits.
void FullRunReuse::ScoreSettingsNow(ScoreSettings& now) const {
    // The scores of the full run's experts are found from their kept hits (SeedEntropy), less
    // those of the seed items missing from the table as noted.
    now.Usable = TableAsNotedNow() && QuantileCount >= 0 && QuantileCount <= MaxQuantileCount;
    for (const Kept& k : kept_) now.Usable = now.Usable && k.OfHits;
    if (!now.Usable) return;
    now.Options = CalibrationOptions::Now();
    now.Missing.assign(missing_.begin(), missing_.end());
    now.Seeds.assign(experts_.size(), -1);
    for (int e = 1; e <= ExpertCount; ++e) {
        if (!IsDataExpert(e)) continue;
        const TExpert* x = ExpertTable[e].get();
        const int p = PositionOf(e, x);
        if (p < 0) {
            now.Usable = false;
            return;
        }
        now.Seeds[static_cast<std::size_t>(p)] = x->SeedCount;
    }
}

// Fills all from the kept scores when the settings still match. Experts whose kept score is NaN,
// because they were absent when the scores were kept, are scored anew, at most 4 of them.
// ScoreSettingsNow being usable means every data expert here has a position, so p is never -1.
bool FullRunReuse::ScoresAsKept(std::vector<float>& all) {
    if (!scoresKnown_ || !scoreSettings_.Usable) return false;
    ScoreSettings& now = scoreSettingsNow_;
    ScoreSettingsNow(now);
    if (!now.Usable) return false;
    // The experts there now and not then: their seed counts are not compared, and they are asked.
    std::vector<int> asked;
    for (int e = 1; e <= ExpertCount; ++e) {
        if (!IsDataExpert(e)) continue;
        const auto p = static_cast<std::size_t>(PositionOf(e, ExpertTable[e].get()));
        if (std::isnan(scoresKept_[p])) {
            asked.push_back(e);
            now.Seeds[p] = scoreSettings_.Seeds[p];
        }
        all[static_cast<std::size_t>(e)] = scoresKept_[p];
    }
    // Those there then and gone now are not compared either.
    for (std::size_t p = 0; p < now.Seeds.size(); ++p)
        if (now.Seeds[p] < 0) now.Seeds[p] = scoreSettings_.Seeds[p];
    if (!(now == scoreSettings_) || asked.size() > 4) return false;
    for (const int e : asked) {
        float I = 0;
        RelativeEntropyOfSeeds(e, I);
        all[static_cast<std::size_t>(e)] = CalibrationOfEntropy(e, I);
    }
    return true;
}

// Made on first use and kept for the life of this instance.
KnownDiscrepancies& FullRunReuse::Discrepancies() {
    if (!discrepancies_) discrepancies_ = std::make_unique<KnownDiscrepancies>();
    return *discrepancies_;
}

// Restores the information and end values that were overwritten, undoes the validity CheckCase
// forced, and puts back the outer instance as the open one. A pending weights file goes to the
// outer instance when there is one; otherwise it is written here, and any exception from the write
// is swallowed.
FullRunReuse::~FullRunReuse() {
    PutBack();
    for (TAssessment* a : madeValid_) a->Valid = false;
    OpenReuse = outer_;
    if (!weightsFileDue_) return;
    if (outer_) {
        outer_->KeepWeightsFile(std::move(weightsFile_));
        return;
    }
    try {
        WriteWeightsFile(weightsFile_);
    } catch (...) {
        // As a failed write: the file is only a record of the weights.
    }
}

// A later file replaces an earlier one; the count still rises with each.
void FullRunReuse::KeepWeightsFile(std::vector<std::pair<int, float>> lines) {
    weightsFile_ = std::move(lines);
    weightsFileDue_ = true;
    ++weightsFilesKept_;
}

// Caches the calibration per position, keyed by the statistic's bits, the quantile count,
// ExactChiSquare and the rounding mode. An expert without a position is computed each time.
float FullRunReuse::CalibrationOf(int e, const TExpert* x, float I) {
    // As CalibrationOfEntropy forms it.
    const float stat = CalibrationStatistic(UseMinSeedCount ? MinSeedCount : x->SeedCount, I);
    const int p = PositionOf(e, x);
    if (p < 0) return CalibrationFromStatistic(QuantileCount, stat);
    Calibration& known = *kept_[static_cast<std::size_t>(p)].OfCalibration;
    const Calibration now{true, std::bit_cast<std::uint32_t>(stat), QuantileCount, ExactChiSquare, std::fegetround()};
    if (!known.Known || known.Statistic != now.Statistic || known.Df != now.Df || known.Exact != now.Exact ||
        known.Rounding != now.Rounding) {
        known = now;
        known.Value = CalibrationFromStatistic(QuantileCount, stat);
    }
    return known.Value;
}

FullRunReuse* FullRunReuse::Open() {
    return OpenReuse;
}

bool FullRunReuse::FullRunExpert(int e, const TExpert* x) const {
    return x && e >= 1 && e <= ExpertCount && e <= MaxExpertCount && PositionOf(e, x) >= 0;
}

ScreenPoints& FullRunReuse::Screening() {
    if (!screening_) screening_ = std::make_unique<ScreenPoints>();
    return *screening_;
}

// Returns the full run's range of the item as floats from the kept bits, or false for items the
// full run did not have.
bool FullRunReuse::FullRange(const TItem* item, float& low, float& high) const {
    const auto found = ranges_.find(item);
    if (found == ranges_.end()) return false;
    low = std::bit_cast<float>(found->second.Low);
    high = std::bit_cast<float>(found->second.High);
    return true;
}

// The store is made on first use.
PoolLayoutStore& FullRunReuse::Layouts() {
    // Nothing edits the answers while the left-out runs go on.
    if (!layouts_) layouts_ = std::make_unique<PoolLayoutStore>(true);
    return *layouts_;
}

// Writes back the information and the two end values each kept entry recorded. The upper end is
// indexed with QuantileCount as it is now, which is the index keep used as long as QuantileCount
// has not changed. Rows and finiteness are marked unknown, since the computed values are gone.
void FullRunReuse::PutBack() {
    const int q = QuantileCount;
    rowsHold_ = false;
    computedFinite_ = false;
    for (std::size_t t = 0; t < saved_.size(); ++t) {
        // Each assessment lies elsewhere in memory: one further on is fetched ahead.
        if (t + 16 < saved_.size()) {
            // A GCC and Clang builtin; the 1 asks for the line to be fetched for writing.
            __builtin_prefetch(saved_[t + 16].Assessment, 1);
            __builtin_prefetch(&saved_[t + 16].Assessment->Information, 1);
        }
        const Saved& s = saved_[t];
        s.Assessment->Information = s.Information;
        s.Assessment->Values[0] = s.Low;
        s.Assessment->Values[q + 1] = s.High;
    }
    saved_.clear();
}

// Order matters. PutBack restores the full run's values before anything is read, NoteTable and
// NoteSlots describe the current table, and then either rows or items are computed. Only slots
// whose item's range differs from the full run's, by bits, are computed. What each task overwrote
// is appended to saved_ for the next PutBack.
int FullRunReuse::ComputeInformation() {
    PutBack();
    NoteTable();
    computed_ = 0;
    // The slots whose item is not the one with the full run's range; a slot without an item is
    // computed when the map still leads to assessments there.
    std::vector<int> slots;
    for (int i = 1; i <= MaxItemCount; ++i) {
        const TItem* item = ItemTable[i].get();
        if (!item) {
            // An empty table slot is still computed when the index map leads there, since
            // assessments may remain in that slot.
            if ((*ItemIndexMap)[i] != 0) slots.push_back(i);
            continue;
        }
        const auto at = static_cast<std::size_t>(i);
        const Range* full = nullptr;
        // The same item at the same index is found without a map search; an item that moved is
        // found through ranges_.
        if (at < fullItems_.size() && fullItems_[at] == item) {
            full = &fullRanges_[at];
        } else if (const auto found = ranges_.find(item); found != ranges_.end()) {
            full = &found->second;
        }
        if (!full || full->Low != std::bit_cast<std::uint32_t>(item->IntrinsicLow) ||
            full->High != std::bit_cast<std::uint32_t>(item->IntrinsicHigh))
            slots.push_back(i);
    }
    computed_ = static_cast<int>(slots.size());
    NoteSlots(slots);
    const int q = QuantileCount;
    // Each slot's task keeps what it overwrites in its own list, made large enough beforehand
    // that keeping allocates nothing on the tasks' threads.
    if (keptLists_.size() < slots.size()) keptLists_.resize(slots.size());
    for (std::size_t t = 0; t < slots.size(); ++t) {
        keptLists_[t].clear();
        keptLists_[t].reserve(static_cast<std::size_t>(std::max(ExpertCount, 0)));
    }
    const auto keep = [this, q](int task, TAssessment& a) {
        keptLists_[static_cast<std::size_t>(task)].push_back({&a, a.Information, a.Values[0], a.Values[q + 1]});
    };
    computedFinite_ = false;
    int code = RunOk;
    if (ReadRows(slots)) {
        const auto row = static_cast<std::size_t>(rowExperts_);
        std::vector<TAssessment* const*> rows;
        std::vector<float*> now;
        std::vector<KeptTerms> terms;
        std::vector<int> taken;
        // Terms whose run went by (another process took it) are dropped.
        for (std::size_t t = 0; termBytes_ > 0 && t < slotTerms_.size(); ++t)
            if (slotTerms_[t] && slotTerms_[t]->Due < rowLeftOut_) DropTerms(static_cast<int>(t));
        for (std::size_t r = 0; r < rowSlots_.size(); ++r) {
            rows.push_back(rows_.data() + r * row);
            now.push_back(rowInformation_.data() + r * row);
            bool was = false;
            // A buffer taken from an earlier run is used once more here and dropped after the
            // computation.
            terms.push_back(TermsOf(rowSlots_[r], ItemTable[slots[r]].get(), was));
            if (was) taken.push_back(rowSlots_[r]);
        }
        code = ComputeInformationOfRows(slots, rows, now, keep, &terms);
        // rowsHold_ is set only on success, so after a failure NewInformation reads the
        // assessments instead of the rows.
        rowsHold_ = code == RunOk;
        for (const int s : taken) DropTerms(s);
    } else {
        code = ComputeInformationOfItems(slots, keep);
    }
    computedFinite_ = code == RunOk;
    // The per-slot lists are joined serially after the tasks, in slot order.
    for (std::size_t t = 0; t < slots.size(); ++t)
        saved_.insert(saved_.end(), keptLists_[t].begin(), keptLists_[t].end());
    return code;
}

bool FullRunReuse::SlotTerms::operator==(const SlotTerms& o) const {
    return Item == o.Item && IsLog == o.IsLog && Plain == o.Plain && Q == o.Q && Rounding == o.Rounding &&
           std::equal(Bins, Bins + Q + 2, o.Bins);
}

// Returns the kept terms buffer of slot s when its key (item, log scale, nudging, quantile count,
// rounding, bin bits) matches, setting taken. Otherwise it drops the old buffer and may make a
// zeroed one for a later run. With LowBy at position 2, HighBy at 5 and rowLeftOut_ 2, Due is 5,
// so the buffer is kept for the run that leaves out 5. An empty result means no terms are kept.
KeptTerms FullRunReuse::TermsOf(int s, const TItem* item, bool& taken) {
    taken = false;
    if (!item || s < 1 || s > MaxItemCount) return {};
    slotTerms_.resize(MaxItemCount + 1);
    SlotTerms now;
    now.Item = item;
    now.IsLog = IsLogItem(item);
    now.Plain = NudgingOff();
    now.Q = QuantileCount;
    now.Rounding = std::fegetround();
    for (int k = 1; k <= now.Q + 1; ++k) now.Bins[k] = std::bit_cast<std::uint32_t>(BinProbabilities[k]);
    std::unique_ptr<SlotTerms>& kept = slotTerms_[static_cast<std::size_t>(s)];
    if (kept && *kept == now) {
        taken = true;
        return {kept->Places.data(), rowLeftOut_};
    }
    DropTerms(s);
    // Only where another expert alone at the other end is still to be left out (a process takes
    // its left-out runs in the experts' order), and within a bound on the memory the terms take.
    const auto span = spans_.find(item);
    if (span == spans_.end() || rowLeftOut_ < 0) return {};
    auto place = [this](const TExpert* x) {
        const auto found = x ? positions_.find(x) : positions_.end();
        return found == positions_.end() ? -1 : found->second;
    };
    const int low = place(span->second.LowBy), high = place(span->second.HighBy);
    // When the left-out expert holds neither end, Due is -1 and no buffer is made.
    now.Due = rowLeftOut_ == low ? high : rowLeftOut_ == high ? low : -1;
    const std::size_t bytes = experts_.size() * KeptTerms::PlaceBytes(now.Q);
    if (now.Due <= rowLeftOut_ || termBytes_ + bytes > KeptTermsBytes) return {};
    kept = std::make_unique<SlotTerms>(now);
    kept->Places.assign(bytes, 0);
    termBytes_ += bytes;
    return {kept->Places.data(), rowLeftOut_};
}

// Frees the buffer of slot s and takes its bytes off the running total; a slot without one is left
// as is.
void FullRunReuse::DropTerms(int s) {
    std::unique_ptr<SlotTerms>& kept = slotTerms_[static_cast<std::size_t>(s)];
    if (!kept) return;
    termBytes_ -= kept->Places.size();
    kept.reset();
}

}  // namespace halvorine
