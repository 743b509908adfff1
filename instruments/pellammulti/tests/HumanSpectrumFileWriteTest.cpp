// The event spectrum files of the human and ship windows as they land on
// disk: header bytes and units, 88-byte data lines read back by numpy and
// compared with the channels' spectra scaled to SI units, the range of each
// window, the event number that never takes a kept file, and the files a
// measurement without spectra leaves.
#include "ModeWindowRig.h"
#include "NumpyRows.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace human_spectrum_write {

// Takes the user's format settings when it is built and puts them back when it goes out of scope.
// It has to exist before the settings are changed; otherwise a decimal comma set for one case
// would carry over into the next case and into later tests.
struct UserSettingsKeeperT {
    TFormatSettings saved = UserFormatSettings();
    ~UserSettingsKeeperT() { SetUserFormatSettings(saved); }
};

// numpy's reading of a spectrum file: every line after the four header
// lines 88 bytes with CR LF, then the rows as loadtxt reads them (decimal
// commas read as points), 10 significant digits.
std::vector<std::vector<double>> NumpyRows(const std::string& path) {
    // The width follows from the columns: a frequency such as +0.0000000e+00 takes 14 bytes, and
    // six values of a tab and 11 characters take 72, which with CR LF makes 88. The + 2 counts the
    // line end that the split removed. An empty last piece proves that the file ends with a
    // complete line.
    return numpy_rows::NumpyRows(
        path,
        "data = raw[4:-1]\n"
        "assert raw[-1] == b''\n"
        "assert all(len(l) + 2 == 88 and b'\\n' not in l for l in data), 'width'\n",
        "assert a.shape[1] == 7\n");
}

// The raw value of line i of spectrum s (1 or 2) of axis a: some below 0.
float RawValue(int a, int s, int i) {
    return static_cast<float>((a + 1) * s * ((i % 23) - 3) * 0.125);
}

// A spectrum as the channel keeps it: `lines` raw values at `spacing`, in
// units that the multiplier turns into SI units.
template <class Channel>
void FillAxis(Channel& ch, int a, int lines, double spacing, double multiplier) {
    ch.Spectrum1 = std::make_unique<float[]>(static_cast<std::size_t>(lines));
    ch.Spectrum2 = std::make_unique<float[]>(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        ch.Spectrum1[static_cast<std::size_t>(i)] = RawValue(a, 1, i);
        ch.Spectrum2[static_cast<std::size_t>(i)] = RawValue(a, 2, i);
    }
    ch.SpectrumLines1 = ch.SpectrumLines2 = lines;
    ch.LineSpacing1 = ch.LineSpacing2 = spacing;
    ch.SpectrumScale1 = ch.SpectrumScale2 = multiplier;
    // This rate is the one the file's first header line must state, as 800.000000 or 800,000000.
    ch.SpectrumRate1 = ch.SpectrumRate2 = 800.0;
}

// What the file must hold in column 1 + 3 (s - 1) + a at line i.
double Expected(bool hasAxis, int a, int s, int i, double multiplier) {
    // An axis without a spectrum is written as the floor value 1e-35, not as zero.
    if (!hasAxis)
        return 1e-35;
    const double raw = RawValue(a, s, i);
    return (raw < 0 ? 0.0 : raw) * multiplier;
}

// Builds the fourth header line: the frequency column and six value columns, separated by tabs, in
// the same order as the data columns 1 + 3 (s - 1) + a.
std::string Heads(const std::string& unit) {
    std::string heads = "bei Frequenz f (Hz)";
    for (const char* column : {"X1", "Y1", "Z1", "X2", "Y2", "Z2"})
        heads += std::string("\tMesswert ") + column + " (" + unit + ")";
    return heads;
}

} // namespace human_spectrum_write

