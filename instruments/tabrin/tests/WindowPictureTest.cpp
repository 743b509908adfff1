// The data logger window drawn to pictures: a PNG of the window's size in
// both views, the level bars of exactly the shown channels filled while the
// logger runs on sine signals, and the brand footer readable for every
// brand in both views, and the channel pages of the settings drawn with the
// channel's frame.
#include "TabrinAlarmFrame.h"
#include "TabrinRigSupport.h"
#include "TabrinSignalFrame.h"

#include "BrandFooterCheck.h"
#include "Graphics.h"
#include "PictureCheck.h"
#include "TempDir.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace {

using tabrin_rig::TabrinRig;

// The control's part of the bitmap, clipped to it.
TRect Clipped(const TBitmap& bitmap, TRect r) {
    r.Left = std::max(0, r.Left);
    r.Top = std::max(0, r.Top);
    r.Right = std::min(bitmap.Width(), r.Right);
    r.Bottom = std::min(bitmap.Height(), r.Bottom);
    return r;
}

// The control's rectangle in the form's client coordinates.
TRect OnForm(const TForm& form, const TControl* control) {
    const TPoint at = form.ScreenToClient(control->ClientToScreen(TPoint{0, 0}));
    return TRect{at.X, at.Y, at.X + control->Width(), at.Y + control->Height()};
}

} // namespace

TEST(WindowPicture, BothViewsDrawToPngOfTheWindowsSize) {
    TabrinRig rig;
    TForm_Tabrin* form = rig.form;
    form->Button_AddChannel->Click();
    TempDirT dir("tabrin");
    int compressedHeight = 0;
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded);
        if (expanded)
            form->Button_Settings->Click();
        const std::string file = dir.file(expanded ? "expanded.png" : "compressed.png");
        ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
        EXPECT_EQ(PngFileSize(file), std::make_pair(form->Width(), form->Height()));
        if (!expanded)
            compressedHeight = form->Height();
    }
    EXPECT_GT(form->Height(), compressedHeight + form->PageControl_Settings->Height() - 10);
}

TEST(WindowPicture, RunningLoggerFillsTheShownLevelBars) {
    TabrinRig rig;
    TForm_Tabrin* form = rig.form;
    form->Button_AddChannel->Click();
    for (int i = 0; i < 4; ++i)
        rig.SetSine(i, 2.0 + i, 80.0 + 20.0 * i);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(6.0);
    TBitmap picture;
    form->PaintTo(picture);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TVrPowerMeter* bar = form->VrPowerMeter[static_cast<std::size_t>(i)];
        if (i < 2) {
            EXPECT_GT(bar->Value(), 0.0);
            EXPECT_GT(
                CountPixelsOfColour(picture, bar->FillColor, Clipped(picture, OnForm(*form, bar))),
                0);
        } else {
            EXPECT_FALSE(form->Panel[static_cast<std::size_t>(i)]->Visible());
        }
    }
    TempDirT dir("tabrin");
    const std::string file = dir.file("running.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
    EXPECT_EQ(PngFileSize(file), std::make_pair(form->Width(), form->Height()));
    rig.SwitchOff();
}

namespace {

TEST(WindowPicture, LogoWebAddressAndNoticeReadableForEveryBrandAndView) {
    TabrinRig rig;
    auto* form = rig.form;
    ExpectReadableBrandFootersOf(form, form->Image_Brannok);
}

} // namespace

namespace {

// The first panel of a channel's status bar names its sensor: every name
// the demo's sensors and the logger's own placeholders give it is drawn
// whole there, in the window drawn as a whole (the window's own status bar,
// which draws centred texts, is drawn before it).
TEST(WindowPicture, SensorPanelShowsTheSensorsNameWhole) {
    TabrinRig rig;
    TForm_Tabrin* form = rig.form;
    TStatusBar* bar = form->StatusBar_Settings[0];
    const TRect panelRect = bar->PanelRect(0);
    const TPoint at = form->ScreenToClient(bar->ClientToScreen(TPoint{0, 0}));
    const TRect box{at.X + panelRect.Left, at.Y + panelRect.Top, at.X + panelRect.Right,
                    at.Y + panelRect.Bottom};
    for (const char* name :
         {"DemoAcc 1001", "DemoAcc 1008", "<kein Sensor>", "<kein Mikro>", "<binär>"}) {
        SCOPED_TRACE(name);
        bar->Panels()->Items(0)->SetText(name);
        const int width = TextMeasurer::Instance().TextWidth(bar->Font(), name);
        EXPECT_LE(width, panelRect.Width());
        TBitmap picture;
        form->PaintTo(picture);
        const TColor background = picture.Pixel(box.Right - 1, box.Bottom - 1);
        int first = box.Right, last = box.Left - 1;
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                if (picture.Pixel(x, y) != background) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_LE(first, last) << "nothing drawn";
        // Centred: as much room on either side, give or take the glyphs'
        // side bearings.
        EXPECT_GE(last - first + 1, width - kFooterTextBearings);
        EXPECT_NEAR(first - box.Left, box.Right - 1 - last, kFooterTextBearings);
    }
}

} // namespace

