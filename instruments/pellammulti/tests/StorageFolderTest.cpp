// The storage folder of the whole-body window: a store written to its
// storage file and read back (also under other date settings and from older
// layouts), bad files that leave the store as it was, the automatic folder
// name, the history file, and the demo workspace's block run out on the
// manual clock into the store, the grid and the storage file.
#include "CsvFormat.h"
#include "DateUtils.h"
#include "Dialogs.h"
#include "Formathelper.h"
#include "Frame_Config_MeasurementStorage.h"
#include "ModeWindowRig.h"
#include "StorageFolderName.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using WholeBodyRig = mode_rig::ModeRig<TForm_Pellam2631>;

// Puts the user's settings back at the end of a test.
struct UserSettingsKeeperT {
    TFormatSettings saved = UserFormatSettings();
    ~UserSettingsKeeperT() { SetUserFormatSettings(saved); }
};

TFormatSettings Settings(const char* shortDate, const char* longTime, char16_t dateSeparator,
                         TFormatSettings fs = TFormatSettings::German()) {
    fs.ShortDateFormat = shortDate;
    fs.LongTimeFormat = longTime;
    fs.DateSeparator = dateSeparator;
    fs.TimeSeparator = u':';
    fs.DecimalSeparator = u',';
    return fs;
}

MeasurementModeT* WindowMode(TForm_PellamMulti& w, int id) {
    return w.FindModeNode(MeasurementModeT(id).GetShortName());
}

// Three results of two modes, the second with a remark that needs quoting
// and a spectrum file; day 13 keeps the dates unambiguous.
void FillStore(TForm_PellamMulti& w, int day = 13) {
    MeasurementModeT* modes[2] = {WindowMode(w, 13), WindowMode(w, 14)};
    for (int i = 0; i < 3; ++i) {
        ResultT r;
        r.mode = modes[i % 2];
        r.time = EncodeDateTime(2024, 3, static_cast<unsigned short>(day), 14,
                                static_cast<unsigned short>(7 + i), 9, 0);
        r.value[0] = 0.0123 * (i + 1);
        r.value[1] = 0.456;
        r.value[2] = 7.891 + i;
        r.total = r.value[2];
        // Long enough for every mode, so no note covers the read message.
        r.duration = 600 + i;
        r.exposureTime = 28800;
        if (i == 1) {
            r.remarks = UnicodeString::FromUtf8("Halle 3, \"Nord\"\nzweite Zeile \xC3\xA4");
            r.fftDataFile = w.storageFolder + "Event_2_fft.dat";
        }
        r.RecheckPlausibility();
        ASSERT_EQ(w.AddToStorage(r), 0);
    }
}

std::string Bytes(const UnicodeString& path) {
    return ReadFileBytes(path.ToUtf8());
}

struct StorageRigT {
    StorageRigT() : rig(mode_rig::ModeRigOptions(160)), w(*rig.form) {
        w.storageFolder = folder.upath() + "/";
    }
    TempDirT folder{"storagefolder"};
    WholeBodyRig rig;
    TForm_Pellam2631& w;
};

