// The signal text files and the event file rules of the storage folder:
// the files are read back by numpy, the names are checked against the rule
// that keeps stored names inside their folder, and the copies follow the
// results' numbers.
#include "ModeWindowRig.h"
#include "StorageExport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// numpy's reading of a signal text file: the rows after the two header
// lines, each value with 10 significant digits, one row per line.
std::string NumpyRows(const std::string& path) {
    // The output name is built from the input's, so it stays in the test's temporary folder. Both
    // paths go into the shell command in single quotes and so must not hold one themselves.
    const std::string out = path + ".numpy";
    // Four lines are skipped because numpy counts the empty ones too: the sample rate, two blank
    // lines and the column heads. The utf-8-sig encoding drops the byte-order mark, and ndmin=2
    // keeps a file of one row two-dimensional, so that the inner loop still gets rows.
    const std::string command = "/usr/bin/python3 -c \"import numpy, sys\n"
                                "a = numpy.loadtxt(sys.argv[1], skiprows=4, encoding='utf-8-sig', "
                                "ndmin=2)\n"
                                "open(sys.argv[2], 'w').write('\\n'.join(' '.join('%.10g' % v "
                                "for v in row) for row in a))\" '" +
                                path + "' '" + out + "'";
    // A failed run becomes a text that no expected row matches, so the caller's comparison fails
    // and shows it.
    if (std::system(command.c_str()) != 0)
        return "numpy failed";
    return ReadFileBytes(out);
}

TEST(StorageSignalText, ThreeColumnsReadBackByNumpy) {
    TempDirT folder("signaltext");
    const std::string path = folder.file("spectrum.txt");
    std::FILE* file = nullptr;
    // The function opens the file and hands the handle back through the second argument; the
    // caller writes the rows and closes it. Of the four %s in the heads, the first becomes "bei
    // Frequenz" and the three others "Messwert", in step with the column count 3.
    ASSERT_EQ(WriteSignalTextFile(nullptr, &file, UnicodeString(path),
                                  "\n%s f (Hz)\t%s X (mm/s)\t%s Y (mm/s)\t%s Z (mm/s)\n", 96000.0,
                                  3, TFormatSettings::English()),
              0);
    ASSERT_NE(file, nullptr);
    float x[] = {0.25f, -1.5f}, y[] = {1234.5f, 0.0f}, z[] = {-0.001f, 3e-7f};
    float* columns[] = {x, y, z};
    // The first column is computed, not passed in: start 10.0 and step 0.5 give 10 and 10.5 for
    // the two rows.
    EXPECT_EQ(WriteSpectrumLines(file, columns, 3, 2, 10.0, 0.5, TFormatSettings::English()), 0);
    // Closing flushes the buffered rows; the byte checks and numpy open the file by its path and
    // would otherwise miss them.
    std::fclose(file);

    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // The heads hold no "+1.0", so its first hit is the start of the first data row. The text
    // between the three mark bytes and that hit is the whole header, with each \n of the format
    // written as CR LF.
    EXPECT_EQ(bytes.substr(3, bytes.find("+1.0") - 3),
              "Abtastrate = 96000.000000 Werte pro Sekunde\r\n\r\n\r\n"
              "bei Frequenz f (Hz)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z (mm/s)\r\n");
    EXPECT_NE(bytes.find("+1.0000000e+01\t+2.5000e-01\t+1.2345e+03\t-1.0000e-03\r\n"),
              std::string::npos);
    // The values were written with four decimals, which rounds away the float error of -0.001f and
    // 3e-7f, so numpy prints the short numbers again.
    EXPECT_EQ(NumpyRows(path), "10 0.25 1234.5 -0.001\n10.5 -1.5 0 3e-07");
}

