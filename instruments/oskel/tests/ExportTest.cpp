// The scope's exports of the shown samples: the text table byte by byte and
// read back with numpy, the decimal separator of the user's settings, the
// clipboard text, the WAVE file read back with Python's wave module and sox,
// the pictures with their caption, and the data transfer page (extensions,
// destination, minimum storage interval).
#include "OskelRigSupport.h"

#include "Clipboard.h"
#include "CommandOutput.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "OskelChannel.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "PictureCheck.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class ScopeExport : public ::testing::Test {
protected:
    void SetUp() override {
        Clipboard()->Reset();
        saved = UserFormatSettings();
        form = rig.form;
    }
    void TearDown() override {
        SetUserFormatSettings(saved);
        Clipboard()->Reset();
    }
    // n channels shown, each holding its samples as the shown record.
    void Show(const std::vector<std::vector<float>>& samples, double startMs, double stepMs) {
        while (form->channelCount < static_cast<int>(samples.size()))
            form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->channelCount, static_cast<int>(samples.size()));
        form->sampleIntervalMs = stepMs;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            OskelChannel* c = form->GetChannel(static_cast<int>(i));
            c->displayBuffer = samples[i];
            c->displayCount = static_cast<int>(samples[i].size());
            c->displayStartTime = startMs;
        }
    }
    void ToFile(const std::string& name, int format) {
        form->RadioButton_ToFile->SetChecked(true);
        form->VrStrEdit_File->SetText(UnicodeString::FromUtf8(dir.path() + "/" + name));
        form->dataFormat = format;
        form->RadioButton_DestinationClick(nullptr);
    }
    void ToClipboard(int format) {
        form->RadioButton_ToClipboard->SetChecked(true);
        form->dataFormat = format;
        form->RadioButton_DestinationClick(nullptr);
    }
    void Decimal(char16_t separator) {
        TFormatSettings fs = saved;
        fs.DecimalSeparator = separator;
        SetUserFormatSettings(fs);
    }
    std::string Exported() const { return form->exportFileName.ToUtf8(); }

    OskelRig rig;
    TForm_Oskel* form = nullptr;
    TempDirT dir{"oskelexport"};
    TFormatSettings saved;
};

TEST_F(ScopeExport, TextTableBytesAndReadBack) {
    Show({{0.5f, -1.25f, 3.0f}, {2.0f, 0.0f, -7.5f}}, -12.5, 0.25);
    ToFile("table.txt", 3);
    form->BitBtn_CopyClick(nullptr);
    const std::string bytes = ReadBytes(Exported());
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    const std::vector<std::string> lines = Lines(bytes.substr(3));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3].substr(0, 2), "t\t");
    EXPECT_EQ(lines[4].substr(0, 3), "ms\t");
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 2) << i;
    for (std::size_t i = 5; i < 8; ++i) {
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 2) << lines[i];
        // Every value in "%+.4e".
        for (const std::string& cell : Split(lines[i].substr(lines[i].find('\t') + 1), '\t'))
            EXPECT_TRUE(cell.size() == 11 && (cell[0] == '+' || cell[0] == '-') &&
                        cell[2] == '.' && cell[7] == 'e')
                << cell;
    }
    EXPECT_EQ(lines[5].substr(0, 8), "-12.500\t");
    EXPECT_EQ(lines[7].substr(0, 8), "-12.000\t");

    // numpy reads the rows after the five header lines; the values divided
    // by each channel's display scale give the samples back.
    const double k0 = form->GetChannel(0)->DisplayScale();
    const double k1 = form->GetChannel(1)->DisplayScale();
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c \"import numpy as n, sys; a = n.loadtxt(sys.argv[1], skiprows=5, "
        "encoding='utf-8-sig', ndmin=2); print(a.shape[0], a.shape[1]); "
        "print(' '.join('%.6g' % v for v in a[:, 0])); "
        "print(' '.join('%.6g' % v for v in a[:, 1] / " +
        std::to_string(k0) + ")); print(' '.join('%.6g' % v for v in a[:, 2] / " +
        std::to_string(k1) + "))\" " + Exported());
    EXPECT_EQ(out, "3 3\n-12.5 -12.25 -12\n0.5 -1.25 3\n2 0 -7.5\n");
}

