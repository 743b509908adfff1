// The wind-turbine window's report: the variables its report tree offers,
// the body of the ready-made report, the pictures of the axes and of the
// measuring position, the storage layout, the short-duration warning and
// printing.
#include "Pellam3834Form.h"

#include "ExtCtrls.h"
#include "Frame_Config_Report.h"
#include "Graphics.h"
#include "MultiText.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "StdCtrls.h"

#include <iterator>
#include <memory>
#include <utility>

namespace {

// Sensors, sources, start, duration, print time and date, version, remarks,
// method, place, quantity, the band values and limits, the three axis
// pictures (the time-data types only) and the picture of the measuring point.
constexpr int kOffered[] = {0,  1,  2,  3,  4,  5,  43, 44, 45, 38, 39, 75, 34,  6,   108, 109,
                            89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 49, 104, 105, 106, 107};
// The same list as kOffered without 104, 105 and 106, in the same order. An index added to one
// list belongs in the other too, unless it needs the axis charts.
constexpr int kOfferedWithoutAxes[] = {0,   1,  2,  3,  4,  5,  43, 44, 45, 38, 39, 75, 34, 6,  108,
                                       109, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 49, 107};
// Kept as a named object because InitReportTree passes its address as a picture list of length
// one.
constexpr int kPointPicture = 107;
constexpr int kPicturesWithAxes[] = {104, 105, 106, kPointPicture};

// Plant parts of the catalogue (the assessment kind of a mode).
constexpr int kNacelle = 28;
constexpr int kTower = 29;
constexpr int kRotorBearing = 30;
constexpr int kGearbox = 31;
constexpr int kGenerator = 32;

} // namespace

// Chooses the offered lists by data type, so the tree offers the axis pictures in the same case in
// which GetReportPicture can deliver them. Without the configuration frame it does nothing.
void TForm_Pellam3834::InitReportTree() {
    TReportTree* tree = Frame_Config_Report ? Frame_Config_Report->ReportTree1 : nullptr;
    if (tree == nullptr)
        return;
    if (IsTimeDataType()) {
        tree->SetVariableIndexArray(kOffered, static_cast<int>(std::size(kOffered)));
        tree->SetGraphicVariablesIndexArray(kPicturesWithAxes,
                                            static_cast<int>(std::size(kPicturesWithAxes)));
    } else {
        tree->SetVariableIndexArray(kOfferedWithoutAxes,
                                    static_cast<int>(std::size(kOfferedWithoutAxes)));
        tree->SetGraphicVariablesIndexArray(&kPointPicture, 1);
    }
    // 110 is one more than 109, the highest index in the offered lists. A higher variable index
    // needs a larger number here.
    tree->SetVariableNameArray(reportValues, 110);
    tree->SetReportComboBox(ComboBox_ReportTree1);
    tree->SetConfigName("");
}

// Lays the report out from the caller's position: y is moved down line by line, and each item is
// placed relative to the x given on entry. All three reference parameters are changed for the
// caller: font.Size stays at 10, and x and y end at the picture of the measuring point.
void TForm_Pellam3834::AddReportText(TTreeNode* report, TReportTree* tree, int& x, int& y,
                                     TFont& font, int /*kind*/) {
    if (tree == nullptr)
        return;
    const int x0 = x;
    const auto text = [&](int dx, const UnicodeString& item) {
        tree->AddText(report, item, x0 + dx, y, &font);
    };
    const auto variable = [&](int dx, int index) {
        tree->AddVariable(report, index, x0 + dx, y, &font);
    };
    // Moves y before placing anything, so a variable() call after row() lands on the same line.
    // That is how the second value of a pair, such as 91 after 90, gets to column 85.
    const auto row = [&](int step, const char* label, int index) {
        y += step;
        text(0, MultiTr(label));
        variable(50, index);
    };
    // Takes three consecutive indices for X, Y and Z: first = 94 places 94, 95 and 96. The offsets
    // 50, 85 and 120 must match those of the column heads.
    const auto axes = [&](int step, const UnicodeString& label, int first) {
        y += step;
        text(0, label);
        variable(50, first);
        variable(85, first + 1);
        variable(120, first + 2);
    };

    text(0, MultiTr("Messung von Windenergieanlagenschwingungen"));
    y += 10;
    // The title above is still set in the caller's font size; everything from here on uses 10.
    font.Size = 10;
    text(0, MultiTr("nach VDI 3834"));
    row(20, "Messmethode:", 6);
    row(5, "Datum", 44);
    row(5, "Uhrzeit", 43);
    row(5, "Messdauer", 45);
    row(10, "Gesamtwert", 89);
    row(5, "Frequenzbereich", 90);
    variable(85, 91);
    row(5, "Richtwerte", 92);
    variable(85, 93);
    y += 10;
    text(50, "X");
    text(85, "Y");
    text(120, "Z");
    axes(5, MultiTr("Messwert"), 94);
    axes(5, MultiTr("MTVV"), 97);
    row(10, "MTVV Integrationszeit", 49);
    y += 10;
    text(0, MultiTr("Bemerkungen:"));
    y += 5;
    variable(0, 34);
    // Keeps 50 units of height for the remarks before the next line starts.
    y += 50;
    text(0, MultiTr("Messpunkt:"));
    variable(40, kPointPicture);
    // Leaves the caller at the picture's corner, which is 40 to the right of and 160 below the
    // starting point.
    x = x0 + 40;
}

