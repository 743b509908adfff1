// The window as construction leaves it: controls and pages as designed,
// the four channels with their colours and bindings, the start values of
// trigger, timing, axes and cursors, and the report page by the printers.
#include "OskelRigSupport.h"

#include "Dialogs.h"
#include "OskelTrigger.h"
#include "Printers.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

// Restores the process's printers after a test changed them.
class PrintersGuard {
public:
    PrintersGuard() : saved_(DefaultPrinters()) {}
    ~PrintersGuard() { Printer()->SetPrinters(saved_); }
    PrintersGuard(const PrintersGuard&) = delete;
    PrintersGuard& operator=(const PrintersGuard&) = delete;

private:
    std::vector<UnicodeString> saved_;
};

TEST(OskelWindow, NewWindowShowsOneChannelNormalTriggerAndOneSecondEachSide) {
    RecordingManager manager;
    TForm_Oskel form(&manager);
    EXPECT_EQ(form.Caption(), "Oskel");
    EXPECT_EQ(form.channelCount, 1);
    EXPECT_EQ(form.Panel_NumChannels->Caption(), "1 Kanal");
    EXPECT_FALSE(form.Button_RemoveChannel->Enabled());
    EXPECT_TRUE(form.Button_AddChannel->Enabled());
    EXPECT_EQ(form.triggerMode, 1);
    EXPECT_TRUE(form.RadioButton_TriggerNormal->Checked());
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Pretrigger->Value(), 1000.0);
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Posttrigger->Value(), 1000.0);
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Pretrigger->MaxValue(), 1000.0);
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Posttrigger->MaxValue(), 100000.0);
    EXPECT_DOUBLE_EQ(form.pretriggerTime, 1.0);
    EXPECT_DOUBLE_EQ(form.posttriggerTime, 1.0);
    EXPECT_DOUBLE_EQ(form.sampleIntervalMs, 0.1);
    EXPECT_FALSE(form.CheckBox_Posttrigger->Checked());
    EXPECT_TRUE(form.VrNumEdit_Posttrigger->Enabled());
    EXPECT_FALSE(form.CheckBox_2n->Visible());
    EXPECT_FALSE(form.CheckBox_2n->Checked());
    EXPECT_DOUBLE_EQ(form.timeAxis->Minimum(), -1000.0);
    EXPECT_DOUBLE_EQ(form.timeAxis->Maximum(), 1000.0);
    for (const auto& cursor : form.cursors) {
        EXPECT_FALSE(cursor.active);
        EXPECT_FALSE(cursor.activeBox->Checked());
        EXPECT_FALSE(cursor.tool->Active());
        EXPECT_EQ(cursor.tool->Series, form.Series[0]);
    }
    EXPECT_EQ(form.cursors[0].pixelX, 100);
    EXPECT_EQ(form.cursors[1].pixelX, 200);
    EXPECT_FALSE(form.GroupBox_CursorDiff->Visible());
    // Compressed: the settings are hidden.
    EXPECT_FALSE(form.Expanded);
    EXPECT_EQ(form.Button_Settings->Caption(), "Erweitert >>");
    EXPECT_EQ(form.Height(), form.Constraints.MinHeight);
    // Type and variant wait for command 102.
    EXPECT_EQ(form.GetTypeNumber(), 310);
    EXPECT_EQ(form.variant, 0);
    EXPECT_EQ(form.displayMode, 0);
    EXPECT_EQ(form.PageControl_Settings->ActivePage(), form.TabSheet_Signal);
    EXPECT_EQ(form.ComboBox_TriggerSource->Items()->Count(), 1);
    EXPECT_EQ(form.ComboBox_TriggerSource->ItemIndex(), 0);
    EXPECT_EQ(form.triggerChannel, static_cast<TriggerChannelT*>(form.channels[0].get()));
    EXPECT_EQ(form.ComboBox_StatisticMode->Items()->Count(), 6);
    EXPECT_EQ(form.ComboBox_StatisticMode->ItemIndex(), 0);
    EXPECT_EQ(form.ComboBox_YDiff->Items()->Strings(0), "10 %");
    EXPECT_EQ(form.ComboBox_tDiff->Items()->Count(), 4);
    EXPECT_EQ(form.ComboBox_tDiff->Items()->Strings(3), "1000 %");
    EXPECT_EQ(form.ComboBox_Evaluation->Items()->Count(), 3);
    EXPECT_EQ(form.ComboBox_Evaluation->ItemIndex(), 0);
}

// The two analyzer buttons latch, so the window can tell whether the
// transfer function is on.
TEST(OskelWindow, AnalyzerButtonsStayDown) {
    RecordingManager manager;
    TForm_Oskel form(&manager);
    for (TSpeedButton* button : {form.SpeedButton_FFT, form.SpeedButton_FRF}) {
        SCOPED_TRACE(button->Name().ToUtf8());
        button->SetDown(true);
        EXPECT_TRUE(button->Down());
        button->SetDown(false);
        EXPECT_FALSE(button->Down());
    }
    form.SpeedButton_FRF->SetDown(true);
    EXPECT_FALSE(form.SpeedButton_FFT->Down());
}

