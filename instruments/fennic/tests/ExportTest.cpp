// The analyzer's result writers as the export frame drives them: the text
// table read back by numpy (byte order mark, CR LF, six header lines, rows
// of the visible range), the chart pictures with their caption rows, the SVG
// picture parsed by Python's XML reader, and the clipboard forms.
#include "FennicRigSupport.h"

#include "Clipboard.h"
#include "Clock.h"
#include "CommandOutput.h"
#include "FennicFrameExport.h"
#include "PictureCheck.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;

// Reads a text table the way a user's script would; prints the checks of the
// file's form, the shape and the requested cells.
constexpr const char* kLoadTable = R"py(
import sys, numpy
path, decimal = sys.argv[1], sys.argv[2]
raw = open(path, 'rb').read()
print('bom', int(raw.startswith(b'\xef\xbb\xbf')))
body = raw[3:] if raw.startswith(b'\xef\xbb\xbf') else raw
print('crlf', body.count(b'\r\n'), 'lf', body.count(b'\n'))
conv = lambda s: float((s.decode() if isinstance(s, bytes) else s).replace(decimal, '.'))
with open(path, encoding='utf-8-sig') as f:
    data = numpy.loadtxt(f, delimiter='\t', skiprows=6, ndmin=2,
                         converters=conv if decimal != '.' else None)
print('shape', data.shape[0], data.shape[1])
for r, c in [(int(a), int(b)) for a, b in (x.split(',') for x in sys.argv[3:])]:
    print('cell', r, c, repr(float(data[r, c])))
)py";

struct TableReadT {
    bool bom = false;
    int crlf = -1, lf = -1, rows = -1, columns = -1;
    std::vector<double> cells;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clipboard()->Reset();
        saved = UserFormatSettings();
        frame = form->ExportFrame;
        ASSERT_NE(frame, nullptr);
        // Exact factors, so the table holds the lines' magnitudes.
        for (int i = 0; i < 4; ++i) {
            FennicChannel* channel = rig.Channel(i);
            channel->UnitFactor = 1.0;
            channel->ParameterFactor = 1.0;
            channel->DBDisplay = false;
        }
        form->EnvelopeFactor = 1.0;
    }
    void TearDown() override {
        SetUserFormatSettings(saved);
        Clipboard()->Reset();
    }

    void ShowChannels(int n) {
        while (form->NumChannels < n)
            form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->NumChannels, n);
    }
    // A spectrum of count lines spaced spacing Hz; line(k) gives line k.
    void SetSpectrum(int channel, double spacing, int count,
                     const std::function<std::complex<float>(int)>& line) {
        FFTDataT* set = rig.Result(channel, FennicChannel::kSpectrum);
        set->Allocate(spacing, count);
        auto points = set->Data->Points();
        for (int k = 0; k < count; ++k)
            points[static_cast<size_t>(k)] = line(k);
        set->SIMultiplier = 1.0;
        set->HasData = true;
        rig.Channel(channel)->CurrentResult = set;
    }
    void View(double lo, double hi) { form->Chart1->BottomAxis()->SetMinMax(lo, hi); }
    void ShowPhase(bool on) { form->ComboBox_PhaseSize->SetItemIndex(on ? 1 : 0); }
    void ToFile(int format, const std::string& name) {
        frame->RadioButton_ToClipboard->SetChecked(false);
        frame->RadioButton_ToFile->SetChecked(true);
        frame->RadioButton_Bitmap->SetChecked(format == ExportFormat::Bitmap);
        frame->RadioButton_PNG->SetChecked(format == ExportFormat::PNG);
        frame->RadioButton_EMF->SetChecked(format == ExportFormat::Metafile);
        frame->RadioButton_Text->SetChecked(format == ExportFormat::Text);
        frame->VrStrEdit_File->SetText(dir.ufile(name));
    }
    TableReadT ReadTable(const std::string& name, const std::string& decimal,
                         const std::vector<std::pair<int, int>>& cells) {
        dir.write("load.py", kLoadTable);
        std::string command =
            "/usr/bin/python3 " + dir.file("load.py") + " " + dir.file(name) + " '" + decimal + "'";
        for (const auto& [r, c] : cells)
            command += " " + std::to_string(r) + "," + std::to_string(c);
        TableReadT read;
        std::istringstream out(fennic_rig::CommandOutput(command + " 2>&1"));
        std::string word;
        while (out >> word) {
            if (word == "bom") {
                int b = 0;
                out >> b;
                read.bom = b != 0;
            } else if (word == "crlf") {
                out >> read.crlf >> word >> read.lf;
            } else if (word == "shape") {
                out >> read.rows >> read.columns;
            } else if (word == "cell") {
                int r = 0, c = 0;
                double v = 0;
                out >> r >> c >> v;
                read.cells.push_back(v);
            }
        }
        return read;
    }

    FennicRig rig;
    TForm_Fennic* form = rig.form;
    TFrame_ExportFyx* frame = nullptr;
    TempDirT dir{"fennic-export"};
    TFormatSettings saved;
};

