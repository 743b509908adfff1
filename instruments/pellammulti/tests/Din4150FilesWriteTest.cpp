// The event files of the building-vibration window as they land on disk:
// the event folder and its suffixes, time-data files read back by numpy
// (every line 52 bytes with CR LF, the time column without gaps, frames
// after the last confirmation cut off), spectrum files with their first
// frequency and scaling, and which files are kept or deleted.
#include "Din4150Rig.h"
#include "Frame_Config_MeasurementStorage.h"
#include "NumpyRows.h"
#include "TempDir.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Own names: test files are compiled several to a unit.
namespace din4150_files_write {

struct UserSettingsKeeperT {
    TFormatSettings saved = UserFormatSettings();
    ~UserSettingsKeeperT() { SetUserFormatSettings(saved); }
};

// numpy's reading of an event file: checks that every line after the
// header is 52 bytes ending in CR LF, then the rows as loadtxt reads them
// (decimal commas read as points), one row per line, 10 significant digits.
std::vector<std::vector<double>> NumpyRows(const std::string& path, int headerLines) {
    return numpy_rows::NumpyRows(
        path, "data = raw[" + std::to_string(headerLines) +
                  ":-1]\n"
                  "assert raw[-1] == b''\n"
                  "assert all(len(l) == 50 and b'\\n' not in l for l in data), 'width'\n");
}

// A time-domain module whose float frames the test writes; the channel's
// raw-data endpoint under it keeps them in its ring buffer.
class FrameSource : public VAZModule {
public:
    FrameSource() {
        SetType(VAZModuleType::TVRTPIIR);
        SetNativeInput(VAZ_DT_FLOAT);
        SetNativeOutput(VAZ_DT_FLOAT);
    }
    unsigned int CalcOutBufferSize() override { return 1000; }
    int GetModuleDomain() override { return VAZ_DOMAIN_TIME; }
    void Deliver(const std::vector<float>& values) {
        auto* out = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT));
        ASSERT_NE(out, nullptr);
        std::copy(values.begin(), values.end(), out);
        SetOBNumValuesAvailable(static_cast<unsigned int>(values.size()));
        for (const ModuleInfo& child : GetConnectedModuleList()) {
            child.module->Synchronize();
            child.module->SignalProcessing();
        }
    }
};

// Time-module values to file values: the channels' k-factors (not the
// mode's) and the SI multipliers of the time and spectrum modules.
const double kFactors[3] = {2.0, 1.0, 0.5};
constexpr double TimeMultiplier = 2.5;
constexpr double SpectrumMultiplier = 0.5;

// A building-vibration window on the rig with its event folder in a
// temporary directory. Each axis' raw-data endpoint runs at 8000 samples/s
// (8 cycles per second: frames of 1000 samples) under an input of 96000
// samples/s, with a ring of 0.25 s plus the newest frame: 3000 samples.
struct EventFilesFixture {
    explicit EventFilesFixture(unsigned type = 131) : rig(din4150_rig::Options(type)) {
        form = rig.form;
        form->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText(
            UnicodeString(dir.file("run")));
        form->PrepareEventFolder();
        for (double& k : mode.kFactor)
            k = 7.0;
        mode.standard = 11;
        form->currentMode = &mode;
        for (int a = 0; a < 3; ++a) {
            Pellam4150Channel* c = form->axis_channels[a];
            c->k = kFactors[a];
            c->inputSampleInterval = 1.0 / 96000.0;
            c->halfSpectrumCycles = 2;
            c->frequencyResolution = 0.25;
            VAZEndpoint* time = c->Slot(18);
            time->DisconnectFromParent();
            source[a] = new FrameSource;
            source[a]->SetSampleRate(8000.0);
            source[a]->SetFrameRate(8.0);
            source[a]->ConnectChildModule(time, VAZDataTypeBit(VAZ_DT_FLOAT));
            source[a]->ResizeOutBuffers();
            time->SetRBUsage(RB_FLOAT);
            time->SetRBProcessTime_sec(0.25);
            // The multipliers as the modules end up with them (the endpoints
            // would fold their instrument factor in).
            time->VAZModule::SetSIMultiplier(TimeMultiplier);
            c->Slot(17)->SetSampleRate(800.0);
            c->Slot(17)->VAZModule::SetSIMultiplier(SpectrumMultiplier);
        }
        form->measuredTime = 10.0;
        auto event = std::make_unique<ResultT>();
        event->eventNumber = 4;
        form->measurementStorage.push_back(std::move(event));
        Fill(0);
    }
    // With PX_DIN4150_SEEDS naming a folder, the event files written are
    // also left there (the fuzz target's seeds are taken from them).
    ~EventFilesFixture() {
        form->currentMode = nullptr;
        for (auto* c : form->axis_channels) {
            c->Slot(18)->DisconnectFromParent();
            c->rawBlock = nullptr;
            c->rawBlockCount = 0;
        }
        if (const char* seeds = std::getenv("PX_DIN4150_SEEDS"))
            for (const char* name : {"Event_4.dat", "Event_4_fft.dat", "Event_1.dat"})
                if (FileExists(EventFile(name)))
                    WriteFileBytes(std::string(seeds) + "/" + std::to_string(++seedCount) + "_" +
                                       name,
                                   ReadFileBytes(EventFile(name).ToUtf8()));
    }
    static inline int seedCount = 0;

