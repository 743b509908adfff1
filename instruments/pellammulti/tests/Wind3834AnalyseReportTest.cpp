// The wind-turbine window's report: the variables its tree offers, the body
// of the ready-made report, the pictures of the measuring positions, the
// short-duration warning, the history and storage names, and a stored band
// result printed to PDF and read back with pdftotext.
#include "CommandOutput.h"
#include "Frame_Config_Report.h"
#include "ReportCatalogue.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "Wind3834Rig.h"

#include "DateUtils.h"
#include "ExtCtrls.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace wind_report {

// The names the tree offers, in its order.
std::vector<std::string> OfferedNames(TReportTree* tree) {
    // The tree hands back a pointer and a count instead of a container, so both start as null and
    // zero. The loop tests the pointer as well as the count, which makes a tree without a list
    // give an empty vector and not a read through null.
    const int* list = nullptr;
    int count = 0;
    tree->GetVariableIndexList(list, count);
    std::vector<std::string> names;
    for (int i = 0; i < count && list; ++i)
        names.push_back(ReportVariableLiteral(list[i]));
    return names;
}

// Walks the whole variable catalogue and asks the tree about each index, so the names come out in
// index order, not in the tree's order. Expected picture lists have to be written in that order:
// the axis pictures first, the measuring point last.
std::vector<std::string> PictureNames(TReportTree* tree) {
    std::vector<std::string> names;
    for (int i = 0; i < ReportVariableCount; ++i)
        if (tree->IsGraphicVariable(i))
            names.push_back(ReportVariableLiteral(i));
    return names;
}

// The report's body as the window's report lists it.
const std::vector<std::string> kBody = {"Sensor X",
                                        "Sensor Y",
                                        "Sensor Z",
                                        "Signalquelle X",
                                        "Signalquelle Y",
                                        "Signalquelle Z",
                                        "Beginn der Messung (Uhrzeit)",
                                        "Beginn der Messung (Datum)",
                                        "Dauer der Messung",
                                        "Druckzeit",
                                        "Druckdatum",
                                        "Programmversion",
                                        "Ihre Bemerkungen",
                                        "Messverfahren",
                                        "Messort",
                                        "Messgroesse",
                                        "Hoechstwert (alle Achsen)",
                                        "Untere Grenzfrequenz",
                                        "Obere Grenzfrequenz",
                                        "Richtwert Zone I/II",
                                        "Richtwert Zone II/III",
                                        "Signal X",
                                        "Signal Y",
                                        "Signal Z",
                                        "MTVV X",
                                        "MTVV Y",
                                        "MTVV Z",
                                        "MTVV Integrationszeit"};
// Kept apart from the body because the tree is expected to offer these for types 171 and 173 only.
const std::vector<std::string> kAxisPictures = {"Grafische Darstellung Analyse X-Achse",
                                                "Grafische Darstellung Analyse Y-Achse",
                                                "Grafische Darstellung Analyse Z-Achse"};
// Expected for all four window types; the tests address it by its variable index 107.
const std::string kPointPicture = "Grafische Darstellung des Messpunktes";

