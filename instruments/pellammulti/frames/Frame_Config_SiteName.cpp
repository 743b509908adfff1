#include "Frame_Config_SiteName.h"

#include "Inihelper.h"

#include <utility>

TFrame_Config_SiteName::TFrame_Config_SiteName(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 265, 281);
    Panel_Config_EnterNames =
        PlaceControl<TPanel>(this, this, "Panel_Config_EnterNames", 0, 0, 265, 281);
    Panel_Config_EnterNames->SetCaption("");
    Panel_Config_EnterNames->BevelOuter = bvLowered;
    Panel_Config_EnterNames->SetAlign(alClient);
    Label22 = PlaceFixedLabel(
        this, Panel_Config_EnterNames, "Label22", 8, 8, 249, 40,
        "Der Messort kann hier benannt werden. Diese Informationen werden in die aufgezeichneten "
        "Daten eingefügt.");
    Label22->WordWrap = true;

    struct NameRow {
        TLabel** label;
        const char* labelName;
        const char* caption;
        TEdit** edit;
        const char* editName;
    };
    const NameRow rows[4] = {
        {&Label_SiteName, "Label_SiteName", "Baustelle:", &Edit_SiteName, "Edit_SiteName"},
        {&Label_TestPointName, "Label_TestPointName", "Messtelle:", &Edit_TestPointName,
         "Edit_TestPointName"},
        {&Label_TestPointNr, "Label_TestPointNr", "Messtellennummer:", &Edit_TestPointNr,
         "Edit_TestPointNr"},
        {&Label_TestPointID, "Label_TestPointID", "MesstellenID:", &Edit_TestPointID,
         "Edit_TestPointID"},
    };
    for (int i = 0; i < 4; ++i) {
        const int top = 60 + 48 * i;
        *rows[i].label = PlaceControl<TLabel>(this, Panel_Config_EnterNames, rows[i].labelName, 8,
                                              top, 200, 13, rows[i].caption);
        *rows[i].edit = PlaceControl<TEdit>(this, Panel_Config_EnterNames, rows[i].editName, 8,
                                            top + 16, 249, 21);
        (*rows[i].edit)->SetText("");
        (*rows[i].label)->FocusControl = *rows[i].edit;
    }
}

void TFrame_Config_SiteName::SetConfiguration(ConfigIOT& config) {
    for (auto [key, edit] :
         {std::pair{"SiteName", Edit_SiteName}, std::pair{"TestPointName", Edit_TestPointName},
          std::pair{"TestPointNr", Edit_TestPointNr}, std::pair{"TestPointID", Edit_TestPointID}})
        edit->SetText(config.Read(key, edit->Text()));
}
