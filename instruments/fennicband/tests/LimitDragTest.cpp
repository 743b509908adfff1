// Dragging the points of a user limit curve in the chart: the line's points
// move in pairs, stop at the far ends of their sections, the last section
// stays level up to 40000 Hz, and the user frame's table follows so that
// the curve redrawn from the table is the dragged one. Clicking the line
// starts editing only on the limits page; editing the table ends it.
#include "ComCtrls.h"
#include "FennicBandFrameLimitUser.h"
#include "FennicBandRigSupport.h"
#include "Inihelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

struct XY {
    double x, y;
    bool operator==(const XY&) const = default;
};

std::vector<XY> LinePoints(const TLineSeries* line) {
    std::vector<XY> points;
    for (int i = 0; i < line->Count(); ++i)
        points.push_back({line->XValue(i), line->YValue(i)});
    return points;
}

// Rows (x1, y1) as the table holds them, with their chained ends.
std::vector<XY> RowStarts(const TFrame_LimitFyxB* f) {
    std::vector<XY> rows;
    for (int i = 0; i < f->RowCount(); ++i)
        rows.push_back({f->GetRow(i).x1, f->GetRow(i).y1});
    return rows;
}
std::vector<XY> RowEnds(const TFrame_LimitFyxB* f) {
    std::vector<XY> rows;
    for (int i = 0; i < f->RowCount(); ++i)
        rows.push_back({f->GetRow(i).x2, f->GetRow(i).y2});
    return rows;
}

class LimitDrag : public ::testing::Test {
protected:
    // The mode's user frame with the points 10/5, 20/8 and 100/3, shown.
    void Prepare(int mode) {
        if (mode == ModeFree) {
            rig.ChooseMode(mode);
        } else {
            // The acoustic mode is offered for microphones only; the drag
            // editing does not depend on the inputs.
            rig.form->Mode = mode;
        }
        ch = rig.Channel(0);
        // A previous drag's end left the tool off; choosing the mode again
        // switches it on.
        ch->SelectLimitFrame(mode);
        frame = dynamic_cast<TFrame_LimitFyxB*>(mode == ModeFree ? ch->UserFrame : ch->AcousticFrame);
        ASSERT_NE(frame, nullptr);
        const UnicodeString k = frame->GetKeyWord() + " 0=";
        TStringList lines;
        lines.Add("Version=2.0");
        lines.Add("Build=7000");
        lines.Add("ShowLimits" + k + "1");
        lines.Add("LimitCount" + k + "3");
        const double points[3][2] = {{10, 5}, {20, 8}, {100, 3}};
        for (int i = 0; i < 3; ++i) {
            lines.Add("xLimit_" + IntToStr(i) + k + FloatToStr(points[i][0]));
            lines.Add("yLimit_" + IntToStr(i) + k + FloatToStr(points[i][1]));
            lines.Add("LimitOn_" + IntToStr(i) + k + "1");
        }
        ConfigIOT reader(&lines);
        frame->SetConfiguration(reader, " 0");
        ch->DrawLimitLine();
        ASSERT_EQ(ch->LimitLine->Count(), 6);
        ASSERT_TRUE(ch->DragTool->Active());
    }
    // The tool moves point a to (x, y) and reports it.
    void Drag(int a, double x, double y) {
        ch->LimitLine->SetXValue(a, x);
        ch->LimitLine->SetYValue(a, y);
        ch->OnLimitPointDrag(a);
    }
    int FocusedRow() const {
        TcxTreeListNode* node = frame->cxTreeList_Limits->FocusedNode();
        for (int i = 0; i < frame->RowCount(); ++i)
            if (frame->Table->RowNode(i) == node)
                return i;
        return -1;
    }

    FennicBandRig rig;
    FennicBandChannelT* ch = nullptr;
    TFrame_LimitFyxB* frame = nullptr;
};

struct DragCase {
    const char* name;
    int point;
    XY to;
    std::vector<XY> line;   // the line's points after the drag
    std::vector<XY> starts; // the rows' (x1, y1)
    std::vector<XY> ends;   // the rows' (x2, y2)
    int focused;
};

