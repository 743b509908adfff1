// The result export of the window with 3D views: the text table read back by
// numpy (blocks of the history oldest first in the 3D view, the shown entry
// in the 2D view), the phase columns and the decimal separator, writes that
// fail, the pictures of both views with their captions, the storage methods
// of the two types, triggered storage with its minimum interval on the
// manual clock, and the frame's configuration keys.
#include "Fennic3DRigSupport.h"
#include "SpectrumFeed.h"

#include "Clipboard.h"
#include "Clock.h"
#include "CommandOutput.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DFrameExport.h"
#include "Fennic3DWaterfallCursors.h"
#include "Inihelper.h"
#include "LogCapture.h"
#include "PictureCheck.h"
#include "ReporterLog.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennic3d::T;
using fennic3d_rig::Fennic3DRig;

// Lines of the spectra: 101 lines 1 Hz apart.
constexpr unsigned kLines = 101;

struct BlockT {
    std::string label;
    double time = 0;
    int rows = 0, columns = 0;
    double firstX = 0, lastX = 0, amplitude = 0;
};

struct TableT {
    bool bom = false;
    int header = -1;
    std::vector<BlockT> blocks;
};

class Fennic3DExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clipboard()->Reset();
        saved = UserFormatSettings();
        frame = form->exportFrame;
        ASSERT_NE(frame, nullptr);
        Fennic3DChannel* channel = rig.Channel();
        // Exact factors: the table holds the lines' magnitudes.
        channel->UnitFactor = 1.0;
        channel->AmplitudeFactor = 1.0;
        channel->DBDisplay = false;
        form->rectifierFactor = 1.0;
        form->hzToUnit = 1.0;
        form->unitToHz = 1.0;
        form->unitIndex = 0;
        form->frequencyAxis->SetMinMax(1.0, 10.0);
        ShowPhase(false);
    }
    void TearDown() override {
        SetUserFormatSettings(saved);
        Clipboard()->Reset();
    }

    // A ring of capacity entries fed with count spectra; spectrum k (from 1)
    // has every line at magnitude k and arrives at 0.5·k s.
    void FillHistory(int capacity, int count) {
        Fennic3DChannel* channel = rig.Channel();
        channel->History.Rebuild(capacity, channel, feed.endpoint.get());
        channel->History.Allocate(1.0, static_cast<int>(kLines));
        for (int k = 1; k <= count; ++k) {
            feed.source->Deliver(std::vector<std::complex<float>>(
                kLines, std::complex<float>(static_cast<float>(k), 0.0f)));
            double si = 1.0;
            ASSERT_EQ(channel->History.Offer(feed.endpoint.get(), 0.5 * k, si), 0);
        }
        channel->SIMultiplier = 1.0;
    }
    void ShowPhase(bool on) { rig.Channel()->PhaseAxis->SetEndPosition(on ? 33.0 : 0.0); }
    void ToFile(int format, const std::string& name) {
        frame->RadioButton_ToFile->SetChecked(true);
        frame->RadioButton_DestinationClick(nullptr);
        frame->RadioButton_Bitmap->SetChecked(format == ExportFormat::Bitmap);
        frame->RadioButton_PNG->SetChecked(format == ExportFormat::PNG);
        frame->RadioButton_EMF->SetChecked(format == ExportFormat::Metafile);
        frame->RadioButton_Text->SetChecked(format == ExportFormat::Text);
        frame->VrStrEdit_File->SetText(UnicodeString::FromUtf8(name));
    }
    // Several files in one run of the reader: starting Python with numpy
    // costs more than reading a table.
    std::vector<TableT> ReadTables(const std::vector<std::string>& files,
                                   const std::string& decimal = ".") {
        std::string command = "/usr/bin/python3 " PX_TEST_DATA_DIR "/export_table_reader.py";
        for (const std::string& file : files)
            command += " '" + file + "' '" + decimal + "'";
        std::istringstream out(CommandOutput(command + " 2>&1"));
        std::vector<TableT> tables;
        std::string word;
        while (out >> word) {
            if (word == "file") {
                tables.emplace_back();
            } else if (tables.empty()) {
                ADD_FAILURE() << "reader: " << word;
            } else if (word == "bom") {
                int b = 0;
                out >> b;
                tables.back().bom = b != 0;
            } else if (word == "header") {
                out >> tables.back().header;
            } else if (word == "block") {
                BlockT b;
                out >> b.label >> b.time >> b.rows >> b.columns >> b.firstX >> b.lastX >>
                    b.amplitude;
                tables.back().blocks.push_back(b);
            } else {
                ADD_FAILURE() << "reader: " << word;
            }
        }
        EXPECT_EQ(tables.size(), files.size());
        tables.resize(files.size());
        return tables;
    }
    TableT ReadTable(const std::string& file, const std::string& decimal = ".") {
        return ReadTables({file}, decimal)[0];
    }
    std::string ExportTextFile(const std::string& name) {
        ToFile(ExportFormat::Text, dir.file(name));
        form->ExportData(2);
        return dir.file(name);
    }

    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    TFrame_Export* frame = nullptr;
    spectrum_feed::SpectrumFeed feed{kLines};
    TempDirT dir{"fennic3d-export"};
    TFormatSettings saved;
};