// The store goes to its file and comes back whole; writing what was read
// gives the same bytes, and Python's csv module finds every line.
TEST(StorageFolderRoundTrip, WriteReadWriteGivesTheSameBytes) {
    UserSettingsKeeperT keep;
    SetUserFormatSettings(Settings("dd.MM.yyyy", "hh:mm:ss", u'.'));
    StorageRigT r;
    FillStore(r.w);
    UnicodeString path = r.folder.ufile("first");
    ASSERT_EQ(r.w.ExportStorageCsv(path, 2), 0);
    EXPECT_EQ(path, r.folder.ufile("first.csv"));
    EXPECT_EQ(r.w.storageFilePath, path);
    const std::string first = Bytes(path);
    ASSERT_EQ(first.substr(0, 3), "\xEF\xBB\xBF");
    // The file names its spectrum file bare; the result keeps it beside the
    // file.
    EXPECT_NE(first.find(",\"Event_2_fft.dat\""), std::string::npos);
    EXPECT_EQ(r.w.measurementStorage[1]->fftDataFile, r.folder.ufile("Event_2_fft.dat"));

    const std::string command =
        "/usr/bin/python3 -c \"import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), "
        "delimiter=','))\n"
        "print(len(rows), len(rows[0]), rows[2][1], rows[2][-2].replace(chr(10), '|'), "
        "rows[1][2], sep=';')\" '" +
        path.ToUtf8() + "' > '" + r.folder.file("py.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(r.folder.file("py.txt")),
              "4;38;" + MeasurementModeT(14).GetShortName().ToUtf8() +
                  ";Halle 3, \"Nord\"|zweite Zeile \xC3\xA4;13.03.2024 14:07:09\n");

    r.w.ClearStorage();
    r.w.storageFolder = r.folder.upath() + "/";
    ASSERT_EQ(r.w.LoadStorageFile(path), 0);
    ASSERT_EQ(r.w.measurementStorage.size(), 3u);
    EXPECT_EQ(r.w.measurementStorage[1]->mode, WindowMode(r.w, 14));
    EXPECT_EQ(r.w.measurementStorage[2]->number, 3);
    EXPECT_EQ(r.w.StringGrid_Storage->RowCount(), 3 + r.w.StorageHeaderRows());
    UnicodeString again = r.folder.ufile("again.csv");
    ASSERT_EQ(r.w.ExportStorageCsv(again, 2), 0);
    EXPECT_EQ(Bytes(again), first);
}

