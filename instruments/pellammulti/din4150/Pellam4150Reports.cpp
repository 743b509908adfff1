// Reports of the building-vibration window: what a print covers (the marked
// event, the visible range of the overview, or every clock), the overall row
// of the storage grid, hiding single events, and the two ready-made reports
// per standard.
#include "Pellam4150Form.h"

#include "Chart.h"
#include "DefaultReport.h"
#include "Dirhelper.h"
#include "Frame_Config_Report.h"
#include "Graphics.h"
#include "ReportPrinting.h"
#include "ReportTree.h"
#include "UserLanguage.h"

#include <algorithm>
#include <iterator>

namespace {

// Rating bits of a result's flags.
constexpr std::uint32_t kGood = 0x08;
// The bits can be set together in one result, so every reader tests bad first, then acceptable,
// then good.
constexpr std::uint32_t kAcceptable = 0x10;
constexpr std::uint32_t kBad = 0x20;

// Standard ids of the modes.
constexpr int kStandardDin4150Part2 = 10;
constexpr int kStandardDin4150Part3 = 11;
constexpr int kStandardDin4150Part3Edition2016 = 15;

// Rated acceptable and not bad: bad wins where both bits are set.
bool IsWarning(const ResultT& r) {
    return (r.flags & kAcceptable) != 0 && (r.flags & kBad) == 0;
}

// Lists the result and counts it as an alarm (bad) or a warning.
void ListCounted(const ResultT& r, std::vector<const ResultT*>& list, int& alarms, int& warnings) {
    // The list holds a pointer, not a copy, so the stored result has to outlive the list. A result
    // rated good or not rated at all is listed too but raises neither count; flags of 0x30 count
    // as one alarm and no warning.
    list.push_back(&r);
    if (r.flags & kBad)
        ++alarms;
    else if (r.flags & kAcceptable)
        ++warnings;
}

// A result without a mode gives 0, which equals none of the three ids above, so a print of it
// takes neither the Part 2 nor the Part 3 branch.
int StandardOf(const ResultT& r) {
    return r.mode ? r.mode->standard : 0;
}

// ---- variable tables of the two report trees ----
constexpr int kPart2Tree1[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  76,  30, 34,
                               38, 39, 75, 77, 79, 80, 81, 82, 83, 84, 100, 101, 102, 103};
constexpr int kPart2Tree2[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  76,  13, 30,
                               34, 38, 39, 75, 77, 79, 80, 81, 82, 83, 84, 100, 101, 102, 103};
constexpr int kPart2Analysis[] = {0,  1,  2,  3,   4,   5,   6,   7,   8,   9,  10,
                                  11, 76, 30, 34,  38,  39,  75,  77,  79,  80, 81,
                                  82, 83, 84, 100, 101, 102, 103, 104, 105, 106};
// The order matters at the end: 104, 105 and 106 have to stay last, because types without analysis
// get this same table with its count cut short. Of the 55 entries they see the first 52, up to
// 103.
constexpr int kPart3[] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   9,   10,  11,  12, 76,
                          13, 14, 15, 16, 17, 18, 19,  20,  21,  22,  23,  24,  25, 26,
                          27, 28, 29, 30, 31, 32, 33,  34,  35,  36,  37,  38,  39, 75,
                          77, 78, 79, 40, 41, 81, 100, 101, 102, 103, 104, 105, 106};
constexpr int kPart3AnalysisExtra = 3;
// Same rule as for kPart3: the analysis pictures stand last, so cutting three entries leaves 77,
// 78 and 79.
constexpr int kPictures[] = {77, 78, 79, 104, 105, 106};
constexpr int kAnalysisPictureCount = 3;

// A borrowed view of one of the constant tables. It owns nothing, and the pointer stays valid
// because the tables live as long as the program.
struct IndexTableT {
    const int* indexes;
    int count;
};

// The array's length is deduced from the argument, so an entry added to a table is counted by
// itself. leftOut drops entries from the end only and must not exceed the table's length.
template <std::size_t N> IndexTableT Table(const int (&table)[N], int leftOut = 0) {
    return {table, static_cast<int>(N) - leftOut};
}

