// Exports from the page "Navigator" driven as a user does: the menu item,
// the channel choice, the save dialog, and the files read back by numpy and
// by the stream reader.
#include "CheckLst.h"
#include "CommandOutput.h"
#include "StreamExportKit.h"
#include "TimelineRig.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace timelinetest;

namespace {

// numpy's view of an exported table: rows, first and last time, the largest
// step between rows, whether every value is finite, whether all are 0 or 1;
// then the values of the first row and those of the last.
constexpr const char* TableScript = R"PY(
import sys, warnings, numpy as np
warnings.simplefilter('ignore')
kind, path, columns = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == 'text':
    a = np.loadtxt(path, delimiter='\t', skiprows=2, usecols=range(columns + 1), ndmin=2, encoding='latin-1')
    t, v = a[:, 0], a[:, 1:]
else:
    dt = np.dtype([('t', '<f8')] + [('c%d' % k, '<f4') for k in range(columns)])
    a = np.fromfile(path, dtype=dt)
    t = a['t']
    v = np.stack([a['c%d' % k] for k in range(columns)], axis=1)
print('%d %.9f %.9f %.9f %d %d' % (len(t), t[0], t[-1], np.max(np.diff(t)), int(np.all(np.isfinite(v))), int(np.all((v == 0) | (v == 1)))))
print(' '.join('%.9g' % x for x in v[0]), ' '.join('%.9g' % x for x in v[-1]))
)PY";

struct TableViewT {
    int rows = 0;
    double first = 0, last = 0, maxStep = 0;
    int finite = 0;
    int bits = 0;
    std::vector<double> firstValues, lastValues;
};

// Where an export of a span has to begin and end in a recording of the kit:
// from the packet that holds the start to the last one that begins before
// the end (samples of the first channel, seconds of the first and last row).
struct ExpectedSpanT {
    std::size_t from = 0;
    std::size_t count = 0;
    double first = 0;
    double last = 0;
};

// Posted to itself each time it runs, so it runs once in every message
// processing of the export; records what the page shows then and clicks
// "Abbruch" at the chosen run.
class MessagePumpT {
public:
    explicit MessagePumpT(std::function<void(int run)> onRun) : onRun_(std::move(onRun)) {
        hwnd_ = AllocateHWnd([this](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == WM_USER) {
                PostMessage(h, WM_USER, 0, 0);
                onRun_(runs_++);
            }
            return 0;
        });
        PostMessage(hwnd_, WM_USER, 0, 0);
    }
    ~MessagePumpT() { DeallocateHWnd(hwnd_); }
    int Runs() const { return runs_; }

private:
    std::function<void(int)> onRun_;
    HWND hwnd_ = 0;
    int runs_ = 0;
};

class TimelineExportTest : public TimelineRigT {
protected:
    void SetUp() override {
        TimelineRigT::SetUp();
        std::ofstream(dir.file("table.py")) << TableScript;
    }

