// The robustness runs take over from the full run what leaving one record out does not change. Their
// results must be, bit for bit, those of left-out runs that compute everything anew: every column
// of the items' and experts' robustness views and exports, and the case the runs leave behind, on
// any number of threads. And what they take over lives no longer than the robustness run it was
// taken for: after an edit, a filter or a merge the next robustness run sees the new data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/case_generator.h"
#include "bench/full_case.h"
#include "engine/assessments_file.h"
#include "engine/dm_screening.h"
#include "engine/globals.h"
#include "engine/process_spread.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "platform/testing/scripted_prompts.h"
#include "scratch_folder.h"
#include "workbench/experts_sheet_core.h"
#include "workbench/robustness_runs.h"
#include "workbench/run_dialog_core.h"
#include "workbench/services.h"
#include "workbench/window_state.h"

using namespace halvorine;

namespace {

std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void AddRobustness(std::vector<std::uint32_t>& out, const TRobustness& r) {
    for (float v : {r.DMDiscrepancy, r.DMSeedDiscrepancy, r.DMInformation, r.DMSeedInformation, r.DMScore})
        out.push_back(Bits(v));
}

// What the robustness views and exports show, and what the runs leave in the tables.
struct Outcome {
    bool Ok = false;
    std::vector<std::string> Messages;
    std::vector<std::uint32_t> Items;    // per item: its robustness block and filter flag
    std::vector<std::uint32_t> Experts;  // per expert: its robustness block and filter flag
    std::uint64_t Case = 0;              // scores, weights, information and quantiles afterwards
    int ExpertCountAfter = 0;
    std::string WeightsFile;  // "weightsw.dat" as the runs leave it in the current directory

