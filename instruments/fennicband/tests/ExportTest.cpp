// The band analyzer's result writers as its export frame drives them. The
// band table as text: six header lines with one field per channel (two for a
// channel with peak values), then one row per band of the shown range with
// the exact mid frequency and the channels' values, read back by numpy
// (data/read_band_table.py). The chart pictures with their caption block,
// read back by the BMP reader, Cairo and Python's XML reader; pictures that
// cannot be written.
#include "FennicBandRigSupport.h"

#include "Clipboard.h"
#include "CommandOutput.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameSignal.h"
#include "LogCapture.h"
#include "OutputGeneric.h"
#include "PictureCheck.h"
#include "ReporterLog.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.4e", value);
    return text;
}

// The peak detector of a channel switched on ("aus" is the first item).
void PeakOn(FennicBandChannelT* channel) {
    TFrame_SignalFyxB* frame = channel->SignalFrame;
    ASSERT_NE(frame, nullptr);
    frame->ComboBox_Peak->SetItemIndex(1);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    ASSERT_TRUE(channel->HasPeakDetector());
}

TEST(FennicBandExportText, FourChannelsWithPeaksGiveNineColumns) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    for (int i = 0; i < 3; ++i)
        rig.AddChannel();
    ASSERT_EQ(form->NumChannels, 4);
    for (int i = 0; i < 4; ++i)
        PeakOn(rig.Channel(i));
    form->TimerPanel->RemainingTime = 0.0;

    const std::vector<std::string> lines = Split(form->BandTableText(), '\n');
    ASSERT_GT(lines.size(), 7u);
    EXPECT_EQ(Split(lines[0], '\t').size(), 1u) << "date and time alone";
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Split(lines[static_cast<std::size_t>(i)], '\t').size(), 9u)
            << "header line " << i + 1;
    EXPECT_EQ(Split(lines[3], '\t').front(), "f");
    EXPECT_EQ(Split(lines[4], '\t').front(), "Hz");
    // Detector line: the RMS choice, then the peak choice of each channel.
    const std::vector<std::string> detectors = Split(lines[5], '\t');
    EXPECT_EQ(detectors[1], rig.Channel(0)->SignalFrame->ComboBox_RMS->Text().ToUtf8());
    EXPECT_EQ(detectors[2], rig.Channel(0)->SignalFrame->ComboBox_Peak->Text().ToUtf8());
    // Every band of the VC mode is shown: one row each, nine numbers.
    const double* mids = nullptr;
    unsigned count = 0;
    form->GetMidFrequencyArray(mids, count);
    ASSERT_GT(count, 0u);
    ASSERT_EQ(lines.size(), 6u + count + 1u) << "rows and the final line feed";
    for (unsigned r = 0; r < count; ++r) {
        const std::vector<std::string> row = Split(lines[6 + r], '\t');
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[0], Number(mids[r]));
    }
}

TEST(FennicBandExportText, OneChannelWithoutPeaks) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    ASSERT_FALSE(rig.Channel(0)->HasPeakData());
    const std::vector<std::string> lines = Split(form->BandTableText(), '\n');
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[1], "\t" + rig.Channel(0)->GetStatusText(0).ToUtf8());
    EXPECT_EQ(lines[3], "f\t" + rig.Channel(0)->SignalFrame->GetQuantityName().ToUtf8());
    EXPECT_EQ(Split(lines[6], '\t').size(), 2u);
}

TEST(FennicBandExportText, RowsFollowTheShownRange) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeFree);
    const double* mids = nullptr;
    unsigned count = 0;
    form->GetMidFrequencyArray(mids, count);
    ASSERT_GT(count, 3u);
    const double last = mids[count - 1];
    const double lastEdge = form->BandEdges.back();
    struct CaseT {
        const char* name;
        double low, high;
        unsigned first, rows;
    };
    const CaseT cases[] = {
        // The band just left of the range is included, a band at the
        // maximum is not.
        {"between two bands", (mids[1] + mids[2]) / 2, mids[3], 1, 2},
        {"on a band", mids[1], (mids[2] + mids[3]) / 2, 0, 3},
        {"top half of the last band", last * 1.0001, lastEdge, count - 1, 1},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        form->FrequencyAxis->SetMinMax(c.low, c.high);
        const std::vector<std::string> lines = Split(form->BandTableText(), '\n');
        ASSERT_EQ(lines.size(), 6u + c.rows + 1u);
        for (unsigned r = 0; r < c.rows; ++r)
            EXPECT_EQ(Split(lines[6 + r], '\t')[0], Number(mids[c.first + r]));
    }
}