// ---------------------------------------------------------------- text table

TEST_F(ExportTest, TextTableReadsBackWithNumpyOverTheVisibleRange) {
    ShowChannels(2);
    // 0.5 Hz lines; line k of channel 1 is k/1000, of channel 2 twice that;
    // the line at 10 Hz carries 0.00325.
    SetSpectrum(0, 0.5, 4001, [](int k) {
        return std::complex<float>(k == 20 ? 0.00325f : static_cast<float>(k) / 1000.0f, 0.0f);
    });
    SetSpectrum(1, 0.5, 4001,
                [](int k) { return std::complex<float>(0.0f, static_cast<float>(k) / 500.0f); });
    View(0.0, 1000.0);
    ToFile(ExportFormat::Text, "spektrum.txt");
    form->ExportData(2);

    ASSERT_TRUE(std::filesystem::exists(dir.file("spektrum.txt")));
    EXPECT_EQ(frame->GetLastFileName(), dir.ufile("spektrum.txt"));
    const TableReadT table = ReadTable("spektrum.txt", ".", {{0, 0}, {20, 0}, {20, 1}, {1999, 0},
                                                              {1999, 1}, {1999, 2}, {7, 2}});
    EXPECT_TRUE(table.bom);
    // Every line ends with CR LF: 6 header lines and 2000 rows.
    EXPECT_EQ(table.crlf, 2006);
    EXPECT_EQ(table.lf, 2006);
    EXPECT_EQ(table.rows, 2000);
    EXPECT_EQ(table.columns, 3);
    ASSERT_EQ(table.cells.size(), 7u);
    EXPECT_EQ(table.cells[0], 0.0);
    EXPECT_EQ(table.cells[1], 10.0);
    EXPECT_DOUBLE_EQ(table.cells[2], 0.00325);
    EXPECT_EQ(table.cells[3], 999.5);
    EXPECT_NEAR(table.cells[4], 1.999, 1e-6);
    EXPECT_NEAR(table.cells[5], 3.998, 1e-6);
    EXPECT_NEAR(table.cells[6], 0.014, 1e-9);

    // The example row of the line at 10 Hz, as text.
    const std::string bytes = dir.read("spektrum.txt");
    EXPECT_NE(bytes.find("\r\n+1.0000e+01\t+3.2500e-03\t+4.0000e-02\r\n"), std::string::npos);
    const std::vector<std::string> lines = Split(bytes.substr(3), '\n');
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[3].rfind("f\t", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("Hz\t", 0), 0u) << lines[4];
}

