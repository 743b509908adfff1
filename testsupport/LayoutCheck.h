// A check of a laid-out window as a user sees it: walks the showing controls
// and reports sibling controls that cover one another, texts wider than the
// box they are drawn in, and controls that stick out of their parent.
//
// The rules, so that deliberate stacking passes and real faults do not:
// - Only showing controls with a size count; a hidden page or panel under a
//   shown one is no overlap, and only the active tab sheet of a page control
//   is visible.
// - Siblings only: a control always lies over its own parent.
// - Aligned siblings are checked like any other pair: the aligner keeps them
//   apart, so an overlap means it ran out of room. A control floating over
//   an aligned background is not reported: a background has no caption and
//   is a plain panel or holds no controls of its own (a chart, a status bar,
//   any drawing surface that tools and lamps are put on). A page control or
//   a panel with a caption is no background.
// - Bevels are frames drawn around other controls, blocking panels
//   see-through hatching over locked settings: neither overlaps; nor do
//   labels without text.
// - A scroll box's children may lie outside it: it scrolls to them; so do
//   those of a frame, form or panel group while it shows scroll bars, and a
//   text such a container cuts at its edge is scrolled, not cut. A
//   control wholly outside its parent is out of view by design (the part of
//   a window that its compact view leaves off); so is one partly outside
//   whose part inside lies under a background stacked above it (the footer
//   of a compact view); any other partly outside is cut.
// - Texts: a label without WordWrap and AutoSize, buttons, speed buttons,
//   check and radio boxes, group box and panel captions, static texts, the
//   tabs of a page control, the column and band heads of a tree list and
//   the fixed rows of a string grid, each with the margins its painting uses;
//   tabs scrolled out of view behind a page control's arrows are not drawn.
// - Buttons that show nothing: a speed or glyph button with neither glyph
//   nor caption.
// - Trees: shown rows lower than the client area need a vertical scroll
//   bar, labels running past its right edge a horizontal one.
#pragma once

#include "Buttons.h"
#include "CheckLst.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "Grids.h"
#include "ImageComboBox.h"
#include "ListCtrls.h"
#include "PaintWatch.h"
#include "ScrollBars.h"
#include "StdCtrls.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layout_check {

struct LayoutFindingT {
    // What and where, without coordinates: "overlap Form.A / Form.B",
    // "text Form.A", "outside Form.A"; what an exception list names.
    std::string key;
    // The rectangles and the text, for a person reading the failure.
    std::string detail;
};

inline std::string RectText(const TRect& r) {
    return "[" + std::to_string(r.Left) + "," + std::to_string(r.Top) + " - " +
           std::to_string(r.Right) + "," + std::to_string(r.Bottom) + "]";
}

// "Form.Panel.Button": the names from the form down (the class for an
// unnamed control).
inline std::string ControlPath(const TControl* control) {
    std::string path;
    for (const TControl* c = control; c; c = c->Parent()) {
        std::string name = c->Name().IsEmpty() ? c->ClassName().ToUtf8() : c->Name().ToUtf8();
        path = path.empty() ? name : name + "." + path;
        if (dynamic_cast<const TForm*>(c))
            break;
    }
    return path;
}

inline bool Shown(const TControl* c) {
    return c->Visible() && c->Width() > 0 && c->Height() > 0;
}

