// Text and binary exports of writer-made recordings, read back by numpy:
// the rows against a conversion of the recorded raw samples done in the
// script, the two header lines byte by byte, and the refusals.
#include "CommandOutput.h"
#include "HVKInStreamer.h"
#include "ReplayFakes.h"
#include "ReplayTestKit.h"
#include "TableExporters.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

using namespace replaytest;

namespace {

// The numpy side: argv kind digital export-file rate, then per channel
// raw-file:width:sensitivity:gain:factor:offset:bit. Prints the row count
// and the rows whose time or values differ from the script's conversion.
constexpr const char* OracleScript = R"PY(
import sys, warnings, numpy as np
warnings.simplefilter('ignore')
kind, digital, path, rate = sys.argv[1], sys.argv[2] == '1', sys.argv[3], float(sys.argv[4])
exp = []
for spec in sys.argv[5:]:
    raw, width, s, g, factor, offset, bit = spec.split(':')
    width, s, g, bit = int(width), float(s), int(g), int(bit)
    r = np.fromfile(raw, dtype='<i2' if width == 2 else '<i4')
    if width == 2:
        v = (r & 1).astype(np.float64) if digital else (r & ~1).astype(np.int16) / (s * 3.2768 * 10.0 ** g)
    elif digital:
        v = ((r >> bit) & 1).astype(np.float64)
    else:
        sc = np.float32(np.float32(factor) / np.float32(s))
        sc = np.float32(sc / np.float32(10.0 ** g))
        v = ((r >> 8).astype(np.float32) - np.float32(offset)) * sc
    exp.append(v)
n = max(len(v) for v in exp)
exp = [np.pad(v, (0, n - len(v))) for v in exp]
# The export begins where the seek left the reader: the first row's time.
t0 = np.fromfile(path, dtype='<f8', count=1)[0] if kind == 'binary' else np.loadtxt(path, delimiter='\t', skiprows=2, usecols=[0], max_rows=1, encoding='latin-1')
skip = int(round(t0 * rate))
exp = [v[skip:] for v in exp]
n -= skip
if kind == 'text':
    a = np.loadtxt(path, delimiter='\t', skiprows=2, usecols=range(len(exp) + 1), ndmin=2, encoding='latin-1')
    t = a[:, 0]
    got = [a[:, k + 1] for k in range(len(exp))]
    bad = [not np.allclose(got[k], exp[k], rtol=6e-5, atol=0) for k in range(len(exp))]
else:
    dt = np.dtype([('t', '<f8')] + [('c%d' % k, '<f4') for k in range(len(exp))])
    a = np.fromfile(path, dtype=dt)
    t = a['t']
    bad = [not np.array_equal(a['c%d' % k], exp[k].astype(np.float32)) for k in range(len(exp))]
# Each packet's rows start at its own time: steps of one sample, or jumps
# where the stream has a gap (row index and the extra seconds).
d = np.diff(t) - 1.0 / rate
at = np.nonzero(np.abs(d) > 1e-6)[0]
jumps = ''.join(' %d:%.4f' % (i + 1, d[i]) for i in at)
tadj = t - np.concatenate([[0.0], np.cumsum(np.where(np.abs(d) > 1e-6, d, 0.0))])
tbad = not np.allclose(tadj, t0 + np.arange(len(t)) / rate, rtol=1e-7, atol=1e-9)
print('rows', len(t), 'expected', n, 'from', skip, 'time', 'bad' if tbad else 'ok', 'values', ' '.join('bad' if b else 'ok' for b in bad), 'jumps' + jumps)
)PY";

// A replay device with a calibration per channel and gain.
class CalibratedDeviceT : public replayfake::FakeReplayDeviceT, public ReplayCalibrationT {
public:
    // A refused channel or gain leaves factor and offset untouched, so a caller that has set
    // defaults beforehand keeps them. The calibrated test below relies on this for gain code 250.
    int GetChannelCalibration(unsigned char channel, unsigned char gain, float& factor,
                              float& offset) override {
        if (channel >= 2 || gain >= 4)
            return -100;
        // Each channel and gain has its own pair, so values taken from the wrong place change the
        // result. Channel 1 with gain 2 gives a factor of 0.5 + 0.002 = 0.502 and an offset of 3.5
        // - 2 = 1.5.
        factor = 0.25f * static_cast<float>(channel + 1) + 0.001f * gain;
        offset = 3.5f - static_cast<float>(gain);
        return 0;
    }
};

