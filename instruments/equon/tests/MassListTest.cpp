// The mass list page of a plane's correction set-up, driven as a user does:
// new, deleted and edited rows, the keys the entries are written under, and
// the mass list files, byte by byte against the files the Python script
// writes from the file layout, with the bad files a user may pick.
#include "DialogCheck.h"
#include "Dirhelper.h"
#include "Inihelper.h"
#include "NonRegularFiles.h"
#include "ParamsCorrectionSetup.h"
#include "SettingsKeys.h"
#include "TForm_Equon.h"
#include "TFrame_CorrectionSetup.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace masslist_test {

// A frame on a form of its own (so that its controls can take the focus),
// bound to plane A of a window with the default display units: mass in g
// with 3 decimals, length in mm with 1.
struct MassRig {
    // The dialog service is reset before anything else so that messages and queued file names from
    // an earlier rig do not count here. Tests that build a rig inside a loop rely on this when
    // they expect exactly one message for each case.
    MassRig() {
        DialogService().Reset();
        form = std::make_unique<TForm>(nullptr);
        form->Show();
        frame = new TFrame_CorrectionSetup(form.get());
        frame->SetParent(form.get());
        frame->SetChannel(window.Channels[0].get());
        frame->PageControl_Measures->SetActivePage(frame->TabSheet_MassList);
    }
    // This runs before the members are destroyed, so a file name that a failed test left queued
    // cannot reach the next test.
    ~MassRig() { DialogService().Reset(); }

    ParamsCorrectionSetupT& P() { return *frame->Params; }
    TcxTreeList& Tree() { return *frame->cxTreeList_Mass; }
    // The row number is dereferenced unchecked, so it must exist in the window's unit table. The
    // tests use 0 for mass and 3 for length.
    BalanceQuantityT& Row(int row) { return *window.Frame_Unit.FindQuantity(row); }

    // An entry as the settings reader and the file reader add it.
    void Add(const char* name, double mass, double length) {
        // The raw pointer is taken before the entry is moved into the list. It stays valid
        // afterwards because moving a unique_ptr, or growing the vector of them, leaves the object
        // itself where it is. The tree row keeps this pointer as its Data.
        auto entry = std::make_unique<MassDataT>();
        entry->Name = UnicodeString::FromUtf8(name);
        entry->Mass = mass;
        entry->Length = length;
        MassDataT* raw = entry.get();
        P().MassList.push_back(std::move(entry));
        frame->AddMassRow(raw);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : P().MassList)
            names.push_back(e->Name.ToUtf8());
        return names;
    }
    // Writes the frame's settings afresh on each call, so the map shows the list as it stands at
    // that moment. A key that was not written makes at() throw, while count() tests for its
    // absence.
    std::map<std::string, std::string> Keys() {
        TStringList lines;
        frame->WriteConfig(&lines, "", "_Pl0");
        return SettingsKeys(SettingsLines(lines));
    }
    void Read(const std::vector<std::string>& text) {
        TStringList lines;
        for (const std::string& t : text)
            lines.Add(UnicodeString::FromUtf8(t));
        ConfigIOT config(&lines);
        frame->ReadConfig(&config, "", "_Pl0");
    }
    // The path must be queued before the click, because the click runs the dialog that takes it. A
    // click with nothing queued acts as a cancelled dialog.
    void Open(const std::string& path) {
        DialogService().PushFile(UnicodeString(path));
        frame->BitBtn_OpenMasslist->Click();
    }
    void Save(const std::string& path) {
        DialogService().PushFile(UnicodeString(path));
        frame->BitBtn_SaveMasslist->Click();
    }

    // Declared before the form so that it is destroyed after it: the form takes the frame with it
    // while the channel the frame is bound to still exists.
    TForm_Equon window;
    std::unique_ptr<TForm> form;
    TFrame_CorrectionSetup* frame = nullptr; // owned by the form
};

// PX_TEST_DATA_DIR has to be defined by the build as a string literal.
std::string DataFile(const char* name) {
    return std::string(PX_TEST_DATA_DIR) + "/" + name;
}