    // Sample i of the whole signal of axis a, before the k-factor.
    static float Sample(int a, long i) {
        const double t = i / 8000.0;
        if (a == 0)
            return static_cast<float>(3.0 * std::sin(2 * M_PI * 50 * t));
        if (a == 1)
            return static_cast<float>(-1.25 * std::cos(2 * M_PI * 7 * t));
        return static_cast<float>(0.001 * static_cast<double>(i % 977));
    }
    // Frames delivered until the ring holds the samples from frames × 1000
    // on; its newest frame (the channel's raw block) is frame frames + 2.
    void Fill(long frames) {
        for (; delivered <= frames + 2; ++delivered)
            for (int a = 0; a < 3; ++a) {
                std::vector<float> frame(1000);
                for (long i = 0; i < 1000; ++i)
                    frame[static_cast<std::size_t>(i)] = Sample(a, delivered * 1000 + i);
                source[a]->Deliver(frame);
            }
    }
    UnicodeString EventFile(const std::string& name) const {
        return form->event_folder + name.c_str();
    }

    TempDirT dir{"din4150files"};
    din4150_rig::Rig rig;
    TForm_Pellam4150* form = nullptr;
    MeasurementModeT mode{71};
    FrameSource* source[3] = {nullptr, nullptr, nullptr};
    long delivered = 0;
};

TEST(Din4150FilesFolder, RepeatedNamesGetTheNextSuffixAndTheListFileTakesTheBaseName) {
    EventFilesFixture f;
    const std::string first = f.form->event_folder.ToUtf8();
    EXPECT_EQ(first.substr(0, f.dir.path().size()), f.dir.path());
    EXPECT_EQ(first.back(), '/');
    EXPECT_EQ(f.form->asd_file.ToUtf8(),
              first + ExtractFileName(first.substr(0, first.size() - 1).c_str()).ToUtf8() + ".asd");
    EXPECT_FALSE(f.form->event_folder_created);

    ASSERT_TRUE(ForceDirectories(f.form->event_folder));
    f.form->PrepareEventFolder();
    const std::string second = f.form->event_folder.ToUtf8();
    EXPECT_EQ(second, first.substr(0, first.size() - 1) + "(1)/");
    ASSERT_TRUE(ForceDirectories(f.form->event_folder));
    f.form->PrepareEventFolder();
    EXPECT_EQ(f.form->event_folder.ToUtf8(), first.substr(0, first.size() - 1) + "(2)/");
    // The list file keeps the name without the suffix.
    EXPECT_EQ(ExtractFileName(f.form->asd_file),
              ExtractFileName(UnicodeString(first.substr(0, first.size() - 1).c_str())) + ".asd");
}