// Binary mode keeps tabs, line ends and the Latin-1 byte of the unit as written. A file that
// cannot be opened also gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Nine significant digits bring a float back to exactly the same value when the script parses the
// text, which the exact comparison of the binary export needs.
std::string FloatText(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

class TableExportTest : public ::testing::Test {
protected:
    // The stream is a temporary that ends with this statement, so the script is flushed and closed
    // before Python is started on it.
    void SetUp() override {
        std::ofstream(dir.file("oracle.py")) << OracleScript;
    }
    KitRecordingT Write(const KitOptionsT& o) {
        KitRecordingT kit = WriteRecording(dir, o);
        EXPECT_FALSE(kit.failed);
        return kit;
    }
    // Opens the recording and seeks to `start` as the export page does.
    static std::unique_ptr<HVKInStreamerT> Open(const KitRecordingT& kit, double start = 0.0) {
        auto reader = std::make_unique<HVKInStreamerT>(UnicodeString(kit.files[0]));
        reader->ScanNavigation();
        EXPECT_TRUE(reader->navigationReady);
        // The flag stops the seek at the start of the packet that holds the time, so the export's
        // first row can lie before the requested start.
        reader->SeekToTime(start, true);
        EXPECT_LE(reader->status, 3);
        return reader;
    }
    // Samples of the first channel recorded before the cycle that holds
    // `seconds`: where an export from there has to begin.
    static std::size_t SamplesBefore(const KitRecordingT& kit, double seconds) {
        const KitChannelT& k = kit.channels[0];
        const std::uint64_t origin = kit.cycles[0].streamTime;
        std::size_t n = 0;
        // Cycle times are in ticks of 8000 a second. A cycle counts when it ends at or before the
        // start: for 0.25 s the limit is 2000 ticks, and a cycle ending exactly there is included.
        // The small addition absorbs rounding of the product.
        for (std::size_t c = 0; c < kit.cycles.size(); ++c)
            if (static_cast<double>(kit.cycles[c].streamTimeAfter - origin) <=
                seconds * 8000.0 + 1e-6)
                n += k.cycleSamples[c];
        return n;
    }
    // Feeds every packet to the end as the export page does; the last code.
    static int Drive(HVKInStreamerT& reader, HVKExporterT& exporter) {
        int code = 0;
        // Unlike an export of a span, this loop has no end time: it runs until the exporter finds
        // no packet or returns a code above 3. Codes from 1 to 3 do not end it. The count keeps a
        // reader that never ends from hanging the test.
        for (int guard = 0; guard < 100000; ++guard) {
            reader.ReadHeaderOrNextFile();
            code = exporter.HandleNextPacket();
            if (code == HVKExporterT::rcNoPacket || code > 3)
                break;
        }
        exporter.Finish();
        return code;
    }
    // The script's argument for one channel: its raw samples as written, the
    // recorded sensitivity and gain, and the calibration the exporter is
    // expected to take.
    std::string ChannelArg(const KitChannelT& k, const HVKChannelT& c, float factor, float offset,
                           int bit) {
        // The name depends on the channel number alone, so each case overwrites the raw file of
        // the one before. That works because the script runs before the next case starts.
        const std::string raw = dir.file("raw-" + std::to_string(k.number));
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(k.samples.data()), static_cast<std::streamsize>(k.samples.size()));
        // Seven fields joined by colons, in the order in which the script splits them, so the path
        // must not contain a colon. Sensitivity and gain come from the reader's channel and not
        // from the kit, so the reader must still exist and hold its descriptions.
        return raw + ":" + std::to_string(k.sampleWidth) + ":" + FloatText(c.Sensor().GetScale()) +
               ":" + std::to_string(c.GetGainCode()) + ":" + FloatText(factor) + ":" + FloatText(offset) + ":" +
               std::to_string(bit);
    }
    // What the oracle prints for an export of every sample from the
    // `skip`-th one to the end.
    static std::string Complete(const KitChannelT& k, const std::string& jumps = "",
                                std::size_t skip = 0) {
        // The whole line is compared, so a wrong count, time, value or jump shows in one check. It
        // fits two channels with equally many samples. With 12000 samples and skip 4000 it reads
        // "rows 8000 expected 8000 from 4000 time ok values ok ok jumps".
        const std::string n = std::to_string(k.Count() - skip);
        return "rows " + n + " expected " + n + " from " + std::to_string(skip) +
               " time ok values ok ok jumps" + jumps + "\n";
    }
    // Runs the script and returns what it printed. The words are joined by spaces without quoting,
    // so paths and channel arguments must contain none.
    std::string Oracle(const std::string& kind, bool digital, const std::string& path, double rate,
                       const std::vector<std::string>& channels) {
        std::string command = "/usr/bin/python3 " + dir.file("oracle.py") + " " + kind + " " +
                              (digital ? "1 " : "0 ") + path + " " + FloatText(rate);
        for (const auto& c : channels)
            command += " " + c;
        return CommandOutput(command);
    }

    TempDirT dir{"pxtableexport"};
};