// A band result of a catalogue mode, stored and selected in the grid.
ResultT& StoreBand(TForm_Pellam3834& w, const MeasurementModeT& mode, int place) {
    // The reference is taken before ownership moves to the window, so the fields can be filled
    // through it. The result stores only the address of the mode, so the caller's mode has to stay
    // alive for as long as the stored result is used.
    auto owned = std::make_unique<ResultT>();
    ResultT& r = *owned;
    r.mode = &mode;
    r.place = place;
    // Date and time are added as day numbers: the date gives the whole days, 14:05:30 the fraction
    // 50730 / 86400, about 0.587. One field thus serves both the date and the time row of the
    // report.
    r.time = EncodeDate(2025, 6, 2).Val + EncodeTime(14, 5, 30, 0).Val;
    r.duration = 600;
    r.unitText = UnicodeString(u"m/s\u00B2");
    // Values that three decimals show exactly, so no rounding can blur the comparison with the
    // printed text. They also differ from each other and from the MTVV values, so a swapped axis
    // or row shows up.
    const double values[] = {0.125, 0.25, 0.375};
    const double mtvv[] = {0.5, 0.625, 0.75};
    for (int i = 0; i < 3; ++i) {
        r.value[i] = values[i];
        r.mtvv[i] = mtvv[i];
        // Gives KS48-1 to KS48-3 for the three axes; the printing test looks for the first of
        // them.
        r.sensor[i] = UnicodeString("KS48-") + IntToStr(i + 1);
        r.channel[i] = UnicodeString("K") + IntToStr(i + 1);
    }
    // Equal to the largest of the three axis values.
    r.total = 0.375;
    // The band comes from the mode's own place, which is a frequency band. The place argument of
    // this function is the measuring position and has no influence on the limits.
    r.highPass = static_cast<double>(mode.GetLowerBandLimit(mode.place));
    r.lowPass = static_cast<double>(mode.GetUpperBandLimit(mode.place));
    r.zoneLimit1 = 0.3;
    r.zoneLimit2 = 0.5;
    r.mtvvTime = 30;
    r.remarks = "Gondel vorne links";
    w.AddToStorage(std::move(owned));
    // A new result lands in the last row, and the report functions work on the selected row.
    // Without this step they would look at whatever row was selected before.
    w.StringGrid_Storage->SetRow(w.StringGrid_Storage->RowCount() - 1);
    return *w.measurementStorage.back();
}

// A number below 100 as the report writes it: three decimals in the
// user's decimal mark.
std::string ThreeDecimals(double v, int decimals = 3) {
    // Plenty for the values used here, the longest being 600.00 with two decimals; snprintf would
    // cut longer text instead of overrunning the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // snprintf writes a point here, while the report uses the user's setting: with a comma set,
    // 0.125 becomes 0,125.
    for (char& c : s)
        if (c == '.')
            c = static_cast<char>(UserFormatSettings().DecimalSeparator);
    return s;
}

// Puts a backslash before each regex metacharacter, so 02.06.2025 becomes 02\.06\.2025. Unescaped,
// the points would match any character and a wrong separator would pass.
std::string Literal(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)");
}

} // namespace wind_report