// A file written under German, US or ISO settings reads on a system with
// other settings; the user's settings are back afterwards.
TEST(StorageFolderDates, FilesOfOtherDateSettingsAreDetected) {
    UserSettingsKeeperT keep;
    const TFormatSettings german = Settings("dd.MM.yyyy", "hh:mm:ss", u'.');
    const TFormatSettings us =
        Settings("M/d/yyyy", "h:mm:ss AMPM", u'/', TFormatSettings::English());
    const TFormatSettings iso = Settings("yyyy-MM-dd", "HH:mm:ss", u'-');
    struct Case {
        const char* name;
        TFormatSettings writer, reader;
        int result;
    } cases[] = {
        {"german read on us", german, us, 0},   {"us read on german", us, german, 0},
        {"german read on iso", german, iso, 0}, {"us read on iso", us, iso, 0},
        {"iso read on german", iso, german, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageRigT r;
        SetUserFormatSettings(c.writer);
        FillStore(r.w);
        UnicodeString path = r.folder.ufile("dates.csv");
        ASSERT_EQ(r.w.ExportStorageCsv(path, 2), 0);
        const std::vector<double> times = {r.w.measurementStorage[0]->time.Val,
                                           r.w.measurementStorage[2]->time.Val};
        r.w.ClearStorage();
        SetUserFormatSettings(c.reader);
        EXPECT_EQ(r.w.LoadStorageFile(path), c.result);
        EXPECT_EQ(UserFormatSettings().ShortDateFormat, c.reader.ShortDateFormat);
        if (c.result == 0) {
            ASSERT_EQ(r.w.measurementStorage.size(), 3u);
            EXPECT_NEAR(r.w.measurementStorage[0]->time.Val, times[0], 1e-6);
            EXPECT_NEAR(r.w.measurementStorage[2]->time.Val, times[1], 1e-6);
        } else {
            EXPECT_TRUE(r.w.measurementStorage.empty());
        }
    }
}

// Day and month both up to 12: the file reads in either order, so the read
// message names the order taken.
TEST(StorageFolderDates, AnAmbiguousDateOrderIsNamed) {
    UserSettingsKeeperT keep;
    StorageRigT r;
    SetUserFormatSettings(Settings("dd/MM/yyyy", "hh:mm:ss", u'/'));
    FillStore(r.w, 5);
    UnicodeString path = r.folder.ufile("ambiguous.csv");
    ASSERT_EQ(r.w.ExportStorageCsv(path, 2), 0);
    r.w.ClearStorage();
    SetUserFormatSettings(Settings("yyyy-MM-dd", "HH:mm:ss", u'-'));
    r.w.ComboBox_History->Items()->Clear();
    r.w.AddToHistory(path, true);
    r.w.ComboBox_History->SetItemIndex(0);
    r.w.ComboBox_HistoryChange(r.w.ComboBox_History);
    ASSERT_EQ(r.w.measurementStorage.size(), 3u);
    // Read as day 5 of March, as the first trial order says.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", r.w.measurementStorage[0]->time), "2024-03-05");
    const std::string caption = r.w.Label_StorageCommand->Caption().ToUtf8();
    EXPECT_NE(caption.find("eingelesen."), std::string::npos) << caption;
    EXPECT_NE(caption.find("\"dd/MM/yyyy\""), std::string::npos) << caption;
}

// The trial orders: the user's own first when it is one of the three, then
// in turn; never more than three.
TEST(StorageFolderDates, TrialFormatsStepThroughTheThreeOrders) {
    struct Case {
        const char* saved;
        const char* savedTime;
        std::vector<std::string> trials;
    } cases[] = {
        {"M/d/yyyy", "h:mm:ss AMPM", {"dd.MM.yyyy", "dd/MM/yyyy"}},
        {"dd.MM.yyyy", "hh:mm:ss", {"dd/MM/yyyy", "M/d/yyyy"}},
        {"yyyy-MM-dd", "HH:mm:ss", {"dd/MM/yyyy", "M/d/yyyy", "dd.MM.yyyy"}},
        // Another time format would never meet the saved pair again.
        {"M/d/yyyy", "HH:mm", {"dd.MM.yyyy", "dd/MM/yyyy", "M/d/yyyy"}},
    };
    for (const Case& c : cases) {
        TransientDateTimeFormatT guard(Settings(c.saved, c.savedTime, u'/'));
        std::vector<std::string> trials;
        int installed = 0;
        while (TForm_PellamMulti::DetectDateTimeFormat(guard, installed) && trials.size() < 9)
            trials.push_back(guard.Settings().ShortDateFormat.ToUtf8());
        EXPECT_EQ(trials, c.trials) << c.saved;
        // A reader that keeps asking with the guard alone gets the same
        // trials and then false, never an endless round of them.
        TransientDateTimeFormatT alone(Settings(c.saved, c.savedTime, u'/'));
        std::vector<std::string> asked;
        while (TForm_PellamMulti::DetectDateTimeFormat(alone) && asked.size() < 9)
            asked.push_back(alone.Settings().ShortDateFormat.ToUtf8());
        EXPECT_EQ(asked, c.trials) << c.saved;
    }
}

// Bad files: a damaged line 5, a missing file or a folder 4, a full store 2;
// each leaves the store as it was, and the read message says so.
TEST(StorageFolderBadInput, FailedReadsLeaveTheStoreAsItWas) {
    StorageRigT r;
    FillStore(r.w);
    UnicodeString path = r.folder.ufile("good.csv");
    ASSERT_EQ(r.w.ExportStorageCsv(path, 2), 0);
    const std::string good = Bytes(path);
    std::string damaged = good;
    damaged.insert(damaged.rfind("\n", damaged.size() - 2) + 1, "1,\"no such mode\"\n");
    WriteFileBytes(r.folder.file("damaged.csv"), damaged);
    WriteFileBytes(r.folder.file("surplus.csv"), good.substr(0, good.size() - 1) + ",\"more\"\n");
    WriteFileBytes(r.folder.file("header.csv"), good.substr(0, good.find('\n') + 1));
    std::filesystem::create_directories(r.folder.file("folder.csv"));
    struct Case {
        const char* file;
        int result;
    } cases[] = {{"damaged.csv", 5},
                 {"surplus.csv", 5},
                 {"header.csv", 5},
                 {"missing.csv", 4},
                 {"folder.csv", 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.w.LoadStorageFile(r.folder.ufile(c.file)), c.result) << c.file;
        EXPECT_EQ(r.w.measurementStorage.size(), 3u) << c.file;
    }
    // The history's entry of an old folder stays listed and reports 4.
    r.w.AddToHistory(r.folder.ufile("folder.csv"), true);
    r.w.ComboBox_HistoryChange(r.w.ComboBox_History);
    EXPECT_EQ(r.w.Label_StorageCommand->Caption(),
              "Fehler beim Lesen der Datei \"" + r.folder.ufile("folder.csv") + "\".");
    EXPECT_EQ(r.w.historyList->IndexOf(r.folder.ufile("folder.csv")), 0);
    EXPECT_EQ(r.w.measurementStorage.size(), 3u);

    // Appended on the stored ones, the file's results would not fit.
    while (r.w.measurementStorage.size() < MultiStorageCapacity - 2)
        r.w.measurementStorage.push_back(std::make_unique<ResultT>(*r.w.measurementStorage[0]));
    const std::size_t before = r.w.measurementStorage.size();
    EXPECT_EQ(r.w.LoadStorageFile(path), 2);
    EXPECT_EQ(r.w.measurementStorage.size(), before);
}

// A file the size limit cuts short fails with -102; the old file keeps its
// bytes.
TEST(StorageFolderBadInput, AWriteCutShortKeepsTheOldFile) {
    StorageRigT r;
    FillStore(r.w);
    UnicodeString path = r.folder.ufile("kept.csv");
    ASSERT_EQ(r.w.ExportStorageCsv(path, 2), 0);
    const std::string old = Bytes(path);
    for (int i = 0; i < 40; ++i)
        r.w.AddToStorage(*r.w.measurementStorage[0]);
    {
        ScopedFileSizeLimitT limit(old.size() + 100);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(r.w.ExportStorageCsv(path, 2), -102);
    }
    EXPECT_EQ(Bytes(path), old);
    r.w.Button_ProtocolClick(nullptr);
    EXPECT_TRUE(r.w.Label_StorageCommand->Visible());
}

// Stored event file names are taken only bare; anything else is dropped
// from the read result.
TEST(StorageFolderBadInput, StoredFileNamesStayInTheFolder) {
    StorageRigT r;
    FillStore(r.w);
    UnicodeString path = r.folder.ufile("names.csv");
    ASSERT_EQ(r.w.ExportStorageCsv(path, 2), 0);
    std::string bytes = Bytes(path);
    const std::size_t at = bytes.find("\"Event_2_fft.dat\"");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 17, "\"../../etc/Event_2_fft.dat\"");
    WriteFileBytes(path.ToUtf8(), bytes);
    r.w.ClearStorage();
    r.w.storageFolder = r.folder.upath() + "/";
    ASSERT_EQ(r.w.LoadStorageFile(path), 0);
    ASSERT_EQ(r.w.measurementStorage.size(), 3u);
    EXPECT_EQ(r.w.measurementStorage[1]->fftDataFile, UnicodeString());
}

