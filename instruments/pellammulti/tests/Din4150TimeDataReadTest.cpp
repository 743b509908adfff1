// Reading the event files back: the start header, the min/max envelope of
// ranges inside, across and beyond what is held, the event spectrum, and
// bad files. The files are written here by the test's own formatting, so
// the envelope is checked against min/max computed from the lines.
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Din4150Rig.h"
#include "FifoDeadline.h"
#include "Grids.h"
#include "NonRegularFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Own names: test files are compiled several to a unit.
namespace din4150_time_data_read {

struct UserSettingsKeeperT {
    TFormatSettings saved = UserFormatSettings();
    ~UserSettingsKeeperT() { SetUserFormatSettings(saved); }
};

TFormatSettings Settings(const char* date, const char* time, char16_t separator) {
    TFormatSettings fs = TFormatSettings::English();
    fs.ShortDateFormat = date;
    fs.LongTimeFormat = time;
    fs.DateSeparator = separator;
    return fs;
}

std::string Number(const char* format, double v, bool comma) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    std::string s = buffer;
    if (comma)
        std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// A time-data file as the window writes it.
struct TimeFileT {
    double rate = 1000;
    double start = 100.0;
    int lines = 2000;
    bool bom = true;
    bool comma = false;
    std::string rateLine; // default: the German rate text
    std::string header;   // default: a German-style start header at `start`
    std::function<double(int, int)> value = [](int axis, int i) {
        return (axis + 1) * std::sin(0.37 * i + axis) + 0.01 * (i % 7);
    };

    // The value of line i, axis a, as the file holds it.
    float Held(int a, int i) const {
        return std::strtof(Number("%+.4e", value(a, i), false).c_str(), nullptr);
    }
    std::string Bytes() const {
        std::string out = bom ? "\xEF\xBB\xBF" : "";
        out +=
            (rateLine.empty() ? "Abtastrate = " + Number("%f", rate, comma) + " Werte pro Sekunde"
                              : rateLine) +
            "\r\n\r\n";
        out += (header.empty() ? "Start-Zeitpunkt der Daten: 19.12.2026 10:15:30 (" +
                                     Number("%f", start, comma) + " s nach dem Messbeginn)"
                               : header) +
               "\r\n";
        out += "\r\nZeit (s)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z (mm/s)\r\n";
        for (int i = 0; i < lines; ++i) {
            out += Number("%+.7e", start + i / rate, comma);
            for (int a = 0; a < 3; ++a)
                out += "\t" + Number("%+.4e", value(a, i), comma);
            out += "\r\n";
        }
        return out;
    }
};

// The window with German date settings, a temporary folder and a spectrum
// held (the time charts are served only then).
struct ReadFixture {
    ReadFixture() : rig(din4150_rig::Options(132)) {
        SetUserFormatSettings(Settings("dd.MM.yyyy", "hh:mm:ss", u'.'));
        form = rig.form;
    }
    UnicodeString Write(const std::string& name, const TimeFileT& file) const {
        dir.write(name, file.Bytes());
        return dir.ufile(name);
    }
    void HoldSpectrum() {
        dir.write("Event_1_fft.dat", "\xEF\xBB\xBF"
                                     "Abtastrate = 1000.000000 Werte pro Sekunde\r\n\r\n\r\n"
                                     "+1.0000000e+00\t+1.0000e+00\t+2.0000e+00\t+3.0000e+00\r\n");
        ASSERT_EQ(form->LoadEventSpectrum(dir.ufile("Event_1_fft.dat")), 0);
    }
    // Every pair of the envelope: one time twice, the time of a line, and
    // per axis the minimum and maximum of the block from that line on, in
    // the order they occur.
    void ExpectEnvelopeOf(const TimeFileT& file, int stride = 1) const {
        const int block = std::max(1, static_cast<int>(file.rate * 0.012));
        ASSERT_EQ(form->envelope_block, block);
        ASSERT_EQ(form->envelope_count % 2, 0);
        for (int k = 0; k + 1 < form->envelope_count; k += 2) {
            const double t = form->envelope_times[k];
            ASSERT_EQ(t, form->envelope_times[k + 1]) << k;
            // Blocks never overlap.
            if (k > 0) {
                ASSERT_GE(t - form->envelope_times[k - 1] + 1e-9, block / file.rate) << k;
            }
            if ((k / 2) % stride != 0)
                continue;
            const int i0 = static_cast<int>(std::lround((t - file.start) * file.rate));
            ASSERT_NEAR(t, file.start + i0 / file.rate, 1e-9);
            ASSERT_LE(i0 + block, file.lines);
            for (int a = 0; a < 3; ++a) {
                int lo = i0, hi = i0;
                for (int i = i0; i < i0 + block; ++i) {
                    if (file.Held(a, i) < file.Held(a, lo))
                        lo = i;
                    if (file.Held(a, i) > file.Held(a, hi))
                        hi = i;
                }
                const float first = file.Held(a, std::min(lo, hi));
                const float second = file.Held(a, std::max(lo, hi));
                ASSERT_EQ(form->axis_channels[a]->eventTimeValues[k], first) << k << " axis " << a;
                ASSERT_EQ(form->axis_channels[a]->eventTimeValues[k + 1], second) << k;
            }
        }
    }
    double First() const { return form->envelope_times[0]; }
    double Last() const { return form->envelope_times[form->envelope_count - 1]; }

