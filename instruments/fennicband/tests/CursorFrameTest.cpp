// The band cursor panels: switching a cursor on and off (and the difference
// panel with it), stepping band by band, the values they read from the
// channels, the channels' rows and unit, the settings keys, and the band a
// cursor stands on after the mode or the band width changed.
#include "FennicBandChannelSupport.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandRigSupport.h"
#include "SignalPagesSupport.h"

#include "Chart.h"
#include "LayoutCheck.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using fennicband_rig::FennicBandRig;

using fennicband_test::BandNear;

std::string Text(const UnicodeString& s) {
    return s.ToUtf8();
}

class CursorFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = rig.form;
        one = form->Frame_Cursor1;
        two = form->Frame_Cursor2;
        diff = form->Frame_CursorDiff;
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        ASSERT_NE(diff, nullptr);
    }
    // Free mode, third octaves: bands from 1 Hz to the rig input's corner.
    void FreeThirds() {
        rig.ChooseMode(ModeFree);
        rig.ChooseBandWidth(3);
        ASSERT_GT(form->MidFrequencies.size(), 31u);
    }
    // The cursor of `frame` switched on at hz (the user drags it there).
    void PlaceCursor(TFrame_CursorFyxB* frame, double hz) {
        if (!frame->IsOn())
            frame->GroupBoxClick(frame->GroupBox);
        TCursorTool* tool = frame->GetCursorData()->Tool;
        tool->SetXValue(hz);
        const int band = form->SnapCursor(static_cast<int>(frame->Tag));
        form->ChartTool_CursorChange(tool, 0, 0, tool->XValue(), 0.0, tool->Series, band);
    }
    // Channel 1's RMS bars hold `value` times the band number + 1 (fresh).
    void FillBars(FennicBandChannelT* ch, double value) {
        for (int i = 0; i < ch->RMSSeries->Count(); ++i)
            ch->RMSSeries->SetYValue(i, value * (i + 1));
        ch->RMSFresh = true;
    }

    FennicBandRig rig;
    TForm_FennicBand* form = nullptr;
    TFrame_CursorFyxB* one = nullptr;
    TFrame_CursorFyxB* two = nullptr;
    TFrame_CursorFyxB* diff = nullptr;
};

TEST_F(CursorFrameTest, NewWindowHasThreeIdlePanels) {
    const TFrame_CursorFyxB* frames[3] = {one, two, diff};
    const char* names[3] = {"Frame_Cursor1", "Frame_Cursor2", "Frame_CursorDiff"};
    const char* captions[3] = {"      Cursor 1", "      Cursor 2", "Cursor 2 - Cursor 1"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TFrame_CursorFyxB* f = frames[k];
        EXPECT_EQ(Text(f->Name()), names[k]);
        EXPECT_EQ(f->Tag, k);
        EXPECT_EQ(Text(f->GroupBox->Caption()), captions[k]);
        EXPECT_FALSE(f->IsOn());
        EXPECT_FALSE(f->VrSpinner->Visible());
        EXPECT_EQ(form->Cursors[static_cast<std::size_t>(k)].Frame, f);
        EXPECT_EQ(form->Cursors[static_cast<std::size_t>(k)].Active, f->CheckBox_Active);
        EXPECT_EQ(f->GetCursorData(), form->GetCursorData(k));
        EXPECT_EQ(Text(f->Label_fval->Caption()), "--");
        EXPECT_EQ(f->Label_f->Font().Color, clGray);
        // One channel in use: only its row shows.
        EXPECT_TRUE(f->Label_K[0]->Visible());
        for (int row = 1; row < 4; ++row)
            EXPECT_FALSE(f->Label_K[static_cast<std::size_t>(row)]->Visible()) << row;
    }
    EXPECT_TRUE(one->Visible());
    EXPECT_FALSE(diff->Visible());
    EXPECT_FALSE(diff->CheckBox_Active->Visible());
    // Each panel heads in its cursor's colour.
    EXPECT_EQ(one->GroupBox->Font().Color, static_cast<TColor>(0x808000));
    EXPECT_EQ(two->GroupBox->Font().Color, static_cast<TColor>(0xFF00FE));
    EXPECT_EQ(two->VrSpinner->ArrowColor, static_cast<TColor>(0xFF00FE));
    EXPECT_FALSE(form->ChartTool_Cursor1->Active());
}