TEST(FennicBandExportText, FileStartsWithByteOrderMarkAndClipboardGetsTheText) {
    TempDirT dir("bandtext");
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    TFrame_ExportFyxB* frame = form->ExportFrame;
    frame->RadioButton_ToFile->SetChecked(true);
    frame->RadioButton_DestinationClick(nullptr);
    frame->RadioButton_Text->SetChecked(true);
    frame->VrStrEdit_File->SetText(UnicodeString::FromUtf8(dir.path() + "/Band.txt"));
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    const std::string name = frame->GetLastFileName().ToUtf8();
    ASSERT_FALSE(name.empty());
    std::ifstream file(name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    ASSERT_GT(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("\nHz\t"), std::string::npos);

    // The clipboard gets the same table without the mark.
    frame->RadioButton_ToClipboard->SetChecked(true);
    frame->RadioButton_DestinationClick(nullptr);
    Clipboard()->Reset();
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    const std::string clip = Clipboard()->AsText().ToUtf8();
    ASSERT_NE(clip.find('\n'), std::string::npos);
    std::string body = text.substr(3);
    std::erase(body, '\r');
    EXPECT_EQ(clip.substr(clip.find('\n')), body.substr(body.find('\n')));
    Clipboard()->Reset();
}

TEST(FennicBandExportFrame, LimitMethodsFollowTheType) {
    TFrame_ExportFyxB frame(nullptr, nullptr);
    frame.Init();
    EXPECT_EQ(frame.ComboBox_StorageMethod->Items()->Count(), 2);
    frame.AddLimitMethods();
    frame.AddLimitMethods();
    ASSERT_EQ(frame.ComboBox_StorageMethod->Items()->Count(), 4);
    EXPECT_EQ(frame.ComboBox_StorageMethod->Items()->Strings(3),
              "Bei Überschreitung der Grenzwertkurve");
    EXPECT_EQ(frame.GetStorageMethod(), 0);

    // The file name takes what the user types except "*", "/" and "?".
    frame.VrStrEdit_File->SetText("");
    frame.VrStrEdit_File->UserEnter();
    frame.VrStrEdit_File->UserTypes(u"a*b/c?d ä~.txt");
    EXPECT_EQ(frame.VrStrEdit_File->Text(), u"abcd ä~.txt");
}

TEST(FennicBandExportFrame, ManualNamesAreMadeUniqueAutomaticOnesAreNot) {
    TempDirT dir("bandnames");
    FennicBandRig rig;
    TFrame_ExportFyxB* frame = rig.form->ExportFrame;
    const std::string name = dir.path() + "/Band.txt";
    std::ofstream(name) << "old";
    frame->VrStrEdit_File->SetText(UnicodeString::FromUtf8(name));
    const std::string manual = frame->GetManualFileName().ToUtf8();
    EXPECT_FALSE(manual.empty());
    EXPECT_NE(manual, name);
    EXPECT_EQ(frame->GetAutoFileName().ToUtf8(), name);
}

// ---------------------------------------------------------------- read back

// What data/read_band_table.py reports of a text file.
struct TableReadT {
    bool bom = false;
    int crlf = -1, lf = -1, badFields = -1, rows = -1, columns = -1;
    std::vector<int> header;
    std::vector<double> values;
};

TableReadT ReadTable(const std::string& path, const std::string& decimal) {
    const std::string command = "/usr/bin/python3 " PX_TEST_DATA_DIR "/read_band_table.py '" +
                                path + "' '" + decimal + "' 2>&1";
    const std::string out = CommandOutput(command);
    TableReadT read;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "bom") {
            int b = 0;
            in >> b;
            read.bom = b != 0;
        } else if (word == "crlf") {
            in >> read.crlf >> word >> read.lf;
        } else if (word == "header") {
            for (int n = 0; in >> n;)
                read.header.push_back(n);
        } else if (word == "badfields") {
            in >> read.badFields;
        } else if (word == "shape") {
            in >> read.rows >> read.columns;
        } else if (word == "values") {
            for (double v = 0; in >> v;)
                read.values.push_back(v);
        }
    }
    EXPECT_GE(read.rows, 0) << out;
    return read;
}