TEST(HumanSpectrumFileWrite, FileHoldsBothSpectraOfEveryAxisInSIUnitsUnderEitherDecimalMark) {
    using namespace human_spectrum_write;
    struct CaseT {
        unsigned type;
        char16_t mark;
        int quantity; // 1: the ship mode assesses velocity
        bool axes[3];
        double spacing;
        int lines; // trunc(F / spacing + 2)
        std::string unit;
    };
    // The line counts reach one line past the range. At 0.5 Hz and a 400 Hz range that is
    // trunc(400 / 0.5 + 2) = 802, at 1/9 Hz it is 3602, and for the hand-arm window trunc(1250 / 1
    // + 2) = 1252. The cases also mix both decimal marks, missing axes and the three units.
    const CaseT cases[] = {
        {154, u'.', 0, {true, true, true}, 0.5, 802, "mm/s²"},
        {152, u',', 1, {false, true, true}, 0.5, 802, "mm/s"},
        {161, u',', 0, {false, false, true}, 1.0 / 9.0, 3602, "m/s²"},
        {141, u'.', 0, {true, false, true}, 1.0, 1252, "m/s²"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.type);
        UserSettingsKeeperT keeper;
        TFormatSettings fs = UserFormatSettings();
        fs.DecimalSeparator = c.mark;
        SetUserFormatSettings(fs);
        TempDirT folder("hspecwrite");
        // Generic because the four windows are different classes; the same checks run on whichever
        // rig is passed in.
        auto check = [&](auto& rig) {
            auto& w = *rig.form;
            MeasurementModeT mode(258);
            mode.quantityIndex = c.quantity;
            w.currentMode = &mode;
            w.storageFolder = folder.upath() + "/";
            // Channels get 40 lines more than the file may hold, so the writer has to stop at the
            // window's range and not at the end of the spectrum. Axes left out here must come out
            // as the floor.
            for (int a = 0; a < 3; ++a)
                if (c.axes[a])
                    FillAxis(*w.AxisChannels[a], a, c.lines + 40, c.spacing, 0.001);
            w.MakeEventSpectrumPath();
            EXPECT_EQ(w.EventSpectrumPath.ToUtf8(), folder.file("Event_1_fft.dat"));
            // Any non-empty text does here: it shows that writing a file clears the path of the
            // spectra last shown.
            w.ShownSpectrumPath = "shown";
            w.WriteEventSpectrumFile();
            // The mode lives in this lambda while the window outlives it, so the pointer is taken
            // back before the first ASSERT that could return early.
            w.currentMode = nullptr;
            EXPECT_EQ(w.EventSpectrumFile, nullptr);
            EXPECT_TRUE(w.ShownSpectrumPath.IsEmpty());

            const std::string bytes = ReadFileBytes(folder.file("Event_1_fft.dat"));
            const std::string rate = c.mark == u',' ? "800,000000" : "800.000000";
            const std::string head = "\xEF\xBB\xBF"
                                     "Abtastrate = " +
                                     rate + " Werte pro Sekunde\r\n\r\n\r\n" + Heads(c.unit) +
                                     "\r\n";
            ASSERT_EQ(bytes.substr(0, head.size()), head);
            EXPECT_EQ(bytes.size(), head.size() + 88u * static_cast<std::size_t>(c.lines));
            // The file is cut where its last line ends.
            EXPECT_EQ(w.EventSpectrumLength, static_cast<int>(bytes.size()));
            // Compares the superscript two as its UTF-8 bytes C2 B2, independently of how the
            // literals in this source are encoded.
            if (c.unit == "mm/s²") {
                EXPECT_NE(bytes.find("(mm/s\xC2\xB2)"), std::string::npos);
            }
            // The search starts behind the header, so it covers the numbers of the data lines:
            // under a decimal comma none may contain a point.
            if (c.mark == u',') {
                EXPECT_EQ(bytes.find('.', head.size()), std::string::npos);
            }

            const auto rows = NumpyRows(folder.file("Event_1_fft.dat"));
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.lines));
            for (int i = 0; i < c.lines; ++i) {
                const auto& row = rows[static_cast<std::size_t>(i)];
                ASSERT_EQ(row.size(), 7u);
                ASSERT_NEAR(row[0], i * c.spacing, 1e-6 * (1 + i * c.spacing)) << i;
                for (int s = 1; s <= 2; ++s)
                    for (int a = 0; a < 3; ++a) {
                        const double e = Expected(c.axes[a], a, s, i, 0.001);
                        // Four decimals in the mantissa allow a relative rounding error of up to
                        // 5e-5, so 1e-4 is enough. The absolute part of 1e-40 is far below 1e-35,
                        // so a zero in place of the floor fails, and so does the floor in place of
                        // a zero.
                        ASSERT_NEAR(row[static_cast<std::size_t>(1 + 3 * (s - 1) + a)], e,
                                    1e-4 * std::abs(e) + 1e-40)
                            << "line " << i << " axis " << a << " set " << s;
                    }
            }
            // The last line lies just above the window's range.
            EXPECT_GT(rows.back()[0], w.Traits.frequencyLimit);
            // One spacing lower the line is within the range, so exactly one line lies beyond it:
            // with 0.5 Hz lines the last two are at 400.0 and 400.5 Hz.
            EXPECT_LE(rows.back()[0] - c.spacing, w.Traits.frequencyLimit);
        };
        if (c.type == 154) {
            mode_rig::ModeRig<TForm_Pellam20283> rig(mode_rig::ModeRigOptions(c.type));
            check(rig);
        } else if (c.type == 152) {
            mode_rig::ModeRig<TForm_Pellam6954> rig(mode_rig::ModeRigOptions(c.type));
            check(rig);
        } else if (c.type == 161) {
            mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(c.type));
            check(rig);
        } else {
            mode_rig::ModeRig<TForm_Pellam5349> rig(mode_rig::ModeRigOptions(c.type));
            check(rig);
        }
    }
}

