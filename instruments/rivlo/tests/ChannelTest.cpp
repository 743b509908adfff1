// The recorder's analog channel as the window creates and drives it: set-up
// and the shown/hidden look, start and stop, cursor labels, axis button
// placement, colours, input notifications and the settings lines.
#include "RivloRigSupport.h"

#include "ChartCursor.h"
#include "ColorTabPageControl.h"
#include "FrameOutputRvl.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

namespace {

// UTF-8 strings let the expectations compare against plain literals and print readable text when
// they fail.
std::string Text(const UnicodeString& s) { return s.ToUtf8(); }

// Copies the list in its own order, so positions returned by Find can be compared to check which
// key was written before which.
std::vector<std::string> LinesOf(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(Text(list[i]));
    return out;
}

// Position of the first line starting with key; -1 when none.
int Find(const std::vector<std::string>& lines, const std::string& key) {
    // Searching backwards from position 0 can only match at position 0, so this is a prefix test.
    // The callers put the '=' into the key, which keeps "YMin 1=" from also matching a key such as
    // "YMin 10=".
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(key, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

// Reads one section of the channel's status bar. The tests pass the kPanel constants of
// RivloChannelT as the index.
std::string Panel(RivloChannelT* c, int panel) {
    return Text(c->StatusBar->Panels()->Items(panel)->Text());
}

} // namespace

// Runs over all four channels of a rig built with default options. Pointers are checked with
// ASSERT before they are used, so a missing element ends the test with a message instead of a
// crash.
TEST(ChannelSetUp, EachChannelOwnsItsColouredElementsAndStartsHiddenButTheFirst) {
    RivloRig rig;
    // Channel numbers start at 1 and this table at 0, so channel n finds its colour at n - 1; the
    // same shift applies to form->Series.
    const TColor colours[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(16512)};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        RivloChannelT* c = rig.Channel(n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Color, colours[n - 1]);
        // Compared by address: the channel draws through the form's own series object, not through
        // a second one of the same look.
        EXPECT_EQ(c->Series, rig.form->Series[n - 1]);
        EXPECT_EQ(c->Series->SeriesColor(), colours[n - 1]);
        ASSERT_NE(c->Axis, nullptr);
        EXPECT_EQ(c->Series->GetVertAxis(), c->Axis);
        ASSERT_NE(c->ValueLabel, nullptr);
        // Axis and label in the channel colour before any settings were read.
        EXPECT_EQ(c->Axis->AxisPen.Color, colours[n - 1]);
        EXPECT_EQ(c->Axis->LabelsFont().Color, colours[n - 1]);
        EXPECT_EQ(c->ValueLabel->Font.Color, colours[n - 1]);
        ASSERT_NE(c->Navigator, nullptr);

        // The three tabs share the channel colour and carry the number.
        for (TColorTabSheet* page : {c->SignalPage, c->AlarmPage, c->OutputPage}) {
            ASSERT_NE(page, nullptr);
            // The tab holds the address of the channel's Color, not a copy. All three tabs
            // therefore see a change of the channel colour, and a colour set on a tab is written
            // straight into the channel.
            EXPECT_EQ(page->TabColor, &c->Color);
            EXPECT_EQ(Text(page->Caption()), std::to_string(n));
        }
        EXPECT_FALSE(c->OutputPage->AllowCopy);
        // Frame names count from 1 like the channel numbers, whereas the keys in the settings
        // lines count from 0.
        EXPECT_EQ(Text(c->SignalFrame->Name()), "Frame_Signal_" + std::to_string(n));
        EXPECT_EQ(Text(c->AlarmFrame->Name()), "Frame_Alarm_" + std::to_string(n));
        EXPECT_EQ(Text(c->OutputFrame->Name()), "Frame_Output_" + std::to_string(n));

        ASSERT_NE(c->ValueEndpoint, nullptr);
        ASSERT_NE(c->SpectralEndpoint, nullptr);
        // Two separate endpoints are needed; one object serving both roles would pass the null
        // checks above.
        EXPECT_NE(c->ValueEndpoint, c->SpectralEndpoint);

        // One flag is expected from seven places: the channel itself, its tab, status bar, axis,
        // unit label, and statistics band must all agree on whether the channel is shown.
        const bool shown = n == 1;
        EXPECT_EQ(c->IsShown(), shown);
        EXPECT_EQ(c->SignalPage->TabVisible(), shown);
        EXPECT_EQ(c->StatusBar->Visible(), shown);
        EXPECT_EQ(c->Axis->Visible(), shown);
        EXPECT_EQ(c->ValueLabel->Active(), shown);
        ASSERT_NE(c->StatBand, nullptr);
        EXPECT_EQ(c->StatBand->Visible, shown);
        ASSERT_NE(c->StatStyle, nullptr);
        EXPECT_EQ(c->StatStyle->TextColor, colours[n - 1]);
        // No recording yet: the readouts are empty and grey.
        for (TLabel* label : c->CursorLabels) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(Text(label->Caption()), "K" + std::to_string(n) + ": --");
            EXPECT_EQ(label->Font().Color, clGray);
        }
    }
}

