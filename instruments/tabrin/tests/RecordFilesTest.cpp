// The record files: names, the three layouts byte for byte and through the
// independent reader, number texts, and what happens to a record that cannot
// be written completely.
#include "RecordHostSupport.h"

#include "CommandOutput.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string ReaderScript() { return std::string(PX_TEST_DATA_DIR) + "/read_record.py"; }

std::string Reader(const std::string& file, const std::string& dataFile = "") {
    return CommandOutput("/usr/bin/python3 " + ReaderScript() + " '" + file + "' '" + dataFile + "'");
}

const char kKeys[] =
    "ID=200\r\nVersion=1.9\r\nPretrigger=1\r\nPosttrigger=1\r\nSampleRate=2\r\nNumChannels=2\r\n"
    "InputID_1=K1\r\nUnit_1=m/s\xC2\xB2\r\nInputID_2=K2\r\nUnit_2=m/s\xC2\xB2\r\n";

struct RecordFixture : ::testing::Test {
    RecordFixture() : host(dir.path()), rec(host) {
        host.channels = 2;
        rec.settings.pre = 1;
        rec.settings.post = 1;
        rec.valueRate = 2;
        host.ringLength = 3;
        host.fired = [](int, long long k) { return k == 4; };
    }
    // Ticks 0 .. n-1 with the alarm on tick 4: pre rows 2..4, post rows 5, 6.
    void Run(int n) {
        rec.Start(rec.settings.pre > 0);
        for (int k = 0; k < n; ++k) {
            host.Advance();
            rec.ProcessValueTick();
            if (rec.prePending && host.RingsFull())
                rec.prePending = false;
        }
    }

    TempDirT dir{"tabrin-files"};
    RecordHostT host;
    TabrinRecorderT rec;
};

TEST_F(RecordFixture, BinaryFormatHasItsHeaderInABlockOf4096Bytes) {
    Run(8);
    ASSERT_EQ(host.handedOver, std::vector<std::string>{dir.file("rec.dat")});
    const std::string bytes = FileBytes(dir.file("rec.dat"));
    const std::string header = std::string("\xEF\xBB\xBF") + kKeys
                               + "DataType=binary\r\nDataStart=4096\r\nDataSize=8\r\n";
    ASSERT_EQ(bytes.size(), 4096u + 5 * 2 * 8);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.substr(header.size(), 4095 - header.size()), std::string(4095 - header.size(), ' '));
    EXPECT_EQ(bytes[4095], '\0');
    EXPECT_EQ(DoubleData(dir.file("rec.dat")),
              (std::vector<double>{2, 1002, 3, 1003, 4, 1004, 5, 1005, 6, 1006}));
    EXPECT_EQ(Reader(dir.file("rec.dat")),
              "keys ID,Version,Pretrigger,Posttrigger,SampleRate,NumChannels,InputID_1,Unit_1,"
              "InputID_2,Unit_2,DataType,DataStart,DataSize\n"
              "rows 5 cols 2\n2 1002\n3 1003\n4 1004\n5 1005\n6 1006\n");
}

TEST_F(RecordFixture, TextFormatNamesItsFirstDataLine) {
    rec.settings.format = TabrinRecord::HeaderText;
    Run(8);
    const std::string text = FileBytes(dir.file("rec.txt"));
    // Eleven lines before "DataStart", which is line 12; data from line 13.
    const std::string expected = std::string("\xEF\xBB\xBF") + kKeys
                                 + "DataType=Text\r\nDataStart=13\r\n"
                                   "+2.0000e+00\t+1.0020e+03\r\n+3.0000e+00\t+1.0030e+03\r\n"
                                   "+4.0000e+00\t+1.0040e+03\r\n"
                                   "+5.000e+00\t+1.005e+03\r\n+6.000e+00\t+1.006e+03\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_NE(Reader(dir.file("rec.txt")).find("rows 5 cols 2\n2 1002\n3 1003\n4 1004\n5 1005\n6 1006\n"),
              std::string::npos);
}

TEST_F(RecordFixture, TextDataTakesTheDecimalCommaButTheHeaderNever) {
    rec.settings.format = TabrinRecord::HeaderText;
    rec.decimalSeparator = ',';
    rec.valueRate = 2.5;
    host.ringLength = 4;
    Run(8);
    const std::string text = FileBytes(dir.file("rec.txt"));
    EXPECT_NE(text.find("SampleRate=2.5\r\n"), std::string::npos);
    EXPECT_NE(text.find("+1,0030e+03\r\n+4,0000e+00"), std::string::npos);
    EXPECT_NE(text.find("+5,000e+00\t+1,005e+03\r\n"), std::string::npos);
    const std::string read = Reader(dir.file("rec.txt"));
    EXPECT_NE(read.find("rows 6 cols 2\n1 1001\n"), std::string::npos) << read;
}

