// The wind-turbine window's side of the band data files on the rig: the
// event numbers of a measurement's files, opening, appending, closing and
// deleting a band's time-data file, the spectrum file written from the
// channels and read back into them, the time data handed to the channels,
// and erasing stored results' files inside the storage folder only.
#include "CommandOutput.h"
#include "Grids.h"
#include "TempDir.h"
#include "WindDataFiles.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace wind_files_window {

namespace fs = std::filesystem;

// The temporary folder is declared first, so it exists before the rig and is removed after the
// rig's form is gone. The storage folder inside it is only named here, not created: a test that
// opens files leaves its creation to the window, while a test that needs files there beforehand
// calls create_directories.
struct Fixture {
    TempDirT dir{"wind3834window"};
    wind3834_rig::Rig rig{wind3834_rig::Options(171)};
    TForm_Pellam3834& w = *rig.form;
    std::string folder = dir.path() + "/storage";
    Fixture() {
        w.storageFolder = UnicodeString(folder);
        // Starts as false so that a later true can only come from the window opening a file.
        w.storageHadResults = false;
    }
    std::string In(const std::string& name) const { return folder + "/" + name; }
    // An empty name must stay an empty path. Passing it through In() would give the storage folder
    // itself with a trailing slash.
    void AddResult(const std::string& time, const std::string& fft) {
        auto result = std::make_unique<ResultT>();
        result->timeDataFile = time.empty() ? UnicodeString() : UnicodeString(In(time));
        result->fftDataFile = fft.empty() ? UnicodeString() : UnicodeString(In(fft));
        w.measurementStorage.push_back(std::move(result));
    }
};

std::string Name(const UnicodeString& path) {
    return fs::path(path.ToUtf8()).filename().string();
}

// Channel spectra of band 16 as a measurement leaves them: lineCount + 1
// values each, amplitudes in the engine's unit.
void FillSpectra(TForm_Pellam3834& w, int band, int lines, double df) {
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel::BandT& b = w.AxisChannels[a]->Bands[band];
        // The channel may already hold a spectrum from an earlier fill. delete[] matches the new[]
        // below and does nothing on a null pointer.
        delete[] b.spectrum;
        b.spectrum = new float[static_cast<std::size_t>(lines + 1)];
        // The small offset of 1e-5 pushes the values below zero where the cosine nears -1. At i =
        // 31 axis 0 gets 1e-4 x 0.00086 - 1e-5, about -9.9e-6. Such lines show whether the writer
        // cuts negative amplitudes to 0.
        for (int i = 0; i <= lines; ++i)
            b.spectrum[i] = static_cast<float>((a + 1) * 1e-4 * (1 + std::cos(0.1 * i)) - 1e-5);
        b.spectrumLength = lines + 1;
        b.lineCount = lines;
        b.frequencyResolution = df;
        // The rate and the multiplier below are the values the spectrum test expects again after
        // its round trip through the file.
        b.spectrumRate = 2048;
        b.spectrumMultiplier = 1000.0;
    }
}