TEST(HumanSpectrumFileWrite, AShortSpectrumIsWrittenOverTheWholeRangeWithTheFloorBehindIt) {
    using namespace human_spectrum_write;
    TempDirT folder("hspecwrite");
    mode_rig::ModeRig<TForm_Pellam20283> rig(mode_rig::ModeRigOptions(154));
    auto& w = *rig.form;
    w.storageFolder = folder.upath() + "/";
    FillAxis(*w.AxisChannels[0], 0, 100, 1.0, 1.0);
    w.MakeEventSpectrumPath();
    w.WriteEventSpectrumFile();
    const auto rows = NumpyRows(folder.file("Event_1_fft.dat"));
    // The row count follows the window's range, trunc(400 / 1 + 2) = 402, and not the 100 lines
    // that the channel holds.
    ASSERT_EQ(rows.size(), 402u);
    // Row 99 is the last line held: (99 % 23 - 3) * 0.125 = 0.5. Row 100 is the first one behind
    // the spectrum and must already hold the floor, as must the second spectrum in the last row.
    EXPECT_NEAR(rows[99][1], Expected(true, 0, 1, 99, 1.0), 1e-4);
    EXPECT_DOUBLE_EQ(rows[100][1], 1e-35);
    EXPECT_DOUBLE_EQ(rows[401][4], 1e-35);
}

TEST(HumanSpectrumFileWrite, EventNumberFollowsTheStorageAndPassesOverKeptFiles) {
    struct CaseT {
        const char* what;
        int stored;
        std::vector<std::string> existing;
        int expected;
    };
    // The number starts at the count of stored results plus one and moves on while a time-data or
    // a spectrum file of that number exists. In the last case two results give 3, Event_3.dat
    // blocks 3, Event_4_fft.dat blocks 4, and 5 is free.
    const CaseT cases[] = {
        {"empty storage", 0, {}, 1},
        {"five stored results", 5, {}, 6},
        {"a kept spectrum file under the next number", 0, {"Event_1_fft.dat"}, 2},
        {"kept time-data and spectrum files", 2, {"Event_3.dat", "Event_4_fft.dat"}, 5},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirT folder("hspecnumber");
        for (const std::string& name : c.existing)
            std::ofstream(folder.file(name), std::ios::binary) << "kept " << name;
        mode_rig::ModeRig<TForm_Pellam20283> rig(mode_rig::ModeRigOptions(154));
        auto& w = *rig.form;
        MeasurementModeT mode(258);
        // These results name no spectrum file, so it is their count alone that moves the number.
        for (int i = 0; i < c.stored; ++i) {
            auto result = std::make_unique<ResultT>();
            result->mode = &mode;
            ASSERT_EQ(w.AddToStorage(std::move(result)), 0);
        }
        // A folder named without its final delimiter gets one.
        w.storageFolder = folder.upath();
        w.MakeEventSpectrumPath();
        EXPECT_EQ(w.storageFolder.ToUtf8(), folder.path() + "/");
        const std::string expected =
            folder.file("Event_" + std::to_string(c.expected) + "_fft.dat");
        EXPECT_EQ(w.EventSpectrumPath.ToUtf8(), expected);
        // Writing keeps every file that was there.
        human_spectrum_write::FillAxis(*w.AxisChannels[2], 2, 900, 0.5, 1.0);
        w.WriteEventSpectrumFile();
        EXPECT_TRUE(std::filesystem::exists(expected));
        for (const std::string& name : c.existing)
            EXPECT_EQ(ReadFileBytes(folder.file(name)), "kept " + name);
    }
}