inline bool Overlapping(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

inline bool Contains(const TRect& outer, const TRect& inner) {
    return outer.Left <= inner.Left && outer.Top <= inner.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// Whether the container shows a scroll bar of its own for its children.
inline bool ShowsScrollBars(const TWinControl* c) {
    const TControlScrollBars* bars = c->ChildScrollBars();
    return bars != nullptr && (bars->Shown(true) || bars->Shown(false));
}

// A scroll box, or a container showing scroll bars (a frame, a form, a
// panel group): it scrolls to the children that reach beyond it.
inline bool Scrolls(const TWinControl* c) {
    return dynamic_cast<const TScrollBox*>(c) != nullptr || ShowsScrollBars(c);
}

// An aligned control without caption that others may float on.
inline bool IsBackground(const TControl* c) {
    if (c->Align() == alNone || !c->Caption().IsEmpty())
        return false;
    // A chart is a drawing surface even where it holds controls of its own
    // (its axis titles): its buttons and lamps are put on it.
    if (dynamic_cast<const TPanel*>(c) || c->ClassName() == "TChart")
        return true;
    const auto* win = dynamic_cast<const TWinControl*>(c);
    return !win || win->ControlCount() == 0;
}

// Drawn over other controls by design: a bevel's frame, the see-through
// hatching that locks settings while an instrument measures.
inline bool Overlay(const TControl* c) {
    return dynamic_cast<const TBevel*>(c) || c->ClassName() == "TBlockingPanel";
}

inline bool EmptyLabel(const TControl* c) {
    return dynamic_cast<const TLabel*>(c) && c->Caption().Trim().IsEmpty();
}

inline int WidthOf(const TFont& font, const UnicodeString& text) {
    return TextMeasurer::Instance().TextWidth(font, text);
}

inline bool OneLine(const UnicodeString& text) {
    return text.u16().find(u'\n') == std::u16string::npos;
}

class LayoutWalkT {
public:
    explicit LayoutWalkT(TForm* form) { Walk(form); }
    const std::vector<LayoutFindingT>& Findings() const { return findings_; }

private:
    void Add(const std::string& key, const std::string& detail) {
        findings_.push_back({key, detail});
    }

    // A text of needed pixels in a room of room pixels.
    void Text(const TControl* c, const std::string& what, const UnicodeString& text, int needed,
              int room) {
        if (needed <= room)
            return;
        const std::string path = ControlPath(c);
        Add("text " + path + (what.empty() ? "" : " " + what),
            "\"" + text.ToUtf8() + "\" needs " + std::to_string(needed) + " px, has " +
                std::to_string(room) + " in " + path + " " + RectText(c->BoundsRect()));
    }

    // A button a person cannot tell from an empty box.
    void Blank(const TControl* c) {
        const TBitmap* glyph = nullptr;
        if (auto* speed = dynamic_cast<const TSpeedButton*>(c))
            glyph = &speed->Glyph;
        else if (auto* bit = dynamic_cast<const TBitBtn*>(c))
            glyph = &bit->Glyph;
        if (glyph && glyph->Width() == 0 && c->Caption().Trim().IsEmpty())
            Add("blank " + ControlPath(c), ControlPath(c) + " " + RectText(c->BoundsRect()) +
                                               " has neither glyph nor caption");
    }

    // Rows and labels measured here, from the nodes, the indent and the
    // font: the tree must offer a scroll bar for whatever does not fit.
    void Tree(const TTreeView* tree) {
        int rows = 0;
        int widest = 0;
        for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
            if (!n->IsVisible())
                continue;
            ++rows;
            const int image =
                (tree->Images ? tree->Images->Width + 3 : 0) +
                (tree->StateImages && n->StateIndex() >= 0 ? tree->StateImages->Width : 0);
            const int right =
                (n->Level() + 1) * tree->Indent + image + WidthOf(tree->Font(), n->Text()) + 4;
            widest = std::max(widest, right);
        }
        const bool vert = tree->VertScrollBarShown();
        const bool horz = tree->HorzScrollBarShown();
        const int height = tree->ClientHeight() - (horz ? TTreeView::ScrollBarSize : 0);
        const int width = tree->ClientWidth() - (vert ? TTreeView::ScrollBarSize : 0);
        const std::string path = ControlPath(tree);
        if (rows * tree->ItemHeight > height && !vert)
            Add("rows cut " + path, std::to_string(rows) + " rows of " +
                                        std::to_string(tree->ItemHeight) + " px in " +
                                        std::to_string(height) + " px, no vertical scroll bar");
        if (widest > width && !horz)
            Add("labels cut " + path, "labels reach " + std::to_string(widest) + " px in " +
                                          std::to_string(width) + " px, no horizontal scroll bar");
    }

    void Texts(TControl* c) {
        const UnicodeString& caption = c->Caption();
        const TFont& font = c->Font();
        Blank(c);
        if (auto* tree = dynamic_cast<TTreeView*>(c)) {
            Tree(tree);
            return;
        }
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            if (!label->WordWrap && !label->AutoSize() && font.Orientation != 900 &&
                OneLine(caption) && !caption.IsEmpty())
                Text(c, "", caption, WidthOf(font, caption), c->Width());
            return;
        }
        if (dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c)) {
            if (!caption.IsEmpty())
                Text(c, "", caption, 19 + WidthOf(font, caption), c->Width());
            return;
        }
        if (auto* group = dynamic_cast<TGroupBox*>(c)) {
            if (!caption.IsEmpty())
                Text(group, "", caption, 8 + WidthOf(font, caption) + 8, c->Width());
            return;
        }
        if (dynamic_cast<TButton*>(c) || dynamic_cast<TSpeedButton*>(c) ||
            dynamic_cast<TStaticText*>(c) || dynamic_cast<TPanel*>(c)) {
            // Centred in the frame.
            if (!caption.IsEmpty() && OneLine(caption))
                Text(c, "", caption, WidthOf(font, caption) + 2, c->Width());
            return;
        }
        if (auto* pages = dynamic_cast<TPageControl*>(c)) {
            for (int t = 0; t < pages->TabCount(); ++t) {
                const TRect tab = pages->TabRect(t);
                const UnicodeString& text = pages->TabPage(t)->Caption();
                const std::string what = "tab \"" + text.ToUtf8() + "\"";
                // A tab scrolled out of view is not drawn; the active one
                // always is, unless there is no room for it at all.
                if (tab.IsEmpty()) {
                    if (pages->TabPage(t) == pages->ActivePage())
                        Text(c, what + " right edge", text, WidthOf(font, text) + 12, 0);
                    continue;
                }
                if (!pages->OwnerDraw)
                    Text(c, what, text, WidthOf(font, text) + 12, tab.Width());
                Text(c, what + " right edge", text, tab.Right, c->ClientWidth());
            }
            return;
        }
        if (auto* tree = dynamic_cast<TcxTreeList*>(c)) {
            for (int i = 0; i < tree->ColumnCount(); ++i) {
                TcxTreeListColumn* column = tree->Columns(i);
                if (!column->IsShown() || column->Caption.IsEmpty())
                    continue;
                Text(c, "column \"" + column->Caption.ToUtf8() + "\"", column->Caption,
                     2 + WidthOf(font, column->Caption), tree->ColumnWidth(column));
            }
            return;
        }
        if (auto* grid = dynamic_cast<TStringGrid*>(c)) {
            for (int row = 0; row < grid->FixedRows(); ++row)
                for (int col = 0; col < grid->ColCount(); ++col) {
                    const UnicodeString text = grid->Cells[col][row];
                    if (text.IsEmpty() || grid->ColWidths[col] <= 0)
                        continue;
                    Text(c, "head \"" + text.ToUtf8() + "\"", text, 2 + WidthOf(font, text),
                         grid->ColWidths[col]);
                }
        }
    }

    void Walk(TWinControl* parent) {
        std::vector<TControl*> shown;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (Shown(c))
                shown.push_back(c);
        }
        const TRect client = parent->ClientRect();
        const bool scrolls = Scrolls(parent);
        // A control partly outside whose part inside lies under a background
        // stacked above it is out of view: a footer over the part of a
        // window that its compact view leaves off.
        std::vector<TControl*> inView;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const TRect r = shown[i]->BoundsRect();
            const TRect visible = IntersectRect(r, client);
            bool covered = false;
            if (!visible.IsEmpty() && !(visible == r))
                for (std::size_t j = i + 1; j < shown.size() && !covered; ++j)
                    covered = IsBackground(shown[j]) && Contains(shown[j]->BoundsRect(), visible);
            if (!covered)
                inView.push_back(shown[i]);
        }
        shown = inView;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            TControl* c = shown[i];
            const TRect r = c->BoundsRect();
            if (!scrolls && Overlapping(r, client) &&
                !(r.Left >= client.Left && r.Top >= client.Top && r.Right <= client.Right &&
                  r.Bottom <= client.Bottom))
                Add("outside " + ControlPath(c), ControlPath(c) + " " + RectText(r) + " outside " +
                                                     ControlPath(parent) + " client " +
                                                     RectText(client));
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                TControl* d = shown[j];
                if (Overlay(c) || Overlay(d))
                    continue;
                // A label without text shows nothing of its own; what its
                // box paints over is the drawn checks' business.
                if (EmptyLabel(c) || EmptyLabel(d))
                    continue;
                if (IsBackground(c) != IsBackground(d))
                    continue;
                if (!Overlapping(r, d->BoundsRect()))
                    continue;
                Add("overlap " + ControlPath(c) + " / " + ControlPath(d),
                    ControlPath(c) + " " + RectText(r) + " \"" + c->Caption().ToUtf8() + "\" and " +
                        ControlPath(d) + " " + RectText(d->BoundsRect()) + " \"" +
                        d->Caption().ToUtf8() + "\"");
            }
            Texts(c);
            if (auto* win = dynamic_cast<TWinControl*>(c))
                Walk(win);
        }
    }

    std::vector<LayoutFindingT> findings_;
};

