// The stream file writer over real channel inputs and a scripted front end:
// what each cycle writes, pauses and the stream clock, roll-over into a
// continuation file, channel records that survive unplugging, channel events,
// sensors, comments, and the failures that make it answer -1.
#include "Classes.h"
#include "Clock.h"
#include "Compressor.h"
#include "DateUtils.h"
#include "Dirhelper.h"
#include "HVKOutStreamer.h"
#include "Logger.h"
#include "QuantityDB.h"
#include "Sensor.h"
#include "TempDir.h"
#include "WriterTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

using namespace writertest;

namespace {

std::vector<std::string> Warnings;
void CaptureWarnings(int, int level, wchar_t* text) {
    if (level == 1)
        Warnings.push_back(UnicodeString(text).ToUtf8());
}

std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildStreamKeys(packettest::TestKeys());
        SetWriterDisplayRate(16);
        dev = &AddDevice(devices, "/dev/rec-a", 1234);
        SetOpenDeviceMap(&devices);
    }
    void TearDown() override {
        SetOpenDeviceMap(nullptr);
        SetWriterDisplayRate(16);
    }

    VAZInput& In(int ch, const char* path = "/dev/rec-a") {
        return *devices.at(UnicodeString(path)).inputs.at(ch);
    }
    std::unique_ptr<HVKOutStreamerT> NewWriter(const std::string& name = "a.hvk") {
        return std::make_unique<HVKOutStreamerT>(dir.ufile(name));
    }
    // One pass of the acquisition loop with a new frame on every active
    // input (unless starved), then the writer's cycle.
    int Cycle(OutStreamerT& w, bool starved = false, double wallClock = -1.0) {
        for (auto& [path, info] : devices) {
            for (auto& in : info.inputs)
                in->DistributeSynchronize();
            if (!starved)
                static_cast<RecDeviceT*>(info.device.get())->Produce(1000);
            for (auto& in : info.inputs)
                if (in->IsActive() && in->AcquireData(sampleClock) == 0 && in->IsReady())
                    in->SignalProcessing();
        }
        int r = w.WriteCycle(wallClock, cycleTime);
        cycleTime += 1.0 / 16.0;
        return r;
    }
    RecordingT Read(const std::string& name = "a.hvk") { return ReadRecording(dir.file(name)); }

    ScopedManualClock clock;
    TempDirT dir{"pxwriter"};
    DeviceMapT devices;
    RecDeviceT* dev = nullptr;
    std::int64_t sampleClock = 0;
    double cycleTime = 100.0;
};

