#include "engine/dm_optimisation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "common/core/text.h"
#include "engine/calibration.h"
#include "engine/decision_maker.h"
#include "engine/dm_screening.h"
#include "engine/exact_sum.h"
#include "engine/globals.h"
#include "engine/pooling.h"
#include "engine/run_codes.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "engine/weights.h"
#include "engine/worker_pool.h"

namespace halvorine {

namespace {

LevelSearchReport Report;
LevelSearch Search = LevelSearch::Screened;

void Weigh(int& code, const ExpertScores& scores, std::vector<float>* fileWeights) {
    if (WeightType == ItemWeighting)
        ComputeItemWeights(code, scores);
    else
        ComputeGlobalWeights(code, scores, fileWeights);
}

// Every assessment of the decision maker still names its item (copying an expert who lacks one
// clears it), so that recounting the decision maker gives what the bounds assume.
bool DecisionMakerItemsIntact() {
    const int dm = ExpertCount + 1;
    for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i)
        if (const TAssessment* d = AssessmentAt(dm, i); d && d->Item != ItemTable[i].get()) return false;
    return true;
}

// What a candidate's build does: Pools, or copies the expert who carries all the weight (Copies),
// or copies one who lacks some item the decision maker has, which clears that assessment's item and
// so changes what the pass hands on (CopiesAndClears).
enum Build : char { Pools = 0, Copies = 1, CopiesAndClears = 2 };

// With item weights, from the weights of the pass at level 2 (just computed): the seed items' raw
// item weights into `weights`, the last level whose weights do not fail (some item's raw weights
// all zero), and the levels whose build copies some item's expert (one with all but a negligible
// share of the item's weight, which NearlyEqual(1, ItemWeight) may then take for 1). False when a
// raw weight is negative or so small that its 32-bit share loses precision.
bool ItemWeightLevels(ScreenWeights& weights, int& last, std::vector<char>& copies, const std::vector<int>& firstCopy) {
    const int K = CalibrationLevelCount;
    const int dm = ExpertCount + 1;
    int items = 0;
    while (items < MaxItemCount && ItemTable[items + 1]) ++items;
    weights.ItemRaw.assign((static_cast<std::size_t>(ExpertCount) + 1) * (MaxItemCount + 1), 0.0);
    const auto levels = static_cast<std::size_t>(K) + 1;
    std::vector<char> fails(static_cast<std::size_t>(items + 1) * levels, 0);
    std::vector<char> copied(static_cast<std::size_t>(items + 1) * levels, 0);
    std::vector<char> usable(static_cast<std::size_t>(items) + 1, 1);
    ForEachTask(items, [&](int, int task) {
        const int i = task + 1;
        struct Answer {
            float Calibration;
            double Raw;
            bool Data;
            int Expert;
        };
        std::vector<Answer> answers;
        const bool seed = IsSeedItem(ItemTable[i].get());
        for (int e = 1; e <= ExpertCount; ++e) {
            const TAssessment* a = AssessmentAt(e, i);
            if (!a || !a->Item) continue;
            const bool data = IsDataExpert(e);
            if (a->RawItemWeight < 0 || (data && a->RawItemWeight > 0 && !(a->ItemWeight >= 1e-30f))) {
                usable[static_cast<std::size_t>(i)] = 0;
                return;
            }
            // The weights of the others (not data experts) are not cut.
            answers.push_back({data ? weights.Calibration[e] : HUGE_VALF, a->RawItemWeight, data, e});
            if (data && seed && a->Valid)
                weights.ItemRaw[static_cast<std::size_t>(e) * (MaxItemCount + 1) + i] = a->RawItemWeight;
        }
        std::stable_sort(answers.begin(), answers.end(),
                         [](const Answer& a, const Answer& b) { return a.Calibration > b.Calibration; });
        const bool pooled = AssessmentAt(dm, i) != nullptr;
        std::size_t taken = 0;
        double sum = 0;
        double largest = 0;
        int dominant = 0;  // the expert with the largest weight
        int copiedExpert = 0;
        bool mixed = false;
        for (int k = K; k >= 2; --k) {
            for (; taken < answers.size() && answers[taken].Calibration >= CalibrationLevels[k]; ++taken) {
                sum += answers[taken].Raw;
                if (answers[taken].Data && answers[taken].Raw > largest) {
                    largest = answers[taken].Raw;
                    dominant = answers[taken].Expert;
                }
            }
            const std::size_t at = static_cast<std::size_t>(i) * levels + static_cast<std::size_t>(k);
            fails[at] = sum == 0;
            copied[at] = pooled && largest > 0 && largest >= (1 - 1e-6) * sum;
            if (copied[at]) {
                mixed = mixed || (copiedExpert != 0 && copiedExpert != dominant);
                copiedExpert = dominant;
            }
        }
        // Copying again the expert pass 1 copied, and no other, leaves the decision maker's
        // assessment as it was (its values are pooled over or copied again by the final pass).
        if (!mixed && copiedExpert != 0 && copiedExpert == firstCopy[static_cast<std::size_t>(i)])
            for (int k = 2; k <= K; ++k) copied[static_cast<std::size_t>(i) * levels + static_cast<std::size_t>(k)] = 0;
    });
    if (std::find(usable.begin(), usable.end(), 0) != usable.end()) return false;
    for (int k = 2; k <= K; ++k) {
        bool fail = false;
        for (int i = 1; i <= items && !fail; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * levels + static_cast<std::size_t>(k);
            fail = fails[at] != 0;
            if (copied[at]) copies[static_cast<std::size_t>(k)] = Copies;
        }
        if (fail) {
            last = k - 1;
            break;
        }
    }
    return true;
}

// The sum, in their order, of the weights of the experts a level keeps.
[[maybe_unused]] long double KeptSum(const float* weight, const float* keptUpTo, std::size_t n, float level) {
    long double sum = 0;
    for (std::size_t e = 0; e < n; ++e)
        if (keptUpTo[e] >= level) sum += weight[e];
    return sum;
}

// KeptSum at four levels in one pass: each sum waits on its last addition, so four of them side
// by side go about as fast as one. An expert a level does not keep adds +0 to its sum, which
// leaves any sum there can be as it was (-0 only where +0 + -0 gives -0, and -0 + +0 stays -0
// there); apart, so that the sums stay in registers.
__attribute__((noinline)) void KeptSums(const float* weight, const float* keptUpTo, std::size_t n, const float* level,
                                        long double* sums) {
    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const float l0 = level[0], l1 = level[1], l2 = level[2], l3 = level[3];
    for (std::size_t e = 0; e < n; ++e) {
        const float w = weight[e];
        const float t = keptUpTo[e];
        s0 += t >= l0 ? w : 0.0f;
        s1 += t >= l1 ? w : 0.0f;
        s2 += t >= l2 ? w : 0.0f;
        s3 += t >= l3 ? w : 0.0f;
    }
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
}

// With global weights, from the weights of the pass at level 2 (just computed): the last level
// whose weights do not fail (all raw weights zero, or those of some assessed item's valid answers)
// and what each level's build does, its weights formed as ComputeGlobalWeights forms them.
bool GlobalWeightLevels(const ScreenWeights& weights, const ExpertScores& scores, int& last,
                        std::vector<char>& copies) {
    const int K = CalibrationLevelCount;
    const int dm = ExpertCount + 1;
    const int n = ExpertCount;
    std::vector<double> raw(static_cast<std::size_t>(n) + 1, 0.0);
    for (int e = 1; e <= n; ++e)
        if (ExpertTable[e]) {
            raw[static_cast<std::size_t>(e)] = ExpertTable[e]->RawWeight;
            if (ExpertTable[e]->RawWeight < 0) return false;
        }
    // Asked for every expert at every level: who is a data expert, and who is there, read once.
    std::vector<char> data(static_cast<std::size_t>(n) + 1, 0);
    std::vector<char> present(static_cast<std::size_t>(n) + 1, 0);
    for (int e = 1; e <= n; ++e) {
        data[static_cast<std::size_t>(e)] = IsDataExpert(e);
        present[static_cast<std::size_t>(e)] = ExpertTable[e] != nullptr;
    }
    auto kept = [&](int e, int k) {
        return !data[static_cast<std::size_t>(e)] || weights.Calibration[e] >= CalibrationLevels[k];
    };
    // Each expert's 32-bit weight and the highest level that keeps it: its calibration, +inf for one
    // who is not a data expert, NaN (kept by none) for one who is not there.
    std::vector<float> weight32(static_cast<std::size_t>(n) + 1, 0.0f);
    std::vector<float> keptUpTo(static_cast<std::size_t>(n) + 1, NAN);
    for (int e = 1; e <= n; ++e) {
        if (!present[static_cast<std::size_t>(e)]) continue;
        weight32[static_cast<std::size_t>(e)] = static_cast<float>(raw[static_cast<std::size_t>(e)]);
        keptUpTo[static_cast<std::size_t>(e)] = data[static_cast<std::size_t>(e)] ? weights.Calibration[e] : HUGE_VALF;
    }
    // The experts some level keeps, those kept longest first: a level keeps a leading run of them.
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int e = 1; e <= n; ++e)
        if (!std::isnan(keptUpTo[static_cast<std::size_t>(e)])) order.push_back(e);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return keptUpTo[static_cast<std::size_t>(a)] > keptUpTo[static_cast<std::size_t>(b)];
    });
    // The data experts with weight and the highest calibrations: an item one of them answered validly
    // has its highest calibration found without going through all its answers.
    std::vector<int> highest;
    for (std::size_t j = 0; j < order.size() && highest.size() < 4; ++j)
        if (const int e = order[j]; data[static_cast<std::size_t>(e)] && raw[static_cast<std::size_t>(e)] > 0)
            highest.push_back(e);
    // The highest calibration among the valid, weighted answers of each item some data expert assessed,
    // from who answered what as the run's scores read it.
    const int slots = scores.Items();
    std::vector<float> tops(static_cast<std::size_t>(slots) + 1, HUGE_VALF);
    ForEachTask(slots, [&](int, int task) {
        const int i = task + 1;
        if (!scores.Assessed(i)) return;
        const std::span<const int> valid = scores.ValidExperts(i);
        auto scanned = [&] {
            float top = -HUGE_VALF;
            for (const int e : valid)
                if (raw[static_cast<std::size_t>(e)] > 0) top = std::max(top, weights.Calibration[e]);
            return top;
        };
        for (const int e : highest)
            if (std::binary_search(valid.begin(), valid.end(), e)) {
                tops[static_cast<std::size_t>(i)] = weights.Calibration[e];
                assert(tops[static_cast<std::size_t>(i)] == scanned());
                return;
            }
        tops[static_cast<std::size_t>(i)] = scanned();
    });
    float lowestTop = HUGE_VALF;
    for (int i = 1; i <= slots; ++i) lowestTop = std::min(lowestTop, tops[static_cast<std::size_t>(i)]);
    // The items of the decision maker, which a copied expert must have.
    std::vector<int> items;
    for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i)
        if (AssessmentAt(dm, i)) items.push_back(i);
    // Over each leading run of them: the largest weight, and the sum while it is exact, which is
    // then, in whatever order the weights come, what KeptSum gives.
    std::vector<float> runLargest(order.size() + 1, 0.0f);
    std::vector<long double> runSum;
    runSum.reserve(order.size() + 1);
    ExactSum exactRun;
    runSum.push_back(exactRun.Total());
    for (std::size_t j = 0; j < order.size(); ++j) {
        const float w = weight32[static_cast<std::size_t>(order[j])];
        runLargest[j + 1] = std::max(runLargest[j], w);
        exactRun.Add(w);
        if (exactRun.Exact() && runSum.size() == j + 1) runSum.push_back(exactRun.Total());
    }
    long double fourSums[4] = {};
    int fourFrom = -4;  // the first of the levels whose sums fourSums holds
    for (int k = 2; k <= K; ++k) {
        const float level = CalibrationLevels[k];
        long double sum = 0;
        // The leading run of experts the level keeps.
        std::size_t run = 0;
        if (std::isnan(level)) {
            for (int e = 1; e <= n; ++e)
                if (present[static_cast<std::size_t>(e)] && kept(e, k))
                    sum += static_cast<float>(raw[static_cast<std::size_t>(e)]);
        } else {
            run = static_cast<std::size_t>(
                std::partition_point(order.begin(), order.end(),
                                     [&](int e) { return keptUpTo[static_cast<std::size_t>(e)] >= level; }) -
                order.begin());
            if (run < runSum.size()) {
                sum = runSum[run];
            } else {
                // The levels after this one mostly need their sums formed too.
                if (k >= fourFrom + 4) {
                    fourFrom = k;
                    float four[4];
                    for (int j = 0; j < 4; ++j) four[j] = CalibrationLevels[std::min(k + j, K)];
                    KeptSums(weight32.data() + 1, keptUpTo.data() + 1, static_cast<std::size_t>(n), four, fourSums);
                }
                sum = fourSums[k - fourFrom];
            }
            assert([&] {
                const long double plain = KeptSum(weight32.data() + 1, keptUpTo.data() + 1, static_cast<std::size_t>(n),
                                                  level);
                return sum == plain || (std::isnan(sum) && std::isnan(plain));
            }());
            assert(runLargest[run] == [&] {
                float largest = 0;
                for (std::size_t e = 1; e <= static_cast<std::size_t>(n); ++e)
                    if (keptUpTo[e] >= level) largest = std::max(largest, weight32[e]);
                return largest;
            }());
        }
        if (sum == 0 || !(lowestTop >= level)) {
            last = k - 1;
            return true;
        }
        // Only a weight above half the sum can come out NearlyEqual to 1.
        int sole = 0;
        auto weighOne = [&](int e) {
            const float w = static_cast<float>(
                static_cast<long double>(static_cast<float>(raw[static_cast<std::size_t>(e)])) / sum);
            if (NearlyEqual(1, w)) sole = std::max(sole, e);
        };
        if (std::isnan(level)) {
            for (int e = 1; e <= n; ++e)
                if (data[static_cast<std::size_t>(e)] && kept(e, k)) weighOne(e);
        } else if (runLargest[run] > sum / 2) {
            for (std::size_t j = 0; j < run; ++j)
                if (data[static_cast<std::size_t>(order[j])]) weighOne(order[j]);
#ifndef NDEBUG
            // The plain search over every expert finds the same one.
            const int found = sole;
            sole = 0;
            for (int e = 1; e <= n; ++e)
                if (data[static_cast<std::size_t>(e)] && kept(e, k)) weighOne(e);
            assert(sole == found);
#endif
        }
        char build = Pools;
        if (sole != 0) {
            build = Copies;
            for (int i : items)
                if (!AssessmentAt(sole, i)) build = CopiesAndClears;
        }
        copies[static_cast<std::size_t>(k)] = build;
    }
    last = K;
    return true;
}