TEST(Din4150FilesTime, HistoryAndConfirmedFramesReadBackByNumpyWithoutTheUnconfirmedTail) {
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "decimal comma" : "decimal point");
        UserSettingsKeeperT keep;
        SetUserFormatSettings(comma ? TFormatSettings::German() : TFormatSettings::English());
        EventFilesFixture f;
        const UnicodeString name = f.EventFile("Event_4.dat");
        ASSERT_EQ(f.form->OpenTimeDataFile(name), 0);
        EXPECT_TRUE(f.form->event_folder_created);
        // Start: elapsed time - the time module's ring time + (lag - 1) /
        // cycles per second.
        const double start = 10.0 - 0.25 + 1.0 / 8.0;
        EXPECT_DOUBLE_EQ(f.form->current_time_file->start_time, start);
        ASSERT_EQ(f.form->AppendTimeData(0, 1), 0); // history 0..1999, confirmed
        ASSERT_EQ(f.form->AppendTimeData(0, 4), 0); // frame 2000..2999, confirmed
        f.Fill(1);
        ASSERT_EQ(f.form->AppendTimeData(0, 2), 0); // 3000..3999, unconfirmed
        f.Fill(2);
        ASSERT_EQ(f.form->AppendTimeData(0, 3), 0); // confirms 3000..3999; 4000..4999 not
        ResultT* event = f.form->current_time_file->result;
        ASSERT_EQ(f.form->CloseTimeDataFile(0), 0);
        EXPECT_EQ(f.form->current_time_file, nullptr);
        EXPECT_EQ(event->timeDataFile, name);

        const std::vector<std::vector<double>> rows = NumpyRows(name.ToUtf8(), 5);
        ASSERT_EQ(rows.size(), 4000u);
        // The history is the ring less its newest frame, then the frames as
        // they came: row r holds sample r.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), 4u);
            EXPECT_NEAR(rows[r][0], start + static_cast<double>(r) / 8000.0, 1e-6) << r;
            for (int a = 0; a < 3; ++a) {
                const double expected = EventFilesFixture::Sample(a, static_cast<long>(r)) *
                                        kFactors[a] * TimeMultiplier;
                EXPECT_NEAR(rows[r][static_cast<std::size_t>(a + 1)], expected,
                            std::fabs(expected) * 1e-4 + 1e-9)
                    << r << " axis " << a;
            }
        }
        const std::string bytes = ReadFileBytes(name.ToUtf8());
        EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_NE(bytes.find(comma ? "Abtastrate = 8000,000000 Werte pro Sekunde\r\n\r\n"
                                   : "Abtastrate = 8000.000000 Werte pro Sekunde\r\n\r\n"),
                  std::string::npos);
        EXPECT_NE(bytes.find(comma ? "(9,875000 s nach dem Messbeginn)\r\n"
                                   : "(9.875000 s nach dem Messbeginn)\r\n"),
                  std::string::npos);
        EXPECT_NE(bytes.find("\r\n\r\nZeit (s)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z "
                             "(mm/s)\r\n"),
                  std::string::npos);
    }
}

TEST(Din4150FilesTime, PeopleInBuildingsHeadsCarryNoUnit) {
    EventFilesFixture f(129);
    const UnicodeString name = f.EventFile("Event_4.dat");
    ASSERT_EQ(f.form->OpenTimeDataFile(name), 0);
    ASSERT_EQ(f.form->AppendTimeData(0, 1), 0);
    ASSERT_EQ(f.form->CloseTimeDataFile(0), 0);
    const std::string bytes = ReadFileBytes(name.ToUtf8());
    EXPECT_NE(bytes.find("\r\n\r\nZeit (s)\tMesswert X\tMesswert Y\tMesswert Z\r\n"),
              std::string::npos);
    EXPECT_EQ(bytes.find("mm/s"), std::string::npos);
}