TEST_F(WriterTest, FirstCycleDescribesTheInputsInUseBeforeTheirSamples) {
    Activate(In(0));
    UnicodeString descr("Lager links");
    In(0).SetChannelDescr(descr);
    dev->config[0] = "CAL0";
    auto w = NewWriter();
    EXPECT_TRUE(w->IsRecording());
    EXPECT_EQ(w->RecordOf(&In(1)), nullptr); // not in use
    HVKChannelT* rec = w->RecordOf(&In(0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetChannelNumber(), 1u);
    EXPECT_EQ(rec->GetDeviceWord(), 1u | (2u << 16));
    EXPECT_EQ(rec->GetSerialNumber(), 1234u);
    EXPECT_EQ(rec->GetSampleRate(), 16000u);
    EXPECT_EQ(rec->GetDescriptionText(), "Lager links");
    EXPECT_EQ(rec->GetDeviceData(), (std::vector<std::uint8_t>{'C', 'A', 'L', '0'}));

    EXPECT_EQ(Cycle(*w), 0);
    w->SetCompression(false);
    EXPECT_EQ(Cycle(*w), 0);
    w->Close();

    RecordingT r = Read();
    ASSERT_TRUE(r.Clean());
    ASSERT_EQ(r.PacketTypes(), (std::vector<int>{1, 4, 5, 5, 18, 3}));
    // The loop's wall clock of -1 puts the local time into every full
    // description.
    ASSERT_EQ(r.RecordTypes(1), (std::vector<int>{12, 11, 8, 9, 10}));
    EXPECT_EQ(HVK::GetF64(r.Body(1, 0).data()), static_cast<double>(Now()));
    EXPECT_EQ(r.Packet(1).Records[2].FirstTag, 1u);

    // The front end's words as they came: the ramp with bit 0 for the
    // trigger line, coded and then plain.
    ASSERT_EQ(r.RecordTypes(2), (std::vector<int>{25, 26}));
    EXPECT_EQ(HVK::GetU16(r.Body(2, 0).data()), 500);
    Bytes coded = r.Body(2, 1);
    std::vector<short> samples(1000);
    CompressorT<short> coder;
    ASSERT_EQ(
        coder.DecompressBytes(coded.data(), static_cast<int>(coded.size()), samples.data(), 1000),
        1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(samples[i], i & ~1) << i;
    ASSERT_EQ(r.RecordTypes(3), (std::vector<int>{25, 7}));
    Bytes raw = r.Body(3, 1);
    ASSERT_EQ(raw.size(), 2000u);
    EXPECT_EQ(HVK::GetU16(raw.data()), 1000);
    EXPECT_EQ(r.Packet(3).Header.Time - r.Packet(2).Header.Time, 500u);
    // One amplitude array with both cycles.
    ASSERT_EQ(r.RecordTypes(4), (std::vector<int>{22}));
    EXPECT_EQ(r.Body(4, 0).size(), 12u + 2u);
}

TEST_F(WriterTest, CycleLengthFollowsTheDisplayRate) {
    struct Case {
        int rate;
        std::uint64_t ticks;
    } cases[] = {{1, 8000}, {8, 1000}, {16, 500}, {0, 8000}};
    Activate(In(0));
    for (const Case& c : cases) {
        auto w = NewWriter("rate.hvk");
        SetWriterDisplayRate(c.rate);
        std::uint64_t start = w->Sender().GetStreamTime();
        Cycle(*w);
        EXPECT_EQ(w->Sender().GetStreamTime() - start, c.ticks) << c.rate;
        w->Close();
        RecordingT r = Read("rate.hvk");
        std::size_t data = r.Find(HVK::ptData);
        ASSERT_LT(data, r.Count());
        EXPECT_EQ(HVK::GetU16(r.Body(data, 0).data()), c.ticks) << c.rate;
        std::filesystem::remove(dir.file("rate.hvk"));
    }
}

// A pause without ready inputs: the stream clock jumps by the real time since
// the last written cycle; beyond 60 s the local time is recorded, beyond the
// description and index intervals those packets follow.
TEST_F(WriterTest, PausesMoveTheStreamClock) {
    struct Case {
        double gap;
        std::vector<int> changeRecords; // of the cycle after the pause
        bool index;
    } cases[] = {
        {30.0, {8}, false},
        {61.0, {12, 8}, false},
        {700.0, {12, 11, 8, 9, 10}, false},
        {3700.0, {12, 11, 8, 9, 10}, true},
    };
    Activate(In(0));
    for (const Case& c : cases) {
        auto w = NewWriter("gap.hvk");
        Cycle(*w);
        Cycle(*w, true); // starved: the record turns not ready
        cycleTime += c.gap - 1.0 / 16.0;
        Cycle(*w);
        w->Close();
        RecordingT r = Read("gap.hvk");
        ASSERT_TRUE(r.Clean());
        // stream start, full description, data; not-ready change; then:
        ASSERT_EQ(r.PacketTypes()[3], HVK::ptDescription) << c.gap;
        EXPECT_EQ(r.Body(3, 0), (Bytes{0x00})) << c.gap; // only the ready state
        EXPECT_EQ(r.RecordTypes(4), c.changeRecords) << c.gap;
        ASSERT_EQ(r.PacketTypes()[5], HVK::ptData) << c.gap;
        std::uint64_t jump = r.Packet(5).Header.Time - r.Packet(2).Header.Time;
        EXPECT_EQ(jump, 500u + 500u + static_cast<std::uint64_t>(c.gap * 8000)) << c.gap;
        if (c.changeRecords[0] == HVK::rtWallClock) {
            EXPECT_EQ(HVK::GetF64(r.Body(4, 0).data()), static_cast<double>(Now()));
        }
        // An index interval passed: amplitude and index right after the data;
        // closing adds another index (and no amplitudes, none are left).
        EXPECT_EQ(r.PacketTypes()[6], HVK::ptAmplitude) << c.gap;
        EXPECT_EQ(r.Count(), c.index ? 9u : 8u) << c.gap;
        std::filesystem::remove(dir.file("gap.hvk"));
    }
}

// Cycles without packets during a pause each add only their own time.
TEST_F(WriterTest, PauseTimeIsCountedOnce) {
    Activate(In(0));
    auto w = NewWriter();
    Cycle(*w);
    Cycle(*w, true);
    std::uint64_t paused = w->Sender().GetStreamTime();
    cycleTime += 10.0 - 1.0 / 16.0;
    Cycle(*w, true);
    cycleTime += 10.0 - 1.0 / 16.0;
    Cycle(*w, true);
    EXPECT_EQ(w->Sender().GetStreamTime() - paused, 2u * (80000u + 500u));
}

TEST_F(WriterTest, FullFileRollsOverIntoItsContinuation) {
    Activate(In(0));
    Activate(In(1));
    auto w = NewWriter();
    w->SetSplitSize(20000);
    int cycles = 0;
    while (Cycle(*w) == 0)
        ASSERT_LT(++cycles, 100);
    EXPECT_TRUE(w->NeedsNewFile());
    std::uint64_t full = w->Sender().GetStreamPosition();
    EXPECT_GE(full, 20000u);
    EXPECT_EQ(Cycle(*w), 1); // still due, no index packet
    w->AddComment("vor dem Wechsel", 0);
    const std::string next = dir.file("b.hvk");
    ASSERT_EQ(w->Open(UnicodeString(next)), 0);
    EXPECT_FALSE(w->NeedsNewFile());
    EXPECT_EQ(Cycle(*w), 0);
    w->Close();

    RecordingT a = Read();
    ASSERT_TRUE(a.Clean());
    std::vector<int> types = a.PacketTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), HVK::ptIndex), 1);
    ASSERT_GE(types.size(), 4u);
    // The note was written when it was saved, before the closing packets.
    EXPECT_EQ((std::vector<int>(types.end() - 4, types.end())),
              (std::vector<int>{HVK::ptData, HVK::ptComments, HVK::ptAmplitude, HVK::ptIndex}));
    std::size_t index = a.Count() - 1;
    ASSERT_EQ(a.RecordTypes(index)[0], HVK::rtContinuationName);
    EXPECT_EQ(Text(a.Body(index, 0)), next + '\0');
    std::uint64_t lastData = a.Packet(a.Count() - 4).Header.Time;

    RecordingT b = Read("b.hvk");
    ASSERT_TRUE(b.Clean());
    ASSERT_EQ(b.PacketTypes(), (std::vector<int>{1, 4, 5, 18, 3}));
    EXPECT_EQ(b.Packet(0).Header.Sequence, 1u);
    ASSERT_EQ(b.RecordTypes(1), (std::vector<int>{12, 11, 8, 9, 10, 8, 9, 10}));
    EXPECT_EQ(b.Packet(1).Records[2].FirstTag, 1u);
    EXPECT_EQ(b.Packet(1).Records[2].SecondTag, 1u); // counts restart per stream
    EXPECT_EQ(b.Packet(1).Records[5].FirstTag, 2u);
    EXPECT_EQ(b.Packet(2).Header.Time, lastData + 500); // the clock runs on
}