class BandExport : public ::testing::Test {
protected:
    void SetUp() override {
        Clipboard()->Reset();
        saved = UserFormatSettings();
        frame = form->ExportFrame;
        ASSERT_NE(frame, nullptr);
        form->TimerPanel->RemainingTime = 0.0;
    }
    void TearDown() override {
        SetUserFormatSettings(saved);
        Clipboard()->Reset();
    }

    void ShowChannels(int n) {
        while (form->NumChannels < n)
            rig.AddChannel();
        ASSERT_EQ(form->NumChannels, n);
    }
    // Band b of channel i gets the RMS value Value(i, b, false) and, with
    // its peak detector on, the peak value Value(i, b, true); the values
    // are shown as they are (no unit factor).
    static double Value(int channel, int band, bool peak) {
        return (peak ? -2.5 : 1.0) * (band + 1) * 1.234567e-3 * std::pow(100.0, channel);
    }
    void SetValues(int channel, bool peaks) {
        FennicBandChannelT* ch = rig.Channel(channel);
        if (peaks)
            PeakOn(ch);
        ch->SIMultiplier = 1.0;
        ch->UnitMultiplier = 1.0;
        const int count = ch->RMSSeries->Count();
        ch->RMSValues.resize(static_cast<std::size_t>(count));
        ch->PeakValues.resize(static_cast<std::size_t>(count));
        for (int b = 0; b < count; ++b) {
            ch->RMSValues[static_cast<std::size_t>(b)] = Value(channel, b, false);
            ch->PeakValues[static_cast<std::size_t>(b)] = Value(channel, b, true);
        }
        ch->UpdateDisplay();
    }
    void ToFile(int format, const std::string& name) {
        frame->RadioButton_ToFile->SetChecked(true);
        frame->RadioButton_DestinationClick(nullptr);
        frame->RadioButton_Bitmap->SetChecked(format == ExportFormat::Bitmap);
        frame->RadioButton_PNG->SetChecked(format == ExportFormat::PNG);
        frame->RadioButton_EMF->SetChecked(format == ExportFormat::Metafile);
        frame->RadioButton_Text->SetChecked(format == ExportFormat::Text);
        ASSERT_EQ(frame->GetDataFormat(), format);
        frame->VrStrEdit_File->SetText(dir.ufile(name));
    }
    int Files() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    // The e-mail reporter outlives the window, as the manager's do.
    ReporterLog mail{1, "Mail"};
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    TFrame_ExportFyxB* frame = nullptr;
    TempDirT dir{"fennicband-export"};
    TFormatSettings saved;
};

