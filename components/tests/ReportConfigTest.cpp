#include "Inihelper.h"
#include "ReportTestSupport.h"
#include "SysUtils.h"

using namespace reporttest;

namespace {

class ReportConfigTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        saved = UserFormatSettings();
    }
    void TearDown() override {
        SetUserFormatSettings(saved);
        ReportTest::TearDown();
    }

    static std::vector<std::string> Lines(const TStringList& list) {
        std::vector<std::string> lines;
        for (const UnicodeString& s : list)
            lines.push_back(s.ToUtf8());
        return lines;
    }

    // A second tree of the same form, for imports and round trips.
    TReportTree* OtherTree() {
        auto* other = new TReportTree(form);
        other->SetParent(form);
        other->SetBounds(0, 0, 300, 300);
        return other;
    }

    static void WriteBytes(const UnicodeString& file, const std::string& bytes) {
        std::ofstream(file.ToUtf8(), std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const UnicodeString& file) {
        std::ifstream f(file.ToUtf8(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    TFormatSettings saved;
};

TEST_F(ReportConfigTest, SettingsLinesFollowTheKeyTable) {
    const UnicodeString names[] = {"a", "b", "c", "d"};
    tree->SetVariableNameArray(names, 4);
    tree->SetConfigName("Fft");
    TTreeNode* report = tree->AddReport("Messbericht");
    const TFont bold = MakeFont("Arial", 12, clBlack, {fsBold});
    tree->AddText(report, "Spektrum", 20, 15, &bold);
    tree->AddVariable(report, 3, 20, 40, 100, 1000, 1000);
    TStringList list;
    EXPECT_EQ(tree->GetReportConfig(&list), 0);
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{
                  "SortItemsFft=1", "NumReportsFft=1", "ReportFft0_Name=Messbericht",
                  "ReportFft0_NumTexts=1", "ReportFft0_NumPicts=0", "ReportFft0_NumVars=1",
                  "ReportFft0_Text0_Text=Spektrum", "ReportFft0_Text0_XPos=20",
                  "ReportFft0_Text0_YPos=15", "ReportFft0_Text0_Font=Arial",
                  "ReportFft0_Text0_FontSize=12", "ReportFft0_Text0_FontColor=0",
                  "ReportFft0_Text0_FontStyle=1", "ReportFft0_Var0_Index=3",
                  "ReportFft0_Var0_XPos=20", "ReportFft0_Var0_YPos=40", "ReportFft0_Var0_MaxW=1000",
                  "ReportFft0_Var0_MaxH=1000", "ReportFft0_Var0_Zoom=100"}));

    // Empty infix, two reports; fractions in the user's format; system
    // colours negative; a picture; the sort order off.
    SetUserFormatSettings(TFormatSettings::German());
    TReportTree* other = OtherTree();
    TTreeNode* first = other->AddReport("Eins");
    other->AddReport("Zwei");
    TTreeNode* node = nullptr;
    const TFont system = MakeFont("Tahoma", 8, clWindowText, {fsItalic, fsStrikeOut});
    other->SetText(first, "Zeile\r\nzwei", 12.5, 0.25, &system, node);
    node = nullptr;
    other->SetPicture(first, "bild.png", 1, 2, 33.3, 40, 50, node);
    other->MenuItem_SortItemsClick(nullptr);
    list.Clear();
    other->GetReportConfig(&list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"SortItems=0",
                                                     "NumReports=2",
                                                     "Report0_Name=Eins",
                                                     "Report0_NumTexts=1",
                                                     "Report0_NumPicts=1",
                                                     "Report0_NumVars=0",
                                                     "Report0_Text0_Text=Zeile zwei",
                                                     "Report0_Text0_XPos=12,5",
                                                     "Report0_Text0_YPos=0,25",
                                                     "Report0_Text0_Font=Tahoma",
                                                     "Report0_Text0_FontSize=8",
                                                     "Report0_Text0_FontColor=-16777208",
                                                     "Report0_Text0_FontStyle=10",
                                                     "Report0_Pict0_File=bild.png",
                                                     "Report0_Pict0_XPos=1",
                                                     "Report0_Pict0_YPos=2",
                                                     "Report0_Pict0_MaxW=40",
                                                     "Report0_Pict0_MaxH=50",
                                                     "Report0_Pict0_Zoom=33,3",
                                                     "Report1_Name=Zwei",
                                                     "Report1_NumTexts=0",
                                                     "Report1_NumPicts=0",
                                                     "Report1_NumVars=0"}));
}