// The list the Python script writes as masslist_reference.pxml.
struct EntryT {
    const char* name;
    double mass;
    double length;
};
// Order and values must match masslist_reference.pxml byte for byte, so a change here needs a new
// reference file. The entries cover an empty name, a TAB and a line break inside a name, letters
// beyond ASCII, and numbers with more digits than the file holds, such as 0.1 + 0.2.
const std::vector<EntryT> kReference = {
    {"Gewicht 5 g", 0.005, 0.01},       {"", 0.0125, 0.02},
    {"Tab\there", 1e-05, 10.0},         {"Zeile\r\nzwei", 1234.5678, 0.0001},
    {"Ümlaut µ", 1000000.0, 0.1 + 0.2}, {"M6", 1.0, 1.0},
};

// Six significant digits, as the file holds a number.
double Rounded6(double v) {
    // One digit before the point and five after it make six: 1234.5678 becomes "1.23457e+03" and
    // comes back as 1234.57. The longest such text is far shorter than the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5e", v);
    return std::stod(buf);
}

// Kept as a string of its own and joined with +. Inside one literal, a following letter such as
// the A of an entry would be read as another hex digit of the last escape.
const std::string kBom = "\xEF\xBB\xBF";

// The user's number format for one test, restored afterwards.
struct FormatScope {
    // Declare it ahead of the rig in a test, so that the rig is gone before the user's format
    // returns. The destructor also runs when an ASSERT leaves the test early.
    FormatScope() : saved(UserFormatSettings()) {}
    ~FormatScope() { SetUserFormatSettings(saved); }
    TFormatSettings saved;
};

} // namespace masslist_test

using masslist_test::MassRig;

TEST(MassList, NewMassAddsAnEntryAndOpensItsNameForTyping) {
    MassRig rig;
    rig.frame->BitBtn_NewMass->Click();
    ASSERT_EQ(rig.P().MassList.size(), 1u);
    const MassDataT& e = *rig.P().MassList[0];
    EXPECT_EQ(e.Name.ToUtf8(), "Neue Masse");
    EXPECT_EQ(e.Mass, 1.0);
    EXPECT_EQ(e.Length, 1.0);
    TcxTreeListNode* node = rig.Tree().Items(0);
    // The row must point at the very entry in the list, not at a copy, since edits and deletions
    // find the entry through it.
    EXPECT_EQ(node->Data, &e);
    // 1 kg in g, 1 m in mm.
    EXPECT_DOUBLE_EQ(node->Values(rig.frame->cxCol_Mass->ItemIndex()).AsFloat(), 1000.0);
    EXPECT_DOUBLE_EQ(node->Values(rig.frame->cxCol_Length->ItemIndex()).AsFloat(), 1000.0);
    EXPECT_TRUE(rig.Tree().Focused());
    EXPECT_EQ(rig.Tree().FocusedNode(), node);
    EXPECT_EQ(rig.Tree().FocusedColumn(), rig.frame->cxCol_Name);
    EXPECT_TRUE(rig.Tree().IsEditing());

    // Read while the name editor is still open: the entry already has its default name, and the
    // numbers are in kg and m, so "1" and not the 1000 shown in the cells.
    const auto keys = rig.Keys();
    EXPECT_EQ(keys.at("MLCount_Pl0"), "1");
    EXPECT_EQ(keys.at("MLName0_Pl0"), "Neue Masse");
    EXPECT_EQ(keys.at("MLMass0_Pl0"), "1");
    EXPECT_EQ(keys.at("MLLength0_Pl0"), "1");
}

TEST(MassList, NewMassStopsAtAHundredEntries) {
    MassRig rig;
    // Only the count is given and no entry keys, which is enough for the reader to create 98
    // entries. That leaves room for two more clicks.
    std::vector<std::string> lines = {"MLCount_Pl0=98"};
    rig.Read(lines);
    ASSERT_EQ(rig.P().MassList.size(), 98u);
    rig.frame->BitBtn_NewMass->Click();
    // With 99 entries one more still fits. The button goes off with the click that makes the
    // hundredth.
    EXPECT_TRUE(rig.frame->BitBtn_NewMass->Enabled());
    rig.frame->BitBtn_NewMass->Click();
    EXPECT_EQ(rig.P().MassList.size(), 100u);
    EXPECT_FALSE(rig.frame->BitBtn_NewMass->Enabled());
    // Even when the handler runs all the same.
    rig.frame->BitBtn_NewMassClick(rig.frame->BitBtn_NewMass);
    // The limit therefore has to be checked in the handler too, and not only through the button's
    // state.
    EXPECT_EQ(rig.P().MassList.size(), 100u);
    EXPECT_EQ(rig.Tree().Count(), 100);
}