// Follows one channel through start, stop, hide and show, with the cursor label as the visible
// sign of whether there is a value to read.
TEST(ChannelStart, HiddenChannelsRefuseAndAStopLeavesAValueToRead) {
    RivloRig rig;
    RivloChannelT* hidden = rig.Channel(3);
    // The argument is a time in days, here one second. A hidden channel answers with the error
    // code and must not have created a history on the way.
    EXPECT_EQ(hidden->Start(1.0 / 86400.0), -105);
    EXPECT_FALSE(hidden->HasHistory());

    RivloChannelT* c = rig.Channel(1);
    // Both members are set to stale values first, so the checks after Start prove that it resets
    // them and not merely that they were never touched.
    c->ValuePresent = true;
    c->GainChanged = 1;
    EXPECT_EQ(c->Start(1.0 / 86400.0), 0);
    EXPECT_FALSE(c->ValuePresent);
    EXPECT_EQ(c->GainChanged, 0);

    // Stop raises ValuePresent even though no measuring cycle ran in between; the label colour
    // below depends on it.
    EXPECT_EQ(c->Stop(), 0);
    EXPECT_TRUE(c->ValuePresent);
    EXPECT_EQ(c->StatusBar->Font().Color, clGray);
    // With a value to read the label takes the channel colour.
    c->ShowCursorLabel(RivloChannelT::kCursor1);
    EXPECT_EQ(c->CursorLabels[0]->Font().Color, c->Color);

    // Hiding drops the recording; showing again brings no data back.
    c->Hide();
    EXPECT_FALSE(c->ValuePresent);
    EXPECT_FALSE(c->HasHistory());
    // The trace must be emptied along with the history, otherwise old points would reappear when
    // the channel is shown again.
    EXPECT_EQ(c->Series->Count(), 0);
    c->Show();
    EXPECT_FALSE(c->HasHistory());
    c->ShowCursorLabel(RivloChannelT::kCursor1);
    EXPECT_EQ(c->CursorLabels[0]->Font().Color, clGray);
    EXPECT_EQ(Text(c->CursorLabels[0]->Caption()), "K1: --");
}

// Of the modes, only 3, the acoustic one, depends on the microphones. The table pairs it with both
// settings and shows modes 0 to 2 usable without any.
TEST(ChannelStart, UsableUnlessAcousticWithoutAMicrophone) {
    struct Case {
        bool microphones;
        int mode;
        bool usable;
    } cases[] = {{false, 0, true}, {false, 1, true}, {false, 2, true},
                 {false, 3, false}, {true, 3, true}, {true, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + (k.microphones ? " mic" : " acc"));
        // The kind of sensor is an option of the rig's construction, so each case builds its own
        // rig.
        RigOptions options;
        options.microphones = k.microphones;
        RivloRig rig(options);
        RivloChannelT* c = rig.Channel(1);
        c->SignalFrame->SetMode(k.mode);
        EXPECT_EQ(c->IsUsable(), k.usable);
    }
}