// The automatic name: the pattern's placeholders may not lead the folder
// out of where the pattern puts it.
TEST(StorageFolderNaming, PlaceholdersThatLeaveTheFolderAreRefused) {
    struct Case {
        const char* pattern;
        const char* value;
        bool kept;
    } cases[] = {
        {"GKV %d", "05", true},        {"%0/Messung", "Halle", true}, {"%0/Messung", "..", false},
        {"%0 Messung", "/etc", false}, {"%0Messung", "C:", false},    {"/daten/%0", "x", true},
        {"../daten/%0", "x", true},    {"../daten/%0", "..", false},
    };
    for (const Case& c : cases) {
        const UnicodeString value(c.value);
        EXPECT_EQ(!PlaceholderValuesEscape(c.pattern, &value, 1), c.kept)
            << c.pattern << " with " << c.value;
    }

    StorageRigT r;
    r.w.Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText("Bau %d-%M-%J");
    r.w.storageHadResults = false;
    ASSERT_EQ(r.w.NextStorageFileName(0), 0);
    const std::string folder = r.w.storageFolder.ToUtf8();
    EXPECT_EQ(folder.rfind(r.folder.path() + "/Bau ", 0), 0u) << folder;
    EXPECT_EQ(
        r.w.currentStorageFile.ToUtf8(),
        folder +
            folder.substr(r.folder.path().size() + 1, folder.size() - r.folder.path().size() - 2) +
            ".csv");
}