TEST(MassList, TypedCellsAreStoredInBaseUnits) {
    MassRig rig;
    rig.Add("A", 0.005, 0.01);
    TcxTreeListNode* node = rig.Tree().Items(0);
    MassDataT& e = *rig.P().MassList[0];
    TcxTreeListColumn* mass = rig.frame->cxCol_Mass;
    TcxTreeListColumn* length = rig.frame->cxCol_Length;

    // The edit has to be accepted by the tree, otherwise the checks after it would look at the old
    // value.
    ASSERT_TRUE(rig.Tree().UserEdit(node, rig.frame->cxCol_Name, "Gewicht 5 g"));
    EXPECT_EQ(e.Name.ToUtf8(), "Gewicht 5 g");

    struct Case {
        int massUnit;   // 1 kg, 2 g, 3 mg
        int lengthUnit; // 0 m, 1 mm
        TcxTreeListColumn* column;
        double typed;
        double stored;
    } cases[] = {
        {2, 1, mass, 2.5, 0.0025}, {2, 1, length, 12.5, 0.0125}, {3, 1, mass, 300.0, 0.0003},
        {1, 0, mass, 0.75, 0.75},  {1, 0, length, 0.25, 0.25},   {2, 1, mass, 0.001, 0.000001},
    };
    // All cases edit the same row one after another, so each starts from what the previous ones
    // stored. 300 typed in mg gives 0.0003 kg, and 0.75 typed in kg is stored as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rig.Row(0).DisplayUnitIndex = c.massUnit;
        rig.Row(3).DisplayUnitIndex = c.lengthUnit;
        // The display units must be set before this call, which makes the frame take them over.
        // Without it the typed number would be converted with the units of the case before.
        rig.frame->UnitsChanged();
        ASSERT_TRUE(rig.Tree().UserEdit(node, c.column, c.typed));
        EXPECT_DOUBLE_EQ(c.column == mass ? e.Mass : e.Length, c.stored);
    }
    // The written keys carry the base unit values.
    const auto keys = rig.Keys();
    // The last length typed was 0.25 in m. The case after it switched the display back to mm but
    // edited only the mass, so the key must still hold the value in m.
    EXPECT_EQ(keys.at("MLLength0_Pl0"), "0.25");
}

TEST(MassList, EachCellTakesTheFormatOfItsOwnValue) {
    MassRig rig;
    rig.Add("grob", 0.005, 0.01);
    // 0.0123 g would show as 0.012 g: more than 1 % off.
    rig.Add("fein", 0.0000123, 0.01);
    TcxTreeListColumn* mass = rig.frame->cxCol_Mass;
    struct Case {
        int row;
        const char* format;
    } cases[] = {{1, "0.000E+"}, {0, "0.###"}, {1, "0.000E+"}};
    // The fine row comes first and again last, with the coarse one between, so a format left over
    // from the previous cell would fail in either direction.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Called for its side effect: asking for a cell's editor properties sets the column's
        // DisplayFormat to suit that cell.
        mass->EditingProperties(rig.Tree().Items(c.row));
        EXPECT_EQ(mass->DisplayFormat.ToUtf8(), c.format);
    }
    // The exact value stands in the cell.
    EXPECT_DOUBLE_EQ(rig.Tree().Items(1)->Values(mass->ItemIndex()).AsFloat(), 0.0123);
    // 0.01 m is 10 mm, which one decimal shows exactly, so the length stays in plain format
    // although the mass in the same row needs an exponent.
    rig.frame->cxCol_Length->EditingProperties(rig.Tree().Items(1));
    EXPECT_EQ(rig.frame->cxCol_Length->DisplayFormat.ToUtf8(), "0.#");
}