TEST_F(ScopeExport, DecimalCommaAndInvertedChannel) {
    Show({{0.123456f, -3.0f}, {1.0f, 1.0f}}, -12.5, 0.5);
    ToClipboard(3);
    form->BitBtn_CopyClick(nullptr);
    const std::string plain = Clipboard()->AsText().ToUtf8();
    // The clipboard text has no byte order mark.
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(static_cast<unsigned char>(plain[0]), 0xEFu);
    const std::vector<std::string> rows = Lines(plain);
    ASSERT_EQ(rows.size(), 7u);

    Decimal(u',');
    form->BitBtn_CopyClick(nullptr);
    const std::vector<std::string> comma = Lines(Clipboard()->AsText().ToUtf8());
    ASSERT_EQ(comma.size(), 7u);
    EXPECT_EQ(comma[5].substr(0, 8), "-12,500\t");
    std::string expected = rows[5];
    std::replace(expected.begin(), expected.end(), '.', ',');
    EXPECT_EQ(comma[5], expected);
    // Other formatting of the process keeps its point.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");

    // Inverting channel 1 negates its column and nothing else.
    Decimal(u'.');
    form->GetChannel(0)->signalFrame->CheckBox_Invert->SetChecked(true);
    form->BitBtn_CopyClick(nullptr);
    const std::vector<std::string> inverted = Lines(Clipboard()->AsText().ToUtf8());
    ASSERT_EQ(inverted.size(), 7u);
    for (std::size_t i = 5; i < 7; ++i) {
        const std::vector<std::string> a = Split(rows[i], '\t');
        const std::vector<std::string> b = Split(inverted[i], '\t');
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        EXPECT_DOUBLE_EQ(std::stod(b[1]), -std::stod(a[1]));
        EXPECT_EQ(b[2], a[2]);
    }
}

TEST_F(ScopeExport, WaveFileThreeChannels) {
    const double rate = form->memSizeFrame->GetSampleRate();
    ASSERT_GT(rate, 2.0);
    const int wholeRate = static_cast<int>(rate);
    std::vector<std::vector<float>> samples(3, std::vector<float>(1000));
    for (int i = 0; i < 1000; ++i) {
        samples[0][i] = static_cast<float>(std::sin(i * 0.05));
        samples[1][i] = 0.001f * static_cast<float>(i % 7) - 0.003f;
        samples[2][i] = i == 500 ? -4.0f : 1.0f;
    }
    Show(samples, 0.0, 1000.0 / rate);
    // Inverting does not change the normalised WAVE samples.
    form->GetChannel(1)->signalFrame->CheckBox_Invert->SetChecked(true);
    ToFile("signal_%J.wav", 4);
    form->BitBtn_CopyClick(nullptr);
    const std::string path = Exported();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.find("%J"), std::string::npos);
    const long gap = wholeRate / 2;
    const long dataBytes = 2 * (3000 + 2 * gap);
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(static_cast<long>(bytes.size()), 44 + dataBytes);

    const std::string out = CommandOutput(
        "/usr/bin/python3 -c \"import wave, sys, numpy as n; w = wave.open(sys.argv[1]); "
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()); "
        "d = n.frombuffer(w.readframes(w.getnframes()), dtype='<i2'); g = int(sys.argv[2]); "
        "parts = [d[0:1000], d[1000 + g:2000 + g], d[2000 + 2 * g:3000 + 2 * g]]; "
        "print(*[int(abs(p.astype(int)).max()) for p in parts]); "
        "print(int(abs(d[1000:1000 + g]).max()), int(abs(d[2000 + g:2000 + 2 * g]).max()))\" " +
        path + " " + std::to_string(gap));
    EXPECT_EQ(out, "1 2 " + std::to_string(wholeRate) + " " + std::to_string(dataBytes / 2) +
                       "\n32000 32000 32000\n0 0\n");
    // sox reads the same file.
    const std::string sox = CommandOutput("sox --i -s " + path + " 2>&1");
    EXPECT_EQ(sox, std::to_string(dataBytes / 2) + "\n");

    // Clipboard: the file goes to the data directory and its path to the
    // clipboard. A test has no data directory: the file lands in the
    // current one.
    ScopedCurrentDirT here(dir.path());
    ToClipboard(4);
    form->BitBtn_CopyClick(nullptr);
    const std::string clip = Clipboard()->AsText().ToUtf8();
    EXPECT_EQ(std::filesystem::path(clip).filename().string(), "signal.wav");
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/signal.wav"));
    EXPECT_TRUE(std::filesystem::exists(NativePath(Clipboard()->AsText()))) << clip;
}