TEST_F(BandExport, TextFileReadBackByNumpy) {
    rig.ChooseMode(ModeFree);
    const double* mids = nullptr;
    unsigned count = 0;
    form->GetMidFrequencyArray(mids, count);
    ASSERT_GT(count, 6u);
    struct CaseT {
        const char* name;
        int channels;
        bool peaks[4];
        bool comma;
        std::vector<int> header;
    };
    const CaseT cases[] = {
        {"one channel", 1, {false}, false, {1, 2, 2, 2, 2, 2}},
        {"peaks of the first channel, decimal comma", 2, {true, false}, true, {1, 4, 4, 4, 4, 4}},
        {"four channels with peaks: nine columns",
         4,
         {true, true, true, true},
         false,
         {1, 9, 9, 9, 9, 9}},
    };
    // The view starts between bands 2 and 3 and ends on band 5: rows are
    // bands 2 (left of the view), 3 and 4.
    const unsigned first = 2, rows = 3;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ShowChannels(c.channels);
        for (int i = 0; i < c.channels; ++i)
            SetValues(i, c.peaks[i]);
        SetUserFormatSettings(c.comma ? TFormatSettings::German() : saved);
        form->FrequencyAxis->SetMinMax((mids[2] + mids[3]) / 2, mids[5]);
        const std::string name = std::string("band") + std::to_string(c.channels) + ".txt";
        ToFile(ExportFormat::Text, name);
        form->BitBtn_CopyClick(form->BitBtn_Copy);
        ASSERT_EQ(frame->GetLastFileName(), dir.ufile(name));

        const TableReadT table = ReadTable(dir.file(name), c.comma ? "," : ".");
        EXPECT_TRUE(table.bom);
        EXPECT_EQ(table.crlf, static_cast<int>(6 + rows));
        EXPECT_EQ(table.lf, table.crlf) << "every line ends with CR LF";
        EXPECT_EQ(table.header, c.header);
        EXPECT_EQ(table.badFields, 0) << "every value as %+.4e";
        ASSERT_EQ(table.rows, static_cast<int>(rows));
        ASSERT_EQ(table.columns, c.header[1]);
        ASSERT_EQ(table.values.size(), static_cast<std::size_t>(table.rows * table.columns));
        for (unsigned r = 0; r < rows; ++r) {
            const int band = static_cast<int>(first + r);
            std::vector<double> expected{mids[first + r]};
            for (int i = 0; i < c.channels; ++i) {
                expected.push_back(Value(i, band, false));
                if (c.peaks[i])
                    expected.push_back(Value(i, band, true));
            }
            for (std::size_t k = 0; k < expected.size(); ++k)
                EXPECT_NEAR(table.values[r * expected.size() + k], expected[k],
                            std::fabs(expected[k]) * 5e-5)
                    << "row " << r << " column " << k;
        }
    }
    EXPECT_EQ(Files(), 3);
}

// ---------------------------------------------------------------- pictures

bool HasColour(const TBitmap& b, TColor colour, int top) {
    for (int y = top; y < top + 15 && y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) == colour)
                return true;
    return false;
}

class BandPicture : public BandExport {
protected:
    void SetUp() override {
        BandExport::SetUp();
        ShowChannels(2);
        SetValues(0, true);
        SetValues(1, false);
        // Plain colours make the caption rows easy to tell apart; short
        // status texts keep the left column clear of x = 160.
        const TColor colours[2] = {clRed, clBlue};
        for (int i = 0; i < 2; ++i) {
            rig.Channel(i)->Color = colours[i];
            rig.Channel(i)->SetStatusText(0, "S");
            rig.Channel(i)->SetStatusText(1, "Q");
        }
        // The chart's picture covers (0, 0) to (width - 1, height - 1).
        chartWidth = form->Chart1->Width() - 1;
        chartHeight = form->Chart1->Height() - 1;
    }
    void Copied(TBitmap& b) {
        Clipboard()->Reset();
        form->ExportBitmap(1, false);
        ASSERT_TRUE(Clipboard()->GetBitmap(b));
    }
    void SwitchCursor(int k, bool on) {
        TFrame_CursorFyxB* cursor = form->Cursors[static_cast<std::size_t>(k)].Frame;
        ASSERT_NE(cursor, nullptr);
        cursor->CheckBox_Active->SetChecked(on);
        cursor->CheckBox_ActiveClick(cursor->CheckBox_Active);
    }
    int chartWidth = 0;
    int chartHeight = 0;
};

