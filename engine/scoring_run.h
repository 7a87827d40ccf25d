// The one entry of the scoring engine, and the two checks that can refuse a run.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/calibration.h"
#include "engine/constants.h"
#include "engine/exact_sum.h"

namespace halvorine {

struct InformationMeans;
struct KeptTerms;
class KnownDiscrepancies;
struct TAssessment;
struct TExpert;
struct TItem;
class PoolLayoutStore;
struct ScreenPoints;

// Scores the case with the run options in the globals: ranges (unless BayesianUpdates), information
// (unless InformationComputed), the weights of WeightType, the decision maker in
// ExpertTable[ExpertCount+1] (at the best significance level when OptimiseDM is set, for global
// and item weights), the scores of experts and decision maker, and the discrepancies when
// DiscrepancyOn is set outside a robustness run. code is 0, an item number (global weights: no
// weighted expert answered it) or a RunCode of engine/run_codes.h; on a non-zero code the decision
// maker is incomplete.
void RunCalculation(int& code);

// User weights (WeightType UserWeighting): checks the Weight fields of experts 1..ExpertCount and, when they
// pass, gives the experts without one an equal share of what the others leave. False with
// RunUserWeightIsOne, RunNoUserWeights, RunUserWeightOutOfRange or RunUserWeightSum in code (then
// nothing is changed).
bool CheckUserWeights(int& code);

// Without optimisation and with global or item weights: sets the admissible range 0 ..
// the largest calibration score (MinSignificanceLevel, MaxSignificanceLevel; SignificanceLevel
// becomes 0.03) and tells whether UserSignificanceLevel lies in it. recompute: first rebuild the
// calibration levels. True at once for the other cases.
bool CheckSignificanceLevel(bool recompute);

// The distinct uncut calibration scores of the data experts, ascending, into levels[1..K] (K = 0
// without data experts). The experts' stored scores are not changed.
void SortedCalibrationLevels(float (&levels)[MaxExpertCount + 1], int& K);

// What the left-out runs of a robustness run take over from the full run before them. An
// assessment's information depends on nothing but its values and its item's intrinsic range, so
// while one of these is open, a run with InformationComputed clear computes the information only
// of the items whose range differs from the one the full run left; every other assessment keeps
// the full run's. Opened right after the full run and closed with the robustness run: what a run
// inside it overwrote is put back before the next run and when it closes, so nothing it holds can
// serve a later run on edited, filtered or merged data. It also holds the item layouts the
// optimisation's pooling hands from one run to the next (each taken only where it still holds).
class FullRunReuse {
public:
    // Remembers the ranges of the items 1.. up to the first empty slot, which the information of
    // their assessments was computed on.
    FullRunReuse();
    ~FullRunReuse();
    FullRunReuse(const FullRunReuse&) = delete;
    FullRunReuse& operator=(const FullRunReuse&) = delete;

    // The one open, if any.
    static FullRunReuse* Open();

    // A number no other reuse in this process had: what was remembered while this one was open
    // is told apart from what was remembered before it, or while another was.
    std::uint64_t Serial() const { return serial_; }

    // Whether x, ExpertTable[e], is one of the full run's data experts and e one of the data
    // experts' places: then e is a data expert (IsDataExpert), as the full run's data experts
    // stay, which is told without reading the far end of x's record.
    bool FullRunExpert(int e, const TExpert* x) const;

    // While one lives, the table, the item map and the experts stay as they are (around a pass
    // over the experts side by side that only reads them): whether the table and map are as the
    // last ComputeInformation found them, and the experts as checked, is found once instead of at
    // every expert's call. Made and ended on the thread that opened the reuse; null: nothing.
    class Hold {
    public:
        explicit Hold(FullRunReuse* reuse);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        FullRunReuse* reuse_;
    };

    // ComputeAllInformation for a left-out run: the full run's information back where the last run
    // changed it, then the items whose range moved computed anew. The same code, CheckedExpert
    // and ItemCount as ComputeAllInformation.
    int ComputeInformation();

    // How many items the last ComputeInformation computed anew.
    int ItemsComputed() const { return computed_; }