    // Opens a recording of `cycles` sixteenths of a second with two
    // front ends (four channels).
    void OpenRecording(int cycles) {
        KitOptionsT o;
        o.cycles = cycles;
        o.frontEnds = 2;
        o.productIds = {2, 2}; // front ends the replay devices stand in for
        recording = Record(o);
        OpenByButton(recording);
        ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
        // The replay devices of the recorded front ends, as the main window
        // has them made when a recording opens.
        if (window->rows.empty()) {
            manager->CreateDevicesFromStream();
            manager->ApplyDeviceChanges();
            window->BuildRows();
        }
        ASSERT_EQ(window->rows.size(), window->GetStreamer()->GetChannels().size());
    }
    // What the chart shows, in seconds.
    void ShowSpan(double start, double end) {
        window->Chart_TimeLine->BottomAxis()->SetMinMax(start / 86400.0, end / 86400.0);
    }
    // The export item as a user chooses it: the button, then the menu item.
    void Choose(TMenuItem* item) {
        const int opened = window->PopupMenu_Export->PopupCount();
        window->BitBtn_Export->Click();
        EXPECT_EQ(window->PopupMenu_Export->PopupCount(), opened + 1);
        item->Click();
    }
    double Position() const {
        return static_cast<double>(window->GetStreamer()->target) /
               static_cast<double>(HVKInStreamerT::FineTicksPerSecond);
    }
    TableViewT ReadTable(const std::string& kind, const std::string& path, int columns) {
        std::istringstream out(CommandOutput("/usr/bin/python3 " + dir.file("table.py") + " " +
                                             kind + " " + path + " " + std::to_string(columns)));
        TableViewT v;
        out >> v.rows >> v.first >> v.last >> v.maxStep >> v.finite >> v.bits;
        v.firstValues.resize(static_cast<std::size_t>(columns));
        v.lastValues.resize(static_cast<std::size_t>(columns));
        for (double& x : v.firstValues)
            out >> x;
        for (double& x : v.lastValues)
            out >> x;
        return v;
    }
    ExpectedSpanT Expected(double start, double end) const {
        const replaytest::KitChannelT& k = kit.channels[0];
        const std::uint64_t origin = kit.cycles[0].streamTime;
        const double stop = std::floor(end * 8000.0) / 8000.0;
        ExpectedSpanT span;
        for (std::size_t c = 0; c < kit.cycles.size(); ++c) {
            const std::size_t n = k.cycleSamples[c];
            const double after =
                static_cast<double>(kit.cycles[c].streamTimeAfter - origin) / 8000.0;
            const double begin = after - static_cast<double>(n) / k.sampleRate;
            if (after <= start + 1e-9) {
                span.from += n;
                continue;
            }
            if (begin >= stop - 1e-9)
                break;
            if (span.count == 0)
                span.first = begin;
            span.count += n;
            span.last = after - 1.0 / k.sampleRate;
        }
        return span;
    }
    // Sample i of a recorded channel as the kit wrote it, in the table's
    // unit: millivolts through the recorded sensitivity and gain, or the
    // trigger bit.
    double Recorded(const HVKChannelT& channel, std::size_t i, bool digital) const {
        for (const replaytest::KitChannelT& k : kit.channels) {
            if (k.number != channel.GetChannelNumber())
                continue;
            const std::int32_t raw = k.Sample(i);
            if (digital)
                return raw & 1;
            return static_cast<double>(static_cast<std::int16_t>(raw & ~1)) /
                   (channel.Sensor().GetScale() * 3.2768 * std::pow(10.0, channel.GetGainCode()));
        }
        ADD_FAILURE() << "channel " << channel.GetChannelNumber() << " not recorded";
        return 0;
    }
    // The page is back as before the export.
    void ExpectIdle(int state) {
        EXPECT_EQ(window->GetState(), state);
        EXPECT_EQ(window->exportItem, nullptr);
        EXPECT_FALSE(window->GroupBox_ExportChannelChoice->Visible());
        EXPECT_FALSE(window->Button_Abort->Visible());
        EXPECT_TRUE(window->CheckBox_ShowTimeLine->Visible());
        EXPECT_TRUE(window->Panel_ReplayControl->Enabled());
        EXPECT_TRUE(window->TabSheet_Grafik->Enabled());
        EXPECT_TRUE(window->TabSheet_Msgs->Enabled());
    }

    std::string recording;
};

