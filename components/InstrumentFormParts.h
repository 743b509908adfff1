// Construction of the parts the instrument windows share below and above
// their chart: the button row, the brand panel and the channels' status bars.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "VrExtra.h"

#include <algorithm>
#include <array>
#include <span>

// The row above the settings pages: settings, clone, copy, channel count and
// the power button.
struct InstrumentButtonRow {
    TPanel* panel = nullptr;
    TButton* settings = nullptr;
    TButton* clone = nullptr;
    TBitBtn* copy = nullptr;
    TPanel* numChannels = nullptr;
    TButton* removeChannel = nullptr;
    TButton* addChannel = nullptr;
    TVrPowerButton* power = nullptr;
};

// Places the row at the top of parent, width pixels wide; the channel count
// starts at one, so removing is disabled.
InstrumentButtonRow PlaceInstrumentButtonRow(TComponent* owner, TWinControl* parent, int width,
                                             const char* settingsCaption,
                                             const UnicodeString& powerName, int powerLeft);

// Places the row into the form's members of the same names (Panel_Buttons,
// Button_Settings, ...); the power button, named differently per window, is
// returned.
template <class Form>
TVrPowerButton* PlaceButtonRowOf(Form& form, TWinControl* parent, int width,
                                 const char* settingsCaption, const UnicodeString& powerName,
                                 int powerLeft) {
    const InstrumentButtonRow row =
        PlaceInstrumentButtonRow(&form, parent, width, settingsCaption, powerName, powerLeft);
    form.Panel_Buttons = row.panel;
    form.Button_Settings = row.settings;
    form.Button_Clone = row.clone;
    form.BitBtn_Copy = row.copy;
    form.Panel_NumChannels = row.numChannels;
    form.Button_RemoveChannel = row.removeChannel;
    form.Button_AddChannel = row.addChannel;
    return row.power;
}

// One of a window's settings pages: the member that keeps it, its name and
// its caption.
struct SettingsPageSpec {
    TTabSheet** page;
    const char* name;
    const char* caption;
};

// Places the pages into pages in the given order and stores each in its member.
void PlaceSettingsPages(TComponent* owner, TPageControl* pages,
                        std::span<const SettingsPageSpec> specs);

// The brand panel at the bottom of the lower area: logo, web link, copyright.
struct InstrumentBrandPanel {
    TPanel* panel = nullptr;
    TImage* image = nullptr;
    TVrWebLabel* webLabel = nullptr;
    TLabel* label = nullptr;
};

// Places the panel bottom-aligned in parent at top; the children are left
// unaligned, windows that want them aligned set that themselves.
InstrumentBrandPanel PlaceInstrumentBrandPanel(TComponent* owner, TWinControl* parent, int top,
                                               int width, const UnicodeString& imageName);

// Places the panel into the form's members Panel_Copyright, VrWebLabel1 and
// Label_Copyright; the logo, named differently per window, is returned.
template <class Form>
TImage* PlaceBrandPanelOf(Form& form, TWinControl* parent, int top, int width,
                          const UnicodeString& imageName) {
    const InstrumentBrandPanel brand =
        PlaceInstrumentBrandPanel(&form, parent, top, width, imageName);
    form.Panel_Copyright = brand.panel;
    form.VrWebLabel1 = brand.webLabel;
    form.Label_Copyright = brand.label;
    return brand.image;
}

// Lays the brand footer out so that nothing in it is cut or covered: the
// logo (none when null or empty) at the left, vertically centred; the notice
// right-aligned at its text's width; the web address in the room between.
// When the two texts do not fit side by side, the notice takes a second row
// below and the panel grows by that row (and shrinks again when they fit).
// The controls keep to the panel's left and right edges when it resizes.
// Returns the panel's height.
int LayOutBrandFooter(TPanel* panel, TImage* logo, TControl* web, TLabel* notice);

// The footer of the form's members Panel_Copyright, VrWebLabel1 and
// Label_Copyright with the given logo.
template <class Form> int LayOutBrandFooterOf(Form& form, TImage* logo) {
    return LayOutBrandFooter(form.Panel_Copyright, logo, form.VrWebLabel1, form.Label_Copyright);
}

// The brand into the brand panel: its logo into logo, its notice (from
// firstYear) right-aligned into Label_Copyright, its web address filling the
// rest in VrWebLabel1 with its link, both in the brand's colour.
template <class Form> void ApplyBrandOf(Form& form, int brand, int firstYear, TImage* logo) {
    const auto b = static_cast<unsigned>(brand);
    form.GetCompanyLogo(b, logo);
    form.Label_Copyright->SetCaption(form.GetCompanyCopyright(b, firstYear));
    form.Label_Copyright->Alignment = taRightJustify;
    form.Label_Copyright->SetAlign(alRight);
    form.VrWebLabel1->SetCaption(form.GetCompanyWebAddress(b));
    form.VrWebLabel1->URL = form.GetCompanyURL(b);
    form.VrWebLabel1->SetAlign(alClient);
    const TColor color = form.GetCompanyColor(b);
    form.Label_Copyright->Font().Color = color;
    form.VrWebLabel1->Font().Color = color;
    LayOutBrandFooterOf(form, logo);
}

// One owner-drawn panel of a channel's status bar.
struct StatusPanelSpec {
    const char* text;
    int width;
};

// Places one status bar per channel, stacked top-aligned in parent and named
// StatusBar_1...; each has the given owner-drawn panels, drawn by draw (the
// panels stay blank without it). Only the first is visible when firstVisible.
void PlaceChannelStatusBars(TComponent* owner, TWinControl* parent, int width,
                            std::span<const StatusPanelSpec> panels, const TDrawPanelEvent& draw,
                            bool firstVisible, std::array<TStatusBar*, 4>& bars);

// Locks the chart's autoscale button down (in group 2, not to be released)
// or frees it again (up, in no group).
void LockAutoscaleButton(TSpeedButton* button, bool locked);

// Shows the settings pages below the button row: the window, its minimum and
// the control panel grow by the pages' height and the brand line hides. The
// window then lays out its lower area and redraws in its own way.
template <class Form> void GrowForSettingsPagesOf(Form& form, const UnicodeString& caption) {
    const int grow = form.PageControl_Settings->Height();
    form.Button_Settings->SetCaption(caption);
    form.PageControl_Settings->SetVisible(true);
    form.Shape_CopyrightLine->SetVisible(false);
    form.SetClientHeight(form.ClientHeight() + grow);
    form.Constraints.MinHeight += grow;
    form.Panel_Controls->SetHeight(form.Panel_Controls->Height() + grow);
}

// Hides the settings pages again: the control panel, the minimum and the
// window shrink by the pages' height (never below zero) and the brand line
// shows again on top of the brand panel.
template <class Form> void ShrinkForSettingsPagesOf(Form& form, const UnicodeString& caption) {
    const int shrink = form.PageControl_Settings->Height();
    form.Button_Settings->SetCaption(caption);
    form.PageControl_Settings->SetVisible(false);
    form.Shape_CopyrightLine->SetVisible(true);
    form.Panel_Controls->SetHeight(std::max(0, form.Panel_Controls->Height() - shrink));
    form.Constraints.MinHeight = std::max(0, form.Constraints.MinHeight - shrink);
    form.SetClientHeight(std::max(0, form.ClientHeight() - shrink));
    form.Shape_CopyrightLine->SetTop(form.Panel_Copyright->Top() -
                                     form.Shape_CopyrightLine->Height());
}