// What a recount of the decision maker changes, put back when the first pass is pooled after all.
class RecountUndo {
public:
    explicit RecountUndo(TExpert& maker)
        : maker_(maker), assessed_(maker.AssessedCount), seeds_(maker.SeedCount), minSeeds_(maker.MinSeeds),
          hasInvalid_(maker.HasInvalid), minSeedCount_(MinSeedCount), itemCount_(ItemCount),
          seedAssessments_(SeedAssessmentCount) {
        for (int s = 1; s <= MaxItemCount; ++s)
            if (const TAssessment* a = maker.Assessments[static_cast<std::size_t>(s)].get())
                valid_.emplace_back(s, a->Valid);
    }
    void PutBack() const {
        maker_.AssessedCount = assessed_;
        maker_.SeedCount = seeds_;
        maker_.MinSeeds = minSeeds_;
        maker_.HasInvalid = hasInvalid_;
        MinSeedCount = minSeedCount_;
        ItemCount = itemCount_;
        SeedAssessmentCount = seedAssessments_;
        for (const auto& [s, valid] : valid_)
            if (TAssessment* a = maker_.Assessments[static_cast<std::size_t>(s)].get()) a->Valid = valid;
    }

private:
    TExpert& maker_;
    int assessed_, seeds_, minSeeds_;
    bool hasInvalid_;
    int minSeedCount_, itemCount_, seedAssessments_;
    std::vector<std::pair<int, bool>> valid_;
};

