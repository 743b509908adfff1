// Construction steps of the recorder window after its channels: cursors, the
// page of the recorder's event reporters, the storage frame and the initial
// look; and the storage action that hands the stored file to the reporters.
#include "RivloForm.h"

#include "ChartCursor.h"
#include "FrameOutputRvl.h"
#include "RivloFrames.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

using rivlo::T;

// Event reporter kinds the recorder accepts: e-mail, on-screen light, FS20
// socket, digital output module. The panels offer them by edition.
constexpr int kOutputKinds[4] = {1, 2, 3, 4};

} // namespace

void TForm_Rivlo::InitCursors() {
    struct Parts {
        TCheckBox* box;
        TCursorTool* tool;
        TColor pen;
        TLabel* label;
        TGroupBox* group;
        TVrSpinner* spinner;
    };
    const Parts parts[2] = {
        {CheckBox_Cursor1_Active, ChartTool_Cursor1, clTeal, Label_t1, GroupBox_Cursor1,
         VrSpinner_Cursor1},
        {CheckBox_Cursor2_Active, ChartTool_Cursor2, clFuchsia, Label_t2, GroupBox_Cursor2,
         VrSpinner_Cursor2},
    };
    for (int c = 0; c < 2; ++c) {
        const Parts& p = parts[c];
        p.box->SetChecked(false);
        p.tool->SetActive(false);
        p.tool->Series = Series[0];
        p.tool->Pen.Color = p.pen;
        Cursors[c] = std::make_unique<ChartCursorT>(p.tool, p.label, p.box, p.group, p.spinner);
        Cursors[c]->ScreenPos = 0;
        Cursors[c]->SetXValue(0.0);
    }
    GroupBox_CursorDiff->SetVisible(false);
}

void TForm_Rivlo::CreateOutputPage() {
    for (int kind : kOutputKinds)
        if (std::find(SupportedOutputKinds.begin(), SupportedOutputKinds.end(), kind) ==
            SupportedOutputKinds.end())
            SupportedOutputKinds.push_back(kind);

    OutputPageColor = static_cast<TColor>(0);
    OutputPage = PageControl_Output->AppendPage(&OutputPageColor, false, false);
    OutputPage->SetCaption(T("G"));

    Frame_Output = new TFrameOutput_Rvl(this);
    Frame_Output->SetParent(OutputPage);
    Frame_Output->SetName("Frame_Output");
    Frame_Output->SetAlign(alClient);
    BindReporterPanel(*Frame_Output, nullptr);
    Frame_Output->InitTree();
}

void TForm_Rivlo::CreateExportFrame() {
    ExportFrame = new TFrame_ExportRvl(this);
    ExportFrame->SetParent(TabSheet_DataTransfer);
    ExportFrame->SetName("Frame_Export");
    ExportFrame->SetAlign(alClient);
    ExportFrame->Init();
}

void TForm_Rivlo::InitDefaults() {
    SetWidth(512);
    Panel_NumChannels->SetCaption(IntToStr(NumChannels) + " " + T("Kanal"));

    ComboBox_YDiff->SetItemIndex(0);
    ComboBox_YDiffChange(ComboBox_YDiff);
    ComboBox_tDiff->SetItemIndex(1);
    ComboBox_tDiffChange(ComboBox_tDiff);

    YScaleButtons = {SpeedButton_ZoomMax, SpeedButton_ZoomOneScale, SpeedButton_SplitZoomMax,
                     SpeedButton_SplitZoomOneScale};
    YScaleButtonIndex = 0;
    BitBtn_Copy->SetEnabled(false);
    ShowStopped();

    // A toggle of its own: alone in its group, it may come up again.
    if (SpeedButton_AutoScroll->GroupIndex() == 0) {
        SpeedButton_AutoScroll->SetGroupIndex(3);
        SpeedButton_AutoScroll->SetAllowAllUp(true);
    }
    SpeedButton_AutoScroll->SetDown(true);
    SpeedButton_AutoScrollClick(SpeedButton_AutoScroll);
    TimerPanel1->SetPreString(T("Einschwingen:"));

    PageControl_Settings->SetActivePage(TabSheet_Signal);
    for (TPageControl* pages : {static_cast<TPageControl*>(PageControl_Signal),
                                static_cast<TPageControl*>(PageControl_Alarm),
                                static_cast<TPageControl*>(PageControl_Output)})
        if (pages->PageCount() > 0)
            pages->SetActivePageIndex(0);

    // Starts folded: mark expanded, then compress.
    Expanded = true;
    CompressView();
    SetHeight(Constraints.MinHeight);
}