    UserSettingsKeeperT keep;
    TempDirT dir{"din4150read"};
    din4150_rig::Rig rig;
    TForm_Pellam4150* form = nullptr;
};

std::map<std::string, std::string> Listing(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                files[e->d_name] = ReadFileBytes(folder + "/" + e->d_name);
        closedir(d);
    }
    return files;
}

TEST(Din4150TimeDataHeader, StartHeadersInTheirDateAndTimeFormats) {
    struct Case {
        const char* name;
        TFormatSettings settings;
        const char* stamp; // date and time as the header holds them
        int hour, minute, second;
    };
    const Case cases[] = {
        {"24-hour", Settings("dd.MM.yyyy", "hh:mm:ss", u'.'), "19.12.2026 10:15:30", 10, 15, 30},
        {"12-hour, 8 characters", Settings("M/d/yyyy", "h:mm:ss AMPM", u'/'),
         "12/19/2026 10:15:30 PM", 22, 15, 30},
        {"12-hour, 7 characters", Settings("M/d/yyyy", "h:mm:ss AMPM", u'/'),
         "12/19/2026 9:05:00 AM", 9, 5, 0},
        // Another candidate format than the user's is found and read.
        {"other format", Settings("dd.MM.yyyy", "hh:mm:ss", u'.'), "19/12/2026 10:15:30", 10, 15,
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFixture f;
        SetUserFormatSettings(c.settings);
        TimeFileT file;
        file.start = 1234.5;
        file.header = std::string("Start-Zeitpunkt der Daten: ") + c.stamp +
                      " (1234.500000 s nach dem Messbeginn)";
        const UnicodeString path = f.Write("Event_1.dat", file);
        const TDateTime stamp =
            EncodeDate(2026, 12, 19) + EncodeTime(c.hour, c.minute, c.second, 0);
        double seconds = -1;
        ASSERT_EQ(TForm_Pellam4150::ReadTimeDataFile(path, stamp, &seconds), 0);
        EXPECT_DOUBLE_EQ(seconds, 1234.5);
        ASSERT_EQ(TForm_Pellam4150::ReadTimeDataFile(path, stamp + 1.0 / 24, &seconds), 0);
        EXPECT_NEAR(seconds, 1234.5 + 3600, 1e-6);
        // The loader takes the measurement start from the same header.
        ASSERT_EQ(f.form->LoadTimeData(path, 0, 1e6f, true), 0);
        EXPECT_NEAR(static_cast<double>(f.form->time_data_zero),
                    static_cast<double>(stamp) - 1234.5 / 86400, 1e-9);
        EXPECT_EQ(UserFormatSettings().ShortDateFormat, c.settings.ShortDateFormat);
        EXPECT_EQ(UserFormatSettings().LongTimeFormat, c.settings.LongTimeFormat);
    }
}

TEST(Din4150TimeDataEnvelope, AFileReadsTheSameWithAndWithoutByteOrderMarkOrDecimalComma) {
    ReadFixture f;
    TimeFileT plain;
    plain.bom = false;
    ASSERT_EQ(f.form->LoadTimeData(f.Write("Event_1.dat", plain), 0, 1e6f, true), 0);
    const std::vector<double> times(f.form->envelope_times.get(),
                                    f.form->envelope_times.get() + f.form->envelope_count);
    const std::vector<float> x(f.form->axis_channels[0]->eventTimeValues,
                               f.form->axis_channels[0]->eventTimeValues + f.form->envelope_count);
    f.ExpectEnvelopeOf(plain);
    TimeFileT other;
    other.comma = true;
    ASSERT_EQ(f.form->LoadTimeData(f.Write("Event_2.dat", other), 0, 1e6f, true), 0);
    EXPECT_EQ(std::vector<double>(f.form->envelope_times.get(),
                                  f.form->envelope_times.get() + f.form->envelope_count),
              times);
    EXPECT_EQ(
        std::vector<float>(f.form->axis_channels[0]->eventTimeValues,
                           f.form->axis_channels[0]->eventTimeValues + f.form->envelope_count),
        x);
    double a = 0, b = 0;
    EXPECT_EQ(TForm_Pellam4150::ReadTimeDataFile(f.dir.ufile("Event_1.dat"), 1.0, &a), 0);
    EXPECT_EQ(TForm_Pellam4150::ReadTimeDataFile(f.dir.ufile("Event_2.dat"), 1.0, &b), 0);
    EXPECT_EQ(a, b);
}

TEST(Din4150TimeDataEnvelope, FreshLoadsOfTheWholeFileAndOfARangeInside) {
    struct Case {
        double rate;
        float from, to;
    };
    // 1000 lines/s: blocks of 12 lines; 100 lines/s: blocks of one line.
    for (const Case c : {Case{1000, 0, 1e6f}, Case{1000, 100.5f, 101.25f}, Case{100, 0, 1e6f},
                         Case{100, 105.0f, 110.0f}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.from << ".." << c.to);
        ReadFixture f;
        TimeFileT file;
        file.rate = c.rate;
        ASSERT_EQ(f.form->LoadTimeData(f.Write("Event_1.dat", file), c.from, c.to, true), 0);
        EXPECT_FLOAT_EQ(f.form->time_data_rate, static_cast<float>(c.rate));
        EXPECT_DOUBLE_EQ(f.form->time_data_start, 100.0);
        EXPECT_FLOAT_EQ(f.form->time_data_end,
                        static_cast<float>(100.0 + (file.lines - 1) / c.rate));
        f.ExpectEnvelopeOf(file);
        const int block = std::max(1, static_cast<int>(c.rate * 0.012));
        const double from = std::max(100.0, static_cast<double>(c.from));
        const double to = std::min(static_cast<double>(f.form->time_data_end), double(c.to));
        // The first line at or before `from`, whole blocks up to `to`.
        const int first = static_cast<int>(std::floor((from - 100.0) * c.rate + 1e-9));
        const int last = static_cast<int>(std::floor((to - 100.0) * c.rate + 1e-9));
        EXPECT_NEAR(f.First(), 100.0 + first / c.rate, 1e-9);
        EXPECT_EQ(f.form->envelope_count, 2 * ((last - first + 1) / block));
        EXPECT_FLOAT_EQ(f.form->loaded_from, static_cast<float>(f.First()));
        EXPECT_FLOAT_EQ(f.form->loaded_to, static_cast<float>(f.Last()));
        if (block == 1) {
            EXPECT_EQ(f.form->axis_channels[1]->eventTimeValues[0],
                      f.form->axis_channels[1]->eventTimeValues[1]);
        }
    }
}

TEST(Din4150TimeDataEnvelope, APairHoldsMaximumAndMinimumInTheOrderTheyOccur) {
    ReadFixture f;
    TimeFileT file;
    file.lines = 24;
    // Block 1 falls (maximum first), block 2 rises.
    file.value = [](int, int i) { return i < 12 ? 5.0 - i : static_cast<double>(i); };
    ASSERT_EQ(f.form->LoadTimeData(f.Write("Event_1.dat", file), 0, 1e6f, true), 0);
    ASSERT_EQ(f.form->envelope_count, 4);
    const float* x = f.form->axis_channels[0]->eventTimeValues;
    EXPECT_EQ(x[0], 5.0f);
    EXPECT_EQ(x[1], -6.0f);
    EXPECT_EQ(x[2], 12.0f);
    EXPECT_EQ(x[3], 23.0f);
}

TEST(Din4150TimeDataRequest, RangesInsideAcrossAndBeyondTheHeldRange) {
    ReadFixture f;
    TimeFileT file;
    file.lines = 20000; // 100 s .. 119.999 s
    const UnicodeString path = f.Write("Event_1.dat", file);
    f.form->shown_time_data_file = path;
    ASSERT_EQ(f.form->LoadTimeData(path, 110.0f, 115.0f, true), 0);
    // No spectrum held yet: nothing is served.
    EXPECT_EQ(f.form->RequestTimeRange(105.0 / 86400, 118.0 / 86400), 1);
    f.HoldSpectrum();
    const int held = f.form->envelope_count;
    const double first = f.First(), last = f.Last();

    // Inside: nothing read.
    EXPECT_EQ(f.form->RequestTimeRange(111.0 / 86400, 114.0 / 86400), 0);
    EXPECT_EQ(f.form->envelope_count, held);

    // Later data only.
    EXPECT_EQ(f.form->RequestTimeRange(112.0 / 86400, 117.0 / 86400), 0);
    EXPECT_GT(f.form->envelope_count, held);
    EXPECT_EQ(f.First(), first);
    EXPECT_NEAR(f.Last(), 117.0, 0.025);
    EXPECT_LE(f.Last(), 117.0);
    f.ExpectEnvelopeOf(file);

    // Earlier data only.
    EXPECT_EQ(f.form->RequestTimeRange(105.0 / 86400, 113.0 / 86400), 0);
    EXPECT_LE(f.First(), 105.0);
    EXPECT_GT(f.First(), 105.0 - 0.002);
    EXPECT_EQ(f.form->envelope_times[f.form->envelope_count - 1], f.Last());
    f.ExpectEnvelopeOf(file);
    EXPECT_LT(f.First(), first);
    (void)last;

    // Zooming out over both ends and beyond the data: cut at the data.
    EXPECT_EQ(f.form->RequestTimeRange(90.0 / 86400, 200.0 / 86400), 0);
    EXPECT_DOUBLE_EQ(f.First(), 100.0);
    EXPECT_GT(f.Last(), 119.97);
    f.ExpectEnvelopeOf(file);
    const int all = f.form->envelope_count;
    EXPECT_EQ(f.form->RequestTimeRange(0, 300.0 / 86400), 0);
    EXPECT_EQ(f.form->envelope_count, all);
    // One day or more after the start is never served.
    EXPECT_EQ(f.form->RequestTimeRange(1.0, 1.5), 1);
}

TEST(Din4150TimeDataRequest, AnExtensionAtTheDataStartEndsThoughThePrintedTimeIsLater) {
    ReadFixture f;
    TimeFileT file;
    file.lines = 3000;
    file.start = 100.0004; // the header says 100.000400, the lines a little more
    file.header = "Start-Zeitpunkt der Daten: 19.12.2026 10:15:30 (100.000000 s nach dem "
                  "Messbeginn)";
    const UnicodeString path = f.Write("Event_1.dat", file);
    f.form->shown_time_data_file = path;
    ASSERT_EQ(f.form->LoadTimeData(path, 101.0f, 102.0f, true), 0);
    f.HoldSpectrum();
    EXPECT_EQ(f.form->LoadTimeData(path, 100.0f, 101.0f, false), 0);
    EXPECT_DOUBLE_EQ(f.First(), 100.0);
}

TEST(Din4150TimeDataEnvelope, AMaximumLateInALongRunMovesToTheMatchingLine) {
    ReadFixture f;
    TimeFileT file;
    file.start = 99950.0;
    file.lines = 4000; // up to 99953.999 s
    file.value = [](int axis, int i) {
        return axis == 0 && i == 2500 ? -7.5 : 0.1 * std::sin(0.1 * i);
    };
    Pellam4150Channel* x = f.form->axis_channels[0];
    Pellam4150Channel* y = f.form->axis_channels[1];
    x->eventMaxValue = 7.5;
    x->eventMaxSign = "-";
    x->eventMaxTime = 99952.3; // the line is at 99952.5
    y->eventMaxValue = 9.0;    // no such value
    y->eventMaxTime = 99952.0;
    ASSERT_EQ(f.form->LoadTimeData(f.Write("Event_1.dat", file), 0, 1e6f, true), 0);
    EXPECT_DOUBLE_EQ(x->eventMaxTime, 99950.0 + 2500 / 1000.0);
    EXPECT_DOUBLE_EQ(y->eventMaxTime, 99952.0);
}

TEST(Din4150TimeDataBadFiles, EachReaderAnswersFourOrFiveAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(TimeFileT&)> change;
        std::string bytes; // in place of the file when not empty
        int read;          // ReadTimeDataFile
        int load;          // LoadTimeData, fresh
    };
    const std::string longLine(150, 'x');
    const Case cases[] = {
        {"no rate line", [](TimeFileT& t) { t.rateLine = "Messung"; }, "", 5, 5},
        {"rate 0",
         [](TimeFileT& t) {
             t.rate = 0;
             t.rateLine = "Abtastrate = 0.000000 Werte";
         },
         "", 5, 5},
        {"rate above 96000", [](TimeFileT& t) { t.rateLine = "Abtastrate = 200000.0 Werte"; }, "",
         0, 5},
        {"start line with another label",
         [](TimeFileT& t) { t.header = "Startzeit: 19.12.2026 10:15:30 (100.0 s)"; }, "", 5, 5},
        {"date that no format reads",
         [](TimeFileT& t) {
             t.header = "Start-Zeitpunkt der Daten: 45.77.2026 10:15:30 (100.0 s)";
         },
         "", 5, 5},
        {"header without seconds",
         [](TimeFileT& t) { t.header = "Start-Zeitpunkt der Daten: 19.12.2026"; }, "", 5, 5},
        {"line longer than the buffer", [&](TimeFileT& t) { t.header = longLine; }, "", 5, 5},
        {"no data lines", [](TimeFileT& t) { t.lines = 0; }, "", 0, 5},
        {"empty file", nullptr, "\xEF\xBB\xBF", 5, 5},
        {"data before the header", nullptr,
         "Abtastrate = 1000.0 Werte\r\n+1.0000000e+02\t+1.0000e+00\t+1.0000e+00\t+1.0000e+00\r\n"
         "Start-Zeitpunkt der Daten: 19.12.2026 10:15:30 (100.0 s)\r\n",
         5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFixture f;
        TimeFileT file;
        if (c.change)
            c.change(file);
        f.dir.write("Event_1.dat", c.bytes.empty() ? file.Bytes() : c.bytes);
        const auto before = Listing(f.dir.path());
        double seconds = -1;
        EXPECT_EQ(TForm_Pellam4150::ReadTimeDataFile(f.dir.ufile("Event_1.dat"), 1.0, &seconds),
                  c.read);
        EXPECT_EQ(f.form->LoadTimeData(f.dir.ufile("Event_1.dat"), 0, 1e6f, true), c.load);
        EXPECT_EQ(f.form->envelope_count, 0);
        EXPECT_EQ(f.form->LoadEventSpectrum(f.dir.ufile("Event_1.dat")) == 4, false);
        EXPECT_EQ(Listing(f.dir.path()), before);
    }
    ReadFixture f;
    // A fresh load that fails after a good one leaves no envelope.
    TimeFileT good;
    ASSERT_EQ(f.form->LoadTimeData(f.Write("Event_2.dat", good), 0, 1e6f, true), 0);
    ASSERT_GT(f.form->envelope_count, 0);
    TimeFileT cut; // its only line is at 0 s, so it has no end time
    cut.start = 0;
    cut.lines = 1;
    EXPECT_EQ(f.form->LoadTimeData(f.Write("Event_3.dat", cut), 0, 1e6f, true), 5);
    EXPECT_EQ(f.form->envelope_count, 0);
    double seconds = -1;
    EXPECT_EQ(TForm_Pellam4150::ReadTimeDataFile(f.dir.ufile("Event_9.dat"), 1.0, &seconds), 4);
    EXPECT_EQ(seconds, -1);
    EXPECT_EQ(f.form->LoadTimeData(f.dir.ufile("Event_9.dat"), 0, 1, true), 4);
    EXPECT_EQ(f.form->LoadEventSpectrum(f.dir.ufile("Event_9_fft.dat")), 4);
    EXPECT_EQ(Listing(f.dir.path()).size(), 2u);
}

TEST(Din4150TimeDataBadFiles, AFailedExtensionKeepsTheEnvelopeHeld) {
    ReadFixture f;
    TimeFileT file;
    file.lines = 10000;
    const UnicodeString path = f.Write("Event_1.dat", file);
    f.form->shown_time_data_file = path;
    ASSERT_EQ(f.form->LoadTimeData(path, 105.0f, 107.0f, true), 0);
    f.HoldSpectrum();
    const int held = f.form->envelope_count;
    const double first = f.First(), last = f.Last();
    const float from = f.form->loaded_from, to = f.form->loaded_to;
    // Two lines before the held range run together into one too long.
    std::string bytes = f.dir.read("Event_1.dat");
    const std::size_t at = bytes.find(Number("%+.7e", 103.0, false));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 50] = 'x';
    bytes[at + 51] = 'x';
    f.dir.write("Event_1.dat", bytes);
    EXPECT_EQ(f.form->LoadTimeData(path, 102.0f, 105.0f, false), 5);
    EXPECT_EQ(f.form->envelope_count, held);
    EXPECT_EQ(f.First(), first);
    EXPECT_EQ(f.Last(), last);
    EXPECT_EQ(f.form->loaded_from, from);
    EXPECT_EQ(f.form->loaded_to, to);
    EXPECT_EQ(f.dir.read("Event_1.dat"), bytes);
}