// A recount and the scores of the decision maker, with all of its assessments, put back after
// a build of it that is to leave no trace.
class MakerUndo {
public:
    explicit MakerUndo(TExpert& maker)
        : maker_(maker), recount_(maker), held_{maker.Calibration, maker.CalibrationCut, maker.SeedEntropy,
                                                maker.MeanSeedInformation, maker.MeanInformation} {
        assessments_.reserve(static_cast<std::size_t>(MaxItemCount));
        for (int s = 1; s <= MaxItemCount; ++s)
            if (const TAssessment* a = maker.Assessments[static_cast<std::size_t>(s)].get())
                assessments_.emplace_back(s, *a);
    }
    void PutBack() const {
        for (const auto& [s, a] : assessments_) *maker_.Assessments[static_cast<std::size_t>(s)] = a;
        maker_.Calibration = held_[0];
        maker_.CalibrationCut = held_[1];
        maker_.SeedEntropy = held_[2];
        maker_.MeanSeedInformation = held_[3];
        maker_.MeanInformation = held_[4];
        recount_.PutBack();
    }

private:
    TExpert& maker_;
    RecountUndo recount_;
    float held_[5];
    std::vector<std::pair<int, TAssessment>> assessments_;
};

// The state the candidate passes hand on to the next and that a skipped pass must leave as its
// exact pass would: MinSeedCount (which the next weights read) and ItemCount, both from
// recounting the decision maker.
struct HandedOn {
    int MinSeedCount = 0;
    int ItemCount = 0;
};