// The form drawn as it shows: every text with the box its glyphs cover and
// its clip, every area painted over opaquely, each with the control that
// drew it, in drawing order; in the pixels of the form's picture.
class DrawnWindowT : public TControlPaintWatch {
public:
    struct TextT {
        UnicodeString text;
        TRect ink;
        TRect clip;
        const TControl* control;
        int order;
        // The part of the ink that shows.
        TRect Visible() const { return IntersectRect(ink, clip); }
    };
    struct AreaT {
        TRect area;
        const TControl* control;
        int order;
        // A bitmap: its box is its picture's, whose edge may be background.
        bool picture = false;
    };

    explicit DrawnWindowT(TForm* form) : form_(form) {
        ScopedCanvasWatch watch(this);
        canvas_ = &bitmap_.Canvas();
        form->PaintTo(bitmap_);
        canvas_ = nullptr;
    }
    const std::vector<TextT>& Texts() const { return texts_; }
    // The controls painted, and whether one drew a bitmap.
    std::vector<const TControl*> Painted() const {
        std::vector<const TControl*> painted;
        for (const auto& [control, place] : places_)
            painted.push_back(control);
        return painted;
    }
    bool Pictured(const TControl* control) const { return pictured_.count(control) != 0; }
    const std::vector<AreaT>& Areas() const { return areas_; }
    // Where the control lies in the picture.
    TRect PlaceOf(const TControl* control) const {
        const auto it = places_.find(control);
        return it == places_.end() ? TRect{} : it->second;
    }

private:
    void ControlBegins(const TControl& control) override {
        TPoint origin{0, 0};
        if (!painting_.empty()) {
            const TRect parent = places_[painting_.back()];
            origin = TPoint{parent.Left, parent.Top};
        }
        if (&control != form_)
            origin = TPoint{origin.X + control.Left(), origin.Y + control.Top()};
        places_[&control] =
            TRect{origin.X, origin.Y, origin.X + control.Width(), origin.Y + control.Height()};
        painting_.push_back(&control);
    }
    void ControlEnds(const TControl&) override { painting_.pop_back(); }
    const TControl* Painter() const { return painting_.empty() ? form_ : painting_.back(); }
    void TextDrawn(const TCanvas& canvas, const UnicodeString& text, const TRect& ink,
                   const TRect& clip) override {
        if (&canvas != canvas_ || text.Trim().IsEmpty())
            return;
        texts_.push_back({text, ink, clip, Painter(), order_++});
    }
    void AreaPainted(const TCanvas& canvas, const TRect& area) override {
        if (&canvas == canvas_)
            areas_.push_back({area, Painter(), order_++});
    }
    void PictureDrawn(const TCanvas& canvas, const TRect&) override {
        if (&canvas != canvas_)
            return;
        pictured_.insert(Painter());
        // Told right after the picture's area.
        if (!areas_.empty())
            areas_.back().picture = true;
    }