// The name is planned before the run but the file is written after it. If the planned name has
// been taken meanwhile, the writer must choose a new one and correct the stored result that
// already refers to the planned path.
TEST(HumanSpectrumFileWrite, AFileThatAppearedDuringTheRunIsKeptAndTheResultNamesTheNewOne) {
    TempDirT folder("hspecnumber");
    mode_rig::ModeRig<TForm_Pellam20283> rig(mode_rig::ModeRigOptions(154));
    auto& w = *rig.form;
    MeasurementModeT mode(258);
    w.storageFolder = folder.upath() + "/";
    // A result from before names a file that is gone; it keeps its name.
    auto older = std::make_unique<ResultT>();
    older->mode = &mode;
    older->fftDataFile = UnicodeString(folder.file("Event_9_fft.dat").c_str());
    ASSERT_EQ(w.AddToStorage(std::move(older)), 0);
    // One result is stored at this point, so the planned number is 2.
    w.MakeEventSpectrumPath();
    const std::string planned = folder.file("Event_2_fft.dat");
    ASSERT_EQ(w.EventSpectrumPath.ToUtf8(), planned);
    auto own = std::make_unique<ResultT>();
    own->mode = &mode;
    own->fftDataFile = w.EventSpectrumPath;
    ASSERT_EQ(w.AddToStorage(std::move(own)), 0);
    // Created after the name was planned and stored in the result, which is the order that forces
    // the writer to change the name.
    std::ofstream(planned, std::ios::binary) << "another window's file";

    human_spectrum_write::FillAxis(*w.AxisChannels[0], 0, 900, 0.5, 1.0);
    w.WriteEventSpectrumFile();
    EXPECT_EQ(ReadFileBytes(planned), "another window's file");
    const std::string written = folder.file("Event_3_fft.dat");
    EXPECT_EQ(w.EventSpectrumPath.ToUtf8(), written);
    // The result that held the planned path follows the file to its new name; the older result,
    // which names another path, must not be touched.
    EXPECT_EQ(w.measurementStorage[1]->fftDataFile.ToUtf8(), written);
    EXPECT_EQ(w.measurementStorage[0]->fftDataFile.ToUtf8(), folder.file("Event_9_fft.dat"));
    EXPECT_EQ(human_spectrum_write::NumpyRows(written).size(), 802u);
}

TEST(HumanSpectrumFileWrite, WithoutSpectraTheFileKeepsItsHeaderOrIsNotWritten) {
    TempDirT folder("hspecempty");
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(161));
    auto& w = *rig.form;
    w.storageFolder = folder.upath() + "/";
    w.MakeEventSpectrumPath();
    // No channel holds a spectrum array: nothing is written.
    for (auto* ch : w.AxisChannels)
        ch->Spectrum1.reset();
    w.WriteEventSpectrumFile();
    EXPECT_FALSE(std::filesystem::exists(folder.file("Event_1_fft.dat")));
    // Arrays without lines: the header alone.
    for (auto* ch : w.AxisChannels) {
        // The path made above is still in use, since the first call wrote nothing. An allocated
        // array is enough for the file to be created, even with no lines in it.
        ch->Spectrum1 = std::make_unique<float[]>(4);
        ch->SpectrumLines1 = 0;
    }
    w.WriteEventSpectrumFile();
    const std::string bytes = ReadFileBytes(folder.file("Event_1_fft.dat"));
    // These five bytes are the two of the superscript, the bracket and CR LF. The four line feeds
    // belong to the rate line, two blank lines and the column heads, so no data line follows.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "²)\r\n");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 4);
    // Without a data folder there is no name, and no file.
    w.storageFolder = UnicodeString();
    w.MakeEventSpectrumPath();
    EXPECT_TRUE(w.EventSpectrumPath.IsEmpty());
}

TEST(HumanSpectrumFileWrite, CloseTruncatedFileCutsAtTheRecordedLength) {
    TempDirT folder("hspecclose");
    const std::string path = folder.file("cut.dat");
    std::FILE* file = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    // The ten bytes may still be in the stream's buffer when the cut is asked for, so the length
    // must also hold after they are flushed.
    std::fputs("0123456789", file);
    EXPECT_EQ(CloseTruncatedFile(&file, 4), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(ReadFileBytes(path), "0123");
    // The first call has set the handle to null; closing again reports -105 instead of using the
    // closed stream.
    EXPECT_EQ(CloseTruncatedFile(&file, 4), -105);
}
