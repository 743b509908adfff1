// The bearing catalogue frame on the test catalogues written by
// tests/data/make_bearing_catalogue.py, copied into a temporary
// configuration directory as "Pexaro.db": the missing, too new and unreadable
// catalogue, the maker and type filters (quotes, "%" and "_" taken
// literally), resetting them, and copying a bearing into the user's table.
#include "FennicFrameBearingDB.h"

#include "Buttons.h"
#include "DBTreeList.h"
#include "Database.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "ExtCtrls.h"
#include "FakeAnalyzerWindow.h"
#include "FennicFrameBearing.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The catalogue below the temporary base directory.
const char* const kCatalogueFile = "1.9.0/Config/Pexaro.db";

// PX_TEST_DATA_DIR must be defined as a string at compile time; the result names a source file
// that the tests only copy from.
std::string DataFile(const char* name) {
    return std::string(PX_TEST_DATA_DIR) + "/" + name;
}

// The base directory lasts the whole run: tests after these may still look
// into the configuration directory, which they leave empty.
const TempDirT& BaseDir() {
    // A function-local static is built on the first call and destroyed at program exit, so all
    // fixtures share this one directory.
    static const TempDirT dir{"bearingcatalogue"};
    return dir;
}

class BearingCatalogueTest : public ::testing::Test {
protected:
    // Order matters: old files are removed, the base directory is set, and only then is the
    // configuration path asked for, since it depends on the base. The frame is built but not
    // initialized, so a test can still decide which catalogue file it will find.
    void SetUp() override {
        // A fresh configuration directory for every test.
        std::filesystem::remove_all(BaseDir().file("1.9.0"));
        SetDefaultBaseDir(BaseDir().upath());
        configDir = GetDefaultConfigDir().ToUtf8();
        // The absolute form of kCatalogueFile. Both must name the same file, because dir.read()
        // and dir.write() take the relative name and the std::filesystem calls the absolute one.
        catalogue = configDir + "/Pexaro.db";
        window = new FakeAnalyzerWindow();
        frame = new TFrame_BearingDB(window);
    }
    void TearDown() override {
        // Null when a test has already freed the window itself. The frame is not freed separately:
        // it was created with the window as its owner and goes with it.
        if (window)
            window->Free();
        // The files are removed only after the frame is gone, so the catalogue is no longer in use
        // by it.
        std::filesystem::remove_all(BaseDir().file("1.9.0"));
        SetDefaultBaseDir(BaseDir().upath());
    }

    // copy_file() creates no directories, so the configuration directory has to exist after
    // SetUp(). Without overwrite_existing a second installation in one test would throw instead of
    // replacing the file.
    void InstallCatalogue(const char* dataName = "bearing_catalogue.db") {
        fs::copy_file(DataFile(dataName), catalogue, fs::copy_options::overwrite_existing);
    }

    // Returns the types in the order the list shows them, so comparisons with it check the sorting
    // as well as the content. The column is found through its ItemIndex, not by a fixed number.
    std::vector<UnicodeString> ListedTypes() const {
        std::vector<UnicodeString> types;
        TcxDBTreeList* list = frame->cxDBTreeList_Bearings;
        for (int i = 0; i < list->Count(); ++i)
            types.push_back(
                list->Items(i)->Values(frame->cxDBTreeList_BearingsType->ItemIndex()).AsString());
        return types;
    }
    UnicodeString FocusedType() const {
        TcxTreeListNode* node = frame->cxDBTreeList_Bearings->FocusedNode();
        return node ? node->Values(frame->cxDBTreeList_BearingsType->ItemIndex()).AsString()
                    : UnicodeString("<none>");
    }
    // Includes the leading "--" entry, so a position in the result is directly an ItemIndex of the
    // combo box.
    std::vector<UnicodeString> BrandItems() const {
        std::vector<UnicodeString> items;
        const TListItems* list = frame->ComboBox_BrandFilter->Items();
        for (int i = 0; i < list->Count(); ++i)
            items.push_back(list->Strings(i));
        return items;
    }
    // A refusal leaves the maroon message as the only visible part: list, filters and the panel
    // for taking a bearing all stay hidden.
    void ExpectRefused(const UnicodeString& message) const {
        EXPECT_FALSE(frame->IsOpened());
        EXPECT_EQ(frame->Label_Error->Caption(), message);
        EXPECT_EQ(frame->Label_Error->Font().Color, clMaroon);
        EXPECT_TRUE(frame->Label_Error->Visible());
        EXPECT_FALSE(frame->cxDBTreeList_Bearings->Visible());
        EXPECT_FALSE(frame->Panel_Filter->Visible());
        EXPECT_FALSE(frame->Panel_Use->Visible());
    }
    // Opens the test catalogue and checks that the list is shown.
    void OpenCatalogue() {
        InstallCatalogue();
        // The file must be in place before this call, because Initialize() is what opens it.
        frame->Initialize();
        ASSERT_TRUE(frame->IsOpened()) << frame->Label_Error->Caption();
    }