    TForm* form_;
    TBitmap bitmap_;
    const TCanvas* canvas_ = nullptr;
    std::vector<const TControl*> painting_;
    std::map<const TControl*, TRect> places_;
    std::vector<TextT> texts_;
    std::vector<AreaT> areas_;
    std::set<const TControl*> pictured_;
    int order_ = 0;
};

// Whether control is ancestor or itself.
inline bool Within(const TControl* control, const TControl* ancestor) {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == ancestor)
            return true;
    return false;
}

// A text of a scrolling container's control under one of its shown bars is
// scrolled out of view there, not hidden.
inline bool UnderOwnScrollBar(const TControl* text, const TControl* painter) {
    const auto* win = dynamic_cast<const TWinControl*>(painter);
    return text != painter && win != nullptr && ShowsScrollBars(win) && Within(text, painter);
}

// A control that shows rows of a longer list or text: a row cut by its top
// or bottom edge is scrolled there, not cut.
inline bool ScrollsRows(const TControl* c) {
    return dynamic_cast<const TDrawGrid*>(c) || dynamic_cast<const TTreeView*>(c) ||
           dynamic_cast<const TcxTreeList*>(c) || dynamic_cast<const TListBox*>(c) ||
           dynamic_cast<const TMemo*>(c);
}

// The checks on what the form draws, beside the walk's on its controls'
// rectangles:
// - A text cut by its clip (its control's box, a cell, a panel) shows only
//   in part. Rows cut at the top or bottom of a list that scrolls, and texts
//   clipped away whole (scrolled out of view), are not reported; nor is a
//   text the walk already reported as too wide for its control.
// - A text painted over afterwards (by a sibling, a child, a chart's tool, a
//   later cell) is hidden where the paint covers its glyphs.
// - Two texts whose glyphs cover the same pixels run into each other.
// - A text touching the window's edge reads as clipped there.
// - The owner-drawn panels of a status bar each hold their own text: one
//   running into the next panel is cut.
// - A bitmap button that draws neither a bitmap nor a text is an empty box.
class DrawnChecksT {
public:
    DrawnChecksT(TForm* form, const std::set<std::string>& reported) : drawn_(form) {
        BlankBitmapButtons();
        const auto& texts = drawn_.Texts();
        const TRect window = drawn_.PlaceOf(form);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& t = texts[i];
            const TRect shown = t.Visible();
            if (shown.IsEmpty() || OutOfView(t) || Stray(t.control, reported))
                continue;
            // One finding per text, the first that applies.
            if (Cut(t, reported) || Panels(t))
                continue;
            if (const DrawnWindowT::AreaT* a = Cover(t, i);
                a && !Stray(a->control, reported) && !Overlaid(t.control, a->control, reported) &&
                !UnderOwnScrollBar(t.control, a->control)) {
                Add("hidden " + ControlPath(t.control) + " under " + ControlPath(a->control),
                    Quoted(t) + " under " + RectText(a->area) + " painted by " +
                        ControlPath(a->control));
                continue;
            }
            bool overlaps = false;
            for (std::size_t j = i + 1; j < texts.size() && !overlaps; ++j) {
                const auto& u = texts[j];
                if (!Overlapping(shown, u.Visible()) || OutOfView(u) || Stray(u.control, reported))
                    continue;
                // The same text again a pixel off is one text drawn raised.
                if (u.text == t.text && std::abs(u.ink.Left - t.ink.Left) <= 1 &&
                    std::abs(u.ink.Top - t.ink.Top) <= 1)
                    continue;
                overlaps = true;
                Add("texts overlap " + ControlPath(t.control) + " / " + ControlPath(u.control),
                    Quoted(t) + " and " + Quoted(u));
            }
            // A text drawn whole but touching the window's edge; one cut there
            // by a list that scrolls is scrolled.
            if (!overlaps && Contains(t.clip, t.ink) &&
                (shown.Left <= window.Left || shown.Top <= window.Top ||
                 shown.Right >= window.Right || shown.Bottom >= window.Bottom))
                Add("edge " + ControlPath(t.control),
                    Quoted(t) + " at the window's edge " + RectText(window));
        }
    }
    const std::vector<LayoutFindingT>& Findings() const { return findings_; }