// ---------------------------------------------------------------- text table

TEST_F(Fennic3DExportTest, HistoryBlocksOldestFirstInThe3DView) {
    struct CaseT {
        int capacity, count;
        std::vector<std::string> labels;
        double firstAmplitude; // of the oldest written spectrum
    };
    const std::vector<CaseT> cases = {
        {32, 5, {"1/32", "2/32", "3/32", "4/32", "5/32"}, 1.0},
        // A full ring that wrapped: spectra 3 to 6 remain, oldest first.
        {4, 6, {"1/4", "2/4", "3/4", "4/4"}, 3.0},
    };
    form->Show3D();
    std::vector<std::string> files;
    for (const CaseT& c : cases) {
        FillHistory(c.capacity, c.count);
        files.push_back(ExportTextFile("verlauf" + std::to_string(files.size() + 1) + ".txt"));
    }
    const std::vector<TableT> tables = ReadTables(files);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CaseT& c = cases[i];
        const TableT& table = tables[i];
        SCOPED_TRACE(c.capacity);
        EXPECT_TRUE(table.bom);
        EXPECT_EQ(table.header, 6);
        ASSERT_EQ(table.blocks.size(), c.labels.size());
        for (std::size_t b = 0; b < c.labels.size(); ++b) {
            const BlockT& block = table.blocks[b];
            const double spectrum = c.firstAmplitude + static_cast<double>(b);
            EXPECT_EQ(block.label, c.labels[b]);
            EXPECT_DOUBLE_EQ(block.time, 0.5 * spectrum);
            EXPECT_DOUBLE_EQ(block.amplitude, spectrum);
            // Lines 1 to 9 of the visible 1 .. 10 Hz, frequency and amplitude.
            EXPECT_EQ(block.rows, 9);
            EXPECT_EQ(block.columns, 2);
            EXPECT_EQ(block.firstX, 1.0);
            EXPECT_EQ(block.lastX, 9.0);
        }
    }
}

TEST_F(Fennic3DExportTest, The2DViewWritesOnlyTheShownEntry) {
    form->Show2D();
    FillHistory(8, 3);
    struct CaseT {
        int cursorIndex; // the spectrum cursor's entry, -1: the newest
        std::size_t blocks;
        double amplitude;
    };
    const std::vector<CaseT> cases = {{-1, 1, 3.0}, {0, 1, 1.0}, {5, 0, 0.0}};
    std::vector<std::string> files;
    for (const CaseT& c : cases) {
        rig.Channel()->SpectrumCursorIndex = c.cursorIndex;
        files.push_back(ExportTextFile("kurve" + std::to_string(files.size() + 1) + ".txt"));
    }
    const std::vector<TableT> tables = ReadTables(files);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CaseT& c = cases[i];
        const TableT& table = tables[i];
        SCOPED_TRACE(c.cursorIndex);
        // An unfilled shown entry leaves the six header lines alone.
        EXPECT_EQ(table.header, 6);
        ASSERT_EQ(table.blocks.size(), c.blocks);
        if (c.blocks == 0)
            continue;
        EXPECT_EQ(table.blocks[0].label, "-");
        EXPECT_DOUBLE_EQ(table.blocks[0].amplitude, c.amplitude);
        EXPECT_DOUBLE_EQ(table.blocks[0].time, 0.5 * c.amplitude);
    }
    rig.Channel()->SpectrumCursorIndex = -1;
}

