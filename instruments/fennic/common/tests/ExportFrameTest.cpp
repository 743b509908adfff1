// The export and storage frame against a window stand-in that records which
// writer ran and writes its files through the frame: file names, the format
// extension, the clock fields, the storage methods on the manual clock, the
// result file written through a temporary file, and the settings keys.
#include "FennicFrameExport.h"

#include "Classes.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "Inihelper.h"
#include "ScopedUmask.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One writer call the frame made.
struct ExportCall {
    std::string writer; // "image", "png", "metafile", "text"
    int destination;
};

// The window as the frame sees it. Its writers store a small file through
// the frame, or fail part way when told to.
class FakeExportHost : public ExportHost {
public:
    explicit FakeExportHost(std::string folder) : folder(std::move(folder)) {}

    void ExportChartImage(int destination, bool png) override {
        Write(png ? "png" : "image", destination);
    }
    void ExportChartMetafile(int destination) override { Write("metafile", destination); }
    void ExportSpectrumText(int destination) override { Write("text", destination); }
    void SendFileToMailOutputs(const UnicodeString& fileName) override {
        mailed.push_back(fileName.ToUtf8());
    }
    bool IsRunning() const override { return running; }
    // "%i" is the instance number; a name without folder goes to the data
    // folder; "%?" stands for a placeholder that cannot be expanded.
    int ParseExportFilename(UnicodeString& name) override {
        std::string s = name.ToUtf8();
        if (s.empty() || s.find("%?") != std::string::npos)
            return -100;
        for (std::size_t p; (p = s.find("%i")) != std::string::npos;)
            s.replace(p, 2, "7");
        if (s.find_first_of("/\\") == std::string::npos)
            s = folder + "/" + s;
        name = UnicodeString(s);
        return 0;
    }
    TForm* GetForm() override { return nullptr; }
    TBitBtn* GetCopyButton() override { return nullptr; }

    void Write(const std::string& writer, int destination) {
        calls.push_back({writer, destination});
        if (destination == 1 || !frame)
            return;
        const UnicodeString name =
            destination == 3 ? frame->BuildFixedFileName() : frame->BuildFileName();
        if (name.IsEmpty())
            return;
        frame->WriteResultFile(name, [this, writer](const UnicodeString& path) {
            std::ofstream out(path.ToUtf8(), std::ios::binary | std::ios::trunc);
            out << writer << " part";
            if (failWrites)
                return false;
            out << " complete";
            return static_cast<bool>(out);
        });
    }

    std::string folder;
    TFrame_ExportFyx* frame = nullptr;
    bool running = false;
    bool failWrites = false;
    std::vector<ExportCall> calls;
    std::vector<std::string> mailed;
};

class ExportFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<FakeExportHost>(dir.path());
        frame = std::make_unique<TFrame_ExportFyx>(nullptr, host.get());
        host->frame = frame.get();
        frame->Init();
    }
    void TearDown() override {
        ::ProcessMessages();
        DialogService().Reset();
    }

    // Destination file, the given method, files in the test folder.
    void StoreToFiles(int method, const char* name = "Daten.bmp") {
        frame->FillStorageMethods(2);
        frame->RadioButton_ToFile->SetChecked(true);
        frame->VrStrEdit_File->SetText(name);
        frame->ComboBox_StorageMethod->UserSelect(method);
    }
    void Tick(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            clock->AdvanceMs(1000);
            ::ProcessMessages();
        }
    }
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }

    ScopedManualClock clock;
    TempDirT dir{"exportframe"};
    std::unique_ptr<FakeExportHost> host;
    std::unique_ptr<TFrame_ExportFyx> frame;
};

