#include "engine/weights.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/core/io_error.h"
#include "common/core/line_io.h"
#include "common/core/pascal_str.h"
#include "engine/calibration.h"
#include "engine/globals.h"
#include "engine/information.h"
#include "engine/run_codes.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "engine/worker_pool.h"

namespace halvorine {

namespace {

// The refusals both weight kinds share, before anything is stored.
int CheckWeightInputs() {
    if (int code = CheckBinProbabilities()) return code;
    if (int e = FirstExpertWithoutSeeds()) {
        CheckedExpert = e;
        return RunNoSeedAnswers;
    }
    return RunOk;
}

long double ItemWeightFrom(float calibration, int e, int i) {
    return static_cast<long double>(GetItemInformation(e, i)) * static_cast<long double>(calibration);
}

}  // namespace

void WriteWeightsFile(const std::vector<std::pair<int, float>>& lines) {
    try {
        TextFileWriter out("weightsw.dat");
        for (const auto& [e, raw] : lines) out.WriteLine(StrInt(e, 2) + ": " + StrFixed(raw, 14, 10));
        out.Commit();
    } catch (const IoError&) {
        // The weights are set all the same; the run goes on.
    }
}

void WriteWeightsFile(const std::vector<float>& raw) {
    std::vector<std::pair<int, float>> lines;
    for (int e = 1; e <= ExpertCount && e < static_cast<int>(raw.size()); ++e)
        if (ExpertTable[e]) lines.emplace_back(e, raw[e]);
    // The left-out runs of a robustness run leave only the last run's file.
    if (FullRunReuse* reuse = FullRunReuse::Open())
        reuse->KeepWeightsFile(std::move(lines));
    else
        WriteWeightsFile(lines);
}

void WriteWeightsFile() {
    std::vector<float> raw(ExpertCount + 1, 0.0f);
    for (int e = 1; e <= ExpertCount; ++e)
        if (ExpertTable[e]) raw[e] = ExpertTable[e]->RawWeight;
    WriteWeightsFile(raw);
}

float GlobalWeightRaw(int e) {
    const long double calibration = CalibrationScore(e);
    return static_cast<float>(calibration * static_cast<long double>(ComputeMeanInformation(e)));
}

float ItemWeightRaw(int e, int i) {
    return static_cast<float>(ItemWeightFrom(CalibrationScore(e), e, i));
}

int FirstExpertWithoutSeeds() {
    for (int e = 1; e <= ExpertCount; ++e)
        if (IsDataExpert(e) && ExpertTable[e]->SeedCount <= 0) return e;
    // The smallest seed count may also come from the decision maker of an earlier pass.
    if (ExpertCount > 0 && MinSeedCount <= 0) return ExpertCount + 1;
    return 0;
}

int ExpertScores::CheckInputs() const {
    if (present_.size() != static_cast<std::size_t>(ExpertCount) + 1) return CheckWeightInputs();
    if (int code = CheckBinProbabilities()) return code;
    for (int e = 1; e <= ExpertCount; ++e)
        if (data_[static_cast<std::size_t>(e)] && seeds_[static_cast<std::size_t>(e)] <= 0) {
            CheckedExpert = e;
            return RunNoSeedAnswers;
        }
    // As FirstExpertWithoutSeeds.
    if (ExpertCount > 0 && MinSeedCount <= 0) {
        CheckedExpert = ExpertCount + 1;
        return RunNoSeedAnswers;
    }
    return RunOk;
}

void ExpertScores::Read(bool everyAnswer) {
    const int n = ExpertCount;
    calibrationsFrom_ = {};
    present_.assign(n + 1, 0);
    entropy_.assign(n + 1, 0.0f);
    meanSeedInformation_.assign(n + 1, 0.0f);
    meanInformation_.assign(n + 1, 0.0f);
    data_.assign(n + 1, 0);
    seeds_.assign(n + 1, 0);
    // Each expert's task reads and writes only that expert's records.
    const FullRunReuse* open = FullRunReuse::Open();
    const FullRunReuse::Hold hold(FullRunReuse::Open());
    ForEachTask(n, [this, open](int, int task) {
        const int e = task + 1;
        const TExpert* x = ExpertTable[e].get();
        if (!x) return;
        present_[e] = 1;
        // The full run's data experts stay data experts (the flag lies at the far end of the record).
        data_[e] = (open && open->FullRunExpert(e, x)) || IsDataExpert(e);
        seeds_[e] = x->SeedCount;
        RelativeEntropyOfSeeds(e, entropy_[e]);
        const InformationMeans means = MeanInformationOf(e);
        meanSeedInformation_[e] = means.Seed;
        meanInformation_[e] = means.All;
    });

    items_ = 0;
    while (items_ < MaxItemCount && ItemTable[items_ + 1]) ++items_;
    assessed_.assign(items_ + 1, 0);
    validRange_.assign(items_ + 1, Range{});
    takenLists_.assign(items_ + 1, nullptr);
    takenSlots_.assign(items_ + 1, 0);
    answerRange_.assign(items_ + 1, Range{});
    // In a left-out run the full run's lists hold, less the expert left out: the reuse keeps them
    // numbered for the present left-out run, and only items it does not cover get rows here.
    FullRunReuse* reuse = FullRunReuse::Open();
    if (reuse && !reuse->ExpertsAsChecked()) reuse = nullptr;
    bool allTaken = reuse != nullptr;
    takenFrom_ = reuse;
    if (reuse) {
        reuse->NumberValidLists();
        takenFor_ = reuse->NumberedFor();
        for (int i = 1; i <= items_ && allTaken; ++i) allTaken = reuse->SlotAsChecked((*ItemIndexMap)[i]);
    }
    // Who answered each item, item by item side by side, each item in its own row of n places
    // (every answer only when asked for).
    const auto row = static_cast<std::size_t>(n);
    valid_.resize(allTaken ? 0 : row * (static_cast<std::size_t>(items_) + 1));
    answers_.resize(everyAnswer ? row * (static_cast<std::size_t>(items_) + 1) : 0);
    ForEachTask(items_, [&](int, int task) {
        const int i = task + 1;
        const auto first = static_cast<int>(row * static_cast<std::size_t>(i));
        int validEnd = first;
        int answerEnd = first;
        if (const int s = (*ItemIndexMap)[i]; reuse && reuse->SlotAsChecked(s)) {
            assessed_[i] = n >= 1;
            takenLists_[i] = &reuse->ValidNumbers(s);
            takenSlots_[i] = s;
            if (everyAnswer)
                for (int e = 1; e <= n; ++e)
                    answers_[static_cast<std::size_t>(answerEnd++)] = Answer{e, ExpertTable[e]->Assessments[s].get()};
            answerRange_[i] = {first, answerEnd};
            return;
        }
        for (int e = 1; e <= n; ++e) {
            TAssessment* a = AssessmentAt(e, i);
            if (!a || !a->Item) continue;
            if (everyAnswer) answers_[static_cast<std::size_t>(answerEnd++)] = Answer{e, a};
            if (!IsDataExpert(e)) continue;
            assessed_[i] = 1;
            if (a->Valid) valid_[static_cast<std::size_t>(validEnd++)] = e;
        }
        validRange_[i] = {first, validEnd};
        answerRange_[i] = {first, answerEnd};
    });
}

void ComputeGlobalWeights(int& code) {
    code = CheckWeightInputs();
    if (code != RunOk) return;
    ExpertScores scores;
    scores.Read(false);
    ComputeGlobalWeights(code, scores, nullptr);
}

void ComputeGlobalWeights(int& code, const ExpertScores& scores, std::vector<float>* fileWeights) {
    code = scores.CheckInputs();
    if (code != RunOk) return;

    const int n = ExpertCount;
    const std::vector<float>& calibrations = scores.Calibrations();
    const bool read = scores.present_.size() == static_cast<std::size_t>(n) + 1;
    auto isData = [&](int e) { return read ? scores.data_[e] != 0 : IsDataExpert(e); };
    // GlobalWeightRaw of each expert from the scores alone, in expert order up to the first that
    // is not finite; then each expert's record is visited once, to store its scores and, when all
    // were finite, its raw weight and, when they do not sum to zero, its weight.
    float raw[MaxExpertCount + 1] = {};
    long double sum = 0;
    bool negative = false;
    int failed = 0;
    for (int e = 1; e <= n && !failed; ++e) {
        if (!ExpertTable[e]) continue;
        const long double calibration = CalibrationScoreOf(isData(e), calibrations[static_cast<std::size_t>(e)]);
        raw[e] = static_cast<float>(calibration * static_cast<long double>(scores.meanSeedInformation_[e]));
        if (!std::isfinite(raw[e])) failed = e;
        sum += raw[e];
        negative = negative || raw[e] < 0;
    }
    for (int e = 1; e <= (failed ? failed : n); ++e) {
        // Each expert's record lies elsewhere in memory: one further on is fetched ahead.
        if (e + 8 <= n) __builtin_prefetch(ExpertTable[e + 8].get(), 1);
        TExpert* x = ExpertTable[e].get();
        if (!x) continue;
        CalibrationScoreOfEntropy(*x, isData(e), scores.entropy_[e], calibrations[static_cast<std::size_t>(e)]);
        x->MeanSeedInformation = scores.meanSeedInformation_[e];
        x->MeanInformation = scores.meanInformation_[e];
        if (failed) continue;
        x->RawWeight = raw[e];
        if (sum != 0) x->Weight = static_cast<float>(static_cast<long double>(raw[e]) / sum);
    }
    if (failed) {
        CheckedExpert = failed;
        code = RunNotFinite;
        return;
    }
    if (sum == 0) {
        code = RunZeroWeights;
        return;
    }

    // Whether each assessed item's valid answers carry no weight, item by item side by side.
    // Without negative weights that is when none of the item's experts has a weight; where only
    // a few experts have one (at the high levels), each is looked for in the item's list, which
    // is in expert order, rather than the whole list read.
    std::vector<int> weighted;
    if (!negative)
        for (int e = 1; e <= n; ++e)
            if (raw[e] != 0) weighted.push_back(e);
    // The lists taken from a left-out run's reuse are looked up by the weighted experts' places,
    // while the reuse numbers them as it did when they were taken.
    const FullRunReuse* reuse = scores.takenFrom_;
    std::vector<std::uint64_t> places;
    if (reuse && !negative && reuse == FullRunReuse::Open() && reuse->NumberedFor() == scores.takenFor_)
        places = reuse->PlacesOf(weighted);
    // An item whose list was taken is looked up in a few words: one after the other, as a task of
    // its own would cost more than the look-up. The other items' lists are read side by side.
    std::vector<char> zeros(static_cast<std::size_t>(scores.items_) + 1, 0);
    std::vector<int> listed;
    for (int i = 1; i <= scores.items_; ++i) {
        if (!scores.assessed_[i]) continue;
        if (!places.empty() && scores.takenLists_[i])
            zeros[static_cast<std::size_t>(i)] = !reuse->AnyValidAt(scores.takenSlots_[i], places);
        else
            listed.push_back(i);
    }
    ForEachTask(static_cast<int>(listed.size()), [&](int, int task) {
        const int i = listed[static_cast<std::size_t>(task)];
        bool zero = true;
        const std::span<const int> valid = scores.ValidExperts(i);
        if (negative) {
            long double itemSum = 0;
            for (const int e : valid) itemSum += raw[e];
            zero = itemSum == 0;
        } else if (weighted.size() * 16 < valid.size()) {
            // The list holds distinct experts 1..n in order, so expert e can only be at places
            // e - 1 - (n - length) .. e - 1: one place when every expert answered validly.
            const int* list = valid.data();
            const auto length = static_cast<int>(valid.size());
            for (std::size_t t = 0; t < weighted.size() && zero; ++t) {
                const int e = weighted[t];
                const int from = std::clamp(e - 1 - (n - length), 0, length);
                const int to = std::clamp(e, from, length);
                zero = !std::binary_search(list + from, list + to, e);
            }
        } else {
            // Without negative weights the sum is zero exactly when every term is.
            for (std::size_t t = 0; t < valid.size() && zero; ++t) zero = raw[valid[t]] == 0;
        }
        zeros[static_cast<std::size_t>(i)] = zero;
    });
    for (int i = 1; i <= scores.items_; ++i)
        if (zeros[static_cast<std::size_t>(i)]) code = i;

    if (fileWeights)
        fileWeights->assign(raw, raw + n + 1);
    else
        WriteWeightsFile();
}

const std::vector<float>& ExpertScores::Calibrations() const {
    const CalibrationOptions now = CalibrationOptions::Now();
    if (calibrationsFrom_ == now && calibrations_.size() == static_cast<std::size_t>(ExpertCount) + 1)
        return calibrations_;
    // Side by side: each reads only its expert.
    calibrationsFrom_ = {};
    calibrations_.assign(static_cast<std::size_t>(ExpertCount) + 1, 0.0f);
    ForEachTask(ExpertCount, [this](int, int task) {
        const int e = task + 1;
        if (ExpertTable[e]) calibrations_[static_cast<std::size_t>(e)] = CalibrationOfEntropy(e, entropy_[e]);
    });
    calibrationsFrom_ = now;
    return calibrations_;
}

void ComputeItemWeights(int& code) {
    if (int refused = CheckWeightInputs()) {
        code = refused;
        return;
    }
    ExpertScores scores;
    scores.Read(true);
    ComputeItemWeights(code, scores);
}

void ComputeItemWeights(int& code, const ExpertScores& scores) {
    if (int refused = scores.CheckInputs()) {
        code = refused;
        return;
    }
    // Each expert's calibration once per pass; it is the same for every item.
    const int n = ExpertCount;
    float calibration[MaxExpertCount + 1] = {};
    for (int e = 1; e <= n; ++e)
        if (scores.present_[e]) calibration[e] = CalibrationScoreOfEntropy(e, scores.entropy_[e]);

    // Item i's weights, stored when `store` (a failing item stores what it got to, as one pass
    // in item order would). RunOk, RunNotFinite (`failed` the expert) or RunZeroWeights.
    auto weigh = [&](int i, bool store, int& failed) {
        const auto range = scores.answerRange_[i];
        long double itemSum = 0;
        for (int t = range.First; t < range.End; ++t) {
            const int e = scores.answers_[t].Expert;
            TAssessment* a = scores.answers_[t].Assessment;
            const float information = IsDataExpert(e) ? a->Information : ItemInformation(e, i);
            const float raw = static_cast<float>(static_cast<long double>(information) *
                                                 static_cast<long double>(calibration[e]));
            if (!std::isfinite(raw)) {
                failed = e;
                return RunNotFinite;
            }
            if (store) a->RawItemWeight = raw;
            itemSum += raw;
        }
        if (itemSum == 0) return RunZeroWeights;
        if (store)
            for (int t = range.First; t < range.End; ++t) {
                TAssessment* a = scores.answers_[t].Assessment;
                a->ItemWeight = static_cast<float>(static_cast<long double>(a->RawItemWeight) / itemSum);
            }
        return RunOk;
    };

    // The items side by side (each writes its own answers only); the first item that stops the
    // computation is found before anything is stored, so the items after it keep their weights.
    const int items = scores.items_;
    std::vector<int> outcome(static_cast<std::size_t>(items) + 1, RunOk);
    ForEachTask(items, [&](int, int task) {
        int failed = 0;
        outcome[static_cast<std::size_t>(task) + 1] = weigh(task + 1, false, failed);
    });
    int stop = items + 1;
    for (int i = 1; i <= items; ++i)
        if (outcome[static_cast<std::size_t>(i)] != RunOk) {
            stop = i;
            break;
        }
    ForEachTask(stop - 1, [&](int, int task) {
        int failed = 0;
        weigh(task + 1, true, failed);
    });
    if (stop <= items) {
        int failed = 0;
        code = weigh(stop, true, failed);
        if (code == RunNotFinite) {
            CheckedExpert = failed;
            ItemCount = stop;
        }
    }
}

}  // namespace halvorine