TEST(MassList, DrawnCellsShowTheirOwnFormat) {
    // The column's format is that of the cell shown last; the text drawn
    // for every other cell still follows its own value.
    masslist_test::FormatScope format;
    SetUserFormatSettings(TFormatSettings::English());
    MassRig rig;
    rig.Add("grob", 0.005, 0.01);
    rig.Add("fein", 0.0000123, 0.0125);
    rig.Add("mittel", 0.25, 0.00001234);
    const int m = rig.frame->cxCol_Mass->ItemIndex();
    const int l = rig.frame->cxCol_Length->ItemIndex();
    struct Case {
        int row;
        int column;
        const char* text;
    } cases[] = {
        {0, m, "5"},  {1, m, "1.230E-2"}, {2, m, "250"},
        {0, l, "10"}, {1, l, "12.5"},     {2, l, "1.2E-2"},
    };
    // The 0.01234 mm of the third row would show as 0.0 with one decimal and so gets an exponent.
    // The exponent form keeps the decimals of the unit, three for g and one for mm, hence
    // "1.230E-2" but "1.2E-2".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
        EXPECT_EQ(rig.Tree().Items(c.row)->Texts(c.column).ToUtf8(), c.text);
    }
    SetUserFormatSettings(TFormatSettings::German());
    // No row is touched after the switch, so the text must be formed when it is asked for and not
    // kept from the time the row was added.
    EXPECT_EQ(rig.Tree().Items(1)->Texts(m).ToUtf8(), "1,230E-2");
}

TEST(MassList, DeletingRowsKeepsTheKeysOnThePositions) {
    MassRig rig;
    rig.Add("erste", 0.001, 0.01);
    rig.Add("zweite", 0.002, 0.02);
    rig.Add("dritte", 0.003, 0.03);
    // Both the list's focus and a focused row are needed, or the deletion does nothing.
    rig.Tree().SetFocus();
    rig.Tree().SetFocusedNode(rig.Tree().Items(0));
    rig.frame->Delete_Line->Click();
    rig.frame->BitBtn_NewMass->Click();
    // Cancelling closes the name editor only. The new entry stays, with its default name.
    rig.Tree().CancelEdit();
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"zweite", "dritte", "Neue Masse"}));

    // Kept as lines because they are used twice, once as keys and once as input for a second
    // frame.
    const std::vector<std::string> written = [&] {
        TStringList lines;
        rig.frame->WriteConfig(&lines, "", "_Pl0");
        return SettingsLines(lines);
    }();
    const auto keys = SettingsKeys(written);
    const std::vector<std::vector<std::string>> expected = {
        {"zweite", "0.002", "0.02"}, {"dritte", "0.003", "0.03"}, {"Neue Masse", "1", "1"}};
    EXPECT_EQ(keys.at("MLCount_Pl0"), "3");
    // Keys are numbered by position: "zweite" was added as entry 1 and must now be written under
    // 0, with the new entry following at 2.
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(keys.at("MLName" + n + "_Pl0"), expected[i][0]);
        EXPECT_EQ(keys.at("MLMass" + n + "_Pl0"), expected[i][1]);
        EXPECT_EQ(keys.at("MLLength" + n + "_Pl0"), expected[i][2]);
    }
    // Three entries use the numbers 0 to 2. A key with 3 would mean that the numbering still
    // counted the deleted row.
    EXPECT_EQ(keys.count("MLMass3_Pl0"), 0u);

    MassRig other;
    other.Read(written);
    EXPECT_EQ(other.Names(), rig.Names());
    EXPECT_DOUBLE_EQ(other.P().MassList[1]->Mass, 0.003);
    EXPECT_DOUBLE_EQ(other.P().MassList[1]->Length, 0.03);
}

TEST(MassList, DeleteLineActsOnlyWhileTheListHasTheFocus) {
    MassRig rig;
    rig.Add("erste", 0.001, 0.01);
    rig.Add("zweite", 0.002, 0.02);
    // The row stays chosen while the focus moves to another control, so this part shows that a
    // focused row alone is not enough.
    rig.Tree().SetFocusedNode(rig.Tree().Items(1));
    rig.frame->VrNumEdit_MaxMasslistLength->SetFocus();
    ASSERT_FALSE(rig.Tree().Focused());
    rig.frame->Delete_Line->Click();
    EXPECT_EQ(rig.Tree().Count(), 2);

    rig.Tree().SetFocus();
    // The opposite case: the list has the focus but no row is chosen, and nothing may be deleted.
    rig.Tree().SetFocusedNode(nullptr);
    rig.frame->Delete_Line->Click();
    EXPECT_EQ(rig.Tree().Count(), 2);

    rig.Tree().SetFocusedNode(rig.Tree().Items(1));
    rig.frame->Delete_Line->Click();
    EXPECT_EQ(rig.Names(), std::vector<std::string>{"erste"});
    ASSERT_EQ(rig.Tree().Count(), 1);
    // The remaining row must still point at the remaining entry after its neighbour has been
    // destroyed.
    EXPECT_EQ(rig.Tree().Items(0)->Data, rig.P().MassList[0].get());
}

