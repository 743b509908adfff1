/*
 * Builds a bordered panel with a coloured header line above an embedded correction set-up, and
 * ties both to the channel of one plane. The constructor creates the controls and translates their
 * texts; ShowPreferredPlane may follow as often as the plane changes, and each call rewrites the
 * header and passes the channel on to the set-up.
 */
#include "TFrame_CorrectionPreset.h"

#include "BalancerText.h"
#include "EquonChannel.h"
#include "TFrame_Correction.h"
#include "Translate.h"

TFrame_CorrectionPreset::TFrame_CorrectionPreset(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 268, 348);
    Panel_Border = PlaceControl<TPanel>(this, this, "Panel_Border", 0, 0, 268, 348);
    Panel_Border->SetCaption("");
    Panel_Border->SetAlign(alClient);
    Panel_Header = PlaceControl<TPanel>(this, Panel_Border, "Panel_Header", 2, 2, 264, 22,
                                        "Bevorzugter Ausgleich in Ebene A");
    Panel_Header->SetAlign(alTop);
    Panel_Header->Font().Style << fsBold;
    Panel_Header->Font().Color = clBlue;
    Frame_CorrectionSetup = new TFrame_CorrectionSetup(this);
    Frame_CorrectionSetup->SetName("Frame_CorrectionSetup");
    Frame_CorrectionSetup->SetParent(Panel_Border);
    Frame_CorrectionSetup->SetBounds(2, 24, 264, 322);
    Frame_CorrectionSetup->SetAlign(alClient);
    TranslateComponent(this, "Balancer");
}

void TFrame_CorrectionPreset::ShowPreferredPlane(EquonChannel* channel) {
    if (!channel)
        return;
    const int plane = channel->GetPlane();
    Panel_Header->Font().Color = channel->GetPlaneColor();
    // Counted from A: plane 0 gives "A", plane 1 gives "B".
    Panel_Header->SetCaption(BalancerTr("Bevorzugter Ausgleich in Ebene ") +
                             UnicodeString(std::u16string(1, char16_t(u'A' + plane))));
    Frame_CorrectionSetup->SetChannel(channel);
}