TEST_F(TimelineExportTest, ChoosingShowsTheChannelChoiceAndAbbrechenRestoresThePage) {
    OpenRecording(16);
    Choose(window->MenuItem_ExportText);
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stExporting);
    EXPECT_EQ(window->exportItem, window->MenuItem_ExportText);
    EXPECT_TRUE(window->GroupBox_ExportChannelChoice->Visible());
    EXPECT_EQ(window->GroupBox_ExportChannelChoice->Align(), alClient);
    EXPECT_TRUE(window->Button_Abort->Visible());
    EXPECT_FALSE(window->CheckBox_ShowTimeLine->Visible());
    EXPECT_FALSE(window->Panel_ReplayControl->Enabled());
    EXPECT_FALSE(window->TabSheet_Grafik->Enabled());
    TCheckListBox* list = window->CheckListBox_ExportChannels;
    ASSERT_EQ(list->Items()->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(list->Checked(i));
        EXPECT_EQ((*list->Items())[i], window->rows[static_cast<std::size_t>(i)]->label);
    }
    window->Button_ExportNoChannels->Click();
    EXPECT_FALSE(list->Checked(0) || list->Checked(3));
    window->Button_ExportAllChannels->Click();
    EXPECT_TRUE(list->Checked(0) && list->Checked(3));
    window->Button_AbortExport->Click();
    ExpectIdle(ReplayTimelineT::stPaused);

    // Nothing ticked: "Start Export" only leaves the choice, no dialog.
    Choose(window->MenuItem_ExportBinary);
    window->Button_ExportNoChannels->Click();
    window->Button_StartExport->Click();
    ExpectIdle(ReplayTimelineT::stPaused);
    EXPECT_TRUE(DialogService().Asked().empty() ||
                DialogService().Asked().back().Kind != "SaveDialog");

    // Outside states 1 and 2 the items do nothing.
    window->SetState(ReplayTimelineT::stNormal);
    window->MenuItem_ExportHVK->Click();
    EXPECT_EQ(window->exportItem, nullptr);
    EXPECT_FALSE(window->GroupBox_ExportChannelChoice->Visible());
}

TEST_F(TimelineExportTest, DigitalTextChoiceNamesTheMappedInputsByTheirIds) {
    OpenRecording(16);
    Choose(window->MenuItem_ExportDigText);
    const auto& channels = window->GetStreamer()->GetChannels();
    TCheckListBox* list = window->CheckListBox_ExportChannels;
    ASSERT_EQ(list->Items()->Count(), static_cast<int>(channels.size()));
    int mapped = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        VAZInput* input = window->GetStreamer()->GetInputForChannel(channels[i].get());
        const UnicodeString expected = input ? input->GetDChannelID() : window->rows[i]->label;
        mapped += input ? 1 : 0;
        EXPECT_EQ((*list->Items())[static_cast<int>(i)], expected) << i;
    }
    EXPECT_GT(mapped, 0) << "the replay devices feed the recorded channels";
    window->Button_AbortExport->Click();
}

