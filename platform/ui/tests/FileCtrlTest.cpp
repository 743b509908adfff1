#include "FileCtrl.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ItemsOf(const TFileListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Items()->Count(); ++i)
        out.push_back(list.Items()->Strings(i).ToUtf8());
    return out;
}

// A directory of workspace files with the usual neighbours, and a list on it
// whose events are recorded.
struct FileListFixture : ::testing::Test {
    TempDirT dir{"filectrl"};
    TComponent owner{nullptr};
    TFileListBox* list = nullptr;
    TEdit* edit = nullptr;
    std::string events;

    void SetUp() override {
        for (const char* name : {"b.pws", "A.pws", "a.PWS", "_x.pws", "Z.pws", ".hidden.pws",
                                 "note.txt", "x.pwsx", "ä.pws"})
            dir.write(name, "x");
        std::filesystem::create_directory(dir.file("sub.pws"));
        std::filesystem::create_symlink(dir.file("note.txt"), dir.file("link.pws"));
        list = new TFileListBox(&owner);
        edit = new TEdit(&owner);
        list->SetFileEdit(edit);
        list->OnChange = [this](TObject*) { events += "change:" + edit->Text().ToUtf8() + ";"; };
        list->OnClick = [this](TObject*) { events += "click;"; };
        list->SetMask("*.pws");
        list->SetDirectory(dir.upath());
        events.clear();
    }
};

using FileListBoxTest = FileListFixture;

TEST_F(FileListBoxTest, ListsMatchingFilesInFileSystemOrder) {
    // Upper-case folding puts "_" after the letters; equal folds go by code
    // unit; hidden names, directories and other extensions stay out; a link
    // counts as the file it points to.
    EXPECT_EQ(ItemsOf(*list), (std::vector<std::string>{"A.pws", "a.PWS", "b.pws", "link.pws",
                                                        "Z.pws", "_x.pws", "ä.pws"}));
    EXPECT_EQ(list->Directory(), dir.upath());

    list->SetMask("*.*");
    EXPECT_EQ(list->Items()->Count(), 9);
    list->SetMask("");
    EXPECT_EQ(list->Items()->Count(), 9);
}

TEST_F(FileListBoxTest, CodeChoiceRunsNothingUserChoiceFillsEdit) {
    list->SetItemIndex(2);
    EXPECT_EQ(events, "");
    EXPECT_EQ(list->FileName(), dir.ufile("b.pws"));
    EXPECT_EQ(edit->Text(), UnicodeString("*.pws"));

    list->UserSelect(4);
    EXPECT_EQ(events, "click;change:Z.pws;");
    EXPECT_EQ(list->FileName(), dir.ufile("Z.pws"));
    // The same file again is no change.
    events.clear();
    list->UserSelect(4);
    EXPECT_EQ(events, "click;");
    // A user's click on the file code chose before is one.
    list->SetItemIndex(0);
    list->UserSelect(0);
    EXPECT_EQ(events, "click;click;change:A.pws;");
}

TEST_F(FileListBoxTest, ReadingClearsChoiceAndReportsTheMask) {
    list->UserSelect(0);
    events.clear();
    dir.write("c.pws", "x");
    list->Update();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->FileName(), UnicodeString());
    EXPECT_EQ(list->Items()->IndexOf("c.pws"), 3);
    EXPECT_EQ(events, "change:*.pws;");

    // The same directory, however written, and the same mask read nothing.
    events.clear();
    list->SetDirectory(dir.upath() + "/");
    list->SetMask("*.pws");
    EXPECT_EQ(events, "");

    list->SetDirectory(dir.ufile("sub.pws"));
    EXPECT_EQ(list->Items()->Count(), 0);
    EXPECT_EQ(events, "change:*.pws;");
    list->SetDirectory(UnicodeString(dir.path() + "\\sub.pws\\"));
    EXPECT_EQ(list->Directory(), dir.ufile("sub.pws"));
    EXPECT_EQ(events, "change:*.pws;");
}

TEST_F(FileListBoxTest, MissingDirectoryListsNothing) {
    list->SetDirectory(dir.ufile("missing"));
    EXPECT_EQ(list->Items()->Count(), 0);
    list->UserSelect(0);
    EXPECT_EQ(list->FileName(), UnicodeString());
    list->SetDirectory("C:\\Daten");
    EXPECT_EQ(list->Items()->Count(), 0);
}

TEST_F(FileListBoxTest, LetsGoOfADeletedEdit) {
    list->SetItemIndex(1);
    TEdit* other = new TEdit(&owner);
    list->SetFileEdit(other);
    EXPECT_EQ(other->Text(), UnicodeString("a.PWS"));
    delete other;
    EXPECT_EQ(list->FileEdit(), nullptr);
    list->Update(); // would write into the freed edit
    list->SetFileEdit(nullptr);
    EXPECT_EQ(edit->Text(), UnicodeString("*.pws"));
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name << " " << c.mask;
}

class FileMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileMaskTest, MatchesLikeTheFileSystem) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(TFileListBox::MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileMaskTest,
    ::testing::Values(MaskCase{"x.pws", "*.pws", true}, MaskCase{"X.PWS", "*.pws", true},
                      MaskCase{"Ä.PWS", "ä*.pws", true}, MaskCase{"x.pwsx", "*.pws", false},
                      MaskCase{"x.pws.bak", "*.pws", false}, MaskCase{"pws", "*.pws", false},
                      MaskCase{"noext", "*.*", true}, MaskCase{"a.rds", "?.rds", true},
                      MaskCase{"ab.rds", "?.rds", false}, MaskCase{"abxbc", "a*bc", true},
                      MaskCase{"Rotor.rds", "Rotor.rds", true},
                      MaskCase{"Rotor.rds", "Rotor", false}));

} // namespace