    static Outcome Now(bool ok, const platform::ScriptedPrompts& prompts) {
        Outcome o;
        o.Ok = ok;
        o.Messages = prompts.MessageTexts();
        for (const auto& t : ItemTable) {
            if (!t) continue;
            AddRobustness(o.Items, t->Robustness);
            o.Items.push_back(t->FilterFlag);
        }
        for (const auto& x : ExpertTable) {
            if (!x) continue;
            AddRobustness(o.Experts, x->Robustness);
            o.Experts.push_back(x->FilterFlag);
        }
        o.Case = fullcase::RunChecksum();
        o.ExpertCountAfter = ExpertCount;
        std::ifstream in("weightsw.dat", std::ios::binary);
        o.WeightsFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return o;
    }
};

void ExpectSame(const Outcome& got, const Outcome& want, const std::string& what) {
    EXPECT_EQ(got.Ok, want.Ok) << what;
    EXPECT_EQ(got.Messages, want.Messages) << what;
    EXPECT_TRUE(got.Items == want.Items) << what << ": items' robustness";
    EXPECT_TRUE(got.Experts == want.Experts) << what << ": experts' robustness";
    EXPECT_EQ(got.Case, want.Case) << what << ": the case afterwards";
    EXPECT_EQ(got.ExpertCountAfter, want.ExpertCountAfter) << what;
    EXPECT_EQ(got.WeightsFile, want.WeightsFile) << what << ": the weights file";
}

struct Options {
    const char* name;
    int weights;
    bool optimise;
    // The calibrations the runs remember depend on these too.
    bool exactChiSquare = true;
    bool useMinSeedCount = true;
};
const Options OptionCases[] = {{"global, optimised", 1, true},
                               {"item weights, optimised", 3, true},
                               {"global at level 0", 1, false},
                               {"item weights at level 0", 3, false},
                               {"global, optimised, chi-square tables", 1, true, false},
                               {"global, optimised, each expert's own seed count", 1, true, true, false}};

struct CaseRow {
    const char* name;
    generated::CaseShape shape;
    int fewSeedsExpert;  // this expert answers only the first seed item (0: none)
    // Expert 1 gives the lowest first and the highest last quantile of every item, and expert 2
    // gives the same on every other item: leaving out either one moves some item's range to the
    // next expert's end, or keeps it at the other's.
    bool sharedEnds = false;
    // Experts 2 and 3 answer 0 and -0 as their first quantile on a seed item and on another item,
    // and the runs do not nudge whole values (the decision maker's name says so): points that
    // compare equal with other bits, which the runs taking points over from the runs before must
    // form anew.
    bool zeroQuantile = false;
    // Odd experts answer every item well above the truth and even ones well below, so that each
    // is poorly calibrated and all of them together, at level 0, make the best decision maker.
    bool opposedBiases = false;
    // On the log items every answer and realisation is a million times larger, so that
    // neighbouring 32-bit values can share their 32-bit logarithm: the medians of experts 3, 4
    // and 5 are three such neighbours (the medians of 4 and 5 are found at the end of 3's, and at
    // 4's when 3 is left out), and each expert gives the first or last quantile of the one before
    // (an end that stays when either is left out).
    bool sharedLogarithms = false;
    // Every answer to the log items that are not seed items is scaled so that the largest lies
    // near 1e37, and the runs do not nudge whole values (every such value is whole): the ends'
    // logarithms lie beyond the bounds within which any weights are known to keep the pooling
    // finite, and neighbouring values share their 32-bit logarithm, which the medians of experts
    // 3, 4 and 5 are made to do (when 3 is left out, 4's median is found at its own end).
    bool farLogItems = false;
    // This expert alone answers the last item (the others' answers are missing): at level 0 the
    // left-out run without it finds an item that no weighted expert answered and stops, after
    // the runs before it wrote their weights (0: none).
    int onlyAnswerer = 0;
    // Each even expert answers the seed items as the odd one before it, a little wider apart:
    // pairs that mostly share a calibration score, so that the left-out runs keep most levels and
    // the experts who share one come in an order the left-out one must not change.
    bool pairedCalibrations = false;
    // The answers to the items that are neither seed nor log items are scaled down to some 1e-36,
    // so that their bins are narrow enough for the pooled densities to come near the bound within
    // which any weights are known to keep them finite: whether a layout stays within it is found
    // by summing its experts' largest densities.
    bool tinyItems = false;
};
const CaseRow CaseRows[] = {
    {"plain", {.experts = 9, .items = 14, .seeds = 5, .quantiles = 3, .seed = 3}, 0},
    {"log items, missing answers",
     {.experts = 8, .items = 12, .seeds = 5, .quantiles = 3, .logShare = 0.6, .missingShare = 0.12, .seed = 5},
     0},
    {"five quantiles, an expert with one seed", {.experts = 7, .items = 11, .seeds = 4, .quantiles = 5, .seed = 9}, 3},
    {"two experts at the ends",
     {.experts = 6, .items = 10, .seeds = 5, .quantiles = 3, .logShare = 0.5, .seed = 4},
     0,
     true},
    {"a zero quantile", {.experts = 7, .items = 10, .seeds = 4, .quantiles = 3, .seed = 11}, 0, false, true},
    {"opposed biases",
     {.experts = 8, .items = 12, .seeds = 6, .quantiles = 3, .logShare = 0, .seed = 13},
     0,
     false,
     false,
     true},
    {"log values sharing a logarithm",
     {.experts = 16, .items = 14, .seeds = 8, .quantiles = 3, .logShare = 0.6, .seed = 7},
     0,
     false,
     false,
     false,
     true},
    {"far log values sharing a logarithm",
     {.experts = 9, .items = 20, .seeds = 5, .quantiles = 3, .logShare = 0.7, .seed = 17},
     0,
     false,
     false,
     false,
     false,
     true},
    {"an expert alone on an item",
     {.experts = 7, .items = 10, .seeds = 4, .quantiles = 3, .seed = 17},
     0,
     false,
     false,
     false,
     false,
     false,
     4},
    {"experts paired by calibration",
     {.experts = 12, .items = 14, .seeds = 5, .quantiles = 3, .seed = 9},
     0,
     false,
     false,
     false,
     false,
     false,
     0,
     true},
    // With missing answers, the optimised left-out run without expert 4 weighs only experts who
    // did not answer one of the items and stops with that item's number (12 with the chi-square
    // tables, 10 or 9 with the other global options), after the runs before it: the case the
    // stopped runs leave is the full run's, whatever the reusing runs computed anew.
    {"missing answers, a left-out run stopping on an item",
     {.experts = 12, .items = 12, .seeds = 7, .quantiles = 3, .missingShare = 0.15, .seed = 8},
     0},
    {.name = "items answered in tiny numbers",
     .shape = {.experts = 9, .items = 14, .seeds = 5, .quantiles = 3, .logShare = 0.3, .seed = 23},
     .fewSeedsExpert = 0,
     .tinyItems = true},
};

class RobustnessReuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runs write "weightsw.dat" in the current directory, and the threaded tests run
        // these tests at the same time.
        folder.Enter();
        ResetGlobals();
        ResetWindowState();
        DMName = "";
        Services().RunCalculation = &RunCalculation;
    }
    void TearDown() override {
        RunThreadCount = 0;
        ResetGlobals();
        ResetWindowState();
        Platform = nullptr;
        DMName = "";
    }

    static void Build(const CaseRow& row) {
        ResetGlobals();
        ResetWindowState();
        generated::BuildCase(row.shape);
        // The generator leaves a missing answer without values; the files mark it missing.
        for (int e = 1; e <= row.shape.experts; ++e)
            for (int i = 1; i <= row.shape.items; ++i) {
                TAssessment& a = *ExpertTable[e]->Assessments[i];
                if (a.Values[1] == 0 && a.Values[QuantileCount] == 0)
                    for (int k = 1; k <= QuantileCount; ++k) a.Values[k] = MissingValue;
            }
        if (row.sharedEnds)
            for (int i = 1; i <= row.shape.items; ++i) {
                float low = HUGE_VALF, high = -HUGE_VALF;
                for (int e = 1; e <= row.shape.experts; ++e) {
                    low = std::min(low, ExpertTable[e]->Assessments[i]->Values[1]);
                    high = std::max(high, ExpertTable[e]->Assessments[i]->Values[QuantileCount]);
                }
                float* ends = ExpertTable[1]->Assessments[i]->Values;
                ends[1] = low > 0 ? low / 2 : low - 1;
                ends[QuantileCount] = high > 0 ? high * 2 : high + 1;
                if (i % 2 == 1)
                    for (int k = 1; k <= QuantileCount; ++k) ExpertTable[2]->Assessments[i]->Values[k] = ends[k];
            }
        if (row.zeroQuantile) {
            int placed = 0;
            for (int i = 1; i <= row.shape.items && placed < 2; ++i) {
                float* v = ExpertTable[2]->Assessments[i]->Values;
                float* w = ExpertTable[3]->Assessments[i]->Values;
                if (IsLogItem(ItemTable[i].get()) || !(v[2] > 0) || !(w[2] > 0) ||
                    (placed == 0) != (i <= row.shape.seeds))
                    continue;
                // Expert 3 gives the same zero with the other sign.
                v[1] = 0.0f;
                w[1] = -0.0f;
                ++placed;
            }
            ASSERT_EQ(placed, 2);
        }
        if (row.opposedBiases)
            for (int e = 1; e <= row.shape.experts; ++e)
                for (int i = 1; i <= row.shape.items; ++i) {
                    float* v = ExpertTable[e]->Assessments[i]->Values;
                    const float shift = (e % 2 ? 1.5f : -1.5f) * (v[QuantileCount] - v[1]);
                    for (int k = 1; k <= QuantileCount; ++k) v[k] += shift;
                }
        if (row.sharedLogarithms) {
            auto logarithm = [](float v) { return static_cast<float>(std::log(static_cast<long double>(v))); };
            auto next = [](float v) { return std::nextafter(v, HUGE_VALF); };
            auto whole = [](float v) { return std::floor(v) == v; };
            // Every expert answers the seed items as the first one does, scaled a little: close
            // calibration scores, so that the best decision maker pools several experts and the
            // left-out runs' layouts of the seed items show in their results.
            for (int i = 1; i <= row.shape.seeds; ++i)
                for (int e = 2; e <= row.shape.experts; ++e)
                    for (int k = 1; k <= QuantileCount; ++k)
                        ExpertTable[e]->Assessments[i]->Values[k] = ExpertTable[1]->Assessments[i]->Values[k] *
                                                                    (1 + 0.002f * static_cast<float>(e));
            int placed = 0;
            for (int i = 1; i <= row.shape.items; ++i) {
                TItem* item = ItemTable[i].get();
                if (!IsLogItem(item)) continue;
                for (int e = 1; e <= row.shape.experts; ++e)
                    for (int k = 1; k <= QuantileCount; ++k) ExpertTable[e]->Assessments[i]->Values[k] *= 1e6f;
                if (item->HasRealisation) item->Realisation *= 1e6f;
                float* median[3];
                float v = 0;
                for (int t = 0; t < 3; ++t) {
                    median[t] = &ExpertTable[3 + t]->Assessments[i]->Values[2];
                    v = std::max(v, *median[t]);
                }
                for (int step = 0; step < 1000; ++step, v = next(v))
                    if (logarithm(v) == logarithm(next(next(v))) && !whole(v) && !whole(next(v)) &&
                        !whole(next(next(v))))
                        break;
                bool fits = logarithm(v) == logarithm(next(next(v)));
                for (int t = 0; t < 3; ++t) fits = fits && median[t][-1] < v && next(next(v)) < median[t][1];
                if (!fits) continue;
                for (int t = 0; t < 3; ++t, v = next(v)) *median[t] = v;
                // Each expert's first or last quantile given by the next one too, where it keeps the
                // order.
                for (int e = 1; e < row.shape.experts; ++e) {
                    const int k = e % 2 == 1 ? 1 : QuantileCount;
                    const float given = ExpertTable[e]->Assessments[i]->Values[k];
                    float* other = ExpertTable[e + 1]->Assessments[i]->Values;
                    if ((k == 1 || other[k - 1] < given) && (k == QuantileCount || given < other[k + 1]))
                        other[k] = given;
                }
                ++placed;
            }
            ASSERT_GE(placed, 2);
        }
        if (row.farLogItems) {
            auto logarithm = [](float v) { return static_cast<float>(std::log(static_cast<long double>(v))); };
            auto next = [](float v) { return std::nextafter(v, HUGE_VALF); };
            int placed = 0;
            for (int i = row.shape.seeds + 1; i <= row.shape.items; ++i) {
                if (!IsLogItem(ItemTable[i].get())) continue;
                float top = 0;
                for (int e = 1; e <= row.shape.experts; ++e)
                    top = std::max(top, ExpertTable[e]->Assessments[i]->Values[QuantileCount]);
                const float scale = 1e37f / top;
                for (int e = 1; e <= row.shape.experts; ++e)
                    for (int k = 1; k <= QuantileCount; ++k) ExpertTable[e]->Assessments[i]->Values[k] *= scale;
                // Halfway, on the log scale, between the highest of their first quantiles and the
                // lowest of their last.
                float* median[3];
                float low = 0;
                float high = HUGE_VALF;
                for (int t = 0; t < 3; ++t) {
                    median[t] = &ExpertTable[3 + t]->Assessments[i]->Values[2];
                    low = std::max(low, median[t][-1]);
                    high = std::min(high, median[t][1]);
                }
                if (!(low < high)) continue;
                float v = std::sqrt(low) * std::sqrt(high);
                while (logarithm(v) != logarithm(next(next(v)))) v = next(v);
                bool fits = true;
                for (int t = 0; t < 3; ++t) fits = fits && median[t][-1] < v && next(next(v)) < median[t][1];
                if (!fits) continue;
                for (int t = 0; t < 3; ++t, v = next(v)) *median[t] = v;
                ++placed;
            }
            ASSERT_GE(placed, 2);
        }
        if (row.tinyItems)
            for (int i = 1; i <= row.shape.items; ++i)
                if (!IsLogItem(ItemTable[i].get()) && !IsSeedItem(ItemTable[i].get()))
                    for (int e = 1; e <= row.shape.experts; ++e)
                        for (int k = 1; k <= QuantileCount; ++k) ExpertTable[e]->Assessments[i]->Values[k] *= 1e-36f;
        if (row.onlyAnswerer)
            for (int e = 1; e <= row.shape.experts; ++e)
                if (e != row.onlyAnswerer)
                    for (int k = 1; k <= QuantileCount; ++k)
                        ExpertTable[e]->Assessments[row.shape.items]->Values[k] = MissingValue;
        if (row.pairedCalibrations)
            for (int e = 2; e <= row.shape.experts; e += 2)
                for (int i = 1; i <= row.shape.seeds; ++i) {
                    const float* v = ExpertTable[e - 1]->Assessments[i]->Values;
                    float* w = ExpertTable[e]->Assessments[i]->Values;
                    const float mid = v[2];
                    for (int k = 1; k <= QuantileCount; ++k) w[k] = mid + (v[k] - mid) * 1.01f;
                }
        if (row.fewSeedsExpert)
            for (int i = 2; i <= row.shape.seeds; ++i)
                for (int k = 1; k <= QuantileCount; ++k)
                    ExpertTable[row.fewSeedsExpert]->Assessments[i]->Values[k] = MissingValue;
        CaseFile.CaseName = "reuse";
        CheckCaseData();
    }

    static void Prepare(const Options& o) {
        WeightType = static_cast<std::uint16_t>(o.weights);
        OptimiseDM = o.optimise;
        ExactChiSquare = o.exactChiSquare;
        UseMinSeedCount = o.useMinSeedCount;
        UserSignificanceLevel = 0;
    }

    // The robustness runs on the case as it is, as the run dialog's button starts them.
    Outcome Robustness(bool onExperts, bool reuse, int threads) {
        // A refused or failing run shows one message.
        prompts = std::make_unique<platform::ScriptedPrompts>();
        prompts->QueueAnswer(platform::Answer::Ok);
        Platform = prompts.get();
        RunThreadCount = threads;
        RobustnessOnExperts = onExperts;
        RobustnessHooks hooks;
        hooks.FullRun = [this] {
            RunFields dialog;
            dialog.CalPower = "1.0";
            dialog.IntRange = "0.1";
            dialog.DMName = runName;
            return RunCheck(dialog);
        };
        hooks.ShowError = [](int code) { DisplayError(code); };
        hooks.Reuse = reuse;
        std::filesystem::remove("weightsw.dat");
        const bool ok = CalcRob(hooks);
        // Nothing taken over from these runs is left for the next.
        EXPECT_EQ(FullRunReuse::Open(), nullptr);
        return Outcome::Now(ok, *prompts);
    }

    // The bounds every screening of the left-out runs on experts gives, on one thread, with
    // screenings taken over from the runs before or not and adding experts at their inner points
    // only when it may or not.
    std::vector<std::uint32_t> ScreenedBounds(const CaseRow& row, const Options& o, bool taken, bool innerOnly) {
        std::vector<std::uint32_t> out;
        SetScreenTraces(taken);
        SetInnerPointsOnly(innerOnly);
        SetScreenWatch([&out](const std::vector<ScreenedLevel>& levels) {
            for (const ScreenedLevel& l : levels)
                out.insert(out.end(), {l.Decided, Bits(l.Low), Bits(l.High), static_cast<std::uint32_t>(l.SeedCount)});
        });
        runName = row.zeroQuantile ? "check1" : "";
        Build(row);
        Prepare(o);
        Robustness(true, true, 1);
        SetScreenWatch(nullptr);
        SetInnerPointsOnly(true);
        SetScreenTraces(true);
        return out;
    }

    test_support::ScratchFolder folder{"robustness-reuse-run"};
    std::unique_ptr<platform::ScriptedPrompts> prompts;
    std::string runName;  // the decision maker's name the run dialog holds
};