// Tries one channel from each side of the chart: numbers below 3 have their axis on the left, the
// others on the right.
TEST(ChannelView, AxisButtonsSitBesideTheirAxis) {
    RivloRig rig;
    const TChart* chart = rig.form->Chart1;
    const int width = chart->Width();
    const int height = chart->Height();
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        RivloChannelT* c = rig.Channel(n);
        // The 30 set here enters the expected positions below as 30 pixels from the chart margin.
        c->Axis->SetPositionPercent(30);
        // Fixed sizes of 16 by 16 make the expected positions independent of the form's layout.
        // They have to be set before PlaceAxisButtons, whose result depends on the button size.
        c->ZoomInButton->SetBounds(0, 0, 16, 16);
        c->ZoomOutButton->SetBounds(0, 0, 16, 16);
        c->PlaceAxisButtons();
        // On the left the button ends 4 pixels before the axis: MarginLeft + 30 - 16 - 4 is
        // MarginLeft + 10. On the right it begins 5 pixels beyond the axis, at width - MarginRight
        // - 25.
        const int left = n < 3 ? chart->MarginLeft + 30 - 16 - 4 : width - chart->MarginRight - 30 + 5;
        EXPECT_EQ(c->ZoomInButton->Left(), left);
        EXPECT_EQ(c->ZoomOutButton->Left(), left);
        EXPECT_EQ(c->ZoomOutButton->Top(), height - 16 - 32);
        EXPECT_EQ(c->ValueLabel->Left(), left + (n < 3 ? -8 : -2));
        // The unit label sits 3 pixels below the lower edge of the zoom-out button. With the
        // button's top at height - 48 and its 16 pixels, that gives height - 29.
        EXPECT_EQ(c->ValueLabel->Top(), height - 16 - 32 + 16 + 3);
    }
}

// The text rectangles of an axis' labels as the chart lays them out.
std::vector<TRect> LabelRects(TChart* chart, TChartAxis* axis) {
    std::vector<TRect> rects;
    TCanvas* canvas = chart->Canvas();
    // The font must be on the canvas before TextWidth is called, because the measured width
    // depends on it.
    canvas->Font = axis->LabelsFont();
    const int h = axis->LabelsHeight();
    for (const TAxisLabel& label : axis->VisibleLabels()) {
        const int w = canvas->TextWidth(label.Text);
        // Horizontal labels are centred on their tick across the width, vertical ones across the
        // height. Halving as w / 2 and (w + 1) / 2 keeps odd sizes whole: a width of 7 becomes 3
        // to the left and 4 to the right. Vertical labels grow away from PosLabels, to the right
        // on the other side of the chart and to the left otherwise.
        if (axis->Horizontal())
            rects.push_back(TRect{label.Pos - w / 2, axis->PosLabels(), label.Pos + (w + 1) / 2,
                                  axis->PosLabels() + h});
        else if (axis->OtherSide())
            rects.push_back(TRect{axis->PosLabels(), label.Pos - h / 2, axis->PosLabels() + w,
                                  label.Pos + (h + 1) / 2});
        else
            rects.push_back(TRect{axis->PosLabels() - w, label.Pos - h / 2, axis->PosLabels(),
                                  label.Pos + (h + 1) / 2});
    }
    return rects;
}

// With axes side by side every value label, the ends included, and every
// time label stays clear of the axis buttons and unit labels of all
// channels, whatever the number of channels and the window's height.
TEST(ChannelView, AxisEndLabelsStayClearOfTheAxisButtonsAndUnits) {
    for (int channels : {1, 2, 4})
        for (int height : {420, 600}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, height " + std::to_string(height));
            RivloRig rig;
            TForm_Rivlo* form = rig.form;
            form->SetHeight(height);
            // Channels are added through the button's own handler, as a user would do it. The loop
            // relies on each click raising NumChannels, and the check after it catches an
            // overshoot.
            while (form->NumChannels < channels)
                form->Button_AddChannelClick(nullptr);
            ASSERT_EQ(form->NumChannels, channels);
            ASSERT_EQ(rig.SwitchOn(), 0);
            rig.Run(2.0);
            TChart* chart = form->Chart1;
            // The label positions and bounds read below come from the chart's layout, so it has to
            // be up to date first.
            chart->EnsureLayout();
            std::vector<std::pair<std::string, TRect>> obstacles;
            std::vector<std::pair<std::string, TRect>> labels;
            // Obstacles and labels of all channels are gathered before anything is compared,
            // because a label of one channel may also run under a button of another.
            for (int i = 1; i <= channels; ++i) {
                RivloChannelT* c = rig.Channel(i);
                const std::string k = "K" + std::to_string(i);
                for (TControl* b : {static_cast<TControl*>(c->ZoomInButton),
                                    static_cast<TControl*>(c->ZoomOutButton)})
                    if (b->Visible())
                        obstacles.emplace_back(k + " button", b->BoundsRect());
                // An inactive unit label is not drawn and therefore cannot cover anything; the
                // same goes for invisible buttons.
                if (c->ValueLabel != nullptr && c->ValueLabel->Active())
                    obstacles.emplace_back(k + " unit", c->ValueLabel->Bounds());
                for (const TRect& r : LabelRects(chart, c->Axis))
                    labels.emplace_back(k + " label", r);
            }
            // Without labels the nested loops below would compare nothing and the test would pass
            // empty.
            ASSERT_FALSE(labels.empty());
            for (const TRect& r : LabelRects(chart, form->TimeAxis))
                labels.emplace_back("time label", r);
            // Each label is checked against each obstacle. Rectangles that do not overlap
            // intersect in the empty TRect{}, so anything else is a collision, reported with both
            // rectangles.
            for (const auto& [what, r] : labels)
                for (const auto& [name, o] : obstacles)
                    EXPECT_EQ(IntersectRect(r, o), TRect{})
                        << what << " (" << r.Left << "," << r.Top << "," << r.Right << ","
                        << r.Bottom << ") under " << name << " (" << o.Left << "," << o.Top << ","
                        << o.Right << "," << o.Bottom << ")";
            rig.SwitchOff();
        }
}