TEST_F(RecordFixture, HeaderPlusDataFilesAndRunningNumbers) {
    rec.settings.format = TabrinRecord::HeaderPlusI32;
    rec.settings.logEvent = 0;
    rec.settings.pre = 0;
    host.fired = [](int, long long) { return false; };
    Run(7);
    // Records start on ticks 0, 3 and 6, each with two rows.
    ASSERT_EQ(host.handedOver, (std::vector<std::string>{dir.file("rec.i32"), dir.file("rec(1).i32")}));
    EXPECT_TRUE(fs::exists(dir.file("rec.txt")));
    EXPECT_TRUE(fs::exists(dir.file("rec(1).txt")));
    const std::string header = FileBytes(dir.file("rec(1).txt"));
    EXPECT_NE(header.find("Pretrigger=0\r\n"), std::string::npos);
    EXPECT_NE(header.find("DataType=binary\r\nDataStart=0\r\nDataSize=8\r\n"), std::string::npos);
    EXPECT_EQ(FileBytes(dir.file("rec(1).i32")).size(), 2u * 2 * 8);
    EXPECT_NE(Reader(dir.file("rec(1).txt"), dir.file("rec(1).i32")).find("rows 2 cols 2\n4 1004\n5 1005\n"),
              std::string::npos);
}

TEST_F(RecordFixture, WhatIsPlantedAtACheckedNameIsReplacedNeverWrittenThrough) {
    const std::string victim = dir.file("victim");
    for (const int format : {TabrinRecord::HeaderBinary, TabrinRecord::HeaderPlusI32}) {
        WriteFileBytes(victim, "keep");
        rec.settings.format = format;
        // Each format records from the first tick again.
        host.tick = -1;
        host.rings.clear();
        host.afterCheck = [&](const std::string& name) { fs::create_symlink(victim, name); };
        Run(8);
        for (const char* ext : {".dat", ".txt", ".i32"}) {
            const std::string name = dir.file(std::string("rec") + ext);
            if (!fs::exists(fs::symlink_status(name)))
                continue;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << format << ext;
            fs::remove(name);
        }
        EXPECT_EQ(FileBytes(victim), "keep") << format;
        EXPECT_EQ(host.handedOver.size(), 1u) << format;
        host.handedOver.clear();
    }
}

TEST(RecordFileTest, SignalsInDecibelKeepTheFloor) {
    const float in[] = {0.0f, -3.0f, 1e-36f, 1.0f, 10.0f};
    float out[5];
    TabrinRecord::ConvertSignal(in, 5, 1.0, true, out);
    EXPECT_FLOAT_EQ(out[0], -700.0f);
    EXPECT_FLOAT_EQ(out[1], -700.0f);
    EXPECT_FLOAT_EQ(out[2], -700.0f);
    EXPECT_FLOAT_EQ(out[3], 0.0f);
    EXPECT_FLOAT_EQ(out[4], 20.0f);
    TabrinRecord::ConvertSignal(in + 3, 2, 2.5, false, out);
    EXPECT_EQ(out[0], 2.5f);
    EXPECT_EQ(out[1], 25.0f);
    const std::int16_t words[] = {-32768, 0, 32767};
    TabrinRecord::ConvertTacho(words, 3, out);
    EXPECT_EQ(out[0], -32768.0f);
    EXPECT_EQ(out[2], 32767.0f);

    // A signals record in dB through the reader: float32 data of the floor.
    TempDirT dir("tabrin-db");
    RecordHostT host(dir.path());
    host.dB = true;
    host.factor = 0.0;
    TabrinRecorderT rec(host);
    StartSignalsAlways(rec, 0.5, 8);
    host.SetFrame(0, 8, 1);
    rec.ProcessSignalTick();
    ASSERT_EQ(host.handedOver.size(), 1u);
    const std::string read = Reader(host.handedOver[0]);
    EXPECT_NE(read.find("DataSize\nrows 4 cols 1\n-700\n-700\n-700\n-700\n"), std::string::npos) << read;
}

TEST(RecordFileTest, NumberTexts) {
    using TabrinRecord::FormatHeaderNumber;
    using TabrinRecord::FormatValue;
    EXPECT_EQ(FormatValue(12.3456, 4, '.'), "+1.2346e+01");
    EXPECT_EQ(FormatValue(-0.001234, 3, ','), "-1,234e-03");
    EXPECT_EQ(FormatValue(0.0, 4, '.'), "+0.0000e+00");
    EXPECT_EQ(FormatValue(1e-120, 4, '.'), "+1.0000e-120");
    EXPECT_EQ(FormatHeaderNumber(4), "4");
    EXPECT_EQ(FormatHeaderNumber(2560), "2560");
    EXPECT_EQ(FormatHeaderNumber(10240.0 / 3.0), "3413.33");
    EXPECT_EQ(FormatHeaderNumber(1.0e6), "1e+06");
}