TEST_F(TableExportTest, TextRowsAndHeaderOfSixteenBitChannels) {
    KitOptionsT o;
    o.cycles = 20;
    // The header may take over the first line of a description alone, since a line break inside a
    // name would spoil the two header lines. The empty second one shows that its column still gets
    // its tab.
    o.descriptions = {"Links vorn\nzweite Zeile", ""};
    o.sensors = {{1, "ACC", "77", 2.5}, {}};
    auto kit = Write(o);
    struct CaseT {
        bool digital;
        bool mapFirst;
    } cases[] = {{false, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "digital " << c.digital << " mapped " << c.mapFirst);
        // The device and input outlive the reader.
        replayfake::FakeReplayDeviceT device;
        VAZInput input;
        input.SetDevice(&device);
        auto reader = Open(kit);
        const auto& channels = reader->GetChannels();
        ASSERT_EQ(channels.size(), 2u);
        if (c.mapFirst)
            reader->SetInputForChannel(channels[0].get(), &input);
        const std::string path = dir.file(std::string("out-") + (c.digital ? "d" : "a") + (c.mapFirst ? "m" : "u") + ".txt");
        {
            // The block ends the life of exporter and file before the text is read back, so
            // nothing is left in a buffer.
            RawByteFileT file;
            ASSERT_EQ(file.Open(UnicodeString(path), RawByteFileT::ModeWrite), 0);
            HVKTextExporterT exporter(&file, reader.get(), c.digital);
            ASSERT_EQ(exporter.Start(nullptr), 0);
            EXPECT_EQ(Drive(*reader, exporter), HVKExporterT::rcNoPacket);
        }
        const std::string text = ReadAll(path);
        std::string id;
        if (c.mapFirst)
            id = (c.digital ? input.GetDChannelID() : input.GetChannelID()).ToUtf8();
        // The first channel's sensor gives it the unit m/s\xB2, with the superscript two as a
        // single Latin-1 byte; the channel without a sensor falls back to mV. Digital columns have
        // no unit but keep their tabs.
        const std::string units = c.digital ? "s\t\t\n" : "s\tm/s\xB2\tmV\n";
        // Cuts the text after its second line end. The first name is the input's id, a space and
        // the description; without an input the id is empty and the space stays, giving "Zeit", a
        // tab and " Links vorn".
        EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
                  "Zeit\t" + id + " Links vorn\t\n" + units);
        // Every data row: time, one field per channel, each closed by a tab.
        const std::regex row(c.digital ? R"([+-]\d\.\d{7}e[+-]\d\d\t([01]\t){2})"
                                       : R"([+-]\d\.\d{7}e[+-]\d\d\t([+-]\d\.\d{4}e[+-]\d\d\t){2})");
        // Skips the two header lines, so that the loop below sees data rows alone.
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        int rows = 0;
        while (std::getline(lines, line)) {
            ++rows;
            // The whole line must match, so a missing or extra field fails as well. Analog values
            // carry four decimals, which limits them to a relative rounding error of about 5e-5;
            // the script therefore compares with a tolerance of 6e-5.
            ASSERT_TRUE(std::regex_match(line, row)) << line;
        }
        EXPECT_EQ(static_cast<std::size_t>(rows), kit.channels[0].Count());
        // For 16-bit samples the script uses neither factor, offset nor bit, hence the zeros. The
        // analog value is the sample without its lowest bit, divided by sensitivity * 3.2768 *
        // 10^gain: 8192 at sensitivity 2.5 and gain 0 gives 1000. The digital value is the lowest
        // bit.
        std::vector<std::string> args;
        for (std::size_t k = 0; k < 2; ++k)
            args.push_back(ChannelArg(kit.channels[k], *channels[k], 0, 0, 0));
        EXPECT_EQ(Oracle("text", c.digital, path, kit.channels[0].sampleRate, args),
                  Complete(kit.channels[0]));
    }
}