TEST_F(RobustnessReuseTest, ReusingRunsGiveThePlainRunsBitsOnAnyNumberOfThreads) {
    int complete = 0;
    for (const CaseRow& row : CaseRows) {
        for (const Options& o : OptionCases) {
            for (const bool onExperts : {false, true}) {
                const std::string what = std::string(row.name) + ", " + o.name +
                                         (onExperts ? ", on experts" : ", on items");
                runName = row.zeroQuantile || row.farLogItems ? "check1" : "";
                Build(row);
                Prepare(o);
                const Outcome plain = Robustness(onExperts, false, 1);
                if (plain.Ok) ++complete;
                for (const int threads : {1, 2, 8}) {
                    Build(row);
                    Prepare(o);
                    ExpectSame(Robustness(onExperts, true, threads), plain,
                               what + ", " + std::to_string(threads) + " threads");
                }
            }
        }
    }
    // Most combinations run to the end; the others stop the same way.
    EXPECT_GE(complete, 12);
}

// The left-out runs go side by side in copies of the process. A copy the system kills part-way (as
// it does when memory runs short) leaves its runs to the process itself, which gives the plain
// runs' bits all the same: killed before its first run, part-way, and at the last run.
TEST_F(RobustnessReuseTest, RunsOfAKilledCopyAreRunHereWithTheSameBits) {
    for (const CaseRow& row : {CaseRows[1], CaseRows[2], CaseRows[std::size(CaseRows) - 1]}) {
        for (const Options& o : {OptionCases[0], OptionCases[1]}) {
            for (const bool onExperts : {false, true}) {
                const std::string what = std::string(row.name) + ", " + o.name +
                                         (onExperts ? ", on experts" : ", on items");
                runName = "";
                Build(row);
                Prepare(o);
                const Outcome plain = Robustness(onExperts, false, 1);
                // The first left-out run is run here; the copies share out the others.
                const int runs = onExperts ? row.shape.experts : row.shape.seeds;
                for (const int piece : {0, 2, runs - 2}) {
                    EndCopiesAt(piece);
                    Build(row);
                    Prepare(o);
                    ExpectSame(Robustness(onExperts, true, 3), plain, what + ", killed at " + std::to_string(piece));
                    EndCopiesAt(-1);
                }
            }
        }
    }
}