TEST_F(Fennic3DExportTest, HeaderLinesAndPhaseColumns) {
    form->Show2D();
    FillHistory(4, 1);
    for (bool phase : {false, true}) {
        SCOPED_TRACE(phase);
        ShowPhase(phase);
        std::string text;
        ASSERT_TRUE(form->BuildExportText(text));
        const std::vector<std::string> lines = Split(text, '\n');
        ASSERT_GE(lines.size(), 8u);
        const std::size_t cells = phase ? 3 : 2;
        for (int l = 1; l <= 5; ++l)
            EXPECT_EQ(Split(lines[static_cast<std::size_t>(l)], '\t').size(), cells) << l;
        EXPECT_EQ(lines[3].rfind("f\t", 0), 0u) << lines[3];
        EXPECT_EQ(lines[4].rfind("Hz\t", 0), 0u) << lines[4];
        EXPECT_EQ(lines[3].find("\t" + T("Phase").ToUtf8()) != std::string::npos, phase);
        EXPECT_EQ(lines[4].ends_with("\t°"), phase) << lines[4];
        EXPECT_EQ(lines[6], "\tt = 0.5 s");
        EXPECT_EQ(Split(lines[7], '\t').size(), cells);
    }
}

TEST_F(Fennic3DExportTest, NumbersCarryTheUsersDecimalSeparator) {
    SetUserFormatSettings(TFormatSettings::German());
    form->Show3D();
    FillHistory(4, 2);
    const std::string path = ExportTextFile("komma.txt");
    const std::string bytes = dir.read("komma.txt");
    EXPECT_NE(bytes.find("+1,0000e+00\t+2,0000e+00"), std::string::npos);
    // The block's time is written as the standard stream writes it.
    EXPECT_NE(bytes.find("2/4\tt = 1 s"), std::string::npos);
    const TableT table = ReadTable(path, ",");
    ASSERT_EQ(table.blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(table.blocks[1].amplitude, 2.0);
}

TEST_F(Fennic3DExportTest, NothingAtAllWhileTheNewestEntryIsEmpty) {
    FillHistory(4, 0);
    ToFile(ExportFormat::Text, dir.file("leer.txt"));
    Clipboard()->SetAsText("vorher");
    for (int kind : {1, 2, 3})
        form->ExportText(kind);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
    EXPECT_EQ(Clipboard()->AsText(), "vorher");
}

TEST_F(Fennic3DExportTest, CopyButtonPutsTheTableOnTheClipboard) {
    form->Show3D();
    FillHistory(4, 2);
    frame->RadioButton_ToClipboard->SetChecked(true);
    frame->RadioButton_DestinationClick(nullptr);
    frame->RadioButton_Text->SetChecked(true);
    ASSERT_NE(form->BitBtn_Copy, nullptr);
    form->BitBtn_Copy->Click();
    const std::string clip = Clipboard()->AsText().ToUtf8();
    EXPECT_NE(clip.find("1/4\tt = 0.5 s\n"), std::string::npos) << clip;
    EXPECT_NE(clip.find("2/4\tt = 1 s\n"), std::string::npos) << clip;
    EXPECT_EQ(clip.find('\r'), std::string::npos);
}

// The abscissa as numpy reads it from the shared reader's output: rows, the
// first row's line, distinct values, the largest distance from the lines in
// steps, the decimals of the abscissa cells and whether every cell has its
// form ("%+.Ne" for the abscissa, "%+.4e" for the values).
struct AbscissaReadT {
    int rows = -1, first = -1, distinct = -1, form = -1, values = -1;
    double error = 1.0;
    std::string decimals;
};

AbscissaReadT ReadAbscissa(const std::string& file, const std::string& decimal, double step) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", step);
    std::istringstream out(CommandOutput("/usr/bin/python3 " PX_TEST_DATA_DIR
                                         "/../../../fennic/common/tests/data/abscissa_reader.py '" +
                                         file + "' '" + decimal + "' " + text + " 2>&1"));
    AbscissaReadT read;
    std::string word;
    while (out >> word) {
        if (word == "rows")
            out >> read.rows;
        else if (word == "first")
            out >> read.first;
        else if (word == "distinct")
            out >> read.distinct;
        else if (word == "error")
            out >> read.error;
        else if (word == "decimals")
            out >> read.decimals;
        else if (word == "form")
            out >> read.form;
        else if (word == "values")
            out >> read.values;
        else
            ADD_FAILURE() << "reader: " << word;
    }
    return read;
}