TEST_F(TableExportTest, RowTimesFollowEachPacketAcrossAGap) {
    KitOptionsT o;
    o.cycles = 10;
    o.starvedCycles = {5};
    auto kit = Write(o);
    auto reader = Open(kit);
    const std::string path = dir.file("gap.bin");
    {
        RawByteFileT file;
        RawByteFileT header;
        ASSERT_EQ(file.Open(UnicodeString(path), RawByteFileT::ModeWrite), 0);
        ASSERT_EQ(header.Open(UnicodeString(path + ".txt"), RawByteFileT::ModeWrite), 0);
        HVKBinaryExporterT exporter(&file, &header, reader.get(), false);
        ASSERT_EQ(exporter.Start(nullptr), 0);
        EXPECT_EQ(Drive(*reader, exporter), HVKExporterT::rcNoPacket);
    }
    const auto& channels = reader->GetChannels();
    std::vector<std::string> args{ChannelArg(kit.channels[0], *channels[0], 0, 0, 0),
                                  ChannelArg(kit.channels[1], *channels[1], 0, 0, 0)};
    // The rows before the starved cycle, and the stream time it left out.
    const KitChannelT& k = kit.channels[0];
    // Samples of cycles 0 to 4, and so also the index of the first row after the gap, counted from
    // zero as the script does.
    std::size_t before = 0;
    for (int c = 0; c < 5; ++c)
        before += k.cycleSamples[static_cast<std::size_t>(c)];
    // The resuming cycle's packet ends where the writer's time stands after it.
    const std::uint64_t resumed = kit.cycles[6].streamTimeAfter - k.cycleSamples[6] * 8000 / k.sampleRate;
    // The start of the resuming packet is its end less its own length: 1000 samples at 16 kHz
    // would be 500 ticks. From there back to the end of cycle 4 is the time without rows, divided
    // by 8000 to get seconds.
    const double gap = static_cast<double>(resumed - kit.cycles[4].streamTimeAfter) / 8000.0;
    ASSERT_GT(gap, 0.0);
    char jump[64];
    // Must match the script's own format, including the leading space. The script subtracts one
    // sample period from each time difference, so the number is the extra time and not the full
    // distance between two rows.
    std::snprintf(jump, sizeof jump, " %zu:%.4f", before, gap);
    EXPECT_EQ(Oracle("binary", false, path, k.sampleRate, args), Complete(k, jump));
}