// Only type 129 tells the two trees apart: the second one also offers 12 and 13. Type 130 gets the
// list of the first tree plus 104 to 106. Any type not named here falls back to the Part 3 table
// without its last three entries.
IndexTableT OfferedIndexes(int type, int tree) {
    switch (type) {
    case 129:
        return tree == 1 ? Table(kPart2Tree1) : Table(kPart2Tree2);
    case 130:
        return Table(kPart2Analysis);
    case 132:
    case 134:
        return Table(kPart3);
    default:
        return Table(kPart3, kPart3AnalysisExtra);
    }
}

IndexTableT PictureIndexes(bool analysis) {
    return Table(kPictures, analysis ? 0 : kAnalysisPictureCount);
}

} // namespace

// ---------------------------------------------------------------- printing

void TForm_Pellam4150::PrintEvaluationReport() {
    // Summary and list are locals that the report fields point to while printing, so the fields
    // have to be cleared before this method returns. The early returns come before the fields are
    // set and need no cleanup.
    ResultT summary;
    std::vector<const ResultT*> list;
    int alarms = 0;
    int warnings = 0;
    TTabSheet* page = PageControl1 ? PageControl1->ActivePage() : nullptr;
    // The null test on page keeps a missing page control from matching a tab sheet pointer that is
    // null as well.
    const bool storagePage = page != nullptr && page == TabSheet_Storage;
    const bool graphicsPage = page != nullptr && page == TabSheet_Graphics;
    if (storagePage) {
        if (CollectMarkedEvent(summary, list, alarms, warnings) != 0)
            return;
    } else if (graphicsPage) {
        if (CollectVisibleRange(summary, list, alarms, warnings) != 0)
            return;
    } else {
        return;
    }

    // The fields are filled before PrintReportTree runs, and the counts start at zero so that only
    // a Part 3 print shows alarms and warnings.
    reportNode = nullptr;
    reportResult = &summary;
    reportNumbers[0] = reportNumbers[1] = 0;
    const int standard = StandardOf(summary);
    if (standard == kStandardDin4150Part3 || standard == kStandardDin4150Part3Edition2016) {
        reportNumbers[0] = alarms;
        reportNumbers[1] = warnings;
        // With exactly one event listed from the storage grid, the report shows that event itself
        // instead of the summary. If the warning filter left the list empty, the summary stays in
        // place.
        if (storagePage && list.size() == 1)
            reportResult = list.front();
    } else if (standard == kStandardDin4150Part2) {
        // A Part 2 print replaces the marked or visible selection with all stored events, while
        // the summary keeps the span worked out from the selection.
        CollectAllEvents(list);
    }
    // This copies the pointers only; the results stay owned by measurementStorage.
    reportResults = list;

    TComboBox* combo = storagePage ? ComboBox_ReportTree1 : ComboBox_ReportTree2;
    TReportTree* tree = nullptr;
    if (Frame_Config_Report)
        tree = storagePage ? Frame_Config_Report->ReportTree1 : Frame_Config_Report->ReportTree2;
    // A job that cannot be spooled is shown, not thrown out of the button:
    // the window keeps monitoring.
    if (combo && combo->Items()->Count() > 0 && tree && printer)
        PrintReportTree(tree, printer);

    // The summary and the list live only for this print.
    reportResult = nullptr;
    reportResults.clear();
    reportNumbers[0] = reportNumbers[1] = 0;
}

namespace {

// The summary's span grows to cover the first and the last listed result;
// its date follows its start; it keeps neither clock memory nor value list.
void FinishSummary(ResultT& summary, const std::vector<const ResultT*>& list) {
    // Only the two ends of the list are looked at, so it has to be in time order. Example: a
    // summary from 100 s lasting 50 s, with a first event at 90 s, becomes 90 s lasting 60 s and
    // still ends at 150 s. If the last event ends at 170 s, the duration grows to 80 s.
    if (!list.empty()) {
        const ResultT& first = *list.front();
        if (first.timeSinceStart < summary.timeSinceStart) {
            summary.duration += summary.timeSinceStart - first.timeSinceStart;
            summary.timeSinceStart = first.timeSinceStart;
        }
        const ResultT& last = *list.back();
        const double lastEnd = last.timeSinceStart + last.duration;
        if (lastEnd > summary.timeSinceStart + summary.duration)
            summary.duration = lastEnd - summary.timeSinceStart;
    }
    // The date needs the clock, so it is worked out after the start has its final value and before
    // the clock is released.
    if (summary.wallClock)
        summary.time = summary.wallClock->sec_to_date_time(summary.timeSinceStart);
    summary.wallClock.reset();
    summary.valueList.reset();
}

} // namespace