TEST_F(ExportFrameTest, FormatChoiceSetsTheExtensionOfTheFileName) {
    struct Case {
        const char* before;
        TRadioButton* TFrame_ExportFyx::*format;
        const char* after;
    };
    const Case cases[] = {
        {"Daten.bmp", &TFrame_ExportFyx::RadioButton_Text, "Daten.txt"},
        {"C:\\Mess\\Spektrum", &TFrame_ExportFyx::RadioButton_PNG, "C:\\Mess\\Spektrum.png"},
        {"Daten.txt", &TFrame_ExportFyx::RadioButton_EMF, "Daten.svg"},
        {"/mess.d/Lauf", &TFrame_ExportFyx::RadioButton_Text, "/mess.d/Lauf.txt"},
        {"Lauf%i.png", &TFrame_ExportFyx::RadioButton_Bitmap, "Lauf%i.bmp"},
    };
    for (const Case& c : cases) {
        // Start from another format so that the click is a change.
        TRadioButton* other = c.format == &TFrame_ExportFyx::RadioButton_Text
                                  ? frame->RadioButton_PNG
                                  : frame->RadioButton_Text;
        other->SetChecked(true);
        frame->VrStrEdit_File->SetText(c.before);
        (frame.get()->*c.format)->Click();
        EXPECT_EQ(frame->VrStrEdit_File->Text(), c.after) << c.before;
    }
}

TEST_F(ExportFrameTest, ClockFieldsKeepAtLeastOneSecondAndAtMostTheTwoHourDigits) {
    struct Case {
        const char* entry;
        const char* shown;
        unsigned ms;
    };
    const Case cases[] = {
        {"00:00:00", "00:00:01", 1000},
        {"01:30:00", "01:30:00", 5400000},
        {"99:99:99", "99:59:59", 359999000},
        {"", "00:00:01", 1000},
    };
    StoreToFiles(StorageMethod::Periodic);
    for (const Case& c : cases) {
        frame->MaskEdit_StorageClock->SetText(c.entry);
        EXPECT_EQ(frame->MaskEdit_StorageClock->Text(), c.shown) << c.entry;
        EXPECT_EQ(frame->Timer_Storage->Interval(), c.ms) << c.entry;
    }
    frame->ComboBox_StorageMethod->UserSelect(StorageMethod::LimitExceeded);
    for (const Case& c : cases) {
        frame->MaskEdit_BlockStorageTime->SetText(c.entry);
        EXPECT_EQ(frame->MaskEdit_BlockStorageTime->Text(), c.shown) << c.entry;
        EXPECT_EQ(frame->Timer_Storage->Interval(), c.ms) << c.entry;
    }
}

TEST_F(ExportFrameTest, FileNamesAreNumberedOrFixedAndEmptyWhenTheyCannotBeBuilt) {
    frame->VrStrEdit_File->SetText("Daten.bmp");
    EXPECT_EQ(frame->BuildFileName(), Path("Daten.bmp"));
    std::ofstream(Path("Daten.bmp")) << "x";
    EXPECT_EQ(frame->BuildFileName(), Path("Daten(1).bmp"));

    // The numbered name creates its folder; the fixed one is "data" there.
    frame->VrStrEdit_File->SetText(UnicodeString(Path("Mess/Lauf%i.png")));
    EXPECT_EQ(frame->BuildFileName(), Path("Mess/Lauf7.png"));
    EXPECT_TRUE(fs::is_directory(Path("Mess")));
    EXPECT_EQ(frame->BuildFixedFileName(), Path("Mess/data.png"));
    frame->VrStrEdit_File->SetText("C:\\Mess\\Lauf%i.png");
    EXPECT_EQ(frame->BuildFixedFileName(), "C:\\Mess\\data.png");

    for (const char* bad : {"", "Lauf%?.png"}) {
        frame->VrStrEdit_File->SetText(bad);
        EXPECT_TRUE(frame->BuildFileName().IsEmpty()) << bad;
        EXPECT_TRUE(frame->BuildFixedFileName().IsEmpty()) << bad;
    }
}