TEST(Wind3834FilesWindow, AMeasurementsFilesTakeTheNextNumbersNoKeptFileUses) {
    Fixture f;
    f.w.PrepareTimeFileNames();
    f.w.PrepareSpectrumFileNames();
    // The fixture sets the folder without a trailing slash, and preparing the names leaves one on
    // storageFolder itself. Paths built with In() keep using the fixture's own string, so they do
    // not get a double slash.
    EXPECT_EQ(f.folder + "/", f.w.storageFolder.ToUtf8());
    EXPECT_EQ(f.In("Event_1.dat"), f.w.TimeFileNames[0].ToUtf8());
    EXPECT_EQ(f.In("Event_3.dat"), f.w.TimeFileNames[2].ToUtf8());
    EXPECT_EQ(f.In("Event_2_fft.dat"), f.w.SpectrumFileNames[1].ToUtf8());

    // None of these five files exists on disk. The names in the stored results alone move the next
    // number on to 6.
    for (int i = 1; i <= 5; ++i)
        f.AddResult("Event_" + std::to_string(i) + ".dat", "");
    f.w.PrepareTimeFileNames();
    EXPECT_EQ("Event_6.dat", Name(f.w.TimeFileNames[0]));

    // Results 2 and 3 were erased: result 5 still names Event_5.dat, and a
    // file Event_6_fft.dat of an earlier run lies in the folder.
    f.w.measurementStorage.erase(f.w.measurementStorage.begin() + 1,
                                 f.w.measurementStorage.begin() + 3);
    fs::create_directories(f.folder);
    f.dir.write("storage/Event_6_fft.dat", "kept");
    f.w.PrepareTimeFileNames();
    f.w.PrepareSpectrumFileNames();
    // Number 5 is taken by a result's name and 6 by a file on disk. The file there is a spectrum,
    // yet it blocks the number for the time data too, so the three bands get 7, 8 and 9.
    EXPECT_EQ("Event_7.dat", Name(f.w.TimeFileNames[0]));
    EXPECT_EQ("Event_9.dat", Name(f.w.TimeFileNames[2]));
    // A band's spectrum file carries the same number as its time-data file.
    EXPECT_EQ("Event_7_fft.dat", Name(f.w.SpectrumFileNames[0]));
    // Three numbers are reserved: none of them may be taken.
    f.dir.write("storage/Event_9.dat", "kept");
    f.w.PrepareTimeFileNames();
    // A start at 7, 8 or 9 would each include the taken 9 among its three numbers, so the first
    // free run is 10 to 12.
    EXPECT_EQ("Event_10.dat", Name(f.w.TimeFileNames[0]));

    // No folder: bare names, but no file lands in the working folder.
    f.w.storageFolder = UnicodeString();
    f.w.measurementStorage.clear();
    f.w.PrepareTimeFileNames();
    f.w.PrepareSpectrumFileNames();
    EXPECT_EQ("Event_1.dat", f.w.TimeFileNames[0].ToUtf8());
    EXPECT_EQ("Event_3_fft.dat", f.w.SpectrumFileNames[2].ToUtf8());
    // With the temporary folder as working folder, a file opened by its bare name would land
    // exactly where the two checks below look for it.
    const ScopedCurrentDirT here(f.dir.path());
    EXPECT_EQ(-102, f.w.OpenBandTimeFile(f.w.TimeFileNames[0], 14));
    // Without spectra the write would return 0 and make no file anyway, as for band 15 in a later
    // test. Filling band 14 first makes the missing folder the reason that nothing is written.
    FillSpectra(f.w, 0, 10, 1.0);
    // The two kinds of file differ here: the time data report -102, while the spectrum write
    // returns 0 although no file is made.
    EXPECT_EQ(0, f.w.WriteBandSpectrumFile(f.w.SpectrumFileNames[0], 14));
    EXPECT_FALSE(fs::exists(f.dir.file("Event_1.dat")));
    EXPECT_FALSE(fs::exists(f.dir.file("Event_1_fft.dat")));
}

