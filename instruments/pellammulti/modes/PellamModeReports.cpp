/*
 * Supplies the numbers of the variables that each window's report trees offer or print as
 * pictures, and lays out the text block of a ready-made report. The lookups return a pointer into
 * constant tables and a count, so the result stays valid and is never freed by the caller. The
 * text block is built from labels and variables placed at offsets from the position passed in. Its
 * variable numbers also stand in the offered tables, so a number changed in one place has to be
 * checked in the other.
 */
#include "PellamModeReports.h"

#include "ExampleReport.h"
#include "Graphics.h"
#include "MultiText.h"
#include "ReportCatalogue.h"
#include "ReportTree.h"

#include <iterator>
#include <vector>

namespace {

// The three analysis pictures must stay last here, because they are dropped by shortening the
// count: 18 entries give 18 with the spectrum type and 15 without, ending at 69.
constexpr int kShipTree1[] = {43, 44, 45, 38, 39, 75, 34, 6, 0, 1, 2, 3, 4, 5, 69, 104, 105, 106};
constexpr int kShipPictures[] = {77, 78, 79, 104, 105, 106};
constexpr int kWholeBodyTree1[] = {0,  1,  2,  3,  4,  5,  43, 44, 45, 38, 39,  75,  34, 6,  46,
                                   50, 51, 53, 54, 55, 56, 57, 58, 59, 60, 61,  62,  72, 73, 74,
                                   63, 64, 65, 66, 67, 68, 52, 49, 70, 71, 104, 105, 106};
constexpr int kWholeBodyTree2[] = {0,  1,  2,  3,  4,  5,  43, 44, 45, 38, 39, 75, 34, 6,
                                   46, 50, 51, 48, 47, 53, 54, 55, 56, 57, 58, 59, 60, 61,
                                   62, 72, 73, 74, 63, 64, 65, 66, 67, 68, 52, 49, 70, 71};
constexpr int kHandArmTree1[] = {51, 53, 54, 55, 56, 52, 70, 71, 43, 44, 45,  38,  39, 75,
                                 34, 6,  46, 50, 0,  1,  2,  3,  4,  5,  104, 105, 106};
constexpr int kHandArmTree2[] = {51, 53, 54, 55, 56, 52, 70, 71, 43, 44, 45, 38, 39,
                                 75, 34, 6,  46, 48, 50, 47, 0,  1,  2,  3,  4,  5};
constexpr int kAnalysisPictures[] = {104, 105, 106};
// The three analysis pictures close the first tree's lists.
constexpr int kAnalysisCount = 3;

// Takes the array by reference, so that N is its real length and the returned pointer leads to the
// table itself. Pass false only for a table that ends in the analysis pictures; on another one it
// would cut off three ordinary variables.
template <std::size_t N> ModeReportIndexesT Table(const int (&table)[N], bool withAnalysis) {
    return {table, static_cast<int>(N) - (withAnalysis ? 0 : kAnalysisCount)};
}

bool IsShip(ModeReportWindowT window) {
    return window == ModeReportWindowT::ship20283 || window == ModeReportWindowT::ship6954;
}

} // namespace

// For the whole-body and hand-arm windows, a tree number other than 1 counts as tree 2. Those
// tables hold no analysis pictures, hence the fixed true, and spectrumType has no effect on them.
ModeReportIndexesT ModeReportOffered(ModeReportWindowT window, int tree, bool spectrumType) {
    if (IsShip(window))
        return tree == 1 ? Table(kShipTree1, spectrumType) : ModeReportIndexesT{nullptr, 0};
    if (window == ModeReportWindowT::wholeBody)
        return tree == 1 ? Table(kWholeBodyTree1, spectrumType) : Table(kWholeBodyTree2, true);
    return tree == 1 ? Table(kHandArmTree1, spectrumType) : Table(kHandArmTree2, true);
}

// Without the spectrum type a ship window still gets 77, 78 and 79, while the other windows get an
// empty table.
ModeReportIndexesT ModeReportPictures(ModeReportWindowT window, int tree, bool spectrumType) {
    if (tree != 1)
        return {nullptr, 0};
    // The ship windows name the event pictures without offering them.
    if (IsShip(window))
        return Table(kShipPictures, spectrumType);
    return spectrumType ? Table(kAnalysisPictures, true) : ModeReportIndexesT{nullptr, 0};
}