// The automatic name ends in the window's handle number, a 32-bit number
// that tells two windows of one pattern apart: a whole-body and a
// wind-turbine window side by side.
TEST(StorageFolderNaming, TheAutomaticNameEndsInTheWindowsHandleNumber) {
    StorageRigT wholeBody;
    wind3834_rig::Rig wind(wind3834_rig::Options(171));
    std::vector<unsigned long long> numbers;
    for (TForm_PellamMulti* w : {static_cast<TForm_PellamMulti*>(&wholeBody.w),
                                 static_cast<TForm_PellamMulti*>(wind.form)}) {
        SCOPED_TRACE(w->ClassName().ToUtf8());
        w->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText("GKV-Messung");
        w->storageHadResults = false;
        ASSERT_EQ(w->NextStorageFileName(0), 0);
        const std::string folder = ExcludeTrailingPathDelimiter(w->storageFolder).ToUtf8();
        const std::string name = folder.substr(folder.rfind('/') + 1);
        const std::string prefix = "GKV-Messung ";
        ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
        const std::string digits = name.substr(prefix.size());
        ASSERT_FALSE(digits.empty());
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
        ASSERT_LE(digits.size(), 10u) << name;
        const unsigned long long number = std::stoull(digits);
        EXPECT_LE(number, 0xFFFFFFFFull);
        EXPECT_EQ(number, w->Handle());
        EXPECT_EQ(w->currentStorageFile.ToUtf8(), folder + "/" + name + ".csv");
        numbers.push_back(number);
    }
    EXPECT_NE(numbers[0], numbers[1]);
}

// A refused automatic name says so in the storage page's message line, with
// the name it would have made, and names no folder.
TEST(StorageFolderNaming, ARefusedNameShowsTheWritingFailedMessage) {
    StorageRigT r;
    r.w.SetCaption("..");
    r.w.Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText("%n/Messung");
    r.w.storageHadResults = false;
    const UnicodeString folderBefore = r.w.storageFolder;
    EXPECT_EQ(r.w.NextStorageFileName(0), -102);
    EXPECT_EQ(r.w.storageFolder, folderBefore);
    EXPECT_TRUE(r.w.Label_StorageCommand->Visible());
    const std::string shown = r.w.Label_StorageCommand->Caption().ToUtf8();
    EXPECT_EQ(shown.rfind("Fehler beim Schreiben der Datei \"../Messung ", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 2), "\".");
}

// The history file keeps 15 storage files, newest first; a second window of
// the same mode adds its own behind.
class HistoryWindowT : public TForm_Pellam2631 {
public:
    using TForm_Pellam2631::TForm_Pellam2631;
    static inline std::string file;
    int GetHistoryFileName(UnicodeString& name) override {
        name = UnicodeString(file);
        return 0;
    }
};

TEST(StorageFolderHistory, TheFileKeepsFifteenEntriesPerMode) {
    TempDirT folder("storagehistory");
    HistoryWindowT::file = folder.file("History2631.ini");
    {
        mode_rig::ModeRig<HistoryWindowT> rig(mode_rig::ModeRigOptions(160));
        for (int i = 0; i < 20; ++i)
            rig.form->AddToHistory(folder.ufile("m" + std::to_string(i) + ".csv"), true);
        rig.form->SaveHistory();
    }
    TStringList lines;
    lines.LoadFromFile(UnicodeString(HistoryWindowT::file));
    ASSERT_EQ(lines.Count(), 15);
    EXPECT_EQ(lines[0], folder.ufile("m19.csv"));
    EXPECT_EQ(lines[14], folder.ufile("m5.csv"));

    mode_rig::ModeRig<HistoryWindowT> rig(mode_rig::ModeRigOptions(160));
    rig.form->LoadHistory();
    ASSERT_EQ(rig.form->historyList->Count(), 15);
    EXPECT_EQ(rig.form->ComboBox_History->Items()->Strings(0), "m19");
}

