// The evaluation page of the multichannel window: stored results fed into
// the list of values, dragged onto the evaluation tree, edited there and
// recomputed. Expected values follow the daily-exposure formulas worked out
// here: a handle's ahv = sqrt(sum a_j^2 T_j / sum T_j), a hand-arm activity's
// Ai(8) = ahv * sqrt(Ti / 8 h), a whole-body activity's
// awe = sqrt(sum aw_j^2 T_j / sum T_j) * sqrt(Ti / 8 h), a measurement of one
// axis with relative weights p, q: a * sqrt(1 + p^2 + q^2).
#include "ModeWindowRig.h"
#include "PellamMultiRig.h"

#include "Dialogs.h"
#include "MultiText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double EvptEightHours = 28800;

// The common window with the answers of a whole-body or hand-arm window:
// a short-duration warning and the marked exposures it is told about.
class EvptWindow : public pellam_multi_rig::ShellTestWindow {
public:
    using ShellTestWindow::ShellTestWindow;
    void GetShortDurationWarning(UnicodeString& text) override { text = "kurz"; }
    void PrintMarkedExposure(const UnicodeString& text) override { marked.push_back(text); }
    std::vector<UnicodeString> marked;
};

// Columns of the evaluation list.
enum { EvptName = 0, EvptDescription = 1, EvptDuration = 2, EvptValue = 3 };

// The number in a value text "prefix number unit" (0 for an empty text).
double EvptNumber(const UnicodeString& text) {
    std::string s = text.ToUtf8();
    const std::size_t eq = s.find("= ");
    if (eq == std::string::npos)
        return s.empty() ? 0.0 : -1.0;
    s = s.substr(eq + 2);
    for (char& c : s)
        if (c == ',')
            c = '.';
    return std::stod(s);
}

// Catalogue ids: 50 hand-arm on three axes, 51/52/53 hand-arm on X/Y/Z
// alone, 93 whole-body on three axes.
struct EvptPage {
    // The results' modes outlive the window that stores the results.
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    pellam_multi_rig::PellamMultiRig<EvptWindow> rig;
    EvptWindow* form;
    TcxTreeList* values;
    TcxTreeList* eval;

    explicit EvptPage(unsigned type) : rig({.type = type}), form(rig.form) {
        values = form->cxTreeList_Values;
        eval = form->cxTreeList_Eval;
        // What the whole-body and hand-arm windows do when their mode is set.
        form->evaluationTree.SetInstrumentType(static_cast<int>(type));
    }

    ResultT* Store(unsigned modeId, double x, double y, double z, double total, double seconds,
                   int axisMask = -1) {
        modes.push_back(std::make_unique<MeasurementModeT>(modeId));
        if (axisMask >= 0)
            modes.back()->axisMask = static_cast<std::uint8_t>(axisMask);
        auto result = std::make_unique<ResultT>();
        result->mode = modes.back().get();
        result->value[0] = x;
        result->value[1] = y;
        result->value[2] = z;
        result->total = total;
        result->duration = seconds;
        ResultT* stored = result.get();
        form->AddToStorage(std::move(result));
        return stored;
    }

    TcxTreeListNode* ValuesRow(const ResultT* result) const {
        for (int i = 0; i < values->Count(); ++i) {
            auto* row = static_cast<EvalRowT*>(values->Items(i)->Data);
            if (row && row->result == result)
                return values->Items(i);
        }
        return nullptr;
    }

    // A row of the evaluation list by its child indexes from a daily exposure.
    TcxTreeListNode* Row(std::initializer_list<int> path) const {
        TcxTreeListNode* n = nullptr;
        bool top = true;
        for (int i : path) {
            n = top ? eval->Items(i) : (n ? n->Items(i) : nullptr);
            top = false;
        }
        return n;
    }

