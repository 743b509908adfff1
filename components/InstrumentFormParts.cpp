/*
 * Creates the button row, brand footer, status bars and settings pages of an instrument window and
 * hands the controls back as plain pointers. Placement uses fixed bounds; LayOutBrandFooter later
 * replaces those of the footer's texts with measured ones. It can be run repeatedly, because it
 * reads its earlier result back from the controls' positions instead of keeping state.
 */
#include "InstrumentFormParts.h"

#include "TransferGlyphs.h"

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
    // Exports go to the clipboard until a file is chosen.
    DrawTransferGlyph(row.copy->Glyph, tgClipboard);
    row.numChannels =
        PlaceControl<TPanel>(owner, row.panel, "Panel_NumChannels", 250, 3, 150, 24, "1 Kanal");
    // Both channel buttons are children of the count panel and leave 2 pixels at its ends: 128 +
    // 20 = 148 of 150.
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

namespace {

// Room between the footer's parts and from its right edge.
constexpr int kBrandGap = 6;
// Also the least left position of the web address when there is no logo.
constexpr int kBrandRightInset = 3;
// The logo's distance from the footer's left edge.
constexpr int kBrandLogoLeft = 2;
// Space between the two text rows of a footer too narrow for one.
constexpr int kBrandRowGap = 2;

// Uses the control's current font and caption, so both must be set before the footer is laid out.
int TextWidthOf(const TControl& control) {
    return TextMeasurer::Instance().TextWidth(control.Font(), control.Caption());
}

int TextHeightOf(const TControl& control) {
    // An empty caption still takes a row's height.
    return TextMeasurer::Instance().TextHeight(control.Font(), "Ag");
}

} // namespace

int LayOutBrandFooter(TPanel* panel, TImage* logo, TControl* web, TLabel* notice) {
    // Without a panel the height is 0; with either text missing the panel keeps its height and
    // nothing moves.
    if (!panel || !web || !notice)
        return panel ? panel->Height() : 0;
    // A footer laid out in two rows before (the notice wholly below the web
    // address) gives the second row back first.
    int rowHeight = panel->Height();
    // Only unaligned controls count, as a previous layout leaves them. With the web address at top
    // 2, height 16, and the notice at top 20, a panel of 38 goes back to 20; otherwise each call
    // would add another row.
    if (notice->Align() == alNone && web->Align() == alNone &&
        notice->Top() >= web->Top() + web->Height())
        rowHeight -= notice->Top() - web->Top();

    const bool hasLogo = logo && logo->Picture.Width() > 0 && logo->Picture.Height() > 0;
    // Without a logo the web address keeps off the window's edge, where its
    // first letter would look clipped.
    int textLeft = std::max(web->Left(), kBrandRightInset);
    if (hasLogo) {
        const int logoHeight = logo->Picture.Height();
        logo->SetAlign(alNone);
        logo->Stretch = false;
        logo->Center = false;
        // A logo taller than the row starts at 0 instead of a negative top.
        logo->SetBounds(kBrandLogoLeft, std::max(0, (rowHeight - logoHeight) / 2), logo->Width(),
                        logoHeight);
        logo->SetAnchors(TAnchors{akLeft, akTop});
        textLeft = logo->Left() + logo->Width();
    }

    const int webWidth = TextWidthOf(*web);
    const int noticeWidth = TextWidthOf(*notice);
    const int textHeight = std::max(TextHeightOf(*web), TextHeightOf(*notice));
    const int right = panel->ClientWidth() - kBrandRightInset;
    // With a client width of 500, right is 497: a text start of 62 and widths of 160 and 270 need
    // 62 + 160 + 6 + 270 = 498, so the notice wraps. One pixel more and both share the row.
    const bool oneRow = textLeft + webWidth + kBrandGap + noticeWidth <= right;
    const int textTop = std::max(0, (rowHeight - textHeight) / 2);
    const int rowStep = oneRow ? 0 : textHeight + kBrandRowGap;

    // An auto-sizing label would fit itself to its caption again and undo the bounds set below.
    if (auto* label = dynamic_cast<TLabel*>(web))
        label->SetAutoSize(false);
    web->SetAlign(alNone);
    notice->SetAutoSize(false);
    notice->SetAlign(alNone);
    notice->Alignment = taRightJustify;
    panel->SetHeight(rowHeight + rowStep);

    const int noticeLeft = std::max(0, right - noticeWidth);
    const int webRight = oneRow ? noticeLeft - kBrandGap : right;
    // In one row the room is at least the text's width. In two rows on a narrow panel the address
    // keeps its full width, even past the right edge.
    web->SetBounds(textLeft, textTop, std::max(webWidth, webRight - textLeft), textHeight);
    // On resizing, the address stretches while the notice moves with the right edge. The anchors
    // never change the number of rows; that takes another call of this function.
    web->SetAnchors(TAnchors{akLeft, akTop, akRight});
    notice->SetBounds(noticeLeft, textTop + rowStep, noticeWidth, textHeight);
    notice->SetAnchors(TAnchors{akRight, akTop});
    return panel->Height();
}

void PlaceChannelStatusBars(TComponent* owner, TWinControl* parent, int width,
                            std::span<const StatusPanelSpec> panels, const TDrawPanelEvent& draw,
                            bool firstVisible, std::array<TStatusBar*, 4>& bars) {
    for (int i = 0; i < static_cast<int>(bars.size()); ++i) {
        TStatusBar* bar = PlaceControl<TStatusBar>(
            owner, parent, UnicodeString("StatusBar_") + IntToStr(i + 1), 0, 20 * i, width, 20);
        bar->SetAlign(alTop);
        bar->SizeGrip = false;
        // The zero-based channel index, by which a shared draw handler can tell the bars apart:
        // StatusBar_3 carries 2.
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
    // Each page pointer is written through unchecked, so it must point to an existing member.
    for (const SettingsPageSpec& spec : specs)
        *spec.page = PlacePage(owner, pages, spec.name, spec.caption);
}

void LockAutoscaleButton(TSpeedButton* button, bool locked) {
    if (locked) {
        // The group comes first: a speed button in group 0 cannot stay down.
        button->SetGroupIndex(2);
        button->SetAllowAllUp(false);
        button->SetDown(true);
    } else {
        // Must precede SetDown(false), which a pressed button ignores while its group does not
        // allow all buttons up.
        button->SetAllowAllUp(true);
        button->SetDown(false);
        button->SetGroupIndex(0);
    }
}