// Reads the abscissa of a text table as a user's script would and compares
// it with the lines k * step: the first line, whether every row is the next
// line, the largest distance from its line in steps, the decimals of the
// abscissa cells and whether every cell has the "%+.Ne" form (the values
// "%+.4e").
constexpr const char* kCheckAbscissa = R"py(
import sys, re, numpy
path, decimal, step = sys.argv[1], sys.argv[2], float(sys.argv[3])
text = open(path, encoding='utf-8-sig', newline='').read()
rows = [l.split('\t') for l in text.split('\r\n')[6:] if l]
x = numpy.array([float(r[0].replace(decimal, '.')) for r in rows])
k = numpy.rint(x / step)
d = re.escape(decimal)
decimals = sorted(set(len(r[0].split(decimal)[1].split('e')[0]) for r in rows))
form = all(re.fullmatch(r'[+-][0-9]' + d + r'[0-9]+e[+-][0-9]{2}', r[0]) for r in rows)
values = all(re.fullmatch(r'[+-][0-9]' + d + r'[0-9]{4}e[+-][0-9]{2}', c)
             for r in rows for c in r[1:])
print('rows', len(x), 'first', int(k[0]), 'distinct', len(numpy.unique(x)),
      'next', int(numpy.all(numpy.diff(k) == 1)),
      'error', repr(float(numpy.max(numpy.abs(x - k * step)) / step)),
      'decimals', ','.join(map(str, decimals)), 'form', int(form), 'values', int(values))
)py";

// Fine line spacings high up: every exported line keeps its own frequency,
// exact or within a thousandth of the spacing, in Hz and in 1/min, with
// either decimal separator; the table still loads as before.
TEST_F(ExportTest, FineLinesHighUpKeepTheirOwnFrequencies) {
    struct CaseT {
        double spacing; // Hz
        int lines;
        int unit;      // 0 Hz, 1 1/min
        double lo, hi; // in the shown unit
        const char* decimal;
        double step; // line spacing in the shown unit
        int rows, first, decimals;
    };
    const CaseT cases[] = {
        // 20000 + 0.5 k Hz: "+1.00005e+04" is exact.
        {0.5, 24001, 0, 10000.0, 12000.0, ".", 0.5, 4000, 20000, 5},
        // 25600/65536 Hz needs 10 decimals to be exact; 8 leave 1e-4 Hz.
        {0.390625, 51201, 0, 19000.0, 20000.0, ".", 0.390625, 2560, 48640, 8},
        // 44100/65536 Hz, where single precision misses by 1.5 thousandths.
        {44100.0 / 65536.0, 29723, 0, 19000.0, 20000.0, ",", 44100.0 / 65536.0, 1487, 28235, 7},
        // 15 1/min apart around 600000 1/min.
        {0.25, 40401, 1, 600000.0, 606000.0, ".", 15.0, 400, 40000, 5},
    };
    dir.write("abscissa.py", kCheckAbscissa);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.spacing) + " Hz, unit " + std::to_string(c.unit));
        TFormatSettings fs = saved;
        fs.DecimalSeparator = c.decimal[0];
        SetUserFormatSettings(fs);
        SetSpectrum(0, c.spacing, c.lines,
                    [](int k) { return std::complex<float>(static_cast<float>(k % 97), 0.0f); });
        form->ComboBox_fUnit->SetItemIndexOf(c.unit);
        form->ComboBox_fUnit->Change();
        View(c.lo, c.hi);
        ToFile(ExportFormat::Text, "fein.txt");
        std::filesystem::remove(dir.file("fein.txt"));
        form->ExportData(2);
        ASSERT_TRUE(std::filesystem::exists(dir.file("fein.txt")));

        char step[32];
        std::snprintf(step, sizeof step, "%.17g", c.step);
        std::istringstream out(fennic_rig::CommandOutput(
            "/usr/bin/python3 " + dir.file("abscissa.py") + " " + dir.file("fein.txt") + " '" +
            c.decimal + "' " + step + " 2>&1"));
        std::string word, decimals;
        int rows = -1, first = -1, distinct = -1, next = -1, form = -1, values = -1;
        double error = 1.0;
        while (out >> word) {
            if (word == "rows")
                out >> rows;
            else if (word == "first")
                out >> first;
            else if (word == "distinct")
                out >> distinct;
            else if (word == "next")
                out >> next;
            else if (word == "error")
                out >> error;
            else if (word == "decimals")
                out >> decimals;
            else if (word == "form")
                out >> form;
            else if (word == "values")
                out >> values;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(distinct, c.rows);
        EXPECT_EQ(next, 1);
        EXPECT_LE(error, 1e-3);
        EXPECT_EQ(decimals, std::to_string(c.decimals));
        EXPECT_EQ(form, 1);
        EXPECT_EQ(values, 1);

        // The loader of the table above reads the new files as the old ones.
        const TableReadT table = ReadTable("fein.txt", c.decimal, {{0, 0}, {c.rows - 1, 1}});
        EXPECT_EQ(table.rows, c.rows);
        EXPECT_EQ(table.columns, 2);
        ASSERT_EQ(table.cells.size(), 2u);
        EXPECT_NEAR(table.cells[0], c.first * c.step, c.step / 1000.0);
        EXPECT_EQ(table.cells[1], static_cast<double>((c.first + c.rows - 1) % 97));
    }
}