    const TempDirT& dir = BaseDir();
    std::string configDir;
    std::string catalogue;
    // After window->Free() the frame pointer is dangling too; a test that frees the window must
    // set this to null and stop using the frame.
    FakeAnalyzerWindow* window = nullptr;
    TFrame_BearingDB* frame = nullptr;
};

// The order is the expected list order, with "6205" focused first. "3306 %A" beside "3306 A" and
// "16_004" beside "1604X" are pairs that tell a literal "%" or "_" from a wildcard.
const std::vector<UnicodeString> kAllTypes = {
    "6205",  "6206-2RS", "NU 2208", "6205 C3", "7306 B", "22210", "6308",
    "62/22", "K-\"62\"", "3306 %A", "3306 A",  "16_004", "1604X"};

TEST_F(BearingCatalogueTest, BeforeShowingOnlyTheLoadingLineIsVisible) {
    // Nothing has been initialized yet, so these are the states left by the constructor alone.
    EXPECT_FALSE(frame->IsOpened());
    EXPECT_EQ(frame->Label_Error->Caption(), UnicodeString("Lade Datenbank ..."));
    EXPECT_EQ(frame->Label_Error->Font().Color, clGreen);
    EXPECT_FALSE(frame->cxDBTreeList_Bearings->Visible());
    EXPECT_FALSE(frame->Panel_Filter->Visible());
    EXPECT_FALSE(frame->Panel_Use->Visible());
    // The preselected cage factor, which the storing test relies on for its first record.
    EXPECT_TRUE(frame->RadioButton_FTFi->Checked());
}

TEST_F(BearingCatalogueTest, MissingCatalogueIsReportedNotCreatedAndTriedAgain) {
    // OpenDatabase() reports the failure as a code; the visible message is checked after
    // Initialize().
    EXPECT_EQ(frame->OpenDatabase(), -103);
    frame->Initialize();
    ExpectRefused("Es wurde keine Datenbank gefunden.");
    EXPECT_FALSE(fs::exists(catalogue));

    // The next showing finds the catalogue the user has put there since.
    InstallCatalogue();
    // The same frame is used again: an earlier failure must not keep it from trying once more.
    frame->Initialize();
    EXPECT_TRUE(frame->IsOpened());
    EXPECT_FALSE(frame->Label_Error->Visible());
    EXPECT_TRUE(frame->cxDBTreeList_Bearings->Visible());
    EXPECT_TRUE(frame->Panel_Filter->Visible());
    EXPECT_TRUE(frame->Panel_Use->Visible());
}

TEST_F(BearingCatalogueTest, TooNewCatalogueIsRefusedAndLeftAsItIs) {
    InstallCatalogue("bearing_catalogue_v2.db");
    // Read before the first opening attempt, so the comparison at the end covers both
    // OpenDatabase() and Initialize().
    const std::string before = dir.read(kCatalogueFile);
    EXPECT_EQ(frame->OpenDatabase(), -105);
    frame->Initialize();
    ExpectRefused("Die gefundene Datenbank ist zu neu für diese Pexaro-Version.");
    EXPECT_EQ(dir.read(kCatalogueFile), before);
}

