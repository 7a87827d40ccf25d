/*
 * Wires the program's replaceable calls in one place. Services() hands out a single shared set,
 * and WireServices fills each slot with an engine or window-layer function, using small lambdas
 * where signatures differ. WireServices must run before any slot is called.
 */
#include "workbench/services.h"

#include "engine/case_files.h"
#include "engine/scoring_run.h"
#include "workbench/case_state.h"
#include "workbench/distribution_dialog.h"
#include "workbench/export_list.h"
#include "workbench/range_graph.h"
#include "workbench/robustness_runs.h"
#include "workbench/run_dialog.h"

namespace halvorine {

HalvorineServices& Services() {
    // A function-local static, built on first use, so every caller gets the same object.
    static HalvorineServices services;
    return services;
}

void WireServices() {
    HalvorineServices& s = Services();
    // Turns QuerySaveCase's out-parameter into a return value; it stays true unless QuerySaveCase
    // clears it.
    s.QuerySaveCase = [](int kind) {
        bool canClose = true;
        QuerySaveCase(kind, canClose);
        return canClose;
    };
    s.RunCalculation = &RunCalculation;
    s.CalcRob = [](TRunDlgFrm& dialog) { return CalcRob(dialog); };
    s.CreateRunDialog = [](QMdiArea* area) -> QMdiSubWindow* { return new TRunDlgFrm(area); };
    s.ResetRunDialog = [] {
        // Does nothing when no run dialog is open.
        if (TRunDlgFrm* d = OpenRunDialog()) d->ResetRunDialog();
    };
    s.CloseRunDialog = [] {
        if (RunDialog) RunDialog->close();
    };
    s.UpdateRunDialogCaptions = [] {
        if (TRunDlgFrm* d = OpenRunDialog()) {
            if (RobustnessRun) d->UpdateRobCaption();
            d->UpdateDEScoresCaption();
        }
    };
    s.CreateRangeGraph = OpenRangeGraphWindow;
    s.SaveRangeGraph = [](QMdiSubWindow* window) {
        // qobject_cast yields null for other window types, so those are ignored.
        if (auto* graph = qobject_cast<TRangeGraphWindow*>(window)) graph->SaveRangeGraph();
    };
    s.OpenExportList = [] { OpenExportList(); };
    s.SetDistributionDefaults = [](TAssessment* a, int family) {
        // A null assessment is skipped.
        if (a) SetDistributionDefaults(family, a->Distribution);
    };
    s.OpenDistributionDialog = [](QWidget* owner) { OpenDistributionDialog(owner); };
}

}  // namespace halvorine
