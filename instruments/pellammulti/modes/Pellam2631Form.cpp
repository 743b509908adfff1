/*
 * Sets up the whole-body vibration window and adapts its pictures, captions and controls to the
 * chosen mode. The constructor places the pictures and InitMode builds the mode tree, storage
 * table and analysis page. After that, SelectModePictures follows currentMode, while
 * SetAxisCaptions works on the mode passed to it. Place 7, seat over floor, is the special case
 * throughout: it has its own pictures, a limit and warning in the result, and renamed inputs on
 * type 161. Totals, ratings and the storage header of the same class are defined in
 * PellamModeExposure.cpp.
 */
#include "Pellam2631Form.h"

#include "Frame_Config_MemoChoice.h"
#include "PellamModeWindowImpl.h"

// Explicit instantiation emits the template's member functions in this unit. It needs the
// definitions, so the Impl header has to be included above it.
template class TForm_PellamModeT<Pellam2631Channel>;

namespace {

// Width of the total-value label, as the common window places it.
constexpr int kTotalValueWidth = 160;

const ModeWindowTraitsT kWholeBodyTraits{
    161, 400.0, 0.1, 9.0, 2006, "GKV-Messung %d-%M-%J %h-%m-%s", false, true};

// Settings nodes, ArbSchV, ISO 2631-1, -2, -4 and, for the spectrum type
// only (mask 3), the special measurements.
const ModeTreeRowT kWholeBodyModes[] = {
    {0, 3, 12, 0},   {1, 4, 11, 0},  {1, 8, 11, 0},  {1, 174, 12, 0}, {2, 175, 11, 0},
    {2, 177, 11, 0}, {0, 9, 12, 0},  {1, 90, 12, 0}, {2, 91, 0, 0},   {3, 92, 5, 0},
    {4, 93, 16, 0},  {3, 94, 7, 0},  {4, 95, 7, 0},  {1, 10, 12, 0},  {2, 11, 0, 0},
    {3, 12, 5, 0},   {4, 13, 16, 0}, {4, 14, 17, 0}, {2, 15, 1, 0},   {3, 16, 5, 0},
    {4, 20, 16, 0},  {4, 19, 16, 0}, {4, 21, 17, 0}, {4, 22, 18, 0},  {3, 17, 7, 0},
    {4, 24, 32, 0},  {3, 18, 9, 0},  {4, 25, 20, 0}, {4, 26, 19, 0},  {2, 27, 2, 0},
    {1, 29, 12, 0},  {2, 30, 1, 0},  {3, 31, 8, 0},  {1, 32, 12, 0},  {2, 33, 1, 0},
    {3, 34, 5, 0},   {4, 40, 16, 0}, {4, 39, 16, 0}, {4, 41, 17, 0},  {4, 42, 18, 0},
    {3, 35, 7, 0},   {4, 44, 32, 0}, {3, 36, 9, 0},  {4, 45, 20, 0},  {4, 46, 19, 0},
    {1, 96, 12, 3},  {2, 97, 27, 3}, {2, 98, 27, 3}, {0, 0, 0, 0},
};

} // namespace

TForm_Pellam2631::TForm_Pellam2631(TComponent* AOwner, int type)
    : TForm_PellamModeT<Pellam2631Channel>(AOwner, type, kWholeBodyTraits) {
    // In-class initialisers have run by now, after the base constructor. A picture pointer set
    // from the base constructor would have been reset to null, so the pictures are placed in this
    // body.
    BuildEvaluationReportGroup();
    HasOtherRows = true;
    HasSeatRows = false;
    const struct {
        TImage** image;
        const char* name;
    } pictures[] = {
        {&ImageSitting, "ImageSitting"},
        {&ImageSittingDetail, "ImageSittingDetail"},
        {&ImageSittingFeet, "ImageSittingFeet"},
        {&ImageSittingFeetDetail, "ImageSittingFeetDetail"},
        {&ImageSittingBack, "ImageSittingBack"},
        {&ImageSittingBackDetail, "ImageSittingBackDetail"},
        {&ImageSittingFeetAndSeat, "ImageSittingFeetAndSeat"},
        {&ImageSittingFeetAndSeatDetail, "ImageSittingFeetAndSeatDetail"},
        {&ImageSittingGeneral, "ImageSittingGeneral"},
        {&ImageStanding, "ImageStanding"},
        {&ImageStandingDetail, "ImageStandingDetail"},
        {&ImageLying, "ImageLying"},
        {&ImageLyingDetail, "ImageLyingDetail"},
        {&ImageLyingHead, "ImageLyingHead"},
        {&ImageLyingHeadDetail, "ImageLyingHeadDetail"},
        {&ImageLyingGeneral, "ImageLyingGeneral"},
        {&ImageAxesOnly, "ImageAxesOnly"},
        {&ImageBuilding, "ImageBuilding"},
        {&ImageBuildingDetail, "ImageBuildingDetail"},
    };
    // The table holds the addresses of the members, so the loop fills the fields themselves. A new
    // picture needs a field in the class and a row above.
    for (const auto& p : pictures)
        *p.image = PlaceModePicture(p.name);
}