// A click on a panel switches its cursor; the difference panel shows exactly
// while both are on; switching off gives the idle look.
TEST_F(CursorFrameTest, SwitchingCursorsAndTheDifferencePanel) {
    FreeThirds();
    form->ChartTool_Cursor1->SetXValue(33.0);
    one->GroupBoxClick(one->GroupBox);
    ASSERT_TRUE(one->IsOn());
    EXPECT_TRUE(form->ChartTool_Cursor1->Active());
    EXPECT_TRUE(one->VrSpinner->Visible());
    // Snapped to the 31.5 Hz band.
    EXPECT_EQ(form->Cursors[0].BandIndex, BandNear(form, 31.6));
    EXPECT_EQ(Text(one->Label_fval->Caption()), "31.5 (31.623) Hz");
    EXPECT_EQ(one->Label_f->Font().Color, clBlack);
    EXPECT_EQ(one->Label_K[0]->Font().Color, rig.Channel(0)->Color);
    EXPECT_FALSE(diff->Visible());

    PlaceCursor(two, 1000.0);
    EXPECT_TRUE(diff->IsOn());
    EXPECT_TRUE(diff->Visible());
    EXPECT_EQ(Text(diff->Label_fval->Caption()), "968.5 (968.377) Hz");
    // The difference panel is switched by the cursors only.
    diff->GroupBoxClick(diff->GroupBox);
    EXPECT_TRUE(diff->IsOn());

    one->GroupBoxClick(one->GroupBox);
    EXPECT_FALSE(one->IsOn());
    EXPECT_FALSE(form->ChartTool_Cursor1->Active());
    EXPECT_FALSE(one->VrSpinner->Visible());
    EXPECT_FALSE(diff->IsOn());
    EXPECT_FALSE(diff->Visible());
    EXPECT_EQ(Text(one->Label_fval->Caption()), "--");
    EXPECT_EQ(one->Label_f->Font().Color, clGray);
    EXPECT_EQ(Text(one->Label_rmsK[0]->Caption()), "--");
    EXPECT_EQ(one->Label_K[0]->Font().Color, clGray);
}

// With four channels in use and both cursors on, at the lowest and the
// highest band, every text of the three panels shows whole: the bands'
// frequencies, the unit, each channel's values and the differences.
TEST_F(CursorFrameTest, PanelsShowTheirTextsWholeSideBySide) {
    FreeThirds();
    for (int i = 1; i < 4; ++i)
        rig.AddChannel();
    ASSERT_EQ(form->NumChannels, 4);
    for (int i = 0; i < 4; ++i)
        FillBars(rig.Channel(i), 1234.5678);
    PlaceCursor(one, form->MidFrequencies.front());
    PlaceCursor(two, form->MidFrequencies.back());
    ASSERT_TRUE(diff->Visible());
    // A cursor moved opens the cursor page.
    ASSERT_TRUE(form->Expanded);
    ASSERT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Cursor);
    for (const layout_check::LayoutFindingT& f : layout_check::LayoutFindings(form))
        if (f.key.find("TabSheet_Cursor") != std::string::npos)
            ADD_FAILURE() << f.key << ": " << f.detail;
    // Not empty: the panels show what the channels hold.
    EXPECT_NE(Text(two->Label_rmsK[3]->Caption()), "--");
}

// Down steps to the next higher band, up to the next lower one; nothing
// beyond either end, and nothing while there are no bands.
TEST_F(CursorFrameTest, SteppingBandByBand) {
    FreeThirds();
    const int last = static_cast<int>(form->MidFrequencies.size()) - 1;
    struct Case {
        const char* name;
        int from;
        bool down;
        int to;
    } cases[] = {
        {"down", 10, true, 11},
        {"up", 10, false, 9},
        {"down at the top", last, true, last},
        {"up at the bottom", 0, false, 0},
        {"down to the top", last - 1, true, last},
    };
    PlaceCursor(one, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCursor(one, form->MidFrequencies[static_cast<std::size_t>(c.from)]);
        ASSERT_EQ(form->Cursors[0].BandIndex, c.from);
        if (c.down)
            one->VrSpinner->ClickDown();
        else
            one->VrSpinner->ClickUp();
        const auto to = static_cast<std::size_t>(c.to);
        EXPECT_EQ(form->Cursors[0].BandIndex, c.to);
        EXPECT_EQ(form->ChartTool_Cursor1->XValue(), form->MidFrequencies[to]);
        EXPECT_EQ(form->Cursors[0].Frequency, form->MidFrequencies[to]);
        EXPECT_EQ(Text(one->Label_fval->Caption()),
                  Text(FloatToStr(form->NominalFrequencies[to]) + " (" +
                       FloatToStrF(form->MidFrequencies[to], ffFixed, 10, 3) + ") Hz"));
    }
    // A band range that gives no bands: the spinner does nothing.
    form->BandRange[ModeFree] = {50000.0, 60000.0};
    form->SetupBands();
    ASSERT_TRUE(form->MidFrequencies.empty());
    form->Cursors[0].BandIndex = 0;
    const double x = form->ChartTool_Cursor1->XValue();
    one->VrSpinnerDownClick(nullptr);
    one->VrSpinnerUpClick(nullptr);
    EXPECT_EQ(form->Cursors[0].BandIndex, 0);
    EXPECT_EQ(form->ChartTool_Cursor1->XValue(), x);
}