const DragCase kCases[] = {
    {"last point: the last section moves level, its end stays at 40000 Hz",
     5,
     {30000, 9},
     {{10, 5}, {20, 8}, {20, 8}, {100, 9}, {100, 9}, {40000, 9}},
     {{10, 5}, {20, 8}, {100, 9}},
     {{20, 8}, {100, 9}, {40000, 9}},
     2},
    {"start of a section: the end of the section before moves with it",
     2,
     {15, 6},
     {{10, 5}, {15, 6}, {15, 6}, {100, 3}, {100, 3}, {40000, 3}},
     {{10, 5}, {15, 6}, {100, 3}},
     {{15, 6}, {100, 3}, {40000, 3}},
     1},
    {"end before the last section: the last section stays level",
     3,
     {500, 4},
     {{10, 5}, {20, 8}, {20, 8}, {500, 4}, {500, 4}, {40000, 4}},
     {{10, 5}, {20, 8}, {500, 4}},
     {{20, 8}, {500, 4}, {40000, 4}},
     2},
    {"boundary dragged left of the previous one stops there",
     1,
     {5, 7},
     {{10, 5}, {10, 7}, {10, 7}, {100, 3}, {100, 3}, {40000, 3}},
     {{10, 5}, {10, 7}, {100, 3}},
     {{10, 7}, {100, 3}, {40000, 3}},
     1},
    {"boundary dragged right of the next one stops there",
     2,
     {900, 6},
     {{10, 5}, {100, 6}, {100, 6}, {100, 3}, {100, 3}, {40000, 3}},
     {{10, 5}, {100, 6}, {100, 3}},
     {{100, 6}, {100, 3}, {40000, 3}},
     1},
    {"first point below zero becomes 0 Hz / 0",
     0,
     {-5, -1},
     {{0, 0}, {20, 8}, {20, 8}, {100, 3}, {100, 3}, {40000, 3}},
     {{0, 0}, {20, 8}, {100, 3}},
     {{20, 8}, {100, 3}, {40000, 3}},
     0},
};

TEST_F(LimitDrag, TableFollowsTheDraggedLine) {
    for (int mode : {ModeFree, ModeAcoustic}) {
        for (const DragCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (mode == ModeFree ? " (free)" : " (acoustic)"));
            Prepare(mode);
            Drag(c.point, c.to.x, c.to.y);
            EXPECT_EQ(LinePoints(ch->LimitLine), c.line);
            EXPECT_EQ(RowStarts(frame), c.starts);
            EXPECT_EQ(RowEnds(frame), c.ends);
            EXPECT_EQ(FocusedRow(), c.focused);
            // Ending the edit redraws the line from the table: no jump back.
            ch->EndLimitEdit();
            EXPECT_EQ(LinePoints(ch->LimitLine), c.line);
        }
    }
}

// A click on the line starts editing only while the limits page is shown:
// markers on, drag tool on, the channel's limit page shown and the row of
// the clicked point focused. Starting to edit the table ends it.
TEST_F(LimitDrag, ClickStartsEditingOnTheLimitsPage) {
    Prepare(ModeFree);
    TForm_FennicBand* form = rig.form;
    ch->EndLimitEdit();
    ASSERT_NE(form->PageControl_Settings, nullptr);
    ASSERT_NE(form->TabSheet_Limits, nullptr);
    for (int i = 0; i < form->PageControl_Settings->PageCount(); ++i)
        if (form->PageControl_Settings->Pages(i) != form->TabSheet_Limits)
            form->PageControl_Settings->SetActivePage(form->PageControl_Settings->Pages(i));
    ASSERT_NE(form->PageControl_Settings->ActivePage(), form->TabSheet_Limits);
    ch->OnLimitLineClick(3);
    EXPECT_FALSE(ch->LimitLine->Pointer().Visible);
    EXPECT_FALSE(ch->DragTool->Active());

    form->PageControl_Settings->SetActivePage(form->TabSheet_Limits);
    ch->OnLimitLineClick(3);
    EXPECT_TRUE(ch->LimitLine->Pointer().Visible);
    EXPECT_TRUE(ch->DragTool->Active());
    EXPECT_EQ(form->PageControl_Limits->ActivePage(), ch->LimitPage);
    EXPECT_EQ(FocusedRow(), 2);
    // Selecting a point focuses its row; a point past the rows focuses none.
    ch->OnLimitPointSelect(0);
    EXPECT_EQ(FocusedRow(), 0);
    ch->OnLimitPointSelect(5);
    EXPECT_EQ(FocusedRow(), 0);

    // The user starts typing in the table: editing in the chart ends.
    frame->cxTreeList_Limits->SetFocusedColumn(frame->cxCol_Limits_y1);
    frame->cxTreeList_Limits->ShowEditor();
    EXPECT_FALSE(ch->DragTool->Active());
    EXPECT_FALSE(ch->LimitLine->Pointer().Visible);
    EXPECT_EQ(ch->LimitLine->Count(), 6);
}

} // namespace