TForm_Pellam2631::~TForm_Pellam2631() {
    // Called here and not left to a base destructor: the object is still a whole TForm_Pellam2631,
    // so virtual calls made while closing still reach this class's overrides.
    CloseModeWindow();
}

int TForm_Pellam2631::InitMode(int type) {
    // Only type 160 gets 2; every other type number is treated like 161.
    BuildModeTree(kWholeBodyModes, type == 160 ? 2 : 4);
    SetAxisStorageHeaders();
    // Column 0 gives up ten pixels and columns 2 and 3 gain five each, so the total width stays
    // the same. The changes are relative to the present widths, so repeating them would add up.
    StringGrid_Storage->ColWidths[0] = StringGrid_Storage->ColWidths[0] - 10;
    StringGrid_Storage->ColWidths[2] = StringGrid_Storage->ColWidths[2] + 5;
    StringGrid_Storage->ColWidths[3] = StringGrid_Storage->ColWidths[3] + 5;
    MaskEdit_Duration->SetText("00:03:47");
    BuildStorageLayout();
    LoadHistory();
    mode_window::ArrangeStorageFrame(Frame_Config_MeasurementStorage);
    StringGrid_Memo_Storage->SetRowCount(5);
    // Also relative: the three columns together become 12 pixels narrower.
    for (int c = 1; c <= 3; ++c)
        StringGrid_Memo_Storage->ColWidths[c] = StringGrid_Memo_Storage->ColWidths[c] - 4;
    StringGrid_Memo_Storage3->SetVisible(false);
    TabSheet_Analyze->SetCaption(MultiTr("Analyse"));
    TabSheet_Analyze->SetTabVisible(false);
    Label_Info_FileName->SetCaption("");
    SetUpAnalysePage(Traits.lowestFrequency);
    evaluationTree.SetInstrumentType(type);
    // An empty text stands for nothing marked, so the window starts with printing disabled and the
    // hint shown.
    PrintMarkedExposure("");
    return 0;
}

void TForm_Pellam2631::FillWindowResultFields(ResultT& result) {
    // The seat-over-floor mode carries its warning threshold (a fraction of
    // the limit) and its limit; every other mode neither.
    if (result.mode && result.mode->place == 7) {
        // Without the limit controls GetLimitValue answers 0, so the result then looks like that
        // of a mode without limits.
        result.warningThreshold = static_cast<double>(GetLimitValue(2));
        result.limitValue = static_cast<double>(GetLimitValue(3));
    } else {
        result.warningThreshold = 0;
        result.limitValue = 0;
    }
    // One time constant stands for the whole result; it is read from the first axis channel only.
    result.mtvvTime = AxisChannels[0]->TimeConstant;
    result.exposureTime = healthEstimateSeconds;
}

bool TForm_Pellam2631::BuildCsvLayout(CSVFormatT& layout, int variant) {
    return CSVFormatT::BuildLayout2631(layout, variant);
}

namespace {

// Postures and sensor places of the whole-body modes.
constexpr int kSeated = 4;
constexpr int kStanding = 5;
constexpr int kLying = 6;
// Place 1 is tested for seated and for lying modes, so a place number selects a picture only
// together with the posture.
constexpr int kSeatSurface = 1;
constexpr int kBackrest = 2;
constexpr int kFeet = 3;
constexpr int kHead = 4;
// The same 7 is tested in FillWindowResultFields and as kSeatPlace in PellamModeExposure.cpp; the
// three have to change together.
constexpr int kFeetAndSeat = 7;

} // namespace