// A left-out run's screening that goes on from where a run before reached the same state gives
// every level the bounds of the screening from the top level, bit for bit.
TEST_F(RobustnessReuseTest, ScreeningTakenOverGivesTheBoundsOfOneFromTheTop) {
    int screened = 0;
    for (const CaseRow& row : CaseRows) {
        for (const Options& o : OptionCases) {
            if (!o.optimise) continue;
            const std::vector<std::uint32_t> fromTheTop = ScreenedBounds(row, o, false, true);
            if (!fromTheTop.empty()) ++screened;
            EXPECT_EQ(ScreenedBounds(row, o, true, true), fromTheTop) << row.name << ", " << o.name;
        }
    }
    EXPECT_GE(screened, 8);
}

// Adding an expert compares where the quantiles stand with its inner points only while no
// quantile stands at either end (not so before the first is sought): the left-out runs, taking
// over from the runs before or not, give the bounds of comparing with all points, bit for bit.
TEST_F(RobustnessReuseTest, ScreeningWithInnerPointsGivesTheBoundsOfAllPoints) {
    for (const CaseRow& row : CaseRows) {
        for (const Options& o : OptionCases) {
            if (!o.optimise) continue;
            for (const bool taken : {false, true}) {
                const std::vector<std::uint32_t> allPoints = ScreenedBounds(row, o, taken, false);
                EXPECT_EQ(ScreenedBounds(row, o, taken, true), allPoints)
                    << row.name << ", " << o.name << (taken ? ", taken over" : ", from the top");
            }
        }
    }
}