TEST(Wind3834FilesWindow, ABandsTimeFileIsOpenedOnceAppendedAndClosedAtItsRecordedLength) {
    Fixture f;
    f.w.startTime = static_cast<double>(EncodeDateTime(2026, 5, 4, 3, 2, 1, 0));
    // Bands are named by number 14 to 16 in the calls but sit at index 0 to 2 in the arrays, so
    // these are the rates of bands 14 and 16.
    f.w.WindState.bands[0].rawSampleRate = 2560;
    f.w.WindState.bands[2].rawSampleRate = 400;
    f.w.PrepareTimeFileNames();
    ASSERT_EQ(0, f.w.OpenBandTimeFile(f.w.TimeFileNames[0], 14));
    ASSERT_EQ(0, f.w.OpenBandTimeFile(f.w.TimeFileNames[1], 16));
    EXPECT_TRUE(f.w.storageHadResults);
    // Band 14 already holds an open stream, so a second open is refused with -105 and the third
    // name stays unused.
    EXPECT_EQ(-105, f.w.OpenBandTimeFile(f.w.TimeFileNames[2], 14));
    // 13 lies outside the bands 14 to 16. The call returns 0 but opens nothing, so a 0 alone does
    // not prove that a file exists.
    EXPECT_EQ(0, f.w.OpenBandTimeFile(f.w.TimeFileNames[2], 13));
    EXPECT_FALSE(fs::exists(f.w.TimeFileNames[2].ToUtf8()));
    // The header is already in the file, yet the recorded length is still 0. It grows with
    // appended blocks, which is why closing band 16 without any append leaves an empty file
    // further down.
    EXPECT_EQ(0, f.w.BandRecordedLength[0]);

    // Blocks of the cycles: the time column runs on from block to block;
    // a band without a signal endpoint writes zeros.
    EXPECT_EQ(0, f.w.AppendBandTimeBlock(2560, 320, 14));
    EXPECT_EQ(0, f.w.AppendBandTimeBlock(2560, 320, 14));
    // An empty block gives -102 and a band without an open stream gives -105. Neither may move the
    // running time, which the next check holds to the 640 samples of the two good blocks, 0.25 s.
    EXPECT_EQ(-102, f.w.AppendBandTimeBlock(2560, 0, 14));
    EXPECT_EQ(-105, f.w.AppendBandTimeBlock(2560, 320, 15));
    EXPECT_NEAR(640 / 2560.0, f.w.BandRunningTime[0], 1e-12);
    // The close cuts the file at this length. It counts from the start of the file, so it covers
    // the header as well as the 640 lines of 52 bytes.
    const long length = f.w.BandRecordedLength[0];
    EXPECT_EQ(0, f.w.CloseBandTimeFile(14));
    EXPECT_EQ(nullptr, f.w.BandTimeFile[0]);
    EXPECT_EQ(static_cast<std::uintmax_t>(length), fs::file_size(f.w.TimeFileNames[0].ToUtf8()));

    const std::string bytes = ReadFileBytes(f.w.TimeFileNames[0].ToUtf8());
    EXPECT_NE(std::string::npos, bytes.find("Start-Zeitpunkt der Daten: 04/05/2026 03:02:01\r\n"));
    // A line is 14 characters of time, three times a tab and 11 characters of value, and CR LF: 14
    // + 3 x 12 + 2 = 52 bytes. That fixed width lets the last line be cut off by counting back
    // from the end.
    const std::string last = bytes.substr(bytes.size() - 52);
    EXPECT_EQ("\t+0.0000e+00\t+0.0000e+00\t+0.0000e+00\r\n", last.substr(14));
    // The first sample stands at time 0, so the 640th line carries 639 / 2560 s and not the
    // running time of 0.25 s.
    EXPECT_NEAR(639 / 2560.0, std::stod(last.substr(0, 14)), 1e-8);
    WindTimeDataT d;
    ASSERT_EQ(0, ReadWindTimeData(d, f.w.TimeFileNames[0], 0, 5, true));
    // 639 samples before the last line: 127 blocks of 5.
    EXPECT_EQ(5, d.blockLength);
    // A block spans 0.002 s of samples, 2560 x 0.002 = 5.12 cut to 5. It yields two points, its
    // minimum and its maximum, so 127 blocks give 254 points and the 4 samples left over give
    // none.
    EXPECT_EQ(2 * 127, d.pointCount);

    // Nothing appended: the header goes too, and a start within the delay
    // deletes the file.
    EXPECT_EQ(0, f.w.CloseBandTimeFile(16));
    EXPECT_EQ(0u, fs::file_size(f.w.TimeFileNames[1].ToUtf8()));
    // The first close emptied the band's slot, so a second one finds no stream.
    EXPECT_EQ(-105, f.w.CloseBandTimeFile(16));
    // The delete takes just the band number, after the close. The window therefore has to remember
    // the path of the file it opened beyond the life of the stream.
    EXPECT_EQ(0, f.w.DeleteBandTimeFile(16));
    EXPECT_FALSE(fs::exists(f.w.TimeFileNames[1].ToUtf8()));
}

TEST(Wind3834FilesWindow, ARefusedOpenNeverLeadsToDeletingTheFileThere) {
    Fixture f;
    fs::create_directories(f.folder);
    f.dir.write("storage/Event_1.dat", "another result's time data");
    EXPECT_EQ(-102, f.w.OpenBandTimeFile(UnicodeString(f.In("Event_1.dat")), 14));
    EXPECT_EQ(-105, f.w.AppendBandTimeBlock(1000, 10, 14));
    EXPECT_EQ(-105, f.w.CloseBandTimeFile(14));
    // The return value is left open on purpose of the check that follows: whatever the call
    // reports, a name whose open was refused must not count as this band's file, or the delete
    // would remove another result's data.
    f.w.DeleteBandTimeFile(14);
    EXPECT_EQ("another result's time data", f.dir.read("storage/Event_1.dat"));

    // A folder that cannot be made.
    Fixture g;
    // A plain file takes the folder's name, so creating the folder fails and the open has to
    // report -102 with the band's slot still null.
    g.dir.write("storage", "a file where the folder should be");
    EXPECT_EQ(-102, g.w.OpenBandTimeFile(UnicodeString(g.In("Event_1.dat")), 14));
    EXPECT_EQ(nullptr, g.w.BandTimeFile[0]);
}

