// The bearing files of the configuration folder: the user's own table
// "Bearings.db" as an analyzer opens and shows it, the older text file
// "MyBearings.txt" as its one-time import reads it, and the read-only
// catalogue "Pexaro.db" as its frame opens, filters and copies from it.
//
// Input: byte 0 picks the reader (modulo 3), the rest is the file:
//   0  Bearings.db, opened (a newer file moved aside), shown and stored into
//   1  MyBearings.txt, read and imported into a fresh table
//   2  Pexaro.db, opened read-only, filtered, one row taken
#include "FuzzFiles.h"

#include "Database.h"
#include "DbDataSets.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "FakeAnalyzerWindow.h"
#include "FennicBearingTable.h"
#include "FennicFrameBearing.h"
#include "FennicFrameBearingDB.h"
#include "ListCtrls.h"
#include "Buttons.h"
#include "StdCtrls.h"
#include "Windows.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// An empty folder of that name below the process folder, as a fresh start.
std::string EmptyFolder(const std::string& rel) {
    const std::string dir = fuzz::Folder().file(rel);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        names.insert(entry.path().filename().string());
    return names;
}

void UserTable(const std::uint8_t* data, std::size_t size) {
    const std::string dir = EmptyFolder("user");
    fuzz::WriteFile("user/Bearings.db", data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    UserBearingTableT table;
    try {
        table.Open(UnicodeString::FromUtf8(dir));
    } catch (const Exception&) {
        // Refused: the file stays as it was.
        Check(fuzz::Bytes(dir + "/Bearings.db") == input);
        return;
    }
    // A newer program's file is kept whole under its new name.
    if (!table.GetMovedFileName().IsEmpty())
        Check(fuzz::Bytes(table.GetMovedFileName().ToUtf8()) == input);
    try {
        TDbTable* view = table.ShowView();
        Check(view != nullptr);
        for (int row = 0; row < std::min(view->RecordCount(), 50); ++row) {
            view->SetRecNo(row);
            for (const char* field : {"brand", "type", "year", "bpfi", "ftf", "fav"})
                view->FieldValue(field).AsString();
        }
        table.StoreBearing("Fz", "6205", 2001, 5.4, 3.6, 2.4, 0.4, 4.8, 0);
        table.StoreBearing("Fz", "6205", 2001, 5.5, -1, 0, 0.39, 0, 1);
        table.Refresh();
    } catch (const Exception&) {
        // A damaged table: the database's message, nothing more.
    }
    table.Close();
}

void Legacy(const std::uint8_t* data, std::size_t size) {
    const std::string dir = EmptyFolder("legacy");
    const UnicodeString file = fuzz::WriteFile("legacy/MyBearings.txt", data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<bearingtable::LegacyBearing> records;
    const bool read = bearingtable::ReadLegacyBearings(file, records);
    Check(records.size() <= static_cast<std::size_t>(bearingtable::MaxLegacyRecords));
    Check(read || records.empty());
    Check(fuzz::Bytes(dir + "/MyBearings.txt") == input);

    UserBearingTableT table;
    table.Open(UnicodeString::FromUtf8(dir));
    const int stored = table.ImportLegacy(file);
    Check(stored == static_cast<int>(records.size()));
    // Imported: the file is renamed, its bytes kept; else it is left as it was.
    const std::string kept = dir + (stored > 0 ? "/MyBearings(1).txt" : "/MyBearings.txt");
    Check(fuzz::Bytes(kept) == input);
    Check(stored == 0 || !fs::exists(dir + "/MyBearings.txt"));
    table.Close();
}

struct CatalogueRigT {
    FakeAnalyzerWindow* window = nullptr;
    TFrame_Bearing* bearing = nullptr;
    std::string configDir;

    CatalogueRigT() {
        SetDefaultBaseDir(UnicodeString::FromUtf8(fuzz::Folder().file("base")));
        configDir = GetDefaultConfigDir().ToUtf8();
        fs::create_directories(configDir);
        window = new FakeAnalyzerWindow();
        bearing = new TFrame_Bearing(window, window);
        bearing->OpenUserDatabase();
        Check(bearing->UserTableOpened);
    }
};

void Catalogue(const std::uint8_t* data, std::size_t size) {
    static CatalogueRigT rig;
    const std::string path = rig.configDir + "/Pexaro.db";
    const std::string input(reinterpret_cast<const char*>(data), size);
    WriteFileBytes(path, input);
    const std::set<std::string> before = Names(rig.configDir);

    auto* frame = new TFrame_BearingDB(rig.window);
    frame->Initialize();
    if (frame->IsOpened()) {
        TComboBox* brands = frame->ComboBox_BrandFilter;
        const int count = std::min(brands->Items()->Count(), 4);
        for (int i = 1; i < count; ++i)
            brands->UserSelect(i);
        for (const char* text : {"6", "%", "_'\\", ""})
            frame->Edit_TypeFilter->SetText(text);
        frame->BitBtn_Use->Click();
        frame->RadioButton_FTFo->Click();
        frame->BitBtn_Use->Click();
        frame->RadioButton_FTFi->Click();
        frame->BitBtn_ResetFilter->Click();
    }
    delete frame;

    // Only read: the same bytes, no journal or other file beside it.
    Check(fuzz::Bytes(path) == input);
    Check(Names(rig.configDir) == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // Messages nobody answers are dropped without a word.
    DialogService().OnUnanswered = [](const UnicodeString&) {};
    switch (data[0] % 3) {
    case 0:
        UserTable(data + 1, size - 1);
        break;
    case 1:
        Legacy(data + 1, size - 1);
        break;
    default:
        Catalogue(data + 1, size - 1);
        break;
    }
    ProcessMessages();
    DialogService().Reset();
    return 0;
}