TEST(ChannelView, ColourReachesTraceAxisLabelsAndButtonGlyph) {
    RivloRig rig;
    RivloChannelT* c = rig.Channel(1);
    // A glyph with a grey field around (9, 4) inside a black frame.
    TBitmap& glyph = c->ZoomInButton->Glyph;
    // Sized before painting so that both fills land on the full area of 20 by 10 pixels.
    glyph.SetSize(20, 10);
    glyph.Canvas().Brush.Color = clBlack;
    glyph.Canvas().FillRect(TRect{0, 0, 20, 10});
    glyph.Canvas().Brush.Color = clSilver;
    // Right and bottom edges are exclusive, so the grey field covers columns 2 to 17 and rows 2 to
    // 7, and a black frame two pixels wide remains around it.
    glyph.Canvas().FillRect(TRect{2, 2, 18, 8});

    // A colour chosen on a tab lands in the channel.
    rig.form->PageControl_Alarm->SetTabColor(c->AlarmPage, clRed);
    // The choice on the tab changes only the stored colour as far as is checked here; ApplyColour
    // then carries it to the trace, axis, labels and glyph.
    EXPECT_EQ(c->Color, clRed);
    c->ApplyColour();
    EXPECT_EQ(c->Series->SeriesColor(), clRed);
    EXPECT_EQ(c->Axis->AxisPen.Color, clRed);
    EXPECT_EQ(c->Axis->LabelsFont().Color, clRed);
    EXPECT_EQ(c->Axis->Ticks.Color, clRed);
    EXPECT_EQ(c->Axis->MinorTicks.Color, clRed);
    EXPECT_EQ(c->ArrowTool->Brush.Color, clRed);
    // The grid across the chart is no channel's.
    EXPECT_EQ(c->Axis->Grid.Color, TChartAxis(nullptr, false, false).Grid.Color);
    // Compared with a freshly built axis instead of a fixed colour, so the expectation follows
    // whatever the chart's own default is.
    EXPECT_EQ(c->Axis->MinorGrid.Color, TChartAxis(nullptr, false, false).MinorGrid.Color);
    EXPECT_EQ(c->ValueLabel->Font.Color, clRed);
    EXPECT_EQ(c->StatStyle->TextColor, clRed);
    // Two distant points of the grey field are probed to show that the whole field is recoloured
    // and not just the pixel at (9, 4), while the black frame keeps its colour.
    EXPECT_EQ(glyph.Canvas().Pixel(9, 4), clRed);
    EXPECT_EQ(glyph.Canvas().Pixel(3, 3), clRed);
    EXPECT_EQ(glyph.Canvas().Pixel(0, 0), clBlack);
    // Stopped: the status bar stays grey; no cursor is on, labels stay grey.
    EXPECT_EQ(c->StatusBar->Font().Color, clGray);
    EXPECT_EQ(c->CursorLabels[0]->Font().Color, clGray);
}

