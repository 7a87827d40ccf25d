#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "case_builder.h"
#include "engine/exact_sum.h"
#include "engine/globals.h"
#include "engine/information.h"
#include "engine/run_codes.h"
#include "engine/scoring_run.h"
#include "engine/tables.h"
#include "scoring_reference.h"
#include "scoring_steps.h"

using namespace halvorine;

using namespace testcase;

namespace {

class InformationTest : public ScoringTest {
protected:
    // One seed item and one other item of the given scale, both on the range 0.5 .. 50.5, and
    // one expert answering (2.5, 5.5, 12.5) on both.
    void TwoItems(const char* scale) {
        AddItem("S1", scale, 3)->IntrinsicLow = 0.5f;
        AddItem("S2", scale, 4)->IntrinsicLow = 0.5f;
        AddItem("N3", scale)->IntrinsicLow = 0.5f;
        for (int i = 1; i <= 3; ++i) ItemTable[i]->IntrinsicHigh = 50.5f;
        AddExpert("E1", {{2.5f, 5.5f, 12.5f}, {2.5f, 5.5f, 12.5f}, {2.5f, 5.5f, 12.5f}});
        ASSERT_EQ(CheckCaseData(), 1);
        BuildItemIndexMap();
    }
};

TEST_F(InformationTest, BinWidthOnEachScaleWithNudgeAndFloor) {
    TItem* uni = AddItem("U", "UNI");
    TItem* log = AddItem("L", "log");
    TAssessment a;
    a.Values[0] = 1, a.Values[1] = 2.5f, a.Values[2] = 2.5f, a.Values[3] = 10, a.Values[4] = 2;
    a.Item = uni;
    EXPECT_FLOAT_EQ(BinWidth(a, 1, 0), 1.49999f) << "the whole bound 1 is read as 1.00001";
    EXPECT_EQ(BinWidth(a, 2, 1), 1e-5f) << "equal neighbours";
    EXPECT_EQ(BinWidth(a, 4, 3), 1e-5f) << "reversed neighbours";
    EXPECT_FLOAT_EQ(BinWidth(a, 3, 2), 7.5001f);
    a.Item = log;
    EXPECT_FLOAT_EQ(BinWidth(a, 3, 1), static_cast<float>(std::log(10.0001L / 2.5L)));
    EXPECT_EQ(BinWidth(a, 2, 1), 1e-5f);
}

// UNI: ln 50 + 0.05 ln(0.05/2) + 0.45 ln(0.45/3) + 0.45 ln(0.45/7) + 0.05 ln(0.05/38) = 1.3072211.
// LOG: the same on ln-values: ln ln 101 + 0.05 ln(0.05/ln 5) + 0.45 ln(0.45/ln 2.2)
//      + 0.45 ln(0.45/ln 2.272727) + 0.05 ln(0.05/ln 4.04) = 0.66634403.
TEST_F(InformationTest, ItemInformationAgainstTheUniformBackground) {
    TwoItems("UNI");
    EXPECT_TRUE(RelativelyNear(ItemInformation(1, 1), 1.3072210874868953L, 1e-6L));
    const TAssessment& a = *AssessmentAt(1, 1);
    EXPECT_EQ(a.Values[0], 0.5f) << "the bound slots take the intrinsic range";
    EXPECT_EQ(a.Values[4], 50.5f);

    ResetGlobals();
    SetLevels({5, 50, 95});
    TwoItems("LOG");
    EXPECT_TRUE(RelativelyNear(ItemInformation(1, 1), 0.6663440285496576L, 1e-6L));
}

TEST_F(InformationTest, InvalidAssessmentsCarryNoInformation) {
    TwoItems("UNI");
    TAssessment& a = *AssessmentAt(1, 2);
    a.Valid = false;
    a.Values[0] = 7;
    EXPECT_EQ(ItemInformation(1, 2), 0.0f);
    EXPECT_EQ(a.Values[0], 7.0f) << "and their bound slots are left alone";
    EXPECT_EQ(ItemInformation(1, 9), 0.0f) << "no assessment at all";
}

TEST_F(InformationTest, MeansOverAssessedAndSeedItems) {
    TwoItems("UNI");
    ItemTable[3]->IntrinsicHigh = 100.5f;  // the same answer on a wider background says more
    ASSERT_EQ(ComputeAllInformation(), RunOk);
    const float seed = AssessmentAt(1, 1)->Information;
    const float other = AssessmentAt(1, 3)->Information;
    EXPECT_GT(other, seed);
    EXPECT_EQ(GetItemInformation(1, 3), other);

    const float meanSeed = ComputeMeanInformation(1);
    const TExpert& x = *ExpertTable[1];
    EXPECT_EQ(meanSeed, x.MeanSeedInformation);
    EXPECT_FLOAT_EQ(x.MeanSeedInformation, seed);
    EXPECT_FLOAT_EQ(x.MeanInformation, (2.0f * seed + other) / 3);

    // An expert without any assessed item has no information to average.
    ExpertTable[1]->AssessedCount = 0;
    ExpertTable[1]->SeedCount = 0;
    EXPECT_EQ(ComputeMeanInformation(1), 0.0f);
    EXPECT_EQ(x.MeanInformation, 0.0f);
    EXPECT_EQ(x.MeanSeedInformation, 0.0f);
}

TEST_F(InformationTest, DecisionMakersAreMeasuredAnew) {
    TwoItems("UNI");
    ASSERT_EQ(ComputeAllInformation(), RunOk);
    ASSERT_TRUE(AddDecisionMaker(""));
    TAssessment& d = *AssessmentAt(2, 1);
    d.Values[1] = 2.5f, d.Values[2] = 5.5f, d.Values[3] = 12.5f;
    d.Information = 99;
    EXPECT_EQ(GetItemInformation(2, 1), AssessmentAt(1, 1)->Information);
    AssessmentAt(1, 1)->Information = 42;
    EXPECT_EQ(GetItemInformation(1, 1), 42.0f) << "a data expert's is read as stored";
}

// A decision maker's information is remembered with what it was computed from. An item's scale
// is taken as remembered only while the reuse of the left-out runs it was remembered under is
// open (nothing edits an item then): remembered without one, or under one that has closed, the
// scale is read again, even under a reuse that took the closed one's place in memory.
TEST_F(InformationTest, ADecisionMakersRememberedInformationFollowsAnItemsNewScale) {
    struct Row {
        const char* name;
        bool openWhenRemembered;  // a reuse, closed before the scale changes
        bool openWhenAsked;       // another reuse, opened after the scale changed
    };
    const Row rows[] = {
        {"no reuse", false, false},
        {"remembered before a reuse", false, true},
        {"remembered under a reuse since closed", true, false},
        {"remembered under a reuse, asked under the next", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetGlobals();
        SetLevels({5, 50, 95});
        TwoItems("UNI");
        ASSERT_EQ(ComputeAllInformation(), RunOk);
        ASSERT_TRUE(AddDecisionMaker(""));
        const int dm = ExpertCount + 1;
        for (int i = 1; i <= 3; ++i) {
            TAssessment& d = *AssessmentAt(dm, i);
            d.Values[1] = 2.5f, d.Values[2] = 5.5f, d.Values[3] = 12.5f;
            d.Valid = true;
        }
        {
            std::unique_ptr<FullRunReuse> reuse;
            if (row.openWhenRemembered) reuse = std::make_unique<FullRunReuse>();
            MeanInformationOf(dm);
        }
        ItemTable[3]->Scale = "LOG";
        std::unique_ptr<FullRunReuse> reuse;
        if (row.openWhenAsked) reuse = std::make_unique<FullRunReuse>();
        MeanInformationOf(dm);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(AssessmentAt(dm, i)->Information),
                      std::bit_cast<std::uint32_t>(ItemInformation(dm, i)))
                << "item " << i;
    }
}

TEST_F(InformationTest, RefusesLevelsWithoutMassAndBoundsNotComputed) {
    TwoItems("LOG");
    QuantileLevels[2] = 0.05f;  // levels 5, 5, 95
    ComputeBinProbabilities();
    EXPECT_EQ(ComputeAllInformation(), RunBadLevels);

    SetLevels({5, 50, 95});
    // A LOG item whose range was never computed would take the logarithm of a negative bound.
    ItemTable[2]->IntrinsicLow = NoValue;
    AssessmentAt(1, 2)->Information = 5;
    EXPECT_EQ(ComputeAllInformation(), RunNotFinite);
    EXPECT_EQ(CheckedExpert, 1);
    EXPECT_EQ(ItemCount, 2);
    EXPECT_EQ(AssessmentAt(1, 2)->Information, 5.0f) << "nothing that is not finite is stored";
}

// What is computed anew for some items is handed to keep as it was before: each task keeps what
// it overwrites, but where two of the items lead to the same assessments, a task coming second
// would find the first's values, so then every one is kept before any is computed.
TEST_F(InformationTest, EachAssessmentIsKeptAsItWasBeforeItsItemIsComputedAnew) {
    TwoItems("UNI");
    ASSERT_EQ(ComputeAllInformation(), RunOk);
    const float first = AssessmentAt(1, 1)->Information;
    const float third = AssessmentAt(1, 3)->Information;
    ItemTable[1]->IntrinsicHigh = 80.5f;
    ItemTable[3]->IntrinsicHigh = 80.5f;
    RunThreadCount = 1;  // the same item twice is computed twice, which threads would race on
    struct Row {
        std::vector<int> items;
        std::vector<float> kept;  // in the order of the items' tasks
    };
    const Row rows[] = {{{1, 3}, {first, third}}, {{3, 1}, {third, first}}, {{1, 1}, {first, first}}};
    for (const Row& row : rows) {
        AssessmentAt(1, 1)->Information = first;
        AssessmentAt(1, 3)->Information = third;
        std::vector<float> kept(row.items.size(), 0.0f);
        ASSERT_EQ(ComputeInformationOfItems(
                      row.items, [&kept](int t, TAssessment& a) { kept[static_cast<std::size_t>(t)] = a.Information; }),
                  RunOk);
        EXPECT_EQ(kept, row.kept) << row.items[0] << ", " << row.items[1];
        EXPECT_NE(AssessmentAt(1, 1)->Information, first) << "the wider range is computed";
    }
    RunThreadCount = 0;
}

// A row of answers whose range moves again takes the inner terms kept when it moved before and
// gives, bit for bit, what the plain computation gives on the new range. An answer whose values
// changed in between is formed anew; an expert left out of the row moves the answers after it one
// place on, where they find their own terms (the kept bytes show which were formed anew).
TEST_F(InformationTest, KeptTermsGiveThePlainBitsOnTheNextRange) {
    struct Row {
        const char* name;
        const char* scale;
        std::vector<float> levels;
        int edited;  // expert whose answer changes before the second range (0: none)
        int skip;    // place left out of the row on the second range (-1: none)
    };
    const Row rows[] = {
        {"uniform, three quantiles", "UNI", {5, 50, 95}, 0, -1},
        {"log, five quantiles", "LOG", {5, 25, 50, 75, 95}, 0, -1},
        {"an answer edited in between", "UNI", {5, 50, 95}, 3, -1},
        {"the second expert left out", "LOG", {5, 50, 95}, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetGlobals();
        QuantileCount = 0;
        for (const float level : row.levels) QuantileLevels[++QuantileCount] = level / 100;
        ComputeBinProbabilities();
        const int q = QuantileCount;
        AddItem("S1", row.scale, 5);
        AddItem("S2", row.scale, 6);
        AddItem("I", row.scale);
        // Increasing values, whole ones among them (nudged), and two experts with the same ones.
        for (int e = 1; e <= 4; ++e) {
            std::vector<float> values;
            for (int k = 1; k <= q; ++k)
                values.push_back(static_cast<float>(std::min(e, 3) * k) + (k == 2 ? 0.25f : 0));
            AddExpert("E" + std::to_string(e), {values, values, values});
        }
        ASSERT_EQ(CheckCaseData(), 4);
        BuildItemIndexMap();
        TItem& item = *ItemTable[3];
        std::vector<TAssessment*> answers;
        for (int e = 1; e <= 4; ++e) answers.push_back(AssessmentAt(e, 3));
        std::vector<unsigned char> places(4 * KeptTerms::PlaceBytes(q), 0);
        float now[4] = {};
        auto compute = [&](const std::vector<TAssessment*>& rowAnswers, int skip) {
            ExpertCount = static_cast<int>(rowAnswers.size());
            const std::vector<KeptTerms> terms{{places.data(), skip}};
            const int code = ComputeInformationOfRows(
                {2}, {rowAnswers.data()}, {now}, [](int, TAssessment&) {}, &terms);
            ExpertCount = 4;
            return code;
        };
        auto plain = [&] {
            std::vector<float> information;
            for (int e = 1; e <= 4; ++e) information.push_back(ItemInformation(e, 3));
            return information;
        };
        auto expectPlain = [&](const std::vector<float>& want, int skip) {
            for (int e = 1; e <= 4; ++e) {
                if (e - 1 == skip) continue;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(answers[e - 1]->Information),
                          std::bit_cast<std::uint32_t>(want[e - 1]))
                    << "expert " << e;
            }
        };

        item.IntrinsicLow = 0.5f;
        item.IntrinsicHigh = 20.5f;
        std::vector<float> want = plain();
        ASSERT_EQ(compute(answers, -1), RunOk);
        expectPlain(want, -1);
        const std::vector<unsigned char> first = places;

        item.IntrinsicLow = 1.75f;
        item.IntrinsicHigh = 13.0f;
        if (row.edited) answers[row.edited - 1]->Values[2] += 0.5f;
        want = plain();
        std::vector<TAssessment*> rowAnswers;
        for (int p = 0; p < 4; ++p)
            if (p != row.skip) rowAnswers.push_back(answers[p]);
        ASSERT_EQ(compute(rowAnswers, row.skip), RunOk);
        expectPlain(want, row.skip);
        for (int p = 0; p < 4; ++p) {
            const auto at = places.begin() + p * static_cast<std::ptrdiff_t>(KeptTerms::PlaceBytes(q));
            const bool same = std::equal(at, at + static_cast<std::ptrdiff_t>(KeptTerms::PlaceBytes(q)),
                                         first.begin() + (at - places.begin()));
            EXPECT_EQ(same, p != row.edited - 1) << "place " << p;
        }
    }
}

// The means of the left-out runs take terms out of the full run's sums. That gives the plain sum of
// the rest only while no addition rounds: each row's sum is checked against summing the terms left
// in backwards, bit for bit, wherever it says it is exact.
TEST(ExactSumTest, TakingATermOutGivesTheSumOfTheRestWhileExact) {
    struct Row {
        const char* name;
        std::vector<float> terms;
        int taken;  // the term taken out again
        bool exact;
    };
    const Row rows[] = {
        {"information-sized terms", {0.1f, 3.5f, 1e-3f, 250.25f, 7.0f, 0.0f}, 2, true},
        // 1e20 + 1 needs 67 bits: the sum of 1e20, 1 and -1e20 is 0 in extended precision.
        {"a term lost beside a large one", {1e20f, 1.0f, -1e20f}, 2, false},
        {"a term the smallest unit of which is far below the sum", {1e-30f, 3.0f, 5.0f}, 1, false},
        {"a term that is not finite", {1.0f, INFINITY, 2.0f}, 0, false},
        {"zeros only", {0.0f, -0.0f}, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExactSum sum;
        for (float v : row.terms) sum.Add(v);
        EXPECT_EQ(sum.Exact(), row.exact);
        if (!row.exact) continue;
        sum.Remove(row.terms[static_cast<std::size_t>(row.taken)]);
        long double rest = 0;
        for (int t = static_cast<int>(row.terms.size()) - 1; t >= 0; --t)
            if (t != row.taken) rest += row.terms[static_cast<std::size_t>(t)];
        const long double got = sum.Total();
        EXPECT_EQ(std::memcmp(&got, &rest, 10), 0)
            << static_cast<double>(got) << " against " << static_cast<double>(rest);
    }
    // A term counted but not added bounds the sum as well.
    ExactSum sum;
    sum.Add(3.0f);
    EXPECT_TRUE(sum.Exact());
    sum.Count(1e-30f);
    EXPECT_FALSE(sum.Exact());
}

}  // namespace