// RMS and peak values of the cursor's band in the window's value format,
// the difference of the two cursors, "--" without values, and the row text
// of the pictures.
TEST_F(CursorFrameTest, ValuesAtTheCursorsAndTheirDifference) {
    FreeThirds();
    FennicBandChannelT* ch = rig.Channel(0);
    PlaceCursor(one, 100.0);
    PlaceCursor(two, 1000.0);
    // No values arrived yet.
    EXPECT_EQ(Text(one->Label_rmsK[0]->Caption()), "--");
    EXPECT_EQ(Text(one->Label_peakK[0]->Caption()), "--");

    FillBars(ch, 0.25);
    form->KeepCursorsVisible();
    const int k1 = BandNear(form, 100.0);
    const int k2 = BandNear(form, 1000.0);
    EXPECT_EQ(Text(one->Label_rmsK[0]->Caption()),
              Text(TForm_FennicBand::FormatValue(0.25 * (k1 + 1))));
    EXPECT_EQ(Text(two->Label_rmsK[0]->Caption()),
              Text(TForm_FennicBand::FormatValue(0.25 * (k2 + 1))));
    EXPECT_EQ(Text(diff->Label_rmsK[0]->Caption()),
              Text(TForm_FennicBand::FormatValue(0.25 * (k2 - k1))));
    EXPECT_EQ(Text(one->GetRowText(0)), Text(one->Label_K[0]->Caption()) + " " +
                                            Text(TForm_FennicBand::FormatValue(0.25 * (k1 + 1))) +
                                            " / " + Text(one->Label_peakK[0]->Caption()));
    EXPECT_EQ(Text(one->GetRowText(7)), "");

    // Large values by the window's format; a stepped cursor updates the
    // difference too.
    ch->RMSSeries->SetYValue(k1 + 1, 123456789.0);
    one->VrSpinner->ClickDown();
    EXPECT_EQ(Text(one->Label_rmsK[0]->Caption()), ">9999999");
    EXPECT_EQ(Text(diff->Label_rmsK[0]->Caption()),
              Text(TForm_FennicBand::FormatValue(0.25 * (k2 + 1) - 123456789.0)));

    // Peak values show only while the channel has them.
    for (int i = 0; i < ch->PeakSeries->Count(); ++i)
        ch->PeakSeries->SetYValue(i, 7.0);
    ch->PeakFresh = true;
    form->KeepCursorsVisible();
    if (ch->HasPeakData()) {
        EXPECT_EQ(Text(one->Label_peakK[0]->Caption()), "7.000");
        EXPECT_EQ(Text(diff->Label_peakK[0]->Caption()), "0.000");
        EXPECT_EQ(one->Label_peakK[0]->Color(), ch->PeakColor);
    } else {
        EXPECT_EQ(Text(one->Label_peakK[0]->Caption()), "--");
        EXPECT_EQ(one->Label_peakK[0]->Font().Color, clGray);
    }
    // Cleared data clears the channel's rows.
    ch->ClearData();
    EXPECT_EQ(Text(one->Label_rmsK[0]->Caption()), "--");
    EXPECT_EQ(Text(two->Label_rmsK[0]->Caption()), "--");
}

// Channels added and removed show and hide their rows; the first channel's
// unit heads the values.
TEST_F(CursorFrameTest, ChannelRowsAndUnit) {
    rig.AddChannel();
    rig.AddChannel();
    for (const TFrame_CursorFyxB* f : {one, two, diff}) {
        EXPECT_TRUE(f->Label_K[2]->Visible());
        EXPECT_TRUE(f->Label_rmsK[2]->Visible());
        EXPECT_FALSE(f->Label_K[3]->Visible());
    }
    one->GroupBoxClick(one->GroupBox);
    EXPECT_EQ(one->Label_K[2]->Font().Color, rig.Channel(2)->Color);
    rig.RemoveChannel();
    for (const TFrame_CursorFyxB* f : {one, two, diff}) {
        EXPECT_FALSE(f->Label_K[2]->Visible());
        EXPECT_FALSE(f->Label_peakK[2]->Visible());
    }
    rig.Channel(1)->SetUnitText("g");
    EXPECT_NE(Text(one->Label_Unit->Caption()), "g");
    rig.Channel(0)->SetUnitText("mm/s");
    for (const TFrame_CursorFyxB* f : {one, two, diff})
        EXPECT_EQ(Text(f->Label_Unit->Caption()), "mm/s");
}