// Maps a place code to its picture on the form. Codes 6 to 8 and 10 to 13 have one drawing per
// edition of the standard, the others share one. An unknown code gives null, which
// GetReportPicture turns into no picture.
TImage* TForm_Pellam3834::PositionImage(int position) const {
    const bool edition2015 = IsVdi3834Edition2015();
    const auto pick = [edition2015](TImage* of2009, TImage* of2015) {
        return edition2015 ? of2015 : of2009;
    };
    switch (position) {
    case 1:
        return Image_MainBearing1;
    case 2:
        return Image_MainBearing2;
    case 3:
        return Image_Base_Back1;
    case 4:
        return Image_Base_Back2;
    case 5:
        return Image_Tower;
    case 6:
        return pick(Image_2P_RotorBearing_Front, Image_2P_RotorBearing_Front15);
    case 7:
        return pick(Image_2P_RotorBearing_Back, Image_2P_RotorBearing_Back15);
    case 8:
        return pick(Image_RotorBearing1, Image_RotorBearing15);
    case 9:
        return Image_Gearbox;
    case 10:
        return pick(Image_GearboxGenerator_Front, Image_GearboxGenerator_Front15);
    case 11:
        return pick(Image_GearboxGenerator_Back, Image_GearboxGenerator_Back15);
    case 12:
        return pick(Image_Generator_Back, Image_Generator_Back15);
    case 13:
        return pick(Image_Generator_Front, Image_Generator_Front15);
    case 14:
        return Image_Gearbox1;
    case 15:
        return Image_Gearbox2;
    case 16:
        return Image_Gearbox3;
    default:
        return nullptr;
    }
}

// Returns a newly created object that the caller takes over, or null when no stored result is
// selected, the index is no picture or there is nothing to draw.
PrintableReportVariable* TForm_Pellam3834::GetReportPicture(int variable) {
    const ResultT* result = SelectedStoredResult();
    if (result == nullptr)
        return nullptr;
    if (variable >= 104 && variable <= 106) {
        if (!IsTimeDataType())
            return nullptr;
        // The axis pictures are drawn from the charts of the Analyse page, so the page has to be
        // brought up to date before the bitmap is built.
        UpdateAnalysePage();
        std::unique_ptr<TVectorPicture> drawing;
        // Index 104 stands for axis 0, so 106 asks for axis 2. If no bitmap comes back, the
        // unique_ptr frees a drawing that was made.
        TBitmap* bitmap = BuildChartBitmap(variable - 104, &drawing);
        return bitmap ? new ChartReportVariable(bitmap, std::move(drawing)) : nullptr;
    }
    if (variable != kPointPicture)
        return nullptr;
    const TImage* image = PositionImage(result->place);
    // An image without a picture prints nothing rather than an empty frame.
    if (image == nullptr || image->Picture.Width() <= 0 || image->Picture.Height() <= 0)
        return nullptr;
    // The report variable gets a bitmap of its own, not the one belonging to the image on the
    // form.
    auto* bitmap = new TBitmap;
    bitmap->Assign(image->Picture.Bitmap());
    return new BMPReportVariable(bitmap);
}

bool TForm_Pellam3834::BuildCsvLayout(CSVFormatT& layout, int variant) {
    return CSVFormatT::BuildLayout3834(layout, variant, IsVdi3834Edition2015() ? 2015 : 2009);
}

// Picks the text by plant part and, for rotor bearing and gearbox, by band; the duration itself is
// not compared here. A gearbox with bandVelocity gives the one-minute text, with bandAcceleration
// the ten-minute one. Without a mode both values are 0, which matches no part.
void TForm_Pellam3834::GetShortDurationWarning(UnicodeString& text) {
    const MeasurementModeT* mode = currentMode;
    const int part = mode ? mode->assessment : 0;
    const int band = mode ? mode->place : 0;
    enum { none, tenMinutes, oneMinute } kind = none;
    if (part == kNacelle || part == kTower)
        kind = tenMinutes;
    else if (part == kRotorBearing)
        kind = band == bandAcceleration ? tenMinutes : band == bandVelocity ? oneMinute : none;
    else if (part == kGearbox)
        kind = band == bandAcceleration                            ? tenMinutes
               : band == bandAcceleration2 || band == bandVelocity ? oneMinute
                                                                   : none;
    else if (part == kGenerator)
        kind = oneMinute;
    switch (kind) {
    case tenMinutes:
        text = MultiTr("Achtung: Kumulierte Messdauer ist kleiner als der minimal empfohlene "
                       "Wert (00:10:00).");
        break;
    case oneMinute:
        text = MultiTr("Achtung: Kumulierte Messdauer ist kleiner als der minimal empfohlene "
                       "Wert (00:01:00).");
        break;
    default:
        // No warning is reported as the text "0", not as an empty string.
        text = "0";
        break;
    }
}

void TForm_Pellam3834::PrintReport() {
    // Row 0 counts as no selection, so nothing is printed then.
    if (StringGrid_Storage && StringGrid_Storage->Row() != 0)
        Button_PrintClick(nullptr);
}