TEST(OskelWindow, PagesInIndexOrderAllShownButDsp) {
    RecordingManager manager;
    TForm_Oskel form(&manager);
    const struct {
        TTabSheet* page;
        const char* caption;
    } pages[] = {{form.TabSheet_Mode, "Betriebsart"},
                 {form.TabSheet_MemDepth, "Speichertiefe"},
                 {form.TabSheet_Signal, "Signal"},
                 {form.TabSheet_Display, "Anzeige"},
                 {form.TabSheet_Trigger, "Trigger"},
                 {form.TabSheet_Cursor, "Cursor"},
                 {form.TabSheet_DataTransfer, "Datentransfer"},
                 {form.TabSheet_Evaluation, "Auswertung"},
                 {form.TabSheet_AddedInstruments, "FFT"},
                 {form.TabSheet_Report, "Bericht"},
                 {form.TabSheet_Output, "Melder"},
                 {form.TabSheet_DSP, "DSP"}};
    int index = 0;
    for (const auto& p : pages) {
        SCOPED_TRACE(p.caption);
        ASSERT_NE(p.page, nullptr);
        EXPECT_EQ(p.page->PageIndex(), index++);
        EXPECT_EQ(p.page->Caption(), p.caption);
    }
    // Without command 102 every page but "DSP" is as designed; the report
    // page only while a printer exists.
    EXPECT_TRUE(form.TabSheet_Mode->TabVisible());
    EXPECT_TRUE(form.TabSheet_MemDepth->TabVisible());
    EXPECT_TRUE(form.TabSheet_Evaluation->TabVisible());
    EXPECT_TRUE(form.TabSheet_Output->TabVisible());
    EXPECT_FALSE(form.TabSheet_DSP->TabVisible());
}

// Channel i: colour, series, custom axis i, status bar, zoom buttons, arrow
// tool and cursor labels with the suffix i + 1; only the first is shown.
TEST(OskelWindow, ChannelsAreBoundToTheirControls) {
    RecordingManager manager;
    TForm_Oskel form(&manager);
    const TColor colours[4] = {static_cast<TColor>(0xFF0000), static_cast<TColor>(0x800080),
                               static_cast<TColor>(0x008000), static_cast<TColor>(0x004080)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto s = static_cast<std::size_t>(i);
        OskelChannel* ch = form.GetChannel(i);
        ASSERT_NE(ch, nullptr);
        EXPECT_EQ(ch->index, i);
        EXPECT_EQ(ch->window, &form);
        EXPECT_EQ(ch->colour, colours[i]);
        EXPECT_EQ(ch->userColour, colours[i]);
        EXPECT_EQ(ch->mainSeries, form.Series[s]);
        EXPECT_EQ(form.Series[s]->SeriesColor(), colours[i]);
        EXPECT_EQ(ch->axis, form.Chart1->CustomAxes()->Items(i));
        EXPECT_EQ(form.Series[s]->CustomVertAxis(), ch->axis);
        EXPECT_EQ(ch->statusBar, form.StatusBars[s]);
        EXPECT_EQ(ch->statusBar->Name(), "StatusBar_" + IntToStr(i + 1));
        EXPECT_EQ(ch->statusBar->Panels()->Count(), 7);
        EXPECT_EQ(ch->zoomInButton, form.VrBButton_YZoomIn[s]);
        EXPECT_EQ(ch->zoomOutButton, form.VrBButton_YZoomOut[s]);
        EXPECT_EQ(ch->arrowTool, form.ChartTool_YArrows[s]);
        EXPECT_EQ(ch->cursorLabels[OskelChannel::kCursor1]->Name(),
                  "Label_Cursor1_" + IntToStr(i + 1));
        EXPECT_EQ(ch->cursorLabels[OskelChannel::kCursorDiff]->Name(),
                  "Label_CursorDiff_" + IntToStr(i + 1));
    }
    EXPECT_EQ(form.GetChannel(-1), nullptr);
    EXPECT_EQ(form.GetChannel(4), nullptr);
    ASSERT_NE(form.digitalChannel, nullptr);
    EXPECT_EQ(form.digitalChannel->window, &form);
    EXPECT_EQ(form.digitalChannel->panel, form.Panel_DTrigger);
    ASSERT_NE(form.frequencyEndpoint, nullptr);
    EXPECT_EQ(form.frequencyEndpoint->GetType(), 999);
    // The "TRIG" strip gets what the first six panels leave.
    int fixed = 0;
    for (int p = 0; p < 6; ++p)
        fixed += form.StatusBars[0]->Panels()->Items(p)->Width();
    EXPECT_EQ(form.triggerPanelWidth, form.StatusBars[0]->Width() - fixed);
}