// Text and binary rows cover what the chart shows, every recorded sample
// from the packet that holds its start on, and the replay position is where
// it was.
TEST_F(TimelineExportTest, TableExportsCoverTheVisibleSpanAndKeepThePosition) {
    OpenRecording(32);
    window->SeekToPosition(1.25);
    const double before = Position();
    struct CaseT {
        TMenuItem* item;
        const char* kind;
        const char* file;
        int ticked; // entries left ticked (from the top)
        bool digital;
        double start, end;
    } cases[] = {
        {window->MenuItem_ExportText, "text", "a.txt", 4, false, 0.5, 1.0},
        {window->MenuItem_ExportBinary, "binary", "a.bin", 2, false, 0.53, 0.97},
        {window->MenuItem_ExportDigText, "text", "d.txt", 3, true, 0.5, 1.0},
        // The whole recording, from the file start.
        {window->MenuItem_ExportBinary, "binary", "all.bin", 4, false, 0.0, 2.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.start << " to " << c.end);
        ShowSpan(c.start, c.end);
        Choose(c.item);
        for (int i = c.ticked; i < 4; ++i)
            window->CheckListBox_ExportChannels->SetChecked(i, false);
        const std::string path = dir.file(c.file);
        // The user chose an existing, longer file: nothing of it may remain.
        std::ofstream(path) << std::string(3 << 20, '#');
        DialogService().PushFile(UnicodeString(path));
        window->Button_StartExport->Click();
        ExpectIdle(ReplayTimelineT::stPaused);
        EXPECT_NEAR(Position(), before, 1e-9);
        EXPECT_NE(Message().find("Daten für "), std::string::npos) << Message();
        EXPECT_NE(Message().find(path + " geschrieben."), std::string::npos) << Message();

        const TableViewT v = ReadTable(c.kind, path, c.ticked);
        const ExpectedSpanT span = Expected(c.start, c.end);
        ASSERT_GT(span.count, 0u);
        EXPECT_EQ(v.rows, static_cast<int>(span.count));
        EXPECT_NEAR(v.first, span.first, 1e-9);
        EXPECT_NEAR(v.last, span.last, 1e-7);
        EXPECT_EQ(v.finite, 1);
        EXPECT_EQ(v.bits, c.digital ? 1 : 0) << "speed channels give bits, analog ones signals";
        EXPECT_NEAR(v.maxStep, 1.0 / 16000.0, 1e-7);
        // The first and last rows hold the recorded samples of their time.
        for (std::size_t k = 0; k < static_cast<std::size_t>(c.ticked); ++k) {
            const HVKChannelT& channel = *window->rows[k]->channel;
            const double first = Recorded(channel, span.from, c.digital);
            const double last = Recorded(channel, span.from + span.count - 1, c.digital);
            EXPECT_NEAR(v.firstValues[k], first, 1e-4 * std::abs(first) + 1e-12) << k;
            EXPECT_NEAR(v.lastValues[k], last, 1e-4 * std::abs(last) + 1e-12) << k;
        }
        if (std::string(c.file) == "a.bin") {
            // The header lines go to a text file beside it, under a name
            // not yet taken ("a.txt" is the text export's).
            std::ifstream header(dir.file("a(1).txt"), std::ios::binary);
            std::string names;
            std::getline(header, names);
            EXPECT_EQ(names.rfind("Zeit\t", 0), 0u) << names;
        }
    }
    // Zooming the chart changes the span.
    ShowSpan(0.25, 0.5);
    Choose(window->MenuItem_ExportText);
    DialogService().PushFile(UnicodeString(dir.file("zoomed.txt")));
    window->Button_StartExport->Click();
    const TableViewT z = ReadTable("text", dir.file("zoomed.txt"), 4);
    EXPECT_NEAR(z.first, 0.25, 1e-9);
    EXPECT_NEAR(z.last, 0.5 - 1.0 / 16000.0, 1e-7);
}