TEST(Wind3834AnalyseReport, TheTreeOffersTheBandVariablesAndTheTimeDataTypesTheAxisPictures) {
    using namespace wind_report;
    // A new rig per type, so no tree carries over variables from the previous window.
    for (unsigned type : {170u, 171u, 172u, 173u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        TForm_Pellam3834& w = *rig.form;
        w.InitReportTree();
        TReportTree* tree = w.Frame_Config_Report->ReportTree1;
        const bool axes = type == 171 || type == 173;
        std::vector<std::string> offered = kBody;
        std::vector<std::string> pictures;
        if (axes) {
            offered.insert(offered.end(), kAxisPictures.begin(), kAxisPictures.end());
            pictures = kAxisPictures;
        }
        // Last in both lists. Types 171 and 173 thus expect 28 body names, three axis pictures and
        // this one, 32 in all; types 170 and 172 expect 29.
        offered.push_back(kPointPicture);
        pictures.push_back(kPointPicture);
        // Comparing whole vectors checks the order too, and catches surplus names as well as
        // missing ones.
        EXPECT_EQ(OfferedNames(tree), offered) << type;
        EXPECT_EQ(PictureNames(tree), pictures) << type;
    }
}

TEST(Wind3834AnalyseReport, TheReportBodyStepsDownTheRowsOfTheBandResult) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    // A tree of its own, separate from the one in the window's frame, so it holds nothing but what
    // AddReportText puts into it.
    TReportTree tree(nullptr);
    TTreeNode* report = tree.AddReport("Test");
    TFont font;
    font.Size = 16;
    int x = 20;
    int y = 20;
    // Position is passed in and out: x and y enter as the top left corner and come back as the
    // place where the caller goes on, which is checked further down.
    w.AddReportText(report, &tree, x, y, font, 1);
    // Has to stop the test on failure, since front() on an empty container is undefined.
    ASSERT_EQ(tree.Reports().size(), 1u);
    const ReportNodeInfo& info = tree.Reports().front();

    // Each row's label and its value columns, stepping down as the report
    // lays them out: (step before the row, label, value columns).
    struct RowT {
        int step;
        std::string label;
        std::vector<std::pair<int, int>> values; // (x offset, variable)
    };
    // The steps add up from the start at 20: the measured values sit at 100, the MTVV row at 105
    // and the point's row at 180. An empty label marks a row without text in the first column,
    // such as the one with the axis letters.
    const std::vector<RowT> rows = {
        {0, "Messung von Windenergieanlagenschwingungen", {}},
        {10, "nach VDI 3834", {}},
        {20, "Messmethode:", {{50, 6}}},
        {5, "Datum", {{50, 44}}},
        {5, "Uhrzeit", {{50, 43}}},
        {5, "Messdauer", {{50, 45}}},
        {10, "Gesamtwert", {{50, 89}}},
        {5, "Frequenzbereich", {{50, 90}, {85, 91}}},
        {5, "Richtwerte", {{50, 92}, {85, 93}}},
        {10, "", {}},
        {5, "Messwert", {{50, 94}, {85, 95}, {120, 96}}},
        {5, "MTVV", {{50, 97}, {85, 98}, {120, 99}}},
        {10, "MTVV Integrationszeit", {{50, 49}}},
        {10, "Bemerkungen:", {}},
        {5, "", {{0, 34}}},
        {50, "Messpunkt:", {{40, 107}}},
    };
    // Exact comparison of doubles is fine here, as the positions are small whole numbers.
    const auto hasText = [&](const std::string& text, double tx, double ty) {
        for (const ReportText& t : info.texts)
            if (t.itemText.ToUtf8() == text && t.xPos == tx && t.yPos == ty)
                return true;
        return false;
    };
    const auto hasVariable = [&](int index, double vx, double vy) {
        for (const ReportVariable& v : info.variables)
            if (v.variableIndex == index && v.xPos == vx && v.yPos == vy)
                return true;
        return false;
    };
    int rowY = 20;
    std::size_t variables = 0;
    for (const RowT& row : rows) {
        // The step is added before the row is checked, so the first row needs step 0 to stay at
        // 20.
        rowY += row.step;
        if (!row.label.empty()) {
            EXPECT_TRUE(hasText(row.label, 20, rowY)) << row.label << " at " << rowY;
        }
        for (const auto& [dx, index] : row.values) {
            EXPECT_TRUE(hasVariable(index, 20 + dx, rowY)) << index << " at " << rowY;
            ++variables;
        }
    }
    // The letters stand over the value columns: X at 70, Y at 105 and Z at 140, all on row 95,
    // which is the row with the empty label above the measured values.
    for (const char* axis : {"X", "Y", "Z"})
        EXPECT_TRUE(hasText(axis, 20 + 50 + 35 * (axis[0] - 'X'), 20 + 10 + 20 + 15 + 10 + 10 + 10))
            << axis;
    // The lookups above only prove that the expected variables exist. Comparing the count, 18 from
    // the table, also rules out additional ones.
    EXPECT_EQ(info.variables.size(), variables);
    // The caller continues beside the point's picture, on its row.
    EXPECT_EQ(x, 60);
    // The last row of the table, 180; x is the start 20 plus the offset 40 of the picture.
    EXPECT_EQ(y, rowY);
    // The heading keeps the caller's font, the rows print in 10 points.
    for (const ReportText& t : info.texts) {
        ASSERT_NE(t.font, nullptr);
        // Only the heading sits at 20, so its position identifies it. The second title line at 30
        // already uses the small font.
        EXPECT_EQ(t.font->Size, t.yPos == 20 ? 16 : 10) << t.itemText.ToUtf8();
    }
}