TEST(Din4150TimeDataSpectrum, LinesAfterTheRateLineUpToTheBuffer) {
    ReadFixture f;
    const std::string rate =
        "Abtastrate = 8000,000000 Werte pro Sekunde\r\n\r\n\r\nbei Frequenz\r\n";
    const std::string before = "+9.0000000e+00\t+9.0000e+00\t+9.0000e+00\t+9.0000e+00\r\n";
    std::string text = "\xEF\xBB\xBF" + before + rate;
    for (int i = 0; i < 5; ++i)
        text += Number("%+.7e", 1.0 + 0.25 * i, true) + "\t" + Number("%+.4e", i, true) + "\t" +
                Number("%+.4e", 2 * i, true) + "\t" + Number("%+.4e", -i, true) + "\r\n";
    f.dir.write("Event_1_fft.dat", text);
    ASSERT_EQ(f.form->LoadEventSpectrum(f.dir.ufile("Event_1_fft.dat")), 0);
    EXPECT_FLOAT_EQ(f.form->spectrum_rate, 8000.0f);
    EXPECT_EQ(f.form->spectrum_count, 4);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(f.form->spectrum_freqs[i], 1.0f + 0.25f * i);
        EXPECT_FLOAT_EQ(f.form->axis_channels[1]->eventSpectrum[i], 2.0f * i);
        EXPECT_FLOAT_EQ(f.form->axis_channels[2]->eventSpectrum[i], -1.0f * i);
    }
    // A missing file leaves the buffers as they were.
    EXPECT_EQ(f.form->LoadEventSpectrum(f.dir.ufile("Event_2_fft.dat")), 4);
    EXPECT_EQ(f.form->spectrum_count, 4);

    // More lines than the buffers hold: read up to them.
    std::string many = "Abtastrate = 8000.0 Werte\r\n";
    for (int i = 0; i < TForm_Pellam4150::SpectrumCapacity + 10; ++i)
        many += Number("%+.7e", 0.25 * i, false) + "\t+1.0000e+00\t+2.0000e+00\t+3.0000e+00\r\n";
    f.dir.write("Event_3_fft.dat", many);
    EXPECT_EQ(f.form->LoadEventSpectrum(f.dir.ufile("Event_3_fft.dat")), 0);
    EXPECT_EQ(f.form->spectrum_count, TForm_Pellam4150::SpectrumCapacity - 1);
    EXPECT_FLOAT_EQ(f.form->spectrum_freqs[TForm_Pellam4150::SpectrumCapacity - 1],
                    0.25f * (TForm_Pellam4150::SpectrumCapacity - 1));

    // Only the header: nothing to read.
    f.dir.write("Event_4_fft.dat", rate);
    EXPECT_EQ(f.form->LoadEventSpectrum(f.dir.ufile("Event_4_fft.dat")), 0);
    EXPECT_EQ(f.form->spectrum_count, 0);
}

