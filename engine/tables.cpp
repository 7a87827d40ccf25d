/*
 * Keeps the global item and expert tables and each expert's assessment slots in step, so that item
 * i sits in the same slot for every expert. Creation and insertion open a matching slot in every
 * expert. Deletion frees assessments and then compacts the slots. Filtering moves records into
 * side tables and back, and ExpertCount follows each move; an ExpertCount of 0 means the data
 * experts have not been counted yet. The checks validate quantiles, count seeds and, through
 * BuildItemIndexMap, set the ItemIndexMap that AddDecisionMaker reads afterwards.
 */
#include "engine/tables.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/core/pascal_str.h"
#include "common/core/slot_table.h"
#include "common/core/text.h"
#include "engine/nudge.h"
#include "engine/worker_pool.h"

namespace halvorine {

namespace {

// rfind starting at position 0 can only match at the very start, so this is true exactly when s
// begins with prefix.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// A null assessment counts as all missing, so an item an expert has no slot for adds no values.
// Only quantiles 1..QuantileCount are looked at.
bool ValuesAllMissing(const TAssessment* a) {
    if (!a) return true;
    for (int k = 1; k <= QuantileCount; ++k)
        if (!IsMissing(a->Values[k])) return false;
    return true;
}

// Decision makers are skipped, so only data experts' values decide whether an item holds data.
bool ItemHasValues(const TItem* item) {
    for (int e = 1; e <= ExpertSlotCount; ++e) {
        const TExpert* x = ExpertTable[e].get();
        if (!x || x->IsDecisionMaker) continue;
        if (!ValuesAllMissing(FindAssessment(x, item))) return true;
    }
    return false;
}

// Scans every slot, not just those up to ItemCount.
bool ExpertHasValues(const TExpert* x) {
    for (int s = 1; s <= MaxItemCount; ++s)
        if (x->Assessments[s] && !ValuesAllMissing(x->Assessments[s].get())) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- small queries

bool IsSeedItem(const TItem* item) {
    // A seed needs both the flag and a realisation above MissingValue; a flagged item still
    // holding the missing marker is not a seed.
    return item && item->HasRealisation && item->Realisation > MissingValue;
}

bool IsLogItem(const TItem* item) {
    return item && IsLogScale(item->Scale);
}

// ---------------------------------------------------------------- identifiers

std::string DefaultDecisionMakerId(int count) {
    return NumberedId("DMaker", 2, count, 8);
}

// ---------------------------------------------------------------- creation

TItem* NewItem(const std::string& id, const std::string& name, int index) {
    // The new item starts on the default scale with no realisation. It is null when NewNamedRecord
    // gives no record.
    TItem* item = NewNamedRecord(ItemTable, index, MaxItemCount, id, name);
    if (!item) return nullptr;
    item->Scale = ScaleNames[DefaultScale];
    item->Realisation = NoValue;
    return item;
}

TExpert* NewExpert(const std::string& id, const std::string& name, int index) {
    return NewNamedRecord(ExpertTable, index, ExpertSlotCount, id, name);
}

// Any assessment already in the slot is replaced and freed by the move. All MaxQuantileCount
// values are set to NoValue, not only QuantileCount of them, so raising QuantileCount later finds
// NoValue. The returned pointer is owned by the expert.
TAssessment* NewAssessment(TExpert* expert, int slot) {
    if (!expert || slot < 1 || slot > MaxItemCount) return nullptr;
    auto a = MakeRecord<TAssessment>();
    if (!a) return nullptr;
    for (int k = 1; k <= MaxQuantileCount; ++k) a->Values[k] = NoValue;
    a->Distribution.Family = FamilyNone;
    expert->Assessments[slot] = std::move(a);
    return expert->Assessments[slot].get();
}

void InsertAssessmentSlot(TExpert* expert, int pos, int itemIndex, bool create) {
    if (!expert || pos < 1 || pos > MaxItemCount) return;
    // A result of 0 means no slot could be opened, and then nothing is created.
    if (OpenSlot(expert->Assessments, pos, MaxItemCount) == 0) return;
    if (create) {
        TAssessment* a = NewAssessment(expert, pos);
        if (a && itemIndex >= 1 && itemIndex <= MaxItemCount) a->Item = ItemTable[itemIndex].get();
    }
}

// After the item lands at pos, every expert gets a fresh assessment in slot pos for it, which
// keeps item i in slot i. The loop covers the first ExpertCount experts, or all MaxExpertCount
// when the count is unknown.
int InsertItem(const std::string& id, const std::string& name, int pos) {
    pos = InsertCreated(ItemTable, pos, MaxItemCount, [&](int k) { return NewItem(id, name, k); });
    if (pos == 0) return 0;
    int last = ExpertCount > 0 ? ExpertCount : MaxExpertCount;
    for (int e = 1; e <= last; ++e)
        if (ExpertTable[e]) InsertAssessmentSlot(ExpertTable[e].get(), pos, pos, true);
    return pos;
}

int InsertExpert(const std::string& id, const std::string& name, int pos) {
    if (pos < 1) pos = 1;
    TExpert* x = InsertNamedRecord(ExpertTable, pos, ExpertSlotCount, id, name);
    if (!x) return 0;
    // The count is only kept up to date once it is known; 0 stays 0.
    if (ExpertCount > 0) ++ExpertCount;

    bool anyItem = false;
    for (int i = 1; i <= MaxItemCount; ++i)
        if (ItemTable[i]) anyItem = true;
    // With no items at all, InsertItem creates the first one, and its own loop gives the new
    // expert that slot too.
    if (!anyItem) {
        if (InsertItem("", "", 1) == 0) return 0;
        return pos;
    }
    // ExpertCount has already been raised here. With 3 data experts, inserting at 2 makes the
    // count 4, and 4 > 2 creates assessments. Inserting at 4 gives 4 > 4, which is false, so the
    // slots are only opened.
    bool create = ExpertCount == 0 || ExpertCount > pos;
    for (int i = 1; i <= MaxItemCount; ++i)
        if (ItemTable[i]) InsertAssessmentSlot(x, i, i, create);
    return pos;
}

bool AddDecisionMaker(const std::string& requestedId) {
    // A decision maker needs data experts to follow and a slot for every item.
    if (ExpertCount < 1 || !ExpertTable[1]) return false;
    for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i) {
        int slot = (*ItemIndexMap)[i];
        if (slot < 1 || slot > MaxItemCount) return false;
    }
    // Also refuses when one more expert would not fit.
    if (ExpertCount + 1 > ExpertSlotCount) return false;

    // The id is cut to 8 characters. DecisionMakerCount rises even if the insertion below fails.
    std::string id = CutTo(requestedId, 8);
    ++DecisionMakerCount;
    if (Trim(id).empty()) id = DefaultDecisionMakerId(DecisionMakerCount);

    // Placed right after the data experts. InsertExpert raised ExpertCount, so the next line
    // lowers it again to keep the decision maker out of the data-expert count.
    int pos = InsertExpert(id, "", ExpertCount + 1);
    if (pos == 0) return false;
    if (ExpertCount > 0) --ExpertCount;

    TExpert* dm = ExpertTable[pos].get();
    dm->IsDecisionMaker = true;
    // Clears the items that InsertExpert attached, so the slots are rebuilt from ItemIndexMap
    // below.
    for (auto& a : dm->Assessments)
        if (a) a->Item = nullptr;
    bool ok = true;
    // Each item's assessment goes into the slot the first expert uses for it and starts valid. A
    // failed allocation is reported through ok but does not stop the loop.
    for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i) {
        int slot = (*ItemIndexMap)[i];
        TAssessment* a = NewAssessment(dm, slot);
        if (!a) {
            ok = false;
            continue;
        }
        a->Item = ItemTable[i].get();
        a->Valid = true;
    }
    dm->HasInvalid = false;
    const TExpert* first = ExpertTable[1].get();
    // Slots that still have no item borrow the first expert's item at the same slot.
    for (int s = 1; s <= MaxItemCount; ++s) {
        TAssessment* a = dm->Assessments[s].get();
        if (a && !a->Item && first->Assessments[s]) a->Item = first->Assessments[s]->Item;
    }
    dm->FilterFlag = false;
    return ok;
}

// ---------------------------------------------------------------- lookups

void BuildItemIndexMap() {
    // For each item, stores the slot where the first expert's assessment points to it, or 0. The
    // inner search stops at the first empty slot, so an item past a gap maps to 0. Example: item 3
    // in the first expert's slot 5 gives ItemColumnMap[3] = 5.
    const TExpert* first = ExpertTable[1].get();
    if (!first) return;
    for (int i = 1; i <= MaxItemCount; ++i) {
        ItemColumnMap[i] = 0;
        const TItem* item = ItemTable[i].get();
        if (!item) continue;
        for (int s = 1; s <= MaxItemCount && first->Assessments[s]; ++s) {
            if (first->Assessments[s]->Item == item) {
                ItemColumnMap[i] = static_cast<std::uint16_t>(s);
                break;
            }
        }
    }
    ItemIndexMap = &ItemColumnMap;
}

void ExcludeItemFromIndexMap(int k, IndexMapType& target) {
    // Copies the map without entry k, shifting later entries down one; the slot numbers themselves
    // are not changed. With k = 2, target[2] takes ItemColumnMap[3].
    for (int i = 1; i < MaxItemCount; ++i) target[i] = i < k ? ItemColumnMap[i] : ItemColumnMap[i + 1];
    target[MaxItemCount] = 0;
}

TAssessment* FindAssessment(const TExpert* expert, const TItem* item) {
    if (!expert || !item) return nullptr;
    // Linear search; returns the first slot pointing at the item.
    for (int s = 1; s <= MaxItemCount; ++s)
        if (expert->Assessments[s] && expert->Assessments[s]->Item == item) return expert->Assessments[s].get();
    return nullptr;
}

// ---------------------------------------------------------------- deletion and compaction

void CompactItems(int from) {
    CompactSlots(ItemTable, from, MaxItemCount);
}

void CompactExperts(int from) {
    CompactSlots(ExpertTable, from, ExpertSlotCount);
}

void CompactAssessments(TExpert* expert, int from) {
    if (expert) CompactSlots(expert->Assessments, from, MaxItemCount);
}

void DeleteAssessmentsOfItems(TExpert* expert, int first, int last, const ItemTableType& table) {
    if (!expert) return;
    // The item range is clamped to 1..MaxItemCount.
    first = std::max(first, 1);
    last = std::min(last, MaxItemCount);
    int lowest = MaxItemCount + 1;
    int start = 1;
    for (int j = first; j <= last; ++j) {
        const TItem* item = table[j].get();
        if (!item) continue;
        // One pass over the slots, starting where the previous item was found.
        for (int n = 0; n < MaxItemCount; ++n) {
            // The search wraps around from the previous match. With MaxItemCount 10 and start 9, s
            // runs 9, 10, 1, …, 8, so items stored in slot order are found almost at once.
            int s = (start - 1 + n) % MaxItemCount + 1;
            auto& a = expert->Assessments[s];
            if (a && a->Item == item) {
                a.reset();
                lowest = std::min(lowest, s);
                start = s;
                break;
            }
        }
    }
    // Compaction starts at the lowest freed slot; slots before it are unchanged.
    if (lowest <= MaxItemCount) CompactAssessments(expert, lowest);
}

void DeleteItemFromExperts(int index, const ItemTableType& table) {
    // Decision makers too: none may keep a pointer to a freed item.
    for (int e = 1; e <= ExpertSlotCount; ++e)
        if (ExpertTable[e]) DeleteAssessmentsOfItems(ExpertTable[e].get(), index, index, table);
}

void DeleteItems(bool keepAssessments, int first, int last, ItemTableType* side, ItemTableType& table) {
    // When items only move into a side table, or keepAssessments is set, the assessments stay and
    // keep pointing at the items.
    const int removed = TakeOut(table, first, last, side, [&](int j) {
        if (!side && !keepAssessments) DeleteItemFromExperts(j, table);
    });
    // Compacts from first only if something was taken out.
    if (removed > 0) CompactItems(first);
}

void DeleteExperts(int first, int last, ExpertTableType& table, ExpertTableType* side) {
    first = std::max(first, 1);
    last = std::min(last, ExpertSlotCount);
    int removed = 0;
    // removed counts only data experts, those at positions up to ExpertCount.
    TakeOut(table, first, last, side, [&](int j) {
        if (j <= ExpertCount) ++removed;
    });
    // Counts and compaction apply only to the main table; a side table is left as TakeOut leaves
    // it.
    bool onExperts = &table == &ExpertTable;
    if (!onExperts) return;
    // Removing the whole range 1..MaxExpertCount skips compaction.
    if (!(first == 1 && last == MaxExpertCount)) CompactExperts(first);
    // With 5 data experts, deleting 4..7 reaches the end, so the count becomes 3. Deleting 2..3
    // subtracts the 2 removed, which also gives 3. ExpertCountBeforeFilter keeps the earlier
    // count, or 0 when no data expert was hit.
    if (ExpertCount > 0 && ExpertCount >= first) {
        ExpertCountBeforeFilter = ExpertCount;
        if (last >= ExpertCount)
            ExpertCount = first - 1;
        else
            ExpertCount -= removed;
        if (ExpertCount < 0) ExpertCount = 0;
    } else {
        ExpertCountBeforeFilter = 0;
    }
}

int MoveItems(int dest, int first, int last, ItemTableType& side) {
    // dest is raised to at least 1; only the number moved is returned.
    return MoveFromSide(ItemTable, MaxItemCount, std::max(dest, 1), first, last, side).Moved;
}

namespace {

// Counts the data experts that came back into the table, also after a pass stopped for want of room.
int CountExpertsBack(int moved) {
    // An unknown count (0) stays unknown.
    if (ExpertCount >= 1 && moved > 0) {
        ExpertCount += moved;
        ExpertCountBeforeFilter = 0;
    }
    return moved;
}

}  // namespace

int MoveExperts(int dest, int first, int last, ExpertTableType& side) {
    return CountExpertsBack(MoveFromSide(ExpertTable, ExpertSlotCount, std::max(dest, 1), first, last, side).Moved);
}

// ---------------------------------------------------------------- filtering

void FilterItemsOut(ItemTableType& side) {
    if (ItemsFilterEnabled) FilterFlaggedOut(ItemTable, side, MaxItemCount, MaxItemCount);
}

int RestoreFilteredItems(ItemTableType& side) {
    // An item that finds no room stays in the side table rather than being lost.
    return RestoreFromSide(ItemTable, MaxItemCount, side, MaxItemCount);
}

void ClearItemFilter() {
    for (int i = 1; i <= MaxItemCount; ++i) {
        TItem* flagged = RobustnessFlaggedItems[i];
        if (flagged) {
            // Moves the item back only when it is missing from the table and FilteredItems holds
            // it at the same index. The flag is then cleared either way.
            if (ItemTable[i].get() != flagged && FilteredItems[i].get() == flagged) MoveItems(i, i, i, FilteredItems);
            RobustnessFlaggedItems[i] = nullptr;
            if (ItemTable[i] && ItemTable[i].get() == flagged) ItemTable[i]->FilterFlag = false;
        }
    }
}

void ClearItemSideTables() {
    // The side table owns the items moved out; put them back instead of dropping them.
    RestoreFilteredItems(FilteredItems);
    RobustnessFlaggedItems.fill(nullptr);
}

void FilterExpertsOut(ExpertTableType& side) {
    if (!ExpertsFilterEnabled) return;
    // Only the data experts (or every expert, if the count is unknown) are candidates. The
    // predicate also keeps decision makers in place.
    int n = ExpertCount > 0 ? ExpertCount : MaxExpertCount;
    const int moved = FilterFlaggedOut(ExpertTable, side, n, ExpertSlotCount,
                                       [](const TExpert& x) { return x.FilterFlag && !x.IsDecisionMaker; });
    // A negative result is treated as failure, and the counts stay as they were.
    if (moved < 0) return;
    ExpertCountBeforeFilter = ExpertCount;
    if (ExpertCount > 0) ExpertCount -= moved;
}

void RestoreFilteredExperts(ExpertTableType& side) {
    // At most MaxExpertCount experts are restored.
    CountExpertsBack(RestoreFromSide(ExpertTable, ExpertSlotCount, side, MaxExpertCount));
}

// ---------------------------------------------------------------- identifiers, weights, quantiles

bool DefaultItemNames() {
    bool result = false;
    // Restarts after every deletion, because DeleteItems shifts the items that follow.
    for (;;) {
        int stopAt = 0;
        for (int i = 1; i <= MaxItemCount; ++i) {
            TItem* item = ItemTable[i].get();
            if (!item) continue;
            const std::string& id = item->Id;
            // Ids beginning with "_item" are renumbered to match the item's current position.
            if (StartsWith(id, "_item")) {
                item->Id = DefaultItemId(i);
            } else if (id.empty()) {
                bool hasName = !Trim(item->Name).empty();
                bool hasRealisation = item->HasRealisation;
                // Row 1 is never deleted, even when empty; i > 1 protects it.
                if (!hasName && !hasRealisation && i > 1) {
                    // Only a truly empty row goes: an item with values keeps them under a default id.
                    if (!ItemHasValues(item)) {
                        stopAt = i;
                        break;
                    }
                    item->Id = DefaultItemId(i);
                } else if (hasName || hasRealisation) {
                    item->Id = DefaultItemId(i);
                }
            }
        }
        if (stopAt == 0) break;
        // The assessments are freed here, so DeleteItems is told to keep them; that avoids a
        // second search.
        for (int e = 1; e <= ExpertSlotCount; ++e)
            if (ExpertTable[e]) DeleteAssessmentsOfItems(ExpertTable[e].get(), stopAt, stopAt, ItemTable);
        DeleteItems(true, stopAt, stopAt, nullptr, ItemTable);
        result = true;
    }
    return result;
}

bool DefaultExpertNames() {
    bool result = false;
    for (;;) {
        bool restarted = false;
        bool seenOwnId = false;
        // Walks from the last expert down, so empty experts at the end go first. Once an expert
        // with its own id is seen, empty ones below it get a default id instead of being deleted.
        for (int e = MaxExpertCount; e >= 1; --e) {
            TExpert* x = ExpertTable[e].get();
            if (!x || x->IsDecisionMaker) continue;
            const std::string& id = x->Id;
            if (IsDefaultExpertId(id)) {
                x->Id = DefaultExpertId(e);
            } else if (id.empty()) {
                if (Trim(x->Name).empty() && !seenOwnId && !ExpertHasValues(x)) {
                    DeleteExperts(e, e, ExpertTable, nullptr);
                    result = true;
                    restarted = true;
                    break;
                }
                x->Id = DefaultExpertId(e);
            } else {
                seenOwnId = true;
            }
        }
        if (!restarted) break;
    }
    return result;
}

void SetAllScales(int index) {
    // Only scale indices 1 and 2 are accepted. Both the assessments file and the items file are
    // marked as changed.
    if (index < 1 || index > 2) return;
    for (auto& item : ItemTable)
        if (item) item->Scale = ScaleNames[index];
    CaseFile.FileKinds[AssessmentsFileKind].Modified = true;
    CaseFile.FileKinds[ItemsFileKind].Modified = true;
}

void ClearUserWeights() {
    // Only data experts are cleared; with an unknown count (0), nothing is.
    for (int e = 1; e <= ExpertCount && e <= MaxExpertCount; ++e) {
        if (!ExpertTable[e]) continue;
        ExpertTable[e]->Weight = MissingValue;
        ExpertTable[e]->RawWeight = MissingValue;
    }
}

bool SaveRestoreQuantiles(bool save, const ExpertTableType* alsoIn) {
    // q is clamped to 0..MaxQuantileCount, so a bad QuantileCount cannot index past Values.
    int q = std::clamp(QuantileCount, 0, MaxQuantileCount);
    if (save) {
        QuantileBackup.clear();
        // Every assessment slot, those of items filtered out of the table included: whatever an
        // update may change must come back.
        for (int e = 1; e <= ExpertCount && e <= MaxExpertCount && ExpertTable[e]; ++e) {
            for (auto& slot : ExpertTable[e]->Assessments) {
                TAssessment* a = slot.get();
                if (!a || !a->Item) continue;
                SavedQuantiles saved;
                saved.Assessment = a;
                for (int k = 1; k <= q; ++k) saved.Values[k] = a->Values[k];
                QuantileBackup.push_back(saved);
            }
        }
        // Saving reports whether anything was saved.
        return !QuantileBackup.empty();
    }
    // A restore with nothing saved succeeds without changes.
    if (QuantileBackup.empty()) return true;
    // Write back only into assessments that still exist, whatever moved in between: in the
    // table, among the experts filtered out, or in the caller's side table.
    std::unordered_map<const TAssessment*, const SavedQuantiles*> saved;
    // Saved values are looked up by assessment address, so an assessment that was freed in between
    // is simply never found.
    for (const auto& s : QuantileBackup) saved.emplace(s.Assessment, &s);
    auto restore = [&](const ExpertTableType& table) {
        for (const auto& x : table) {
            if (!x) continue;
            for (auto& slot : x->Assessments) {
                TAssessment* a = slot.get();
                if (!a) continue;
                auto it = saved.find(a);
                if (it == saved.end()) continue;
                for (int k = 1; k <= q; ++k) a->Values[k] = it->second->Values[k];
            }
        }
    };
    restore(ExpertTable);
    restore(FilteredExperts);
    if (alsoIn) restore(*alsoIn);
    // Cleared after a restore, so a second restore does nothing.
    QuantileBackup.clear();
    return true;
}

// ---------------------------------------------------------------- checks

int CheckAssessment(const TAssessment& a, bool dataExpert, bool& valid) {
    // Returns 0 or a negative code and sets valid through the out parameter. a.Item must not be
    // null, because it is dereferenced at once.
    const TItem* item = a.Item;
    const int q = std::clamp(QuantileCount, 0, MaxQuantileCount);
    valid = true;
    if (item->Id.empty()) return CheckNoItemId;
    int result = 0;
    bool log = IsLogItem(item);
    // A realisation the log scale cannot take is as wrong as such a quantile.
    if (log && dataExpert && IsSeedItem(item) && item->Realisation <= 0) {
        valid = false;
        result = CheckNotPositiveLog;
    }
    // Stops once result turns negative, so a realisation error skips the quantile checks. A
    // missing value ends the checks with valid false but no error code.
    for (int k = 1; k <= q && result >= 0; ++k) {
        float v = a.Values[k];
        if (IsMissing(v)) {
            valid = false;
            break;
        }
        if (v <= 0 && log) {
            valid = false;
            // A non-positive log value is an error only for data experts; for others it just marks
            // the assessment invalid.
            if (dataExpert) {
                result = CheckNotPositiveLog;
                break;
            }
        }
        // The engine reads every value nudged, which can reverse two values that are
        // close together (100000 and 100000.5 become 100001 and 100000.5).
        if (k > 1 && (v <= a.Values[k - 1] || NudgedValue(v) <= NudgedValue(a.Values[k - 1]))) {
            valid = false;
            // Values that do not increase are an error for data experts, or for anyone when the
            // expert count is unknown.
            if (dataExpert || ExpertCount == 0) {
                result = CheckNotIncreasing;
                break;
            }
        }
    }
    return result;
}

int CheckExpertData(int e) {
    TExpert* x = (e >= 1 && e <= ExpertSlotCount) ? ExpertTable[e].get() : nullptr;
    // ItemCount is reset even for an empty expert slot, and ends as the last slot that holds an
    // item.
    ItemCount = 0;
    if (!x) return 0;
    bool dataExpert = e <= ExpertCount && !x->IsDecisionMaker;
    int result = 0;
    for (int s = 1; s <= MaxItemCount; ++s) {
        TAssessment* a = x->Assessments[s].get();
        if (!a) continue;
        a->Valid = false;
        TItem* item = a->Item;
        // The first slot without an item ends the walk; it is an error only when that is slot 1.
        if (!item) {
            if (s == 1) result = CheckNoItem;
            break;
        }
        ItemCount = s;
        a->Valid = true;
        // Assessments of filtered-out items skip the checks and stay valid.
        bool filtered = ItemsFilterEnabled && item->FilterFlag;
        if (!filtered) {
            const int check = CheckAssessment(*a, dataExpert, a->Valid);
            if (check == CheckNoItemId) {
                result = check;
                break;
            }
            if (check < 0) result = check;
            if (IsSeedItem(item)) {
                ++SeedAssessmentCount;
                if (a->Valid) ++x->SeedCount;
            }
            if (a->Valid) ++x->AssessedCount;
        }
        // An expert that is itself filtered out is never marked as holding invalid data.
        if (!a->Valid && !(ExpertsFilterEnabled && x->FilterFlag)) x->HasInvalid = true;
        if (result < 0) break;
        // The result is the number of valid assessments, or a negative code.
        if (a->Valid) ++result;
    }
    return result;
}

int CheckCaseData() {
    for (int e = 1; e <= ExpertSlotCount; ++e)
        if (ExpertTable[e] && ExpertTable[e]->Id.empty()) return CheckNoExpertId;

    // When the count is unknown, the experts before the first decision maker are counted as data
    // experts as they are walked.
    bool unknown = ExpertCount == 0;
    SeedAssessmentCount = 0;
    // Starts high so the first expert's SeedCount replaces it. It stays at 32767 if no expert is
    // checked.
    MinSeedCount = 32767;
    int result = 0;
    int r = 0;
    for (int e = 1; e <= MaxExpertCount && ExpertTable[e]; ++e) {
        TExpert* x = ExpertTable[e].get();
        if (unknown) {
            if (x->IsDecisionMaker) break;
            ExpertCount = e;
        } else if (e > ExpertCount) {
            break;
        }
        CheckedExpert = e;
        x->HasInvalid = false;
        x->AssessedCount = 0;
        x->SeedCount = 0;
        // Compacting first lets CheckExpertData treat the first empty slot as the end of the
        // expert's items.
        CompactAssessments(x, 1);
        r = CheckExpertData(e);
        MinSeedCount = std::min(MinSeedCount, x->SeedCount);
        if (r < 0) break;
        if (r > 0) ++result;
    }

    if (r >= 0 && ExpertCount > 0) {
        // Every expert must keep item i in the slot the first expert keeps it in.
        BuildItemIndexMap();
        // Each expert's first item out of place, the experts side by side; the first expert with
        // one is reported.
        std::vector<int> misplaced(static_cast<std::size_t>(ExpertCount) + 1, 0);
        // Each task writes only its own entry e, so the tasks share no written data.
        ForEachTask(ExpertCount, [&misplaced](int, int task) {
            const int e = task + 1;
            for (int i = 1; i <= MaxItemCount && ItemTable[i]; ++i) {
                const TAssessment* a = AssessmentAt(e, i);
                if (!a || a->Item != ItemTable[i].get()) {
                    misplaced[static_cast<std::size_t>(e)] = i;
                    return;
                }
            }
        });
        for (int e = 1; e <= ExpertCount; ++e)
            if (const int i = misplaced[static_cast<std::size_t>(e)]) {
                CheckedExpert = e;
                // The reported ItemCount is the slot the first expert uses for the misplaced item.
                ItemCount = (*ItemIndexMap)[i];
                r = CheckNoItem;
                break;
            }
    }

    SeedItemCount = 0;
    for (const auto& item : ItemTable)
        if (IsSeedItem(item.get())) ++SeedItemCount;

    // Fewer than two seed items, or fewer than two seed assessments, overrides a non-negative
    // result.
    if (result >= 0 && (SeedItemCount <= 1 || SeedAssessmentCount < 2)) result = CheckTooFewSeeds;

    if (r < 0) {
        // A count that was inferred during this call is reset to unknown when the check fails.
        if (unknown) ExpertCount = 0;
        return r;
    }
    return result;
}

}  // namespace halvorine