// Fine lines high up: every exported row keeps its own line's frequency,
// exact or within a thousandth of the spacing, in Hz and in 1/min, with
// either decimal separator. Rows and first lines by hand from the view.
TEST_F(Fennic3DExportTest, FineLinesHighUpKeepTheirOwnFrequencies) {
    struct CaseT {
        double spacing; // Hz
        int lines;
        double hzToUnit;
        double lo, hi; // the view in the shown unit
        const char* decimal;
        int rows, first, decimals;
    };
    const CaseT cases[] = {
        // 25600/65536 Hz needs 10 decimals to be exact; 8 leave 1e-4 Hz.
        {0.390625, 51201, 1.0, 19000.0, 20000.0, ".", 2560, 48640, 8},
        // 44100/65536 Hz, where single precision misses by 1.5 thousandths.
        {44100.0 / 65536.0, 29723, 1.0, 19000.0, 20000.0, ",", 1487, 28235, 7},
        // 15 1/min apart around 600000 1/min: "+6.00015e+05" is exact.
        {0.25, 40401, 60.0, 600000.0, 606000.0, ".", 400, 40000, 5},
    };
    form->Show2D();
    Fennic3DChannel* channel = rig.Channel();
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.spacing) + " Hz x " + std::to_string(c.hzToUnit));
        TFormatSettings fs = saved;
        fs.DecimalSeparator = c.decimal[0];
        SetUserFormatSettings(fs);
        spectrum_feed::SpectrumFeed fine{static_cast<unsigned>(c.lines)};
        fine.endpoint->ResizeOutBuffers();
        ASSERT_EQ(fine.endpoint->GetOBSize(), static_cast<unsigned>(c.lines));
        channel->History.Rebuild(1, channel, fine.endpoint.get());
        channel->History.Allocate(c.spacing, c.lines);
        fine.source->Deliver(std::vector<std::complex<float>>(static_cast<std::size_t>(c.lines),
                                                              std::complex<float>(2.0f, 0.0f)));
        double si = 1.0;
        ASSERT_EQ(channel->History.Offer(fine.endpoint.get(), 0.5, si), 0);
        form->hzToUnit = c.hzToUnit;
        form->unitToHz = 1.0 / c.hzToUnit;
        form->frequencyAxis->SetMinMax(c.lo, c.hi);

        // A name of its own: an existing file would get a numbered sibling.
        const std::string name = "fein" + std::to_string(c.lines) + ".txt";
        const std::string file = ExportTextFile(name);
        const AbscissaReadT read = ReadAbscissa(file, c.decimal, c.spacing * c.hzToUnit);
        EXPECT_EQ(read.rows, c.rows) << dir.read(name).substr(0, 400);
        EXPECT_EQ(read.first, c.first);
        EXPECT_EQ(read.distinct, c.rows);
        EXPECT_LE(read.error, 1e-3);
        EXPECT_EQ(read.decimals, std::to_string(c.decimals));
        EXPECT_EQ(read.form, 1);
        EXPECT_EQ(read.values, 1);
        // The old readers of these tables still find every block.
        const TableT table = ReadTable(file, c.decimal);
        ASSERT_EQ(table.blocks.size(), 1u);
        EXPECT_EQ(table.blocks[0].rows, c.rows);
        EXPECT_EQ(table.blocks[0].columns, 2);
        EXPECT_DOUBLE_EQ(table.blocks[0].amplitude, 2.0);
        channel->History.Rebuild(1, channel, feed.endpoint.get());
    }
}