TEST(Din4150TimeDataRequest, AnExtensionGathersAtMostItsShareOnEachSide) {
    ReadFixture f;
    TimeFileT file;
    file.rate = 100; // blocks of one line: two points per line
    file.lines = 110000;
    file.value = [](int axis, int i) { return axis + 0.001 * (i % 1000); };
    const UnicodeString path = f.Write("Event_1.dat", file);
    f.form->shown_time_data_file = path;
    const float end = static_cast<float>(100.0 + (file.lines - 1) / file.rate);
    ASSERT_EQ(f.form->LoadTimeData(path, end - 10.0f, end, true), 0);
    f.HoldSpectrum();
    const int held = f.form->envelope_count;
    const double first = f.First();
    EXPECT_EQ(f.form->RequestTimeRange(0, end / 86400.0), 0);
    // 109,000 lines lie before the held range; 100,000 of them fit.
    EXPECT_EQ(f.form->envelope_count, held + TForm_Pellam4150::EnvelopeExtensionCapacity);
    EXPECT_DOUBLE_EQ(f.form->envelope_times[0], 100.0);
    EXPECT_EQ(f.form->envelope_times[TForm_Pellam4150::EnvelopeExtensionCapacity], first);
    f.ExpectEnvelopeOf(file, 101);
}