// The acoustic pages show levels: the panels head them with "dB".
TEST(CursorFrameUnit, AcousticModeShowsDecibel) {
    FennicBandRig rig(signal_pages::Fast(true));
    rig.Channel(0)->SetUnitText("mm/s");
    rig.ChooseMode(ModeAcoustic);
    for (const TFrame_CursorFyxB* f :
         {rig.form->Frame_Cursor1, rig.form->Frame_Cursor2, rig.form->Frame_CursorDiff})
        EXPECT_EQ(Text(f->Label_Unit->Caption()), "dB");
}

// "CursorOn n" and "Cursor_f n" for cursors 1 and 2; reading them switches
// the cursors and puts them on the stored band.
TEST_F(CursorFrameTest, SettingsKeys) {
    FreeThirds();
    PlaceCursor(two, 500.0);
    form->PageControl_Settings->SetActivePage(form->TabSheet_Display);
    const double f2 = form->MidFrequencies[static_cast<std::size_t>(BandNear(form, 500.0))];
    TStringList lines;
    one->WriteConfig(&lines);
    two->WriteConfig(&lines);
    diff->WriteConfig(&lines);
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(Text(lines[0]), "CursorOn 0=0");
    EXPECT_EQ(Text(lines[1]).rfind("Cursor_f 0=", 0), 0u);
    EXPECT_EQ(Text(lines[2]), "CursorOn 1=1");
    EXPECT_EQ(Text(lines[3]), "Cursor_f 1=" + Text(FloatToStr(f2)));

    // The whole window round trip: cursor 2 on at its band.
    FennicBandRig copy;
    TStringList all = rig.Written();
    copy.Apply(all, 1);
    TForm_FennicBand* other = copy.form;
    EXPECT_FALSE(other->Frame_Cursor1->IsOn());
    EXPECT_TRUE(other->Frame_Cursor2->IsOn());
    EXPECT_TRUE(other->ChartTool_Cursor2->Active());
    EXPECT_EQ(other->Cursors[1].BandIndex, BandNear(other, 500.0));
    EXPECT_EQ(other->ChartTool_Cursor2->XValue(), f2);
    EXPECT_EQ(Text(other->Frame_Cursor2->Label_fval->Caption()), Text(two->Label_fval->Caption()));
    // Restoring opens no page.
    EXPECT_EQ(other->PageControl_Settings->ActivePage(), other->TabSheet_Display);

    // Missing keys keep the state; a position no axis shows is not taken.
    for (const char* bad : {"Cursor_f 1=nan", "Cursor_f 1=0", "Cursor_f 1=-5", "CursorOn 1=x"}) {
        SCOPED_TRACE(bad);
        TStringList in;
        in.Add(bad);
        ConfigIOT reader(&in);
        other->Frame_Cursor2->ReadConfig(reader);
        EXPECT_TRUE(other->Frame_Cursor2->IsOn());
        EXPECT_EQ(other->ChartTool_Cursor2->XValue(), f2);
    }
    // Switching off through the settings.
    TStringList off;
    off.Add("CursorOn 1=0");
    ConfigIOT reader(&off);
    other->Frame_Cursor2->ReadConfig(reader);
    EXPECT_FALSE(other->Frame_Cursor2->IsOn());
    EXPECT_FALSE(other->ChartTool_Cursor2->Active());
}

// A cursor in use stays on the band nearest its place when the band width
// or the mode changes, and its panel shows the new band.
TEST_F(CursorFrameTest, CursorsSnapWhenBandsChange) {
    FreeThirds();
    PlaceCursor(one, 1250.0);
    ASSERT_EQ(Text(one->Label_fval->Caption()), "1250 (1258.925) Hz");
    rig.ChooseBandWidth(1);
    EXPECT_EQ(form->Cursors[0].BandIndex, BandNear(form, 1000.0));
    EXPECT_EQ(form->ChartTool_Cursor1->XValue(),
              form->MidFrequencies[static_cast<std::size_t>(BandNear(form, 1000.0))]);
    EXPECT_EQ(Text(one->Label_fval->Caption()), "1000 (1000.000) Hz");
    rig.ChooseBandWidth(6);
    EXPECT_EQ(form->Cursors[0].BandIndex, BandNear(form, 1000.0));

    // The vibration modes show 1 to 100 Hz in third octaves: the cursor
    // comes back into view and stands on a band of the new set.
    rig.ChooseMode(ModeVC);
    ASSERT_EQ(form->MidFrequencies.size(), 21u);
    const int k = form->Cursors[0].BandIndex;
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 21);
    const double x = form->ChartTool_Cursor1->XValue();
    EXPECT_GE(x, form->FrequencyAxis->Minimum() * 0.999);
    EXPECT_LE(x, form->FrequencyAxis->Maximum() * 1.001);
    EXPECT_EQ(Text(one->Label_fval->Caption()),
              Text(form->Cursors[0].NominalText + " (" + form->Cursors[0].ExactText + ") Hz"));
}

} // namespace