private:
    // A bitmap button that drew neither its bitmap nor a text shows an
    // empty box (speed and glyph buttons the walk looks at itself).
    void BlankBitmapButtons() {
        for (const TControl* c : drawn_.Painted()) {
            if (c->ClassName() != "VAzBitmapButton" || drawn_.Pictured(c))
                continue;
            const auto& texts = drawn_.Texts();
            if (std::any_of(texts.begin(), texts.end(),
                            [&](const DrawnWindowT::TextT& t) { return t.control == c; }))
                continue;
            Add("blank " + ControlPath(c),
                ControlPath(c) + " " + RectText(c->BoundsRect()) + " shows neither glyph nor text");
        }
    }
    static std::string Quoted(const DrawnWindowT::TextT& t) {
        return "\"" + t.text.ToUtf8() + "\" " + RectText(t.ink) + " in " + RectText(t.clip);
    }
    void Add(const std::string& key, const std::string& detail) {
        // One finding per key, the first one's detail.
        if (keys_.insert(key).second)
            findings_.push_back({key, detail});
    }
    bool Cut(const DrawnWindowT::TextT& t, const std::set<std::string>& reported) {
        const TRect& ink = t.ink;
        const TRect& clip = t.clip;
        const bool across = ink.Left < clip.Left || ink.Right > clip.Right;
        const bool down = ink.Top < clip.Top || ink.Bottom > clip.Bottom;
        if (!across && !down)
            return false;
        // Too wide for its control (a caption, a head, a tab): the walk said
        // so.
        const std::string text = "text " + ControlPath(t.control);
        for (auto it = reported.lower_bound(text);
             it != reported.end() && it->compare(0, text.size(), text) == 0; ++it)
            if (it->size() == text.size() ||
                it->find("\"" + t.text.Trim().ToUtf8() + "\"", text.size()) != std::string::npos)
                return true;
        if (!across && ScrollsRows(t.control))
            return false;
        // Whole within its own control, cut by the edge of a container that
        // scrolls: scrolled partly out of view there.
        if (Contains(drawn_.PlaceOf(t.control), ink))
            for (const TWinControl* p = t.control->Parent(); p; p = p->Parent())
                if (Scrolls(p) && !Contains(drawn_.PlaceOf(p), ink))
                    return false;
        // Labels running past a tree's right edge scroll with its bar.
        if (!down)
            if (auto* tree = dynamic_cast<const TTreeView*>(t.control);
                tree && tree->HorzScrollBarShown())
                return false;
        Add("cut " + ControlPath(t.control), Quoted(t) + " shows only in part");
        return true;
    }
    bool Panels(const DrawnWindowT::TextT& t) {
        const auto* bar = dynamic_cast<const TStatusBar*>(t.control);
        if (!bar || bar->SimplePanel)
            return false;
        const TRect place = drawn_.PlaceOf(bar);
        for (int i = 0; i < bar->Panels()->Count(); ++i) {
            const TRect p = bar->PanelRect(i);
            const TRect panel{place.Left + p.Left, place.Top + p.Top, place.Left + p.Right,
                              place.Top + p.Bottom};
            // The panel the text starts in holds all of it.
            if (t.ink.Left < panel.Left || t.ink.Left >= panel.Right)
                continue;
            if (Contains(panel, t.Visible()))
                return false;
            Add("cut " + ControlPath(bar) + " panel " + std::to_string(i),
                Quoted(t) + " runs out of panel " + std::to_string(i) + " " + RectText(panel));
            return true;
        }
        return false;
    }
    // A control the walk found sticking out of its parent, itself or by a
    // parent: what it draws is that finding's business.
    static bool Stray(const TControl* control, const std::set<std::string>& reported) {
        for (const TControl* c = control; c; c = c->Parent())
            if (reported.count("outside " + ControlPath(c)))
                return true;
        return false;
    }
    // Two controls the walk found lying over each other, themselves or by
    // their parents.
    static bool Overlaid(const TControl* a, const TControl* b,
                         const std::set<std::string>& reported) {
        for (const TControl* x = a; x; x = x->Parent())
            for (const TControl* y = b; y; y = y->Parent())
                if (reported.count("overlap " + ControlPath(x) + " / " + ControlPath(y)) ||
                    reported.count("overlap " + ControlPath(y) + " / " + ControlPath(x)))
                    return true;
        return false;
    }
    // The areas painted after the text over the part of it that shows.
    std::vector<const DrawnWindowT::AreaT*> Over(const DrawnWindowT::TextT& t) const {
        std::vector<const DrawnWindowT::AreaT*> over;
        const TRect shown = t.Visible();
        for (const auto& a : drawn_.Areas()) {
            if (a.order < t.order || !Overlapping(a.area, shown))
                continue;
            // A picture's box that touches the text by a pixel covers its
            // glyphs' fringe at most.
            const TRect both = IntersectRect(a.area, shown);
            if (a.picture && (both.Width() <= 1 || both.Height() <= 1))
                continue;
            over.push_back(&a);
        }
        return over;
    }
    // The first area painted over the i-th text, nullptr when none. A list
    // covering its own rows with its scroll bars scrolls them there; a
    // control that paints over its text and then draws it again shows it.
    const DrawnWindowT::AreaT* Cover(const DrawnWindowT::TextT& t, std::size_t i) const {
        const auto& texts = drawn_.Texts();
        for (const DrawnWindowT::AreaT* a : Over(t)) {
            if (a->control == t.control) {
                if (ScrollsRows(t.control))
                    continue;
                const bool again = std::any_of(texts.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                               texts.end(), [&](const DrawnWindowT::TextT& u) {
                                                   return u.control == t.control &&
                                                          u.text == t.text && u.order > a->order;
                                               });
                if (again)
                    continue;
            }
            return a;
        }
        return nullptr;
    }
    // The background that control lies on, beside the text's own controls:
    // the nearest of it and its parents that others float on (a footer, a
    // panel that lies over the part of a window its compact view leaves
    // off) and that holds no control of the text; nullptr when none.
    static const TControl* ForeignBackground(const TControl* control, const TControl* text) {
        for (const TControl* c = control; c; c = c->Parent())
            if (IsBackground(c) && !Within(text, c))
                return c;
        return nullptr;
    }
    // A text wholly under what aligned backgrounds painted after it is out of
    // view by design, as the walk counts controls under a footer.
    bool OutOfView(const DrawnWindowT::TextT& t) const {
        const TRect shown = t.Visible();
        std::vector<char> covered(static_cast<std::size_t>(shown.Width() * shown.Height()), 0);
        for (const DrawnWindowT::AreaT* a : Over(t)) {
            if (!ForeignBackground(a->control, t.control))
                continue;
            const TRect r = IntersectRect(a->area, shown);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    covered[static_cast<std::size_t>((y - shown.Top) * shown.Width() +
                                                     (x - shown.Left))] = 1;
        }
        return std::all_of(covered.begin(), covered.end(), [](char c) { return c != 0; });
    }

    DrawnWindowT drawn_;
    std::vector<LayoutFindingT> findings_;
    std::set<std::string> keys_;
};