// Every notification carries the input it comes from. The channel compares it with its current
// input and ignores the rest.
TEST(ChannelNotifications, OnlyTheChannelsOwnInputCounts) {
    RivloRig rig;
    RivloChannelT* c = rig.Channel(1);
    VAZInput* own = c->SignalInput()->GetCurrentInput();
    ASSERT_NE(own, nullptr);
    // Picks some input that is not the channel's own: the second if the channel uses the first,
    // otherwise the first. The rig needs at least two inputs for this; at() throws if the second
    // is absent.
    VAZInput* other = rig.inputs.at(own == rig.inputs[0].get() ? 1 : 0).get();

    // Cleared first, so that a 1 further down can only come from the notification of the own
    // input.
    c->GainChanged = 0;
    c->NotifyGainChange(other);
    EXPECT_EQ(c->GainChanged, 0);
    c->NotifyGainChange(own);
    EXPECT_EQ(c->GainChanged, 1);

    // Another input's sensor text never reaches this channel's status bar.
    c->StatusBar->Panels()->Items(RivloChannelT::kPanelSensor)->SetText("x");
    c->ReconfigureInput(other);
    EXPECT_EQ(Panel(c, RivloChannelT::kPanelSensor), "x");
    c->ReconfigureInput(own);
    // The text "x" serves as a marker: it survives a foreign input's call and must be overwritten
    // by the own input's call.
    EXPECT_NE(Panel(c, RivloChannelT::kPanelSensor), "x");

    // The input's description goes to panel 1 and the statistics band,
    // except in the speed mode, where the speed input names the channel.
    const std::string box = Text(c->SignalFrame->ComboBox_Inputs->Text());
    ASSERT_FALSE(box.empty());
    c->StatusBar->Panels()->Items(RivloChannelT::kPanelInput)->SetText("x");
    // The mode is changed on the frame directly, which leaves the marker in the panel alone; if
    // the notification wrote anything in speed mode, the "x" would be gone.
    c->SignalFrame->SetMode(2);
    c->NotifyInputDescriptionChange(own);
    EXPECT_EQ(Panel(c, RivloChannelT::kPanelInput), "x");
    c->SignalFrame->SetMode(0);
    c->NotifyInputDescriptionChange(own);
    EXPECT_EQ(Panel(c, RivloChannelT::kPanelInput), box);
    EXPECT_EQ(Text(c->StatBand->Caption), box);
}

// A missing sensor description takes precedence over a missing microphone: the bare sensor in mode
// 3 gives "<kein Sensor>", and only a described one that is no microphone gives "<kein Mikro>".
TEST(ChannelNotifications, SensorTextByDescriptionAndMode) {
    struct Case {
        bool microphones;
        bool described;
        int mode;
        const char* text; // null: the sensor's description
    } cases[] = {
        {false, false, 0, "<kein Sensor>"},
        {false, false, 3, "<kein Sensor>"},
        {false, true, 3, "<kein Mikro>"},
        {false, true, 0, nullptr},
        {true, true, 3, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + (k.microphones ? " mic" : " acc") +
                     (k.described ? " described" : " bare"));
        RigOptions options;
        options.microphones = k.microphones;
        RivloRig rig(options);
        RivloChannelT* c = rig.Channel(1);
        VAZInput* own = c->SignalInput()->GetCurrentInput();
        ASSERT_NE(own, nullptr);
        Sensor* sensor = own->GetSensor();
        ASSERT_NE(sensor, nullptr);
        if (!k.described) {
            // The description is empty once type and serial number both are. The assertion below
            // confirms this for the bare cases and the opposite for the others.
            sensor->SetType("");
            sensor->SetSerial("");
        }
        // Read after the fields were cleared, because it also serves as the expected panel text in
        // the cases without a fixed one.
        const UnicodeString description = sensor->GetDescription();
        ASSERT_EQ(description.IsEmpty(), !k.described);
        c->SignalFrame->SetMode(k.mode);
        c->ReconfigureInput(own);
        EXPECT_EQ(Panel(c, RivloChannelT::kPanelSensor), k.text ? k.text : Text(description));
        // Whether a sensor counts as connected follows from its description alone, so the case
        // with "<kein Mikro>" still reports a connected sensor.
        EXPECT_EQ(c->SignalInput()->IsSensorConnected(), k.described);
    }
}

TEST(ChannelNotifications, OverloadFlagFollowsTheInput) {
    RivloRig rig;
    RivloChannelT* c = rig.Channel(1);
    VAZInput* own = c->SignalInput()->GetCurrentInput();
    ASSERT_NE(own, nullptr);
    c->SignalInput()->SetOverload(true);
    c->NotifyOverload(own);
    EXPECT_EQ(c->SignalInput()->IsOverload(), own->IsOverload());
    // Set to the opposite of the input's flag first, so the two can only agree again if the
    // notification copies it.
    c->SignalInput()->SetUnderload(!own->IsUnderload());
    c->NotifyUnderload(own);
    EXPECT_EQ(c->SignalInput()->IsUnderload(), own->IsUnderload());
}