TEST(Din4150FilesTime, SlotsCurrentPreviousAndTheirFailures) {
    EventFilesFixture f;
    EXPECT_EQ(f.form->AppendTimeData(0, 1), -105);
    EXPECT_EQ(f.form->CloseTimeDataFile(0), -105);
    EXPECT_EQ(f.form->DiscardTimeDataFile(), -105);
    // A name outside the event folder opens nothing.
    EXPECT_EQ(f.form->OpenTimeDataFile(UnicodeString(f.dir.file("Event_1.dat"))), -102);
    EXPECT_FALSE(FileExists(UnicodeString(f.dir.file("Event_1.dat"))));
    f.form->current_time_file->Clear();
    f.form->current_time_file = nullptr;

    const UnicodeString a = f.EventFile("Event_1.dat"), b = f.EventFile("Event_2.dat");
    ASSERT_EQ(f.form->OpenTimeDataFile(a), 0);
    EXPECT_EQ(f.form->OpenTimeDataFile(b), -105);
    EXPECT_EQ(f.form->AppendTimeData(0, 0), -102);
    EXPECT_EQ(f.form->ShiftTimeDataFile(), 0);
    ASSERT_NE(f.form->previous_time_file, nullptr);
    ASSERT_EQ(f.form->OpenTimeDataFile(b), 0);
    EXPECT_NE(f.form->current_time_file, f.form->previous_time_file);
    ASSERT_EQ(f.form->AppendTimeData(1, 1), 0);
    // Discarding the current file deletes it; the previous one takes over.
    TForm_Pellam4150::RawDataFileStateT* previous = f.form->previous_time_file;
    ASSERT_EQ(f.form->DiscardTimeDataFile(), 0);
    EXPECT_FALSE(FileExists(b));
    EXPECT_EQ(f.form->current_time_file, previous);
    EXPECT_EQ(f.form->previous_time_file, nullptr);
    ASSERT_EQ(f.form->CloseTimeDataFile(0), 0);
    // The history written into the previous file stays: 2000 lines of 52 bytes.
    const std::string bytes = ReadFileBytes(a.ToUtf8());
    const std::size_t data = bytes.find("\r\n+") + 2;
    EXPECT_EQ(bytes.size() - data, 2000u * 52u);
}

TEST(Din4150FilesTime, ClosingTheLastWrittenEventAsksForARewrite) {
    EventFilesFixture f;
    f.form->written_event = 4;
    f.form->rewrite_last_record = false;
    ASSERT_EQ(f.form->OpenTimeDataFile(f.EventFile("Event_4.dat")), 0);
    ASSERT_EQ(f.form->CloseTimeDataFile(0), 0);
    EXPECT_TRUE(f.form->rewrite_last_record);
}

TEST(Din4150FilesSpectrum, FirstFrequencyScalingAndTheHeaderOfAnEmptyFile) {
    struct Case {
        double df;
        double first;
    };
    for (const Case c : {Case{0.25, 1.0}, Case{0.3, 0.9}}) {
        SCOPED_TRACE(c.df);
        EventFilesFixture f;
        for (auto* channel : f.form->axis_channels)
            channel->frequencyResolution = c.df;
        f.form->measurementStorage.back()->eventSlot = 1;
        f.form->spectrum_slots.assign(3, std::vector<std::vector<float>>(3));
        f.form->spectrum_slots[1][0] = {1.0f, -2.0f, 0.5f};
        f.form->spectrum_slots[1][1] = {0.0f, 4.0f, 8.0f};
        f.form->spectrum_slots[1][2] = {3.0f, 3.0f, -0.1f};
        ASSERT_EQ(f.form->OpenTimeDataFile(f.EventFile("Event_4.dat")), 0);
        f.form->current_spectrum_name = f.EventFile("Event_4_fft.dat");
        ASSERT_EQ(f.form->OpenSpectrumFile(), 0);
        EXPECT_EQ(f.form->OpenSpectrumFile(), -105);
        ASSERT_EQ(f.form->WriteSpectrumData(0), 0);
        ASSERT_EQ(f.form->CloseSpectrumFile(0), 0);
        EXPECT_EQ(f.form->measurementStorage.back()->fftDataFile, f.form->current_spectrum_name);
        const auto rows = NumpyRows(f.form->current_spectrum_name.ToUtf8(), 4);
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t r = 0; r < 3; ++r) {
            EXPECT_NEAR(rows[r][0], c.first + static_cast<double>(r) * c.df, 1e-6);
            for (int a = 0; a < 3; ++a) {
                const float v = f.form->spectrum_slots[1][static_cast<std::size_t>(a)][r];
                const double expected =
                    (v > 0 ? v : 0) * std::sqrt(2.0) * kFactors[a] * SpectrumMultiplier;
                EXPECT_NEAR(rows[r][static_cast<std::size_t>(a + 1)], expected,
                            expected * 1e-4 + 1e-9);
            }
        }
    }
    // Nothing written: the file keeps its header.
    EventFilesFixture f;
    ASSERT_EQ(f.form->OpenTimeDataFile(f.EventFile("Event_4.dat")), 0);
    f.form->current_spectrum_name = f.EventFile("Event_4_fft.dat");
    ASSERT_EQ(f.form->OpenSpectrumFile(), 0);
    EXPECT_EQ(f.form->WriteSpectrumData(0), -102);
    ASSERT_EQ(f.form->CloseSpectrumFile(0), 0);
    const std::string bytes = ReadFileBytes(f.form->current_spectrum_name.ToUtf8());
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_NE(bytes.find("bei Frequenz f (Hz)\tMesswert X (mm/s)"), std::string::npos);
    // The rate line is the spectrum module's.
    EXPECT_NE(bytes.find("Abtastrate = 800.000000 Werte pro Sekunde\r\n"), std::string::npos);
}

