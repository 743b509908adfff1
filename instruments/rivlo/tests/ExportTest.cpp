// The recorder's exports as the storage panel calls them: the text table
// checked cell by cell against a numpy reimplementation of the frame grid
// (tests/data/export_oracle.py) and read back with numpy.loadtxt, its
// header lines, the cases that export nothing, the clipboard text, failed
// writes; the chart pictures decoded with their legend, and the vector
// picture.
#include "RivloRigSupport.h"

#include "ChartCursor.h"
#include "Clipboard.h"
#include "Clock.h"
#include "CommandOutput.h"
#include "DateUtils.h"
#include "Graphics.h"
#include "LogCapture.h"
#include "RivloAlarmFrame.h"
#include "RivloExportFrame.h"
#include "RivloSignalFrame.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;
using HistoryT = std::deque<YtValueT<double>>;

// What the oracle script printed.
struct OracleT {
    bool bom = false;
    // The counts start at -1, which no real table has, so a script that ends early cannot match an
    // expected number by chance.
    int crlf = -1, lf = -1, rows = -1, columns = -1, loadRows = -1, loadColumns = -1;
    bool ok = false;
    // The raw output, error messages included, is kept so that a failed check can print what the
    // script said.
    std::string text;
};

// Lines logged with source "Instrument" and level "ERR".
int LoggedErrors() {
    int n = 0;
    for (const LoggedLineT& line : LogCaptureT::Lines())
        n += line.source == 2 && line.level == 2 ? 1 : 0;
    return n;
}

// One column as the oracle is told about it.
struct ColumnT {
    // Borrowed from a channel or a limit, not copied. Hold() starts a new history for its channel,
    // so a column has to be described after the histories are in place.
    const HistoryT* history;
    // Takes a stored value to the unit on display. Limit histories are passed with 1.0 and without
    // dB, so their numbers are compared as they stand.
    double factor;
    bool dB;
};