// A measured spectrum: the row with the largest amplitude is the tone's.
TEST_F(ExportTest, MeasuredToneStandsInItsRow) {
    fennic_rig::ChooseMode(form, 1);
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);
    std::string text;
    ASSERT_TRUE(form->BuildSpectrumText(text));
    const std::vector<std::string> lines = Split(text, '\n');
    ASSERT_GT(lines.size(), 20u);
    double best = -1.0, at = -1.0;
    for (size_t l = 6; l + 1 < lines.size(); ++l) {
        const std::vector<std::string> row = Split(lines[l], '\t');
        ASSERT_EQ(row.size(), 2u) << lines[l];
        if (std::stod(row[1]) > best) {
            best = std::stod(row[1]);
            at = std::stod(row[0]);
        }
    }
    const double spacing = rig.Result(0, FennicChannel::kSpectrum)->Data->Spacing();
    EXPECT_NEAR(at, 100.0, spacing);
    EXPECT_GT(best, 0.0);
}

TEST_F(ExportTest, PhaseColumnsFollowEveryChannel) {
    ShowChannels(3);
    for (int i = 0; i < 3; ++i)
        SetSpectrum(i, 1.0, 101, [](int) { return std::complex<float>(0.0f, 1.0f); });
    View(0.0, 50.0);
    ShowPhase(true);
    ToFile(ExportFormat::Text, "phase.txt");
    form->ExportData(2);

    const std::string bytes = dir.read("phase.txt");
    ASSERT_GT(bytes.size(), 3u);
    std::string text = bytes.substr(3);
    std::erase(text, '\r');
    const std::vector<std::string> lines = Split(text, '\n');
    ASSERT_GE(lines.size(), 7u);
    // Lines 2, 3 and 6: an empty first cell, then two cells per channel, the
    // second empty.
    for (int l : {1, 2, 5}) {
        const std::vector<std::string> cells = Split(lines[static_cast<size_t>(l)], '\t');
        ASSERT_EQ(cells.size(), 7u) << "line " << l + 1;
        for (int c = 2; c < 7; c += 2)
            EXPECT_EQ(cells[static_cast<size_t>(c)], "") << "line " << l + 1;
    }
    const std::vector<std::string> quantity = Split(lines[3], '\t');
    const std::vector<std::string> unit = Split(lines[4], '\t');
    ASSERT_EQ(quantity.size(), 7u);
    ASSERT_EQ(unit.size(), 7u);
    for (int c = 2; c < 7; c += 2) {
        EXPECT_EQ(quantity[static_cast<size_t>(c)], "Phase");
        EXPECT_EQ(unit[static_cast<size_t>(c)], "°");
    }
    const TableReadT table = ReadTable("phase.txt", ".", {{3, 2}, {3, 6}});
    EXPECT_EQ(table.rows, 50);
    EXPECT_EQ(table.columns, 7);
    ASSERT_EQ(table.cells.size(), 2u);
    EXPECT_DOUBLE_EQ(table.cells[0], 90.0);
    EXPECT_DOUBLE_EQ(table.cells[1], 90.0);
}