TEST_F(BearingCatalogueTest, UnreadableFilesShowTheDatabaseMessageAndStayUntouched) {
    // A fixed start value gives the same bytes in every run. Unsigned arithmetic wraps without
    // error; with a 32-bit unsigned the first state is 3554416254, whose top byte is 211.
    std::string noise(4096, '\0');
    unsigned state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"encrypted-looking bytes", noise},
        {"a text file", "brand;type;bpfi\nOrvask;6205;5.4\n"},
        // SQLite reads an empty file as an empty database without tables.
        {"an empty file", ""},
    };
    // One frame goes through all cases, so each round also repeats the attempt after the failure
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(kCatalogueFile, c.bytes);
        frame->Initialize();
        EXPECT_FALSE(frame->IsOpened());
        // The exact wording is left open; the text only has to be there and to have replaced the
        // loading line.
        EXPECT_FALSE(frame->Label_Error->Caption().IsEmpty());
        EXPECT_NE(frame->Label_Error->Caption(), UnicodeString("Lade Datenbank ..."));
        EXPECT_EQ(frame->Label_Error->Font().Color, clMaroon);
        EXPECT_FALSE(frame->cxDBTreeList_Bearings->Visible());
        EXPECT_EQ(dir.read(kCatalogueFile), c.bytes);
        // SQLite puts such files beside a database it writes to, so their absence shows that no
        // write was begun.
        EXPECT_FALSE(fs::exists(catalogue + "-journal"));
        EXPECT_FALSE(fs::exists(catalogue + "-wal"));
    }
}

TEST_F(BearingCatalogueTest, ACatalogueInWalModeIsListedAndNothingIsMadeBesideIt) {
    InstallCatalogue();
    {
        // The journal mode is stored in the database file and outlasts this connection. The inner
        // block closes the connection, on which SQLite merges and removes the "-wal" and "-shm"
        // files.
        TDbConnection db;
        db.Open(UnicodeString::FromUtf8(catalogue), dbOpenExisting);
        ASSERT_EQ(db.Query("PRAGMA journal_mode=WAL").Rows.at(0)[0], TDbValue("wal"));
    }
    const std::string before = dir.read(kCatalogueFile);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(configDir))
        names.push_back(entry.path().filename().string());
    // Confirms the starting point: a side file left over here would make the comparison at the end
    // meaningless.
    ASSERT_EQ(names, std::vector<std::string>{"Pexaro.db"});

    frame->Initialize();
    ASSERT_TRUE(frame->IsOpened()) << frame->Label_Error->Caption();
    EXPECT_EQ(ListedTypes().size(), kAllTypes.size());
    // Destroys the frame and with it its use of the catalogue, so that the directory is listed as
    // it stays behind afterwards.
    window->Free();
    // Keeps TearDown() from freeing the window a second time.
    window = nullptr;
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(configDir))
        after.push_back(entry.path().filename().string());
    EXPECT_EQ(after, names);
    EXPECT_EQ(dir.read(kCatalogueFile), before);
}

TEST_F(BearingCatalogueTest, OpeningListsEveryBearingAndTheMakersInOrder) {
    OpenCatalogue();
    // Each maker appears once, sorted after "--"; the quote sorts before letters, which puts
    // "O'Brask" ahead of "Orvask".
    EXPECT_EQ(BrandItems(), (std::vector<UnicodeString>{"--", "Kramsfeld", "O'Brask", "Orvask",
                                                        "Tellunda", "Zibrell"}));
    EXPECT_EQ(frame->ComboBox_BrandFilter->ItemIndex(), 0);
    EXPECT_EQ(ListedTypes(), kAllTypes);
    EXPECT_EQ(FocusedType(), UnicodeString("6205"));

    // Factors as "0.###"; the year column is there but hidden.
    TcxTreeListNode* first = frame->cxDBTreeList_Bearings->Items(0);
    EXPECT_EQ(first->Texts(2), UnicodeString("5.415"));
    EXPECT_EQ(first->Texts(7), UnicodeString("0.602"));
    EXPECT_FALSE(frame->cxDBTreeList_BearingsYear->Visible);
    // A hidden column still delivers its value, here the raw number and not a display text.
    EXPECT_EQ(first->Values(frame->cxDBTreeList_BearingsYear->ItemIndex()).AsInteger(), 2001);

    // The filters stand over their columns.
    EXPECT_EQ(frame->ComboBox_BrandFilter->Width(), 48);
    EXPECT_EQ(frame->Edit_TypeFilter->Left(), 52);
    EXPECT_EQ(frame->Edit_TypeFilter->Width(), 88);
    // Setting the width here is followed by calling the handler directly. The combo box is 2
    // narrower than its column and the edit starts 2 behind it: 120 gives 118 and 122, as 50 gave
    // 48 and 52.
    frame->cxDBTreeList_BearingsBrand->Width = 120;
    frame->cxDBTreeList_BearingsColumnSizeChanged(frame->cxDBTreeList_Bearings,
                                                  frame->cxDBTreeList_BearingsBrand);
    EXPECT_EQ(frame->ComboBox_BrandFilter->Width(), 118);
    EXPECT_EQ(frame->Edit_TypeFilter->Left(), 122);

    // Showing it again keeps the catalogue and the filters as they are.
    frame->Edit_TypeFilter->SetText("62");
    frame->Initialize();
    EXPECT_TRUE(frame->IsOpened());
    EXPECT_EQ(frame->Edit_TypeFilter->Text(), UnicodeString("62"));
    // Five of the thirteen types contain "62"; a reset filter would list all of them.
    EXPECT_EQ(ListedTypes().size(), 5u);
}