// A Pro recorder with microphones, two channels shown, recorded for two
// seconds and stopped; the tests then put histories of their own in place.
class TextExport : public ::testing::Test {
protected:
    static RigOptions Options() {
        RigOptions options;
        options.microphones = true;
        return options;
    }
    void SetUp() override {
        Clipboard()->Reset();
        // Taken before the first ASSERT, because GoogleTest runs TearDown even after a fatal
        // failure in SetUp, and TearDown puts these settings back.
        saved = UserFormatSettings();
        form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->NumChannels, 2);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(2.0);
        ASSERT_EQ(rig.SwitchOff(), 0);
        frame = form->ExportFrame;
        ASSERT_NE(frame, nullptr);
        // The length of one frame in days. The tests give times in frames and multiply by this
        // value, since the axis and the histories count in days.
        step = form->FramePeriodDays;
        ASSERT_GT(step, 0.0);
        // Automatic scrolling is on after construction and can shift the exported window, so it is
        // released here; the table test presses it again where the shift is the subject.
        form->SpeedButton_AutoScroll->SetDown(false);
    }
    void TearDown() override {
        SetUserFormatSettings(saved);
        Clipboard()->Reset();
    }

    RivloChannelT* Channel(int n) { return rig.Channel(n); }
    // A history of (frames, value) pairs in place of the recorded one.
    void Hold(int n, const std::vector<std::pair<double, double>>& samples) {
        RivloChannelT* channel = Channel(n);
        channel->NewHistory(step);
        // The pairs hold the time first, but Append takes the value first. {8.0, 1.5} becomes the
        // value 1.5 at 8 frames.
        for (const auto& [frames, value] : samples)
            channel->History->Append(value, frames * step);
    }
    static void Limit(Rivlo_TresholdT& limit, const std::vector<std::pair<double, double>>& records,
                      double step) {
        // The records go straight into the limit's history, past the alarm page, so a test can
        // hold limit changes at chosen frames without recording them.
        limit.History.clear();
        for (const auto& [frames, value] : records)
            limit.History.push_back({value, frames * step});
    }
    void View(double fromFrames, double toFrames) {
        form->TimeAxis->SetMinMax(fromFrames * step, toFrames * step);
    }
    void Decimal(char16_t separator) {
        // Starts from the settings saved in SetUp, not from those in force, so a separator chosen
        // by an earlier case leaves no trace.
        TFormatSettings fs = saved;
        fs.DecimalSeparator = separator;
        SetUserFormatSettings(fs);
    }
    void Format(int format) {
        frame->RadioButton_Bitmap->SetChecked(format == rivlo_storage::Bitmap);
        frame->RadioButton_PNG->SetChecked(format == rivlo_storage::PNG);
        frame->RadioButton_EMF->SetChecked(format == rivlo_storage::Metafile);
        frame->RadioButton_Text->SetChecked(format == rivlo_storage::Text);
        // The handler is called by hand once all four buttons have their final state, so it never
        // sees two formats or none selected.
        frame->RadioButton_FormatClick(nullptr);
    }
    // The export goes to this file of the test's directory.
    void ToFile(int format, const std::string& name) {
        // The format is set first and the file name last, so the name given here stands whatever
        // the format handler does with the name field.
        Format(format);
        frame->RadioButton_ToFile->SetChecked(true);
        frame->RadioButton_ToClipboard->SetChecked(false);
        frame->VrStrEdit_File->SetText(dir.ufile(name));
    }
    void ExportLimits(bool on) {
        frame->CheckBox_ExportLimits->SetChecked(on);
        // An ASSERT in a helper leaves only the helper. The test goes on, but it is already marked
        // as failed.
        ASSERT_EQ(frame->ExportsLimits(), on);
    }
    UnicodeString Panel(int n, int panel) {
        return Channel(n)->StatusBar->Panels()->Items(panel)->Text();
    }

    // Runs the oracle on the window (days) and columns against the file.
    OracleT Oracle(double start, double end, const std::vector<ColumnT>& columns,
                   const std::string& file, char decimal, bool clipboard = false) {
        std::ostringstream d;
        // Seventeen significant digits bring a double back exactly when it is read again, so the
        // script works on the same times and values as the recorder.
        d.precision(17);
        // The number of frames the window has room for, rounded up: a window from 10.5 to 70.25
        // frames is 59.75 long and gives 60.
        const auto room = static_cast<long long>(std::ceil((end - start) / step));
        d << "window " << start << " " << end << " " << step << " " << room << "\n";
        for (const ColumnT& c : columns) {
            d << "column " << c.factor << " " << (c.dB ? 1 : 0) << "\n";
            for (const auto& s : *c.history)
                d << s.Time << " " << s.Value << "\n";
        }
        dir.write("oracle.txt", d.str());
        OracleT r;
        r.text = CommandOutput("/usr/bin/python3 " PX_TEST_DATA_DIR "/export_oracle.py " +
                               dir.file("oracle.txt") + " " + dir.file(file) + " '" +
                               std::string(1, decimal) + "'" + (clipboard ? " clipboard" : "") +
                               " 2>&1");
        std::istringstream out(r.text);
        std::string word;
        // The output is read as keywords followed by their numbers. Words that match no keyword
        // are passed over, so an error trace leaves the defaults of OracleT standing and the
        // checks fail.
        while (out >> word) {
            if (word == "bom") {
                int b = 0;
                out >> b;
                r.bom = b != 0;
            } else if (word == "lines") {
                out >> r.crlf >> r.lf;
            } else if (word == "shape") {
                out >> r.rows >> r.columns;
            } else if (word == "loadtxt") {
                out >> r.loadRows >> r.loadColumns;
            } else if (word == "ok") {
                int ok = 0;
                out >> ok;
                r.ok = ok != 0;
            }
        }
        return r;
    }
    ColumnT Values(int n) {
        const TSignalFrame_Rvl* signal = Channel(n)->SignalFrame;
        // Factor and dB state are read at the time of the call, so a unit has to be chosen before
        // the column is described.
        return {&Channel(n)->History->Samples(), signal->GetDisplayFactor(), signal->IsUnitDB()};
    }
    // The channel's unit list set to "dB".
    void ShowInDecibel(int n) {
        TSignalFrame_Rvl* signal = Channel(n)->SignalFrame;
        const int index = signal->ComboBox_Unit->Items()->IndexOf("dB");
        // IndexOf gives a negative index when the text is not in the list; selecting with that
        // would leave no unit at all.
        ASSERT_GE(index, 0);
        signal->ComboBox_Unit->SetItemIndex(index);
        // Setting the index from code is followed by the handler by hand, with the list as sender,
        // as a user's choice would do it.
        signal->ComboBox_UnitChange(signal->ComboBox_Unit);
        ASSERT_TRUE(signal->IsUnitDB());
    }

    // Members are initialised in the order of their declaration. The rig has to stand before form,
    // which is taken from it.
    RivloRig rig{Options()};
    TForm_Rivlo* form = rig.form;
    TFrame_ExportRvl* frame = nullptr;
    double step = 0.0;
    TempDirT dir{"rivlo-export"};
    TFormatSettings saved;
};

// Channel 1 holds one value a second (eight frames), channel 2 a value
// every 0.37 frames (denser than the grid) that passes through 0 and below.
std::vector<std::pair<double, double>> SparseValues() {
    std::vector<std::pair<double, double>> v;
    // Eleven values, from 1.0 at frame 0 to 6.0 at frame 80. A window that ends beyond frame 80
    // runs past this recording.
    for (int i = 0; i <= 10; ++i)
        v.push_back({8.0 * i, 1.0 + 0.5 * i});
    return v;
}
std::vector<std::pair<double, double>> DenseValues() {
    std::vector<std::pair<double, double>> v;
    // The last index is 243, as 0.37 * 243 = 89.91 and the next step would be 90.28. The first
    // value is exactly 0 and the sine goes negative later, which the dB case needs.
    for (int i = 0; 0.37 * i <= 90.0; ++i)
        v.push_back({0.37 * i, 2e-3 * std::sin(0.21 * i)});
    return v;
}