TEST_F(ScopeExport, PicturesCarryTheirCaption) {
    Show({{1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}}, 0.0, 1.0);
    const int chartHeight = form->Chart1->Height();
    struct Case {
        int format;
        const char* name;
        int evaluation;
        int mode;
        int extraLines;
    };
    // Two channels: 20 + 2 x 15; an evaluation adds one line per channel,
    // x-y mode one line.
    const Case cases[] = {
        {0, "p.bmp", 0, 0, 0},
        {1, "p.png", 0, 0, 0},
        {1, "e.png", 1, 0, 2},
        {1, "o.png", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->ComboBox_Evaluation->SetItemIndex(c.evaluation);
        form->displayMode = c.mode;
        TChart* chart = c.mode == 1 ? form->orbitChartFrame->Chart1 : form->Chart1;
        ASSERT_NE(chart, nullptr);
        ToFile(c.name, c.format);
        form->BitBtn_CopyClick(nullptr);
        const std::string path = Exported();
        ASSERT_FALSE(path.empty());
        const int expected = chart->Height() - 1 + 20 + 15 * 2 + 15 * c.extraLines;
        if (c.format == 1) {
            EXPECT_EQ(PngFileSize(path).second, expected);
            EXPECT_EQ(PngFileSize(path).first, chart->Width() - 1);
        } else {
            TBitmap bitmap;
            bitmap.LoadFromFile(UnicodeString::FromUtf8(path));
            EXPECT_EQ(bitmap.Height(), expected);
            // The caption area is white apart from its text.
            const TRect band(0, chartHeight + 40, bitmap.Width(), bitmap.Height());
            EXPECT_GT(CountPixelsOfColour(bitmap, clWhite, band),
                      band.Width() * band.Height() / 2);
        }
    }
    form->displayMode = 0;
    form->ComboBox_Evaluation->SetItemIndex(0);

    // A file of that name exists: the next export writes "(1)".
    ToFile("p.bmp", 0);
    form->BitBtn_CopyClick(nullptr);
    EXPECT_EQ(std::filesystem::path(Exported()).filename().string(), "p(1).bmp");

    // Clipboard: the bitmap and the vector picture.
    ToClipboard(0);
    form->BitBtn_CopyClick(nullptr);
    TBitmap held;
    ASSERT_TRUE(Clipboard()->GetBitmap(held));
    EXPECT_EQ(held.Height(), form->Chart1->Height() - 1 + 50);
    ToClipboard(2);
    form->BitBtn_CopyClick(nullptr);
    TMetafile picture;
    ASSERT_TRUE(Clipboard()->GetMetafile(picture));
    EXPECT_EQ(picture.Height(), form->Chart1->Height() + 50);
    EXPECT_NE(picture.SvgText().find("<svg"), std::string::npos);
}

TEST_F(ScopeExport, TransferPageFormatsAndStorageTime) {
    struct Case {
        int button;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {1, "/tmp/Daten/Messung.bmp", "/tmp/Daten/Messung.png"},
        {2, "/tmp/Daten/Messung.png", "/tmp/Daten/Messung.svg"},
        {3, "Messung", "Messung.txt"},
        {4, "a.b/Messung.txt", "a.b/Messung.wav"},
        {0, "", ".bmp"},
    };
    form->RadioButton_ToFile->SetChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        form->VrStrEdit_File->SetText(c.before);
        form->formatButtons[static_cast<std::size_t>((c.button + 1) % 5)]->SetChecked(true);
        form->VrStrEdit_File->SetText(c.before);
        form->formatButtons[static_cast<std::size_t>(c.button)]->SetChecked(true);
        EXPECT_EQ(form->dataFormat, c.button);
        EXPECT_EQ(form->VrStrEdit_File->Text().ToUtf8(), c.after);
    }

    // The folder chooser keeps name and extension and replaces the folder;
    // cancelled, it changes nothing.
    form->VrStrEdit_File->SetText("/tmp/Daten/Messung.png");
    DialogService().Reset();
    DialogService().PushFolder(dir.upath() + "/Export");
    form->Button_DirClick(form->Button_Dir);
    EXPECT_EQ(form->VrStrEdit_File->Text().ToUtf8(), dir.path() + "/Export/Messung.png");
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Caption.ToUtf8(),
              oskel::T("Verzeichnis wählen").ToUtf8());
    DialogService().PushCancel();
    form->Button_DirClick(form->Button_Dir);
    EXPECT_EQ(form->VrStrEdit_File->Text().ToUtf8(), dir.path() + "/Export/Messung.png");
    DialogService().Reset();
    form->VrStrEdit_File->SetText(".bmp");

    // The file controls follow the destination; the name and storage stay.
    form->CheckBox_SaveAtTrigger->SetChecked(true);
    form->RadioButton_ToClipboard->SetChecked(true);
    EXPECT_FALSE(form->VrStrEdit_File->Visible());
    EXPECT_FALSE(form->Button_Dir->Visible());
    EXPECT_FALSE(form->MaskEdit_BlockStorageTime->Visible());
    EXPECT_EQ(form->transferGlyph, 0);
    EXPECT_EQ(form->VrStrEdit_File->Text().ToUtf8(), ".bmp");
    EXPECT_TRUE(form->CheckBox_SaveAtTrigger->Checked());
    form->RadioButton_ToFile->SetChecked(true);
    EXPECT_TRUE(form->VrStrEdit_File->Visible());
    EXPECT_EQ(form->transferGlyph, 1);

    struct Time {
        const char* entered;
        const char* shown;
        unsigned interval;
    };
    const Time times[] = {
        {"00:00:00", "00:00:01", 1000},
        {"00:02:30", "00:02:30", 150000},
        {"01:00:00", "01:00:00", 3600000},
    };
    for (const Time& t : times) {
        SCOPED_TRACE(t.entered);
        form->MaskEdit_BlockStorageTime->SetText(t.entered);
        EXPECT_EQ(form->MaskEdit_BlockStorageTime->Text().ToUtf8(), t.shown);
        EXPECT_EQ(form->Timer_Storage->Interval(), t.interval);
    }
    // Return confirms the entry as it stands.
    form->MaskEdit_BlockStorageTimeEnter(nullptr);
    std::uint16_t key = 13;
    form->MaskEdit_BlockStorageTimeKeyDown(nullptr, key, TShiftState{});
    EXPECT_EQ(form->MaskEdit_BlockStorageTime->Text().ToUtf8(), "01:00:00");

    form->Timer_Storage->SetEnabled(true);
    form->Timer_StorageTimer(nullptr);
    EXPECT_FALSE(form->Timer_Storage->Enabled());
}

} // namespace

// The stored format is the one checked, and the stored name keeps its text.
TEST(ScopeTransferSettings, StoredFormatAndName) {
    for (int format : {0, 2, 4}) {
        SCOPED_TRACE(format);
        oskel_rig::RigOptions options;
        OskelRig rig(options, {"DataDestination=1", "Filename=scope_%n",
                               "DataFormat=" + std::to_string(format)});
        TForm_Oskel* form = rig.form;
        EXPECT_EQ(form->dataFormat, format);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(form->formatButtons[static_cast<std::size_t>(i)]->Checked(), i == format) << i;
        EXPECT_EQ(form->VrStrEdit_File->Text().ToUtf8(), "scope_%n");
        EXPECT_TRUE(form->VrStrEdit_File->Visible());
    }
}