TEST_F(BearingCatalogueTest, FiltersByMakerAndByTypeText) {
    OpenCatalogue();
    const struct {
        const char* brand; // nullptr: "--"
        const char* text;
        // Expected rows in list order. The text may match anywhere in the type, and both filters
        // apply together: "62" alone finds five rows, with "Tellunda" two. As a wildcard, "6 %"
        // would also find "7306 B" and "3306 A". A single quote finds nothing although a maker has
        // one, since only the type is searched.
        std::vector<UnicodeString> types;
    } cases[] = {
        {nullptr, "62", {"6205", "6206-2RS", "6205 C3", "62/22", "K-\"62\""}},
        {"Tellunda", "62", {"62/22", "K-\"62\""}},
        {"O'Brask", "", {"3306 %A", "3306 A", "16_004"}},
        {"Zibrell", "62", {}},
        // The pattern's wildcards and quotes in the text are plain characters.
        {nullptr, "%", {"3306 %A"}},
        {nullptr, "6 %", {"3306 %A"}},
        {nullptr, "_", {"16_004"}},
        {nullptr, "\"62\"", {"K-\"62\""}},
        {nullptr, "'", {}},
        {nullptr, "x' OR '1'='1", {}},
        {nullptr, "\\", {}},
        {nullptr, "", kAllTypes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.brand ? c.brand : "--") + " / " + c.text);
        int index = 0;
        if (c.brand) {
            const std::vector<UnicodeString> brands = BrandItems();
            // BrandItems() starts with "--" at 0, so the position found is the index to select.
            index =
                static_cast<int>(std::find(brands.begin(), brands.end(), c.brand) - brands.begin());
        }
        // Both filters are set in every round, so nothing carries over from the case before. The
        // list is compared only after the second change.
        frame->ComboBox_BrandFilter->UserSelect(index);
        frame->Edit_TypeFilter->SetText(c.text);
        EXPECT_EQ(ListedTypes(), c.types);
        // Filtering moves the focus to the first row left, or to none when the list is empty.
        EXPECT_EQ(FocusedType(), c.types.empty() ? UnicodeString("<none>") : c.types.front());
    }
}

TEST_F(BearingCatalogueTest, ResetShowsEveryBearingAgain) {
    OpenCatalogue();
    // Index 3 is "Orvask". Both filters are in use, so the reset has to clear the two of them.
    frame->ComboBox_BrandFilter->UserSelect(3);
    frame->Edit_TypeFilter->SetText("NU");
    ASSERT_EQ(ListedTypes(), (std::vector<UnicodeString>{"NU 2208"}));

    frame->BitBtn_ResetFilter->Click();
    EXPECT_EQ(frame->ComboBox_BrandFilter->ItemIndex(), 0);
    EXPECT_EQ(frame->ComboBox_BrandFilter->Text(), UnicodeString("--"));
    EXPECT_TRUE(frame->Edit_TypeFilter->Text().IsEmpty());
    EXPECT_EQ(ListedTypes(), kAllTypes);
    EXPECT_EQ(FocusedType(), UnicodeString("6205"));
}

TEST_F(BearingCatalogueTest, CatalogueDamagedWhileShownGivesTheDatabaseMessage) {
    OpenCatalogue();
    // The frame still has the catalogue open while its content is replaced by bytes that are no
    // SQLite database.
    dir.write(kCatalogueFile, std::string(8192, 'x'));
    // Clears earlier messages, so the count below belongs to the filter change alone.
    DialogService().Reset();
    frame->Edit_TypeFilter->SetText("62");
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_FALSE(DialogService().Asked()[0].Text.IsEmpty());
    // The rows shown before must not remain after the failed query.
    EXPECT_TRUE(ListedTypes().empty());
    EXPECT_EQ(FocusedType(), UnicodeString("<none>"));
    DialogService().Reset();
}