// Whether a pass's build hands on something else than the others (see ChoosePasses).
bool HandsOnOther(char build, const HandedOn& handed, int dataMinSeedCount) {
    // A copy hands on the copied expert's seed count, which is no smaller than DataMinSeedCount.
    return build == CopiesAndClears || (build == Copies && handed.MinSeedCount != dataMinSeedCount);
}

// Which candidate passes 2..last must pool, from the bounds of their levels and the score `first`
// of pass 1 (or -inf, which passes over fewer).
void ChoosePasses(const std::vector<ScreenedLevel>& bounds, const std::vector<char>& copies, int last,
                  const HandedOn& handed, int dataMinSeedCount, float first, std::vector<char>& exact,
                  float lastCopy = NAN) {
    // A pass that copies an expert is pooled exactly: what it copies stays in the decision maker.
    // When it also clears items, the bounds of the levels after it hold only if it hands on what
    // the others do (checked as it ends). So a level is passed over only when some level before
    // the next such pass surely scores more.
    auto at = [&](int k) -> const ScreenedLevel& { return bounds[static_cast<std::size_t>(k - 2)]; };
    std::vector<float> surelyReached(static_cast<std::size_t>(last) + 2, first);
    float reached = first;
    for (int k = 2; k <= last; ++k) {
        if (at(k).Decided && copies[static_cast<std::size_t>(k)] == Pools) reached = std::max(reached, at(k).Low);
        // The copy of the last level, scored ahead (lastCopy), counts as any other score.
        if (k == last && copies[static_cast<std::size_t>(k)] == Copies && !std::isnan(lastCopy))
            reached = std::max(reached, lastCopy);
        surelyReached[static_cast<std::size_t>(k)] = reached;
    }
    int barrier = last + 1;
    for (int k = last; k >= 2; --k) {
        const char build = copies[static_cast<std::size_t>(k)];
        if (HandsOnOther(build, handed, dataMinSeedCount)) barrier = k;
        const bool pooled = !at(k).Decided || build != Pools ||
                            !(at(k).High < surelyReached[static_cast<std::size_t>(barrier - 1)]);
        exact[static_cast<std::size_t>(k)] = pooled ? 1 : 0;
    }
    // When the next pass fails, the decision maker is left as this one builds it.
    if (last < static_cast<int>(exact.size()) - 2) exact[static_cast<std::size_t>(last)] = 1;
}

// What the recount and the score of a copied decision maker (ComputeMinSeedCount, then
// GlobalWeightRaw) left when ScoreLastCopy formed them, with what they were formed from: the last
// level's pass copies the same expert again and takes them over instead of forming them anew.
// Kept for one level search, in which the items and the options stay as they are.
class ScoredCopy {
public:
    void Forget() { known_ = false; }

    // Before the recount of the copy just made.
    void Before() {
        const int dm = ExpertCount + 1;
        const TExpert& maker = *ExpertTable[dm];
        const int q = QuantileCount;
        maker_ = &maker;
        q_ = q;
        level_ = std::bit_cast<std::uint32_t>(SignificanceLevel);
        rounding_ = std::fegetround();
        hasInvalid_ = maker.HasInvalid;
        seedAssessments_ = SeedAssessmentCount;
        const auto width = static_cast<std::size_t>(q) + 2;
        // Room for the most there can be, made once: a copy of the process that runs left-out
        // runs then frees nothing the process made before it.
        const auto most = static_cast<std::size_t>(MaxItemCount);
        slots_.reserve(most);
        from_.reserve(most * (MaxQuantileCount + 5));
        left_.reserve(most);
        slots_.clear();
        from_.clear();
        for (int s = 1; s <= MaxItemCount; ++s) {
            const TAssessment* a = maker.Assessments[static_cast<std::size_t>(s)].get();
            if (!a) continue;
            slots_.push_back(s);
            from_.push_back(std::bit_cast<std::uintptr_t>(a->Item));
            // What a slot the recount stops short of keeps.
            from_.push_back(a->Valid);
            from_.push_back(std::bit_cast<std::uint32_t>(a->Information));
            for (std::size_t k = 0; k < width; ++k) from_.push_back(std::bit_cast<std::uint32_t>(a->Values[k]));
        }
        known_ = false;
    }

    // After its score: what the recount and the score wrote.
    void After(float score) {
        const TExpert& maker = *maker_;
        const int q = q_;
        left_.clear();
        for (const int s : slots_) {
            const TAssessment& a = *maker.Assessments[static_cast<std::size_t>(s)];
            left_.push_back({a.Valid, a.Information, a.Values[0], a.Values[q + 1]});
        }
        assessed_ = maker.AssessedCount;
        seeds_ = maker.SeedCount;
        hasInvalidAfter_ = maker.HasInvalid;
        scores_[0] = maker.SeedEntropy;
        scores_[1] = maker.Calibration;
        scores_[2] = maker.CalibrationCut;
        scores_[3] = maker.MeanSeedInformation;
        scores_[4] = maker.MeanInformation;
        minSeedCount_ = MinSeedCount;
        itemCount_ = ItemCount;
        seedAssessments_ = SeedAssessmentCount - seedAssessments_;
        score_ = score;
        known_ = true;
    }