// Rows come from the first channel's lines in view; a channel with fewer
// lines leaves its rows past its end at 0, and the range never leaves the
// first channel's lines.
TEST_F(ExportTest, RowsStayWithinTheFirstChannelsLines) {
    ShowChannels(2);
    SetSpectrum(0, 1.0, 100, [](int) { return std::complex<float>(1.0f, 0.0f); });
    SetSpectrum(1, 1.0, 50, [](int) { return std::complex<float>(2.0f, 0.0f); });
    struct CaseT {
        double lo, hi;
        int rows;
        double firstX;
        int lastOwnRow; // last row with channel 2's value
    };
    for (const CaseT& c : {CaseT{0.0, 200.0, 100, 0.0, 49}, CaseT{-10.0, 30.0, 30, 0.0, 29},
                           CaseT{40.0, 500.0, 60, 40.0, 9}}) {
        SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
        View(c.lo, c.hi);
        std::string text;
        ASSERT_TRUE(form->BuildSpectrumText(text));
        const std::vector<std::string> lines = Split(text, '\n');
        ASSERT_EQ(static_cast<int>(lines.size()), 6 + c.rows + 1);
        EXPECT_EQ(lines.back(), "");
        const std::vector<std::string> first = Split(lines[6], '\t');
        ASSERT_EQ(first.size(), 3u);
        EXPECT_EQ(std::stod(first[0]), c.firstX);
        for (int r = 0; r < c.rows; ++r) {
            const std::vector<std::string> row = Split(lines[static_cast<size_t>(6 + r)], '\t');
            ASSERT_EQ(row.size(), 3u);
            EXPECT_EQ(std::stod(row[1]), 1.0);
            EXPECT_EQ(std::stod(row[2]), r <= c.lastOwnRow ? 2.0 : 0.0) << "row " << r;
        }
    }
}

TEST_F(ExportTest, ClipboardHoldsTheFileTextWithoutMarkAndCarriageReturns) {
    ShowChannels(1);
    SetSpectrum(0, 0.25, 400, [](int k) { return std::complex<float>(0.5f * k, 0.0f); });
    View(10.0, 20.0);
    ToFile(ExportFormat::Text, "zahlen.txt");
    form->ExportData(2);
    form->ExportData(1);
    std::string file = dir.read("zahlen.txt");
    ASSERT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    file = file.substr(3);
    std::erase(file, '\r');
    const std::string clip = Clipboard()->AsText().ToUtf8();
    EXPECT_EQ(clip.find('\r'), std::string::npos);
    // The first line is the time of the export; the rest is the same.
    ASSERT_NE(clip.find('\n'), std::string::npos);
    EXPECT_EQ(clip.substr(clip.find('\n')), file.substr(file.find('\n')));
    EXPECT_EQ(Split(clip, '\n').size(), 6u + 40u + 1u);
}

TEST_F(ExportTest, NumbersCarryTheUsersDecimalSeparator) {
    SetUserFormatSettings(TFormatSettings::German());
    ShowChannels(1);
    SetSpectrum(0, 1.0, 100, [](int k) { return std::complex<float>(0.125f * k, 0.0f); });
    View(0.0, 10.0);
    ToFile(ExportFormat::Text, "komma.txt");
    form->ExportData(2);
    const std::string bytes = dir.read("komma.txt");
    EXPECT_NE(bytes.find("\r\n+3,0000e+00\t+3,7500e-01\r\n"), std::string::npos);
    const TableReadT table = ReadTable("komma.txt", ",", {{3, 1}});
    EXPECT_EQ(table.rows, 10);
    ASSERT_EQ(table.cells.size(), 1u);
    EXPECT_EQ(table.cells[0], 0.375);
}