// Chooses by posture first and by sensor place second. Both pointers start null, so no mode, or a
// node whose level is not 2, ends in a call with two nulls, and the general and axes-only pictures
// come without a detail.
void TForm_Pellam2631::SelectModePictures() {
    TImage* overview = nullptr;
    TImage* detail = nullptr;
    const MeasurementModeT* mode = currentMode;
    if (mode && mode->level == 2) {
        const int place = mode->place;
        switch (mode->category) {
        case kSeated:
            if (place == kSeatSurface) {
                overview = ImageSitting;
                detail = ImageSittingDetail;
            } else if (place == kFeet) {
                overview = ImageSittingFeet;
                detail = ImageSittingFeetDetail;
            } else if (place == kBackrest) {
                overview = ImageSittingBack;
                detail = ImageSittingBackDetail;
            } else if (place == kFeetAndSeat) {
                overview = ImageSittingFeetAndSeat;
                detail = ImageSittingFeetAndSeatDetail;
            } else {
                // An unlisted place still gets a picture of the right posture.
                overview = ImageSittingGeneral;
            }
            break;
        case kStanding:
            // The place is not looked at for standing modes.
            overview = ImageStanding;
            detail = ImageStandingDetail;
            break;
        case kLying:
            if (place == kSeatSurface) {
                overview = ImageLying;
                detail = ImageLyingDetail;
            } else if (place == kHead) {
                overview = ImageLyingHead;
                detail = ImageLyingHeadDetail;
            } else {
                overview = ImageLyingGeneral;
            }
            break;
        default:
            // Modes without one of the three postures land here. The assessment is tested before
            // the standard, so a mode of standard 4 with assessment 8 shows the axes and not the
            // building.
            if (mode->assessment == 8) {
                overview = ImageAxesOnly;
            } else if (mode->standard == 4) {
                overview = ImageBuilding;
                detail = ImageBuildingDetail;
            }
            break;
        }
    }
    ShowModePictures(overview, detail);
    // The seat-over-floor ratio needs a wider place for its value. The
    // place is a right edge: the label keeps the width its digits need
    // (a 27-pixel label would show only the last digit of a total).
    const bool seat = mode && mode->level == 2 && mode->place == kFeetAndSeat;
    // The right edge is 167 + 27 = 194 for the seat mode and 137 + 27 = 164 otherwise, which puts
    // the 160-pixel label at left 34 or 4.
    const int right = (seat ? 167 : 137) + 27;
    Label_Value->SetWidth(kTotalValueWidth);
    Label_Value->SetLeft(right - kTotalValueWidth);
}

// Returns the captions and limit controls to their plain state first and then applies what the new
// mode needs, so nothing of the previous mode has to be known. A null mode leaves X and Y, hidden
// limit controls and a disabled memo frame.
void TForm_Pellam2631::SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* /*previous*/) {
    TFrame_Config_MemoChoice* memo = Frame_Config_MemoChoice;
    TControl* seatControls[5] = {};
    if (memo) {
        // The entries stay null without the memo frame, hence the test in both loops.
        seatControls[0] = memo->StaticText_Limit;
        seatControls[1] = memo->StaticText_Warning;
        seatControls[2] = memo->VrNumEdit_Limit;
        seatControls[3] = memo->VrNumEdit_Warning;
        seatControls[4] = memo->StaticText_WarningUnit;
    }
    for (TControl* c : seatControls)
        if (c)
            c->SetVisible(false);
    GroupBox_Input_X->SetCaption("X");
    GroupBox_Input_Y->SetCaption("Y");
    const bool seat = newMode && newMode->place == kFeetAndSeat;
    // Type 160 keeps X and Y and hidden limit controls even in the seat mode.
    if (TypeNumber == 161 && seat) {
        for (TControl* c : seatControls)
            if (c)
                c->SetVisible(true);
        // The X channel measures the floor, the Y channel the seat.
        GroupBox_Input_X->SetCaption("Z1");
        GroupBox_Input_Y->SetCaption("Z2");
    }
    const bool mode = newMode && newMode->level == 2;
    // These controls are only ever shown here; no branch of this method hides them. The casts give
    // the list one element type, which the loop needs.
    if (mode && newMode->assessment == 9 && !seat)
        for (TControl* c :
             {static_cast<TControl*>(Label_HealthEstimateTime),
              static_cast<TControl*>(ComboBox_HealthEstimateTime),
              static_cast<TControl*>(MaskEdit_ExposureTime), static_cast<TControl*>(Label12)})
            c->SetVisible(true);
    // Enabling depends on level and place but not on the type number, unlike the visibility above.
    if (memo)
        memo->SetEnabled(mode && seat);
}