TEST_F(ExportFrameTest, RelativeFileNamesStayInsideTheDataFolder) {
    const DefaultDirsT kept = GetDefaultDirs();
    SetDefaultBaseDir(UnicodeString(Path("base")));
    const std::string data = Path("base/Data");
    struct Case {
        std::string entry, numbered, fixed;
    };
    const Case cases[] = {
        {"Mess/x.txt", data + "/Mess/x.txt", data + "/Mess/data.txt"},
        {"../x.txt", data + "/x.txt", data + "/data.txt"},
        {"Mess/../../../x.txt", data + "/x.txt", data + "/data.txt"},
        {"./Mess/./x.txt", data + "/Mess/x.txt", data + "/Mess/data.txt"},
        {Path("abs/x.txt"), Path("abs/x.txt"), Path("abs/data.txt")},
    };
    for (const Case& c : cases) {
        frame->VrStrEdit_File->SetText(UnicodeString(c.entry));
        EXPECT_EQ(frame->BuildFileName(), UnicodeString(c.numbered)) << c.entry;
        EXPECT_EQ(frame->BuildFixedFileName(), UnicodeString(c.fixed)) << c.entry;
    }
    RestoreDefaultDirs(kept);
}

TEST_F(ExportFrameTest, ResultFileAppearsOnlyWhenItsWriterFinished) {
    const UnicodeString name(Path("Spektrum.txt"));
    auto writes = [](const char* text, bool ok) {
        return [text, ok](const UnicodeString& path) {
            std::ofstream(path.ToUtf8(), std::ios::binary | std::ios::trunc) << text;
            return ok;
        };
    };

    EXPECT_EQ(frame->WriteResultFile(name, writes("first", true)), 0);
    EXPECT_EQ(ReadAll(Path("Spektrum.txt")), "first");
    EXPECT_EQ(frame->GetLastFileName(), name);

    // A failed write leaves the earlier file as it was and no temporary one.
    EXPECT_EQ(frame->WriteResultFile(name, writes("half", false)), -102);
    EXPECT_EQ(
        frame->WriteResultFile(
            name, [](const UnicodeString&) -> bool { throw std::runtime_error("disk full"); }),
        -102);
    EXPECT_EQ(ReadAll(Path("Spektrum.txt")), "first");
    EXPECT_EQ(frame->GetLastFileName(), name);

    // A writer that reports success without leaving a file stores nothing.
    const UnicodeString other(Path("Leer.txt"));
    EXPECT_EQ(frame->WriteResultFile(other,
                                     [](const UnicodeString& path) {
                                         DeleteFile(path);
                                         return true;
                                     }),
              -102);
    EXPECT_EQ(frame->WriteResultFile(UnicodeString(Path("none/x.txt")), writes("x", true)), -102);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Spektrum.txt"});
}

TEST_F(ExportFrameTest, ResultFilesTakeTheModeTheUmaskGives) {
    const UnicodeString name(Path("Spektrum.txt"));
    const std::string text = "1\n";
    for (const auto& [mask, mode] : {std::pair{027, 0640}, std::pair{022, 0644}}) {
        ScopedUmaskT scoped(static_cast<mode_t>(mask));
        ASSERT_EQ(frame->WriteResultFile(name, TextResultWriter(text)), 0);
        EXPECT_EQ(FileModeBits(name.ToUtf8()), mode) << std::oct << mask;
        fs::remove(name.ToUtf8());
    }
}

TEST_F(ExportFrameTest, ExportCallsTheWriterOfTheChosenFormat) {
    struct Case {
        TRadioButton* TFrame_ExportFyx::*format;
        const char* writer;
    };
    const Case cases[] = {
        {&TFrame_ExportFyx::RadioButton_Bitmap, "image"},
        {&TFrame_ExportFyx::RadioButton_PNG, "png"},
        {&TFrame_ExportFyx::RadioButton_EMF, "metafile"},
        {&TFrame_ExportFyx::RadioButton_Text, "text"},
    };
    for (const Case& c : cases) {
        (frame.get()->*c.format)->SetChecked(true);
        host->calls.clear();
        frame->RadioButton_ToClipboard->SetChecked(true);
        frame->ExportNow();
        frame->RadioButton_ToFile->SetChecked(true);
        frame->ExportNow();
        frame->Export(3);
        ASSERT_EQ(host->calls.size(), 3u) << c.writer;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(host->calls[k].writer, c.writer);
            EXPECT_EQ(host->calls[k].destination, k + 1);
        }
    }
}

