// The record files: names, the three layouts byte for byte and through the
// independent reader, number texts, and what happens to a record that cannot
// be written completely.
#include "RecordHostSupport.h"

#include "CommandOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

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

// ---- text records byte for byte ----

namespace {

// A fixed sequence of raw bit patterns (every class of number: denormals,
// infinities, NaNs, both signs) for the text layout's reference input.
struct BitsT {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint64_t Next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    }
};

template <class V, class Bits> V FromBits(Bits bits) {
    V v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string TextReferencePath(const char* name) {
    return std::string(PX_TEST_DATA_DIR) + "/" + name;
}

// Values where the four or three decimals round up into the next power of
// ten, halfway cases, the ends of each type's range and the specials.
const double kEdgeValues[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              9.99995,
                              9.99994999,
                              9.9995,
                              99999.5,
                              1.00005,
                              1.23445,
                              2.5e-5,
                              0.5,
                              1e-7,
                              1e7,
                              123456789.0,
                              1e22,
                              1e-300,
                              4.9e-324,
                              2.2250738585072014e-308,
                              1.7976931348623157e308,
                              1.401298464324817e-45,
                              1.1754943508222875e-38,
                              3.4028234663852886e38,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN()};

TEST(RecordFileTest, TextRowsAreTheBytesOfTheReferenceRecord) {
    TempDirT dir("tabrin-text");
    const std::string name = dir.file("rows.txt");
    TabrinRecordFileT file;
    ASSERT_EQ(file.Open(TabrinRecord::HeaderText, UnicodeString(name), UnicodeString(name),
                        "ID=200\r\nDataType=Text\r\n"),
              0);
    BitsT bits;
    std::vector<float> floats;
    std::vector<double> doubles;
    for (double v : kEdgeValues) {
        floats.push_back(static_cast<float>(v));
        doubles.push_back(v);
    }
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t b = bits.Next();
        floats.push_back(FromBits<float>(static_cast<std::uint32_t>(b >> 32)));
        doubles.push_back(FromBits<double>(b));
        // Samples as a signal gives them: moderate sizes of either sign.
        floats.push_back(
            static_cast<float>(static_cast<double>(static_cast<std::int32_t>(b)) * 1e-9));
        doubles.push_back(static_cast<double>(static_cast<std::int32_t>(b >> 16)) * 1e-6);
    }
    // Rows of three and of four channels, each separator, both precisions,
    // and one value per row; beside them the same rows as the C library
    // gives them.
    std::string expected = "\xEF\xBB\xBFID=200\r\nDataType=Text\r\n";
    auto rows = [&](const auto* values, int count, int channels, int decimals, char separator) {
        for (int i = 0; i < count * channels; ++i) {
            char text[48];
            std::snprintf(text, sizeof text, "%+.*e", decimals, static_cast<double>(values[i]));
            if (char* point = std::strchr(text, '.'))
                *point = separator;
            expected += text;
            expected += (i + 1) % channels == 0 ? "\r\n" : "\t";
        }
    };
    const int f3 = static_cast<int>(floats.size() / 3), f4 = static_cast<int>(floats.size() / 4);
    const int d4 = static_cast<int>(doubles.size() / 4), d3 = static_cast<int>(doubles.size() / 3);
    file.WriteFloatRows(floats.data(), f3, 3, '.');
    rows(floats.data(), f3, 3, 4, '.');
    file.WriteFloatRows(floats.data(), f4, 4, ',');
    rows(floats.data(), f4, 4, 4, ',');
    file.WriteDoubleRows(doubles.data(), d4, 4, 4, '.');
    rows(doubles.data(), d4, 4, 4, '.');
    file.WriteDoubleRows(doubles.data(), d3, 3, 3, ',');
    rows(doubles.data(), d3, 3, 3, ',');
    file.WriteDoubleRows(doubles.data(), 40, 1, 3, '.');
    rows(doubles.data(), 40, 1, 3, '.');
    ASSERT_TRUE(file.Close());
    const std::string written = FileBytes(name);
    EXPECT_TRUE(written == expected);
    const std::string reference = FileBytes(TextReferencePath("text_rows_reference.txt"));
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(written.size(), reference.size());
    EXPECT_TRUE(written == reference);
}

// Number texts as the C library gives them, where rounding is closest:
// decimal halves (as parsed, so a hair either side of the half), values at
// powers of ten, random bit patterns of both types and signal-sized floats.
TEST(RecordFileTest, NumberTextsAreThoseOfTheCLibrary) {
    BitsT bits;
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t b = bits.Next();
        const int exponent = static_cast<int>(b % 81) - 40;
        char text[64];
        // d.dddd5 and d.ddd5 times a power of ten.
        std::snprintf(text, sizeof text, "%u.%04u5e%d", static_cast<unsigned>(1 + (b >> 8) % 9),
                      static_cast<unsigned>((b >> 16) % 10000), exponent);
        values.push_back(std::strtod(text, nullptr));
        values.push_back(static_cast<float>(values.back()));
        std::snprintf(text, sizeof text, "%u.%03u5e%d", static_cast<unsigned>(1 + (b >> 8) % 9),
                      static_cast<unsigned>((b >> 16) % 1000), exponent);
        values.push_back(std::strtod(text, nullptr));
        values.push_back(static_cast<float>(values.back()));
        values.push_back(std::pow(10.0, exponent) * (1.0 - 1e-16 * static_cast<double>(b % 5)));
        values.push_back(FromBits<double>(b));
        values.push_back(FromBits<float>(static_cast<std::uint32_t>(b >> 32)));
        values.push_back(static_cast<float>(static_cast<std::int32_t>(b) * 1e-9));
    }
    for (double v : kEdgeValues)
        values.push_back(v);
    int wrong = 0;
    for (double v : values)
        for (int decimals : {3, 4}) {
            char expected[48];
            std::snprintf(expected, sizeof expected, "%+.*e", decimals, v);
            const std::string text = TabrinRecord::FormatValue(v, decimals, '.');
            if (text != expected && ++wrong <= 5)
                ADD_FAILURE() << text << " for " << expected;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(TabrinRecord::FormatValue(-2.5e-7, 4, ','), "-2,5000e-07");
}

TEST(RecordFileTest, ATextSignalsRecordIsTheBytesOfTheReferenceRecord) {
    for (const bool dB : {false, true}) {
        SCOPED_TRACE(dB);
        TempDirT dir("tabrin-text-signals");
        RecordHostT host(dir.path());
        host.channels = 3;
        host.factor = 0.37;
        host.dB = dB;
        TabrinRecorderT rec(host);
        rec.settings.format = TabrinRecord::HeaderText;
        rec.decimalSeparator = ',';
        StartSignalsAlways(rec, 2.0, 64.0);
        BitsT bits;
        // Four frames of 32 samples complete the record of 128 rows.
        for (long long k = 0; k < 4; ++k) {
            host.SetFrame(k, 32, 1);
            for (std::vector<float>& frame : host.frames)
                for (float& v : frame)
                    v = static_cast<float>(static_cast<std::int32_t>(bits.Next() >> 32)) * 1e-7f;
            rec.ProcessSignalTick();
        }
        ASSERT_EQ(host.handedOver.size(), 1u);
        const std::string reference = FileBytes(
            TextReferencePath(dB ? "text_signals_db_reference.txt" : "text_signals_reference.txt"));
        ASSERT_FALSE(reference.empty());
        EXPECT_TRUE(FileBytes(host.handedOver[0]) == reference);
    }
}

} // namespace
