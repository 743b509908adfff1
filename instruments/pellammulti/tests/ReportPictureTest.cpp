// The spectrum picture of an axis that the reports print for the variables
// 104 to 106: both spectrum charts one above the other, the peak lists
// beside them (at most 14 rows, ending at the first peak without a
// frequency) and a black frame; and which measurements have which pictures.
#include "Chart.h"
#include "Clipboard.h"
#include "Frame_Config_Report.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "ModeWindowRig.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

template <class Window> void PictureStore(Window& w, int modeId) {
    static MeasurementModeT modes[] = {MeasurementModeT(258), MeasurementModeT(50),
                                       MeasurementModeT(51),  MeasurementModeT(97),
                                       MeasurementModeT(98),  MeasurementModeT(13)};
    auto result = std::make_unique<ResultT>();
    for (MeasurementModeT& m : modes)
        if (m.id == modeId)
            result->mode = &m;
    w.AddToStorage(std::move(result));
}

// The rows of a peak list: its separator lines, one under the head and one
// under each row, 16 pixels apart from y + 14.
int PictureListRows(const TBitmap& bitmap, int x, int top) {
    int lines = 0;
    while (top + 14 + 16 * lines < bitmap.Height() &&
           bitmap.Pixel(x, top + 14 + 16 * lines) == clBlack)
        ++lines;
    return lines - 1;
}

TEST(ReportPicture, BothChartsThePeakListsAndAFrame) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
    auto& w = *rig.form;
    PictureStore(w, 258);
    auto& channel = *w.AxisChannels[0];
    for (int i = 0; i < 20; ++i) {
        channel.PeakBins1[i] = i + 1;
        channel.PeakFrequencies1[i] = 10.0 * (i + 1);
        channel.PeakAmplitudes1[i] = 0.01 * (20 - i);
        channel.PeakBins2[i] = i + 1;
        channel.PeakFrequencies2[i] = i == 2 ? 0.0 : 5.0 * (i + 1);
        channel.PeakAmplitudes2[i] = 0.5;
    }
    std::unique_ptr<TBitmap> picture(w.BuildSpectrumBitmap(0));
    ASSERT_NE(picture, nullptr);
    const int width = channel.Chart1_Frequenz->Width();
    const int h1 = channel.Chart1_Frequenz->Height();
    const int h2 = channel.Chart2_Frequenz->Height();
    ASSERT_GT(width, 0);
    if (const char* keep = std::getenv("REPORT_PICTURE_BMP"))
        picture->SaveToFile(UnicodeString(keep));
    EXPECT_EQ(picture->Width(), width + 150);
    EXPECT_EQ(picture->Height(), h1 + 30 + h2);
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{picture->Width() - 1, 0}, std::pair{0, picture->Height() - 1},
          std::pair{picture->Width() - 1, picture->Height() - 1}})
        EXPECT_EQ(picture->Pixel(x, y), clBlack) << x << " " << y;
    // 20 peaks list 14; the third peak without frequency ends the list at 2.
    EXPECT_EQ(PictureListRows(*picture, width + 27, 5), 14);
    EXPECT_EQ(PictureListRows(*picture, width + 27, picture->Height() - h2 + 5), 2);

    // The report variable of the axis, and none for the event pictures.
    TReportTree* tree = w.Frame_Config_Report->ReportTree1;
    auto printed = PrintedVariable(tree, 104);
    auto* bmp = dynamic_cast<BMPReportVariable*>(printed.get());
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->bitmap->Width(), width + 150);
    for (int index : {42, 77, 78, 79, 107})
        EXPECT_EQ(PrintedVariable(tree, index), nullptr) << index;

    // The same picture to the clipboard from the axis page; nothing on the
    // "Info" page.
    Clipboard()->Reset();
    w.PageControl_Analyze->SetActivePage(w.TabSheet_Info);
    w.BitBtn_ChartOutClick(w.BitBtn_ChartOut);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    w.PageControl_Analyze->SetActivePage(w.TabSheet_Signal_1);
    w.BitBtn_ChartOutClick(w.BitBtn_ChartOut);
    TBitmap copied;
    ASSERT_TRUE(Clipboard()->GetBitmap(copied));
    EXPECT_EQ(copied.Width(), width + 150);

    // A hidden chart gives no picture, and the clipboard stays cleared.
    channel.Chart2_Frequenz->SetVisible(false);
    EXPECT_EQ(w.BuildSpectrumBitmap(0), nullptr);
    EXPECT_EQ(PrintedVariable(tree, 104), nullptr);
    w.BitBtn_ChartOutClick(w.BitBtn_ChartOut);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    Clipboard()->Reset();
}