TEST(MassList, ClearTableEmptiesListRowsAndKeys) {
    MassRig rig;
    rig.Add("erste", 0.001, 0.01);
    rig.frame->BitBtn_NewMass->Click(); // editor open on the new row
    rig.frame->Delete_Table->Click();
    EXPECT_TRUE(rig.P().MassList.empty());
    EXPECT_EQ(rig.Tree().Count(), 0);
    // The entry being edited is destroyed with the list, so an editor left open would later store
    // its text through a dangling pointer.
    EXPECT_FALSE(rig.Tree().IsEditing());
    const auto keys = rig.Keys();
    EXPECT_EQ(keys.at("MLCount_Pl0"), "0");
    EXPECT_EQ(keys.count("MLMass0_Pl0"), 0u);
    // A new entry after it is keyed 0 again.
    rig.frame->BitBtn_NewMass->Click();
    EXPECT_EQ(rig.Keys().count("MLMass0_Pl0"), 1u);
}

TEST(MassList, SavedFileIsThePythonReferenceAndReadsBack) {
    TempDirT dir;
    MassRig rig;
    for (const auto& e : masslist_test::kReference)
        rig.Add(e.name, e.mass, e.length);
    // The first dialog opens in the configuration folder.
    rig.Save(dir.file("liste"));
    EXPECT_EQ(rig.frame->SaveDialog_Mass->InitialDir, GetDefaultConfigDir());
    // The name was given without an extension. The frame adds .pxml and remembers the full name,
    // from which the next dialog takes its folder.
    EXPECT_EQ(rig.frame->LastMassListFile, UnicodeString(dir.file("liste.pxml")));
    const std::string saved = ReadFileBytes(dir.file("liste.pxml"));
    EXPECT_EQ(saved, ReadFileBytes(masslist_test::DataFile("masslist_reference.pxml")));
    EXPECT_EQ(MessagesShown(), 0);

    // Emptied first so that everything checked below can only come from the file.
    rig.frame->Delete_Table->Click();
    rig.Open(dir.file("liste.pxml"));
    EXPECT_EQ(rig.frame->OpenDialog_Masslist->InitialDir, UnicodeString(dir.path()));
    // Blanks, TABs and line breaks come back as blanks, an empty name as one.
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Gewicht 5 g", " ", "Tab here", "Zeile  zwei",
                                                     "Ümlaut µ", "M6"}));
    // The reference list and the list read must have the same length before the loop indexes both.
    // In the names above, CR and LF each turn into a blank of their own, which is why "Zeile
    // zwei" has two.
    ASSERT_EQ(rig.P().MassList.size(), masslist_test::kReference.size());
    for (size_t i = 0; i < masslist_test::kReference.size(); ++i) {
        SCOPED_TRACE(i);
        const MassDataT& e = *rig.P().MassList[i];
        EXPECT_DOUBLE_EQ(e.Mass, masslist_test::Rounded6(masslist_test::kReference[i].mass));
        EXPECT_DOUBLE_EQ(e.Length, masslist_test::Rounded6(masslist_test::kReference[i].length));
        EXPECT_EQ(e.Count, 0u);
        EXPECT_EQ(rig.Tree().Items(static_cast<int>(i))->Data, &e);
    }
    EXPECT_EQ(rig.P().MassList[5]->Mass, 1.0);
    // The digits beyond the sixth are lost for good once a file has been read: 1234.5678 went out
    // and 1234.57 is now the value in the settings.
    EXPECT_EQ(rig.Keys().at("MLMass3_Pl0"), "1234.57");

    // Written again: the same bytes.
    rig.Save(dir.file("wieder.pxml"));
    // Rounding a number that already has six digits changes nothing, and the blanks in the names
    // are written as blanks, so saving what was read is stable.
    EXPECT_EQ(ReadFileBytes(dir.file("wieder.pxml")), saved);
    EXPECT_EQ(MessagesShown(), 0);
}

