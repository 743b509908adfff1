// The recorder window drawn to pictures while it records: a PNG of the
// window's size, and traces in the colours of exactly the shown channels.
#include "RivloRigSupport.h"

#include "Graphics.h"
#include "TempDir.h"

#include <algorithm>

#include <fstream>
#include <string>
#include <utility>

namespace {

using rivlo_rig::RivloRig;

// Width and height from a PNG file's header; zeros when it is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || !std::equal(kSignature, kSignature + 8, header))
        return {0, 0};
    auto be = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be(16), be(20)};
}

int CountColour(const TBitmap& bitmap, TColor colour, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += bitmap.Pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(WindowPicture, RecordingWindowDrawsTheShownTraces) {
    for (int shown : {1, 4}) {
        SCOPED_TRACE(shown);
        RivloRig rig;
        TForm_Rivlo* form = rig.form;
        for (int n = 2; n <= shown; ++n)
            form->Button_AddChannelClick(nullptr);
        for (int i = 0; i < 4; ++i)
            rig.SetSine(i, 1.0 + 0.5 * i, 50.0 + 20.0 * i);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(4.0);
        // Stacked, so that no trace hides another.
        form->SpeedButton_SplitZoomMax->Click();

        TempDirT dir("rivlo");
        const std::string file = dir.file("rivlo.png");
        ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
        EXPECT_EQ(PngSize(file), std::make_pair(form->Width(), form->Height()));

        TBitmap picture;
        form->PaintTo(picture);
        const TPoint at = form->ScreenToClient(form->Chart1->ClientToScreen(TPoint{0, 0}));
        const TRect inner = form->Chart1->ChartRect();
        const TRect plot{at.X + inner.Left, at.Y + inner.Top, at.X + inner.Right,
                         at.Y + inner.Bottom};
        for (int i = 0; i < 4; ++i) {
            const int pixels = CountColour(picture, form->GetChannel(i + 1)->Color, plot);
            if (i < shown)
                EXPECT_GT(pixels, 0) << "channel " << i + 1;
            else
                EXPECT_EQ(pixels, 0) << "channel " << i + 1;
        }
        // One status bar per shown channel.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form->StatusBars[static_cast<std::size_t>(i)]->Visible(), i < shown) << i;
        rig.SwitchOff();
    }
}

// The time labels at both ends of the time axis show whole inside the
// chart with one, two and four channels, whose margins leave from 15 to 95
// pixels beside the plot: the first range of one minute ends in a label at
// the plot's right edge.
TEST(WindowPicture, TimeLabelsAtTheAxisEndsShowWhole) {
    // The glyphs' side bearings leave up to this much of a text's width uninked.
    constexpr int kBearings = 4;
    for (int shown : {1, 2, 4}) {
        SCOPED_TRACE(shown);
        RivloRig rig;
        TForm_Rivlo* form = rig.form;
        for (int n = 2; n <= shown; ++n)
            form->Button_AddChannelClick(nullptr);
        TChart* chart = form->Chart1;
        chart->EnsureLayout();
        TChartAxis* axis = form->TimeAxis;
        const std::vector<TAxisLabel> labels = axis->VisibleLabels();
        ASSERT_GE(labels.size(), 2u);
        ASSERT_EQ(labels.back().Pos, axis->IEndPos());

        TBitmap picture;
        form->PaintTo(picture);
        const TPoint at = form->ScreenToClient(chart->ClientToScreen(TPoint{0, 0}));
        const int top = at.Y + axis->PosLabels();
        const int bottom = top + axis->LabelsHeight();
        auto ink = [&](int x) {
            for (int y = top; y < bottom; ++y) {
                const TColor c = picture.Pixel(x, y);
                if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 384)
                    return true;
            }
            return false;
        };
        for (const TAxisLabel& label : {labels.front(), labels.back()}) {
            SCOPED_TRACE(label.Text.ToUtf8());
            const int width = TextMeasurer::Instance().TextWidth(axis->LabelsFont(), label.Text);
            // The label's own columns: its neighbours stand further away.
            const int from = std::max(0, at.X + label.Pos - width);
            const int to = std::min(picture.Width(), at.X + label.Pos + width);
            int first = to, last = from - 1;
            for (int x = from; x < to; ++x)
                if (ink(x)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            ASSERT_LE(first, last) << "nothing drawn";
            EXPECT_GE(last - first + 1, width - kBearings);
            EXPECT_GT(first, at.X);
            EXPECT_LT(last, at.X + chart->Width() - 1);
        }
    }
}

} // namespace