// The spectrum picture prints as lines and text: both charts' labels, the
// head, the units and the peak lists stand as words where the bitmap shows
// them, scaled to the printer.
TEST(ReportPicture, ThePicturePrintsItsTextsAsText) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
    auto& w = *rig.form;
    PictureStore(w, 258);
    auto& channel = *w.AxisChannels[0];
    for (int i = 0; i < 20; ++i) {
        channel.PeakBins1[i] = i < 3 ? i + 1 : -1;
        channel.PeakFrequencies1[i] = 10.0 * (i + 1);
        channel.PeakAmplitudes1[i] = 0.25 * (i + 1);
        channel.PeakBins2[i] = i < 2 ? i + 1 : -1;
        channel.PeakFrequencies2[i] = 40.0 * (i + 1);
        channel.PeakAmplitudes2[i] = 0.5 * (i + 1);
    }
    // A printer of the test's own: the process printer keeps its last job.
    TPrinter printer;
    PdfSpool spool(&printer);
    const UnicodeString job = PrintPictureReport(w.Frame_Config_Report->ReportTree1,
                                                 w.ComboBox_ReportTree1, &printer, 104, 20, 20);
    ASSERT_FALSE(job.IsEmpty());
    EXPECT_EQ(PdfImageCount(job), 0);

    const int width = channel.Chart1_Frequenz->Width();
    const int h1 = channel.Chart1_Frequenz->Height();
    const int height = h1 + 30 + channel.Chart2_Frequenz->Height();
    std::vector<PictureTextT> texts;
    AddChartLabelTexts(texts, channel.Chart1_Frequenz, 0, 0);
    AddChartLabelTexts(texts, channel.Chart2_Frequenz, 0,
                       height - channel.Chart2_Frequenz->Height());
    ASSERT_GE(texts.size(), 8u);
    TCanvas measure;
    measure.Font.SetHeight(14);
    const int line = measure.TextHeight("Ay");
    // The ship mode measures acceleration in millimetres.
    const MeasurementModeT mode(258);
    ASSERT_EQ(mode.quantityIndex, 0);
    ASSERT_EQ(mode.unitIndex, 1);
    const std::string unit = "mm/s\xC2\xB2";
    texts.push_back({"X", width - 180, 1, line});
    texts.push_back({unit, 5, h1 - 30, line});
    texts.push_back({unit, 5, height - 30, line});
    // Each list: its head, then a row per peak 16 pixels apart.
    const auto list = [&](int top, int rows, double step, double amplitude) {
        texts.push_back({"Hz", width + 35, top, line});
        texts.push_back({unit, width + 85, top, line});
        for (int i = 0; i < rows; ++i) {
            const int y = top + 16 * (i + 1);
            // In the number form of the window's peak lists.
            UnicodeString frequency;
            UnicodeString value;
            DoubleToEngineering(step * (i + 1), frequency);
            DoubleToEngineering(amplitude * (i + 1), value);
            texts.push_back({frequency.ToUtf8(), width + 30, y, line});
            texts.push_back({value.ToUtf8(), width + 90, y, line});
        }
    };
    list(5, 3, 10.0, 0.25);
    list(height - channel.Chart2_Frequenz->Height() + 5, 2, 40.0, 0.5);
    ExpectPictureTexts(job, PicturePlaceT{20, 20}, texts);
}

