/*
 * Builds the settings page for the assessment made during a measurement: an explanation, a check
 * box that starts out checked, and a read-only legend of the colours. The page keeps no setting
 * beyond the state of the check box; a click is passed on to the window that owns the page, which
 * acts on it.
 */
#include "Frame_Config_Assessment.h"

#include "PellamMultiForm.h"

namespace {

// Display text alone: the limits of 2,5 and 5 m/s² named here enter no calculation on this page.
// Blank entries separate the parts, and the last sentence is broken by hand over three entries.
constexpr const char* kAssessmentLegend[9] = {
    "Dabei bedeuten:",
    "",
    "  rote Anzeige:    extrapolierter A(8)-Wert > 5 m/s²",
    "  gelbe Anzeige: extrapolierter A(8)-Wert > 2,5 m/s²",
    "  grüne Anzeige: extrapolierter A(8)-Wert < 2,5 m/s²",
    "",
    "Für die vorläufige Bewertung muss die Dauer der ",
    "täglichen Schwingungsbelastung eingegeben ",
    "werden.",
};

} // namespace

TFrame_Config_Assessment::TFrame_Config_Assessment(TComponent* AOwner) : TFrame(AOwner) {
    // Stays null if the owner is another kind of component; clicks then have no effect.
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 265, 257);
    Panel_Config_Assessment =
        PlaceControl<TPanel>(this, this, "Panel_Config_Assessment", 0, 0, 265, 257);
    Panel_Config_Assessment->SetCaption("");
    Panel_Config_Assessment->BevelOuter = bvLowered;
    Panel_Config_Assessment->SetAlign(alClient);
    Label_ConfigAssessment = PlaceFixedLabel(
        this, Panel_Config_Assessment, "Label_ConfigAssessment", 8, 8, 249, 80,
        "Die Bewertung der Schwingungsbelastung nach dem A(8)-Wert erfolgt in der Auswertung, "
        "wobei gewöhnlich mehrere Messungen berücksichtigt werden. Während einer Einzelmessung "
        "wird standardmäßig keine Bewertung vorgenommen.");
    Label_ConfigAssessment->WordWrap = true;
    Label_ConfigAssessment->SetAlign(alTop);
    CheckBox_ConfigAssessment = PlaceControl<TCheckBox>(this, Panel_Config_Assessment,
                                                        "CheckBox_ConfigAssessment", 8, 96, 17, 17);
    CheckBox_ConfigAssessment->SetCaption("");
    CheckBox_ConfigAssessment->SetChecked(true);
    Label15 = PlaceFixedLabel(this, Panel_Config_Assessment, "Label15", 28, 96, 229, 28,
                              "Vorläufige Bewertung schon während der Messung vornehmen.");
    Label15->WordWrap = true;
    Memo_ConfigAssessment = PlaceControl<TMemo>(this, Panel_Config_Assessment,
                                                "Memo_ConfigAssessment", 8, 130, 249, 120);
    Memo_ConfigAssessment->ReadOnly = true;
    Memo_ConfigAssessment->SetColor(clBtnFace);
    // The legend's lines are broken for the page's width: a point smaller,
    // each stands on one line.
    Memo_ConfigAssessment->Font().Size = 7;
    Memo_ConfigAssessment->Lines.Clear();
    for (const char* line : kAssessmentLegend)
        Memo_ConfigAssessment->Lines.Add(line);
    // Assigned after SetChecked above, so setting the initial state does not reach the window.
    CheckBox_ConfigAssessment->OnClick = [this](TObject* s) { CheckBox_ConfigAssessmentClick(s); };
}

void TFrame_Config_Assessment::CheckBox_ConfigAssessmentClick(TObject* Sender) {
    if (window != nullptr)
        window->CheckBox_ConfigAssessmentClick(Sender);
}