// A file that cannot be written is logged as a warning and never named as
// stored, so the e-mail reporters get nothing.
TEST_F(Fennic3DExportTest, FailedWritesAreLoggedAndNotReportedAsStored) {
    form->Show2D();
    FillHistory(4, 2);
    ReporterLog mail(1, "E-Mail");
    form->usedOutputs.push_back(OutputInfo{&mail, nullptr});
    LogCaptureT log;
    struct CaseT {
        int format;
        const char* name;
    };
    for (const CaseT& c :
         {CaseT{ExportFormat::Text, "ergebnis.txt"}, CaseT{ExportFormat::Bitmap, "ergebnis.bmp"},
          CaseT{ExportFormat::PNG, "ergebnis.png"},
          CaseT{ExportFormat::Metafile, "ergebnis.svg"}}) {
        SCOPED_TRACE(c.name);
        // An existing folder in which no file can be made, even by root.
        ToFile(c.format, std::string("/proc/self/") + c.name);
        const int before = static_cast<int>(LogCaptureT::Lines().size());
        form->ExportData(2);
        EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
        ASSERT_GT(static_cast<int>(LogCaptureT::Lines().size()), before);
        EXPECT_EQ(LogCaptureT::Lines().back().level, 1);
        form->ExportAndMail();
        EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
    }
    EXPECT_TRUE(mail.Files().empty());
    form->usedOutputs.clear();
}

// ---------------------------------------------------------------- pictures

class Fennic3DPictureTest : public Fennic3DExportTest {
protected:
    void SetUp() override {
        Fennic3DExportTest::SetUp();
        FillHistory(8, 3);
        rig.Channel()->Color = clRed;
        TStatusPanels* panels = rig.Channel()->StatusBar->Panels();
        panels->Items(0)->SetText("S");
        panels->Items(1)->SetText("Q");
    }
    void Copied(TBitmap& b) {
        Clipboard()->Reset();
        form->ExportBitmap(1, false);
        EXPECT_TRUE(Clipboard()->GetBitmap(b));
    }
};

TEST_F(Fennic3DPictureTest, BothViewsDrawTheirChartWithTheCaptionRows) {
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D);
        view3D ? form->Show3D() : form->Show2D();
        TBitmap image;
        Copied(image);
        const int chartHeight = form->Chart1->Height() - 1;
        ASSERT_EQ(image.Width(), form->Chart1->Width() - 1);
        ASSERT_EQ(image.Height(), chartHeight + 20 + 15);
        // The chart is drawn: ink in its area.
        EXPECT_GE(FirstInk(image, chartHeight / 2, 0, image.Width()), 0);
        // Without a cursor on, the parameter, measurand and unit at x = 160.
        const int row = chartHeight + 5 + 15;
        EXPECT_LE(FirstInk(image, row, 0, 160), 2);
        EXPECT_GE(FirstInk(image, row, 150, image.Width()), 160);
        EXPECT_LE(FirstInk(image, row, 150, image.Width()), 163);
    }
}

// The 3D view's picture is the waterfall's, not the hidden spectrum chart's.
TEST_F(Fennic3DPictureTest, The3DViewExportsTheWaterfall) {
    ASSERT_NE(form->WaterfallChart(), nullptr);
    form->Show2D();
    TBitmap flat;
    Copied(flat);
    form->Show3D();
    TBitmap waterfall;
    Copied(waterfall);
    ASSERT_EQ(waterfall.Width(), flat.Width());
    ASSERT_EQ(waterfall.Height(), flat.Height());
    const int chartHeight = form->Chart1->Height() - 1;
    int differing = 0;
    for (int y = 0; y < chartHeight; ++y)
        for (int x = 0; x < flat.Width(); ++x)
            differing += flat.Pixel(x, y) != waterfall.Pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, flat.Width());
}