TEST_F(WriterTest, WithoutSplitTheIndexFollowsTheByteCount) {
    Activate(In(0));
    auto w = NewWriter();
    w->SetCompression(false);
    w->SetSplitAt2GB(false);
    w->SetSplitSize(6000);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(Cycle(*w), 0);
    EXPECT_FALSE(w->NeedsNewFile());
    RecordingT r = Read();
    ASSERT_TRUE(r.Clean());
    // Each index packet follows the data packet that took the file at least
    // 6000 bytes past the previous index position.
    std::uint64_t last = 0;
    int indexes = 0;
    for (std::size_t i = 0; i + 1 < r.Count(); ++i) {
        if (r.Packet(i).Header.Type != HVK::ptData)
            continue;
        std::uint64_t end = r.Position(i) + r.Packet(i).Size();
        bool due = end - last >= 6000;
        EXPECT_EQ(r.Packet(i + 1).Header.Type == HVK::ptAmplitude, due) << i;
        if (due) {
            last = end;
            ++indexes;
        }
    }
    EXPECT_GE(indexes, 2);
}

TEST_F(WriterTest, UnpluggedFrontEndGetsItsRecordsBack) {
    Activate(In(0));
    Activate(In(1));
    auto w = NewWriter();
    Cycle(*w);
    HVKChannelT* rec0 = w->RecordOf(&In(0));
    HVKChannelT* rec1 = w->RecordOf(&In(1));
    // Removal: the inputs lose their device first.
    for (int ch : {1, 0}) {
        In(ch).SetDevice(nullptr);
        w->ChannelEvent(&In(ch), OutStreamEvent::Connection);
        EXPECT_EQ(w->RecordOf(&In(ch)), nullptr);
    }
    EXPECT_EQ(w->FreeRecords(), (std::deque<HVKChannelT*>{rec1, rec0}));
    EXPECT_FALSE(rec0->IsReady());
    EXPECT_TRUE(rec0->IsActive()); // its change goes out once more

    // Another front end gets new numbers; the old one its old records.
    AddDevice(devices, "/dev/rec-b", 999);
    Activate(In(0, "/dev/rec-b"));
    w->ChannelEvent(&In(0, "/dev/rec-b"), OutStreamEvent::Connection);
    EXPECT_EQ(w->RecordOf(&In(0, "/dev/rec-b"))->GetChannelNumber(), 3u);
    for (int ch : {0, 1}) {
        In(ch).SetDevice(dev);
        w->ChannelEvent(&In(ch), OutStreamEvent::Connection);
    }
    EXPECT_EQ(w->RecordOf(&In(0)), rec0);
    EXPECT_EQ(w->RecordOf(&In(1)), rec1);
    EXPECT_TRUE(w->FreeRecords().empty());
    EXPECT_EQ(w->Sender().Channels().size(), 3u);
    EXPECT_EQ(&w->Sender().Channels().front(), rec0);

    // Inactive: not ready, the record stays.
    In(1).DisconnectAllChildModules();
    w->ChannelEvent(&In(1), OutStreamEvent::Connection);
    EXPECT_EQ(w->RecordOf(&In(1)), rec1);
    EXPECT_FALSE(rec1->IsReady());
    Cycle(*w);
    w->Close();
    EXPECT_TRUE(Read().Clean());
}