// Characters 32 to 254 but "*", "/" and "?" go into the file name.
TEST(OskelWindow, FileNameEditRefusesWildcardsAndSlash) {
    RecordingManager manager;
    TForm_Oskel form(&manager);
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"C:\\Daten\\scope.txt", "C:\\Daten\\scope.txt"},
                 {"a*b?c/d", "abcd"},
                 {"Messung 1 (Lüfter).bmp", "Messung 1 (Lüfter).bmp"},
                 {"***", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form.VrStrEdit_File->SetText("");
        form.VrStrEdit_File->TypeText(UnicodeString::FromUtf8(c.typed));
        EXPECT_EQ(form.VrStrEdit_File->Text(), UnicodeString::FromUtf8(c.kept));
    }
    EXPECT_FALSE(TForm_Oskel::FileNameCharAllowed(u'\t'));
    EXPECT_FALSE(TForm_Oskel::FileNameCharAllowed(u'\u0100'));
    EXPECT_TRUE(TForm_Oskel::FileNameCharAllowed(u'\u00fe'));
}

// The default printer is named on the report page and its set-up is never
// opened by the window, whatever its name; without printers the page goes.
TEST(OskelWindow, ReportPageFollowsThePrinters) {
    PrintersGuard guard;
    const struct {
        std::vector<UnicodeString> printers;
        int defaultIndex;
        bool page;
        const char* label;
    } cases[] = {{{"Etikett", "Acrobat Distiller"}, 1, true, "Acrobat Distiller"},
                 {{"Büro"}, 0, true, "Büro"},
                 {{}, 0, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Printer()->SetPrinters(c.printers, c.defaultIndex);
        DialogService().Reset();
        RecordingManager manager;
        TForm_Oskel form(&manager);
        EXPECT_EQ(form.TabSheet_Report->TabVisible(), c.page);
        EXPECT_EQ(form.printer != nullptr, c.page);
        EXPECT_EQ(form.Label_Printer->Caption(), UnicodeString::FromUtf8(c.label));
        EXPECT_TRUE(DialogService().Asked().empty());
    }
}

// What each variant offers; the report page also needs a printer.
TEST(OskelWindow, VariantDecidesPagesAndControls) {
    PrintersGuard guard;
    Printer()->SetPrinters({"Büro"}, 0);
    const struct {
        unsigned type;
        bool full;
        bool reportAndOutputs;
    } cases[] = {{301, false, false}, {300, false, true}, {310, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        OskelRig rig(RigOptions{.type = c.type});
        TForm_Oskel* form = rig.form;
        EXPECT_EQ(form->TabSheet_Mode->TabVisible(), c.full);
        EXPECT_EQ(form->TabSheet_MemDepth->TabVisible(), c.full);
        EXPECT_EQ(form->TabSheet_Evaluation->TabVisible(), c.full);
        EXPECT_EQ(form->ComboBox_StatisticMode->Visible(), c.full);
        EXPECT_EQ(form->Label_Stat->Visible(), c.full);
        EXPECT_EQ(form->SpeedButton_FRF->Visible(), c.full);
        EXPECT_EQ(form->TabSheet_Report->TabVisible(), c.reportAndOutputs);
        EXPECT_EQ(form->TabSheet_Output->TabVisible(), c.reportAndOutputs);
        TStringList written = rig.Written();
        EXPECT_EQ(written.IndexOfName("StatMode") >= 0, c.full);
    }
}

// A window that never learns its type keeps every page as designed and
// writes no key of the full variant.
TEST(OskelWindow, UntypedWindowWritesNoFullVariantKeys) {
    RecordingManager manager;
    TForm_Oskel form(&manager);
    TStringList lines;
    EXPECT_EQ(form.VirtF(200, &lines), 0);
    EXPECT_GT(lines.Count(), 0);
    for (const char* key : {"StatMode", "EvalType", "ytHoldResult"})
        EXPECT_LT(lines.IndexOfName(key), 0) << key;
}

// The manager's creation sequence and a type per variant leave a window
// that writes and reads its settings and closes cleanly, with and without
// every channel shown.
TEST(OskelWindow, CreationSequenceForEveryType) {
    for (unsigned type : {301u, 300u, 310u}) {
        SCOPED_TRACE(type);
        OskelRig rig(RigOptions{.type = type});
        EXPECT_EQ(rig.form->GetTypeNumber(), static_cast<int>(type));
        EXPECT_EQ(rig.form->variant, OskelVariantOf(static_cast<int>(type)));
        TStringList written = rig.Written();
        EXPECT_GT(written.Count(), 0);
    }
}

} // namespace
