// Bounds of the decision maker's score at many candidate levels without pooling it at each: the
// candidates whose bounds show they cannot be the best need no exact pass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace halvorine {

// What the exact pass of one candidate level can give.
struct ScreenedLevel {
    bool Decided = false;  // Low..High bound the score; otherwise it may be anything
    float Low = 0;
    float High = 0;
    int SeedCount = 0;  // the decision maker's valid seed items
};

// The weights of the passes at the levels, as fixed numbers: data expert e takes part at a level
// when Calibration[e] >= the level, with Raw[e] (global weights) or, with item weights, the raw
// item weight of its valid assessment of seed item i, ItemRaw[e * (MaxItemCount + 1) + i].
struct ScreenWeights {
    bool ItemWeights = false;
    std::vector<float> Calibration;
    std::vector<double> Raw;
    std::vector<double> ItemRaw;
    int DataMinSeedCount = 0;  // the smallest SeedCount of the experts before the decision maker
};

struct ScreenTrace;

// The points of each seed item's valid answers on the screening's scale, handed from one left-out
// run of a robustness run to the next (FullRunReuse::Screening): they stay while the item's range
// does.
struct ScreenPoints {
    struct Item {
        bool Built = false;
        std::uint32_t Low = 0, High = 0;  // the range they were formed on
        bool Usable = false;              // no point is zero, so the points sort as any subset sorts
        std::vector<int> Positions;       // the experts, as places among the full run's data experts
        // For each place, where it is among them (-1: not there) and where its pieces are laid out
        // (Place), or Unusable when its points are bad: what a run reads of an expert, in one place.
        struct Where {
            std::int32_t At = -1;
            std::uint32_t Place = 0;
        };
        static constexpr std::uint32_t Unusable = ~std::uint32_t{0};
        std::vector<Where> AtPosition;
        // AtPosition in the order of ScreenPoints::Order as it was at ByOrderVersion (0: none), which
        // the runs read in order.
        std::vector<Where> ByOrder;
        std::uint64_t ByOrderVersion = 0;
        std::vector<char> Bad;       // their points do not ascend or are not finite
        bool Log = false;            // on the log scale
        std::vector<float> Values;   // the answers the points were formed from, Q per expert
        std::vector<double> Points;  // Q+2 per expert
        std::vector<double> Pieces;  // what each expert adds to the CDF's sums at its points
        // Where each expert's pieces and ends are in Pieces and EndOf: in the order the experts were
        // added when they were last laid out, so that adding them reads memory in order.
        std::vector<std::uint32_t> Place;
        // The distinct points of the others, ascending, and where each expert's points are among
        // them (Q+2 per expert). A run that leaves out an expert or gives one no weight keeps its
        // points among the ends: the CDF of the others is as linear between them as without them.
        std::vector<double> Ends;
        std::vector<std::uint32_t> EndOf;
        std::vector<double> At;  // each end's position from the first, as the sums read them
        bool EndsApart = false;  // no two ends so close that the pooling's tolerance tells them apart
        // How a run before screened the item from the top level down: a run whose experts and
        // levels agree with it as far as it read them takes over its cells and sums from there.
        std::shared_ptr<ScreenTrace> Trace;
        std::shared_ptr<ScreenTrace> Spare;  // what the next run records into
    };
    int Quantiles = 0;
    bool NudgingOff = false;
    std::vector<float> Bins;  // the bin probabilities the pieces were formed with
    std::vector<Item> Slots;  // by assessment slot
    // The full run's data experts, as places, in an order that the sort by calibration of each run
    // gives but for the expert it leaves out, if any; a new OrderVersion with each change.
    std::vector<std::size_t> Order;
    std::uint64_t OrderVersion = 0;
    // How many of a run's experts in that order come before the first of those that have no weight
    // and are followed by none with one (with global weights, when Order holds each place once);
    // else all of them.
    std::size_t Weighted = 0;
    // The calibration of each count the levels' hits came to (the seed items, the count it is
    // scored on, the hits per bin), which the runs mostly come to again; with what else it was found
    // from (the quantiles, the bins, the power, the table choice and the rounding).
    std::vector<std::uint32_t> CalibratedWith;
    std::unordered_map<std::string, float> Calibrated;
};

// Bounds of the score of the pass at levels[t] for every t (levels ascending, all above 0), with
// the decision maker's seed count, which the bounds decide exactly. Empty when this case needs
// more than the bounds can tell (a seed item whose validity is undecided, a negative weight,
// breakpoints not in order): then the exact passes must all run.
std::vector<ScreenedLevel> ScreenLevels(const std::vector<float>& levels, const ScreenWeights& weights);

// How ScreenLevels forms its cells: levels that add almost no weight to the level above share one
// (Shared, the default), every level has its own (Apart, what a shared cell left undecided falls
// back to), or cells are shared and then every item is screened again level by level (Retried).
// The last two are for tests.
enum class CellSharing { Shared, Apart, Retried };
void SetCellSharing(CellSharing sharing);

// Whether a left-out run's screening goes on from where a run before reached the same state (the
// default) or screens every item from the top level; and what each ScreenLevels gives is handed to
// watch (null: to none). Both for tests, which compare the two on one thread.
void SetScreenTraces(bool taken);
void SetScreenWatch(std::function<void(const std::vector<ScreenedLevel>&)> watch);

// Whether adding an expert to the screening's sums compares where the quantiles stand with its
// inner points only, when that gives the same bits (the default), or always with all its points.
// For tests, which compare the two.
void SetInnerPointsOnly(bool only);

// The margin in probability the bounds allow around each decision-maker quantile for the 32-bit
// densities of the exact pooling of n experts.
double QuantileLevelMargin(int n);

}  // namespace halvorine