    TPoint At(TcxTreeListNode* node, int column = EvptName) const {
        const TRect r = eval->CellRect(node, eval->Columns(column));
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    bool Drag(const ResultT* result, TcxTreeListNode* target) {
        const TPoint p = At(target);
        return values->UserDragNode(ValuesRow(result), eval, p.X, p.Y);
    }

    bool Accepts(const ResultT* result, TcxTreeListNode* target, TObject* source = nullptr) {
        values->SetFocusedNode(ValuesRow(result));
        const TPoint p = target ? At(target) : TPoint{5, eval->Height() - 2};
        bool accept = true;
        form->cxTreeList_EvalDragOver(eval, source ? source : values, p.X, p.Y, dsDragMove, accept);
        return accept;
    }

    double Value(TcxTreeListNode* row) const {
        return EvptNumber(row->Values(EvptValue).AsString());
    }
    UnicodeString Text(TcxTreeListNode* row, int column) const {
        return row->Values(column).AsString();
    }

    // The entries the context menu offers after a right click there.
    std::set<std::string> MenuAt(TPoint p) {
        eval->MouseDown(mbRight, {}, p.X, p.Y);
        eval->MouseUp(mbRight, {}, p.X, p.Y);
        std::set<std::string> shown;
        for (TMenuItem* item :
             {form->MenuItem_EvalClear, form->MenuItem_EvalRemove, form->MenuItem_EvalAddA8,
              form->MenuItem_EvalEditDesc, form->MenuItem_EvalEditDuration,
              form->MenuItem_EvalRelative, form->MenuItem_EvalSaveProtocol,
              form->MenuItem_EvalPrint, form->MenuItem_EvalFadeIn, form->MenuItem_EvalFadeOut,
              form->MenuItem_EvalMarkedClear, form->MenuItem_EvalAllEvalClear})
            if (item->Visible)
                shown.insert(item->Name().ToUtf8());
        return shown;
    }
};

using EvptMenu = std::set<std::string>;

TEST(EvalPage, StoredResultsDraggedOntoTheTreeBuildTheChainAndAreRecomputed) {
    EvptPage page(140);
    // A handle measured twice: 2.0 m/s² for 30 s and 4.0 m/s² for 90 s.
    ResultT* first = page.Store(50, 1.2, 1.0, 1.2, 2.0, 30);
    ResultT* second = page.Store(50, 2.0, 2.0, 2.8284, 4.0, 90);
    ASSERT_EQ(page.values->Count(), 2);
    EXPECT_NEAR(EvptNumber("= " + page.values->Items(1)->Values(2).AsString()), 4.0, 1e-9);
    EXPECT_TRUE(page.values->Items(1)->Values(2).AsString().Pos(u"m/s\u00B2") > 0);

    ASSERT_EQ(page.eval->Count(), 1);
    TcxTreeListNode* day = page.Row({0});
    EXPECT_EQ(page.Text(day, EvptName), MultiTr("Tagesbelastung"));
    EXPECT_EQ(page.Text(day, EvptValue), "");

    // Onto the daily exposure: activity, handle and measurement at once.
    ASSERT_TRUE(page.Drag(first, day));
    EXPECT_FALSE(page.ValuesRow(first)->Visible);
    TcxTreeListNode* activity = page.Row({0, 0});
    TcxTreeListNode* handle = page.Row({0, 0, 0});
    TcxTreeListNode* measurement = page.Row({0, 0, 0, 0});
    ASSERT_NE(measurement, nullptr);
    EXPECT_EQ(page.Text(activity, EvptName), MultiTr("Taetigkeit"));
    EXPECT_EQ(page.Text(handle, EvptName), MultiTr("Handgriff"));
    EXPECT_EQ(page.Text(measurement, EvptName), MultiTr("Gesamtwert"));
    ASSERT_EQ(measurement->Count(), 3);
    EXPECT_EQ(page.Text(measurement->Items(2), EvptName), MultiTr("Z-Wert"));
    EXPECT_NEAR(page.Value(measurement->Items(0)), 1.2, 5e-4);
    // The row holding the result is the focused one's neighbour in display
    // order: every row is shown, indented by its level.
    EXPECT_EQ(measurement->Level(), 3);
    EXPECT_GT(page.eval->CellRect(measurement, page.eval->Columns(0)).Top,
              page.eval->CellRect(handle, page.eval->Columns(0)).Top);

    // Onto the handle: a second measurement of it.
    ASSERT_TRUE(page.Drag(second, handle));
    ASSERT_EQ(handle->Count(), 2);
    const double ahv = std::sqrt((2.0 * 2.0 * 30 + 4.0 * 4.0 * 90) / 120);
    EXPECT_NEAR(page.Value(handle), ahv, 5e-4);
    EXPECT_EQ(page.Text(handle, EvptDuration), "00:02:00");
    // The activity took the handle's 30 s at the first calculation and keeps
    // it: Ai(8) = ahv * sqrt(30 s / 8 h).
    EXPECT_EQ(page.Text(activity, EvptDuration), "00:00:30");
    const double ai8 = ahv * std::sqrt(30 / EvptEightHours);
    EXPECT_NEAR(page.Value(activity), ai8, 5e-4);
    EXPECT_NEAR(page.Value(day), ai8, 5e-4);
    EXPECT_TRUE(page.Text(day, EvptValue).Pos("A(8) = ") == 1);
    EXPECT_TRUE(page.Text(activity, EvptValue).Pos("Ai(8) = ") == 1);
    EXPECT_FALSE(page.ValuesRow(second)->Visible);
    EXPECT_EQ(page.values->ShownNodes().size(), 0u);
}

TEST(EvalPage, ASingleAxisResultIsTakenByTheMeasurementAndItsOwnAxisOnly) {
    EvptPage page(140);
    ResultT* x = page.Store(51, 3.0, 0, 0, 3.0, 600);
    ResultT* y = page.Store(52, 0, 4.0, 0, 4.0, 900);
    ASSERT_TRUE(page.Drag(x, page.Row({0})));
    TcxTreeListNode* measurement = page.Row({0, 0, 0, 0});
    ASSERT_NE(measurement, nullptr);
    TcxTreeListNode* axisX = measurement->Items(0);
    TcxTreeListNode* axisY = measurement->Items(1);
    TcxTreeListNode* axisZ = measurement->Items(2);
    // Z neither measured nor weighted: no value yet.
    EXPECT_NEAR(page.Value(axisX), 3.0, 5e-4);
    EXPECT_EQ(page.Text(measurement, EvptValue), "");

    struct Case {
        const char* target;
        TcxTreeListNode* row;
        bool accepted;
    } cases[] = {
        {"day", page.Row({0}), true},
        {"activity", page.Row({0, 0}), true},
        {"handle", page.Row({0, 0, 0}), true},
        {"measurement", measurement, true},
        {"X", axisX, false},
        {"Y", axisY, true},
        {"Z", axisZ, false},
        {"below the rows", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.Accepts(y, c.row), c.accepted) << c.target;
    // Rows of the evaluation list itself are not dropped there.
    EXPECT_FALSE(page.Accepts(y, axisY, page.eval));

    // Dropped on the measurement row it goes to the Y row; weighting Z by
    // 50 % then gives sqrt(3² + 4²) * sqrt(1 + 0.5²).
    ASSERT_TRUE(page.Drag(y, measurement));
    EXPECT_NEAR(page.Value(axisY), 4.0, 5e-4);
    EXPECT_EQ(page.Text(measurement, EvptValue), "");
    ASSERT_TRUE(page.eval->UserEdit(axisZ, page.eval->Columns(EvptDescription), "50"));
    EXPECT_EQ(page.Text(axisZ, EvptDescription), "50%");
    EXPECT_NEAR(page.Value(measurement), 5.0 * std::sqrt(1.25), 5e-4);
    // The measurement lasts as long as its shortest axis.
    EXPECT_EQ(page.Text(measurement, EvptDuration), "00:10:00");
}

TEST(EvalPage, RelativeWeightsAreEnteredAsPercentInTheDescriptionColumn) {
    EvptPage page(140);
    ResultT* x = page.Store(51, 4.0, 0, 0, 4.0, 300);
    ASSERT_TRUE(page.Drag(x, page.Row({0})));
    TcxTreeListNode* measurement = page.Row({0, 0, 0, 0});
    TcxTreeListNode* axisY = measurement->Items(1);
    TcxTreeListNode* axisZ = measurement->Items(2);
    TcxTreeListColumn* description = page.eval->Columns(EvptDescription);

    struct Case {
        const char* entered;
        bool accepted;
        const char* shown;
        double weight; // of Y; Z stays at 50 %
    } cases[] = {
        {"50", true, "50%", 0.5},    {"50%", true, "50%", 0.5},
        {"  20%", true, "20%", 0.2}, // an entry of the list
        {"100", true, "100%", 1.0},  {"0%", true, "0%", 0.0},
        {"150", false, "0%", 0.0}, // off the mask: the last weight stays
        {"abc", false, "0%", 0.0},
    };
    ASSERT_TRUE(page.eval->UserEdit(axisZ, description, "50%"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        EXPECT_EQ(page.eval->UserEdit(axisY, description, c.entered), c.accepted);
        EXPECT_EQ(page.Text(axisY, EvptDescription), c.shown);
        EXPECT_NEAR(page.Value(measurement), 4.0 * std::sqrt(1 + c.weight * c.weight + 0.25), 5e-4);
    }
    // An axis with a measured result takes no weight.
    TcxTreeListNode* axisX = measurement->Items(0);
    const UnicodeString remark = page.Text(axisX, EvptDescription);
    EXPECT_FALSE(page.eval->UserEdit(axisX, description, "50"));
    EXPECT_EQ(page.Text(axisX, EvptDescription), remark);
}

TEST(EvalPage, EnteredDurationsAndDescriptionsChangeTheActivity) {
    EvptPage page(160);
    // A 10-minute whole-body measurement of aw = 0.5 m/s².
    ResultT* r = page.Store(93, 0.2, 0.3, 0.5, 0.5, 600);
    ASSERT_TRUE(page.Drag(r, page.Row({0})));
    TcxTreeListNode* activity = page.Row({0, 0});
    TcxTreeListNode* day = page.Row({0});
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(page.Text(activity, EvptDuration), "00:10:00");
    EXPECT_NEAR(page.Value(activity), 0.5 * std::sqrt(600 / EvptEightHours), 5e-4);
    EXPECT_TRUE(page.Text(activity, EvptValue).Pos("awe = ") == 1);
    // The measurement's axis rows, one per measured axis.
    TcxTreeListNode* measurement = page.Row({0, 0, 0});
    ASSERT_EQ(measurement->Count(), 3);
    EXPECT_TRUE(page.Text(measurement->Items(1), EvptValue).Pos("awy = ") == 1);

    TcxTreeListColumn* duration = page.eval->Columns(EvptDuration);
    struct Case {
        const char* entered;
        bool accepted;
        const char* shown;
        double seconds;
    } cases[] = {
        {"2:30:00", true, "02:30:00", 9000},
        {"04:00:00", true, "04:00:00", 14400}, // an entry of the list
        {"2:70:00", false, "04:00:00", 14400},
        {"4 Stunden", false, "04:00:00", 14400},
        // None: the next calculation takes the measuring time again.
        {"00:00:00", true, "00:10:00", 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        EXPECT_EQ(page.eval->UserEdit(activity, duration, c.entered), c.accepted);
        EXPECT_EQ(page.Text(activity, EvptDuration), c.shown);
        const double awe = 0.5 * std::sqrt(c.seconds / EvptEightHours);
        EXPECT_NEAR(page.Value(activity), awe, 5e-4);
        EXPECT_NEAR(page.Value(day), awe, 5e-4);
        EXPECT_EQ(page.Text(day, EvptDuration), c.shown);
    }
    // 04:00:00: 0.5 * sqrt(4 h / 8 h) = 0.354 m/s².
    ASSERT_TRUE(page.eval->UserEdit(activity, duration, "04:00:00"));
    EXPECT_NEAR(page.Value(activity), 0.354, 5e-4);

    // Descriptions of activities: at most 40 characters.
    TcxTreeListColumn* description = page.eval->Columns(EvptDescription);
    ASSERT_TRUE(page.eval->UserEdit(activity, description, "Gabelstapler fahren"));
    EXPECT_EQ(page.Text(activity, EvptDescription), "Gabelstapler fahren");
    const std::string longText(50, 'x');
    ASSERT_TRUE(page.eval->UserEdit(activity, description, longText.c_str()));
    EXPECT_EQ(page.Text(activity, EvptDescription), std::string(40, 'x').c_str());
    // Neither a measurement's description, nor its duration, nor names and values.
    EXPECT_FALSE(page.eval->UserEdit(measurement, description, "x"));
    EXPECT_FALSE(page.eval->UserEdit(measurement, duration, "01:00:00"));
    EXPECT_FALSE(page.eval->UserEdit(activity, page.eval->Columns(EvptName), "x"));
    EXPECT_FALSE(page.eval->UserEdit(activity, page.eval->Columns(EvptValue), "1"));
    EXPECT_FALSE(page.eval->UserEdit(day, duration, "01:00:00"));
}

TEST(EvalPage, TheContextMenuOffersWhatTheRowUnderTheMouseTakes) {
    EvptPage page(140);
    ResultT* r = page.Store(50, 2, 3, 6, 7, 1800);
    ASSERT_TRUE(page.Drag(r, page.Row({0})));
    TcxTreeListNode* day = page.Row({0});
    TcxTreeListNode* activity = page.Row({0, 0});
    TcxTreeListNode* handle = page.Row({0, 0, 0});
    TcxTreeListNode* measurement = page.Row({0, 0, 0, 0});
    TcxTreeListNode* axisX = measurement->Items(0);
    // Just below the last row.
    auto Below = [&page] {
        const auto shown = page.eval->ShownNodes();
        return TPoint{5, page.eval->CellRect(shown.back(), page.eval->Columns(0)).Bottom + 3};
    };
    const TPoint below = Below();
    struct Case {
        const char* where;
        TPoint at;
        EvptMenu offered;
        TcxTreeListNode* focused;
    } cases[] = {
        {"day",
         page.At(day),
         {"MenuItem_EvalClear", "MenuItem_EvalRemove", "MenuItem_EvalEditDesc",
          "MenuItem_EvalSaveProtocol"},
         day},
        {"activity",
         page.At(activity),
         {"MenuItem_EvalClear", "MenuItem_EvalRemove", "MenuItem_EvalEditDesc",
          "MenuItem_EvalEditDuration"},
         activity},
        {"handle",
         page.At(handle),
         {"MenuItem_EvalClear", "MenuItem_EvalRemove", "MenuItem_EvalEditDesc"},
         handle},
        {"measurement",
         page.At(measurement),
         {"MenuItem_EvalClear", "MenuItem_EvalRemove"},
         measurement},
        // An axis bound to its three-axis result: nothing to clear or remove.
        {"bound axis", page.At(axisX), {}, axisX},
        {"value column", page.At(activity, EvptValue), {}, activity},
        {"below the rows", below, {"MenuItem_EvalAddA8", "MenuItem_EvalSaveProtocol"}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page.MenuAt(c.at), c.offered) << c.where;
        EXPECT_EQ(page.eval->FocusedNode(), c.focused) << c.where;
    }

    // A second, empty daily exposure: no protocol until every one has a value.
    page.form->MenuItem_EvalAddA8->Click();
    ASSERT_EQ(page.eval->Count(), 2);
    EXPECT_EQ(page.MenuAt(Below()), (EvptMenu{"MenuItem_EvalAddA8"}));
    EXPECT_EQ(page.MenuAt(page.At(day)),
              (EvptMenu{"MenuItem_EvalClear", "MenuItem_EvalRemove", "MenuItem_EvalEditDesc"}));
    // The entries act on the row clicked: "Werte löschen" on the day returns
    // the result to the list of values.
    page.form->MenuItem_EvalClear->Click();
    EXPECT_EQ(day->Count(), 0);
    EXPECT_TRUE(page.ValuesRow(r)->Visible);
    EXPECT_EQ(page.Text(day, EvptValue), "");
    // "Bezeichnung eingeben" and "Dauer eingeben" pick the column to edit.
    page.MenuAt(page.At(day));
    page.form->MenuItem_EvalEditDesc->Click();
    EXPECT_EQ(page.eval->FocusedColumn(), page.eval->Columns(EvptDescription));
    page.form->MenuItem_EvalEditDuration->Click();
    EXPECT_EQ(page.eval->FocusedColumn(), page.eval->Columns(EvptDuration));
}

TEST(EvalPage, RemovingEntriesAndStoredResults) {
    EvptPage page(140);
    ResultT* a = page.Store(50, 1, 1, 1, 3.0, 600);
    ResultT* b = page.Store(50, 1, 1, 1, 4.0, 1200);
    ResultT* single = page.Store(51, 5.0, 0, 0, 5.0, 600);
    ASSERT_TRUE(page.Drag(a, page.Row({0})));
    ASSERT_TRUE(page.Drag(b, page.Row({0})));
    ASSERT_EQ(page.Row({0})->Count(), 2);
    // A(8) = sqrt(3² · 600 + 4² · 1200) / 8 h as two activities of one handle each.
    const double a8 = std::sqrt(9 * 600 / EvptEightHours + 16 * 1200 / EvptEightHours);
    EXPECT_NEAR(page.Value(page.Row({0})), a8, 5e-4);

    // "Eintrag entfernen" on the first measurement: its handle stays, empty;
    // the result is offered again.
    page.MenuAt(page.At(page.Row({0, 0, 0, 0})));
    page.form->MenuItem_EvalRemoveClick(nullptr);
    EXPECT_TRUE(page.ValuesRow(a)->Visible);
    ASSERT_EQ(page.Row({0})->Count(), 2);
    EXPECT_EQ(page.Row({0, 0, 0})->Count(), 0);
    EXPECT_EQ(page.Text(page.Row({0, 0, 0}), EvptValue), "");
    // An empty activity makes the daily exposure invalid.
    EXPECT_EQ(page.Text(page.Row({0}), EvptValue), "");
    page.MenuAt(page.At(page.Row({0, 0})));
    page.form->MenuItem_EvalRemoveClick(nullptr);
    ASSERT_EQ(page.Row({0})->Count(), 1);
    EXPECT_NEAR(page.Value(page.Row({0})), 4.0 * std::sqrt(1200 / EvptEightHours), 5e-4);

    // Erasing a stored result removes its row and the handle it leaves empty.
    page.form->RemoveFromEvaluationTree(b);
    EXPECT_EQ(page.ValuesRow(b), nullptr);
    ASSERT_EQ(page.Row({0})->Count(), 1);
    EXPECT_EQ(page.Row({0, 0})->Count(), 0);
    EXPECT_EQ(page.Text(page.Row({0}), EvptValue), "");

    // A single-axis result leaves its axis row in place, without a value:
    // the measurement has no value rather than one of the other axes alone.
    ASSERT_TRUE(page.Drag(single, page.Row({0, 0})));
    TcxTreeListNode* measurement = page.Row({0, 0, 0, 0});
    ASSERT_NE(measurement, nullptr);
    ASSERT_TRUE(page.eval->UserEdit(measurement->Items(1), page.eval->Columns(1), "50"));
    ASSERT_TRUE(page.eval->UserEdit(measurement->Items(2), page.eval->Columns(1), "50"));
    EXPECT_NEAR(page.Value(measurement), 5.0 * std::sqrt(1.5), 5e-4);
    page.form->RemoveFromEvaluationTree(single);
    EXPECT_EQ(page.ValuesRow(single), nullptr);
    ASSERT_EQ(measurement->Count(), 3);
    EXPECT_EQ(page.Text(measurement->Items(0), EvptValue), "");
    EXPECT_EQ(page.Text(measurement, EvptValue), "");
    // A result no longer stored changes nothing.
    page.form->RemoveFromEvaluationTree(single);
    EXPECT_EQ(page.values->Count(), 1);
}

TEST(EvalPage, MarkingARowShowsTheShortDurationWarningAndTellsTheWindow) {
    EvptPage page(140);
    // Two measurements of one handle of 30 s and 29 s: 59 s < 1 min.
    ResultT* a = page.Store(50, 1, 1, 1, 2.0, 30);
    ResultT* b = page.Store(50, 1, 1, 1, 2.0, 29);
    ASSERT_TRUE(page.Drag(a, page.Row({0})));
    ASSERT_TRUE(page.Drag(b, page.Row({0, 0, 0})));
    TcxTreeListNode* day = page.Row({0});
    TcxTreeListNode* activity = page.Row({0, 0});
    TcxTreeListNode* handle = page.Row({0, 0, 0});
    TStatusPanel* status = page.form->StatusBar_EvalTreeList->Panels()->Items(0);

    struct Case {
        TcxTreeListNode* row;
        const char* status;
        int stateImage;
    } cases[] = {
        {activity, "kurz", 10},
        {day, "kurz", 10},
        // Flagged too, but only the two upper levels show the image.
        {handle, "kurz", -1},
        {handle->Items(0), "", -1},
    };
    for (const Case& c : cases) {
        const TPoint p = page.At(c.row);
        page.form->marked.clear();
        page.eval->UserClickAt(p.X, p.Y);
        EXPECT_EQ(page.eval->FocusedNode(), c.row);
        EXPECT_EQ(status->Text(), c.status);
        EXPECT_EQ(page.eval->NodeStateIndex(c.row), c.stateImage);
        ASSERT_FALSE(page.form->marked.empty());
        EXPECT_EQ(page.form->marked.back(), page.Text(c.row, EvptName));
    }
    // A daily exposure without activities is marked as "empty". The list
    // of values gives room for it.
    ASSERT_TRUE(page.form->Splitter_EvalTreeList->UserDrag(-120));
    page.form->MenuItem_EvalAddA8Click(nullptr);
    const TPoint p = page.At(page.Row({1}));
    page.eval->UserClickAt(p.X, p.Y);
    EXPECT_EQ(status->Text(), "");
    EXPECT_EQ(page.form->marked.back(), "empty");
}

TEST(EvalPage, TheProtocolIsWrittenAndItsFileNamedInTheStatusLine) {
    EvptPage page(160);
    ResultT* r = page.Store(93, 0.2, 0.3, 0.5, 0.5, 600);
    ASSERT_TRUE(page.Drag(r, page.Row({0})));
    const auto dir =
        std::filesystem::temp_directory_path() / ("evalpage_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    TStatusPanel* status = page.form->StatusBar_EvalTreeList->Panels()->Items(0);

    const std::string file = (dir / "tag1").string();
    DialogService().PushFile(UnicodeString(file));
    page.form->MenuItem_EvalSaveProtocolClick(nullptr);
    EXPECT_TRUE(std::filesystem::exists(file + ".txt"));
    EXPECT_EQ(status->Text(),
              MultiTr("Datei ") + "\"" + UnicodeString(file + ".txt") + MultiTr("\" gespeichert."));

    // A folder that cannot be made: a file stands in its way.
    const std::string blocked = (dir / "tag1.txt" / "x.txt").string();
    DialogService().PushFile(UnicodeString(blocked));
    page.form->MenuItem_EvalSaveProtocolClick(nullptr);
    EXPECT_EQ(status->Text(),
              MultiTr("Fehler beim Schreiben der Datei ") + "\"" + UnicodeString(blocked) + "\".");
    // Cancelled: the status line stays.
    DialogService().PushCancel();
    page.form->MenuItem_EvalSaveProtocolClick(nullptr);
    EXPECT_TRUE(status->Text().Pos(MultiTr("Fehler beim Schreiben der Datei ")) == 1);
    std::filesystem::remove_all(dir);
}

TEST(EvalPage, TheSplitterKeepsBothListsAndTheStatusLineInView) {
    EvptPage page(160);
    TSplitter* splitter = page.form->Splitter_EvalTreeList;
    // The upper list stays above the label under the lists less 8 px, the
    // status line and the splitter's minimum size.
    const int limit = page.form->Label_UseReport->Top() - 8 -
                      page.form->StatusBar_EvalTreeList->Height() - splitter->MinSize;
    struct Case {
        int height;
        bool accepted;
    } cases[] = {
        {splitter->MinSize, false},
        {splitter->MinSize + 1, true},
        {limit - 1, true},
        {limit, false},
    };
    for (const Case& c : cases) {
        int size = c.height;
        bool accept = !c.accepted;
        page.form->Splitter_EvalTreeListCanResize(splitter, size, accept);
        EXPECT_EQ(accept, c.accepted) << c.height;
    }

    // A drag moves the border between the lists; one down to the minimum
    // size is refused.
    const int start = page.values->Height();
    ASSERT_TRUE(splitter->UserDrag(20));
    EXPECT_EQ(page.values->Height(), start + 20);
    EXPECT_EQ(page.eval->Top(), page.values->Top() + page.values->Height() + splitter->Height());
    const int bottom = page.eval->Top() + page.eval->Height();
    EXPECT_FALSE(splitter->UserDrag(splitter->MinSize - page.values->Height()));
    EXPECT_EQ(page.values->Height(), start + 20);
    ASSERT_TRUE(splitter->UserDrag(-60));
    EXPECT_EQ(page.values->Height(), start - 40);
    EXPECT_EQ(page.eval->Top() + page.eval->Height(), bottom);
}

TEST(EvalPage, TheListsStartAtTheirOwnHeights) {
    EvptPage page(140);
    EXPECT_EQ(page.values->Height(), 177);
    EXPECT_EQ(page.form->Splitter_EvalTreeList->Top(), 177);
    EXPECT_EQ(page.eval->Top(), 182);
    // The evaluation list fills the rest of the lists' place.
    EXPECT_EQ(page.eval->Top() + page.eval->Height(), page.form->Panel_EvalLists->ClientHeight());
}

// In a whole-body window the label sits in the print group below the lists:
// its place on the page, not in the group, bounds the upper list.
TEST(EvalPage, TheSplitterMovesInTheWholeBodyWindow) {
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(160));
    TForm_Pellam2631* form = rig.form;
    form->PageControl1->SetActivePage(form->TabSheet_Evaluation);
    TSplitter* splitter = form->Splitter_EvalTreeList;
    TcxTreeList* values = form->cxTreeList_Values;
    ASSERT_NE(form->Label_UseReport->Parent(), form->TabSheet_Evaluation);
    int labelTop = form->Label_UseReport->Top();
    for (TControl* c = form->Label_UseReport->Parent(); c && c != form->TabSheet_Evaluation;
         c = c->Parent())
        labelTop += c->Top();
    const int limit = labelTop - 8 - form->StatusBar_EvalTreeList->Height() - splitter->MinSize;
    for (int height : {splitter->MinSize + 1, limit - 1, limit}) {
        int size = height;
        bool accept = false;
        form->Splitter_EvalTreeListCanResize(splitter, size, accept);
        EXPECT_EQ(accept, height < limit) << height;
    }
    const int start = values->Height();
    ASSERT_TRUE(splitter->UserDrag(30));
    EXPECT_EQ(values->Height(), start + 30);
    ASSERT_TRUE(splitter->UserDrag(-60));
    EXPECT_EQ(values->Height(), start - 30);
}

} // namespace
