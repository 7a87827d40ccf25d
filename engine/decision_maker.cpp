/*
 * Finishes scoring a decision maker that has already been built, held in slot ExpertCount+1. It
 * recounts seeds to get MinSeedCount, derives the decision maker's item weights when item
 * weighting is on, normalises the raw weights into WeightWithDM and per-item ItemWeight, and then
 * checks every stored score for finiteness. ComputeMinSeedCount must run before the decision
 * maker's calibration, since that calibration reads MinSeedCount and the decision maker's fresh
 * SeedCount. Failures return RunNotFinite, with CheckedExpert naming the first expert concerned.
 */
#include "engine/decision_maker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/core/text.h"
#include "engine/calibration.h"
#include "engine/information.h"
#include "engine/pooling.h"
#include "engine/run_codes.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "engine/weights.h"
#include "engine/worker_pool.h"

namespace halvorine {

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

// The expert's own scalar scores are checked first, and only then its assessments, through reuse
// or the full scan.
bool ScoresFinite(int e, const TExpert& x) {
    if (!Finite(x.Calibration) || !Finite(x.CalibrationCut) || !Finite(x.SeedEntropy) || !Finite(x.RawWeight) ||
        !Finite(x.Weight) || !Finite(x.WeightWithDM) || !Finite(x.MeanSeedInformation) || !Finite(x.MeanInformation))
        return false;
    // A left-out run changes few of a data expert's assessments.
    if (const FullRunReuse* reuse = FullRunReuse::Open(); reuse && reuse->AnswersFinite(e, x)) return true;
    return AnswerScoresFinite(x);
}

}  // namespace

// Skips empty assessments and those without an item, and checks quantile values 1..QuantileCount
// only.
bool AnswerScoresFinite(const TExpert& x) {
    for (const auto& a : x.Assessments) {
        if (!a || !a->Item) continue;
        if (!Finite(a->Information) || !Finite(a->RawItemWeight) || !Finite(a->ItemWeight)) return false;
        for (int k = 1; k <= QuantileCount; ++k)
            if (!Finite(a->Values[k])) return false;
    }
    return true;
}

// Adapts the pooled intervals to the accessor callbacks that QuantilesFromDensity expects.
void DMQuantilesFromDensity(const std::vector<PoolInterval>& intervals, int count, TAssessment& d) {
    QuantilesFromDensity(
        count, [&](int j) { return intervals[j].Low; }, [&](int j) { return intervals[j].High; },
        [&](int j) { return intervals[j].Density; }, d);
}

int BuildDecisionMaker() {
    DecisionMakerPool pool(false);
    return pool.Build(false);
}

void ComputeMinSeedCount() {
    const int dm = ExpertCount + 1;
    // 32767 is the starting bound; it stays as the result when no expert slot is filled.
    MinSeedCount = 32767;
    // In a left-out run the data experts keep the seed counts its check gave them: only the
    // decision maker is counted.
    int first = 1;
    // When reuse supplies the data experts' minimum, the loop starts at the decision maker and
    // folds in only its count.
    if (const FullRunReuse* reuse = FullRunReuse::Open(); reuse && reuse->CheckedMinSeedCount(MinSeedCount)) first = dm;
    for (int e = first; e <= dm; ++e) {
        TExpert* x = ExpertTable[e].get();
        if (!x) continue;
        if (e == dm) {
            // The decision maker's counts are zeroed so that CheckExpertData recounts them from
            // nothing.
            x->AssessedCount = 0;
            x->SeedCount = 0;
            CheckExpertData(e);
        }
        MinSeedCount = std::min(MinSeedCount, x->SeedCount);
    }
    if (ExpertTable[dm]) ExpertTable[dm]->MinSeeds = MinSeedCount;
}

int ScoreDecisionMaker() {
    const int dm = ExpertCount + 1;
    const int last = dm;
    const bool itemWeights = WeightType == ItemWeighting;
    // Must come first, since CalibrationScore may read MinSeedCount and the decision maker's new
    // SeedCount.
    ComputeMinSeedCount();

    if (itemWeights && ExpertTable[dm]) {
        const float calibration = CalibrationScore(dm);
        for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i) {
            if (TAssessment* d = AssessmentAt(dm, i))
                d->RawItemWeight = static_cast<float>(static_cast<long double>(GetItemInformation(dm, i)) *
                                                      static_cast<long double>(calibration));
            // The item's weight sum covers every expert, the decision maker included. The item
            // loop stops at the first empty ItemTable slot.
            long double sum = 0;
            for (int e = 1; e <= last; ++e)
                if (const TAssessment* a = AssessmentAt(e, i)) sum += a->RawItemWeight;
            ItemTable[i]->ItemWeightSum = static_cast<float>(sum);
        }
    }

    const float noWeight = static_cast<float>(static_cast<long double>(MissingValue) - MissingTolerance);
    // The full run's data experts stay data experts: told without reading the far end of each record.
    const FullRunReuse* reuse = FullRunReuse::Open();
    long double sum = 0;
    for (int e = 1; e <= last; ++e) {
        TExpert* x = ExpertTable[e].get();
        if (!x) continue;
        const bool data = (reuse && reuse->FullRunExpert(e, x)) || IsDataExpert(e);
        // Under global weighting, a data expert keeps the RawWeight already formed; every other
        // expert gets GlobalWeightRaw.
        const float raw = (WeightType == GlobalWeighting && data) ? x->RawWeight : GlobalWeightRaw(e);
        if (!std::isfinite(raw)) {
            CheckedExpert = e;
            return RunNotFinite;
        }
        x->RawWeight = raw;
        sum += raw;
        // Weight takes the noWeight value for the decision maker, and for everyone when item
        // weights are used.
        if (itemWeights || e == dm) x->Weight = noWeight;
    }
    for (int e = 1; e <= last; ++e) {
        TExpert* x = ExpertTable[e].get();
        if (!x) continue;
        // Normalises over all experts including the decision maker. For example, raw weights 0.2,
        // 0.3 and 0.5 stay 0.2, 0.3 and 0.5 because they sum to 1. A zero sum gives 0.
        x->WeightWithDM = sum != 0 ? static_cast<float>(static_cast<long double>(x->RawWeight) / sum) : 0.0f;
        if (!itemWeights) continue;
        for (int i = 1; i <= MaxItemCount; ++i) {
            TAssessment* a = AssessmentAt(e, i);
            // Stops at the first missing assessment slot, while a slot without an item is only
            // skipped.
            if (!a) break;
            if (!a->Item) continue;
            const long double itemSum = a->Item->ItemWeightSum;
            a->ItemWeight = itemSum != 0 ? static_cast<float>(static_cast<long double>(a->RawItemWeight) / itemSum)
                                         : 0.0f;
        }
    }

    // Every record of every expert is looked at: the experts side by side, the first in order
    // with a score that is not finite reported.
    std::vector<char> finite(static_cast<std::size_t>(last) + 1, 1);
    const FullRunReuse::Hold hold(FullRunReuse::Open());
    // Tasks are numbered from 0, so task t checks expert t+1.
    ForEachTask(last, [&finite](int, int task) {
        const int e = task + 1;
        if (ExpertTable[e]) finite[static_cast<std::size_t>(e)] = ScoresFinite(e, *ExpertTable[e]);
    });
    // Results are collected per slot, so the lowest-numbered failing expert is reported whatever
    // order the tasks ran in.
    for (int e = 1; e <= last; ++e)
        if (!finite[static_cast<std::size_t>(e)]) {
            CheckedExpert = e;
            return RunNotFinite;
        }
    return RunOk;
}

}  // namespace halvorine