// Returns 0 when there is something to print and 1 when the caller has to stop. The list and the
// counts are cleared first, so they are empty after a failure as well.
int TForm_Pellam4150::CollectMarkedEvent(ResultT& summary, std::vector<const ResultT*>& list,
                                         int& alarms, int& warnings) {
    list.clear();
    alarms = warnings = 0;
    if (!overview_result)
        return 1;
    // Work on a copy: the span, the date and the released members change for the print, while the
    // overview's own result keeps its values.
    summary = *overview_result;

    TStringGrid* grid = StringGrid_Storage;
    // Grid row 0 is the heading and storage entry 0 belongs to grid row 1, so the entry is the row
    // less one. A mark on the heading gives -1 and is refused below.
    long a = static_cast<long>(grid->Row()) - 1;
    if (grid->Tag <= 1 || a < 0)
        return 1;
    if (a >= static_cast<long>(measurementStorage.size()))
        return 1;
    // The overall row stands for the event that decided the overall result:
    // the first one with its ratio to the limit.
    if (a == 0 && !IsStorageEmpty()) {
        // The ratios are compared exactly, and the first match wins when several events share the
        // value. Without a match a stays 0 and the overall entry itself is listed.
        const double ratio = measurementStorage.front()->ratio;
        for (std::size_t i = 1; i < measurementStorage.size(); ++i)
            if (measurementStorage[i]->ratio == ratio) {
                a = static_cast<long>(i);
                break;
            }
    }
    const ResultT& marked = *measurementStorage[static_cast<std::size_t>(a)];
    // With the button down, a marked warning is not listed, yet the method still returns 0: the
    // print goes on with the summary alone and both counts at zero.
    const bool onlyAlarms = SpeedButton_Overview_NoWarn && SpeedButton_Overview_NoWarn->Down();
    if (!(onlyAlarms && IsWarning(marked)))
        ListCounted(marked, list, alarms, warnings);
    FinishSummary(summary, list);
    return 0;
}

int TForm_Pellam4150::CollectVisibleRange(ResultT& summary, std::vector<const ResultT*>& list,
                                          int& alarms, int& warnings) {
    list.clear();
    alarms = warnings = 0;
    if (!overview_result || !overview_time_axis)
        return 1;
    summary = *overview_result;

    // The axis counts in days and the results in seconds. A visible range from 0.5 to 0.6 becomes
    // 43200 s to 51840 s; a measurement from 0 s lasting 60000 s is first cut to 16800 s from
    // 43200 s, then to 8640 s.
    const double from = overview_time_axis->Minimum() * 86400.0;
    const double to = overview_time_axis->Maximum() * 86400.0;
    if (from > summary.timeSinceStart) {
        // A later start keeps the end: the summary never reaches past the
        // measurement.
        const double end = summary.timeSinceStart + summary.duration;
        summary.timeSinceStart = from;
        summary.duration = std::max(0.0, end - from);
    }
    if (summary.timeSinceStart + summary.duration > to)
        summary.duration = std::max(0.0, to - summary.timeSinceStart);

    const bool onlyAlarms = SpeedButton_Overview_NoWarn && SpeedButton_Overview_NoWarn->Down();
    // Storage entry n belongs to grid row n + 1, so using the summary's grid row as an index
    // starts at the entry right after it. The lower bound of 1 keeps the overall entry out.
    const std::size_t first = static_cast<std::size_t>(std::max(summary.gridRow, 1));
    for (std::size_t i = first; i < measurementStorage.size(); ++i) {
        const ResultT& r = *measurementStorage[i];
        // Leaving the loop at the first entry of another number or past the right edge relies on
        // the events of one measurement standing together in time order.
        if (r.number != summary.number || r.timeSinceStart > to)
            break;
        // Events that only partly reach into the range are kept, as are those that just touch its
        // edge. FinishSummary then widens the summary to cover them whole, so the printed span can
        // exceed the visible one.
        if (r.timeSinceStart + r.duration < from)
            continue;
        if (onlyAlarms && IsWarning(r))
            continue;
        ListCounted(r, list, alarms, warnings);
    }
    FinishSummary(summary, list);
    return 0;
}