    // The intrinsic range item had when the full run ended; false for an item it did not have.
    bool FullRange(const TItem* item, float& low, float& high) const;

    // The pooling's item layouts, handed from one left-out run's optimisation to the next.
    PoolLayoutStore& Layouts();

    // Whether the data experts now in the table are the full run's, or all but one of them, so
    // that SpanOf can tell the span of the items the full run had. Read before SpanOf.
    bool SpansHold();
    // The span of the present data experts' valid assessments of item (see ComputeIntrinsicRange):
    // assessed, and the lowest first and highest last quantile. False when it must be computed.
    bool SpanOf(const TItem* item, bool& assessed, float& low, float& high) const;

    // WidenedRange for item, ItemTable[i], from its span: remembered, per item, with what it was found
    // from, since most items keep their span from one left-out run to the next, and an item's
    // other fields are not edited while this is open. Items side by side, each asked once.
    int WidenedRangeOf(int i, const TItem* item, bool assessed, float low, float high, float& L, float& U, float& lo,
                       float& hi, float overshoot);

    // The data experts' calibration scores all[e] (by expert number) in ascending order, from those
    // the last KeepSortedScores kept, when only a few experts' scores differ (the one left out
    // changes hands between left-out runs next to each other). False when they must be sorted,
    // then kept with KeepSortedScores; also false with a score that is NaN or -0, whose place
    // among its equals a sort would choose.
    bool SortedScores(const std::vector<float>& all, std::vector<float>& sorted);
    void KeepSortedScores(const std::vector<float>& sorted);
    // The data experts' calibration scores into all[e] without asking for each: those kept are
    // taken where nothing a score is found from changed since (the options, the seed items, each
    // expert's seed count), and only the experts not there then are asked for theirs. False when
    // the scores must be asked for (then only data experts' entries may have been written).
    bool ScoresAsKept(std::vector<float>& all);

    // RelativeEntropyOfSeeds for data expert x (ExpertTable[e]) from the hits per bin of its valid
    // seed assessments in the full run, less those of the full run's seed items no longer in the
    // table; remembered with the hits, the seed count, the levels and the rounding it was found
    // from, since most left-out runs ask again what the run before asked. Asked for different
    // experts side by side as CalibrationOf. False when the table or the item map are not as the
    // last ComputeInformation found them, or x is not one of the full run's experts.
    bool SeedEntropy(int e, const TExpert* x, float& I);

    // Data expert x's (ExpertTable[e]'s) mean information (MeanInformationOf) from the full run's sums, less the
    // items no longer reached and with the information computed anew in place of the full run's.
    // False when a sum would not be exact, the table or the map are not as the last
    // ComputeInformation found them, or x is not one of the full run's experts.
    bool MeansOf(int e, const TExpert* x, InformationMeans& means) const;

    // True when every assessment of data expert x (ExpertTable[e]) is known to have finite scores
    // (AnswerScoresFinite): they had in the full run, and with global or equal weights a left-out
    // run changes no more of them than the information computed anew. False: not known.
    bool AnswersFinite(int e, const TExpert& x) const;

    // CheckCaseData for a left-out run, from the full run's checks: the items no longer in the
    // table are filtered out, the experts are the full run's or some of them. False, with nothing
    // changed, when the case is not one these checks tell (then CheckCaseData is to run).
    bool CheckCase(int& code);