    // ComputeMinSeedCount and then GlobalWeightRaw of the decision maker into score, taken over
    // when the copy just made is the one remembered; false with nothing changed when it is not.
    bool Take(float& score) const {
        const int dm = ExpertCount + 1;
        if (!known_ || ExpertTable[dm].get() != maker_ || QuantileCount != q_ ||
            std::bit_cast<std::uint32_t>(SignificanceLevel) != level_ || std::fegetround() != rounding_ ||
            maker_->HasInvalid != hasInvalid_)
            return false;
        // The others' smallest seed count, as ComputeMinSeedCount finds it, is what the score read.
        int smallest = 32767;
        for (int e = 1; e < dm; ++e)
            if (const TExpert* x = ExpertTable[e].get()) smallest = std::min(smallest, x->SeedCount);
        if (std::min(smallest, seeds_) != minSeedCount_) return false;
        const TExpert& maker = *maker_;
        const auto width = static_cast<std::size_t>(q_) + 2;
        std::size_t at = 0;
        int t = 0;
        bool same = true;
        for (int s = 1; s <= MaxItemCount && same; ++s) {
            const TAssessment* a = maker.Assessments[static_cast<std::size_t>(s)].get();
            if (!a) continue;
            same = static_cast<std::size_t>(t) < slots_.size() && slots_[static_cast<std::size_t>(t)] == s &&
                   from_[at] == std::bit_cast<std::uintptr_t>(a->Item) && from_[at + 1] == a->Valid &&
                   from_[at + 2] == std::bit_cast<std::uint32_t>(a->Information);
            for (std::size_t k = 0; k < width && same; ++k)
                same = from_[at + 3 + k] == std::bit_cast<std::uint32_t>(a->Values[k]);
            at += width + 3;
            ++t;
        }
        if (!same || static_cast<std::size_t>(t) != slots_.size()) return false;

        TExpert& x = *ExpertTable[dm];
        for (std::size_t j = 0; j < slots_.size(); ++j) {
            TAssessment& a = *x.Assessments[static_cast<std::size_t>(slots_[j])];
            const Left& l = left_[j];
            a.Valid = l.Valid;
            a.Information = l.Information;
            a.Values[0] = l.Low;
            a.Values[q_ + 1] = l.High;
        }
        x.AssessedCount = assessed_;
        x.SeedCount = seeds_;
        x.HasInvalid = hasInvalidAfter_;
        x.SeedEntropy = scores_[0];
        x.Calibration = scores_[1];
        x.CalibrationCut = scores_[2];
        x.MeanSeedInformation = scores_[3];
        x.MeanInformation = scores_[4];
        MinSeedCount = minSeedCount_;
        x.MinSeeds = minSeedCount_;
        ItemCount = itemCount_;
        SeedAssessmentCount += seedAssessments_;
        score = score_;
        return true;
    }

private:
    struct Left {
        bool Valid;
        float Information, Low, High;
    };
    bool known_ = false;
    const TExpert* maker_ = nullptr;
    int q_ = 0, rounding_ = 0;
    std::uint32_t level_ = 0;
    bool hasInvalid_ = false, hasInvalidAfter_ = false;
    // The decision maker's slots, and each one's item, validity, information and values 0..q+1
    // side by side.
    std::vector<int> slots_;
    std::vector<std::uint64_t> from_;
    std::vector<Left> left_;
    int assessed_ = 0, seeds_ = 0, minSeedCount_ = 0, itemCount_ = 0, seedAssessments_ = 0;
    float scores_[5] = {};
    float score_ = 0;
};

thread_local ScoredCopy LastCopy;

// The score of the decision maker of the last level when its build copies one expert, formed as
// its pass forms it (the level's weights with the seed count the passes before hand on, the copy,
// a recount) and then taken back, all but the experts' weights (which every pass computes anew).
// That pass is pooled exactly whatever the plan, so its score is one the passes surely reach. NaN
// when it is not formed.
float ScoreLastCopy(const ExpertScores& scores, DecisionMakerPool& pool, const HandedOn& handed, int last) {
    const int dm = ExpertCount + 1;
    TExpert& maker = *ExpertTable[dm];
    const MakerUndo undo(maker);
    const float level = SignificanceLevel;
    const int checked = CheckedExpert;

    SignificanceLevel = CalibrationLevels[last];
    MinSeedCount = handed.MinSeedCount;
    ItemCount = handed.ItemCount;
    maker.MinSeeds = handed.MinSeedCount;
    std::vector<float> scratch;
    int code = RunOk;
    Weigh(code, scores, &scratch);
    // Whom the build copies, found as the build finds it.
    int sole = 0;
    for (int e = 1; e <= ExpertCount && code == RunOk; ++e)
        if (IsDataExpert(e) && NearlyEqual(1, ExpertTable[e]->Weight)) sole = e;
    float score = NAN;
    if (sole != 0 && pool.Build(true) == RunOk) {
        LastCopy.Before();
        ComputeMinSeedCount();
        score = GlobalWeightRaw(dm);
        LastCopy.After(score);
        if (!std::isfinite(score)) score = NAN;
    }

    undo.PutBack();
    SignificanceLevel = level;
    CheckedExpert = checked;
    return score;
}