int TForm_Pellam4150::CollectAllEvents(std::vector<const ResultT*>& list) {
    list.clear();
    if (!overview_result)
        return 1;
    // Starts at 1 because entry 0 is the overall row. Hidden events are included and nothing is
    // counted.
    for (std::size_t i = 1; i < measurementStorage.size(); ++i)
        list.push_back(measurementStorage[i].get());
    return 0;
}

void TForm_Pellam4150::PrintReport() {
    if (PageControl1 && PageControl1->ActivePage() == TabSheet_Storage &&
        StringGrid_Storage->Row() > 0)
        Button_PrintClick(nullptr);
}

// ------------------------------------------------- the grid and its events

void TForm_Pellam4150::SetEventFaded() {
    TStringGrid* grid = StringGrid_Storage;
    // Rows 0 and 1, the heading and the overall row, cannot be faded; an unfilled grid is treated
    // as if the heading were selected.
    const int y = grid->Tag > 0 ? grid->Row() : 0;
    if (y < 2)
        return;
    const auto position = static_cast<std::size_t>(y - 1);
    if (position >= measurementStorage.size())
        return;
    ResultT& r = *measurementStorage[position];
    const int c = r.gridRow;
    if (c < 1 || c >= grid->RowCount())
        return;
    // The flag is flipped before the cells and the overall row are filled, since both depend on
    // it. Fading in writes the texts again from the stored result, so hiding loses no values.
    r.hidden = !r.hidden;
    grid->Cells[5][c] = r.hidden ? UnicodeString() : EngineeringText(r.total);
    grid->Cells[6][c] = r.hidden ? UnicodeString() : RatingText(r);
    FillOverallRow(grid);
    grid->Repaint();
    RedrawOverview();
    MarkEventChanged(static_cast<unsigned>(position), 2);
}

void TForm_Pellam4150::FillOverallRow(TStringGrid* grid) {
    // The row and column counts are checked because row 1 and columns 5 and 6 are written below.
    if (grid == nullptr || grid->RowCount() < 2 || grid->ColCount() < 7)
        return;
    bool any = false;
    double largest = 0;
    std::uint32_t rating = 0;
    for (const std::unique_ptr<ResultT>& stored : measurementStorage) {
        const ResultT& r = *stored;
        if (r.hidden || r.eventNumber <= 0)
            continue;
        // The first counted event sets the value outright, so the start value 0 shows only when no
        // event counts.
        largest = any ? std::max(largest, r.total) : r.total;
        any = true;
        // The worst rating wins whatever the order: after acceptable, a good event changes nothing
        // and a bad one replaces it; after bad, nothing lower gets through. With no rated event
        // left, the text is "unbewertet".
        if (r.flags & kBad)
            rating = r.flags;
        else if ((r.flags & kAcceptable) && !(rating & kBad))
            rating = r.flags;
        else if ((r.flags & kGood) && !(rating & (kBad | kAcceptable)))
            rating = r.flags;
    }
    grid->Cells[5][1] = EngineeringText(largest);
    grid->Cells[6][1] = (rating & kBad)          ? MultiTr("schlecht")
                        : (rating & kAcceptable) ? MultiTr("akzeptabel")
                        : (rating & kGood)       ? MultiTr("gut")
                                                 : MultiTr("unbewertet");
}

void TForm_Pellam4150::StorageGridPopup(TControl* control, TPoint point) {
    TStringGrid* grid = StringGrid_Storage;
    int col = -1;
    int row = -1;
    grid->MouseToCell(point.X, point.Y, col, row);
    if (row <= 0)
        return;
    // The row under the pointer is selected first, so that the click handler and the menu work on
    // that row and not on the one selected before.
    if (row != grid->Row())
        grid->SetRow(row);
    StringGrid_StorageClick(grid);
    if (grid->Tag <= 1 || grid->Row() <= 0)
        return;
    // All evaluation items are hidden first, then one of the two fading items is shown, depending
    // on the event's state. For the overall row and for Part 2 both stay hidden.
    HideEvaluationMenuItems();
    const int selected = grid->Row();
    if (selected > 1 && !measurementStorage.empty() &&
        StandardOf(*measurementStorage.front()) != kStandardDin4150Part2) {
        const auto position = static_cast<std::size_t>(selected - 1);
        if (position < measurementStorage.size()) {
            const bool hidden = measurementStorage[position]->hidden;
            MenuItem_EvalFadeOut->Visible = !hidden;
            MenuItem_EvalFadeIn->Visible = hidden;
        }
    }
    const TPoint screen = (control ? control : grid)->ClientToScreen(point);
    PopupMenu_EvalTree->Popup(screen.X, screen.Y);
}

