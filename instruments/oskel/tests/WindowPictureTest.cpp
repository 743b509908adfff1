// The oscilloscope window drawn to pictures while it runs free: a PNG of
// the window's size, and traces in the colours of exactly the shown
// channels.
#include "OskelRigSupport.h"

#include "Graphics.h"
#include "TempDir.h"

#include <fstream>
#include <string>
#include <utility>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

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

TEST(OskelWindowPicture, FreeRunningWindowDrawsTheShownTraces) {
    for (int shown : {1, 4}) {
        SCOPED_TRACE(shown);
        OskelRig rig(RigOptions{.sampleRate = 8192.0});
        TForm_Oskel* form = rig.form;
        for (int n = 2; n <= shown; ++n)
            form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->channelCount, shown);
        // Each channel on its own input; the later series are drawn over
        // the earlier ones, so each earlier one gets the larger amplitude
        // and keeps its peaks to itself.
        rig.Apply({rig.InputLine(1, 1), rig.InputLine(2, 2), rig.InputLine(3, 3)});
        for (int i = 0; i < 4; ++i) {
            rig.SetSine(i, 70.0 - 20.0 * i, 20.0 + 5.0 * i);
            // Settings without a stored range leave the whole constraint
            // range on the axis; a narrow one keeps the traces apart.
            form->GetChannel(i)->axis->SetMinMax(-100.0, 100.0);
        }
        form->RadioButton_TriggerFree->SetChecked(true);
        form->RadioButton_TriggerModeClick(form->RadioButton_TriggerFree);
        ASSERT_EQ(form->triggerMode, 0);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(4.0);

        TempDirT dir("oskel");
        const std::string file = dir.file("oskel.png");
        ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
        EXPECT_EQ(PngSize(file), std::make_pair(form->Width(), form->Height()));

        TBitmap picture;
        form->PaintTo(picture);
        const TPoint at = form->ScreenToClient(form->Chart1->ClientToScreen(TPoint{0, 0}));
        const TRect inner = form->Chart1->ChartRect();
        const TRect plot{at.X + inner.Left, at.Y + inner.Top, at.X + inner.Right,
                         at.Y + inner.Bottom};
        for (int i = 0; i < 4; ++i) {
            const int pixels = CountColour(picture, form->GetChannel(i)->colour, plot);
            if (i < shown)
                EXPECT_GT(pixels, 0) << "channel " << i + 1;
            else
                EXPECT_EQ(pixels, 0) << "channel " << i + 1;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form->StatusBars[static_cast<std::size_t>(i)]->Visible(), i < shown) << i;
        rig.SwitchOff();
    }
}

} // namespace