TEST_F(WriterTest, ChannelEventsKeepTheRecordCurrent) {
    dev->Record(0)->hpSettingCount = 2;
    Activate(In(0));
    auto w = NewWriter();
    Cycle(*w); // clears the change marks
    HVKChannelT* rec = w->RecordOf(&In(0));
    struct Case {
        const char* name;
        int code;
        std::function<void()> change;
        std::uint32_t mask;
        std::function<bool()> check;
    } cases[] = {
        {"gain", 303, [&] { In(0).SetGain(2); }, 0x08, [&] { return rec->GetGainCode() == 2; }},
        {"auto range", 305, [&] { In(0).SetGain(1); }, 0x08,
         [&] { return rec->GetGainCode() == 1; }},
        {"description", 306,
         [&] {
             UnicodeString d("Welle Ä");
             In(0).SetChannelDescr(d);
         },
         0x20, [&] { return rec->GetDescriptionText() == "Welle \xC3\x84"; }},
        {"high pass", 312, [&] { In(0).SetChf_HP_3db_Current(1); }, 0x200,
         [&] { return rec->GetHighPassCode() == 1; }},
        {"unknown code", 999, [&] { In(0).SetGain(3); }, 0,
         [&] { return rec->GetGainCode() == 1; }},
        {"still active", 3, [] {}, 0, [&] { return w->RecordOf(&In(0)) == rec; }},
    };
    for (const Case& c : cases) {
        rec->SetChangeMask(0);
        c.change();
        w->ChannelEvent(&In(0), c.code);
        EXPECT_EQ(rec->GetChangeMask(), c.mask) << c.name;
        EXPECT_TRUE(c.check()) << c.name;
    }
    w->ChannelEvent(nullptr, 3);
    w->ChannelEvent(&In(1), 303);
    w->ChannelEvent(&In(1), 3); // inactive: no record
    EXPECT_EQ(w->RecordOf(&In(1)), nullptr);
}