// ---------------------------------------------------------------- text table

TEST_F(TextExport, TextFileHoldsTheHistoriesOnTheFrameGrid) {
    struct CaseT {
        const char* name;
        char decimal;
        bool limits;
        bool dB;
        bool autoScroll;
        double from, to;       // the chart's window (frames)
        double expFrom, expTo; // the exported window (frames)
    };
    // With automatic scrolling the window moves back by 2 % of its length: 20 to 60 is 40 long, so
    // it moves by 0.8 to 19.2. The window 1.1 to 61.1 would move by 1.2 and start at -0.1, before
    // the recording, so it stays where it is.
    const CaseT cases[] = {
        {"window starts on a sample", '.', false, false, false, 0.0, 60.0, 0.0, 60.0},
        {"comma, limits, start between samples", ',', true, false, false, 10.5, 70.25, 10.5, 70.25},
        {"dB channel, window past the recording", '.', true, true, false, 40.0, 120.0, 40.0, 120.0},
        {"auto-scroll moves the window back", '.', false, false, true, 20.0, 60.0, 19.2, 59.2},
        {"auto-scroll near the start keeps it", ',', false, false, true, 1.1, 61.1, 1.1, 61.1},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing sets the unit back, so channel 2 stays in dB for the cases that follow.
        // Values(2) asks the channel itself, which keeps the script's description in step.
        if (c.dB)
            ShowInDecibel(2);
        Decimal(static_cast<char16_t>(c.decimal));
        Hold(1, SparseValues());
        Hold(2, DenseValues());
        // Channel 1 reports warnings and draws its alarm line: both limit
        // columns; channel 2 only reports alarms: the alarm column.
        TFrame_Alarm* a1 = Channel(1)->AlarmFrame;
        TFrame_Alarm* a2 = Channel(2)->AlarmFrame;
        a1->CheckBox_AlarmVisible->SetChecked(true);
        a1->CheckBox_AlarmMessages->SetChecked(false);
        a1->CheckBox_WarningVisible->SetChecked(false);
        a1->CheckBox_WarningMessages->SetChecked(true);
        a2->CheckBox_AlarmVisible->SetChecked(false);
        a2->CheckBox_AlarmMessages->SetChecked(true);
        a2->CheckBox_WarningVisible->SetChecked(false);
        a2->CheckBox_WarningMessages->SetChecked(false);
        // The alarm limit rises from 5.0 to 7.5 at frame 30. The record at frame 80 repeats the
        // value and carries the history to the end of the recording.
        Limit(a1->Alarm, {{0.0, 5.0}, {30.0, 7.5}, {80.0, 7.5}}, step);
        Limit(a1->Warning, {{0.0, 4.0}, {80.0, 4.0}}, step);
        // Two records share frame 0, first -3.0 and then 60.0, so the table also has to deal with
        // a limit that changes without time passing.
        Limit(a2->Alarm, {{0.0, -3.0}, {0.0, 60.0}, {90.0, 60.0}}, step);
        form->SpeedButton_AutoScroll->SetDown(c.autoScroll);
        ASSERT_EQ(form->SpeedButton_AutoScroll->Down(), c.autoScroll);
        View(c.from, c.to);
        // The shift as the chart's own numbers give it.
        const double a = form->TimeAxis->Minimum();
        const double b = form->TimeAxis->Maximum();
        // The shift is worked out from the limits the axis really holds, so rounding in the axis
        // enters both sides alike. The ASSERT below ties it to the hand-written expectation.
        const double shift = c.expFrom == c.from ? 0.0 : 0.02 * (b - a);
        ASSERT_NEAR(a - shift, c.expFrom * step, 1e-9 * step);

        // The name carries the case: limits from 10.5 frames give tabelleL1050.txt. No two cases
        // share a file, so the check for existence cannot be met by an earlier export.
        const std::string file = std::string("tabelle") + (c.limits ? "L" : "") +
                                 (c.dB ? "D" : "") + std::to_string(int(c.from * 100)) + ".txt";
        ToFile(rivlo_storage::Text, file);
        ExportLimits(c.limits);
        // Target 2 writes the file, while target 1 in the clipboard tests fills the clipboard.
        frame->Export(2);
        ASSERT_TRUE(std::filesystem::exists(dir.file(file)));
        EXPECT_EQ(frame->LastFileName, dir.ufile(file));

        // The order has to be that of the table: the value of a channel, then its alarm, then its
        // warning, then the next channel. With limits this makes five columns, without them two.
        std::vector<ColumnT> columns{Values(1)};
        if (c.limits) {
            columns.push_back({&a1->Alarm.History, 1.0, false});
            columns.push_back({&a1->Warning.History, 1.0, false});
        }
        columns.push_back(Values(2));
        if (c.limits)
            columns.push_back({&a2->Alarm.History, 1.0, false});
        const OracleT r = Oracle(a - shift, b - shift, columns, file, c.decimal);
        EXPECT_TRUE(r.ok) << r.text;
        EXPECT_TRUE(r.bom);
        // Every line, header and rows, ends with CR LF.
        EXPECT_EQ(r.crlf, r.lf);
        // Five header lines come before the rows. The column count below adds one for the time.
        EXPECT_EQ(r.crlf, 5 + r.rows);
        EXPECT_GT(r.rows, 0);
        EXPECT_EQ(r.columns, 1 + static_cast<int>(columns.size()));
        EXPECT_EQ(r.loadRows, r.rows);
        EXPECT_EQ(r.loadColumns, r.columns);
        if (c.dB) {
            // Values of 0 and below have no level.
            EXPECT_NE(dir.read(file).find("\t-1.0000e+06\t"), std::string::npos);
        }
    }
}