// The history file is UTF-8 text also without a byte-order mark: a path
// with umlauts comes back as written, and CR LF or LF both end a line.
TEST(StorageFolderHistory, AFileWithoutByteOrderMarkReadsAsUtf8) {
    TempDirT folder("storagehistory");
    HistoryWindowT::file = folder.file("History2631.ini");
    const std::string umlaut = folder.file("M\xC3\xA4rz \xC3\x9F.csv");
    WriteFileBytes(HistoryWindowT::file, umlaut + "\r\n" + folder.file("b.csv") + "\n");
    mode_rig::ModeRig<HistoryWindowT> rig(mode_rig::ModeRigOptions(160));
    rig.form->historyList.reset();
    rig.form->ComboBox_History->Items()->Clear();
    rig.form->LoadHistory();
    ASSERT_TRUE(rig.form->historyList);
    ASSERT_EQ(rig.form->historyList->Count(), 2);
    EXPECT_EQ((*rig.form->historyList)[0], UnicodeString::FromUtf8(umlaut));
    EXPECT_EQ(rig.form->ComboBox_History->Items()->Strings(0).ToUtf8(), "M\xC3\xA4rz \xC3\x9F");
    EXPECT_EQ((*rig.form->historyList)[1], folder.ufile("b.csv"));
}

// The history list is chosen from, never typed into: only listed storage
// files are read.
TEST(StorageFolderHistory, TheListIsADropDownList) {
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(160));
    EXPECT_EQ(rig.form->ComboBox_History->Style(), csDropDownList);
    EXPECT_FALSE(rig.form->ComboBox_History->HasEdit());
}

} // namespace

namespace {

// The training workspace's whole-body block, its channels replaced by the
// rig's inputs and its endless run by a planned duration of 3 s.
std::vector<std::string> DemoWholeBodyBlock(WholeBodyRig& rig) {
    std::ifstream file(PX_TESTSUPPORT_DIR "/../manager/trainer/demo/TrainerDemo.pws");
    std::vector<std::string> block;
    bool inBlock = false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            if (inBlock)
                break;
            block.clear();
            continue;
        }
        if (line == "IDNr=160")
            inBlock = true;
        if (!line.empty())
            block.push_back(line);
    }
    const std::string demoInputs[3] = {"Input 0=K1 - ZDQ7D #4", "Input 1=K2 - ZDQ7D #4",
                                       "Input 2=K1 - ZDQ7D #2"};
    for (std::string& l : block) {
        for (int a = 0; a < 3; ++a)
            if (l == demoInputs[a])
                l = rig.InputLine(a, a);
        if (l == "DurationInfinite=1")
            l = "DurationInfinite=0";
    }
    block.push_back("Duration=00:00:03");
    return block;
}