// The new stream file holds every recorded sample of the span, from the
// packet that holds its start on, whether that is the file start or a time
// within a packet.
TEST_F(TimelineExportTest, StreamExportReadsBackAsARecordingOfTheSpan) {
    OpenRecording(32);
    const struct {
        const char* file;
        double start, end;
    } cases[] = {{"part.hvk", 0.53, 1.5}, {"whole.hvk", 0.0, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ShowSpan(c.start, c.end);
        Choose(window->MenuItem_ExportHVK);
        const std::string path = dir.file(c.file);
        DialogService().PushFile(UnicodeString(path));
        window->Button_StartExport->Click();
        ExpectIdle(ReplayTimelineT::stPaused);
        // The proposal is the recording's own name made unique.
        ASSERT_FALSE(DialogService().Asked().empty());
        const TDialogQuestion& asked = DialogService().Asked().back();
        EXPECT_EQ(asked.Text, UnicodeString("*.hvk|*.hvk|(*.*)|*.*"));
        const std::string proposed = asked.Initial.ToUtf8();
        EXPECT_NE(proposed, recording);
        EXPECT_EQ(std::filesystem::path(proposed).extension(), ".hvk");
        EXPECT_FALSE(std::filesystem::exists(proposed));

        HVKInStreamerT part{UnicodeString(path)};
        part.ScanNavigation();
        ASSERT_TRUE(part.navigationReady);
        EXPECT_LE(part.status, 3);
        EXPECT_EQ(part.GetChannels().size(), 4u);
        const ExpectedSpanT span = Expected(c.start, c.end);
        const std::map<std::uint32_t, exportkit::Bytes> played = exportkit::ReadAll(part);
        ASSERT_EQ(played.size(), kit.channels.size());
        for (const replaytest::KitChannelT& k : kit.channels) {
            SCOPED_TRACE(k.number);
            const auto it = played.find(k.number);
            ASSERT_NE(it, played.end());
            const exportkit::Bytes expected(
                k.samples.begin() + static_cast<long>(span.from * k.sampleWidth),
                k.samples.begin() + static_cast<long>((span.from + span.count) * k.sampleWidth));
            EXPECT_EQ(it->second.size(), expected.size());
            EXPECT_TRUE(it->second == expected);
        }
    }
}

// A progress message once per second of stream time after the first
// second; "Abbruch" during the first processing of a progress point ends
// the export there with a shorter, readable file.
TEST_F(TimelineExportTest, ProgressOncePerSecondAndAbortLeavesAShorterFile) {
    OpenRecording(64); // four seconds
    ShowSpan(0.0, 4.0);
    std::vector<std::string> shown;
    const std::string path = dir.file("long.txt");
    {
        Choose(window->MenuItem_ExportText);
        DialogService().PushFile(UnicodeString(path));
        MessagePumpT pump([&](int) { shown.push_back(Message()); });
        window->Button_StartExport->Click();
    }
    // Runs come in pairs per progress point: before and after the message.
    // A progress text stays shown into the next progress point.
    std::vector<std::string> progress;
    for (const std::string& s : shown)
        if (s.rfind("Exportiere Daten in " + path + "\n", 0) == 0 &&
            (progress.empty() || progress.back() != s))
            progress.push_back(s);
    ASSERT_EQ(progress.size(), 3u) << "at 1, 2 and 3 seconds";
    // Percent of the span and the written size, one decimal each.
    const std::regex line(R"(\d+(\.\d)?% \(\d+\.\d (kB|MB)\) geschrieben\.)");
    for (const std::string& s : progress)
        EXPECT_TRUE(std::regex_match(s.substr(s.find('\n') + 1), line)) << s;
    // The first point comes once more than a second past the start is
    // exported: the packet ending at 1.0625 s, of a span of 4 s.
    EXPECT_NE(progress[0].find("\n26.5% ("), std::string::npos) << progress[0];
    const TableViewT all = ReadTable("text", path, 4);
    EXPECT_EQ(all.rows, 4 * 16000);
    EXPECT_NEAR(all.first, 0.0, 1e-9);
    EXPECT_NEAR(all.last, 4.0 - 1.0 / 16000.0, 1e-6);
    EXPECT_EQ(all.rows, static_cast<int>(std::lround((all.last - all.first) * 16000.0)) + 1);

    // Now abort at the first processing of the first progress point.
    const std::string shortPath = dir.file("short.txt");
    Choose(window->MenuItem_ExportText);
    DialogService().PushFile(UnicodeString(shortPath));
    {
        MessagePumpT pump([&](int run) {
            if (run == 0)
                window->Button_Abort->Click();
        });
        window->Button_StartExport->Click();
    }
    ExpectIdle(ReplayTimelineT::stPaused);
    // Seconds from where the seek landed (0) to the end of the last packet
    // exported, and the rows of just these seconds.
    EXPECT_EQ(Message(), "Export vorzeitig beendet: Daten für 1.0625 Sekunden in Datei " + shortPath +
                             " geschrieben.");
    EXPECT_EQ(ReadTable("text", shortPath, 4).rows, 17000);
}

// A program that is ending stops the export at its next progress point
// without touching the window or the position any more; the file keeps
// what was written.
TEST_F(TimelineExportTest, TerminatingProgramLeavesTheExportAtOnce) {
    OpenRecording(48);
    ShowSpan(0.0, 3.0);
    const std::string path = dir.file("ending.txt");
    Choose(window->MenuItem_ExportBinary);
    DialogService().PushFile(UnicodeString(path));
    const std::string shownBefore = Message();
    {
        MessagePumpT pump([&](int run) {
            if (run == 0)
                Application->Terminate();
        });
        window->Button_StartExport->Click();
        Application->ProcessMessages(); // takes the quit message
        Application->ResetTerminated();
    }
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stExporting);
    EXPECT_EQ(Message(), shownBefore) << "no progress or closing text";
    // Up to the end of the packet that reached the first progress point.
    EXPECT_EQ(ReadTable("binary", path, 4).rows, 17000);
    window->Button_AbortExport->Click();
    ExpectIdle(ReplayTimelineT::stPaused);
}