TEST_F(TextExport, HeaderNamesEveryColumn) {
    // German date forms: the time column's first cells are 28.12.2026-style.
    SetUserFormatSettings(TFormatSettings::German());
    Hold(1, SparseValues());
    Hold(2, DenseValues());
    TFrame_Alarm* a1 = Channel(1)->AlarmFrame;
    // Here the message box asks for the alarm column and the visible box for the warning column,
    // the other way round from the table test, so either kind of box has to be enough.
    a1->CheckBox_AlarmMessages->SetChecked(true);
    a1->CheckBox_WarningVisible->SetChecked(true);
    TFrame_Alarm* a2 = Channel(2)->AlarmFrame;
    // All four boxes of channel 2 are cleared, so it adds its value column alone although limits
    // are exported.
    for (TCheckBox* box : {a2->CheckBox_AlarmVisible, a2->CheckBox_AlarmMessages,
                           a2->CheckBox_WarningVisible, a2->CheckBox_WarningMessages})
        box->SetChecked(false);
    View(0.0, 40.0);
    ToFile(rivlo_storage::Text, "kopf.txt");
    ExportLimits(true);
    frame->Export(2);

    const std::string bytes = dir.read("kopf.txt");
    ASSERT_GT(bytes.size(), 3u);
    // The first three bytes are the UTF-8 mark. Splitting at the line feed leaves the carriage
    // return at the end of each line, where the loop below checks it and takes it off.
    const std::vector<std::string> lines = Split(bytes.substr(3), '\n');
    ASSERT_GE(lines.size(), 6u);
    std::vector<std::vector<std::string>> cells;
    for (int i = 0; i < 5; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << i;
        cells.push_back(Split(line.substr(0, line.size() - 1), '\t'));
        // Time, value, alarm and warning of channel 1, and the value of channel 2. Empty cells
        // count too, so a missing tab shows up here.
        ASSERT_EQ(cells.back().size(), 5u) << line;
    }
    // The view starts at axis time 0, so the date and time in the header are the wall clock at
    // that point.
    const TDateTime origin = form->WallClock->axis_to_wall_clock(0.0);
    auto text = [](const UnicodeString& s) { return s.ToUtf8(); };
    const TSignalFrame_Rvl* s1 = Channel(1)->SignalFrame;
    const TSignalFrame_Rvl* s2 = Channel(2)->SignalFrame;
    using V = std::vector<std::string>;
    unsigned short y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    DecodeDate(origin, y, mo, d);
    DecodeTime(origin, h, mi, sec, ms);
    char date[32], time[32];
    // The date is also put together from its parts, without the format settings. Comparing with
    // DateToStr alone would pass even if both sides used the wrong form.
    std::snprintf(date, sizeof date, "%02u.%02u.%04u", unsigned{d}, unsigned{mo}, unsigned{y});
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", unsigned{h}, unsigned{mi}, unsigned{sec});
    EXPECT_EQ(cells[0][0], date);
    EXPECT_EQ(cells[1][0], time);
    // The first line carries the date and the first status panel of each channel. The two empty
    // cells stand above the limit columns, which have no source of their own.
    EXPECT_EQ(cells[0], (V{text(DateToStr(origin)), text(Panel(1, 0)), "", "", text(Panel(2, 0))}));
    EXPECT_EQ(cells[1], (V{text(TimeToStr(origin)), text(Panel(1, 1)), "", "", text(Panel(2, 1))}));
    EXPECT_EQ(cells[2],
              (V{"Zeit", text(s1->GetMeasurandText()), "", "", text(s2->GetMeasurandText())}));
    // Only the fourth line names the limit columns; the fifth gives them the unit of the channel
    // they belong to.
    EXPECT_EQ(cells[3], (V{"", text(s1->GetParameterText()), "Alarm", "Warnung",
                           text(s2->GetParameterText())}));
    EXPECT_EQ(cells[4], (V{"s", text(s1->GetUnitText()), text(s1->GetUnitText()),
                           text(s1->GetUnitText()), text(s2->GetUnitText())}));
    // The texts the channels show, not empty place holders.
    EXPECT_NE(cells[0][1].find("MK250"), std::string::npos) << cells[0][1];
    EXPECT_FALSE(cells[4][1].empty());
}