// Which candidate passes 2..K must pool: exact[k]. False when the bounds do not apply to this run
// (then every pass pools). After pass 1; `handed` is what pass 1 left, `first` its score.
// firstRaw: before pass 1, the raw weights of its pass, whose bounds go to firstBound (false when
// they cannot be formed with the others').
bool PlanPasses(const ExpertScores& scores, DecisionMakerPool& pool, const HandedOn& handed, float first,
                std::vector<char>& exact, std::vector<char>& copies, int& last, std::vector<ScreenedLevel>& bounds,
                int& dataMinSeedCount, const std::vector<double>* firstRaw = nullptr,
                ScreenedLevel* firstBound = nullptr) {
    const int K = CalibrationLevelCount;
    const int dm = ExpertCount + 1;
    if (WeightType != GlobalWeighting && WeightType != ItemWeighting) return false;
    if (!pool.NoBuildCanFail() || !DecisionMakerItemsIntact()) return false;
    // A filtered item counts as valid in the recount whatever its values.
    if (ItemsFilterEnabled)
        for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i)
            if (ItemTable[i]->FilterFlag) return false;

    ScreenWeights weights;
    weights.ItemWeights = WeightType == ItemWeighting;
    weights.DataMinSeedCount = 32767;
    for (int e = 1; e <= ExpertCount; ++e)
        if (ExpertTable[e]) weights.DataMinSeedCount = std::min(weights.DataMinSeedCount, ExpertTable[e]->SeedCount);
    if (std::min(weights.DataMinSeedCount, ExpertTable[dm]->SeedCount) != handed.MinSeedCount) return false;

    // With item weights, the expert pass 1 copied on each item (its weights are still in place).
    std::vector<int> firstCopy(static_cast<std::size_t>(MaxItemCount) + 1, 0);
    if (weights.ItemWeights)
        for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i) {
            if (!AssessmentAt(dm, i)) continue;
            for (int e = 1; e <= ExpertCount; ++e) {
                const TAssessment* a = IsDataExpert(e) ? AssessmentAt(e, i) : nullptr;
                if (a && a->Item && NearlyEqual(1, a->ItemWeight)) firstCopy[static_cast<std::size_t>(i)] = e;
            }
        }

    // The weights of the pass at level 2, computed while MinSeedCount stays as pass 1 left it: the
    // raw weights of the experts the levels above 0 keep do not change from level to level, so
    // they tell which level fails and which copies an expert. Nothing of it is kept; the passes
    // compute their weights again.
    const float level = SignificanceLevel;
    const int checked = CheckedExpert;
    std::vector<float> scratch;
    MinSeedCount = handed.MinSeedCount;
    SignificanceLevel = CalibrationLevels[2];
    int code = RunOk;
    Weigh(code, scores, &scratch);
    bool usable = code == RunOk;
    last = usable ? K : 1;
    if (usable) {
        weights.Calibration.assign(ExpertCount + 1, 0.0f);
        weights.Raw.assign(ExpertCount + 1, 0.0);
        for (int e = 1; e <= ExpertCount; ++e) {
            if (!IsDataExpert(e)) continue;
            const TExpert& x = *ExpertTable[e];
            weights.Calibration[e] = x.Calibration;
            weights.Raw[e] = x.RawWeight;
            // A weight so small that its 32-bit fraction loses precision is beyond the bounds.
            if (!weights.ItemWeights && (x.RawWeight < 0 || (x.RawWeight > 0 && !(x.Weight >= 1e-30f)))) usable = false;
        }
        usable = usable && (weights.ItemWeights ? ItemWeightLevels(weights, last, copies, firstCopy)
                                                : GlobalWeightLevels(weights, scores, last, copies));
    }
    MinSeedCount = handed.MinSeedCount;
    ItemCount = handed.ItemCount;
    CheckedExpert = checked;
    SignificanceLevel = level;
    if (!usable || last < 3) return false;

    std::vector<float> levels(CalibrationLevels + 2, CalibrationLevels + last + 1);
    // Pass 1 weighs every data expert: with the raw weights the levels above 0 keep, when the seed
    // count it hands on leaves them as they were, and the others with their own. Its decision maker
    // is then that of the lowest level above 0 that keeps every data expert with weight (one whose
    // calibration is 0 has none); those the levels from 2 on leave out take part in no other.
    bool firstApart = false;
    if (firstRaw) {
        if (weights.ItemWeights || firstRaw->size() != weights.Raw.size()) return false;
        float lowest = HUGE_VALF;
        for (int e = 1; e <= ExpertCount; ++e) {
            const float calibration = weights.Calibration[e];
            const double raw = (*firstRaw)[e];
            if (!IsDataExpert(e) || !(calibration >= 0) || (calibration == 0 && raw != 0)) return false;
            if (calibration >= levels.front()) {
                if (!(weights.Raw[e] == raw)) return false;
            } else {
                if (weights.Raw[e] != 0) return false;
                weights.Raw[e] = raw;
            }
            if (calibration > 0) lowest = std::min(lowest, calibration);
        }
        if (!(lowest <= levels.front())) return false;
        firstApart = lowest < levels.front();
        if (firstApart) levels.insert(levels.begin(), lowest);
    }
    bounds = ScreenLevels(levels, weights);
    if (bounds.empty()) return false;
    if (firstBound) {
        *firstBound = bounds.front();
        if (firstApart) bounds.erase(bounds.begin());
    }
    for (const ScreenedLevel& b : bounds)
        if (std::min(weights.DataMinSeedCount, b.SeedCount) != handed.MinSeedCount) return false;

    dataMinSeedCount = weights.DataMinSeedCount;
    ChoosePasses(bounds, copies, last, handed, dataMinSeedCount, first, exact);
    // The last level's copy is scored ahead when some level it may then pass over is to be pooled.
    if (!weights.ItemWeights && last == K && copies[static_cast<std::size_t>(K)] == Copies &&
        !HandsOnOther(Copies, handed, dataMinSeedCount)) {
        bool pooled = false;
        for (int k = 2; k < K; ++k)
            pooled = pooled || (exact[static_cast<std::size_t>(k)] && copies[static_cast<std::size_t>(k)] == Pools &&
                                bounds[static_cast<std::size_t>(k - 2)].Decided);
        if (pooled)
            ChoosePasses(bounds, copies, last, handed, dataMinSeedCount, first, exact,
                         ScoreLastCopy(scores, pool, handed, K));
    }
    return true;
}