TEST(Wind3834AnalyseReport, ThePointPictureIsThatOfTheStoredPositionInTheWindowsEdition) {
    using namespace wind_report;
    struct CaseT {
        unsigned type;
        int position;
        const char* image; // none: no picture
    };
    // Positions 6 and 8 appear with both types to show the switch between picture sets.
    // Image_Tower and Image_Gearbox3 carry no suffix although they are expected under 173.
    // Positions 0 and 17 lie outside the range that has pictures.
    const CaseT cases[] = {
        {171, 1, "Image_MainBearing1"},
        {173, 5, "Image_Tower"},
        {171, 6, "Image_2P_RotorBearing_Front"},
        {173, 6, "Image_2P_RotorBearing_Front15"},
        {171, 8, "Image_RotorBearing1"},
        {173, 8, "Image_RotorBearing15"},
        {171, 12, "Image_Generator_Back"},
        {173, 13, "Image_Generator_Front15"},
        {173, 16, "Image_Gearbox3"},
        {173, 17, nullptr},
        {171, 0, nullptr},
    };
    for (const CaseT& c : cases) {
        wind3834_rig::Rig rig(wind3834_rig::Options(c.type));
        TForm_Pellam3834& w = *rig.form;
        // Without a stored result there is nothing to show.
        EXPECT_EQ(w.GetReportPicture(107), nullptr);
        // Every position picture gets a size of its own.
        int size = 10;
        // Sizes run 10 x 11, 11 x 12 and so on, so the size of the returned bitmap tells which
        // image it was taken from.
        for (int i = 0; i < w.ComponentCount(); ++i)
            if (auto* image = dynamic_cast<TImage*>(w.Components(i))) {
                TBitmap picture;
                picture.SetSize(size, size + 1);
                image->Picture.Assign(picture);
                ++size;
            }
        const MeasurementModeT mode(137);
        StoreBand(w, mode, c.position);
        // The caller owns the returned object, hence the unique_ptr.
        std::unique_ptr<PrintableReportVariable> printed(w.GetReportPicture(107));
        if (c.image == nullptr) {
            EXPECT_EQ(printed, nullptr) << c.position;
            continue;
        }
        auto* bmp = dynamic_cast<BMPReportVariable*>(printed.get());
        ASSERT_NE(bmp, nullptr) << c.position;
        auto* image = dynamic_cast<TImage*>(w.FindComponent(c.image));
        ASSERT_NE(image, nullptr) << c.image;
        EXPECT_EQ(bmp->bitmap->Width(), image->Picture.Width()) << c.image;
        EXPECT_EQ(bmp->bitmap->Height(), image->Picture.Height()) << c.image;
        // An index that is no picture of this window gives none.
        EXPECT_EQ(w.GetReportPicture(42), nullptr);
    }
}

TEST(Wind3834AnalyseReport, TheShortDurationWarningFollowsPlantPartAndBand) {
    const std::string ten = "Achtung: Kumulierte Messdauer ist kleiner als der minimal empfohlene "
                            "Wert (00:10:00).";
    const std::string one = "Achtung: Kumulierte Messdauer ist kleiner als der minimal empfohlene "
                            "Wert (00:01:00).";
    struct CaseT {
        int id;
        int shownBand; // 0: the catalogue's
        const std::string* text;
    };
    // Neither the mode nor the band decides alone: mode 140 expects ten minutes in band 14 but one
    // minute in bands 15 and 16, while mode 105 expects ten minutes in band 16.
    const CaseT cases[] = {{103, 0, &ten},  {104, 0, &ten}, {113, 0, &ten},  {121, 0, &ten},
                           {122, 0, &one},  {137, 0, &ten}, {138, 0, &one},  {139, 0, &one},
                           {147, 0, &one},  {157, 0, &one}, {105, 16, &ten}, {140, 14, &ten},
                           {140, 15, &one}, {140, 16, &one}};
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    UnicodeString text;
    // With no mode selected the text is expected to be "0", which stands for no warning.
    w.currentMode = nullptr;
    w.GetShortDurationWarning(text);
    EXPECT_EQ(text.ToUtf8(), "0");
    for (const CaseT& c : cases) {
        MeasurementModeT mode(static_cast<unsigned>(c.id));
        // Overrides the band the constructor set; 0 leaves that one in place.
        if (c.shownBand)
            mode.place = c.shownBand;
        w.currentMode = &mode;
        w.GetShortDurationWarning(text);
        EXPECT_EQ(text.ToUtf8(), *c.text) << c.id << " band " << c.shownBand;
    }
    // A mode of another standard has no recommended duration here.
    MeasurementModeT building(71);
    w.currentMode = &building;
    w.GetShortDurationWarning(text);
    EXPECT_EQ(text.ToUtf8(), "0");
    // The mode is destroyed before the rig, as locals go in reverse order, so the window must not
    // keep its address.
    w.currentMode = nullptr;
}