// Nothing at all while a shown channel holds no recording; a recording
// that begins after the window gives the header alone.
TEST_F(TextExport, ExportsNothingWithoutARecordingAndTheHeaderWithoutRows) {
    View(0.0, 40.0);
    Hold(1, SparseValues());
    // Channel 2 stays on show but loses its history, which is enough to stop the whole export
    // although channel 1 has data.
    Channel(2)->ClearData();
    ASSERT_FALSE(Channel(2)->HasHistory());
    ToFile(rivlo_storage::Text, "leer.txt");
    frame->Export(2);
    // Looking at the directory, not just at one name, also rules out a file left under another
    // name.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(frame->LastFileName.IsEmpty());
    // A text put there beforehand shows whether the export touched the clipboard; an empty
    // clipboard could not tell a skipped export from one that cleared it.
    Clipboard()->SetAsText("vorher");
    form->ExportText(1);
    EXPECT_EQ(Clipboard()->AsText(), "vorher");

    // A hidden channel does not count; all samples before the window give
    // no row.
    form->Button_RemoveChannelClick(nullptr);
    ASSERT_EQ(form->NumChannels, 1);
    // Both samples lie before the window of 20 to 60 frames, so the recording exists but has
    // nothing to put into a row.
    Hold(1, {{0.0, 1.0}, {10.0, 2.0}});
    View(20.0, 60.0);
    frame->Export(2);
    const std::string bytes = dir.read("leer.txt");
    EXPECT_EQ(frame->LastFileName, dir.ufile("leer.txt"));
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(Split(bytes.substr(3), '\n').size(), 6u) << bytes; // five lines and the end
}

TEST(TextExportBeforeStart, WritesNothing) {
    // A plain recorder of its own is used, since the fixture's SetUp would already have recorded
    // two seconds.
    RivloRig rig;
    TempDirT dir("rivlo-export");
    TFrame_ExportRvl* frame = rig.form->ExportFrame;
    frame->RadioButton_Text->SetChecked(true);
    frame->RadioButton_FormatClick(nullptr);
    frame->VrStrEdit_File->SetText(dir.ufile("nie.txt"));
    rig.form->ExportText(2);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(frame->LastFileName.IsEmpty());
}

TEST_F(TextExport, ClipboardTextIsTheFileWithoutMarkAndCarriageReturns) {
    Decimal(u',');
    Hold(1, SparseValues());
    Hold(2, DenseValues());
    View(3.0, 50.0);
    ToFile(rivlo_storage::Text, "datei.txt");
    ExportLimits(false);
    frame->Export(2);
    // The same view and settings serve both targets, and automatic scrolling is off, so the two
    // texts have to cover the same window.
    form->ExportText(1);
    const std::string clip = Clipboard()->AsText().ToUtf8();
    dir.write("ablage.txt", clip);
    const OracleT r =
        Oracle(3.0 * step, 50.0 * step, {Values(1), Values(2)}, "ablage.txt", ',', true);
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_FALSE(r.bom);
    EXPECT_EQ(r.crlf, 0);
    // Line feeds alone end the lines here: five for the header and one for each row.
    EXPECT_EQ(r.lf, 5 + r.rows);

    std::string file = dir.read("datei.txt").substr(3);
    std::string plain;
    for (char ch : file)
        if (ch != '\r')
            plain += ch;
    // Once the mark and the carriage returns are gone, the two exports have to agree byte for
    // byte, decimal commas included.
    EXPECT_EQ(plain, clip);
}