// In a left-out run of a robustness run the first pass (every expert weighted, level 0) pools the
// seed items with all the experts' weights, and it is seldom the best. With its weights just
// computed: when the bounds show that some level before any copy surely scores more, the pass is
// passed over. The items are laid out as its build lays them out, and what it hands on (the seed
// count the bounds decide, the item count of a recount) is formed without pooling; the plan of the
// other passes is made as after it. False with nothing changed but the experts' weights (which
// are then to be computed again) when the pass is to be pooled.
bool PassOverFirst(const ExpertScores& scores, DecisionMakerPool& pool, HandedOn& handed, std::vector<char>& exact,
                   std::vector<char>& copies, int& last, std::vector<ScreenedLevel>& bounds, int& dataMinSeedCount) {
    const int dm = ExpertCount + 1;
    TExpert* maker = ExpertTable[dm].get();
    if (!maker || WeightType != GlobalWeighting) return false;
    std::vector<double> raw(static_cast<std::size_t>(ExpertCount) + 1, 0.0);
    for (int e = 1; e <= ExpertCount; ++e) {
        const TExpert* x = ExpertTable[e].get();
        if (!x || !IsDataExpert(e)) return false;
        if (!(x->RawWeight >= 0) || (x->RawWeight > 0 && !(x->Weight >= 1e-30f)) || NearlyEqual(1, x->Weight))
            return false;
        raw[static_cast<std::size_t>(e)] = x->RawWeight;
    }
    if (!DecisionMakerItemsIntact() || !pool.LayOut()) return false;

    const RecountUndo undo(*maker);
    ComputeMinSeedCount();
    handed = {MinSeedCount, ItemCount};
    ScreenedLevel zero;
    bool passOver = PlanPasses(scores, pool, handed, -HUGE_VALF, exact, copies, last, bounds, dataMinSeedCount, &raw,
                               &zero) &&
                    zero.Decided && std::min(dataMinSeedCount, zero.SeedCount) == handed.MinSeedCount;
    if (passOver) {
        float surely = -HUGE_VALF;
        for (int k = 2; k <= last; ++k) {
            const char build = copies[static_cast<std::size_t>(k)];
            if (HandsOnOther(build, handed, dataMinSeedCount)) break;
            const ScreenedLevel& b = bounds[static_cast<std::size_t>(k - 2)];
            if (b.Decided && build == Pools) surely = std::max(surely, b.Low);
        }
        passOver = zero.High < surely;
    }
    if (!passOver) undo.PutBack();
    return passOver;
}

#ifndef NDEBUG
// Whether LastCopy, when it takes over the recount and score of the decision maker, leaves what
// ComputeMinSeedCount and GlobalWeightRaw leave, to the bit. Nothing is changed.
bool TakesAsRecounted() {
    const int dm = ExpertCount + 1;
    TExpert& maker = *ExpertTable[dm];
    const int q = QuantileCount;
    auto bits = [&](float score) {
        std::vector<std::uint32_t> out = {std::bit_cast<std::uint32_t>(score),
                                          static_cast<std::uint32_t>(MinSeedCount),
                                          static_cast<std::uint32_t>(ItemCount),
                                          static_cast<std::uint32_t>(SeedAssessmentCount),
                                          static_cast<std::uint32_t>(maker.AssessedCount),
                                          static_cast<std::uint32_t>(maker.SeedCount),
                                          static_cast<std::uint32_t>(maker.MinSeeds),
                                          maker.HasInvalid};
        for (const float v : {maker.SeedEntropy, maker.Calibration, maker.CalibrationCut, maker.MeanSeedInformation,
                              maker.MeanInformation})
            out.push_back(std::bit_cast<std::uint32_t>(v));
        for (const auto& a : maker.Assessments)
            if (a)
                for (const float v : {a->Information, a->Values[0], a->Values[q + 1], a->Valid ? 1.0f : 0.0f})
                    out.push_back(std::bit_cast<std::uint32_t>(v));
        return out;
    };
    // Everything both write, put back after each.
    const MakerUndo undo(maker);
    float score = 0;
    if (!LastCopy.Take(score)) return true;
    const std::vector<std::uint32_t> taken = bits(score);
    undo.PutBack();
    ComputeMinSeedCount();
    const std::vector<std::uint32_t> formed = bits(GlobalWeightRaw(dm));
    undo.PutBack();
    return taken == formed;
}
#endif