TEST_F(TableExportTest, BinaryRowsOfThirtyTwoBitChannelsWithCalibration) {
    KitOptionsT o;
    o.wide = true;
    o.cycles = 12;
    o.sensors = {{2, "MIC", "5", 0.05}, {}};
    auto kit = Write(o);
    struct CaseT {
        bool digital;
        bool mapped; // both channels on a calibrated device
        // Recorded factors beyond single precision: a huge sensitivity on
        // the first channel, a gain code far past the tables on the second.
        bool extreme = false;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}, {false, true, true}};
    // Used where no device supplies a calibration, and also where the device refuses the gain.
    // Binary rows are compared exactly, so it has to be the same single precision value the
    // exporter uses.
    const float defaultFactor = 0.0018371992f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "digital " << c.digital << " mapped " << c.mapped
                                        << " extreme " << c.extreme);
        // Device and inputs are declared before the reader, so they are destroyed after it and
        // outlive its connection to them.
        CalibratedDeviceT device;
        VAZInput inputs[2];
        auto reader = Open(kit);
        const auto& channels = reader->GetChannels();
        ASSERT_EQ(channels.size(), 2u);
        for (unsigned char ch = 0; ch < 2; ++ch) {
            inputs[ch].SetDevice(&device);
            inputs[ch].SetChannel(ch);
            if (c.mapped)
                reader->SetInputForChannel(channels[ch].get(), &inputs[ch]);
        }
        // Set after the seek, because reading the descriptions fills in the recorded values. In
        // single precision both 1e300 and 10^250 become infinity, so dividing by them makes the
        // scale, and with it every analog value of these channels, zero.
        if (c.extreme) {
            channels[0]->Sensor().SetScale(1e300);
            channels[1]->SetGain(250, channels[1]->GetRangeValue());
        }
        const std::string stem = dir.file(std::string("bin-") + (c.digital ? "d" : "a") + (c.mapped ? "m" : "u") +
                                          (c.extreme ? "x" : ""));
        {
            RawByteFileT file;
            RawByteFileT header;
            ASSERT_EQ(file.Open(UnicodeString(stem + ".bin"), RawByteFileT::ModeWrite), 0);
            ASSERT_EQ(header.Open(UnicodeString(stem + ".txt"), RawByteFileT::ModeWrite), 0);
            HVKBinaryExporterT exporter(&file, &header, reader.get(), c.digital);
            ASSERT_EQ(exporter.Start(nullptr), 0);
            EXPECT_EQ(Drive(*reader, exporter), HVKExporterT::rcNoPacket);
        }
        const std::string ids = c.mapped ? (c.digital ? inputs[0].GetDChannelID() : inputs[0].GetChannelID()).ToUtf8() + "\t" +
                                               (c.digital ? inputs[1].GetDChannelID() : inputs[1].GetChannelID()).ToUtf8()
                                         : "\t";
        // In the header file tabs stand between the fields and none follows the last one. Without
        // inputs both names are empty, which leaves "Zeit" followed by two tabs.
        EXPECT_EQ(ReadAll(stem + ".txt"), "Zeit\t" + ids + "\n" + (c.digital ? "s\t\t\n" : "s\tmV\tmV\n"));
        std::vector<std::string> args;
        for (unsigned char ch = 0; ch < 2; ++ch) {
            // Both values are set to the defaults first, because a refused calibration leaves them
            // as they are. In the extreme case this happens on the second channel, whose gain code
            // 250 is outside the device's table.
            float factor = defaultFactor;
            float offset = 0.0f;
            if (c.mapped)
                device.GetChannelCalibration(ch, channels[ch]->GetGainCode(), factor, offset);
            // The input bit of the second input sits in bit 7, else in bit 5.
            const int bit = c.mapped && ch == 1 ? 7 : 5;
            args.push_back(ChannelArg(kit.channels[ch], *channels[ch], factor, offset, bit));
        }
        // The script shifts 32-bit samples right by 8 for the analog value and takes the digital
        // one from the bit given. It divides the factor by the sensitivity and then by 10^gain in
        // single precision; another order could round differently and fail the exact comparison.
        EXPECT_EQ(Oracle("binary", c.digital, stem + ".bin", kit.channels[0].sampleRate, args),
                  Complete(kit.channels[0]));
    }
}

// The seek to the span's start reads the packet that holds the start: its
// samples are the first rows, whether the span starts at a packet's edge or
// within a packet (the other tests export from the file start).
TEST_F(TableExportTest, RowsBeginWithThePacketHoldingTheStart) {
    KitOptionsT o;
    o.cycles = 12;
    auto kit = Write(o);
    // With packets of 62.5 ms, 0.29 s lies inside the packet from 0.25 s, 0.25 s is exactly its
    // edge, and 0.4 s lies inside the packet from 0.375 s. At 16 kHz the exports then skip 4000,
    // 4000 and 6000 samples.
    const struct {
        bool binary;
        double start;
    } cases[] = {{false, 0.29}, {true, 0.25}, {true, 0.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.binary ? "binary" : "text") << " from " << c.start);
        auto reader = Open(kit, c.start);
        const std::string path =
            dir.file("from-" + std::to_string(c.start) + (c.binary ? ".bin" : ".txt"));
        {
            RawByteFileT file;
            RawByteFileT header;
            ASSERT_EQ(file.Open(UnicodeString(path), RawByteFileT::ModeWrite), 0);
            // Declared after the two files it writes to, so it is destroyed before them.
            std::unique_ptr<HVKExporterT> exporter;
            if (c.binary) {
                ASSERT_EQ(header.Open(UnicodeString(path + ".txt"), RawByteFileT::ModeWrite), 0);
                exporter =
                    std::make_unique<HVKBinaryExporterT>(&file, &header, reader.get(), false);
            } else {
                exporter = std::make_unique<HVKTextExporterT>(&file, reader.get(), false);
            }
            ASSERT_EQ(exporter->Start(nullptr), 0);
            EXPECT_EQ(Drive(*reader, *exporter), HVKExporterT::rcNoPacket);
        }
        const auto& channels = reader->GetChannels();
        std::vector<std::string> args{ChannelArg(kit.channels[0], *channels[0], 0, 0, 0),
                                      ChannelArg(kit.channels[1], *channels[1], 0, 0, 0)};
        // Worked out from the cycles the kit wrote, while the script derives its number from the
        // time in the first exported row. The two agree only if the export begins with the right
        // packet.
        const std::size_t skip = SamplesBefore(kit, c.start);
        EXPECT_EQ(
            Oracle(c.binary ? "binary" : "text", false, path, kit.channels[0].sampleRate, args),
            Complete(kit.channels[0], "", skip));
    }
}