TEST_F(WriterTest, SensorsAreRecordedWithTheirQuantity) {
    QuantityDBT db;
    Sensor sensor;
    sensor.SetQuantityDB(&db);
    sensor.SetType("KS80");
    sensor.SetSerial("4711");
    sensor.SetSensitivity(10.0, true);
    Activate(In(0));
    auto w = NewWriter();
    HVKSensorT& rec = w->RecordOf(&In(0))->Sensor();
    EXPECT_EQ(rec.GetQuantity(), 0); // the placeholder: no sensor

    struct Case {
        int quantity;
        int recorded;
    } cases[] = {{1, 1}, {0, 255}, {3, 3}};
    for (const Case& c : cases) {
        sensor.SetQuantityID(c.quantity, true);
        In(0).ConnectSensor(&sensor);
        w->ChannelEvent(&In(0), OutStreamEvent::SensorChanged);
        EXPECT_EQ(rec.GetQuantity(), c.recorded) << c.quantity;
        EXPECT_EQ(rec.GetType(), "KS80");
        EXPECT_EQ(rec.GetSerial(), "4711");
        EXPECT_DOUBLE_EQ(rec.GetScale(), sensor.GetSensitivity());
        TStringList lines;
        sensor.GetConfig(&lines, true);
        std::string config;
        for (int i = 0; i < lines.Count(); ++i)
            config += lines[i].ToUtf8() + "\r\n";
        EXPECT_EQ(rec.GetConfigText(), config);
        EXPECT_NE(config.find("QuantityID=" + std::to_string(c.quantity) + "\r\n"),
                  std::string::npos);
    }
    rec.SetMask(0);
    In(0).DisconnectSensor();
    w->ChannelEvent(&In(0), OutStreamEvent::SensorChanged);
    EXPECT_EQ(rec.GetQuantity(), 0);
    EXPECT_EQ(rec.GetMask(), HVKSensorT::smQuantity);
    EXPECT_TRUE(rec.GetType().empty());
}

TEST_F(WriterTest, CommentsCarryTheirIdentifiersAndTime) {
    Activate(In(0));
    auto w = NewWriter();
    EXPECT_EQ(w->AddComment("Notiz", 0), 0u);
    std::uint64_t first = w->AddComment("erste", 4 | 1);
    std::uint64_t second = w->AddComment("zweite", 4);
    EXPECT_EQ(second - first, 0x7FFFFFFFu);
    const char latin[] = {'L', '\xE4', 'r', 'm', 0}; // system code page, stored as given
    w->AddComment(latin, 0);
    Cycle(*w);

    Warnings.clear();
    InitLogger(reinterpret_cast<void*>(&CaptureWarnings));
    std::string huge(HVK::MaxLength, 'x');
    EXPECT_EQ(w->AddComment(huge.c_str(), 4), 0u);
    InitLogger(nullptr);
    EXPECT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(w->Sender().Comments().Count(), 0u);
    EXPECT_EQ(w->AddComment("dritte", 4) - second, 0x7FFFFFFFu); // no number was used
    // Once the stream has begun, a note is on the disk when it is saved.
    {
        RecordingT now = Read();
        ASSERT_TRUE(now.Clean());
        ASSERT_EQ(now.PacketTypes(), (std::vector<int>{1, 4, 20, 5, 20}));
        ASSERT_EQ(now.RecordTypes(4), (std::vector<int>{24}));
        Bytes third = now.Body(4, 0);
        EXPECT_EQ(HVK::GetU64(third.data() + 10), 0u); // its time is the packet's
        EXPECT_EQ(Text(third).substr(18), std::string("dritte") + '\0');
        EXPECT_EQ(now.Packet(4).Header.Time, w->Sender().GetStreamTime());
    }
    EXPECT_EQ(w->Sender().Comments().Count(), 0u);
    w->Close();

    RecordingT r = Read();
    ASSERT_TRUE(r.Clean());
    ASSERT_EQ(r.PacketTypes(), (std::vector<int>{1, 4, 20, 5, 20, 18, 3}));
    ASSERT_EQ(r.RecordTypes(2), (std::vector<int>{24, 24, 24, 24}));
    Bytes plain = r.Body(2, 0);
    EXPECT_EQ(plain[0], HVKCommentT::cfTime);
    EXPECT_EQ(HVK::GetU64(plain.data() + 2), 0u); // written in the cycle it was made
    Bytes withId = r.Body(2, 1);
    EXPECT_EQ(withId[0], HVKCommentT::cfId | HVKCommentT::cfTime | 1);
    EXPECT_EQ(HVK::GetU64(withId.data() + 2), first);
    EXPECT_EQ(Text(withId).substr(18), std::string("erste") + '\0');
    EXPECT_EQ(Text(r.Body(2, 3)).substr(10), std::string(latin) + '\0');
}

