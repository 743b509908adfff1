// The wind-turbine window's Analyse page seen through its inner page
// control: a change between the axis pages and "Info" fills the page again
// (the marking strip follows the tab, nothing is read twice), keeps the
// zoom of the band shown during a run, and the tabs are drawn in the axis
// colours.
#include "Wind3834Rig.h"

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wind_analyse_review {

// The tab index of a page among the shown tabs; -1 when its tab is hidden.
int TabOf(TPageControl* control, TTabSheet* page) {
    for (int t = 0; t < control->TabCount(); ++t)
        if (control->TabPage(t) == page)
            return t;
    return -1;
}

// The 13 controls below the axis pages.
std::vector<TControl*> MarkingStrip(TForm_Pellam3834& w) {
    return {w.Bevel_Analyze_1,     w.Image_PeakIdentLess,  w.Label_PeakCutProz,
            w.Image_PeakIdentMany, w.Bevel_Analyze_2,      w.Image_PeakCarpetLess,
            w.Label_PeakLowLimit,  w.Image_PeakCarpetMany, w.Bevel_Analyze_3,
            w.Bevel_Analyze_4,     w.TrackBar_PeakCutProz, w.TrackBar_PeakLowLimit,
            w.BitBtn_ChartOut};
}

// A gearbox measurement of the upper acceleration band (one second's wait),
// a sine per axis, run for `seconds` and left on when `keepOn`.
void Measure(wind3834_rig::Rig& rig, double seconds, bool keepOn) {
    TForm_Pellam3834& w = *rig.form;
    mode_rig::AssignAll(rig);
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, 1.0, 100.0 * (a + 1));
    ASSERT_TRUE(wind3834_rig::Click(w, 138));
    w.ChooseMeasurement();
    if (keepOn)
        ASSERT_EQ(wind3834_rig::StartFor(rig, seconds), 0);
    else
        ASSERT_EQ(wind3834_rig::RunFor(rig, seconds), 0);
}

// The user turns to the Analyse page.
void ShowAnalysePage(TForm_Pellam3834& w) {
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.PageControl1->OnChange(w.PageControl1);
}

} // namespace wind_analyse_review

TEST(Wind3834AnalyseReview, TheInfoTabHidesTheMarkingStripAndAnAxisTabBringsItBack) {
    using wind_analyse_review::MarkingStrip;
    using wind_analyse_review::TabOf;
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    wind_analyse_review::Measure(rig, 4.0, false);
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const ResultT& r = *w.measurementStorage[0];
    ASSERT_FALSE(r.fftDataFile.IsEmpty());
    w.StringGrid_Storage->SetRow(1);
    wind_analyse_review::ShowAnalysePage(w);
    ASSERT_TRUE(w.AxisChannels[0]->Chart_Time->Visible());
    for (TControl* control : MarkingStrip(w))
        ASSERT_TRUE(control->Visible()) << control->Name().ToUtf8();

    // Files gone meanwhile: a second read would show the format message.
    std::filesystem::remove(r.fftDataFile.ToUtf8());
    std::filesystem::remove(r.timeDataFile.ToUtf8());

    TPageControl* pages = w.PageControl_Analyze;
    const int info = TabOf(pages, w.TabSheet_Info);
    ASSERT_GE(info, 0);
    pages->UserSelectTab(info);
    ASSERT_EQ(pages->ActivePage(), w.TabSheet_Info);
    for (TControl* control : MarkingStrip(w))
        EXPECT_FALSE(control->Visible()) << control->Name().ToUtf8();
    EXPECT_NE(w.Label_Info_FileName->Caption().Pos(r.fftDataFile), 0);

    const int x = TabOf(pages, w.TabSheet_Signal_1);
    ASSERT_GE(x, 0);
    pages->UserSelectTab(x);
    for (TControl* control : MarkingStrip(w))
        EXPECT_TRUE(control->Visible()) << control->Name().ToUtf8();
    EXPECT_TRUE(w.TrackBar_PeakCutProz->Enabled());
    EXPECT_TRUE(w.BitBtn_ChartOut->Enabled());
    // The shown measurement stays as it was read.
    for (int a = 0; a < 3; ++a) {
        EXPECT_TRUE(w.AxisChannels[a]->Chart_Frequenz->Visible()) << a;
        EXPECT_FALSE(w.AxisChannels[a]->Label_NoData->Visible()) << a;
    }
    EXPECT_EQ(w.ShownSpectrumFile, r.fftDataFile);
}