TEST(StorageFolderDemo, TheDemoRunEndsInTheStoreTheGridAndTheStorageFile) {
    pellam_multi_rig::RigOptions options = mode_rig::ModeRigOptions(160);
    options.sampleRate = 96000.0;
    options.frameRate = 10.0;
    WholeBodyRig rig(options);
    const std::vector<std::string> block = DemoWholeBodyBlock(rig);
    ASSERT_NE(std::find(block.begin(), block.end(), "MeasurementType=13"), block.end());
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, 5.0 - a, 4.0 + 4 * a);
    // The folder the program's data goes to.
    TempDirT base("demostorage");
    auto& w = *rig.form;
    w.storageFolder = base.upath() + "/";
    rig.Apply(block, 1);
    ASSERT_TRUE(w.SwitchedOn);
    // The 2 s start delay, the 3 s planned duration, on the manual clock.
    rig.Run(6.0);
    ASSERT_FALSE(w.SwitchedOn);

    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const ResultT& result = *w.measurementStorage.front();
    ASSERT_NE(result.mode, nullptr);
    EXPECT_EQ(result.mode->id, 13);
    EXPECT_GT(result.total, 0.0);
    const int row = w.StorageHeaderRows();
    EXPECT_EQ(w.StringGrid_Storage->Cells[0][row], result.GetRemarkLine());
    UnicodeString total;
    DoubleToEngineering(result.total, total);
    EXPECT_EQ(w.StringGrid_Storage->Cells[5][row], total);

    // The storage file lies in a folder of its own below the data folder
    // and holds the result, as Python's csv module reads it.
    const std::string path = w.storageFilePath.ToUtf8();
    EXPECT_EQ(path.rfind(base.path() + "/", 0), 0u) << path;
    EXPECT_EQ(w.Edit_CurrentFile->Text(), w.storageFilePath);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::string command =
        "/usr/bin/python3 -c \"import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
        "print(len(rows), rows[1][0], rows[1][1], '%.3f' % float(rows[1][6]), sep=';')\" '" +
        path + "' > '" + base.file("py.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    char expectedTotal[32];
    std::snprintf(expectedTotal, sizeof expectedTotal, "%.3f", result.total);
    EXPECT_EQ(ReadFileBytes(base.file("py.txt")),
              "2;1;" + result.mode->GetShortName().ToUtf8() + ";" + expectedTotal + "\n");
    // And the history names that file.
    ASSERT_TRUE(w.historyList);
    EXPECT_EQ(w.historyList->IndexOf(w.storageFilePath), 0);
}

} // namespace

namespace {

// "Speichern unter ..." into a folder with a file asks first; Cancel
// changes nothing, OK writes the store there with the spectrum file copied
// in, and "Einlesen" of that file appends its results numbered on.
TEST(StorageFolderActions, SaveUnderAsksForAFolderWithFilesAndReadAppends) {
    StorageRigT r;
    FillStore(r.w);
    WriteFileBytes(r.folder.file("Event_2_fft.dat"), "spectrum");
    UnicodeString first = r.folder.ufile("first.csv");
    ASSERT_EQ(r.w.ExportStorageCsv(first, 2), 0);
    std::filesystem::create_directories(r.folder.file("target/sub"));
    WriteFileBytes(r.folder.file("target/old.txt"), "old");

    DialogService().Reset();
    DialogService().PushFolder(r.folder.ufile("target"));
    DialogService().PushAnswer(IDCANCEL);
    r.w.Button_ProtocolClick(r.w.Button_SaveUnder);
    EXPECT_EQ(r.w.Label_StorageCommand->Caption(), "\"Speichern unter ...\" wurde abgebrochen.");
    EXPECT_FALSE(std::filesystem::exists(r.folder.file("target/target.csv")));

    DialogService().PushFolder(r.folder.ufile("target"));
    DialogService().PushAnswer(IDOK);
    r.w.Button_ProtocolClick(r.w.Button_SaveUnder);
    EXPECT_EQ(Bytes(r.folder.ufile("target/target.csv")).size(), Bytes(first).size());
    EXPECT_EQ(ReadFileBytes(r.folder.file("target/Event_2_fft.dat")), "spectrum");
    EXPECT_EQ(r.w.storageFilePath, r.folder.ufile("target/target.csv"));
    EXPECT_EQ(r.w.Label_StorageCommand->Caption(),
              "Messwertspeicher in Ordner \"" + r.folder.ufile("target") + "\" gespeichert.");
    EXPECT_EQ(r.w.historyList->IndexOf(r.w.storageFilePath), 0);
    EXPECT_EQ(r.w.Edit_CurrentFile->Text(), r.w.storageFilePath);

    DialogService().PushFile(first);
    r.w.Button_ProtocolClick(r.w.Button_ProtocolRead);
    ASSERT_EQ(r.w.measurementStorage.size(), 6u);
    EXPECT_EQ(r.w.measurementStorage[5]->number, 6);
    EXPECT_TRUE(r.w.storageLoaded);
    EXPECT_EQ(r.w.storageFilePath, first);
    EXPECT_TRUE(r.w.BitBtn_Save->Enabled());
    EXPECT_EQ(DialogService().PendingAnswers(), 0);
}

} // namespace
