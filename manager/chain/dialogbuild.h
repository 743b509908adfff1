// Building the controls of the chain management's windows and dialogs in
// code: a label at a place, a named control of any class with its bounds, a
// tree filter button and a popup menu entry.
#pragma once

#include "Buttons.h"
#include "Controls.h"
#include "Graphics.h"
#include "ImgList.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <functional>

namespace dialogbuild {

inline TLabel* AddLabel(TComponent* owner, TWinControl* parent, const UnicodeString& caption, int x,
                        int y) {
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetLeft(x);
    label->SetTop(y);
    return label;
}

template <class C>
C* AddControl(TComponent* owner, TWinControl* parent, const char* name, int x, int y, int w,
              int h) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(x, y, w, h);
    return control;
}

// A flat filter button anchored to the bottom left of a manager window;
// buttons of one group index press each other up.
inline TSpeedButton* AddFilterButton(TWinControl* owner, const char* name, int x, int y, int w,
                                     int h, int group, const char* hint,
                                     std::function<void(TObject*)> onClick) {
    auto* button = new TSpeedButton(owner);
    button->SetName(name);
    button->SetParent(owner);
    button->SetBounds(x, y, w, h);
    button->SetAnchors({akLeft, akBottom});
    button->SetGroupIndex(group);
    button->Hint = hint;
    button->ShowHint = true;
    button->Flat = true;
    button->OnClick = std::move(onClick);
    return button;
}

// What a filter button's glyph shows: the states its level lets through,
// one lamp each (offline grey, online yellow, active green), or a pulse for
// the digital channels.
enum FilterGlyphT { fgAllStates, fgOnlineAndActive, fgActiveOnly, fgDigital };

// Draws the glyph on a background of the bottom-left pixel's colour, which
// the button leaves out.
inline void SetFilterGlyph(TSpeedButton* button, FilterGlyphT kind) {
    constexpr int w = 17, h = 9;
    constexpr TColor background = 0xFF00FF;
    TBitmap& glyph = button->Glyph;
    glyph.SetSize(w, h);
    TCanvas& canvas = glyph.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = background;
    canvas.FillRect(TRect{0, 0, w, h});
    if (kind == fgDigital) {
        canvas.Pen.Color = clBlack;
        canvas.Polyline({{0, 7}, {4, 7}, {4, 1}, {10, 1}, {10, 7}, {16, 7}});
        return;
    }
    const TColor lamps[] = {clGray, clYellow, clLime};
    canvas.Pen.Color = clBlack;
    for (int state = static_cast<int>(kind); state < 3; ++state) {
        const int left = state * 6;
        canvas.Brush.Color = lamps[state];
        canvas.Ellipse(left, 2, left + 5, 7);
    }
}

// The trees' node pictures by image index: the states offline, online and
// active as the filter glyphs' lamps, then a type of the family in use (or a
// sensor group) and any other type as a box.
inline void AddNodeImages(TCustomImageList& images) {
    const TColor lamps[] = {clGray, clYellow, clLime};
    const TColor boxes[] = {clNavy, clGray};
    for (int index = 0; index < 5; ++index) {
        TBitmap picture(images.Width, images.Height);
        TCanvas& canvas = picture.Canvas();
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clWhite;
        canvas.FillRect(TRect{0, 0, images.Width, images.Height});
        canvas.Pen.Color = clBlack;
        const TRect r{3, 3, images.Width - 3, images.Height - 3};
        if (index < 3) {
            canvas.Brush.Color = lamps[index];
            canvas.Ellipse(r);
        } else {
            canvas.Brush.Color = boxes[index - 3];
            canvas.Rectangle(r);
        }
        images.Add(picture);
    }
}

inline TMenuItem* AddPopupItem(TComponent* owner, TPopupMenu* menu, const char* name,
                               const char* caption) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

} // namespace dialogbuild