// Channel 2 writes its keys with index 1. An index of -1 asks for the channel's own index; any
// other value tested here replaces it.
TEST(ChannelSettings, KeysCarryTheIndexAndTheAxisRange) {
    RivloRig rig;
    RivloChannelT* c = rig.Channel(2);
    c->Navigator->auto_scale(-3.0, 7.0);
    TStringList list;
    c->GetConfiguration(&list, -1);
    const std::vector<std::string> lines = LinesOf(list);
    ASSERT_FALSE(lines.empty());
    // The colour is the first line and is written as a decimal number.
    EXPECT_EQ(lines.front(), "Color 1=" + std::to_string(static_cast<int>(clPurple)));
    const int min = Find(lines, "YMin 1=");
    const int max = Find(lines, "YMax 1=");
    ASSERT_GE(min, 0);
    // YMax has to follow YMin directly, which also proves that it was found.
    ASSERT_EQ(max, min + 1);
    // The signal frame's keys come between the colour and the range.
    const int input = Find(lines, "Input 1=");
    // Position 0 is taken by the colour, so the signal frame's keys can begin at 1 at the
    // earliest.
    ASSERT_GT(input, 0);
    EXPECT_LT(input, min);
    // Another index writes every key under that index.
    TStringList other;
    c->GetConfiguration(&other, 3);
    for (const std::string& line : LinesOf(other)) {
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        // Looks at the two characters before the '=': in "YMin 3=" it stands at position 6, and
        // the two characters from position 4 on are " 3". This works for indices of a single
        // digit.
        EXPECT_EQ(line.substr(eq - 2, 2), " 3") << line;
    }
}

TEST(ChannelSettings, ReadingSetsColourAndAxisRangeWithinTheRules) {
    // The axis as the window's default range leaves it.
    double defaultMin = 0.0, defaultMax = 0.0;
    {
        RivloRig rig;
        // An empty list makes the reader fall back on its defaults. Their axis limits are recorded
        // here and later serve as the expected result for each refused range.
        TStringList none;
        ConfigIOT reader(&none);
        rig.Channel(2)->SetConfiguration(reader);
        defaultMin = rig.Channel(2)->Axis->Minimum();
        defaultMax = rig.Channel(2)->Axis->Maximum();
    }
    // A range is taken only if both ends are numbers and the minimum lies below the maximum. Equal
    // ends, reversed ends and text are refused as a pair, and the default range stays.
    struct Case {
        const char* min;
        const char* max;
        bool taken;
    } cases[] = {{"-2.5", "12.5", true}, {"5", "5", false}, {"9", "1", false}, {"x", "y", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.min) + ".." + k.max);
        RivloRig rig;
        RivloChannelT* c = rig.Channel(2);
        // The colour is valid in every case, so a refused range must not keep the remaining
        // settings from being read.
        TStringList lines = RivloRig::Lines({"Color 1=255", std::string("YMin 1=") + k.min,
                                             std::string("YMax 1=") + k.max});
        ConfigIOT reader(&lines);
        c->SetConfiguration(reader);
        EXPECT_EQ(c->Color, static_cast<TColor>(255));
        EXPECT_EQ(c->Series->SeriesColor(), static_cast<TColor>(255));
        if (k.taken) {
            // The stored range on the axis grid: covered, not much more.
            EXPECT_LE(c->Axis->Minimum(), -2.5);
            EXPECT_GE(c->Axis->Maximum(), 12.5);
            // The stored range spans 15 units. Rounding outwards to the axis grid may widen it,
            // but not to twice that.
            EXPECT_LT(c->Axis->Maximum() - c->Axis->Minimum(), 30.0);
        } else {
            EXPECT_DOUBLE_EQ(c->Axis->Minimum(), defaultMin);
            EXPECT_DOUBLE_EQ(c->Axis->Maximum(), defaultMax);
        }
    }
}

TEST(ChannelSettings, CopyGivesEverythingButTheColour) {
    RivloRig rig;
    RivloChannelT* from = rig.Channel(1);
    RivloChannelT* to = rig.Channel(3);
    // A range of its own on the source makes the copied limits distinguishable from those the
    // target had before.
    from->Navigator->auto_scale(-4.0, 4.0);
    const TColor own = to->Color;
    from->CopySettingsTo(to);
    EXPECT_EQ(to->Color, own);
    EXPECT_EQ(to->Series->SeriesColor(), own);
    EXPECT_DOUBLE_EQ(to->Axis->Minimum(), from->Axis->Minimum());
    EXPECT_DOUBLE_EQ(to->Axis->Maximum(), from->Axis->Maximum());
    EXPECT_EQ(to->SignalFrame->GetParameter(), from->SignalFrame->GetParameter());
}