// Robustness twice on one open case, with a change of the data between: the second run must
// give what plain runs give on the changed case.
TEST_F(RobustnessReuseTest, NothingTakenOverOutlivesTheRobustnessRun) {
    const CaseRow& row = CaseRows[0];
    // A folder of its own: the threaded tests run this test too, at the same time.
    const test_support::ScratchFolder folder("robustness-reuse");
    const std::filesystem::path merged = folder.Path() / "robustness_reuse_merge.dtt";
    {
        // A second panel with the same answers on the same items, for the merge.
        Build(row);
        for (int e = 1; e <= row.shape.experts; ++e) ExpertTable[e]->Id = "M" + std::to_string(e);
        ASSERT_TRUE(WriteAssessmentsFile(merged.string()));
    }
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"an answer edited beyond the item's range",
         [] {
             // The first expert's last quantile of the first seed item moves far out: that
             // item's range, and the information of every answer to it, change.
             TAssessment& a = *ExpertTable[1]->Assessments[1];
             a.Values[QuantileCount] = a.Values[QuantileCount] + 1000.0f * std::fabs(a.Values[QuantileCount]) + 1000.0f;
         }},
        {"an item and an expert filtered",
         [] {
             ItemTable[2]->FilterFlag = true;
             ExpertTable[2]->FilterFlag = true;
         }},
        {"experts merged",
         [&merged] {
             const std::vector<std::string> lines = ReadAssessmentsFileLines(merged.string());
             ClearResultExperts(nullptr);
             ASSERT_EQ(ReadAssessmentLines(merged.string(), lines), 0);
         }},
    };
    for (const Change& change : changes) {
        for (const bool onExperts : {false, true}) {
            const std::string what = std::string(change.name) + (onExperts ? ", on experts" : ", on items");
            // Robustness, the change, robustness again: plain runs first, then reusing ones.
            auto twice = [&](bool reuse) {
                Build(row);
                Prepare(OptionCases[0]);
                EXPECT_TRUE(Robustness(onExperts, reuse, 2).Ok) << what;
                ClearResultExperts(nullptr);
                change.apply();
                CheckCaseData();
                return Robustness(onExperts, reuse, 2);
            };
            const Outcome want = twice(false);
            ASSERT_TRUE(want.Ok) << what << (want.Messages.empty() ? "" : ": " + want.Messages.front());
            ExpectSame(twice(true), want, what);
        }
    }
}

}  // namespace