TEST(StorageSignalText, GermanSettingsWriteADecimalCommaAndSixColumnHeads) {
    TempDirT folder("signaltext");
    const std::string path = folder.file("time.txt");
    std::FILE* file = nullptr;
    ASSERT_EQ(WriteSignalTextFile(nullptr, &file, UnicodeString(path),
                                  "\n%s t (s)\t%s X1\t%s Y1\t%s Z1\t%s X2\t%s Y2\t%s Z2\n", 8000.0,
                                  6, TFormatSettings::German()),
              0);
    float a[] = {1.5f};
    // One array serves as all six columns, since this test looks only at the number format and the
    // heads.
    float* columns[] = {a, a, a, a, a, a};
    EXPECT_EQ(WriteSpectrumLines(file, columns, 6, 1, 0.125, 1.0, TFormatSettings::German()), 0);
    std::fclose(file);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_NE(bytes.find("Abtastrate = 8000,000000 Werte pro Sekunde"), std::string::npos);
    EXPECT_NE(bytes.find("bei Frequenz t (s)\tMesswert X1\tMesswert Y1\tMesswert Z1\tMesswert "
                         "X2\tMesswert Y2\tMesswert Z2\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("+1,2500000e-01\t+1,5000e+00\t+1,5000e+00"), std::string::npos);
    // The C library's own number format stays as it was.
    char probe[16];
    // snprintf follows the process-wide C locale. Had the writer switched that to get its comma
    // and not put it back, this would give "1,5".
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1.5");
}

TEST(StorageSignalText, ContinuedBlocksCarryTheFirstColumnOn) {
    TempDirT folder("signaltext");
    const std::string path = folder.file("cont.txt");
    std::FILE* file = nullptr;
    ASSERT_EQ(WriteSignalTextFile(nullptr, &file, UnicodeString(path), "\n%s t\t%s X\t%s Y\t%s Z\n",
                                  100.0, 3, TFormatSettings::English()),
              0);
    float values[100];
    for (int i = 0; i < 100; ++i)
        values[i] = static_cast<float>(i);
    float* columns[] = {values, values, values};
    // The running first-column value lives with the caller and is moved on through the pointer:
    // 100 rows of 0.01 take it from 0 to 1, where the next block starts. The checks allow 1e-12
    // because 0.01 has no exact binary form.
    double first = 0.0;
    EXPECT_EQ(WriteSpectrumLinesContinued(file, columns, 3, 100, &first, 0.01,
                                          TFormatSettings::English()),
              0);
    EXPECT_NEAR(first, 1.0, 1e-12);
    EXPECT_EQ(WriteSpectrumLinesContinued(file, columns, 3, 100, &first, 0.01,
                                          TFormatSettings::English()),
              0);
    EXPECT_NEAR(first, 2.0, 1e-12);
    std::fclose(file);
    const std::string rows = NumpyRows(path);
    // This is the first row of the second block: the column values start again at 0 while the
    // first column goes on at 1. The last row is 1 + 99 * 0.01 = 1.99; it is searched without a
    // line end because NumpyRows puts none after it.
    EXPECT_NE(rows.find("\n1 0 0 0\n"), std::string::npos) << rows.substr(0, 200);
    EXPECT_NE(rows.find("\n1.99 99 99 99"), std::string::npos);
}

TEST(StorageSignalText, AnOpenHandleOrAnUnopenablePathIsRefused) {
    TempDirT folder("signaltext");
    std::FILE* open = std::fopen(folder.file("open.txt").c_str(), "wb");
    // A second copy of the handle is kept, since the call gets the address of file and could
    // change it.
    std::FILE* file = open;
    EXPECT_EQ(WriteSignalTextFile(nullptr, &file, folder.ufile("other.txt"), "\n%s f\n", 1.0, 3),
              -105);
    EXPECT_EQ(file, open);
    std::fclose(open);
    // The refusal leaves no empty file behind under the new name.
    EXPECT_FALSE(std::filesystem::exists(folder.file("other.txt")));

    file = nullptr;
    EXPECT_EQ(
        WriteSignalTextFile(nullptr, &file, folder.ufile("missing/x.txt"), "\n%s f\n", 1.0, 3),
        -102);
    // After a failed open the handle is still null, so the caller has nothing to close.
    EXPECT_EQ(file, nullptr);
}

TEST(StorageEventNames, OnlyBareEventNamesCount) {
    struct Case {
        const char* name;
        bool time;
        bool fft;
    } cases[] = {
        {"Event_3.dat", true, false},       {"Event_12_fft.dat", false, true},
        {"Event_0.dat", true, false},       {"Event_.dat", false, false},
        {"Event_3_fft.dat", false, true},   {"../Event_3.dat", false, false},
        {"sub/Event_3.dat", false, false},  {"sub\\Event_3.dat", false, false},
        {"C:Event_3.dat", false, false},    {"C:\\data\\Event_3.dat", false, false},
        {"/tmp/Event_3.dat", false, false}, {"Event_3.dat.lnk", false, false},
        {"Event_-3.dat", false, false},     {"..", false, false},
        {"Spectrum.dat", false, false},
    };
    // Each name is asked for as time data and as a spectrum, and no name counts as both:
    // "Event_3_fft.dat" is not a time file. Backslashes and drive letters are refused as well as
    // slashes, whatever separator the platform uses.
    for (const Case& c : cases) {
        EXPECT_EQ(IsStoredEventFileName(c.name, false), c.time) << c.name;
        EXPECT_EQ(IsStoredEventFileName(c.name, true), c.fft) << c.name;
    }
    EXPECT_EQ(EventFileNumber("/x/Event_7_fft.dat", "_fft.dat"), 7);
    // Letters in place of the number give 0, not an error.
    EXPECT_EQ(EventFileNumber("/x/Event_ab_fft.dat", "_fft.dat"), 0);
}

// After an erase measurement 5 still names the spectrum file of its old
// number 7: the copy into the storage folder takes the new number; a name
// without a number keeps its name.
TEST(StorageEventFiles, CopiesFollowTheResultsNumbers) {
    TempDirT folder("eventcopy");
    std::filesystem::create_directories(folder.file("old"));
    WriteFileBytes(folder.file("old/Event_7_fft.dat"), "seven");
    WriteFileBytes(folder.file("old/Event_x_fft.dat"), "named");
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(161));
    auto& w = *rig.form;
    auto moved = std::make_unique<ResultT>();
    moved->number = 5;
    moved->fftDataFile = folder.ufile("old/Event_7_fft.dat");
    auto named = std::make_unique<ResultT>();
    named->number = 6;
    named->fftDataFile = folder.ufile("old/Event_x_fft.dat");
    w.measurementStorage.push_back(std::move(moved));
    w.measurementStorage.push_back(std::move(named));
    // The folder does not exist yet and the name has no trailing separator; the copy has to supply
    // both.
    w.storageFolder = folder.ufile("new");
    // Cleared first, so that the check after the copy shows that CopyEventFiles sets it.
    w.storageHadResults = false;
    EXPECT_EQ(w.CopyEventFiles(), 0);
    EXPECT_EQ(ReadFileBytes(folder.file("new/Event_5_fft.dat")), "seven");
    EXPECT_EQ(ReadFileBytes(folder.file("new/Event_x_fft.dat")), "named");
    EXPECT_EQ(w.measurementStorage[0]->fftDataFile, folder.ufile("new/Event_5_fft.dat"));
    EXPECT_TRUE(w.storageHadResults);

    // A source that went away stops the copies with -102; the result keeps
    // its old name.
    w.measurementStorage[1]->fftDataFile = folder.ufile("old/Event_9_fft.dat");
    w.measurementStorage[1]->number = 9;
    w.storageFolder = folder.ufile("newer/");
    w.storageHadResults = false;
    EXPECT_EQ(w.CopyEventFiles(), -102);
    // Nothing is rolled back: the first result was copied before the second failed, and it already
    // names its file in the newer folder.
    EXPECT_EQ(w.measurementStorage[0]->fftDataFile, folder.ufile("newer/Event_5_fft.dat"));
    EXPECT_EQ(w.measurementStorage[1]->fftDataFile, folder.ufile("old/Event_9_fft.dat"));
}

// A new measurement 1 whose spectrum file got number 2 because a kept
// Event_1_fft.dat lay in the folder: the copy leaves the kept file alone and
// the result keeps naming its own file.
TEST(StorageEventFiles, ACopyNeverWritesOverAKeptFileOfTheResultsNumber) {
    TempDirT folder("eventkeep");
    std::filesystem::create_directories(folder.file("store"));
    WriteFileBytes(folder.file("store/Event_1_fft.dat"), "kept");
    WriteFileBytes(folder.file("store/Event_2_fft.dat"), "new");
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(161));
    auto& w = *rig.form;
    auto result = std::make_unique<ResultT>();
    result->number = 1;
    result->fftDataFile = folder.ufile("store/Event_2_fft.dat");
    w.measurementStorage.push_back(std::move(result));
    // Source and target folder are the same here, so taking the result's number would turn
    // Event_2_fft.dat into the name of the kept Event_1_fft.dat.
    w.storageFolder = folder.ufile("store");
    EXPECT_EQ(w.CopyEventFiles(), 0);
    EXPECT_EQ(ReadFileBytes(folder.file("store/Event_1_fft.dat")), "kept");
    EXPECT_EQ(ReadFileBytes(folder.file("store/Event_2_fft.dat")), "new");
    EXPECT_EQ(SlashPath(w.measurementStorage[0]->fftDataFile),
              SlashPath(folder.ufile("store/Event_2_fft.dat")));
}