// Selecting a page changes no mode by itself; ApplyMeasMode reads the active page, sets the mode
// and reports whether it differs from the previous one. The mode in turn decides which of the two
// inputs are active: orders need both, speed only the speed input.
TEST(ChannelMode, ThePageShownChoosesModeAndInputs) {
    struct Case {
        int page; // 0 overall, 1 orders, 2 speed, 3 acoustic
        int mode;
        bool signal;
        bool speed;
    } cases[] = {{1, 1, true, true}, {2, 2, false, true}, {3, 3, true, false}, {0, 0, true, false}};
    RivloRig rig;
    RivloChannelT* c = rig.Channel(1);
    TSignalFrame_Rvl* frame = c->SignalFrame;
    TTabSheet* pages[4] = {frame->TabSheet_Overall, frame->TabSheet_fs, frame->TabSheet_Speed,
                           frame->TabSheet_Acoustic};
    // Starts from the mode the frame was built with and then follows each case, so the expected
    // return value depends on the order of the table.
    int before = frame->GetMode();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.page);
        frame->PageControl_Signal->SetActivePage(pages[k.page]);
        EXPECT_EQ(c->ApplyMeasMode(), k.mode != before);
        EXPECT_EQ(frame->GetMode(), k.mode);
        EXPECT_EQ(c->SignalInput()->IsActive(), k.signal);
        EXPECT_EQ(c->SpeedInput()->IsActive(), k.speed);
        EXPECT_EQ(Panel(c, RivloChannelT::kPanelParameter), Text(frame->GetParameterText()));
        // The same page again changes nothing.
        EXPECT_FALSE(c->ApplyMeasMode());
        before = k.mode;
    }

    // A hidden channel keeps its mode.
    RivloChannelT* hidden = rig.Channel(2);
    const int mode = hidden->SignalFrame->GetMode();
    // Chooses a page that would mean a different mode from the present one; otherwise an unchanged
    // mode would prove nothing.
    hidden->SignalFrame->PageControl_Signal->SetActivePage(
        mode == 1 ? hidden->SignalFrame->TabSheet_Speed : hidden->SignalFrame->TabSheet_fs);
    EXPECT_FALSE(hidden->ApplyMeasMode());
    EXPECT_EQ(hidden->SignalFrame->GetMode(), mode);
}

TEST(ChannelThroughTheWindow, RunStopAndSettingsOfEveryEdition) {
    for (unsigned type : {600u, 601u, 610u}) {
        SCOPED_TRACE(type);
        RigOptions options;
        options.type = type;
        // Index 0 in the lines belongs to channel 1. The settings are handed to the rig at
        // construction, so they pass through the window and not through a direct call on the
        // channel.
        RivloRig rig(options, {"Color 0=255", "YMin 0=-1", "YMax 0=1"});
        RivloChannelT* c = rig.Channel(1);
        EXPECT_EQ(c->Color, static_cast<TColor>(255));

        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Cycles(3);
        // While recording a switched-on readout shows in the channel colour.
        c->ShowCursorLabel(RivloChannelT::kCursor2);
        EXPECT_EQ(c->CursorLabels[1]->Font().Color, c->Color);
        ASSERT_EQ(rig.SwitchOff(), 0);
        EXPECT_TRUE(c->ValuePresent);
        EXPECT_EQ(c->StatusBar->Font().Color, clGray);

        const std::vector<std::string> lines = LinesOf(rig.Written());
        EXPECT_GE(Find(lines, "Color 0=255"), 0);
        // Only the colour is compared with its value. The range is looked up by key alone, since
        // reading it may round the limits to the axis grid.
        EXPECT_GE(Find(lines, "YMin 0="), 0);
        EXPECT_GE(Find(lines, "YMax 0="), 0);
    }
}