// What the check finds in the form as it is laid out and drawn now.
inline std::vector<LayoutFindingT> LayoutFindings(TForm* form) {
    std::vector<LayoutFindingT> findings = LayoutWalkT(form).Findings();
    std::set<std::string> reported;
    for (const LayoutFindingT& f : findings)
        reported.insert(f.key);
    const DrawnChecksT drawn(form, reported);
    findings.insert(findings.end(), drawn.Findings().begin(), drawn.Findings().end());
    return findings;
}

// Fails for every finding whose key is not in allowed; returns the keys
// found, so that a caller can tell allowed findings that are gone.
inline std::set<std::string> ExpectCleanLayout(TForm* form,
                                               const std::set<std::string>& allowed = {}) {
    SCOPED_TRACE("window " + ControlPath(form) + " \"" + form->Caption().ToUtf8() + "\"");
    std::set<std::string> seen;
    for (const LayoutFindingT& f : LayoutFindings(form)) {
        seen.insert(f.key);
        if (!allowed.count(f.key))
            ADD_FAILURE() << f.key << ": " << f.detail;
    }
    return seen;
}

// An image combo box draws a picture place only for a picture its list
// holds: every item's picture index is one of its list's (or no list).
inline void ExpectNoEmptyPicturePlace(const TImageComboBox* box) {
    ASSERT_GT(box->Items()->Count(), 0);
    for (int i = 0; i < box->Items()->Count(); ++i) {
        SCOPED_TRACE(i);
        const int image = box->Items()->Item(i).ImageIndex;
        if (box->Images != nullptr && image >= 0) {
            EXPECT_LT(image, box->Images->Count());
        }
    }
}