TEST(MassList, FileOfAHundredAndFiftyEntriesGivesTheFirstHundred) {
    TempDirT dir;
    MassRig rig;
    rig.Add("alt", 0.5, 0.5);
    rig.Open(masslist_test::DataFile("masslist_150.pxml"));
    // The entry "alt" is replaced and not counted towards the limit. Otherwise only 99 of the
    // file's entries would fit.
    ASSERT_EQ(rig.P().MassList.size(), 100u);
    EXPECT_EQ(rig.Tree().Count(), 100);
    EXPECT_EQ(rig.P().MassList[99]->Name.ToUtf8(), "Stück 99");
    // The names count from 0 and the masses from 1: entry 99 has the mass 100 times 0.00025, which
    // is 0.025 kg.
    EXPECT_DOUBLE_EQ(rig.P().MassList[99]->Mass, 100 * 0.00025);
    // Opening a file leaves the button as it was.
    EXPECT_TRUE(rig.frame->BitBtn_NewMass->Enabled());
    rig.Save(dir.file("100.pxml"));
    EXPECT_EQ(ReadFileBytes(dir.file("100.pxml")),
              ReadFileBytes(masslist_test::DataFile("masslist_150_first100.pxml")));
    EXPECT_EQ(MessagesShown(), 0);
}