TEST(ChannelView, AutoScaleFollowsTheTraceOnlyWithARecording) {
    RivloRig rig;
    RivloChannelT* c = rig.Channel(1);
    // A very wide range to begin with, so that scaling to values between 3 and 7 would show at
    // once.
    c->Navigator->auto_scale(-100.0, 100.0);
    const double min = c->Axis->Minimum();
    const double max = c->Axis->Maximum();
    c->Series->AddXY(0.0, 3.0);
    c->Series->AddXY(1.0, 7.0);
    // No recording: nothing to scale to.
    c->AutoScaleY();
    EXPECT_DOUBLE_EQ(c->Axis->Minimum(), min);
    EXPECT_DOUBLE_EQ(c->Axis->Maximum(), max);

    ASSERT_EQ(c->Start(1.0 / 86400.0), 0);
    // Entered again after Start, so the recording has these points whether or not Start emptied
    // the series.
    c->Series->AddXY(0.0, 3.0);
    c->Series->AddXY(1.0, 7.0);
    c->AutoScaleY();
    EXPECT_LE(c->Axis->Minimum(), 3.0);
    EXPECT_GE(c->Axis->Maximum(), 7.0);
    // The trace spans 4 units. A limit of 20 leaves room for rounding and still shows that the
    // former span of 200 is gone.
    EXPECT_LT(c->Axis->Maximum() - c->Axis->Minimum(), 20.0);
    c->Stop();
}

// Every zoom mode scales a trace whose values all lie at or above zero (an
// RMS that starts from 0) from zero upwards, within its band when the
// channels are split: the part of its axis it is drawn in shows no negative
// value. A trace with negative values keeps them in view; on the one common
// scale (mode 1) both channels share the range that holds them.
TEST(ChannelView, ZoomModesNeverScaleAPositiveTraceBelowZero) {
    const double rmsValues[] = {0.0, 0.9, 1.5, 1.1};
    const struct {
        const char* name;
        double second[4];
    } cases[] = {{"second trace positive", {0.4, 2.2, 1.0, 0.7}},
                 {"second trace with negative values", {-0.8, 0.3, 1.2, 0.1}}};
    // The value at a fraction of the axis' span.
    auto at = [](TChartAxis* axis, double f) {
        return axis->Minimum() + f * (axis->Maximum() - axis->Minimum());
    };
    for (const auto& c : cases) {
        RivloRig rig(RigOptions{}, {"NumChannels=2"});
        ASSERT_EQ(rig.form->NumChannels, 2);
        RivloChannelT* rms = rig.Channel(1);
        RivloChannelT* other = rig.Channel(2);
        ASSERT_EQ(rms->Start(1.0 / 86400.0), 0);
        ASSERT_EQ(other->Start(1.0 / 86400.0), 0);
        for (int i = 0; i < 4; ++i) {
            rms->Series->AddXY(i, rmsValues[i]);
            other->Series->AddXY(i, c.second[i]);
        }
        const double otherMin = *std::min_element(std::begin(c.second), std::end(c.second));
        const double otherMax = *std::max_element(std::begin(c.second), std::end(c.second));
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            rig.form->ApplyZoomMode(mode);
            // Modes 2 and 3 give each channel its own half of the chart height, so only half of
            // each axis belongs to its trace.
            const bool split = mode >= 2;
            // Split: channel 1 in the upper half, channel 2 in the lower one.
            const double rmsLo = split ? 0.5 : 0.0, otherHi = split ? 0.5 : 1.0;
            // With a shared scale and a negative value in the second trace, the first cannot start
            // at zero; equal limits on both axes are required instead.
            if (mode == 1 && otherMin < 0) {
                EXPECT_EQ(rms->Axis->Minimum(), other->Axis->Minimum());
                EXPECT_EQ(rms->Axis->Maximum(), other->Axis->Maximum());
            } else {
                // In a split view zero has to lie at the middle of the first axis. An axis from -2
                // to 2 meets this: its negative half falls into the other channel's band, where
                // this trace is not drawn.
                EXPECT_NEAR(at(rms->Axis, rmsLo), 0.0, 1e-9);
            }
            EXPECT_GE(at(rms->Axis, 1.0), 1.5);
            // A positive trace may start above zero, never below it.
            const double otherBottom = at(other->Axis, 0.0);
            if (otherMin >= 0) {
                EXPECT_GE(otherBottom, -1e-9);
            }
            EXPECT_LE(otherBottom, otherMin + 1e-9);
            // When split, the second trace must fit below the middle of its axis, so the value
            // there has to reach its maximum, 2.2 in the first case.
            EXPECT_GE(at(other->Axis, otherHi), otherMax);
        }
        rms->Stop();
        other->Stop();
    }
}