TEST_F(ReportConfigTest, SettingsRoundTripKeepsOrderFractionsFontsAndSortState) {
    const UnicodeString names[] = {"Pegel", "Frequenz"};
    tree->SetVariableNameArray(names, 2);
    tree->SetConfigName("X");
    TTreeNode* report = tree->AddReport("Bericht ä");
    TTreeNode* node = nullptr;
    const TFont font = MakeFont("Arial", 11, clNavy, {fsUnderline});
    for (const char* t : {"erster", "zweiter", "dritter"})
        tree->AddText(report, t, 1, 1, &font);
    tree->SetVariable(report, 1, 10.75, 20.5, 80, 120.5, 60, nullptr, node);
    tree->MenuItem_SortItemsClick(nullptr); // off: drag and drop on
    tree->FullExpand();
    // Drag "dritter" to the top: written first, read back first.
    tree->SetSelected(report->Item(2));
    const TPoint at = OnText(report->Item(0));
    ASSERT_TRUE(tree->DragTo(tree, at.X, at.Y));

    // Written with decimal commas, read back under a point locale.
    SetUserFormatSettings(TFormatSettings::German());
    TStringList list;
    tree->GetReportConfig(&list);
    SetUserFormatSettings(TFormatSettings::English());
    TReportTree* other = OtherTree();
    other->SetVariableNameArray(names, 2);
    other->SetConfigName("X");
    other->AddReport("wird ersetzt");
    ConfigIOT reader(&list);
    other->SetReportConfig(reader);

    EXPECT_FALSE(other->SortItems());
    EXPECT_EQ(other->DragMode, dmAutomatic);
    ASSERT_EQ(other->Reports().size(), 1u);
    const ReportNodeInfo& copy = other->Reports().front();
    EXPECT_EQ(copy.reportName, "Bericht ä");
    EXPECT_EQ(Children(copy.node),
              (std::vector<std::string>{"dritter", "erster", "zweiter", "Frequenz"}));
    const ReportVariable& var = copy.variables.front();
    EXPECT_EQ(var.xPos, 10.75);
    EXPECT_EQ(var.maxW, 120.5);
    EXPECT_EQ(var.zoom, 80);
    // A variable read back always has a font.
    ASSERT_TRUE(var.font);
    EXPECT_EQ(var.font->Name, "Arial");
    EXPECT_EQ(var.font->Size, 12);
    EXPECT_EQ(*copy.texts.front().font, font);

    // Settings without reports leave the tree's reports alone.
    TStringList none;
    none.Add("SortItemsX=1");
    ConfigIOT empty(&none);
    other->SetReportConfig(empty);
    EXPECT_EQ(other->Reports().size(), 1u);
    EXPECT_TRUE(other->SortItems());
}