// The caption block follows the cursor panel of the shown view: with only
// its second cursor on, the cursor column starts at x = 310.
TEST_F(Fennic3DPictureTest, CursorColumnOfTheShownViewsPanel) {
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D);
        view3D ? form->Show3D() : form->Show2D();
        TFrame_Cursor_Fyx3D* panel =
            view3D ? static_cast<TFrame_Cursor_Fyx3D*>(form->cursor3DFrame) : form->cursor2DFrame;
        TFrame_Cursor_Fyx3D* other =
            view3D ? form->cursor2DFrame : static_cast<TFrame_Cursor_Fyx3D*>(form->cursor3DFrame);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(other, nullptr);
        for (TFrame_Cursor_Fyx3D* p : {panel, other}) {
            p->SetSync(false);
            for (TCheckBox* box : {p->CheckBox_Cursor1_Active, p->CheckBox_Cursor2_Active}) {
                box->SetChecked(false);
                p->CheckBox_Cursor_ActiveClick(box);
            }
        }
        // Only the other view's panel has a cursor on: no cursor column.
        other->CheckBox_Cursor1_Active->SetChecked(true);
        other->CheckBox_Cursor_ActiveClick(other->CheckBox_Cursor1_Active);
        TBitmap image;
        Copied(image);
        const int y0 = form->Chart1->Height() - 1 + 5;
        EXPECT_LT(FirstInk(image, y0, 150, image.Width()), 0);

        panel->CheckBox_Cursor2_Active->SetChecked(true);
        panel->CheckBox_Cursor_ActiveClick(panel->CheckBox_Cursor2_Active);
        ASSERT_TRUE(panel->cursor[1]->active);
        Copied(image);
        for (int top : {y0, y0 + 15}) {
            EXPECT_LT(FirstInk(image, top, 290, 310), 0) << top - y0;
            const int ink = FirstInk(image, top, 310, image.Width());
            EXPECT_GE(ink, 310) << top - y0;
            EXPECT_LE(ink, 313) << top - y0;
        }
        other->CheckBox_Cursor1_Active->SetChecked(false);
        other->CheckBox_Cursor_ActiveClick(other->CheckBox_Cursor1_Active);
        panel->CheckBox_Cursor2_Active->SetChecked(false);
        panel->CheckBox_Cursor_ActiveClick(panel->CheckBox_Cursor2_Active);
    }
}

// With both cursors on, the second column still starts at x = 310, and each
// caption stands on its own white box: a long first column's text leaves no
// ink inside the second column's captions.
TEST_F(Fennic3DPictureTest, BothCursorColumnsAndCaptionBoxes) {
    // Pure colours, told apart on the antialiased glyph edges.
    const auto hue = [](const TBitmap& b, int x, int y) {
        const TColor c = b.Pixel(x, y);
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, bl = (c >> 16) & 0xFF;
        return g > r + 60 && g > bl + 60 ? 1 : bl > r + 60 && bl > g + 60 ? 2 : 0;
    };
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D);
        view3D ? form->Show3D() : form->Show2D();
        TFrame_Cursor_Fyx3D* panel =
            view3D ? static_cast<TFrame_Cursor_Fyx3D*>(form->cursor3DFrame) : form->cursor2DFrame;
        ASSERT_NE(panel, nullptr);
        panel->SetSync(false);
        for (TCheckBox* box : {panel->CheckBox_Cursor1_Active, panel->CheckBox_Cursor2_Active}) {
            box->SetChecked(true);
            panel->CheckBox_Cursor_ActiveClick(box);
        }
        ASSERT_TRUE(panel->cursor[0]->active && panel->cursor[1]->active);
        ASSERT_TRUE(panel->cursor[0]->tool && panel->cursor[1]->tool);
        panel->cursor[0]->tool->Pen.Color = clLime;
        panel->cursor[1]->tool->Pen.Color = clBlue;
        // The first column's head runs far past x = 310.
        panel->Label_f1->SetCaption("f: 12345678901234567890123456789012345678901234567890 Hz");
        panel->Label_f2->SetCaption("f: 2 Hz");

        TBitmap image;
        Copied(image);
        const int y0 = form->Chart1->Height() - 1 + 5;
        int firstBlue = -1, lastBlue = -1;
        for (int x = 150; x < image.Width(); ++x)
            for (int y = y0; y < y0 + 15; ++y)
                if (hue(image, x, y) == 2) {
                    firstBlue = firstBlue < 0 ? x : firstBlue;
                    lastBlue = x;
                }
        ASSERT_GE(firstBlue, 0);
        EXPECT_GE(firstBlue, 310);
        EXPECT_LE(firstBlue, 313);
        // Lime ink on both sides of the second head, none within it.
        int limeBefore = 0, limeWithin = 0, limeAfter = 0;
        for (int x = 150; x < image.Width(); ++x)
            for (int y = y0; y < y0 + 15; ++y)
                if (hue(image, x, y) == 1)
                    ++(x < firstBlue ? limeBefore : x <= lastBlue ? limeWithin : limeAfter);
        EXPECT_GT(limeBefore, 0);
        EXPECT_GT(limeAfter, 0);
        EXPECT_EQ(limeWithin, 0);

        for (TCheckBox* box : {panel->CheckBox_Cursor1_Active, panel->CheckBox_Cursor2_Active}) {
            box->SetChecked(false);
            panel->CheckBox_Cursor_ActiveClick(box);
        }
    }
}