// A file that cannot be written whole is removed and not handed on; an
// empty name writes nothing.
TEST_F(TextExport, FailedOrUnnamedFilesAreNotHandedOn) {
    Hold(1, SparseValues());
    Hold(2, DenseValues());
    View(0.0, 80.0);
    LogCaptureT log;
    struct CaseT {
        int format;
        const char* name;
    };
    for (const CaseT& c :
         {CaseT{rivlo_storage::Text, "voll.txt"}, CaseT{rivlo_storage::PNG, "voll.png"},
          CaseT{rivlo_storage::Bitmap, "voll.bmp"}, CaseT{rivlo_storage::Metafile, "voll.svg"}}) {
        SCOPED_TRACE(c.name);
        ToFile(c.format, c.name);
        // An old name is put in first, so that finding it empty afterwards proves the failed
        // export cleared it.
        frame->LastFileName = "alt.txt";
        {
            // Two hundred bytes are too few for any of the four files, so writing starts and then
            // breaks off. The limit ends with the block, before the results are looked at.
            ScopedFileSizeLimitT limit(200);
            ASSERT_TRUE(limit.ok());
            EXPECT_NO_THROW(frame->Export(2));
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.name)));
        EXPECT_TRUE(frame->LastFileName.IsEmpty());
    }
    // Each picture's failure is logged as an error.
    EXPECT_GE(LoggedErrors(), 3);

    frame->VrStrEdit_File->SetText("");
    for (int format : {rivlo_storage::Text, rivlo_storage::PNG, rivlo_storage::Metafile}) {
        Format(format);
        // The name is emptied again after each change of format, because the format handler may
        // have touched the field.
        frame->VrStrEdit_File->SetText("");
        frame->Export(2);
        EXPECT_TRUE(frame->LastFileName.IsEmpty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// ---------------------------------------------------------------- pictures

// Whether the pixel is the colour laid over white with some coverage, as
// the edges of smoothed text are.
bool Tinted(TColor pixel, TColor colour) {
    if (pixel == clWhite || pixel == clNone)
        return false;
    double alpha = -1.0;
    // Each colour channel is solved for its coverage over white: 255 - p = a * (255 - t). For red,
    // the pixel (255, 127, 127) gives 128 / 255, about 0.5, in green and blue and is accepted.
    // Grey (127, 127, 127) fails, since its red channel should have stayed near 255.
    for (int shift : {0, 8, 16}) {
        const int p = (static_cast<int>(pixel) >> shift) & 0xFF;
        const int t = (static_cast<int>(colour) >> shift) & 0xFF;
        // Where the colour itself is nearly white the division would be by zero or by a few steps.
        // Such a channel only has to stay within 8 of white and says nothing about coverage.
        if (255 - t < 40) {
            if (p < 255 - 8)
                return false;
            continue;
        }
        const double a = (255.0 - p) / (255.0 - t);
        // The channels have to agree on the coverage within 0.12, which leaves room for rounding
        // but refuses another hue.
        if (alpha >= 0.0 && std::abs(a - alpha) > 0.12)
            return false;
        alpha = alpha < 0.0 ? a : alpha;
    }
    // Very faint pixels are not counted. A colour close to white in all three channels leaves
    // alpha at -1 and never matches.
    return alpha > 0.2;
}
bool HasColour(const TBitmap& b, TColor colour, const TRect& r) {
    // The right and bottom edges are excluded, and the area is cut to the bitmap, so a rectangle
    // reaching past the picture is allowed.
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x)
            if (Tinted(b.Pixel(x, y), colour))
                return true;
    return false;
}
// The leftmost column in [from, to) of the line at top that shows the
// colour; -1 if none.
int FirstColumnOf(const TBitmap& b, TColor colour, int top, int from, int to) {
    // Columns form the outer loop, so the first hit is the leftmost. Fifteen rows are searched,
    // the height of one legend line.
    for (int x = std::max(from, 0); x < std::min(to, b.Width()); ++x)
        for (int y = top; y < top + 15 && y < b.Height(); ++y)
            if (Tinted(b.Pixel(x, y), colour))
                return x;
    return -1;
}

class PictureExport : public TextExport {
protected:
    void SetUp() override {
        // The base has to run first: Hold() and View() below need the frame length it stores.
        TextExport::SetUp();
        Hold(1, SparseValues());
        Hold(2, DenseValues());
        View(0.0, 80.0);
        // Plain colours and short texts keep the legend easy to read back.
        Channel(1)->Color = clRed;
        Channel(2)->Color = clBlue;
        for (int n = 1; n <= 2; ++n) {
            Channel(n)->StatusBar->Panels()->Items(0)->SetText("S");
            Channel(n)->StatusBar->Panels()->Items(1)->SetText("E");
            Channel(n)->CursorLabels[0]->SetCaption("K" + IntToStr(n) + ": 1,5 m/s²");
            Channel(n)->CursorLabels[1]->SetCaption("K" + IntToStr(n) + ": 2,5 m/s²");
        }
        // The chart is drawn once without a legend, and the size of that picture is the measure
        // for the exports. Asking the result avoids assumptions about how the rectangle's edges
        // count.
        const std::unique_ptr<TBitmap> chart = form->Chart1->TeeCreateBitmap(
            clWhite, TRect(0, 0, form->Chart1->Width() - 1, form->Chart1->Height() - 1));
        chartWidth = chart->Width();
        chartHeight = chart->Height();
    }
    void Cursors(bool first, bool second) {
        form->CheckBox_Cursor1_Active->SetChecked(first);
        form->CheckBox_Cursor2_Active->SetChecked(second);
        // The check boxes are set, but the cursors themselves are asked, so the step from box to
        // cursor is covered too.
        ASSERT_EQ(form->Cursors[0]->IsOn(), first);
        ASSERT_EQ(form->Cursors[1]->IsOn(), second);
    }
    TColor PenOf(int k) { return form->Cursors[static_cast<std::size_t>(k)]->Tool->Pen.Color; }
    // Width of a text in the legend font.
    static int TextWidth(const UnicodeString& text) {
        // The small bitmap only lends its canvas. Size and font name have to be those of the
        // legend, or the columns worked out from this width would be off.
        TBitmap probe(10, 10);
        probe.Canvas().Font.Size = 8;
        probe.Canvas().Font.Name = "Microsoft Sans Serif";
        return probe.Canvas().TextWidth(text);
    }
    // Where the read-outs of cursor k start: after its heading and three
    // blanks.
    int ValueColumn(int k) {
        const UnicodeString caption =
            form->Cursors[static_cast<std::size_t>(k)]->GroupBox->Caption();
        // The headings stand at 200 for the first cursor and 350 for the second. The read-outs
        // begin where the trimmed heading and three blanks end.
        return 200 + 150 * k + TextWidth(caption.Trim() + "   ");
    }
    void Load(TBitmap& b, const std::string& name, bool png) {
        if (png)
            EXPECT_TRUE(LoadBitmapFromPng(b, UnicodeString(dir.file(name))));
        else
            b.LoadFromFile(UnicodeString(dir.file(name)));
    }
    int chartWidth = 0;
    int chartHeight = 0;
};

TEST_F(PictureExport, FilesAreTheChartWithOneLegendLinePerChannel) {
    struct CaseT {
        int format;
        const char* name;
        int channels;
    };
    for (const CaseT& c :
         {CaseT{rivlo_storage::PNG, "bild.png", 2}, CaseT{rivlo_storage::Bitmap, "bild.bmp", 2},
          CaseT{rivlo_storage::PNG, "eins.png", 1}}) {
        SCOPED_TRACE(c.name);
        if (c.channels == 1) {
            form->Button_RemoveChannelClick(nullptr);
            // The chart takes the room of the status bar that went.
            chartHeight = form->Chart1->Height() - 1;
        }
        ASSERT_EQ(form->NumChannels, c.channels);
        Cursors(false, false);
        ToFile(c.format, c.name);
        frame->Export(2);
        ASSERT_TRUE(std::filesystem::exists(dir.file(c.name)));
        EXPECT_EQ(frame->LastFileName, dir.ufile(c.name));
        TBitmap b;
        Load(b, c.name, c.format == rivlo_storage::PNG);
        EXPECT_EQ(b.Width(), chartWidth);
        // The legend band is 20 high plus 15 for each channel: 50 for two channels and 35 for one.
        EXPECT_EQ(b.Height(), chartHeight + 20 + 15 * c.channels);
        const int y0 = chartHeight + 5;
        const int w = b.Width();
        // Export time in black on the first line; channel lines in their
        // colours; the chart's own pixels kept above.
        EXPECT_EQ(FirstColumnOf(b, clBlack, y0, 0, w), FirstColumnOf(b, clBlack, y0, 0, 3));
        EXPECT_GE(FirstColumnOf(b, clRed, y0 + 15, 0, w), 0);
        EXPECT_LE(FirstColumnOf(b, clRed, y0 + 15, 0, w), 2);
        // With one channel the picture ends at y0 + 30, so the searched area is empty after
        // clipping and the answer is false, as expected.
        EXPECT_EQ(HasColour(b, clBlue, TRect(0, y0 + 30, w, y0 + 45)), c.channels == 2);
        EXPECT_FALSE(HasColour(b, clRed, TRect(0, y0, w, y0 + 15)));
        // Without cursors the channel line goes on after its source with
        // measurand and unit, and no cursor colour shows.
        ASSERT_FALSE(Channel(1)->SignalFrame->GetMeasurandText().IsEmpty());
        const int source = TextWidth("S -> E");
        // The search begins two pixels past the source text and must hit later still, so the
        // measurand has to stand clear of it. A result of -1 fails as well.
        EXPECT_GT(FirstColumnOf(b, clRed, y0 + 15, source + 2, w), source + 2);
        EXPECT_FALSE(HasColour(b, PenOf(0), TRect(0, y0, w, b.Height())));
        EXPECT_FALSE(HasColour(b, PenOf(1), TRect(0, y0, w, b.Height())));
    }
}

TEST_F(PictureExport, CursorHeadingsAndReadOutsStandInTheirColumns) {
    struct CaseT {
        bool first, second;
    };
    for (const CaseT& c : {CaseT{true, true}, CaseT{false, true}, CaseT{true, false}}) {
        SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second));
        Cursors(c.first, c.second);
        ToFile(rivlo_storage::Bitmap, "cursor.bmp");
        // The cases share one file name; without this step a failed export would let the picture
        // of the case before be read.
        std::filesystem::remove(dir.file("cursor.bmp"));
        frame->Export(2);
        TBitmap b;
        Load(b, "cursor.bmp", false);
        const int y0 = chartHeight + 5;
        const int w = b.Width();
        for (int k = 0; k < 2; ++k) {
            const bool on = k == 0 ? c.first : c.second;
            const int x = 200 + 150 * k;
            // The whole line is searched, not just the cursor's own column, so a heading in the
            // wrong place is found too.
            const int heading = FirstColumnOf(b, PenOf(k), y0, 0, w);
            if (!on) {
                EXPECT_EQ(heading, -1) << k;
                continue;
            }
            EXPECT_GE(heading, x) << k;
            EXPECT_LE(heading, x + 2) << k;
            // The read-outs of both channels line up after the heading.
            const int values = ValueColumn(k);
            for (int n = 1; n <= 2; ++n) {
                const TColor colour = n == 1 ? clRed : clBlue;
                const int at = FirstColumnOf(b, colour, y0 + 15 * n, x, w);
                EXPECT_GE(at, values) << k << " " << n;
                // Two pixels are allowed because the ink of a first letter may begin a little to
                // the right of its position.
                EXPECT_LE(at, values + 2) << k << " " << n;
            }
        }
        // The channel line starts with the source at the left edge only.
        EXPECT_LE(FirstColumnOf(b, clRed, y0 + 15, 0, w), 2);
        // With a cursor on, the line stays blank between the short source text and the first
        // column. The measurand that follows the source without cursors must not appear here.
        EXPECT_EQ(FirstColumnOf(b, clRed, y0 + 15, 60, 195), -1);
    }
}