bool TForm_Pellam4150::TransferResult() {
    UnicodeString caption = MultiTr("Die Messwerte wurden in den Messwertspeicher uebertragen.");
    if (overall_result && !overall_result->noteShort.IsEmpty())
        caption += UnicodeString(" ") + MultiTr("Achtung!") + overall_result->noteShort;
    Label_Command->SetCaption(caption);
    // The events are stored while the measurement runs; nothing is added here.
    return false;
}

bool TForm_Pellam4150::IsStorageEmpty() const {
    // Entry 0 is the overall row, so a storage holding nothing else counts as empty.
    return measurementStorage.size() <= 1;
}

// ------------------------------------------------------- report templates

void TForm_Pellam4150::InitReportTree() {
    if (!Frame_Config_Report)
        return;
    // The picture list follows IsAnalysisType() while the variables follow TypeNumber. The two
    // have to agree, so that 104 to 106 are offered in both lists or in neither.
    const IndexTableT pictures = PictureIndexes(IsAnalysisType());
    struct TreeT {
        TReportTree* tree;
        TComboBox* combo;
        int number;
        const char* configName;
    };
    const TreeT trees[] = {{Frame_Config_Report->ReportTree1, ComboBox_ReportTree1, 1, ""},
                           {Frame_Config_Report->ReportTree2, ComboBox_ReportTree2, 2, "Tree2"}};
    for (const TreeT& t : trees) {
        if (t.tree == nullptr)
            continue;
        const IndexTableT offered = OfferedIndexes(TypeNumber, t.number);
        // The highest index in the tables is 106, below the 110 given here; a table entry of 110
        // or more would need a larger value array.
        t.tree->SetVariableNameArray(reportValues, 110);
        t.tree->SetVariableIndexArray(offered.indexes, offered.count);
        t.tree->SetGraphicVariablesIndexArray(pictures.indexes, pictures.count);
    }
    // Each tree keeps its reports under keys of its own, so a report made in
    // one is never listed in the other.
    for (const TreeT& t : trees)
        if (t.tree) {
            t.tree->SetReportComboBox(t.combo);
            t.tree->SetConfigName(t.configName);
        }
}

void TForm_Pellam4150::AddReportTemplates() {
    InitReportTree();
    if (!Frame_Config_Report)
        return;
    // One font for both reports: the second title gets the 10 points the
    // first body left.
    TFont font;
    font.Name = "Arial";
    font.Color = clBlack;
    font.Size = 16;
    const bool part2 = IsDin4150Part2();
    struct TemplateT {
        TReportTree* tree;
        const char* name;
        int variant;
    };
    // Odd variants are Part 2 and even ones Part 3, the rule by which AddReportText picks its
    // layout. Variants 1 and 2 go to the first tree, 3 and 4 to the second.
    const TemplateT templates[] = {
        {Frame_Config_Report->ReportTree1,
         part2 ? "Beispielbericht 1 DIN 4150-2" : "Beispielbericht 1 DIN 4150-3", part2 ? 1 : 2},
        {Frame_Config_Report->ReportTree2,
         part2 ? "Beispielbericht 2 DIN 4150-2" : "Beispielbericht 2 DIN 4150-3", part2 ? 3 : 4}};
    for (const TemplateT& t : templates) {
        if (t.tree == nullptr)
            continue;
        TTreeNode* report = t.tree->AddReport(MultiTr(t.name));
        AddServiceLogo(t.tree, report, 100);
        // Set anew for each report, because AddReportText moves y down the page through the
        // reference.
        int x = 20;
        int y = 20;
        AddReportText(report, t.tree, x, y, font, t.variant);
        t.tree->AddText(report, "....................................................", 30, 255,
                        &font);
        t.tree->AddText(report, MultiTr("Unterschrift (Messdurchfuehrung)"), 30, 260, &font);
        t.tree->AddText(report, "...........................................", 130, 255, &font);
        t.tree->AddText(report, MultiTr("Unterschrift (Auftraggeber)"), 130, 260, &font);
        t.tree->AddText(report, MultiTr("Mess-System:"), 27, 270, &font);
        // The system's name is the same in every language.
        t.tree->AddText(report, "Pexaro", 70, 270, &font);
        t.tree->AddText(report, MultiTr("Messprogramm:"), 27, 275, &font);
        t.tree->AddVariable(report, 75, 70, 275, &font);
        t.tree->AddText(report, MultiTr("Sensor:"), 27, 280, &font);
        // 40 mm for each sensor's type and serial number, as in the other
        // multichannel footers.
        t.tree->AddVariable(report, 0, 70, 280, &font);
        t.tree->AddVariable(report, 1, 110, 280, &font);
        t.tree->AddVariable(report, 2, 150, 280, &font);
        t.tree->AddPicture(report, GetDefaultResourcesDir() + "\\Pexaro_Logo.PNG", 180, 268, 9, 100,
                           100);
        t.tree->ExpandReports();
    }
}