TEST(MassList, HeaderVariantsThatAreReadAndBrokenEntries) {
    TempDirT dir;
    const std::string bom = masslist_test::kBom;
    // Once the header is accepted, the old list is replaced, even by an empty one. Reading then
    // stops silently at the first entry that is not sound: what came before it is kept, and a good
    // entry after it, such as C, is not reached.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
        std::vector<double> masses;
    } cases[] = {
        {"version 1.0005", bom + "Version\t1.0005\r\nA\t0.001\t0.01\r\n", {"A"}, {0.001}},
        {"decimal commas", bom + "Version 1,0\nA 0,001 0,01\n", {"A"}, {0.001}},
        {"version 0.999", bom + "Version\t0.999\r\nA\t2e-3\t0.01\r\n", {"A"}, {0.002}},
        {"header alone", bom + "Version\t1\r\n", {}, {}},
        {"bad number ends the list",
         bom + "Version\t1\r\nA\t0.001\t0.01\r\nB\t0.003\tx\r\nC\t0.1\t0.1\r\n",
         {"A"},
         {0.001}},
        {"entry broken off", bom + "Version\t1\r\nA\t0.001\t0.01\r\nB\t0.003", {"A"}, {0.001}},
        {"a number too large",
         bom + "Version\t1\r\nA\t0.001\t0.01\r\nB\t1e999\t1\r\n",
         {"A"},
         {0.001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MassRig rig;
        rig.Add("alt", 0.5, 0.5);
        // c refers into the array, so the pointer difference is the index of the case and gives
        // each one a file of its own.
        const std::string file = dir.file("ok" + std::to_string(&c - cases) + ".pxml");
        WriteFileBytes(file, c.bytes);
        rig.Open(file);
        EXPECT_EQ(rig.Names(), c.names);
        ASSERT_EQ(rig.P().MassList.size(), c.masses.size());
        for (size_t i = 0; i < c.masses.size(); ++i)
            EXPECT_DOUBLE_EQ(rig.P().MassList[i]->Mass, c.masses[i]);
        EXPECT_EQ(rig.Tree().Count(), static_cast<int>(c.names.size()));
        EXPECT_EQ(MessagesShown(), 0);
    }
}

TEST(MassList, FilesThatDoNotReadNameTheFileAndChangeNothing) {
    TempDirT dir;
    const std::string bom = masslist_test::kBom;
    const std::string entry = "A\t0.001\t0.01\r\n";
    // The directory has an ordinary list file's name, so the extension alone cannot give it away.
    std::filesystem::create_directory(dir.file("ordner.pxml"));
    // The accepted versions end between 1.0005, read in the test above, and 1.01, refused here.
    // The UTF-16 text needs its length of 8 spelled out because it contains zero bytes, at which a
    // plain literal would end.
    struct Case {
        const char* what;
        std::string name;
        std::string bytes; // empty: the file is not written
    } cases[] = {
        {"missing", "fehlt.pxml", ""},
        {"a directory", "ordner.pxml", ""},
        {"empty", "leer.pxml", std::string()},
        {"no byte-order mark", "ohne.pxml", "Version\t1\r\n" + entry},
        {"no Version field", "kopf.pxml", bom + "A\t0.001\t0.01\r\n"},
        {"version field misspelt", "version.pxml", bom + "version\t1\r\n" + entry},
        {"version 2", "v2.pxml", bom + "Version\t2\r\n" + entry},
        {"version 1.01", "v101.pxml", bom + "Version\t1.01\r\n" + entry},
        {"version no number", "vx.pxml", bom + "Version\tx\r\n" + entry},
        {"version missing", "vnone.pxml", bom + "Version"},
        {"UTF-16 byte-order mark", "utf16.pxml", std::string("\xFF\xFEV\0e\0r\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MassRig rig;
        rig.Add("alt", 0.5, 0.5);
        rig.Add("auch alt", 0.25, 0.125);
        const std::string file = dir.file(c.name);
        // Empty bytes normally mean that no file is made. The empty file is told apart by its
        // name, since its bytes look just like those of the missing one.
        if (c.name == "leer.pxml" || !c.bytes.empty())
            WriteFileBytes(file, c.bytes);
        rig.Open(file);
        EXPECT_EQ(rig.Names(), (std::vector<std::string>{"alt", "auch alt"}));
        EXPECT_DOUBLE_EQ(rig.P().MassList[1]->Mass, 0.25);
        EXPECT_EQ(rig.Tree().Count(), 2);
        EXPECT_EQ(rig.Tree().Items(1)->Data, rig.P().MassList[1].get());
        // An ASSERT, because back() on an empty list of messages would be undefined.
        ASSERT_EQ(MessagesShown(), 1);
        EXPECT_NE(DialogService().Asked().back().Text.ToUtf8().find(file), std::string::npos);
        // The name is remembered even though the reading failed.
        EXPECT_EQ(rig.frame->LastMassListFile, UnicodeString(file));
    }
}

TEST(MassList, NonRegularFilesAreRefusedWithoutWaiting) {
    TempDirT dir;
    // A read that waited for data would hang the test instead of failing it, so finishing at all
    // is part of the check. The old list must survive, with one message for each file.
    for (const NonRegularFileT& f : NonRegularFiles(dir)) {
        SCOPED_TRACE(f.what);
        MassRig rig;
        rig.Add("alt", 0.5, 0.5);
        rig.Open(f.path);
        EXPECT_EQ(rig.Names(), std::vector<std::string>{"alt"});
        EXPECT_EQ(MessagesShown(), 1);
    }
}

TEST(MassList, FailedOrCancelledSaveKeepsTheOldFile) {
    TempDirT dir;
    MassRig rig;
    // Twenty entries make a file well over the 64 bytes allowed further down, so that write is
    // bound to break off part way.
    for (int i = 0; i < 20; ++i)
        rig.Add("Gewicht", 0.001 * (i + 1), 0.01);

    // Cancelled: nothing written, the last file stays.
    rig.frame->BitBtn_SaveMasslist->Click();
    EXPECT_TRUE(rig.frame->LastMassListFile.IsEmpty());
    EXPECT_EQ(MessagesShown(), 0);

    // A folder that cannot hold files.
    WriteFileBytes(dir.file("datei"), "x");
    // "datei" is a regular file, so no file can be created below it. The message must name the
    // path that was asked for.
    rig.Save(dir.file("datei/liste.pxml"));
    ASSERT_EQ(MessagesShown(), 1);
    EXPECT_NE(DialogService().Asked().back().Text.ToUtf8().find(dir.file("datei/liste.pxml")),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.file("datei")), "x");

    // The disk fills up part way: the old file stays whole.
    const std::string old = masslist_test::kBom + "Version\t1\r\nalt\t1\t1\r\n";
    WriteFileBytes(dir.file("alt.pxml"), old);
    {
        // Set only after the old file is written, and kept in a block of its own so that the limit
        // ends before the files are compared.
        ScopedFileSizeLimitT cap(64);
        ASSERT_TRUE(cap.ok());
        // The failed save above has already shown a message. Without the reset the count below
        // would be 2.
        DialogService().Reset();
        rig.Save(dir.file("alt.pxml"));
    }
    EXPECT_EQ(MessagesShown(), 1);
    EXPECT_EQ(ReadFileBytes(dir.file("alt.pxml")), old);
    EXPECT_EQ(rig.P().MassList.size(), 20u);
    // Nothing left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // These are "datei" and "alt.pxml". A partly written file left behind by the failed save would
    // make it three.
    EXPECT_EQ(files, 2);
}
