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
// - Bevels are frames drawn around other controls and never overlap.
// - A scroll box's children may lie outside it: it scrolls to them. A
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
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// An aligned control without caption that others may float on.
inline bool IsBackground(const TControl* c) {
    if (c->Align() == alNone || !c->Caption().IsEmpty())
        return false;
    if (dynamic_cast<const TPanel*>(c))
        return true;
    const auto* win = dynamic_cast<const TWinControl*>(c);
    return !win || win->ControlCount() == 0;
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
        const bool scrolls = dynamic_cast<TScrollBox*>(parent) != nullptr;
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
                if (dynamic_cast<TBevel*>(c) || dynamic_cast<TBevel*>(d))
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

// What the check finds in the form as it is laid out now.
inline std::vector<LayoutFindingT> LayoutFindings(TForm* form) {
    return LayoutWalkT(form).Findings();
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

} // namespace layout_check
