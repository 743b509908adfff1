// The band time chart's labels: a stored signal over time since its start
// reads as hh:mm:ss, the live chart's milliseconds as plain numbers.
#include "Wind3834ChannelRig.h"

#include <gtest/gtest.h>

namespace wind3834_time_labels {

TEST(Wind3834ChannelTimeLabels, StoredTimeReadsAsClockTextsAndLiveTimeAsNumbers) {
    wind3834_channel_rig::Rig rig({171, 8192.0, 8.0});
    rig.BindDisplay(0);
    ASSERT_EQ(rig.Choose(138, 0), 0);
    rig.window->SwitchedOn = true;
    Pellam3834Channel& c = rig.channel();
    ASSERT_NE(c.TimeAxis, nullptr);
    // A stored measurement of 90 s.
    rig.state.timeLimits[0] = 0;
    rig.state.timeLimits[1] = 90;
    rig.state.timeLimits[2] = 0;
    rig.state.timeLimits[3] = 90;
    c.SetupTimeAxis();
    EXPECT_EQ(c.TimeAxis->LabelText(75.0 / 86400.0).ToUtf8(), "00:01:15");
    EXPECT_EQ(c.TimeAxis->LabelText(0.0).ToUtf8(), "00:00:00");
    // The live chart of a run counts milliseconds.
    c.SetTimeRange(0, 5000, true);
    EXPECT_EQ(c.TimeAxis->LabelText(2500.0), FormatFloat(c.TimeAxis->AxisValuesFormat(), 2500.0));
}

} // namespace wind3834_time_labels