TEST_F(RecordFixture, AHeaderTooLongForItsBlockRefusesTheRecordAndIsLoggedOnce) {
    struct LongHost : RecordHostT {
        using RecordHostT::RecordHostT;
        void WriteChannelHeaderKeys(int, std::string& text, int& lines) override {
            text += "Description=" + std::string(2100, 'x') + "\r\n";
            ++lines;
        }
    } longHost(dir.path());
    longHost.channels = 2;
    longHost.fired = [](int, long long) { return true; };
    TabrinRecorderT refused(longHost);
    refused.settings.post = 1;
    refused.valueRate = 1;
    refused.Start(false);
    for (int k = 0; k < 3; ++k) {
        longHost.Advance();
        refused.ProcessValueTick();
    }
    EXPECT_FALSE(refused.Recording());
    EXPECT_EQ(refused.WriteRecordFile(0), -102);
    EXPECT_EQ(longHost.started, 0);
    EXPECT_EQ(longHost.errors.size(), 1u);
    EXPECT_FALSE(fs::exists(dir.file("rec.dat")));
    // The text format has no block and takes the header.
    refused.settings.format = TabrinRecord::HeaderText;
    EXPECT_EQ(refused.WriteRecordFile(0), 0);
}

TEST_F(RecordFixture, AFullDiskNeverGivesAFinishedRecord) {
    for (bool deleteIncomplete : {false, true}) {
        SCOPED_TRACE(deleteIncomplete);
        TempDirT full("tabrin-full");
        RecordHostT fullHost(full.path());
        fullHost.fired = [](int, long long k) { return k == 0; };
        TabrinRecorderT r(fullHost);
        r.settings.post = 100;
        r.settings.deleteIncomplete = deleteIncomplete;
        r.valueRate = 1;
        r.Start(false);
        {
            // Room for the header block and two rows.
            ScopedFileSizeLimitT limit(4096 + 16);
            ASSERT_TRUE(limit.ok());
            for (int k = 0; k < 6; ++k) {
                fullHost.Advance();
                r.ProcessValueTick();
            }
        }
        EXPECT_FALSE(r.Recording());
        EXPECT_EQ(r.RecordCount, 0);
        EXPECT_TRUE(fullHost.handedOver.empty());
        EXPECT_EQ(fullHost.aborted, 1);
        EXPECT_EQ(fullHost.errors.size(), 1u);
        EXPECT_EQ(fs::exists(full.file("rec.dat")), !deleteIncomplete);
    }
}

TEST_F(RecordFixture, SwitchOffClosesTheOpenRecordAsIncomplete) {
    struct Case {
        int format;
        bool lastValueOnly, deleteIncomplete;
        const char* kept;    // the file left, "" none
        std::size_t dataBytes;
    };
    const Case cases[] = {
        // Pre rows 2..4 and the post row 5 are in the file.
        {TabrinRecord::HeaderBinary, false, false, "rec.dat", 4096 + 4 * 16},
        // Last value only: the value at switch-off is appended.
        {TabrinRecord::HeaderBinary, true, false, "rec.dat", 4096 + 4 * 16},
        {TabrinRecord::HeaderBinary, false, true, "", 0},
        // Format 2 deletes the data file; the header stays.
        {TabrinRecord::HeaderPlusI32, false, true, "rec.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format * 4 + c.lastValueOnly * 2 + c.deleteIncomplete);
        TempDirT d("tabrin-off");
        RecordHostT h(d.path());
        h.channels = 2;
        h.ringLength = 3;
        h.fired = [](int, long long k) { return k == 4; };
        TabrinRecorderT r(h);
        r.settings.pre = 1;
        r.settings.post = 10;
        r.settings.format = c.format;
        r.settings.lastValueOnly = c.lastValueOnly;
        r.settings.deleteIncomplete = c.deleteIncomplete;
        r.valueRate = 2;
        r.Start(true);
        for (int k = 0; k < 6; ++k) {
            h.Advance();
            r.ProcessValueTick();
            if (r.prePending && h.RingsFull())
                r.prePending = false;
        }
        ASSERT_TRUE(r.Recording());
        r.Stop();
        EXPECT_FALSE(r.Recording());
        EXPECT_EQ(r.RecordCount, 0);
        EXPECT_TRUE(h.handedOver.empty());
        EXPECT_EQ(h.aborted, 1);
        EXPECT_EQ(fs::exists(d.file("rec.dat")) || fs::exists(d.file("rec.i32")), !c.deleteIncomplete);
        if (*c.kept) {
            EXPECT_TRUE(fs::exists(d.file(c.kept)));
        }
        if (c.dataBytes) {
            const std::vector<double> data = DoubleData(d.file("rec.dat"));
            ASSERT_EQ(data.size(), 8u);
            EXPECT_EQ(data[6], 5.0);
        }
    }
}

} // namespace