void AddModeReportText(ModeReportWindowT window, TReportTree* tree, TTreeNode* report, int& x,
                       int& y, TFont& font, int kind) {
    const bool ship = IsShip(window);
    // On this return the font and y are unchanged. The ship windows pass with any kind, as their
    // body does not depend on it.
    if (tree == nullptr || (!ship && kind != 1 && kind != 2))
        return;
    // The offsets below are all taken from this starting position; x itself is never changed.
    const int x0 = x;
    const int y0 = y;
    const auto text = [&](int dx, int dy, const UnicodeString& item) {
        tree->AddText(report, item, x0 + dx, y0 + dy, &font);
    };
    const auto variable = [&](int dx, int dy, int index) {
        tree->AddVariable(report, index, x0 + dx, y0 + dy, &font);
    };
    // One row of the axis columns.
    const auto axes = [&](int dy, int first) {
        // Takes three consecutive variable numbers: axes(95, 53) puts 53, 54 and 55 at 50, 90 and
        // 130 from x0, under the heads X, Y and Z.
        for (int i = 0; i < 3; ++i)
            variable(50 + 40 * i, dy, first + i);
    };
    const auto axisHeads = [&](int dy) {
        text(50, dy, "X");
        text(90, dy, "Y");
        text(130, dy, "Z");
    };

    if (ship) {
        // The title has to be added before the size is set to 10, or it would lose the size the
        // caller chose.
        text(0, 0, MultiTr("Messung von Schiffsschwingungen"));
        font.Size = 10;
        text(0, 10,
             window == ModeReportWindowT::ship20283 ? MultiTr("nach ISO 20283")
                                                    : MultiTr("nach DIN ISO 6954"));
        text(0, 30, MultiTr("Ort der Messung"));
        text(0, 40, MultiTr("Leiter der Messung"));
        text(0, 50, MultiTr("Umgebungsbedingungen"));
        text(0, 70, MultiTr("Messmethode:"));
        variable(50, 70, 6);
        axisHeads(90);
        text(0, 95, "Sensor");
        axes(95, 0);
        text(0, 100, MultiTr("Kanal"));
        axes(100, 3);
        variable(0, 0, 69);
        // The last variable stands at the block's origin, so y is the starting row again and not
        // that of the lowest row, 100 further down.
        y = y0;
        return;
    }

    const bool wholeBody = window == ModeReportWindowT::wholeBody;
    text(0, 0,
         wholeBody ? MultiTr("Messung von Ganzkoerperschwingungen")
                   : MultiTr("Messung der Schwingungseinwirkung auf das Hand-Arm-System"));
    font.Size = 10;
    text(0, 10, wholeBody ? MultiTr("nach DIN EN ISO 2631") : MultiTr("nach DIN EN ISO 5349"));
    if (kind == 2) {
        text(0, 30, MultiTr("Ort der Messung"));
        text(0, 40, MultiTr("Leiter der Messung"));
        text(0, 50, MultiTr("Umgebungsbedingungen"));
        const struct {
            int dy;
            const char* label;
            int index;
        } rows[] = {{90, "Datum", 44},
                    {95, "Uhrzeit", 43},
                    {115, "Tagesbelastung", 48},
                    {120, "Gesamtwert", 46},
                    {125, "Bewertung", 50}};
        // The labels here are translated as they are placed, and the values stand in a fixed
        // column at 50; only the measurement report fits its column to the labels.
        for (const auto& row : rows) {
            text(0, row.dy, MultiTr(row.label));
            variable(50, row.dy, row.index);
        }
        variable(0, 0, 47);
        y = y0;
        return;
    }
    const struct {
        int dy;
        UnicodeString label;
        int index;
    } rows[] = {{30, MultiTr("Messmethode:"), 6},
                {40, MultiTr("Bewertung"), 51},
                {45, MultiTr("fuer tgl. Einwirkungszeit von"), 52},
                {50, MultiTr(ReportVariableLiteral(46)), 46},
                {55, MultiTr(ReportVariableLiteral(70)), 70},
                {60, MultiTr(ReportVariableLiteral(71)), 71},
                {65, MultiTr("Datum"), 44},
                {70, MultiTr("Uhrzeit"), 43},
                {80, MultiTr("Gesamtwert"), 56}};
    // The value column stands right of the longest label ("Zulaessige
    // taegliche Belastung (akzeptabel)" is wider than the 70 mm the column
    // would leave it, the more so translated).
    std::vector<UnicodeString> labels;
    // Labels whose values stand at valueDx belong in this list, or a long one could run into its
    // value. The integration time is printed further down, but shares the column in the whole-body
    // window.
    for (const auto& row : rows)
        labels.push_back(row.label);
    const UnicodeString integration = MultiTr("MTVV Integrationszeit");
    if (wholeBody)
        labels.push_back(integration);
    // Measured after the font was set to 10, the size in which the rows are printed. The result is
    // a position on the page, so x0 is taken off again before variable() adds it: with x0 = 20 and
    // a result of 105, valueDx is 85.
    const int valueDx = ReportXAfterTexts(x0, x0 + 70, labels, font) - x0;
    for (const auto& row : rows) {
        text(0, row.dy, row.label);
        variable(valueDx, row.dy, row.index);
    }
    axisHeads(90);
    text(0, 95, MultiTr("Messwert"));
    axes(95, 53);
    if (!wholeBody) {
        text(0, 105, MultiTr("Bemerkungen:"));
        variable(0, 110, 34);
        // This is the row where the remarks begin, without their height: y0 = 20 gives 130 here
        // and 170 in the whole-body window.
        y = y0 + 110;
        return;
    }
    text(0, 100, MultiTr("Scheitelfaktor"));
    axes(100, 57);
    text(0, 105, "MTVV");
    axes(105, 60);
    text(0, 110, "VDV");
    axes(110, 72);
    text(0, 120, MultiTr("Frequenzbewertung"));
    axes(120, 63);
    text(0, 125, MultiTr("k-Faktoren"));
    axes(125, 66);
    text(0, 135, integration);
    variable(valueDx, 135, 49);
    text(0, 145, MultiTr("Bemerkungen:"));
    variable(0, 150, 34);
    y = y0 + 150;
}