// The page controls showing in parent, not those inside them.
inline std::vector<TPageControl*> ShownPageControls(TWinControl* parent) {
    std::vector<TPageControl*> found;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* win = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!win || !Shown(win))
            continue;
        if (auto* pages = dynamic_cast<TPageControl*>(win)) {
            found.push_back(pages);
            continue;
        }
        const auto nested = ShownPageControls(win);
        found.insert(found.end(), nested.begin(), nested.end());
    }
    return found;
}

// Brings page to the front as a user's click on its tab does; a tab that
// refuses the click (a disabled page) is shown from code.
inline void ShowPage(TPageControl* pages, TTabSheet* page) {
    if (pages->ActivePage() == page)
        return;
    if (page->TabIndex() >= 0)
        pages->UserSelectTab(page->TabIndex());
    if (pages->ActivePage() != page)
        pages->SetActivePage(page);
}

// Calls look for every page a user can bring to the front in parent by its
// tabs, nested pages included, with the names of the pages in front; each
// page control gets its page back afterwards.
inline void ForEachPage(TWinControl* parent, const std::string& view,
                        const std::function<void(const std::string&)>& look) {
    for (TPageControl* pages : ShownPageControls(parent)) {
        TTabSheet* front = pages->ActivePage();
        for (int t = 0; t < pages->TabCount(); ++t) {
            TTabSheet* page = pages->TabPage(t);
            ShowPage(pages, page);
            const std::string name =
                (view.empty() ? "" : view + " ") + "page \"" + page->Caption().ToUtf8() + "\"";
            look(name);
            ForEachPage(page, name, look);
        }
        if (front)
            ShowPage(pages, front);
    }
}