// The drawing that prints is the bitmap's: replayed on a bitmap of its size
// it gives the bitmap's pixels, the texts, lists and frame included.
TEST(ReportPicture, TheDrawingReplayedAtItsSizeIsTheBitmap) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
    auto& w = *rig.form;
    PictureStore(w, 258);
    auto& channel = *w.AxisChannels[0];
    for (int i = 0; i < 20; ++i) {
        channel.PeakBins1[i] = i + 1;
        channel.PeakFrequencies1[i] = 10.0 * (i + 1);
        channel.PeakAmplitudes1[i] = 0.01 * (20 - i);
        channel.PeakBins2[i] = i < 5 ? i + 1 : -1;
        channel.PeakFrequencies2[i] = 5.0 * (i + 1);
        channel.PeakAmplitudes2[i] = 0.5;
    }
    std::unique_ptr<TVectorPicture> drawing;
    std::unique_ptr<TBitmap> bitmap(w.BuildSpectrumBitmap(0, &drawing));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->Width(), bitmap->Width());
    ASSERT_EQ(drawing->Height(), bitmap->Height());
    // Without a drawing asked for, the same bitmap.
    std::unique_ptr<TBitmap> alone(w.BuildSpectrumBitmap(0));
    ASSERT_NE(alone, nullptr);

    TBitmap replayed(bitmap->Width(), bitmap->Height());
    replayed.Canvas().StretchDraw(TRect{0, 0, bitmap->Width(), bitmap->Height()}, *drawing);
    int differing = 0;
    int differingAlone = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) {
            differing += replayed.Pixel(x, y) != bitmap->Pixel(x, y);
            differingAlone += alone->Pixel(x, y) != bitmap->Pixel(x, y);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(differingAlone, 0);
}

TEST(ReportPicture, OnlyTheAxesTheMeasurementMeasuredHavePictures) {
    struct CaseT {
        int modeId;
        bool x, y, z;
    };
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
        auto& w = *rig.form;
        for (const CaseT& c : {CaseT{50, true, true, true}, CaseT{51, true, false, false}}) {
            SCOPED_TRACE(c.modeId);
            w.measurementStorage.clear();
            PictureStore(w, c.modeId);
            w.StringGrid_Storage->SetRowCount(3);
            w.StringGrid_Storage->SetRow(1);
            TReportTree* tree = w.Frame_Config_Report->ReportTree1;
            EXPECT_EQ(PrintedVariable(tree, 104) != nullptr, c.x);
            EXPECT_EQ(PrintedVariable(tree, 105) != nullptr, c.y);
            EXPECT_EQ(PrintedVariable(tree, 106) != nullptr, c.z);
            // A row without a measurement: no picture.
            w.StringGrid_Storage->SetRow(2);
            EXPECT_EQ(PrintedVariable(tree, 104), nullptr);
        }
    }
    {
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
        auto& w = *rig.form;
        for (const CaseT& c : {CaseT{97, false, false, true}, CaseT{98, true, true, false},
                               CaseT{13, true, true, true}}) {
            SCOPED_TRACE(c.modeId);
            w.measurementStorage.clear();
            PictureStore(w, c.modeId);
            w.StringGrid_Storage->SetRowCount(3);
            w.StringGrid_Storage->SetRow(1);
            TReportTree* tree = w.Frame_Config_Report->ReportTree1;
            EXPECT_EQ(PrintedVariable(tree, 104) != nullptr, c.x);
            EXPECT_EQ(PrintedVariable(tree, 105) != nullptr, c.y);
            EXPECT_EQ(PrintedVariable(tree, 106) != nullptr, c.z);
        }
    }
}

} // namespace