namespace {

// The record status bar heads the window in the top row beside the channel
// count, in both views: its state and record-count panels are drawn there,
// not left below the window where a status bar goes by default.
TEST(WindowPicture, RecordStatusBarShowsItsPanelsInTheTopRow) {
    TabrinRig rig;
    TForm_Tabrin* form = rig.form;
    TStatusBar* bar = form->StatusBar_Record;
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded);
        if (expanded)
            form->Button_Settings->Click();
        const TRect onForm = OnForm(*form, bar);
        EXPECT_EQ(onForm.Top, OnForm(*form, form->Panel_NumChannels).Top);
        EXPECT_LE(onForm.Bottom, OnForm(*form, form->Panel[0]).Top);
        EXPECT_LE(onForm.Right, OnForm(*form, form->Panel_NumChannels).Left);
        TBitmap picture;
        form->PaintTo(picture);
        for (int index : {1, 2}) {
            SCOPED_TRACE(index);
            const TRect panel = bar->PanelRect(index);
            const TRect box{onForm.Left + panel.Left, onForm.Top + panel.Top,
                            onForm.Left + panel.Right, onForm.Top + panel.Bottom};
            ASSERT_EQ(Clipped(picture, box), box);
            // "--" and "0" drawn on the panel's face.
            const int area = box.Width() * box.Height();
            EXPECT_GT(area - CountPixelsOfColour(picture, ColorToRGB(clBtnFace), box), 0);
        }
    }
}

} // namespace

namespace {

// With a channel added and the settings open, the "Signal" and "Grenzwerte"
// pages each show a channel page (the channels' tabs are all hidden at
// creation and shown again for the shown channels): the first channel's page
// is active, its frame shows, and the window drawn with the frame differs
// from the same page drawn without it.
TEST(WindowPicture, ChannelPagesOfTheSettingsShowTheChannelsFrameDrawn) {
    TabrinRig rig;
    TForm_Tabrin* form = rig.form;
    form->Button_AddChannel->Click();
    form->Button_Settings->Click();
    const struct {
        TTabSheet* settingsPage;
        TPageControl* channelPages;
        std::function<TTabSheet*(const TabrinChannel*)> tab;
        std::function<TControl*(const TabrinChannel*)> frame;
    } pages[] = {
        {form->TabSheet_Signal, form->PageControl_Signal,
         [](const TabrinChannel* c) { return c->SignalTab; },
         [](const TabrinChannel* c) { return c->SignalFrame; }},
        {form->TabSheet_Alarm, form->PageControl_Alarm,
         [](const TabrinChannel* c) { return c->AlarmTab; },
         [](const TabrinChannel* c) { return c->AlarmFrame; }},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.settingsPage->Caption().ToUtf8());
        form->PageControl_Settings->SetActivePage(p.settingsPage);
        const TabrinChannel* first = rig.Channel(0);
        TTabSheet* page = p.channelPages->ActivePage();
        ASSERT_NE(page, nullptr) << "no channel page active";
        EXPECT_EQ(page, p.tab(first));
        EXPECT_TRUE(page->TabVisible());
        EXPECT_TRUE(page->Showing());
        TControl* frame = p.frame(first);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->Showing());
        ASSERT_GT(page->Width(), 0);
        ASSERT_GT(page->Height(), 0);

        TBitmap withFrame;
        form->PaintTo(withFrame);
        frame->Hide();
        TBitmap emptyPage;
        form->PaintTo(emptyPage);
        frame->Show();
        const TRect box = Clipped(withFrame, OnForm(*form, page));
        ASSERT_EQ(box, OnForm(*form, page)) << "page outside the window";
        int differing = 0;
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                differing += withFrame.Pixel(x, y) != emptyPage.Pixel(x, y) ? 1 : 0;
        // The frame's fields and labels, not a stray pixel.
        EXPECT_GT(differing, box.Width() * box.Height() / 10);
    }
}

} // namespace