TEST_F(Fennic3DPictureTest, PicturesToFilesUnderTheirNames) {
    form->Show3D();
    struct CaseT {
        int format, kind;
        const char* field;
        const char* written;
    };
    for (const CaseT& c : {CaseT{ExportFormat::PNG, 2, "bild.png", "bild.png"},
                           CaseT{ExportFormat::PNG, 2, "bild.png", "bild(1).png"},
                           CaseT{ExportFormat::Bitmap, 3, "lauf.bmp", "data.bmp"},
                           CaseT{ExportFormat::Metafile, 2, "grafik.svg", "grafik.svg"}}) {
        SCOPED_TRACE(c.written);
        ToFile(c.format, dir.file(c.field));
        frame->Export(c.kind);
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.written)));
        EXPECT_EQ(frame->GetLastFileName(), dir.ufile(c.written));
        EXPECT_GT(std::filesystem::file_size(dir.file(c.written)), 100u);
    }
}

// ---------------------------------------------------------------- storage

TEST(Fennic3DExportMethods, TheTypeDecidesTheStorageMethods) {
    struct CaseT {
        unsigned type;
        int methods;
    };
    for (const CaseT& c : {CaseT{440, 2}, CaseT{450, 5}}) {
        SCOPED_TRACE(c.type);
        fennic3d_rig::RigOptions options;
        options.type = c.type;
        Fennic3DRig rig(options);
        const TFrame_Export* frame = rig.form->exportFrame;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ComboBox_StorageMethod->Items()->Count(), c.methods);
        EXPECT_EQ(frame->ComboBox_StorageMethod->ItemIndex(), 0);
        EXPECT_EQ(frame->Parent(), rig.form->TabSheet_DataTransfer);
        EXPECT_EQ(frame->Name(), "Frame_Export");
    }
}