// The time-data file named in a remark is taken only as a bare event name
// of the storage folder; a path there is refused and logged.
TEST(StorageEventFiles, ARemarkNamesOnlyAFileOfTheStorageFolder) {
    TempDirT folder("eventcopy");
    std::filesystem::create_directories(folder.file("store"));
    std::filesystem::create_directories(folder.file("secret"));
    WriteFileBytes(folder.file("store/Event_2.dat"), "two");
    WriteFileBytes(folder.file("store/Event_2_fft.dat"), "two fft");
    WriteFileBytes(folder.file("secret/Event_1.dat"), "secret");
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(161));
    auto& w = *rig.form;
    auto bare = std::make_unique<ResultT>();
    bare->number = 1;
    bare->remarks = "Ereignis in \"Event_2.dat\" gesehen";
    bare->fftDataFile = folder.ufile("store/Event_2_fft.dat");
    auto outside = std::make_unique<ResultT>();
    outside->number = 2;
    // The path ends in a valid event name and the file exists, so the folder part alone is the
    // reason to refuse it.
    outside->remarks = "siehe \"" + folder.ufile("secret/Event_1.dat") + "\"";
    w.measurementStorage.push_back(std::move(bare));
    w.measurementStorage.push_back(std::move(outside));
    w.storageFolder = folder.ufile("store/");
    w.storageHadResults = true;
    // A refused remark is no error for the whole run: the result is still 0 and the other
    // measurement gets its files.
    EXPECT_EQ(w.CopyEventFilesTo(), 0);
    // Measurement 1 takes its data under its own number.
    EXPECT_EQ(ReadFileBytes(folder.file("store/Event_1.dat")), "two");
    // The spectrum follows the same rule as the time data: Event_2_fft.dat is copied to
    // Event_1_fft.dat, as no file of that name was there.
    EXPECT_EQ(ReadFileBytes(folder.file("store/Event_1_fft.dat")), "two fft");
    EXPECT_EQ(w.measurementStorage[0]->timeDataFile, folder.ufile("store/Event_1.dat"));
    EXPECT_EQ(w.measurementStorage[1]->timeDataFile, UnicodeString());
    // Taken, the outside file would have become measurement 2's.
    EXPECT_EQ(ReadFileBytes(folder.file("store/Event_2.dat")), "two");
}

} // namespace