TEST(Wind3834FilesWindow, ABandsSpectrumIsWrittenFromTheChannelsAndReadBackIntoThem) {
    Fixture f;
    const int lines = 400;
    FillSpectra(f.w, 2, lines, 0.5);
    // The channels hold 401 values up to 200 Hz. This limit, not the length of the buffers,
    // decides how many lines are written.
    f.w.WindState.bands[2].upperFrequency = 100.0;
    f.w.ShownSpectrumFile = UnicodeString(f.In("Event_4_fft.dat"));
    f.w.PrepareSpectrumFileNames();
    ASSERT_EQ(0, f.w.WriteBandSpectrumFile(f.w.SpectrumFileNames[0], 16));
    EXPECT_EQ(nullptr, f.w.SpectrumFile);
    // The shown name was Event_4_fft.dat while the written file is Event_1_fft.dat. Writing a
    // spectrum clears the shown file even when it is a different one.
    EXPECT_TRUE(f.w.ShownSpectrumFile.IsEmpty());
    const std::string path = f.w.SpectrumFileNames[0].ToUtf8();
    const std::string bytes = ReadFileBytes(path);
    EXPECT_NE(std::string::npos,
              bytes.find("bei Frequenz f (Hz)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z "
                         "(mm/s)\r\n"));

    // numpy's reading: 100 / 0.5 + 2 = 202 lines, frequency i x 0.5,
    // amplitudes scaled, the negative ones 0.
    const std::string out = CommandOutput("/usr/bin/python3 -c \"import numpy, sys\n"
                                          "raw = open(sys.argv[1], 'rb').read().split(b'\\r\\n')\n"
                                          "data = [l for l in raw if l[:1] == b'+']\n"
                                          "assert all(len(l) == 50 for l in data)\n"
                                          "a = numpy.loadtxt([l.decode() for l in data], ndmin=2)\n"
                                          "print(len(a), a[-1, 0], a[:, 1:].min(), a[17, 3])\" '" +
                                          path + "'");
    // These start values fail the checks below. If python stops at its assertion and prints
    // nothing, sscanf leaves them as they are and the test does not pass by accident.
    double n = 0, lastF = 0, smallest = -1, z17 = 0;
    std::sscanf(out.c_str(), "%lf %lf %lf %lf", &n, &lastF, &smallest, &z17);
    EXPECT_EQ(202, n);
    // The last line has index 201, so it lies at 100.5 Hz, one step above the band's limit.
    EXPECT_DOUBLE_EQ(201 * 0.5, lastF);
    EXPECT_EQ(0.0, smallest);
    // Row 17, column 3 is axis index 2, hence the factor 3e-4 and the angle 0.1 x 17 = 1.7. That
    // gives about 2.51e-4, and 0.251 after the multiplier of 1000.
    const double want = std::max(0.0, 3e-4 * (1 + std::cos(1.7)) - 1e-5) * 1000.0;
    EXPECT_NEAR(want, z17, 1e-4 * want);

    // Read back into band 14 of the channels.
    ASSERT_EQ(0, f.w.ReadSpectrumFile(f.w.SpectrumFileNames[0], 14));
    for (int a = 0; a < 3; ++a) {
        const Pellam3834Channel::BandT& b = f.w.AxisChannels[a]->Bands[0];
        // The line count is one less than the number of values, so the 202 lines of the file give
        // 201 and the loop below runs up to and including index 201.
        EXPECT_EQ(201, b.lineCount);
        EXPECT_DOUBLE_EQ(0.5, b.frequencyResolution);
        // The fill set this rate on band 16 alone. Finding it in band 14 shows that it travelled
        // through the file's header.
        EXPECT_DOUBLE_EQ(2048, b.spectrumRate);
        ASSERT_NE(nullptr, b.spectrum);
        for (int i = 0; i <= 201; ++i) {
            const double v =
                std::max(0.0, (a + 1) * 1e-4 * (1 + std::cos(0.1 * i)) - 1e-5) * 1000.0;
            // The values come back already multiplied by 1000 and with the negative ones at 0. The
            // spectrum in the channels after a read is therefore not the one that was filled in.
            ASSERT_NEAR(v, b.spectrum[i], 1e-4 * v + 1e-30) << a << " " << i;
        }
    }
    EXPECT_EQ(4, f.w.ReadSpectrumFile(UnicodeString(f.In("Event_77_fft.dat")), 14));
}

