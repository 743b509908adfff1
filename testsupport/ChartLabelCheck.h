// A check of a chart's axis labels as the last drawing put them: every label
// whole inside the chart, clear of the other labels, not under a box the
// chart drew over its axes (an annotation: a unit or value box) and not under
// a control that stands over the chart (its zoom buttons, unit boxes,
// panels, the settling display). Draw the window first (PaintTo or
// DrawToPng); labels and boxes are those of that drawing.
#pragma once

#include "Chart.h"
#include "Controls.h"
#include "Graphics.h"
#include "LayoutCheck.h"

#include <set>
#include <string>
#include <vector>

namespace chart_label_check {

using layout_check::ControlPath;
using layout_check::LayoutFindingT;
using layout_check::RectText;

// The control's rectangle in the form's client coordinates.
inline TRect InForm(TForm* form, const TControl* control) {
    const TPoint a =
        form->ScreenToClient(const_cast<TControl*>(control)->ClientToScreen(TPoint{0, 0}));
    return TRect{a.X, a.Y, a.X + control->Width(), a.Y + control->Height()};
}

inline bool ShownOnScreen(const TControl* c) {
    for (; c; c = c->Parent())
        if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0)
            return false;
    return true;
}

inline bool IsAncestorOf(const TControl* a, const TControl* c) {
    for (; c; c = c->Parent())
        if (c == a)
            return true;
    return false;
}

// The axes of the chart that may carry labels.
inline std::vector<TChartAxis*> ChartAxes(TChart* chart) {
    std::vector<TChartAxis*> axes{chart->LeftAxis(), chart->RightAxis(), chart->TopAxis(),
                                  chart->BottomAxis(), chart->DepthAxis()};
    for (int i = 0; i < chart->CustomAxes()->Count(); ++i)
        axes.push_back(chart->CustomAxes()->Items(i));
    return axes;
}

// The controls that lie over the chart: shown, not the chart itself nor one
// of the panels it stands on, and stacked after it (later siblings of the
// chart or of a panel holding it, and their children) or inside it.
inline void CollectOver(TWinControl* parent, const TControl* chart, std::vector<TControl*>& out) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!ShownOnScreen(c) || c == chart)
            continue;
        out.push_back(c);
        if (auto* win = dynamic_cast<TWinControl*>(c))
            CollectOver(win, chart, out);
    }
}

inline std::vector<TControl*> ControlsOverChart(TChart* chart) {
    std::vector<TControl*> over;
    CollectOver(chart, chart, over);
    const TControl* below = chart;
    for (TWinControl* p = chart->Parent(); p; below = p, p = p->Parent()) {
        bool after = false;
        for (int i = 0; i < p->ControlCount(); ++i) {
            TControl* c = p->Controls(i);
            if (c == below) {
                after = true;
                continue;
            }
            if (!after || !ShownOnScreen(c))
                continue;
            over.push_back(c);
            if (auto* win = dynamic_cast<TWinControl*>(c))
                CollectOver(win, chart, over);
        }
        if (dynamic_cast<TForm*>(p))
            break;
    }
    return over;
}

// The annotation boxes the chart's last drawing drew, with what names them
// in a finding: the tool's name, else its text.
struct DrawnBoxT {
    std::string name;
    TRect box; // chart pixels
};

inline std::vector<DrawnBoxT> DrawnAnnotations(const TChart* chart) {
    std::vector<DrawnBoxT> boxes;
    for (int i = 0; i < chart->ToolsCount(); ++i) {
        const auto* note = dynamic_cast<const TAnnotationTool*>(chart->Tools(i));
        if (!note || note->DrawnBounds().IsEmpty())
            continue;
        const std::string name = note->Name().IsEmpty()
                                     ? "annotation \"" + note->Text().ToUtf8() + "\""
                                     : note->Name().ToUtf8();
        boxes.push_back({name, note->DrawnBounds()});
    }
    return boxes;
}

// Findings with keys "label cut <chart> \"text\"", "label over label <chart>
// \"a\" / \"b\"", "label under <chart> <annotation> \"text\"" and "label
// under <control> \"text\"".
inline std::vector<LayoutFindingT> ChartLabelFindings(TForm* form, TChart* chart) {
    std::vector<LayoutFindingT> findings;
    if (!ShownOnScreen(chart))
        return findings;
    const TRect chartRect = InForm(form, chart);
    const std::string chartPath = ControlPath(chart);
    struct Placed {
        std::string text;
        TRect box;
    };
    std::vector<Placed> labels;
    for (TChartAxis* axis : ChartAxes(chart))
        for (const TAxisDrawnLabel& l : axis->DrawnLabels()) {
            const TRect box{chartRect.Left + l.Bounds.Left, chartRect.Top + l.Bounds.Top,
                            chartRect.Left + l.Bounds.Right, chartRect.Top + l.Bounds.Bottom};
            labels.push_back({l.Text.ToUtf8(), box});
        }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Placed& l = labels[i];
        if (!layout_check::Contains(chartRect, l.box))
            findings.push_back({"label cut " + chartPath + " \"" + l.text + "\"",
                                RectText(l.box) + " outside the chart " + RectText(chartRect)});
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (layout_check::Overlapping(l.box, labels[j].box))
                findings.push_back({"label over label " + chartPath + " \"" + l.text + "\" / \"" +
                                        labels[j].text + "\"",
                                    RectText(l.box) + " and " + RectText(labels[j].box)});
    }
    for (const DrawnBoxT& note : DrawnAnnotations(chart)) {
        const TRect r{chartRect.Left + note.box.Left, chartRect.Top + note.box.Top,
                      chartRect.Left + note.box.Right, chartRect.Top + note.box.Bottom};
        for (const Placed& l : labels)
            if (layout_check::Overlapping(r, l.box))
                findings.push_back({"label under " + chartPath + " " + note.name + " \"" +
                                        l.text + "\"",
                                    "label " + RectText(l.box) + " of " + chartPath + " under " +
                                        note.name + " " + RectText(r)});
    }
    for (TControl* c : ControlsOverChart(chart)) {
        const TRect r = InForm(form, c);
        // A panel the chart shares the window with but that lies beside it.
        if (!layout_check::Overlapping(r, chartRect))
            continue;
        for (const Placed& l : labels)
            if (layout_check::Overlapping(r, l.box))
                findings.push_back({"label under " + ControlPath(c) + " \"" + l.text + "\"",
                                    "label " + RectText(l.box) + " of " + chartPath + " under " +
                                        ControlPath(c) + " " + RectText(r)});
    }
    return findings;
}

// Fails for every label the axis drew under box (a unit box or another
// annotation laid over the chart); what names the box in the failure.
inline void ExpectNoLabelUnder(const TRect& box, const TChartAxis* axis, const std::string& what) {
    for (const TAxisDrawnLabel& l : axis->DrawnLabels())
        EXPECT_FALSE(layout_check::Overlapping(box, l.Bounds))
            << what << " " << RectText(box) << " over label \"" << l.Text.ToUtf8() << "\" "
            << RectText(l.Bounds);
}

// Fails for every finding of the charts not in allowed; returns the keys.
inline std::set<std::string> ExpectClearChartLabels(TForm* form, const std::vector<TChart*>& charts,
                                                    const std::set<std::string>& allowed = {}) {
    std::set<std::string> seen;
    for (TChart* chart : charts)
        for (const LayoutFindingT& f : ChartLabelFindings(form, chart)) {
            seen.insert(f.key);
            if (!allowed.count(f.key))
                ADD_FAILURE() << f.key << ": " << f.detail;
        }
    return seen;
}

} // namespace chart_label_check