TEST_F(ExportFrameTest, LastFileNameIsOnlyAFileTheLastExportCompleted) {
    frame->RadioButton_ToFile->SetChecked(true);
    frame->VrStrEdit_File->SetText("Daten.bmp");
    frame->Export(3);
    EXPECT_EQ(frame->GetLastFileName(), Path("data.bmp"));
    EXPECT_EQ(ReadAll(Path("data.bmp")), "image part complete");

    host->failWrites = true;
    frame->Export(3);
    EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
    EXPECT_EQ(ReadAll(Path("data.bmp")), "image part complete");

    host->failWrites = false;
    frame->Export(2);
    EXPECT_EQ(frame->GetLastFileName(), Path("Daten.bmp"));
    frame->RadioButton_ToClipboard->SetChecked(true);
    frame->ExportNow();
    EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
}

TEST_F(ExportFrameTest, PeriodicStoreRunsOnTheClockOnlyWhileMeasuringToAFile) {
    StoreToFiles(StorageMethod::Periodic);
    frame->MaskEdit_StorageClock->SetText("00:00:10");
    frame->UpdateStorageTimer();
    EXPECT_FALSE(frame->Timer_Storage->Enabled()); // not measuring

    host->running = true;
    frame->UpdateStorageTimer();
    ASSERT_TRUE(frame->Timer_Storage->Enabled());
    Tick(9);
    EXPECT_TRUE(host->calls.empty());
    Tick(1);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].destination, 2);
    EXPECT_EQ(host->mailed, std::vector<std::string>{Path("Daten.bmp")});
    Tick(10);
    EXPECT_EQ(host->mailed.back(), Path("Daten(1).bmp"));

    // A store that wrote nothing mails nothing.
    host->failWrites = true;
    Tick(10);
    EXPECT_EQ(host->calls.size(), 3u);
    EXPECT_EQ(host->mailed.size(), 2u);

    // The clipboard stops the clock; so does switching off.
    frame->RadioButton_ToClipboard->SetChecked(true);
    EXPECT_FALSE(frame->Timer_Storage->Enabled());
    frame->RadioButton_ToFile->SetChecked(true);
    EXPECT_TRUE(frame->Timer_Storage->Enabled());
    frame->StopStorageTimer();
    Tick(30);
    EXPECT_EQ(host->calls.size(), 3u);
}