TEST(Wind3834FilesWindow, AnAxisWithoutLinesLeavesTheSpectrumFileWithItsHeader) {
    Fixture f;
    FillSpectra(f.w, 0, 100, 1.0);
    // A line needs a value from all three axes, so one axis without lines is enough to keep any
    // line from being written.
    f.w.AxisChannels[1]->Bands[0].lineCount = 0;
    f.w.WindState.bands[0].upperFrequency = 10.0;
    f.w.PrepareSpectrumFileNames();
    ASSERT_EQ(0, f.w.WriteBandSpectrumFile(f.w.SpectrumFileNames[0], 14));
    const std::string bytes = ReadFileBytes(f.w.SpectrumFileNames[0].ToUtf8());
    EXPECT_EQ(std::string::npos, bytes.find("\n+"));
    // The superscript two takes two bytes in UTF-8, so the unit in brackets is 7 bytes and CR LF
    // makes it 9. The file ends directly after its column heads.
    EXPECT_EQ("(m/s²)\r\n", bytes.substr(bytes.size() - 9));
    // A band without spectra writes no file at all.
    EXPECT_EQ(0, f.w.WriteBandSpectrumFile(f.w.SpectrumFileNames[1], 15));
    EXPECT_FALSE(fs::exists(f.w.SpectrumFileNames[1].ToUtf8()));
    // Writing the spectrum file closed its stream again, so the single steps called on their own
    // find none and return -105.
    EXPECT_EQ(-105, f.w.WriteBandSpectrumLines(14));
    EXPECT_EQ(-105, f.w.CloseSpectrumFile());
}

TEST(Wind3834FilesWindow, StoredTimeDataReachTheChannelsAndGrowOnRequest) {
    Fixture f;
    fs::create_directories(f.folder);
    const std::string path = f.In("Event_1.dat");
    std::FILE* file = nullptr;
    const TDateTime start = EncodeDateTime(2026, 5, 4, 3, 2, 1, 0);
    ASSERT_EQ(0, OpenWindTimeFile(nullptr, &file, UnicodeString(path), 1000, start, 0, 0));
    std::vector<float> x, y, z;
    // 12 s at 1000 samples per second. The constant and the count modulo 7 have minima and maxima
    // that can be worked out by hand for any block.
    for (int i = 0; i < 12000; ++i) {
        x.push_back(static_cast<float>(std::sin(i * 0.01)));
        y.push_back(0.5f);
        z.push_back(static_cast<float>(i % 7));
    }
    const float* axes[3] = {x.data(), y.data(), z.data()};
    const float one[3] = {1, 1, 1};
    double running = 0;
    ASSERT_EQ(0, WriteWindTimeLines(file, axes, one, 12000, &running, 0.001));
    ASSERT_EQ(0, CloseTruncatedFile(&file, std::ftell(file)));

    f.w.ShownTimeDataFile = UnicodeString(path);
    // Setting the shown name is not enough: a range can be read only after ReadTimeDataFile has
    // succeeded. The range is given in days, hence the division by 86400, whereas ReadTimeDataFile
    // takes seconds.
    EXPECT_EQ(1, f.w.ReadTimeDataRange(0, 10 / 86400.0, 14));
    ASSERT_EQ(0, f.w.ReadTimeDataFile(f.w.ShownTimeDataFile, 0, 5, true, 14));
    EXPECT_FLOAT_EQ(1000, f.w.TimeDataSampleRate);
    EXPECT_EQ(2, f.w.TimeDataBlockLength);
    EXPECT_NEAR(static_cast<double>(start), f.w.TimeDataStartTime, 1e-9);
    EXPECT_FLOAT_EQ(11.999f, f.w.TimeDataEndTime);
    // 5 s hold 5000 samples, that is 2500 blocks of 2 with two points each. Taking the pairs does
    // not make the data smaller at this rate.
    EXPECT_EQ(5000u, f.w.WindState.storedTimes.size());
    for (Pellam3834Channel* c : f.w.AxisChannels)
        ASSERT_EQ(5000, c->HistoryCount);
    // Block 100 covers samples 200 and 201: minimum and maximum of each.
    EXPECT_FLOAT_EQ(0.2f, f.w.WindState.storedTimes[200]);
    EXPECT_FLOAT_EQ(0.5f, f.w.AxisChannels[1]->HistoryValues[201]);
    // 200 modulo 7 is 4 and 201 modulo 7 is 5, which are the two values of this block.
    EXPECT_FLOAT_EQ(4.0f, f.w.AxisChannels[2]->HistoryValues[200]);
    EXPECT_FLOAT_EQ(5.0f, f.w.AxisChannels[2]->HistoryValues[201]);

    // The navigator's reload, through the shared state as the channels call it.
    EXPECT_EQ(
        0, f.w.WindState.reloadStoredSignal(f.w.WindState.context, 4 / 86400.0, 9 / 86400.0, 14));
    // The request was for 4 s to 9 s, which alone would be 5000 points. 9000 points are 9 s from
    // the start of the file, so the reload extends what is held instead of replacing it.
    EXPECT_EQ(9000u, f.w.WindState.storedTimes.size());
    EXPECT_EQ(9000, f.w.AxisChannels[0]->HistoryCount);
    EXPECT_FLOAT_EQ(f.w.WindState.storedTimes.back(), f.w.TimeDataLoadedTo);
    // The data end at 11.999 s, so a range that starts at 601 s has nothing to read.
    EXPECT_EQ(1, f.w.ReadTimeDataRange(601 / 86400.0, 620 / 86400.0, 14));

    // A file that is no time-data file: nothing is left to show.
    f.dir.write("storage/Event_2.dat", "Abtastrate = 1000\r\n");
    EXPECT_EQ(5, f.w.ReadTimeDataFile(UnicodeString(f.In("Event_2.dat")), 0, 5, true, 14));
    // The failed read also drops the points of the file shown before. Otherwise the old signal
    // would remain on display under the new file, and a later range read could go on with it.
    EXPECT_TRUE(f.w.WindState.storedTimes.empty());
    EXPECT_EQ(0, f.w.AxisChannels[0]->HistoryCount);
    EXPECT_EQ(1, f.w.ReadTimeDataRange(0, 5 / 86400.0, 14));
}