TEST_F(BandPicture, CaptionBlockUnderTheChart) {
    TBitmap image;
    Copied(image);
    ASSERT_EQ(image.Width(), chartWidth);
    ASSERT_EQ(image.Height(), chartHeight + 20 + 2 * 15);
    const int y0 = chartHeight + 5;
    // The date line at x = 0, then a row per channel in its own colour,
    // from x = 0 and from x = 160.
    EXPECT_GE(FirstInk(image, y0, 0, 160), 0);
    EXPECT_LE(FirstInk(image, y0, 0, 160), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int top = y0 + 15 * (i + 1);
        EXPECT_LE(FirstInk(image, top, 0, 160), 2);
        EXPECT_GE(FirstInk(image, top, 150, image.Width()), 160);
        EXPECT_LE(FirstInk(image, top, 150, image.Width()), 163);
        EXPECT_TRUE(HasColour(image, i == 0 ? clRed : clBlue, top));
        EXPECT_FALSE(HasColour(image, i == 0 ? clBlue : clRed, top));
    }
}

TEST_F(BandPicture, CursorColumns) {
    const int y0 = chartHeight + 5;
    TBitmap scratch(10, 10);
    scratch.Canvas().Font.Name = "Microsoft Sans Serif";
    scratch.Canvas().Font.Size = 8;
    const int head1 =
        scratch.Canvas().TextWidth(form->GetCursorCaption(form->Cursors[0].Frame).Trim() + "   ");
    struct CaseT {
        const char* name;
        bool first, second;
        int column; // left edge of the last column
    };
    const CaseT cases[] = {
        {"cursor 2 alone", false, true, 310},
        {"cursor 1 alone", true, false, 160},
        {"both: the second after the first's head", true, true, 160 + head1 + 150},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchCursor(0, c.first);
        SwitchCursor(1, c.second);
        TBitmap image;
        Copied(image);
        ASSERT_EQ(image.Height(), chartHeight + 50);
        for (int top : {y0, y0 + 15, y0 + 30}) {
            EXPECT_LT(FirstInk(image, top, c.column - 20, c.column), 0) << "row " << top - y0;
            const int ink = FirstInk(image, top, c.column, image.Width());
            EXPECT_GE(ink, c.column) << "row " << top - y0;
            EXPECT_LE(ink, c.column + 3) << "row " << top - y0;
        }
    }
}

TEST_F(BandPicture, FilesReadBack) {
    TBitmap copied;
    Copied(copied);
    struct CaseT {
        int format;
        int destination;
        const char* field;
        const char* written;
    };
    // A store by hand numbers its names; a store for the e-mail reporters
    // takes the name as it is (PNG and bitmap) and overwrites.
    const CaseT cases[] = {
        {ExportFormat::PNG, 2, "bild.png", "bild.png"},
        {ExportFormat::PNG, 2, "bild.png", "bild(1).png"},
        {ExportFormat::Bitmap, 2, "bild.bmp", "bild.bmp"},
        {ExportFormat::PNG, 3, "mail.png", "mail.png"},
        {ExportFormat::PNG, 3, "mail.png", "mail.png"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.written);
        ToFile(c.format, c.field);
        frame->Store(c.destination);
        ASSERT_EQ(frame->GetLastFileName(), dir.ufile(c.written));
        TBitmap back;
        if (c.format == ExportFormat::PNG)
            ASSERT_TRUE(LoadBitmapFromPng(back, dir.ufile(c.written)));
        else
            back.LoadFromFile(dir.ufile(c.written));
        ASSERT_EQ(back.Width(), copied.Width());
        ASSERT_EQ(back.Height(), copied.Height());
        // The channel rows of the caption block come back as drawn (the
        // date line above them moves on with the clock).
        int differ = 0;
        for (int y = chartHeight + 20; y < back.Height(); ++y)
            for (int x = 0; x < back.Width(); ++x)
                differ += back.Pixel(x, y) != copied.Pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
    EXPECT_EQ(Files(), 4) << "complete files only, no temporary one";
}

// Reads an SVG file with Python's XML reader: the root's name, size and the
// number of elements.
constexpr const char* kReadSvg = R"py(
import sys, re, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
num = lambda v: float(re.match(r'[0-9.]+', v).group(0))
print(root.tag.split('}')[-1], num(root.get('width')), num(root.get('height')),
      sum(1 for _ in root.iter()))
)py";