// Calls look with the form as it stands ("") and again in its expanded
// view ("expanded") when its settings button offers one ("Erweitert >>",
// "Einstellungen >>"); the view is put back after.
inline void ForEachView(TForm* form, const std::function<void(const std::string&)>& look) {
    look("");
    auto* expand = dynamic_cast<TButton*>(form->FindComponent("Button_Settings"));
    if (expand && expand->Visible() && expand->Enabled() &&
        expand->Caption().Trim().SubString(expand->Caption().Trim().Length() - 1, 2) == ">>") {
        const UnicodeString compressed = expand->Caption();
        expand->Click();
        look("expanded");
        if (expand->Caption() != compressed && expand->Enabled())
            expand->Click();
    }
}

// The findings of the form as it shows and with each of its pages in front,
// and again in its expanded view when its settings button offers one
// ("Erweitert >>", "Einstellungen >>"; the view is put back after); each key
// once, with where it was first found.
inline std::map<std::string, std::string> AllViewsFindings(TForm* form) {
    std::map<std::string, std::string> found;
    const auto look = [&](const std::string& view) {
        for (const LayoutFindingT& f : LayoutFindings(form))
            found.emplace(f.key, f.detail + (view.empty() ? "" : " (" + view + ")"));
    };
    ForEachView(form, [&](const std::string& view) {
        look(view);
        ForEachPage(form, view, look);
    });
    return found;
}

// Fails for every finding of AllViewsFindings whose key is not in allowed;
// returns the keys found.
inline std::set<std::string> ExpectCleanViews(TForm* form,
                                              const std::set<std::string>& allowed = {}) {
    SCOPED_TRACE("window " + ControlPath(form) + " \"" + form->Caption().ToUtf8() + "\"");
    std::set<std::string> seen;
    for (const auto& [key, detail] : AllViewsFindings(form)) {
        seen.insert(key);
        if (!allowed.count(key))
            ADD_FAILURE() << key << ": " << detail;
    }
    return seen;
}

} // namespace layout_check