TEST(Din4150FilesSpectrum, DiscardingTheCurrentFileBringsBackThePreviousOne) {
    EventFilesFixture f;
    f.form->current_spectrum_name = f.EventFile("Event_3_fft.dat");
    ASSERT_EQ(f.form->OpenSpectrumFile(), 0);
    f.form->previous_spectrum_file = f.form->current_spectrum_file;
    f.form->previous_spectrum_name = f.form->current_spectrum_name;
    f.form->previous_spectrum_length = f.form->current_spectrum_length;
    f.form->current_spectrum_file = nullptr;
    f.form->current_spectrum_name = f.EventFile("Event_4_fft.dat");
    ASSERT_EQ(f.form->OpenSpectrumFile(), 0);
    ASSERT_EQ(f.form->DiscardSpectrumFile(), 0);
    EXPECT_FALSE(FileExists(f.EventFile("Event_4_fft.dat")));
    EXPECT_EQ(f.form->current_spectrum_name, f.EventFile("Event_3_fft.dat"));
    EXPECT_EQ(f.form->previous_spectrum_file, nullptr);
    ASSERT_EQ(f.form->CloseSpectrumFile(0), 0);
    EXPECT_EQ(f.form->DiscardSpectrumFile(), -105);
    EXPECT_TRUE(FileExists(f.EventFile("Event_3_fft.dat")));
}

TEST(Din4150FilesDelete, RatingAndRecordingLevelDecideWhichEventKeepsItsFiles) {
    struct Case {
        unsigned flags;
        int ad;
        int standard;
        bool kept;
    };
    const Case cases[] = {
        {0x10, 1, 11, false}, {0x10, 2, 11, true},  {0x10, 2, 15, true},
        {0x10, 2, 12, false}, {0x20, 1, 11, true},  {0x20, 2, 15, true},
        {0x20, 0, 11, false}, {0x08, 2, 11, false}, {0x00, 2, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " AD " << c.ad << " standard " << c.standard);
        EventFilesFixture f;
        f.mode.standard = c.standard;
        TComboBox* levels = f.form->Frame_Config_MeasurementStorage->ComboBox_AnalyseData;
        while (levels->Items()->Count() < 3)
            levels->Items()->Add("level");
        levels->SetItemIndex(c.ad);
        ASSERT_EQ(levels->ItemIndex(), c.ad);
        ASSERT_TRUE(ForceDirectories(f.form->event_folder));
        const UnicodeString time = f.EventFile("Event_7.dat"), fft = f.EventFile("Event_7_fft.dat");
        WriteFileBytes(time.ToUtf8(), "t");
        WriteFileBytes(fft.ToUtf8(), "f");
        EXPECT_EQ(f.form->DeleteUnkeptEventFiles(time, c.flags), 0);
        EXPECT_EQ(FileExists(time), c.kept);
        EXPECT_EQ(FileExists(fft), c.kept);
    }
    EventFilesFixture f;
    EXPECT_EQ(f.form->DeleteUnkeptEventFiles(f.EventFile("Event_7.txt"), 0), -105);
    // A name outside the event folder is never deleted.
    const std::string outside = f.dir.file("Event_8.dat");
    WriteFileBytes(outside, "x");
    EXPECT_EQ(f.form->DeleteUnkeptEventFiles(UnicodeString(outside), 0), 0);
    EXPECT_TRUE(FileExists(UnicodeString(outside)));
}

} // namespace din4150_files_write