// Storage at every triggered result with "nicht schneller aufeinanderfolgend,
// als" 5 s: a result stores and starts the timer, results within the next
// 5 s store nothing, the timer's tick ends the hold and the next result
// stores again.
TEST(Fennic3DExportMethods, TriggeredStorageKeepsTheMinimumInterval) {
    ScopedManualClock clock;
    TempDirT dir("fennic3d-trigger");
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    TFrame_Export* frame = form->exportFrame;
    rig.SetSine(0, 1.0, 100.0);
    // A trigger line that rises once a second.
    rig.device.SetTrigger(0, [](std::int64_t i) { return i % 2048 < 16; });
    form->triggerMode = 1;
    form->RadioButton_digital->SetChecked(true);
    form->RadioButton_analog->SetChecked(false);

    frame->RadioButton_ToFile->SetChecked(true);
    frame->RadioButton_DestinationClick(nullptr);
    frame->RadioButton_Text->SetChecked(true);
    frame->VrStrEdit_File->SetText(dir.ufile("trigger.txt"));
    frame->ComboBox_StorageMethod->SetItemIndex(StorageMethod::Trigger);
    frame->ComboBox_StorageMethodChange(nullptr);
    frame->CheckBox_LimitStorageFrequency->SetChecked(true);
    frame->MaskEdit_BlockStorageTime->SetText("00:00:05");
    frame->MaskEdit_BlockStorageTimeChange(nullptr);
    frame->CheckBox_LimitStorageFrequencyClick(nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn);

    // 14 s of cycles at 8 per second, the manual clock going along.
    std::vector<double> stores;
    int files = 0, results = 0;
    for (int cycle = 1; cycle <= 14 * 8; ++cycle) {
        const int received = rig.Channel()->History.Received();
        rig.Cycle();
        results += rig.Channel()->History.Received() > received ? 1 : 0;
        int now = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            now += e.is_regular_file() ? 1 : 0;
        if (now > files) {
            stores.push_back(cycle / 8.0);
            EXPECT_TRUE(frame->Timer_Storage->Enabled()) << "hold not started at " << cycle;
        }
        files = now;
        clock->AdvanceMs(125);
        ::ProcessMessages();
    }
    ASSERT_GE(results, 10);
    ASSERT_GE(stores.size(), 2u);
    // One store per hold: never two within 5 s, and the next one within
    // a second of the hold's end.
    for (std::size_t k = 1; k < stores.size(); ++k) {
        EXPECT_GE(stores[k] - stores[k - 1], 5.0) << k;
        EXPECT_LE(stores[k] - stores[k - 1], 6.5) << k;
    }
    rig.SwitchOff();
}

// ---------------------------------------------------------------- settings

TEST(Fennic3DExportSettings, KeysInOrderAndReadInEveryPass) {
    Fennic3DRig rig;
    TFrame_Export* frame = rig.form->exportFrame;
    ASSERT_NE(frame, nullptr);
    frame->RadioButton_ToFile->SetChecked(true);
    frame->RadioButton_DestinationClick(nullptr);
    frame->RadioButton_PNG->SetChecked(true);
    frame->RadioButton_FormatClick(nullptr);
    frame->VrStrEdit_File->SetText("/tmp/messung.png");
    TStringList lines;
    frame->WriteConfig(&lines);
    const std::vector<std::string> keys = {
        "DataDestination",       "Filename",        "DataFormat", "StorageMethod", "StorageClock",
        "LimitStorageFrequency", "BlockStorageTime"};
    ASSERT_EQ(lines.Count(), static_cast<int>(keys.size()));
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(lines.Strings(i).ToUtf8().rfind(keys[static_cast<std::size_t>(i)] + "=", 0), 0u)
            << lines.Strings(i).ToUtf8();
    EXPECT_EQ(lines.Strings(2), "DataFormat=1");

    // Any pass reads every key; a format outside 0 .. 3 keeps the format
    // and renews the extension of the name read.
    TStringList read = Fennic3DRig::Lines(
        {"DataDestination=0", "Filename=/tmp/neu.txt", "DataFormat=7", "StorageMethod=4",
         "StorageClock=00:00:00", "LimitStorageFrequency=0", "BlockStorageTime=00:01:00"});
    ConfigIOT config(&read);
    frame->ReadConfig(config, 3);
    EXPECT_TRUE(frame->RadioButton_ToClipboard->Checked());
    EXPECT_TRUE(frame->RadioButton_PNG->Checked());
    EXPECT_EQ(frame->VrStrEdit_File->Text(), "/tmp/neu.png");
    EXPECT_EQ(frame->GetStorageMethod(), 4);
    EXPECT_EQ(frame->MaskEdit_StorageClock->Text(), "00:00:01");
    EXPECT_FALSE(frame->CheckBox_LimitStorageFrequency->Checked());
    EXPECT_EQ(frame->MaskEdit_BlockStorageTime->Text(), "00:01:00");
}

} // namespace
