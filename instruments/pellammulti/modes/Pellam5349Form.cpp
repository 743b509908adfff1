/*
 * Sets up the hand-arm vibration window and keeps its exposure time in step with the assessment
 * switch. InitMode builds the tree, storage table and analysis page. SelectModePictures then sets
 * healthEstimateSeconds from the check box, and FillWindowResultFields copies that value into each
 * result it is given.
 */
#include "Pellam5349Form.h"

#include "Frame_Config_Assessment.h"
#include "PellamModeWindowImpl.h"

template class TForm_PellamModeT<Pellam5349Channel>;

namespace {

const ModeWindowTraitsT kHandArmTraits{141,  1250.0, 0.5, 1.0, 2005, "HA-Messung %d-%M-%J %h-%m-%s",
                                       true, true};

const ModeTreeRowT kHandArmModes[] = {
    {0, 3, 12, 0},   {1, 4, 11, 0},   {1, 8, 11, 0},  {1, 5, 11, 0},  {1, 174, 12, 0},
    {2, 175, 11, 0}, {2, 177, 11, 0}, {0, 9, 12, 0},  {1, 49, 12, 0}, {2, 50, 24, 0},
    {2, 51, 25, 0},  {2, 52, 26, 0},  {2, 53, 27, 0}, {2, 79, 2, 0},  {0, 0, 0, 0},
};

} // namespace

TForm_Pellam5349::TForm_Pellam5349(TComponent* AOwner, int type)
    : TForm_PellamModeT<Pellam5349Channel>(AOwner, type, kHandArmTraits) {
    BuildEvaluationReportGroup();
    Image5349 = PlaceModePicture("Image5349");
}

TForm_Pellam5349::~TForm_Pellam5349() {
    // Done while the object is still complete, so virtual calls made from it reach this class.
    CloseModeWindow();
}

int TForm_Pellam5349::InitMode(int type) {
    // Types 140 and 141 get the same tree; the type number only goes to the evaluation tree.
    BuildModeTree(kHandArmModes, 0);
    HideExtraValueBars();
    HideStorageNoteGrid();
    ShowTriaxialSensorHint();
    evaluationTree.SetInstrumentType(type);
    PrintMarkedExposure("");
    SetAxisStorageHeaders();
    StringGrid_Memo_Storage3->SetVisible(false);
    BuildStorageLayout();
    LoadHistory();
    mode_window::ArrangeStorageFrame(Frame_Config_MeasurementStorage);
    TabSheet_Analyze->SetTabVisible(false);
    Label_Info_FileName->SetCaption("");
    SetUpAnalysePage(Traits.lowestFrequency);
    return 0;
}

void TForm_Pellam5349::FillWindowResultFields(ResultT& result) {
    result.exposureTime = healthEstimateSeconds;
}

bool TForm_Pellam5349::BuildCsvLayout(CSVFormatT& layout, int variant) {
    return CSVFormatT::BuildLayout5349(layout, variant);
}

// One picture serves every mode, so the real choice here is the exposure time. A missing frame or
// check box counts as unticked and gives 0 seconds.
void TForm_Pellam5349::SelectModePictures() {
    ShowModePictures(Image5349, nullptr);
    TFrame_Config_Assessment* frame = Frame_Config_Assessment;
    if (frame && frame->CheckBox_ConfigAssessment && frame->CheckBox_ConfigAssessment->Checked())
        SetHealthEstimateTime(nullptr);
    else
        healthEstimateSeconds = 0;
}

void TForm_Pellam5349::SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* /*previous*/) {
    if (!newMode)
        return;
    // Settings node 5: the hand-arm assessment settings.
    if (newMode->standard == 2 && newMode->assessment == 15 && Frame_Config_Assessment) {
        // The click handler is called directly so that the frame's dependent state is brought up
        // to date without a user's click.
        Frame_Config_Assessment->SetVisible(true);
        CheckBox_ConfigAssessmentClick(Frame_Config_Assessment->CheckBox_ConfigAssessment);
    }
    // Runs the duration handler as if the field had been edited, since choosing a mode does not
    // change its text.
    if (newMode->level == 2)
        MaskEdit_DurationChange(MaskEdit_Duration);
}