TEST_F(ReportConfigTest, TemplateFilesRoundTripAndOldCodePageFilesImport) {
    tree->InstrumentID = 401;
    TTreeNode* report = tree->AddReport("Prüfbericht");
    const TFont font = MakeFont("Arial", 10, clGreen, {fsBold});
    TTreeNode* node = nullptr;
    tree->SetText(report, "Überschrift: Lager °C", 20, 12.5, &font, node);
    tree->AddPicture(report, "C:\\Bilder\\logo.bmp", 150, 10, 50, 40, 30);
    tree->SetSelected(report);
    const UnicodeString file = Path("vorlage.pxr");
    DialogService().PushFile(file);
    tree->MenuItem_ExportReportClick(nullptr);

    const std::string bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.substr(3, 17), "Instrument= 401\r\n");
    EXPECT_NE(bytes.find("Version= 1.0\r\nName=Prüfbericht\r\nNumTexts=1\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("SortItems"), std::string::npos);
    EXPECT_EQ(bytes.find("NumReports"), std::string::npos);
    EXPECT_TRUE(fs::directory_iterator(dir) != fs::directory_iterator());
    for (const auto& e : fs::directory_iterator(dir)) // no temp file left
        EXPECT_EQ(e.path().filename(), "vorlage.pxr");

    TReportTree* other = OtherTree();
    other->InstrumentID = 401;
    other->AddReport("Vorhanden");
    TComboBox otherCombo(nullptr);
    other->SetReportComboBox(&otherCombo);
    DialogService().PushFile(file);
    other->MenuItem_ImportReportClick(nullptr);
    ASSERT_EQ(other->Reports().size(), 2u);
    const ReportNodeInfo& copy = other->Reports().back();
    EXPECT_EQ(copy.reportName, "Prüfbericht");
    EXPECT_EQ(copy.texts.front().itemText, "Überschrift: Lager °C");
    EXPECT_EQ(copy.texts.front().yPos, 12.5);
    EXPECT_EQ(*copy.texts.front().font, font);
    EXPECT_EQ(copy.pictures.front().fileName, "C:\\Bilder\\logo.bmp");
    EXPECT_EQ(copy.pictures.front().zoom, 50);
    EXPECT_EQ(otherCombo.Items()->Count(), 2);
    EXPECT_EQ(otherCombo.ItemIndex(), 0);

    // A file of the old program: code page 1252, no mark, integer positions,
    // the picture zoom under "Zoom " with a blank, no name.
    const UnicodeString old = Path("alt.pxr");
    WriteBytes(old, "Instrument= 401\r\nVersion= 1.0\r\nNumTexts=1\r\nNumPicts=2\r\n"
                    "NumVars=0\r\nText0_Text=Gr\xF6\xDF"
                    "e in \xB5m\r\nText0_XPos=5\r\n"
                    "Text0_YPos=7\r\nPict0_File=a.bmp\r\nPict0_Zoom =25\r\n"
                    "Pict1_File=b.bmp\r\n");
    DialogService().PushFile(old);
    other->MenuItem_ImportReportClick(nullptr);
    ASSERT_EQ(other->Reports().size(), 3u);
    const ReportNodeInfo& imported = other->Reports().back();
    EXPECT_EQ(imported.reportName, "[Bericht]");
    EXPECT_EQ(imported.texts.front().itemText, "Größe in µm");
    EXPECT_EQ(imported.texts.front().xPos, 5);
    EXPECT_EQ(imported.texts.front().font->Name, "Arial");
    EXPECT_EQ(imported.texts.front().font->Size, 12);
    ASSERT_EQ(imported.pictures.size(), 2u);
    EXPECT_EQ(imported.pictures.front().zoom, 25);
    EXPECT_EQ(imported.pictures.back().zoom, 100);
    EXPECT_EQ(imported.pictures.back().maxH, 1000);
    EXPECT_TRUE(unanswered.empty());
}

TEST_F(ReportConfigTest, ImportRefusesOtherInstrumentsAndNewerVersions) {
    struct Case {
        const char* header;
        bool accepted;
        const char* message;
    } cases[] = {
        {"Instrument= 401\r\nVersion= 1.0\r\n", true, ""},
        {"Instrument= 400\r\nVersion= 1.0\r\n", false,
         "Diese Berichtsvorlage stimmt nicht mit dem Instrumententyp überein."},
        {"Version= 1.0\r\n", false,
         "Diese Berichtsvorlage stimmt nicht mit dem Instrumententyp überein."},
        {"Instrument= 401\r\nVersion= 2\r\n", false,
         "Diese Berichtsvorlage ist neueren Typs und kann nicht eingelesen werden."},
        {"Instrument= 401\r\nVersion= 2.0\r\n", false,
         "Diese Berichtsvorlage ist neueren Typs und kann nicht eingelesen werden."},
        {"Instrument= 401\r\nVersion= 0.9\r\n", true, ""},
        {"Instrument= 401\r\n", true, ""}, // no version counts as 0
    };
    tree->InstrumentID = 401;
    int n = 0;
    for (const Case& c : cases) {
        const UnicodeString file = Path("t" + std::to_string(n++) + ".pxr");
        WriteBytes(file, std::string("\xEF\xBB\xBF") + c.header + "Name=Importiert\r\n");
        DialogService().Reset();
        DialogService().PushFile(file);
        const size_t before = tree->Reports().size();
        tree->MenuItem_ImportReportClick(nullptr);
        EXPECT_EQ(tree->Reports().size(), before + (c.accepted ? 1 : 0)) << c.header;
        if (!c.accepted) {
            ASSERT_EQ(DialogService().Asked().size(), 2u) << c.header;
            EXPECT_EQ(DialogService().Asked()[1].Text, c.message);
            EXPECT_EQ(DialogService().Asked()[1].Caption, "Info");
        }
    }
    // A file that cannot be read reaches the caller; the tree is unchanged.
    const size_t before = tree->Reports().size();
    DialogService().PushFile(Path("fehlt.pxr"));
    EXPECT_THROW(tree->MenuItem_ImportReportClick(nullptr), EFOpenError);
    EXPECT_EQ(tree->Reports().size(), before);
}

TEST_F(ReportConfigTest, ExportWritesOnlyForAChosenReportNode) {
    TTreeNode* report = tree->AddReport("Bericht");
    const TFont font = MakeFont();
    tree->AddText(report, "Titel", 0, 0, &font);
    tree->SetSelected(report->Item(0));
    DialogService().PushFile(Path("item.pxr"));
    tree->MenuItem_ExportReportClick(nullptr);
    tree->SetSelected(report);
    DialogService().PushCancel();
    tree->MenuItem_ExportReportClick(nullptr);
    EXPECT_TRUE(fs::is_empty(dir));

    // An unwritable target reaches the caller.
    DialogService().PushFile(Path("kein/ordner/x.pxr"));
    EXPECT_ANY_THROW(tree->MenuItem_ExportReportClick(nullptr));
}

TEST_F(ReportConfigTest, DamagedSettingsNeitherLoopNorAllocateWithoutEnd) {
    TStringList list;
    for (const char* line :
         {"NumReports=2000000000", "Report0_Name=Kaputt", "Report0_NumTexts=2000000000",
          "Report0_Text0_Text=eins", "Report0_Text1_XPos=3,5",
          "Report0_Text2_Text=", "Report0_Text3_Text=nie", "Report0_NumPicts=-5",
          "Report0_Pict0_File=x.bmp", "Report0_NumVars=abc", "Report0_Var0_Index=1",
          "Report0_Text0_FontSize=99999", "Report0_Text0_XPos=1e400"})
        list.Add(line);
    ConfigIOT reader(&list);
    tree->SetReportConfig(reader);
    ASSERT_EQ(tree->Reports().size(), 1u);
    const ReportNodeInfo& report = tree->Reports().front();
    EXPECT_EQ(report.reportName, "Kaputt");
    ASSERT_EQ(report.texts.size(), 2u);
    EXPECT_EQ(report.texts.back().xPos, 3.5);
    EXPECT_EQ(report.texts.front().font->Size, 12);
    EXPECT_TRUE(report.pictures.empty());
    EXPECT_TRUE(report.variables.empty());
}

TEST_F(ReportConfigTest, ACountWithoutItsReportsKeepsTheReportsHeld) {
    tree->AddReport("Vorhanden");
    struct Case {
        std::vector<const char*> lines;
        std::vector<std::string> names; // reports afterwards
    } cases[] = {
        // Items of a report but none of its own keys: nothing named.
        {{"NumReports=2", "Report0_Text0_XPos=12,5", "Report1_Name=Zwei"}, {"Vorhanden"}},
        {{"NumReports=1"}, {"Vorhanden"}},
        // The first report named by a count of its items alone.
        {{"NumReports=1", "Report0_NumTexts=0"}, {"[Bericht]"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        for (const char* line : c.lines)
            list.Add(line);
        ConfigIOT reader(&list);
        tree->SetReportConfig(reader);
        std::vector<std::string> names;
        for (const ReportNodeInfo& report : tree->Reports())
            names.push_back(report.reportName.ToUtf8());
        EXPECT_EQ(names, c.names) << c.lines.front() << " " << c.lines.size();
        EXPECT_EQ(combo->Items()->Count(), static_cast<int>(names.size()));
    }
}

TEST_F(ReportConfigTest, ReadingIntoASortingTreeSortsReportsItemsAndTheList) {
    const UnicodeString names[] = {"Pegel"};
    tree->SetVariableNameArray(names, 1);
    tree->ExpandReports(); // sorts by text from now on
    TStringList list;
    for (const char* line :
         {"NumReports=2", "Report0_Name=b-Bericht", "Report0_NumTexts=1", "Report0_Text0_Text=z",
          "Report1_Name=a-Bericht", "Report1_NumTexts=4", "Report1_Text0_Text=b",
          "Report1_Text1_Text=ä", "Report1_Text2_Text=B", "Report1_Text3_Text=a",
          "Report1_NumPicts=1", "Report1_Pict0_File=p.bmp", "Report1_NumVars=1",
          "Report1_Var0_Index=0"})
        list.Add(line);
    ConfigIOT reader(&list);
    tree->SetReportConfig(reader);
    EXPECT_EQ(tree->SortType(), stText);
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"a-Bericht", "b-Bericht"}));
    TTreeNode* first = tree->Items()->GetFirstNode();
    EXPECT_EQ(Children(first), (std::vector<std::string>{"B", "a", "b", "ä", "p.bmp", "Pegel"}));
    // The list and its box follow the sorted tree.
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"a-Bericht", "b-Bericht"}));
    EXPECT_EQ(&tree->Reports().front(), first->Data());

    // A report imported alone joins the sorted tree in its place too.
    tree->InstrumentID = 401;
    const UnicodeString file = Path("mitte.pxr");
    WriteBytes(file, "Instrument= 401\r\nVersion= 1.0\r\nName=ab-Bericht\r\nNumTexts=2\r\n"
                     "Text0_Text=y\r\nText1_Text=x\r\n");
    DialogService().PushFile(file);
    tree->MenuItem_ImportReportClick(nullptr);
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"a-Bericht", "ab-Bericht", "b-Bericht"}));
    EXPECT_EQ(Children(tree->Items()->GetFirstNode()->getNextSibling()),
              (std::vector<std::string>{"x", "y"}));
}

TEST_F(ReportConfigTest, VerifyReportConfigChecksOfferedIndexesOnlyWhenPrinting) {
    const int offered[] = {2, 5};
    UnicodeString names[6];
    tree->SetVariableNameArray(names, 6);
    TTreeNode* report = tree->AddReport("Bericht");
    tree->AddVariable(report, 5, 0, 0, 100, 10, 10);
    EXPECT_EQ(tree->VerifyReportConfig(), 0);
    tree->OnPrintVariable = [](TObject*, int, PrintableReportVariable*&) {};
    EXPECT_EQ(tree->VerifyReportConfig(), 0); // below the name count
    tree->SetVariableIndexArray(offered, 2);
    EXPECT_EQ(tree->VerifyReportConfig(), 0);
    tree->AddVariable(report, 3, 0, 0, 100, 10, 10);
    EXPECT_EQ(tree->VerifyReportConfig(), -119);
    tree->OnPrintVariable = nullptr;
    EXPECT_EQ(tree->VerifyReportConfig(), 0);
    EXPECT_EQ(tree->Reports().front().variables.size(), 2u);
}

} // namespace