TEST_F(ExportTest, NoSpectrumOnAShownChannelWritesNothing) {
    ShowChannels(2);
    SetSpectrum(0, 1.0, 100, [](int) { return std::complex<float>(1.0f, 0.0f); });
    View(0.0, 50.0);
    ToFile(ExportFormat::Text, "leer.txt");
    // No data set at all, and one allocated for a measurement that has not
    // delivered a spectrum yet.
    for (bool allocated : {false, true}) {
        rig.Channel(1)->CurrentResult->Clear();
        if (allocated)
            rig.Channel(1)->CurrentResult->Allocate(1.0, 100);
        form->ExportData(2);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << allocated;
        EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
    }
    Clipboard()->SetAsText("vorher");
    form->ExportData(1);
    EXPECT_EQ(Clipboard()->AsText(), "vorher");
}

// Another program keeps the clipboard: every writer gives up quietly after
// the retries, and the clipboard keeps what it had.
TEST_F(ExportTest, BusyClipboardIsLeftAlone) {
    ScopedManualClock clock;
    ShowChannels(1);
    SetSpectrum(0, 1.0, 100, [](int) { return std::complex<float>(1.0f, 0.0f); });
    View(0.0, 10.0);
    Clipboard()->SetAsText("vorher");
    Clipboard()->SetBusy(-1);
    EXPECT_NO_THROW(form->ExportSpectrumText(1));
    EXPECT_NO_THROW(form->ExportChartImage(1, true));
    EXPECT_NO_THROW(form->ExportChartMetafile(1));
    Clipboard()->SetBusy(0);
    EXPECT_FALSE(Clipboard()->IsOpen());
    EXPECT_EQ(Clipboard()->AsText(), "vorher");
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
}

// The manager's store request (500) counts only for automatic storing to
// files; the request is carried out after the next cycle of the running
// instrument through the copy button.
TEST_F(ExportTest, StoreRequestOnlyForAutomaticFileStoring) {
    ShowChannels(1);
    struct CaseT {
        bool file;
        int method;
        bool request;
    };
    for (const CaseT& c : {CaseT{false, StorageMethod::Periodic, false},
                           CaseT{true, StorageMethod::Manual, false},
                           CaseT{true, StorageMethod::Periodic, true}}) {
        SCOPED_TRACE(c.method);
        ToFile(ExportFormat::Bitmap, "auftrag.bmp");
        frame->RadioButton_ToFile->SetChecked(c.file);
        frame->RadioButton_ToClipboard->SetChecked(!c.file);
        frame->ComboBox_StorageMethod->SetItemIndex(c.method);
        frame->ComboBox_StorageMethodChange(nullptr);
        form->ExportRequest = false;
        form->VirtF(500, nullptr);
        EXPECT_EQ(form->ExportRequest, c.request);
    }
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycle();
    EXPECT_FALSE(form->ExportRequest);
    EXPECT_TRUE(std::filesystem::exists(dir.file("auftrag.bmp")));
}

// ---------------------------------------------------------------- pictures

bool HasColour(const TBitmap& b, TColor colour, int top, int from, int to) {
    for (int y = top; y < top + 15; ++y)
        for (int x = from; x < to; ++x)
            if (b.Pixel(x, y) == colour)
                return true;
    return false;
}

class PictureTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        ShowChannels(2);
        for (int i = 0; i < 2; ++i)
            SetSpectrum(i, 1.0, 200, [i](int k) { return std::complex<float>(k * (i + 1), 0); });
        View(0.0, 100.0);
        // Distinct, plain colours make the caption rows easy to tell apart.
        rig.Channel(0)->Color = clRed;
        rig.Channel(1)->Color = clBlue;
        // Short channel texts keep the left column clear of x = 160.
        for (int i = 0; i < 2; ++i) {
            TStatusPanels* panels = rig.Channel(i)->StatusBar->Panels();
            panels->Items(0)->SetText("S");
            panels->Items(1)->SetText("Q");
        }
        for (int k = 0; k < 2; ++k)
            form->Cursors[static_cast<size_t>(k)].Active = false;
        chartHeight =
            form->Chart1
                ->TeeCreateBitmap(clWhite, TRect(0, 0, form->Chart1->Width() - 1,
                                                 form->Chart1->Height() - 1))
                ->Height();
    }
    void CopiedImage(TBitmap& b) {
        form->ExportChartImage(1, false);
        EXPECT_TRUE(Clipboard()->GetBitmap(b));
    }
    int HeadWidth(const UnicodeString& caption) {
        TBitmap scratch(10, 10);
        scratch.Canvas().Font.Size = 8;
        scratch.Canvas().Font.Name = "Microsoft Sans Serif";
        return scratch.Canvas().TextWidth(caption.Trim() + "   ");
    }
    int chartHeight = 0;
};