    // Whether the experts in the table are still those the last CheckCase of this run checked
    // with success: then the validity of every assessment in a slot it did not filter is the full
    // run's, and each data expert holds an assessment in every slot up to the last item's.
    bool ExpertsAsChecked() const;
    // Slot s holds an item's assessments that CheckCase left as the full run checked them.
    bool SlotAsChecked(int s) const;
    // The smallest seed count among the data experts as the last CheckCase of this run set them,
    // while ExpertsAsChecked holds (nothing else counts a data expert's seeds while this is open):
    // a recount of the decision maker need not visit every expert's record. False: not known.
    bool CheckedMinSeedCount(int& min) const;
    // The experts whose assessment in slot s is valid, as positions among the full run's data
    // experts in table order; the position of the one left out now, or -1.
    const std::vector<int>& ValidInSlot(int s) const { return validBySlot_[static_cast<std::size_t>(s)]; }
    int LeftOutPosition() const { return leftOutAt_; }
    // The full run's data expert at that place.
    const TExpert* ExpertAt(int position) const { return byPosition_[static_cast<std::size_t>(position)]; }
    // Brings ValidNumbers up to the expert left out now. Between left-out runs next to each other
    // one number changes hands only, so each list is mended where it can be, not made anew.
    void NumberValidLists();
    // ValidInSlot(s) as expert numbers in the table checked now, as NumberValidLists last left
    // them: the positions before the one left out one more, those after it as they are.
    const std::vector<int>& ValidNumbers(int s) const { return numbered_[static_cast<std::size_t>(s)]; }
    // The left-out position ValidNumbers stand for (-2: none made).
    int NumberedFor() const { return numberedFor_; }
    // The places of the experts numbered as ValidNumbers number them, as bits: a look-up of who
    // among them answered slot s validly reads a few words instead of the slot's list.
    std::vector<std::uint64_t> PlacesOf(const std::vector<int>& experts) const;
    bool AnyValidAt(int s, const std::vector<std::uint64_t>& places) const;

    // The screening's points of the seed items, handed from one left-out run to the next.
    ScreenPoints& Screening();

    // The robustness discrepancies' terms, kept from one left-out run to the next.
    KnownDiscrepancies& Discrepancies();

    // CalibrationOfEntropy for expert x (present, ExpertTable[e]) and seed entropy I, remembered for each of the
    // full run's data experts with the statistic and the options it was found from: a left-out
    // run mostly asks again what the runs before it asked. The call for one expert writes that
    // expert's entry only, so different experts may be asked side by side (never one twice at
    // once).
    float CalibrationOf(int e, const TExpert* x, float I);

    // "weightsw.dat" as a left-out run would write it now: one line per present expert, its
    // number and raw weight. Nothing reads the file while the left-out runs go on, so only the
    // last of these is written, when the robustness run closes this.
    void KeepWeightsFile(std::vector<std::pair<int, float>> lines);
    // How many times KeepWeightsFile was called: a left-out run that changes it would have written
    // the file.
    int WeightsFilesKept() const { return weightsFilesKept_; }

private:
    struct Range {
        std::uint32_t Low = 0;
        std::uint32_t High = 0;
    };
    struct Saved {
        TAssessment* Assessment = nullptr;
        float Information = 0;
        float Low = 0;
        float High = 0;
    };
    // One item's span in the full run, and what leaving out one expert leaves of it.
    struct Span {
        int Count = 0;                            // valid assessments of data experts
        float Low = 0, High = 0;                  // their lowest first and highest last quantile
        const TExpert* LowBy = nullptr;           // the one expert at Low, when it is the only one
        const TExpert* HighBy = nullptr;          // the one expert at High, when it is the only one
        float LowOfOthers = 0, HighOfOthers = 0;  // without that expert (when Count > 1)
    };
    // One expert's seed hits in the full run: per bin, and the bin of each seed item counted.
    struct Hits {
        int PerBin[MaxQuantileCount + 2] = {};
        std::vector<std::pair<const TItem*, int>> Items;
        // The last entropy SeedEntropy found, and what from.
        struct {
            bool Known = false;
            int Q = 0, Seeds = 0, Rounding = 0;
            int Hits[MaxQuantileCount + 2] = {};
            std::uint32_t Bins[MaxQuantileCount + 2] = {};
            float Value = 0;
        } Entropy;
    };
    // One expert's sums of information in the full run over the slots the full map reaches (all,
    // and those of seed items).
    struct Means {
        ExactSum All, Seed;
        bool Finite = false;  // AnswerScoresFinite
    };
    // One expert's information in one assessment slot in the full run.
    struct SlotInformation {
        float Information = 0;
        char Kind = 0;  // 0: no assessment reached, 1: of another item, 2: of a seed item
    };
    // One expert's check with no item filtered out: as CheckExpertData counts.
    struct Checked {
        int Position = 0;  // among the full run's data experts
        int Assessed = 0, Seeds = 0, Invalid = 0, Valid = 0, SeedAnswers = 0;
    };
    void PutBack();
    void ReadChecks();
    void ReadSpans();
    void ReadHits();
    void ReadMeans();
    void NoteTable();
    void NoteSlots(const std::vector<int>& computed);
    bool TableAsNoted() const;
    bool TableAsNotedNow() const;
    bool ExpertsAsCheckedNow() const;