TEST(Wind3834AnalyseReport, HistoryAndStorageFollowTheEdition) {
    for (unsigned type : {170u, 171u, 172u, 173u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        TForm_Pellam3834& w = *rig.form;
        const bool edition2015 = type >= 172;
        // The name goes in as a directory prefix and comes back with the file name appended.
        UnicodeString name = "cfg/";
        EXPECT_EQ(w.GetHistoryFileName(name), 0);
        EXPECT_EQ(name.ToUtf8(), edition2015 ? "cfg/History3834_2015.ini" : "cfg/History3834.ini");
        CSVFormatT layout;
        ASSERT_TRUE(w.BuildCsvLayout(layout, 0)) << type;
        std::ostringstream header;
        layout.WriteHeaderNames(header);
        // Only the wording of the zone limit is looked for, so other columns may change without
        // breaking this test.
        const std::string zones = edition2015 ? "Richtwert Zone B/C" : "Richtwert Zone I/II";
        EXPECT_NE(header.str().find(zones), std::string::npos) << header.str();
    }
}

TEST(Wind3834AnalyseReport, AStoredBandResultPrintsWithItsValuesAndLimits) {
    using namespace wind_report;
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    ASSERT_NE(w.printer, nullptr);
    PdfSpool spool(w.printer);
    const MeasurementModeT mode(103);
    ResultT& r = StoreBand(w, mode, 1);
    // Printing from the storage grid's header row prints nothing.
    w.StringGrid_Storage->SetRow(0);
    // Must run before the successful print: afterwards the last job file would be set and could no
    // longer show that nothing was printed.
    w.PrintReport();
    EXPECT_TRUE(w.printer->LastJobFile().IsEmpty());
    // Back to the stored result, the first row below the header.
    w.StringGrid_Storage->SetRow(1);
    w.PrintReport();
    const UnicodeString job = w.printer->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    // The layout option keeps a row's label and values side by side, which the patterns rely on,
    // and the dash sends the text to standard output. The quotes keep a path with spaces in one
    // piece.
    const std::string page =
        CommandOutput("pdftotext -layout '" + job.ToUtf8() + "' - 2>/dev/null");
    // The UTF-8 bytes of the superscript two that StoreBand put into the unit.
    const std::string sq = "m/s\xC2\xB2";
    const auto value = [&](double v) { return Literal(ThreeDecimals(v)) + " " + sq; };
    // Each entry is a regular expression, so variable text passes through Literal first, and \s+
    // absorbs the varying gaps between columns. The entries are searched independently; their
    // order on the page is not checked.
    for (const std::string& line : std::vector<std::string>{
             "Messung von Windenergieanlagenschwingungen",
             "nach VDI 3834",
             "Messmethode:\\s+" + Literal(mode.GetShortName().ToUtf8()),
             "Datum\\s+" + Literal(DateToStr(r.time).ToUtf8()),
             "Uhrzeit\\s+" + Literal(TimeToStr(r.time).ToUtf8()),
             "Messdauer\\s+" + Literal(ThreeDecimals(600, 2)) + " s",
             "Gesamtwert\\s+" + value(0.375),
             "Frequenzbereich\\s+" + Literal(ThreeDecimals(r.highPass)) + " Hz\\s+" +
                 Literal(ThreeDecimals(r.lowPass)) + " Hz",
             "Richtwerte\\s+" + value(0.3) + "\\s+" + value(0.5),
             "X\\s+Y\\s+Z",
             "Messwert\\s+" + value(0.125) + "\\s+" + value(0.25) + "\\s+" + value(0.375),
             "MTVV\\s+" + value(0.5) + "\\s+" + value(0.625) + "\\s+" + value(0.75),
             "Bemerkungen:",
             "Gondel vorne links",
             "Messpunkt:",
             "Sensor:\\s+KS48-1",
         })
        EXPECT_TRUE(std::regex_search(page, std::regex(line))) << line << "\n" << page;
}