TEST_F(PictureTest, CaptionRowsUnderTheChartWithoutCursors) {
    TBitmap image;
    CopiedImage(image);
    ASSERT_EQ(image.Height(), chartHeight + 20 + 30);
    const int y0 = chartHeight + 5;
    // Nothing between the chart and the date line; the date line at x = 0.
    int inkAbove = 0;
    for (int y = chartHeight; y < y0; ++y)
        for (int x = 0; x < image.Width(); ++x)
            inkAbove += Ink(image, x, y) ? 1 : 0;
    EXPECT_EQ(inkAbove, 0);
    EXPECT_GE(FirstInk(image, y0, 0, 160), 0);
    EXPECT_LE(FirstInk(image, y0, 0, 160), 2);
    // One line per channel in its colour, at x = 0 and at x = 160.
    for (int i = 0; i < 2; ++i) {
        const int top = y0 + 15 * (i + 1);
        const TColor own = i == 0 ? clRed : clBlue;
        const TColor other = i == 0 ? clBlue : clRed;
        SCOPED_TRACE(i);
        EXPECT_LE(FirstInk(image, top, 0, 160), 2);
        EXPECT_GE(FirstInk(image, top, 150, image.Width()), 160);
        EXPECT_LE(FirstInk(image, top, 150, image.Width()), 163);
        EXPECT_TRUE(HasColour(image, own, top, 0, image.Width()));
        EXPECT_FALSE(HasColour(image, other, top, 0, image.Width()));
    }
}

TEST_F(PictureTest, CursorColumnsStartWhereTheirHeadsEnd) {
    form->Label_f1->SetCaption("12 Hz");
    form->Label_f2->SetCaption("34 Hz");
    for (int i = 0; i < 2; ++i) {
        form->Label_Cursor1[static_cast<size_t>(i)]->SetCaption("1");
        form->Label_Cursor2[static_cast<size_t>(i)]->SetCaption("2");
    }
    const int y0 = chartHeight + 5;
    const int head1 = HeadWidth(form->GroupBox_Cursor1->Caption());
    struct CaseT {
        bool first, second;
        int secondColumn; // -1: none
    };
    for (const CaseT& c : {CaseT{false, true, 310}, CaseT{true, true, 150 + 160 + head1}}) {
        SCOPED_TRACE(c.first ? "both cursors" : "cursor 2");
        form->Cursors[0].Active = c.first;
        form->Cursors[1].Active = c.second;
        TBitmap image;
        CopiedImage(image);
        ASSERT_EQ(image.Height(), chartHeight + 50);
        const int x2 = c.secondColumn;
        // Heads and channel rows of the second column begin at its edge,
        // with a clear gap before it.
        for (int top : {y0, y0 + 15, y0 + 30}) {
            EXPECT_LT(FirstInk(image, top, x2 - 20, x2), 0) << "row " << top - y0;
            const int ink = FirstInk(image, top, x2, image.Width());
            EXPECT_GE(ink, x2);
            EXPECT_LE(ink, x2 + 3);
        }
        if (c.first) {
            // The first column at 160 with its values after its head.
            EXPECT_LE(FirstInk(image, y0 + 15, 150, 200), 163);
            EXPECT_GE(FirstInk(image, y0 + 15, 150, 200), 160);
        }
    }
}