TEST_F(TableExportTest, SelectionDecidesColumnsAndMixedRatesAreRefused) {
    KitOptionsT o;
    o.cycles = 4;
    o.frontEnds = 2;
    auto kit = Write(o);
    auto reader = Open(kit);
    const auto& channels = reader->GetChannels();
    ASSERT_EQ(channels.size(), 4u);
    HVKChannelT* a = channels[0].get();
    HVKChannelT* b = channels[3].get();
    const std::string path = dir.file("sel.txt");
    RawByteFileT file;
    ASSERT_EQ(file.Open(UnicodeString(path), RawByteFileT::ModeWrite), 0);

    // Another rate on one chosen channel: refused before anything is written,
    // by either exporter.
    const std::uint32_t rate = b->GetSampleRate();
    // Changes the reader's channel and not the recording, so the refusal depends on the rates the
    // channels have when Start is called.
    b->SetSampleRate(rate / 2);
    HVKChannelListT mixed{a, b};
    {
        HVKTextExporterT text(&file, reader.get(), false);
        EXPECT_EQ(text.Start(&mixed), HVKExporterT::rcMixedRates);
        RawByteFileT header;
        ASSERT_EQ(header.Open(UnicodeString(dir.file("sel-h.txt")), RawByteFileT::ModeWrite), 0);
        HVKBinaryExporterT binary(&file, &header, reader.get(), false);
        EXPECT_EQ(binary.Start(&mixed), HVKExporterT::rcMixedRates);
        // All channels include the odd one too.
        EXPECT_EQ(binary.Start(nullptr), HVKExporterT::rcMixedRates);
        header.Close();
        EXPECT_EQ(ReadAll(dir.file("sel-h.txt")), "");
    }
    file.Close();
    EXPECT_EQ(ReadAll(path), "");
    // Puts the recorded rate back, because the same reader is used for the export without channels
    // below.
    b->SetSampleRate(rate);

    // No channels chosen: the header alone, whatever packets come.
    ASSERT_EQ(file.Open(UnicodeString(path), RawByteFileT::ModeWrite), 0);
    {
        // An empty list is not the same as a null pointer: null exports all channels, while an
        // empty list gives a table with the time column's header and no rows.
        HVKChannelListT none;
        HVKTextExporterT text(&file, reader.get(), false);
        ASSERT_EQ(text.Start(&none), 0);
        EXPECT_EQ(Drive(*reader, text), HVKExporterT::rcNoPacket);
        // At the end the reader holds no packet.
        EXPECT_EQ(text.HandleNextPacket(), HVKExporterT::rcNoPacket);
    }
    file.Close();
    EXPECT_EQ(ReadAll(path), "Zeit\ns\n");

    // The chosen channels in the chosen order.
    reader = Open(kit);
    ASSERT_EQ(file.Open(UnicodeString(path + "2"), RawByteFileT::ModeWrite), 0);
    {
        // The pointers are taken from the newly opened reader. Those fetched at the start of the
        // test belong to the reader it replaced and are no longer valid.
        HVKChannelListT two{reader->GetChannels()[3].get(), reader->GetChannels()[0].get()};
        HVKTextExporterT text(&file, reader.get(), false);
        ASSERT_EQ(text.Start(&two), 0);
        EXPECT_EQ(Drive(*reader, text), HVKExporterT::rcNoPacket);
        ASSERT_EQ(text.GetSelectedChannels().size(), 2u);
    }
    file.Close();
    // In the order of the selection, channel 3 before channel 0, because the script compares its
    // arguments with the columns from left to right. An exporter that kept the recording's order
    // would give bad values here.
    std::vector<std::string> args{
        ChannelArg(kit.channels[3], *reader->GetChannels()[3], 0, 0, 0),
        ChannelArg(kit.channels[0], *reader->GetChannels()[0], 0, 0, 0)};
    EXPECT_EQ(Oracle("text", false, path + "2", kit.channels[0].sampleRate, args),
              Complete(kit.channels[0]));
}

} // namespace