void Passes(int& code, std::vector<float>& fileWeights, LevelSearch search) {
    const int dm = ExpertCount + 1;
    const int K = CalibrationLevelCount;
    Report = {};

    // The experts' seed scores and every item's layout do not change from pass to pass; in the
    // left-out runs of a robustness run most layouts do not change from run to run either.
    ExpertScores scores;
    scores.Read(WeightType == ItemWeighting);
    FullRunReuse* reuse = FullRunReuse::Open();
    DecisionMakerPool pool(true, reuse ? &reuse->Layouts() : nullptr, &scores);
    // The first pass's score reads only the seed items, and the final pass pools every item anew;
    // the first pass's pooling of the others is seen only when a later pass fails and leaves them
    // so. The left-out runs of a robustness run, whose decision maker is read only after a run
    // that succeeded, pass over them.
    const bool firstPassSeedsOnly = reuse != nullptr;
    LastCopy.Forget();

    std::vector<char> exact(static_cast<std::size_t>(K) + 2, 1);
    std::vector<char> copies(static_cast<std::size_t>(K) + 2, 0);
    std::vector<ScreenedLevel> bounds;  // of levels 2.., while screened
    HandedOn handed;
    bool screened = false;
    int last = K;
    int dataMinSeedCount = 0;
    bool passedOverFirst = false;  // no pass has scored yet

    float best = 0;
    for (int k = 1; k <= K + 1; ++k) {
        if (k == 1) {
            SignificanceLevel = 0;
        } else if (k <= K) {
            SignificanceLevel = CalibrationLevels[k];
        } else {
            SignificanceLevel = best;
            if (TExpert* x = ExpertTable[dm].get()) {
                x->SeedCount = 0;
                x->AssessedCount = 0;
            }
        }

        // A passed-over level leaves what its pass would hand on. Its weights are computed only
        // when the next pass's weights may fail and so keep some of them.
        if (screened && k <= K && !exact[static_cast<std::size_t>(k)]) {
            if (k == last) {
                Weigh(code, scores, &fileWeights);
                if (code != RunOk) return;
            }
            MinSeedCount = handed.MinSeedCount;
            ItemCount = handed.ItemCount;
            ExpertTable[dm]->MinSeeds = handed.MinSeedCount;
            ++Report.Candidates;
            continue;
        }

        Weigh(code, scores, &fileWeights);
        if (code != RunOk) return;

        if (k == 1 && firstPassSeedsOnly && search == LevelSearch::Screened && K > 2) {
            if (PassOverFirst(scores, pool, handed, exact, copies, last, bounds, dataMinSeedCount)) {
                screened = passedOverFirst = Report.Screened = true;
                for (int j = 2; j <= last; ++j) Report.PassedOver += exact[static_cast<std::size_t>(j)] ? 0 : 1;
                ++Report.PassedOver;
                ++Report.Candidates;
                MinSeedCount = handed.MinSeedCount;
                ItemCount = handed.ItemCount;
                ExpertTable[dm]->MinSeeds = handed.MinSeedCount;
                continue;
            }
            // The plan's weights of level 2 replaced the first pass's.
            std::fill(exact.begin(), exact.end(), 1);
            std::fill(copies.begin(), copies.end(), 0);
            bounds.clear();
            last = K;
            Weigh(code, scores, &fileWeights);
            if (code != RunOk) return;
        }

        // A candidate's score reads only the seed items; the first and the final pass pool all.
        code = pool.Build((k > 1 && k <= K) || (k == 1 && firstPassSeedsOnly));
        if (code != RunOk) return;
        if (k > K) break;

        // The last level's copy may have been scored ahead.
        float score = 0;
        assert(k != K || !copies[static_cast<std::size_t>(K)] || TakesAsRecounted());
        if (k != K || !copies[static_cast<std::size_t>(K)] || !LastCopy.Take(score)) {
            ComputeMinSeedCount();
            score = GlobalWeightRaw(dm);
        }
        if (!std::isfinite(score)) {
            CheckedExpert = dm;
            code = RunNotFinite;
            return;
        }
        ++Report.ExactPasses;
        ++Report.Candidates;
        if (passedOverFirst || BecomesBest(k, score, BestDMScore)) {
            BestDMScore = score;
            best = SignificanceLevel;
            passedOverFirst = false;
        }

        if (k == 1 && search != LevelSearch::Exhaustive && K > 2) {
            handed = {MinSeedCount, ItemCount};
            screened = PlanPasses(scores, pool, handed, score, exact, copies, last, bounds, dataMinSeedCount);
            if (screened)
                for (int j = 2; j <= last; ++j) Report.PassedOver += exact[static_cast<std::size_t>(j)] ? 0 : 1;
            if (!screened || search == LevelSearch::Audited) std::fill(exact.begin(), exact.end(), 1);
            Report.Screened = screened;
        } else if (screened && k > 1) {
            const auto t = static_cast<std::size_t>(k - 2);
            if (t < bounds.size() && bounds[t].Decided && copies[static_cast<std::size_t>(k)] == Pools) {
                ++Report.Bounded;
                if (!(bounds[t].Low <= score && score <= bounds[t].High)) ++Report.OutOfBounds;
            }
            // A copy that hands on something else: the bounds of the later levels no longer hold.
            if (MinSeedCount != handed.MinSeedCount || ItemCount != handed.ItemCount || !DecisionMakerItemsIntact()) {
                std::fill(exact.begin(), exact.end(), 1);
                screened = false;
            }
        }
    }
}

}  // namespace

bool BecomesBest(int k, float score, float best) {
    return k == 1 || score > best;
}

const LevelSearchReport& LastLevelSearch() {
    return Report;
}

void SetLevelSearch(LevelSearch search) {
    Search = search;
}

void OptimiseDecisionMaker(int& code) {
    OptimiseDecisionMaker(code, Search);
}

void OptimiseDecisionMaker(int& code, LevelSearch search) {
    code = CheckBinProbabilities();
    if (code != RunOk) return;
    // "weightsw.dat" ends with the weights of the last pass that would have written it; it is
    // written once, not once per candidate level.
    std::vector<float> fileWeights;
    try {
        Passes(code, fileWeights, search);
    } catch (...) {
        if (!fileWeights.empty()) WriteWeightsFile(fileWeights);
        throw;
    }
    if (!fileWeights.empty()) WriteWeightsFile(fileWeights);
}

}  // namespace halvorine