TEST(Wind3834FilesWindow, ErasingDeletesTheResultsFilesInsideTheStorageFolderOnly) {
    Fixture f;
    fs::create_directories(f.folder);
    for (int i = 1; i <= 4; ++i) {
        f.dir.write("storage/Event_" + std::to_string(i) + ".dat", "t");
        f.dir.write("storage/Event_" + std::to_string(i) + "_fft.dat", "s");
        f.AddResult("Event_" + std::to_string(i) + ".dat",
                    "Event_" + std::to_string(i) + "_fft.dat");
    }
    // A result whose names lead out of the storage folder.
    f.dir.write("outside.dat", "o");
    f.dir.write("Event_9.dat", "o");
    auto stray = std::make_unique<ResultT>();
    // This path begins with the storage folder's text and still leads out of it. Comparing the
    // beginning of the string would not be enough to keep the file.
    stray->timeDataFile = UnicodeString(f.folder + "/../Event_9.dat");
    stray->fftDataFile = UnicodeString(f.dir.path() + "/outside.dat");
    f.w.measurementStorage.push_back(std::move(stray));
    TStringGrid* grid = f.w.StringGrid_Storage;
    ASSERT_NE(nullptr, grid);

    // Row 4 of a combined (two-band) measurement: results 4 and 3.
    grid->SetRowCount(6);
    grid->SetRow(4);
    // The shown file belongs to result 3, the second one of the selected pair. Its name has to be
    // cleared too, since its file is deleted.
    f.w.ShownTimeDataFile = UnicodeString(f.In("Event_3.dat"));
    f.w.EraseMeasurementSpectrumFiles(nullptr);
    f.w.EraseMeasurementTimeFiles(nullptr);
    for (int i = 1; i <= 4; ++i) {
        const bool gone = i >= 3;
        EXPECT_EQ(!gone, fs::exists(f.In("Event_" + std::to_string(i) + ".dat"))) << i;
        EXPECT_EQ(!gone, fs::exists(f.In("Event_" + std::to_string(i) + "_fft.dat"))) << i;
    }
    EXPECT_TRUE(f.w.ShownTimeDataFile.IsEmpty());

    // One result row: the erase clears the storage and every file goes,
    // but none outside the storage folder.
    grid->SetRowCount(2);
    f.w.EraseMeasurementSpectrumFiles(nullptr);
    f.w.EraseMeasurementTimeFiles(nullptr);
    EXPECT_FALSE(fs::exists(f.In("Event_1.dat")));
    EXPECT_FALSE(fs::exists(f.In("Event_2_fft.dat")));
    EXPECT_EQ("o", f.dir.read("outside.dat"));
    EXPECT_EQ("o", f.dir.read("Event_9.dat"));
}

} // namespace wind_files_window