// A storage folder read back: each event that names a time-data file takes
// its time since the start from that file's header and the event's date;
// a late event's axis maxima are looked for half a second after its start;
// the overall result's wall clock starts at its date and its events share it.
TEST(Din4150TimeDataStorage, ALoadedStoreTakesEachEventsTimeSinceTheStartFromItsFile) {
    UserSettingsKeeperT keep;
    ReadFixture f;
    TForm_Pellam4150* w = f.form;
    w->storageFolder = f.dir.upath() + "/";
    MeasurementModeT* mode = w->FindModeNode(MeasurementModeT(71).GetShortName());
    ASSERT_NE(mode, nullptr);
    // The instant of the files' headers: 19.12.2026 10:15:30.
    const double header = EncodeDate(2026, 12, 19) + EncodeTime(10, 15, 30, 0);
    ResultT overall;
    overall.mode = mode;
    overall.time = TDateTime(header - 100.0 / 86400);
    overall.duration = 200000;
    ASSERT_EQ(w->AddToStorage(overall), 0);
    struct Event {
        const char* file;
        double fileStart;
        double afterHeader;
        double storedSeconds;
        double expectedSeconds;
    };
    const Event events[] = {
        {"Event_1.dat", 100.0, 30.0, 7.0, 130.0},
        {"Event_2.dat", 99950.0, 0.0, 8.0, 99950.0},
        {"", 0.0, 60.0, 9.0, 9.0},
    };
    for (const Event& e : events) {
        ResultT r;
        r.eventNumber = 1;
        r.time = TDateTime(header + e.afterHeader / 86400);
        r.timeSinceStart = e.storedSeconds;
        r.duration = 1;
        for (int a = 0; a < 3; ++a)
            r.timeOfMax[a] = e.storedSeconds + a;
        if (*e.file) {
            TimeFileT file;
            file.start = e.fileStart;
            file.lines = 10;
            r.timeDataFile = f.Write(e.file, file);
        }
        ASSERT_EQ(w->AddToStorage(r), 0);
    }
    UnicodeString path = f.dir.ufile("store");
    ASSERT_EQ(w->ExportStorageCsv(path, 2), 0);
    w->ClearStorage();
    w->storageFolder = f.dir.upath() + "/";
    ASSERT_EQ(w->LoadStorageFile(path), 0);

    ASSERT_EQ(w->measurementStorage.size(), 4u);
    const ResultT& o = *w->measurementStorage[0];
    ASSERT_NE(o.wallClock, nullptr);
    EXPECT_NEAR(static_cast<double>(o.wallClock->sec_to_date_time(SecondsT(0))),
                static_cast<double>(overall.time), 1.0 / 86400);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ResultT& r = *w->measurementStorage[i + 1];
        EXPECT_NEAR(r.timeSinceStart, events[i].expectedSeconds, 1e-3);
        EXPECT_EQ(r.wallClock, o.wallClock);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(r.timeOfMax[a],
                        events[i].expectedSeconds > 99900 ? events[i].expectedSeconds + 0.5
                                                          : events[i].storedSeconds + a,
                        1e-3);
    }
}