TEST(Wind3834AnalyseReview, DuringARunATabChangeKeepsTheZoomOfTheShownBand) {
    using wind_analyse_review::TabOf;
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    wind_analyse_review::Measure(rig, 4.0, true);
    ASSERT_TRUE(w.SwitchedOn);
    wind_analyse_review::ShowAnalysePage(w);
    TPageControl* pages = w.PageControl_Analyze;
    pages->SetActivePage(w.TabSheet_Signal_1);

    Pellam3834Channel& x = *w.AxisChannels[0];
    TChartAxis* frequency = x.Chart_Frequenz->BottomAxis();
    const double before = frequency->Maximum() - frequency->Minimum();
    x.VrBButton_fZoomIn->OnClick(x.VrBButton_fZoomIn);
    const double zoomedMin = frequency->Minimum();
    const double zoomedMax = frequency->Maximum();
    ASSERT_LT(zoomedMax - zoomedMin, before);
    rig.Run(0.5);

    const int y = TabOf(pages, w.TabSheet_Signal_2);
    ASSERT_GE(y, 0);
    pages->UserSelectTab(y);
    // The band shown (15, index 1) remembers the zoomed range, so that the
    // page, filled again, shows it.
    const TForm_Pellam3834::AxisStateT& kept = w.BandAxisMemory[0][1].spectrumBottom;
    EXPECT_TRUE(kept.saved);
    EXPECT_DOUBLE_EQ(kept.minimum, zoomedMin);
    EXPECT_DOUBLE_EQ(kept.maximum, zoomedMax);
    pages->UserSelectTab(TabOf(pages, w.TabSheet_Signal_1));
    EXPECT_DOUBLE_EQ(frequency->Minimum(), zoomedMin);
    EXPECT_DOUBLE_EQ(frequency->Maximum(), zoomedMax);
    rig.SwitchOff();
}

TEST(Wind3834AnalyseReview, AxisTabsAreDrawnInTheirAxisColours) {
    using wind_analyse_review::TabOf;
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    // No selection: every axis tab is shown.
    w.StringGrid_Storage->SetRow(0);
    wind_analyse_review::ShowAnalysePage(w);
    TPageControl* pages = w.PageControl_Analyze;
    TTabSheet* axes[] = {w.TabSheet_Signal_1, w.TabSheet_Signal_2, w.TabSheet_Signal_3};
    const TColor colours[] = {clNavy, clPurple, clGreen};
    for (int active = 0; active < 3; ++active) {
        pages->SetActivePage(axes[active]);
        TBitmap picture;
        picture.SetSize(pages->Width(), pages->Height());
        pages->Paint(picture.Canvas());
        for (int a = 0; a < 3; ++a) {
            const int tab = TabOf(pages, axes[a]);
            ASSERT_GE(tab, 0);
            const TRect r = pages->TabRect(tab);
            // A corner of the tab, clear of its caption.
            const TColor fill = picture.Canvas().Pixel(r.Left + 2, r.Top + 2);
            EXPECT_EQ(fill, a == active ? colours[a] : ColorToRGB(w.Color()))
                << "tab " << a << " with " << active << " active";
        }
        const TRect info = pages->TabRect(TabOf(pages, w.TabSheet_Info));
        EXPECT_EQ(picture.Canvas().Pixel(info.Left + 2, info.Top + 2), ColorToRGB(pages->Color()));
    }
}