void TForm_Pellam4150::AddReportText(TTreeNode* report, TReportTree* tree, int& x, int& y,
                                     TFont& font, int variant) {
    // An unknown variant leaves the position and the font as they were.
    if (tree == nullptr || variant < 1 || variant > 4)
        return;
    // The page top is kept because y moves on with every row, and the event list at the end needs
    // it again.
    const int y0 = y;
    // English labels are longer.
    const int w = PRIMARYLANGID(GetUserDefaultLangID()) == LANG_ENGLISH ? 40 : 30;
    // Both helpers capture y and the font by reference, so each row lands at the current y and a
    // change of font size applies to all that follows.
    const auto text = [&](int at, const UnicodeString& item) {
        tree->AddText(report, item, at, y, &font);
    };
    const auto variable = [&](int at, int index) {
        tree->AddVariable(report, index, at, y, &font);
    };
    const bool part2 = variant == 1 || variant == 3;

    text(x, MultiTr("Erschuetterungsbericht"));
    y += 10;
    font.Size = 10;
    text(x, part2 ? MultiTr("nach DIN 4150-2") : MultiTr("nach DIN 4150-3"));
    y += 20;
    font.Size = 10;
    text(x, MultiTr("Messmethode:"));
    variable(x + w, 6);
    y += 5;
    text(x, MultiTr("Zeitraum von"));
    variable(x + w, 7);
    variable(x + w + 20, 8);
    text(x + w + 42, MultiTr("bis"));
    variable(x + w + 50, 9);
    variable(x + w + 70, 10);
    y += 5;
    if (part2) {
        // Both labels on one row; the assessment's lines start at x + 100.
        text(x, MultiTr("Ergebnis:"));
        text(x + w, MultiTr("Gesamtbeurteilung: "));
        variable(x + 100, 80);
        y += 20;
        text(x, MultiTr("Beurteilungszeit in Stunden: "));
        variable(x + 100, 81);
        y += 5;
        text(x, MultiTr("Messdauer (hh:mm:ss)"));
        variable(x + 100, 11);
        y += 5;
        text(x, MultiTr("Anzahl der Takte:"));
        variable(x + 100, 83);
        y += 5;
        text(x, MultiTr("Erlaubte Einwirkungszeit (hh:mm:ss): "));
        variable(x + 100, 82);
    } else {
        text(x, MultiTr("Ergebnis:"));
        variable(x + w, 31);
        text(x + w + 42, MultiTr("bei"));
        variable(x + w + 50, 32);
        y += 5;
        variable(x + w, 33);
        text(x + w + 20, MultiTr("des Grenzwertes"));
        y += 10;
        text(x, MultiTr("Anzahl der Ereignisse:"));
        variable(x + 50, 35);
        y += 5;
        text(x + 15, MultiTr("davon Warnungen:"));
        variable(x + 50, 36);
        y += 5;
        text(x + 15, MultiTr("davon Alarme:"));
        variable(x + 50, 37);
    }
    y += 10;
    text(x, MultiTr("Bemerkungen:"));
    y += 5;
    variable(x, 34);
    y += 30;
    // Starting from 20, the picture lands at y = 140 for Part 2 and at 130 for Part 3, above the
    // signature lines at 255. A row added further up moves it down. Indexes 79 and 84 stand in
    // every Part 2 table, and 77, 78 and 41 in the Part 3 table.
    variable(x, part2 ? 79 : variant == 2 ? 78 : 77);
    // The list prints on pages of its own, from the body's top.
    tree->AddVariable(report, part2 ? 84 : 41, x, y0, &font);
}