TEST(Din4150TimeDataBadFiles, AFifoOrADeviceIsRefusedAtOnce) {
    ReadFixture f;
    for (const NonRegularFileT& n : NonRegularFiles(f.dir, "Event_1.dat")) {
        SCOPED_TRACE(n.what);
        const UnicodeString path(n.path.c_str());
        double seconds = -1;
        EXPECT_EQ(
            AnswerWithin(n.path,
                         [&] { return TForm_Pellam4150::ReadTimeDataFile(path, 1.0, &seconds); }),
            4);
        EXPECT_EQ(seconds, -1);
        EXPECT_EQ(AnswerWithin(n.path, [&] { return f.form->LoadTimeData(path, 0, 1e6f, true); }),
                  4);
        EXPECT_EQ(AnswerWithin(n.path, [&] { return f.form->LoadEventSpectrum(path); }), 4);
    }
}

// ------------------------------------------------------------ torn files

// The data lines of a file cut at byte `cut` that keep their line end: the
// data lines are the last 52-byte lines of the whole file of `size` bytes.
int WholeLines(const TimeFileT& file, std::size_t size, std::size_t cut) {
    const std::size_t data = size - 52 * static_cast<std::size_t>(file.lines);
    return cut < data ? 0 : static_cast<int>((cut - data) / 52);
}