    std::unordered_map<const TItem*, Range> ranges_;
    // The full run's items 1.. in table order, and their ranges: a left-out run mostly has the
    // same items in the same places.
    std::vector<const TItem*> fullItems_;
    std::vector<Range> fullRanges_;
    std::unordered_map<const TItem*, Span> spans_;
    std::vector<const TExpert*> experts_;  // the full run's data experts, in table order
    const TExpert* leftOut_ = nullptr;     // the one of them missing now (SpansHold)
    std::unordered_map<const TExpert*, Hits> hits_;
    // The table and map as ComputeInformation last found them, and the full run's seed items
    // missing from them.
    std::vector<const TItem*> table_;
    std::vector<std::uint16_t> map_;
    std::vector<const TItem*> missing_;
    std::unordered_map<const TExpert*, Means> means_;
    // Slot s of the expert at place p of experts_ at s * experts_.size() + p: a slot computed anew
    // is read for every expert in turn.
    std::vector<SlotInformation> slotInformation_;
    // The assessment in slot s of the expert at place p, placed as slotInformation_: a slot
    // computed anew reads its experts' assessments from one row instead of from every expert.
    std::vector<TAssessment*> slotAssessments_;
    // What the last ComputeInformation wrote, when it read its rows from slotAssessments_: the
    // rows (slot rowSlots_[r] of the experts then in the table, rowExperts_ of them, in table
    // order, the one at place rowLeftOut_ of experts_ left out, -1: none) and the information
    // written in them, placed alike. newRows_[k] is newSlots_[k]'s row (-1: none).
    std::vector<TAssessment*> rows_;
    std::vector<float> rowInformation_;
    std::vector<int> rowSlots_, newRows_;
    int rowExperts_ = 0;
    int rowLeftOut_ = -1;
    bool rowsHold_ = false;
    // The last ComputeInformation wrote a finite information to every assessment it reached.
    bool computedFinite_ = false;
    bool ReadRows(const std::vector<int>& items);
    // The inner terms (KeptTerms) of the answers in a slot whose item's range moved, by place
    // among the full run's experts, kept for the next left-out run that moves it again: an item
    // moves when the one expert at an end is left out, so one with a different expert alone at
    // each end moves twice. Kept with what they were formed from besides the answers; taken once.
    struct SlotTerms {
        const TItem* Item = nullptr;
        bool IsLog = false, Plain = false;
        int Q = 0, Rounding = 0;
        int Due = -1;  // the place of the expert whose left-out run is to take them
        std::uint32_t Bins[MaxQuantileCount + 2] = {};
        std::vector<unsigned char> Places;
        bool operator==(const SlotTerms& o) const;
    };
    std::vector<std::unique_ptr<SlotTerms>> slotTerms_;  // by slot
    std::size_t termBytes_ = 0;
    // The terms to hand to the computation of slot s, which item now fills; taken: they were kept
    // by an earlier run (and go once this one is done).
    KeptTerms TermsOf(int s, const TItem* item, bool& taken);
    void DropTerms(int s);
    // The lists ComputeInformation keeps its slots' assessments in, kept for the next run.
    std::vector<std::vector<Saved>> keptLists_;
    float NewInformation(std::size_t k, int p, const TExpert* x) const;
    std::vector<std::uint16_t> fullMap_;
    // Since the full run: the slots the map no longer reaches and those computed anew (false
    // when the map reaches others).
    std::vector<int> goneSlots_, newSlots_;
    bool slotsHold_ = false;
    // Every expert holds the assessments of slotItems_[1..] in those slots, and nothing after.
    std::unordered_map<const TExpert*, Checked> checked_;
    std::unordered_map<const TItem*, int> slotOf_;
    std::vector<const TItem*> slotItems_;
    bool checksHold_ = false;
    std::vector<TAssessment*> madeValid_;  // invalid in the full run, valid as filtered out now
    std::vector<std::vector<int>> validBySlot_;
    std::vector<std::vector<int>> numbered_;  // ValidNumbers
    int numberedFor_ = -2;                    // the position they leave out (-1: none, -2: not made)
    // ValidInSlot as bits: slot s's words from s * bitsPerSlot_.
    std::vector<std::uint64_t> validBits_;
    std::size_t bitsPerSlot_ = 0;
    bool ValidAt(std::size_t s, int position) const;
    std::vector<const TExpert*> byPosition_;
    std::unique_ptr<ScreenPoints> screening_;
    std::unique_ptr<KnownDiscrepancies> discrepancies_;
    // What the last CheckCase found: the experts, the one left out, the slots it filtered.
    std::vector<const TExpert*> checkedExperts_;
    int leftOutAt_ = -1;
    std::vector<char> filteredNow_;
    bool checkedNow_ = false;
    int checkedMinSeeds_ = 0;
    std::vector<Saved> saved_;
    // What each calibration was found from: the statistic's bits, the degrees of freedom, the
    // exact distribution or the tables, the rounding mode.
    struct Calibration {
        bool Known = false;
        std::uint32_t Statistic = 0;
        int Df = 0;
        bool Exact = false;
        int Rounding = 0;
        float Value = 0;
    };
    std::unordered_map<const TExpert*, Calibration> calibrations_;
    // Each of the full run's data experts' entries, by its place in experts_; asked for once per
    // expert in every pass, so found without a search where the place can be told (PositionOf).
    struct Kept {
        Hits* OfHits = nullptr;
        Means* OfMeans = nullptr;
        Calibration* OfCalibration = nullptr;
    };
    std::vector<Kept> kept_;
    // What WidenedRangeOf found for the item at each index, the last two spans it was asked for.
    struct Widened {
        const TItem* Item = nullptr;
        bool Assessed = false, LogRange = false, HasRealisation = false;
        int Rounding = 0;
        std::uint32_t Low = 0, High = 0, Overshoot = 0, Realisation = 0;
        float L = 0, U = 0, Lo = 0, Hi = 0;
    };
    std::vector<Widened> widened_;
    // The scores SortedScores was last asked for, by place in experts_ (NaN: expert not there),
    // and those kept with KeepSortedScores, sorted.
    std::vector<float> scoresAsked_, scoresKept_, sortedKept_;
    bool scoresKnown_ = false;
    // What the kept scores were found from (ScoresAsKept).
    struct ScoreSettings {
        bool Usable = false;
        CalibrationOptions Options;
        std::vector<const TItem*> Missing;
        std::vector<int> Seeds;  // by place in experts_
        bool operator==(const ScoreSettings&) const = default;
    };
    // Fills now in place: a copy of the process that runs left-out runs then frees nothing the
    // process made before it.
    void ScoreSettingsNow(ScoreSettings& now) const;
    ScoreSettings scoreSettings_, scoreSettingsNow_;
    std::unordered_map<const TExpert*, int> positions_;
    // Where x, expert e now, is in experts_: at e - 1 or e in a table in the full run's order,
    // with one of them left out at most; -1 for none of them.
    int PositionOf(int e, const TExpert* x) const;
    // What the outermost Hold found (-1: none held).
    int holds_ = 0;
    int tableHeld_ = -1, expertsHeld_ = -1;
    std::vector<std::pair<int, float>> weightsFile_;
    bool weightsFileDue_ = false;
    int weightsFilesKept_ = 0;
    std::unique_ptr<PoolLayoutStore> layouts_;
    int computed_ = 0;
    FullRunReuse* outer_ = nullptr;
    std::uint64_t serial_ = 0;
};

}  // namespace halvorine