TEST_F(ExportFrameTest, TriggeredStoresKeepTheMinimumIntervalWhenAsked) {
    // A trigger on every one-second cycle for 25 s.
    struct Case {
        int method;
        bool limited;
        bool toFile;
        std::size_t stores;
    };
    const Case cases[] = {
        {StorageMethod::LimitExceeded, true, true, 3},   // at 0, 10 and 20 s
        {StorageMethod::LimitExceeded, false, true, 26}, // every cycle
        {StorageMethod::LimitCrossing, true, true, 3},   {StorageMethod::Trigger, false, true, 26},
        {StorageMethod::Trigger, true, false, 0}, // clipboard: nothing
        {StorageMethod::Periodic, false, true, 0},       {StorageMethod::Manual, false, true, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        StoreToFiles(c.method);
        frame->CheckBox_LimitStorageFrequency->SetChecked(c.limited);
        frame->MaskEdit_BlockStorageTime->SetText("00:00:10");
        if (!c.toFile)
            frame->RadioButton_ToClipboard->SetChecked(true);
        for (int t = 0; t <= 25; ++t) {
            frame->TriggerStorage();
            Tick(1);
        }
        EXPECT_EQ(host->calls.size(), c.stores) << c.method << " " << c.limited;
        EXPECT_TRUE(host->mailed.empty());
        frame.reset();
    }
}

TEST_F(ExportFrameTest, StorageMethodsByFeatureLevel) {
    frame->FillStorageMethods(1);
    EXPECT_EQ(frame->ComboBox_StorageMethod->Items()->Count(), 2);
    frame->FillStorageMethods(2);
    frame->FillStorageMethods(2);
    EXPECT_EQ(frame->ComboBox_StorageMethod->Items()->Count(), 5);
    EXPECT_EQ(frame->GetStorageMethod(), StorageMethod::Manual);
    frame->ComboBox_StorageMethod->UserSelect(StorageMethod::Trigger);
    EXPECT_TRUE(frame->CheckBox_LimitStorageFrequency->Visible());
    EXPECT_FALSE(frame->MaskEdit_StorageClock->Visible());
}

TEST_F(ExportFrameTest, SettingsReadBackAsWritten) {
    StoreToFiles(StorageMethod::LimitExceeded, "Lauf%i.txt");
    frame->RadioButton_Text->SetChecked(true);
    frame->MaskEdit_StorageClock->SetText("02:00:00");
    frame->CheckBox_LimitStorageFrequency->SetChecked(false);
    frame->MaskEdit_BlockStorageTime->SetText("00:01:30");
    TStringList written;
    frame->WriteConfig(&written);
    const char* expected[] = {
        "DataDestination=1",        "Filename=Lauf%i.txt",   "DataFormat=3",
        "StorageMethod=3",          "StorageClock=02:00:00", "LimitStorageFrequency=0",
        "BlockStorageTime=00:01:30"};
    ASSERT_EQ(written.Count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(written[i], expected[i]);

    FakeExportHost otherHost(dir.path());
    TFrame_ExportFyx other(nullptr, &otherHost);
    other.Init();
    other.FillStorageMethods(2);
    ConfigIOT reader(&written);
    other.ReadConfig(reader, 1);
    TStringList again;
    other.WriteConfig(&again);
    EXPECT_EQ(again.Text(), written.Text());
    EXPECT_TRUE(other.Panel_SaveToFile->Visible());
    EXPECT_FALSE(other.MaskEdit_BlockStorageTime->Enabled());
}

TEST_F(ExportFrameTest, UnusableSettingsValuesChangeNothingTheyShouldNot) {
    frame->FillStorageMethods(2);
    frame->RadioButton_PNG->SetChecked(true);
    frame->RadioButton_ToFile->SetChecked(true);
    TStringList lines;
    lines.Add("DataFormat=7");
    lines.Add("Filename=Daten.bmp");
    lines.Add("StorageMethod=9");
    lines.Add("StorageClock=ab:cd");
    ConfigIOT reader(&lines);
    frame->ReadConfig(reader, 1);
    EXPECT_TRUE(frame->RadioButton_PNG->Checked());
    EXPECT_EQ(frame->VrStrEdit_File->Text(), "Daten.png");
    EXPECT_EQ(frame->GetStorageMethod(), -1);
    EXPECT_EQ(frame->MaskEdit_StorageClock->Text(), "00:00:01");
    host->running = true;
    frame->UpdateStorageTimer();
    frame->TriggerStorage();
    EXPECT_FALSE(frame->Timer_Storage->Enabled());
    EXPECT_TRUE(host->calls.empty());

    // Pass 3 reads the file name alone; other passes read nothing.
    TStringList only;
    only.Add("Filename=Export/Neu.bmp");
    only.Add("DataFormat=3");
    ConfigIOT pass0(&only);
    frame->ReadConfig(pass0, 0);
    EXPECT_EQ(frame->VrStrEdit_File->Text(), "Daten.png");
    ConfigIOT pass3(&only);
    frame->ReadConfig(pass3, 3);
    EXPECT_EQ(frame->VrStrEdit_File->Text(), "Export/Neu.png");
    EXPECT_TRUE(frame->RadioButton_PNG->Checked());
}

TEST_F(ExportFrameTest, FolderChoiceKeepsTheNameAndExtension) {
    frame->VrStrEdit_File->SetText(UnicodeString(Path("alt/Lauf%i.png")));
    DialogService().PushFolder(UnicodeString(Path("neu")));
    frame->Button_DirClick(nullptr);
    EXPECT_EQ(frame->VrStrEdit_File->Text(), UnicodeString(Path("neu/Lauf%i.png")));
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Initial, UnicodeString(Path("alt")));

    DialogService().PushCancel();
    frame->Button_DirClick(nullptr);
    EXPECT_EQ(frame->VrStrEdit_File->Text(), UnicodeString(Path("neu/Lauf%i.png")));
}

} // namespace
