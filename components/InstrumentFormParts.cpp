#include "InstrumentFormParts.h"

InstrumentButtonRow PlaceInstrumentButtonRow(TComponent* owner, TWinControl* parent, int width,
                                             const char* settingsCaption,
                                             const UnicodeString& powerName, int powerLeft) {
    InstrumentButtonRow row;
    row.panel = PlaceControl<TPanel>(owner, parent, "Panel_Buttons", 0, 0, width, 30);
    row.panel->SetAlign(alTop);
    row.panel->BevelOuter = bvNone;
    row.settings =
        PlaceControl<TButton>(owner, row.panel, "Button_Settings", 4, 3, 96, 24, settingsCaption);
    row.clone = PlaceControl<TButton>(owner, row.panel, "Button_Clone", 104, 3, 60, 24, "Klonen");
    row.copy = PlaceControl<TBitBtn>(owner, row.panel, "BitBtn_Copy", 168, 3, 34, 24);
    row.numChannels =
        PlaceControl<TPanel>(owner, row.panel, "Panel_NumChannels", 250, 3, 150, 24, "1 Kanal");
    row.removeChannel =
        PlaceControl<TButton>(owner, row.numChannels, "Button_RemoveChannel", 2, 2, 20, 20, "-");
    row.removeChannel->SetEnabled(false);
    row.addChannel =
        PlaceControl<TButton>(owner, row.numChannels, "Button_AddChannel", 128, 2, 20, 20, "+");
    row.power =
        PlaceControl<TVrPowerButton>(owner, row.panel, powerName, powerLeft, 2, 76, 26, "Start");
    return row;
}

InstrumentBrandPanel PlaceInstrumentBrandPanel(TComponent* owner, TWinControl* parent, int top,
                                               int width, const UnicodeString& imageName) {
    InstrumentBrandPanel brand;
    brand.panel = PlaceControl<TPanel>(owner, parent, "Panel_Copyright", 0, top, width, 20);
    brand.panel->SetAlign(alBottom);
    brand.panel->BevelOuter = bvNone;
    brand.image = PlaceControl<TImage>(owner, brand.panel, imageName, 2, 2, 60, 16);
    brand.webLabel = PlaceControl<TVrWebLabel>(owner, brand.panel, "VrWebLabel1", 66, 2, 160, 16);
    brand.label = PlaceControl<TLabel>(owner, brand.panel, "Label_Copyright", 230, 2, 270, 16);
    return brand;
}

void PlaceChannelStatusBars(TComponent* owner, TWinControl* parent, int width,
                            std::span<const StatusPanelSpec> panels, const TDrawPanelEvent& draw,
                            bool firstVisible, std::array<TStatusBar*, 4>& bars) {
    for (int i = 0; i < static_cast<int>(bars.size()); ++i) {
        TStatusBar* bar = PlaceControl<TStatusBar>(
            owner, parent, UnicodeString("StatusBar_") + IntToStr(i + 1), 0, 20 * i, width, 20);
        bar->SetAlign(alTop);
        bar->SizeGrip = false;
        bar->Tag = i;
        for (const StatusPanelSpec& p : panels) {
            TStatusPanel* panel = bar->Panels()->Add();
            panel->SetText(p.text);
            panel->SetWidth(p.width);
            panel->Style = psOwnerDraw;
        }
        bar->OnDrawPanel = draw;
        bar->SetVisible(firstVisible && i == 0);
        bars[static_cast<std::size_t>(i)] = bar;
    }
}

void PlaceSettingsPages(TComponent* owner, TPageControl* pages,
                        std::span<const SettingsPageSpec> specs) {
    for (const SettingsPageSpec& spec : specs)
        *spec.page = PlacePage(owner, pages, spec.name, spec.caption);
}

void LockAutoscaleButton(TSpeedButton* button, bool locked) {
    if (locked) {
        button->SetGroupIndex(2);
        button->SetAllowAllUp(false);
        button->SetDown(true);
    } else {
        button->SetAllowAllUp(true);
        button->SetDown(false);
        button->SetGroupIndex(0);
    }
}
