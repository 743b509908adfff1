// Construction of the parts the instrument windows share below and above
// their chart: the button row, the brand panel and the channels' status bars.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "VrExtra.h"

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