TEST_F(TimelineExportTest, WrittenCountsShowInBinaryUnits) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 B"},
        {1024, "1024.0 B"},
        {1536, "1.5 kB"},
        {1048576, "1024.0 kB"},
        {1048577, "1.0 MB"},
        {5ull << 40, "5.0 TB"},
        {~0ull, "16.0 EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TForm_TimeLine::ExportSizeText(c.bytes), UnicodeString(c.text)) << c.bytes;
}

TEST_F(TimelineExportTest, RefusalsLeaveThePageAsItWas) {
    OpenRecording(16);
    window->SeekToPosition(0.5);
    const double before = Position();
    ShowSpan(0.25, 0.75);
    const auto size = std::filesystem::file_size(recording);

    // A file of the open recording as target.
    Choose(window->MenuItem_ExportHVK);
    DialogService().PushFile(UnicodeString(recording));
    window->Button_StartExport->Click();
    EXPECT_EQ(Message(), "Datei lässt sich nicht schreiben.");
    EXPECT_EQ(std::filesystem::file_size(recording), size);
    ExpectIdle(ReplayTimelineT::stPaused);
    EXPECT_NEAR(Position(), before, 1e-9);

    // A cancelled save dialog moves the reader back too.
    Choose(window->MenuItem_ExportText);
    DialogService().PushCancel();
    window->Button_StartExport->Click();
    ExpectIdle(ReplayTimelineT::stPaused);
    EXPECT_NEAR(Position(), before, 1e-9);

    // Channels of different rates: refused before the dialog, the choice
    // stays open.
    // (Reading a description packet sets the recorded rate again.)
    const auto oddRate = [&] { window->GetStreamer()->GetChannels()[1]->SetSampleRate(8000); };
    for (TMenuItem* item : {window->MenuItem_ExportText, window->MenuItem_ExportBinary}) {
        const std::size_t asked = DialogService().Asked().size();
        Choose(item);
        oddRate();
        window->Button_StartExport->Click();
        EXPECT_EQ(Message(), "Die gewählten Kanäle haben unterschiedliche Abtastraten.");
        EXPECT_EQ(DialogService().Asked().size(), asked);
        EXPECT_TRUE(window->GroupBox_ExportChannelChoice->Visible());
        EXPECT_EQ(window->GetState(), ReplayTimelineT::stExporting);
        // Leaving out the odd channel lets the export go on.
        window->CheckListBox_ExportChannels->SetChecked(1, false);
        DialogService().PushCancel();
        window->Button_StartExport->Click();
        EXPECT_EQ(DialogService().Asked().size(), asked + 1);
        ExpectIdle(ReplayTimelineT::stPaused);
    }
    // The stream export takes every rate.
    const std::size_t asked = DialogService().Asked().size();
    Choose(window->MenuItem_ExportHVK);
    oddRate();
    DialogService().PushCancel();
    window->Button_StartExport->Click();
    EXPECT_EQ(DialogService().Asked().size(), asked + 1);
    ExpectIdle(ReplayTimelineT::stPaused);
}

TEST_F(TimelineExportTest, AWriteErrorReplacesTheClosingText) {
    OpenRecording(16);
    ShowSpan(0.25, 0.75);
    Choose(window->MenuItem_ExportText);
    DialogService().PushFile("/dev/full");
    window->Button_StartExport->Click();
    EXPECT_EQ(Message(), "Fehler beim Schreiben der Datei.");
    ExpectIdle(ReplayTimelineT::stPaused);
}

TEST_F(TimelineExportTest, ChannelChoiceDrawsToPng) {
    OpenRecording(16);
    Choose(window->MenuItem_ExportText);
    window->CheckListBox_ExportChannels->SetChecked(2, false);
    const UnicodeString file = PicturePath("Timeline_Export.png");
    ASSERT_TRUE(window->DrawToPng(file));
    EXPECT_GT(std::filesystem::file_size(file.ToUtf8()), 0u);
    window->Button_AbortExport->Click();
}

} // namespace