TEST_F(PictureExport, ClipboardTakesThePictureOfItsKind) {
    Cursors(false, false);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        // Emptied for each kind, so the bitmap of the first round cannot pass for that of the
        // second.
        Clipboard()->Reset();
        form->ExportPicture(1, kind);
        TBitmap b;
        ASSERT_TRUE(Clipboard()->GetBitmap(b));
        EXPECT_EQ(b.Height(), chartHeight + 20 + 30);
        EXPECT_FALSE(Clipboard()->IsOpen());
        EXPECT_TRUE(frame->LastFileName.IsEmpty());
    }
    Clipboard()->Reset();
    form->ExportMetafile(1);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
    TMetafile picture;
    ASSERT_TRUE(Clipboard()->GetMetafile(picture));
    // The vector picture is measured against a metafile of the chart drawn here, not against
    // chartHeight, which comes from the bitmap.
    const std::unique_ptr<TMetafile> chart =
        form->Chart1->TeeCreateMetafile(TRect(0, 0, form->Chart1->Width(), form->Chart1->Height()));
    EXPECT_EQ(picture.Height(), chart->Height() + 20 + 30);
    EXPECT_EQ(picture.Width(), chart->Width());
}

TEST_F(PictureExport, VectorPictureIsAnSvgFileWithTheLegendBand) {
    Cursors(true, false);
    ToFile(rivlo_storage::Metafile, "bild.svg");
    EXPECT_EQ(frame->FormatExtension(), ".svg");
    frame->Export(2);
    ASSERT_TRUE(std::filesystem::exists(dir.file("bild.svg")));
    EXPECT_EQ(frame->LastFileName, dir.ufile("bild.svg"));
    const std::unique_ptr<TMetafile> chart =
        form->Chart1->TeeCreateMetafile(TRect(0, 0, form->Chart1->Width(), form->Chart1->Height()));
    const std::string svg = dir.read("bild.svg");
    const std::string size = "width=\"" + std::to_string(chart->Width()) + "px\" height=\"" +
                             std::to_string(chart->Height() + 20 + 30) + "px\"";
    EXPECT_NE(svg.find(size), std::string::npos) << svg.substr(0, 400);
    // The legend draws below the chart: a page drawn at the chart's height.
    const std::string out =
        CommandOutput("/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
                      "E.parse(sys.argv[1]); print('xml ok')\" " +
                      dir.file("bild.svg") + " 2>&1");
    // Error messages go to the same output, so a file that is not well-formed XML changes the text
    // and fails the comparison.
    EXPECT_EQ(out, "xml ok\n");
}

// Another program keeps the clipboard: the picture exports log an error and
// return; nothing reaches the acquisition cycle.
TEST_F(PictureExport, BusyClipboardEndsTheExportWithALoggedError) {
    ScopedManualClock clock;
    LogCaptureT log;
    Clipboard()->SetAsText("vorher");
    Clipboard()->SetBusy(-1);
    EXPECT_NO_THROW(form->ExportPicture(1, 1));
    EXPECT_NO_THROW(form->ExportPicture(1, 0));
    EXPECT_NO_THROW(form->ExportMetafile(1));
    EXPECT_NO_THROW(form->ExportText(1));
    // The clipboard is freed before its content is read, since the checks below need access to it.
    Clipboard()->SetBusy(0);
    // Four exports were tried but three errors are expected: two from the bitmap and PNG calls and
    // one from the metafile. The text export adds none of this kind.
    EXPECT_EQ(LoggedErrors(), 3);
    EXPECT_FALSE(Clipboard()->IsOpen());
    EXPECT_EQ(Clipboard()->AsText(), "vorher");
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
}

} // namespace