// The time of line i as the file prints it.
float PrintedTime(const TimeFileT& file, int i) {
    return std::strtof(Number("%+.7e", file.start + i / file.rate, false).c_str(), nullptr);
}

// A file cut by a crash while it was written, at every byte of its last two
// lines: a fresh load gives the envelope of the whole lines before the cut
// and the end time of the last of them, whatever event was shown before; a
// scroll beyond the end adds no point of the cut line; with no whole data
// line the file is refused with end time 0. The file stays as it was.
TEST(Din4150TimeDataTorn, AFileCutAtEveryByteOfItsLastTwoLinesGivesTheDataUpToTheCut) {
    for (const int lines : {2, 100}) {
        ReadFixture f;
        f.HoldSpectrum();
        // Blocks of one line: each whole line is one pair of points.
        TimeFileT file;
        file.rate = 100;
        file.lines = lines;
        const std::string bytes = file.Bytes();
        const UnicodeString path = f.dir.ufile("Event_2.dat");
        f.form->shown_time_data_file = path;
        for (std::size_t cut = bytes.size() - 2 * 52; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(testing::Message()
                         << lines << " lines cut at " << cut << " of " << bytes.size());
            const std::string kept = bytes.substr(0, cut);
            f.dir.write("Event_2.dat", kept);
            // What the event shown before left.
            f.form->time_data_end = 900.199f;
            TimeFileT whole = file;
            whole.lines = WholeLines(file, bytes.size(), cut);
            if (whole.lines == 0) {
                // Cut inside the first data line.
                EXPECT_EQ(f.form->LoadTimeData(path, 0, 1e6f, true), 5);
                EXPECT_EQ(f.form->time_data_end, 0.0f);
                EXPECT_EQ(f.form->envelope_count, 0);
            } else {
                // The first line, then scrolled out beyond the end.
                ASSERT_EQ(f.form->LoadTimeData(path, 0, 100.005f, true), 0);
                EXPECT_EQ(f.form->time_data_torn, whole.Bytes().size() != cut);
                EXPECT_EQ(f.form->time_data_end, PrintedTime(file, whole.lines - 1));
                EXPECT_EQ(f.form->envelope_count, 2);
                // The lines up to the end time as it is kept (single
                // precision): the last whole line or the one before it.
                const int taken = static_cast<int>(std::floor(
                                      (f.form->time_data_end - file.start) * file.rate + 1e-9)) +
                                  1;
                ASSERT_GE(taken, whole.lines - 1);
                EXPECT_EQ(f.form->RequestTimeRange(0, 1000.0 / 86400), 0);
                EXPECT_EQ(f.form->envelope_count, 2 * taken);
                f.ExpectEnvelopeOf(whole);
                // All of it at once.
                f.form->time_data_end = 900.199f;
                ASSERT_EQ(f.form->LoadTimeData(path, 0, 1e6f, true), 0);
                EXPECT_EQ(f.form->time_data_end, PrintedTime(file, whole.lines - 1));
                EXPECT_EQ(f.form->envelope_count, 2 * taken);
                f.ExpectEnvelopeOf(whole);
            }
            EXPECT_EQ(f.dir.read("Event_2.dat"), kept);
        }
    }
}