TEST_F(WriterTest, FailedFileMakesEveryCycleAnswerMinusOne) {
    Activate(In(0));
    // A file that cannot be made, then a good one.
    auto w = NewWriter("missing/a.hvk");
    EXPECT_TRUE(w->Failed());
    EXPECT_EQ(Cycle(*w), -1);
    EXPECT_TRUE(w->IsRecording());
    EXPECT_EQ(w->Open(dir.ufile("good.hvk")), 0);
    EXPECT_EQ(Cycle(*w), 0);
    EXPECT_EQ(w->Open(dir.ufile("missing/b.hvk")), -1);
    EXPECT_EQ(Cycle(*w), -1);
    w.reset();
    EXPECT_TRUE(Read("good.hvk").Clean());

    // The disk runs full.
    {
        ScopedFileSizeLimitT limit(6000);
        ASSERT_TRUE(limit.ok());
        auto full = NewWriter("full.hvk");
        int result = 0, cycles = 0;
        while ((result = Cycle(*full)) == 0)
            ASSERT_LT(++cycles, 50);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Cycle(*full), -1);
    }
    RecordingT r = Read("full.hvk");
    EXPECT_GT(r.Count(), 2u);
    EXPECT_TRUE(r.scan.Rejects.empty() || r.scan.Rejects.front().Position >= r.scan.GoodEnd);
}

TEST_F(WriterTest, RefusedKeyFileStopsTheRecordingBeforeAnyFile) {
    FreeStreamKeys();
    TempDirT base("pxwriterkeys");
    SetDefaultBaseDir(base.upath());
    const std::string keyFile = StreamKeyFileName().ToUtf8();
    std::ofstream(keyFile) << "HeaderKey=00\n";
    ::chmod(keyFile.c_str(), 0600);
    Activate(In(0));
    auto w = NewWriter();
    EXPECT_TRUE(w->Failed());
    EXPECT_EQ(Cycle(*w), -1);
    EXPECT_EQ(w->Open(dir.ufile("b.hvk")), -1);
    w.reset();
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.hvk")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.hvk")));
    BuildStreamKeys(packettest::TestKeys());
}

TEST_F(WriterTest, DataRateIsBytesPerStreamSecond) {
    Activate(In(0));
    auto w = NewWriter();
    EXPECT_EQ(w->GetDataRate(), 0.0);
    std::uint64_t start = w->Sender().GetStreamPosition();
    for (int i = 0; i < 16; ++i)
        Cycle(*w);
    std::uint64_t bytes = w->Sender().GetStreamPosition() - start;
    EXPECT_DOUBLE_EQ(w->GetDataRate(), static_cast<double>(bytes));
    EXPECT_EQ(w->GetDataRate(), 0.0);
}

} // namespace