// Width and height from a PNG file's header; zeros when it is no PNG.
std::pair<int, int> PngSize(const std::string& bytes) {
    static const std::string kSignature("\x89PNG\r\n\x1A\n", 8);
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0)
        return {0, 0};
    auto be = [&](size_t at) {
        const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
        return (u[at] << 24) | (u[at + 1] << 16) | (u[at + 2] << 8) | u[at + 3];
    };
    return {be(16), be(20)};
}

TEST_F(PictureTest, ImagesToFilesAndTheFixedName) {
    TBitmap copied;
    CopiedImage(copied);
    struct CaseT {
        int format;
        int destination;
        const char* field;
        const char* written;
    };
    for (const CaseT& c : {CaseT{ExportFormat::PNG, 2, "bild.png", "bild.png"},
                           CaseT{ExportFormat::PNG, 2, "bild.png", "bild(1).png"},
                           CaseT{ExportFormat::Bitmap, 2, "bild.bmp", "bild.bmp"},
                           CaseT{ExportFormat::PNG, 3, "lauf%i.png", "data.png"}}) {
        SCOPED_TRACE(c.written);
        ToFile(c.format, c.field);
        frame->Export(c.destination);
        ASSERT_TRUE(std::filesystem::exists(dir.file(c.written)));
        EXPECT_EQ(frame->GetLastFileName(), dir.ufile(c.written));
        if (c.format == ExportFormat::PNG) {
            EXPECT_EQ(PngSize(dir.read(c.written)),
                      std::make_pair(copied.Width(), copied.Height()));
        } else {
            TBitmap back;
            back.LoadFromFile(dir.ufile(c.written));
            EXPECT_EQ(back.Width(), copied.Width());
            EXPECT_EQ(back.Height(), copied.Height());
            EXPECT_EQ(back.Pixel(1, chartHeight + 21), copied.Pixel(1, chartHeight + 21));
        }
    }
    // Only complete files: no temporary file is left beside them.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4);
}

TEST_F(PictureTest, ClipboardFormatsByDataFormat) {
    form->ExportChartImage(1, true);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_ENHMETAFILE));
    form->ExportChartMetafile(1);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
    TMetafile picture;
    ASSERT_TRUE(Clipboard()->GetMetafile(picture));
    EXPECT_EQ(picture.Height(), form->Chart1->Height() + 20 + 30);
    form->ExportChartImage(1, false);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_ENHMETAFILE));
}

// Reads an SVG file with Python's XML reader: the size of the root and the
// number of elements.
constexpr const char* kReadSvg = R"py(
import sys, re, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
num = lambda v: float(re.match(r'[0-9.]+', v).group(0))
print(root.tag.split('}')[-1], num(root.get('width')), num(root.get('height')),
      sum(1 for _ in root.iter()))
)py";

TEST_F(PictureTest, VectorPictureIsAnSvgWithTheCaptionBand) {
    ToFile(ExportFormat::Metafile, "grafik.svg");
    frame->Export(2);
    ASSERT_TRUE(std::filesystem::exists(dir.file("grafik.svg")));
    EXPECT_EQ(frame->GetLastFileName(), dir.ufile("grafik.svg"));
    dir.write("svg.py", kReadSvg);
    std::istringstream out(
        fennic_rig::CommandOutput("/usr/bin/python3 " + dir.file("svg.py") + " " + dir.file("grafik.svg") + " 2>&1"));
    std::string tag;
    double width = 0, height = 0;
    int elements = 0;
    out >> tag >> width >> height >> elements;
    EXPECT_EQ(tag, "svg");
    // The page is in points at 96 pixels per inch, or in pixels.
    const double w = form->Chart1->Width(), h = form->Chart1->Height() + 50.0;
    EXPECT_TRUE(std::abs(width - w) < 1 || std::abs(width - w * 0.75) < 1) << width;
    EXPECT_NEAR(height / width, h / w, 0.01);
    // The chart and the caption text are drawn, not an empty page.
    EXPECT_GT(elements, 20);
}

} // namespace