TEST_F(BandPicture, VectorPictureIsAnSvgWithTheCaptionBlock) {
    ToFile(ExportFormat::Metafile, "grafik.svg");
    EXPECT_EQ(frame->GetFormatExtension(), ".svg");
    frame->StoreByChoice();
    ASSERT_EQ(frame->GetLastFileName(), dir.ufile("grafik.svg"));
    dir.write("svg.py", kReadSvg);
    std::istringstream out(CommandOutput("/usr/bin/python3 " + dir.file("svg.py") + " " +
                                         dir.file("grafik.svg") + " 2>&1"));
    std::string tag;
    double width = 0, height = 0;
    int elements = 0;
    out >> tag >> width >> height >> elements;
    EXPECT_EQ(tag, "svg");
    // In points at 96 pixels per inch, or in pixels.
    const double w = form->Chart1->Width(), h = form->Chart1->Height() + 50.0;
    EXPECT_TRUE(std::abs(width - w) < 1 || std::abs(width - w * 0.75) < 1) << width;
    EXPECT_NEAR(height / width, h / w, 0.01);
    EXPECT_GT(elements, 20) << "the chart and the captions are drawn";

    Clipboard()->Reset();
    frame->Store(1);
    TMetafile copied;
    ASSERT_TRUE(Clipboard()->GetMetafile(copied));
    EXPECT_EQ(copied.Height(), form->Chart1->Height() + 50);
}

TEST_F(BandPicture, ClipboardFormats) {
    struct CaseT {
        int format;
        unsigned present, absent;
    };
    const CaseT cases[] = {
        {ExportFormat::Bitmap, CF_BITMAP, CF_ENHMETAFILE},
        {ExportFormat::PNG, CF_BITMAP, CF_ENHMETAFILE},
        {ExportFormat::Metafile, CF_ENHMETAFILE, CF_BITMAP},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.format);
        Clipboard()->Reset();
        ToFile(c.format, "x");
        frame->RadioButton_ToClipboard->SetChecked(true);
        frame->RadioButton_DestinationClick(nullptr);
        form->BitBtn_CopyClick(form->BitBtn_Copy);
        EXPECT_TRUE(Clipboard()->HasFormat(c.present));
        EXPECT_FALSE(Clipboard()->HasFormat(c.absent));
        EXPECT_FALSE(Clipboard()->IsOpen());
    }
    EXPECT_EQ(Files(), 0);
}

// A picture that cannot be written (a full disk): no file, one error line,
// nothing for the e-mail reporters, nothing thrown; the text table, which
// is written silently, leaves no file either.
TEST_F(BandPicture, PictureThatCannotBeWritten) {
    std::vector<OutputGenericT*> outputs{&mail};
    ASSERT_EQ(form->VirtF(107, &outputs), 0);
    for (const OutputInfo& info : form->AvailableOutputs)
        if (info.Output == &mail) {
            form->TreeView_Outputs->SetSelected(info.Node);
            form->MenuItem_UseClick(form->MenuItem_Use);
        }
    ASSERT_TRUE(mail.IsInUse());
    struct CaseT {
        int format;
        const char* name;
        int errors;
    };
    const CaseT cases[] = {
        {ExportFormat::Bitmap, "voll.bmp", 1},
        {ExportFormat::PNG, "voll.png", 1},
        {ExportFormat::Metafile, "voll.svg", 1},
        {ExportFormat::Text, "voll.txt", 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ToFile(c.format, c.name);
        LogCaptureT log;
        {
            ScopedFileSizeLimitT limit(200);
            ASSERT_TRUE(limit.ok());
            // By hand, and for the e-mail reporters as a limit event does.
            EXPECT_NO_THROW(frame->StoreByChoice());
            EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
            EXPECT_NO_THROW(form->StoreForEmail());
            EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
        }
        int errors = 0;
        for (const LoggedLineT& line : LogCaptureT::Lines())
            errors += line.level == 2;
        EXPECT_EQ(errors, 2 * c.errors);
        EXPECT_EQ(Files(), 0);
        EXPECT_TRUE(mail.Files().empty());
    }
}

} // namespace
