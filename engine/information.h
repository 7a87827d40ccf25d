// Information: how concentrated an expert's assessments are relative to the uniform (on LOG
// items the log-uniform) background on each item's intrinsic range.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/globals.h"

namespace halvorine {

// Width between Values[j] and Values[k] of an assessment on its item's scale, the values nudged;
// a width that is not positive counts as 1e-5.
float BinWidth(const TAssessment& a, int k, int j);

// Information of expert e's assessment of item i (0 when it is not valid); fills the assessment's
// bound slots Values[0] and Values[QuantileCount+1] with the item's intrinsic range.
float ItemInformation(int e, int i);

// The stored Information for a data expert; computed anew for a decision maker.
float GetItemInformation(int e, int i);

// Information of every assessment of every data expert. 0, RunBadLevels, or RunNotFinite with
// the expert and item in CheckedExpert and ItemCount (that assessment is left as it was).
int ComputeAllInformation();

// ComputeAllInformation for the data experts' assessments of the item slots listed (the others
// are not touched), the items spread over the run's threads. Before an assessment of slots[t] is
// overwritten, keep(t, a) is called with it, on the thread computing that slot (different slots
// side by side) or, when two slots lead to the same assessments, for all of them on the calling
// thread before any is computed. The same code, CheckedExpert and ItemCount as ComputeAllInformation gives when
// only those items can fail.
int ComputeInformationOfItems(const std::vector<int>& slots, const std::function<void(int, TAssessment&)>& keep);

// An answer's information on its item's range is formed from the first and last of its values on
// the item's scale, the terms of the bins between its values, and the terms of the two bins at the
// range's ends. All but the last two depend on nothing but the answer's values, its item's scale,
// the levels, the nudging and the rounding, so a row of answers whose range moves more than once
// may keep them. Each place holds a mark (1: kept), the bits of the QuantileCount values they were
// formed from, and QuantileCount + 1 terms: the first and last value on the scale, then the terms
// of bins 2..QuantileCount, each in the bytes that hold its value. The answer of expert e is at
// place e - 1, or e from Skip on (a place whose expert is not in the row). Whoever keeps them
// keeps them for one item, scale, set of levels, nudging and rounding.
struct KeptTerms {
    static constexpr std::size_t TermBytes = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);
    static constexpr std::size_t PlaceBytes(int q) {
        return (static_cast<std::size_t>(q) + 1) * (sizeof(std::uint32_t) + TermBytes);
    }
    unsigned char* Places = nullptr;  // null: none kept
    int Skip = -1;
};

// ComputeInformationOfItems with each item's assessments given instead of looked up:
// rows[t][e - 1] is what AssessmentAt(e, slots[t]) gives, for e = 1..ExpertCount. The
// information written for expert e is also written to now[t][e - 1] (left as it was where none
// is written). With terms, each answer of row t takes the inner terms (*terms)[t] keeps for it
// when they were formed from its values, and forms and keeps them otherwise.
int ComputeInformationOfRows(const std::vector<int>& slots, const std::vector<TAssessment* const*>& rows,
                             const std::vector<float*>& now, const std::function<void(int, TAssessment&)>& keep,
                             const std::vector<KeptTerms>* terms = nullptr);

struct InformationMeans {
    float All = 0;   // over the assessed items
    float Seed = 0;  // over the assessed seed items
};

// Expert e's mean information as ComputeMeanInformation computes it, without storing the means
// (each assessment's Information is refreshed as there).
InformationMeans MeanInformationOf(int e);

// Sets expert e's MeanInformation (over its assessed items; 0 when it has none) and
// MeanSeedInformation (over its assessed seed items); returns MeanSeedInformation.
float ComputeMeanInformation(int e);

}  // namespace halvorine