// A crash right at an event's start cuts the start header: its cut seconds
// are no time since the measurement start.
TEST(Din4150TimeDataTorn, AStartHeaderCutAtAnyByteIsNotTaken) {
    ReadFixture f;
    TimeFileT file;
    file.lines = 0;
    const std::string bytes = file.Bytes();
    const std::size_t begin = bytes.find("Start-Zeitpunkt");
    const std::size_t end = bytes.find('\n', begin) + 1;
    ASSERT_NE(begin, std::string::npos);
    const UnicodeString path = f.dir.ufile("Event_1.dat");
    const TDateTime stamp = EncodeDate(2026, 12, 19) + EncodeTime(10, 15, 30, 0);
    for (std::size_t cut = begin; cut <= end; ++cut) {
        SCOPED_TRACE(bytes.substr(begin, cut - begin));
        f.dir.write("Event_1.dat", bytes.substr(0, cut));
        double seconds = -1;
        EXPECT_EQ(TForm_Pellam4150::ReadTimeDataFile(path, stamp, &seconds), 0);
        EXPECT_EQ(seconds, cut == end ? 100.0 : -1.0);
        EXPECT_EQ(f.form->LoadTimeData(path, 0, 1e6f, true), 5);
        EXPECT_EQ(f.form->time_data_end, 0.0f);
    }
}

// The event view shows a cut file up to its last whole line, its time chart
// ending there, not at the end of the event shown before; it says once, by
// name, that the file ended early: not again on scrolling, nor when the same
// event is chosen again.
TEST(Din4150TimeDataTorn, TheEventViewTellsOnceThatTheShownFileEndedEarly) {
    ReadFixture f;
    TForm_Pellam4150* w = f.form;
    MeasurementModeT* mode = w->FindModeNode(MeasurementModeT(71).GetShortName());
    ASSERT_NE(mode, nullptr);
    ResultT overall;
    overall.mode = mode;
    overall.duration = 1000;
    ASSERT_EQ(w->AddToStorage(overall), 0);
    TimeFileT late; // 900 s .. 901.999 s
    late.start = 900;
    TimeFileT cut; // 100 s .. 119.999 s, cut inside its last line
    cut.lines = 20000;
    std::string bytes = cut.Bytes();
    bytes.resize(bytes.size() - 20);
    const UnicodeString paths[2] = {f.Write("Event_1.dat", late), f.dir.ufile("Event_2.dat")};
    f.dir.write("Event_2.dat", bytes);
    const double starts[2] = {late.start, cut.start};
    for (int k = 0; k < 2; ++k) {
        const std::string n = std::to_string(k + 1);
        f.dir.write("Event_" + n + "_fft.dat",
                    "Abtastrate = 1000.000000 Werte pro Sekunde\r\n\r\n\r\n"
                    "+1.0000000e+00\t+1.0000e+00\t+2.0000e+00\t+3.0000e+00\r\n"
                    "+2.0000000e+00\t+1.0000e+00\t+2.0000e+00\t+3.0000e+00\r\n");
        ResultT r;
        r.mode = mode;
        r.eventNumber = k + 1;
        r.duration = 1;
        r.timeDataFile = paths[k];
        for (double& t : r.timeOfMax)
            t = starts[k] + 1.0;
        ASSERT_EQ(w->AddToStorage(r), 0);
    }
    DialogService().Reset();
    w->StringGrid_Storage->SetRow(2);
    w->ShowSelectedEvent();
    ASSERT_EQ(w->shown_time_data_file, paths[0]);
    EXPECT_FLOAT_EQ(w->time_data_end, 901.999f);
    EXPECT_EQ(MessagesShown(), 0);

    w->StringGrid_Storage->SetRow(3);
    w->ShowSelectedEvent();
    ASSERT_EQ(w->shown_time_data_file, paths[1]);
    // Lines 0 .. 19998 are whole.
    const float end = PrintedTime(cut, 19998);
    EXPECT_EQ(w->time_data_end, end);
    EXPECT_NEAR(w->time_chart_constraints.max * 86400, end, 1e-3);
    EXPECT_TRUE(w->analysis_axes[0].time_chart->Visible());
    ASSERT_EQ(MessagesShown(), 1);
    const TDialogQuestion& told = DialogService().Asked().back();
    EXPECT_EQ(told.Caption.ToUtf8(), "Warnung");
    EXPECT_GT(told.Text.Pos(paths[1]), 0) << told.Text;
    EXPECT_GT(told.Text.Pos("endet vorzeitig"), 0) << told.Text;

    EXPECT_EQ(w->RequestTimeRange(90.0 / 86400, 200.0 / 86400), 0);
    EXPECT_LE(w->envelope_times[w->envelope_count - 1], static_cast<double>(end));
    w->ShowSelectedEvent();
    EXPECT_EQ(MessagesShown(), 1);
    EXPECT_EQ(f.dir.read("Event_2.dat"), bytes);
}

} // namespace din4150_time_data_read