// A user table record read back from "Bearings.db".
struct StoredBearing {
    // The members stand in the order of the columns in ReadUserTable(), which fills them by
    // position.
    UnicodeString brand;
    UnicodeString type;
    long long year;
    double bpfi, bpfo, bsf, rpfb, ftf;
    long long fav;
};

// Reads through its own connection, so it sees what has really been stored and not what the frame
// holds in memory. Sorting by b_id gives a fixed order, on which the use of rows[1] depends.
std::vector<StoredBearing> ReadUserTable(const std::string& path) {
    TDbConnection connection;
    connection.Open(UnicodeString(path), dbReadOnly);
    const TDbResult result = connection.Query(
        "SELECT brand, type, year, bpfi, bpfo, bsf, rpfb, ftf, fav FROM bearing ORDER BY b_id");
    std::vector<StoredBearing> rows;
    for (const auto& r : result.Rows)
        rows.push_back({r[0].AsString(), r[1].AsString(), r[2].AsInteger(), r[3].AsFloat(),
                        r[4].AsFloat(), r[5].AsFloat(), r[6].AsFloat(), r[7].AsFloat(),
                        r[8].AsInteger()});
    return rows;
}

TEST_F(BearingCatalogueTest, TakingABearingStoresItWithTheChosenCageFactor) {
    // The user's table must be open before a bearing is taken. Like the other frame, this one
    // belongs to the window and is not deleted here.
    auto* bearing = new TFrame_Bearing(window, window);
    bearing->OpenUserDatabase();
    ASSERT_TRUE(bearing->UserTableOpened);
    OpenCatalogue();
    const std::string userFile = configDir + "/Bearings.db";

    // Tellunda K-"62": ftf_i 0.4078, ftf_o 0.5922.
    frame->Edit_TypeFilter->SetText("\"62\"");
    ASSERT_EQ(FocusedType(), UnicodeString("K-\"62\""));
    // Takes the focused row; the filter has left just one.
    frame->BitBtn_Use->Click();
    std::vector<StoredBearing> rows = ReadUserTable(userFile);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].brand, UnicodeString("Tellunda"));
    EXPECT_EQ(rows[0].type, UnicodeString("K-\"62\""));
    EXPECT_EQ(rows[0].year, 2016);
    // Stored with four decimals, although the list displays only three.
    EXPECT_DOUBLE_EQ(rows[0].bpfi, 5.9219);
    EXPECT_DOUBLE_EQ(rows[0].bpfo, 4.0781);
    EXPECT_DOUBLE_EQ(rows[0].bsf, 2.6195);
    EXPECT_DOUBLE_EQ(rows[0].rpfb, 5.239);
    // The factor of the preselected button, 0.4078; the other one would be 0.5922.
    EXPECT_DOUBLE_EQ(rows[0].ftf, 0.4078);
    EXPECT_EQ(rows[0].fav, 0);

    // The same bearing with the outer ring turning replaces the cage factor
    // of that record; the user's favourite mark stays.
    {
        // The block closes this connection before the frame writes again. No WHERE is needed with
        // a single record.
        TDbConnection connection;
        connection.Open(UnicodeString(userFile), dbOpenExisting);
        connection.Execute("UPDATE bearing SET fav = 1");
    }
    frame->RadioButton_FTFo->Click();
    frame->BitBtn_Use->Click();
    rows = ReadUserTable(userFile);
    // Still one record: a bearing already in the table is updated, not added again.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].ftf, 0.5922);
    EXPECT_EQ(rows[0].fav, 1);
    EXPECT_TRUE(frame->Visible());

    // With no row listed nothing is stored.
    frame->Edit_TypeFilter->SetText("nothing like this");
    ASSERT_EQ(FocusedType(), UnicodeString("<none>"));
    frame->BitBtn_Use->Click();
    EXPECT_EQ(ReadUserTable(userFile).size(), 1u);

    // A maker with a quote in its name.
    frame->Edit_TypeFilter->SetText("16_");
    // With "_" taken literally only "16_004" is listed; as a wildcard "16_" would also match
    // "1604X".
    frame->BitBtn_Use->Click();
    rows = ReadUserTable(userFile);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].brand, UnicodeString("O'Brask"));
    EXPECT_EQ(rows[1].type, UnicodeString("16_004"));
    // The outer-ring choice made above is still in force for this record.
    EXPECT_DOUBLE_EQ(rows[1].ftf, 0.5768);
}

} // namespace
