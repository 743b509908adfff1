// The report trees of the human and ship vibration windows: the variables
// each tree offers, the keys under which each keeps its templates, the
// ready-made templates, the report page without a printer and the menu's
// "Bericht drucken".
#include "Frame_Config_Report.h"
#include "ModeWindowRig.h"
#include "ReportCheck.h"
#include "TempDir.h"

#include "Dirhelper.h"
#include "Gettext.h"
#include "Printers.h"
#include "VAZInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// Sorting makes the comparisons independent of the order in which the tree holds its reports, so
// the expected lists have to be written sorted too. Duplicates stay in the result: a template that
// loading added a second time would show up as a repeated name.
std::vector<std::string> TreesReportNames(TReportTree* tree) {
    std::vector<std::string> names;
    for (const ReportNodeInfo& r : tree->Reports())
        names.push_back(r.reportName.ToUtf8());
    std::sort(names.begin(), names.end());
    return names;
}

// Asks the tree about the indices 0 to 109 one by one instead of reading its offer, so it also
// finds graphic variables the tree does not offer. The result is ascending, and the expected lists
// must be as well. A graphic variable from 110 on would go unnoticed until the bound is raised.
std::vector<int> TreesPictures(TReportTree* tree) {
    std::vector<int> pictures;
    for (int i = 0; i < 110; ++i)
        if (tree->IsGraphicVariable(i))
            pictures.push_back(i);
    return pictures;
}

// Takes the list by value, so the shared constants stay as they are. The additions go to the end,
// which matters because the lists are compared element by element: 104 to 106 are expected after
// all the other variables.
std::vector<int> TreesWith(std::vector<int> list, std::initializer_list<int> more) {
    list.insert(list.end(), more);
    return list;
}

// The order is part of the expectation here and in the lists below, since whole vectors are
// compared. Moving a variable within a tree's offer breaks the test just as removing one does.
const std::vector<int> kTreesShip = {43, 44, 45, 38, 39, 75, 34, 6, 0, 1, 2, 3, 4, 5, 69};
const std::vector<int> kTreesWholeBody1 = {0,  1,  2,  3,  4,  5,  43, 44, 45, 38, 39, 75, 34, 6,
                                           46, 50, 51, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 72,
                                           73, 74, 63, 64, 65, 66, 67, 68, 52, 49, 70, 71};
// The list of tree 1 with 48 and 47 put in after 51; the rest is the same in the same order. A
// variable added to both trees has to be entered in both lists.
const std::vector<int> kTreesWholeBody2 = {0,  1,  2,  3,  4,  5,  43, 44, 45, 38, 39, 75, 34, 6,
                                           46, 50, 51, 48, 47, 53, 54, 55, 56, 57, 58, 59, 60, 61,
                                           62, 72, 73, 74, 63, 64, 65, 66, 67, 68, 52, 49, 70, 71};
const std::vector<int> kTreesHandArm1 = {51, 53, 54, 55, 56, 52, 70, 71, 43, 44, 45, 38,
                                         39, 75, 34, 6,  46, 50, 0,  1,  2,  3,  4,  5};
// Differs from the list of tree 1 only by 48 before 50 and 47 after it.
const std::vector<int> kTreesHandArm2 = {51, 53, 54, 55, 56, 52, 70, 71, 43, 44, 45, 38, 39,
                                         75, 34, 6,  46, 48, 50, 47, 0,  1,  2,  3,  4,  5};

// What one window showed, copied out so that it can be checked after the window is gone. The two
// combo pointers are the exception: they point into a window that no longer exists by then, so
// they may only be compared with null and not used.
struct TreesSeenT {
    std::vector<int> offered1, pictures1, offered2;
    std::string config1, config2;
    TComboBox* combo1;
    TComboBox* combo2;
    std::vector<std::string> reports1, reports2;
};

// Builds a window of the given type, reads both trees and lets the window go again on return.
// Everything read from the trees is therefore converted to standard strings and vectors first.
template <class Window> TreesSeenT TreesSee(unsigned type) {
    ModeRig<Window> rig(ModeRigOptions(type));
    auto& w = *rig.form;
    TReportTree* t1 = w.Frame_Config_Report->ReportTree1;
    TReportTree* t2 = w.Frame_Config_Report->ReportTree2;
    // The combo boxes list the trees' reports.
    const auto lists = [](TComboBox* combo, TReportTree* tree) {
        // Turns the check into a pointer: the combo box itself if it has as many entries as the
        // tree has reports, otherwise null. Only the numbers are compared, not the names.
        return combo->Items()->Count() == static_cast<int>(tree->Reports().size()) ? combo
                                                                                   : nullptr;
    };
    TComboBox* combo1 = lists(w.ComboBox_ReportTree1, t1);
    // The ship windows have no reports in tree 2. What their second combo box lists is then not
    // looked at; the box is passed on as it is and only has to exist.
    TComboBox* combo2 =
        t2->Reports().empty() ? w.ComboBox_ReportTree2 : lists(w.ComboBox_ReportTree2, t2);
    // The values must stand in the order of the fields of TreesSeenT. Several neighbours have the
    // same type, so two swapped entries would still compile and only show as wrong results.
    return {OfferedVariables(t1),
            TreesPictures(t1),
            OfferedVariables(t2),
            t1->ConfigName().ToUtf8(),
            t2->ConfigName().ToUtf8(),
            combo1,
            combo2,
            TreesReportNames(t1),
            TreesReportNames(t2)};
}

// The table pairs what each window showed with what is expected of it, so all seven windows are
// built and gone before the first check runs. Types 154, 152, 161 and 141 add the pictures 104 to
// 106, while 153, 160 and 140 do without them. For the ship windows 77 to 79 count as graphic
// although they are not among the offered variables.
TEST(ReportTrees, EachWindowOffersItsVariablesAndKeepsTreeTwoApart) {
    struct CaseT {
        TreesSeenT seen;
        std::vector<int> offered1, pictures1, offered2;
        std::vector<std::string> reports1, reports2;
    };
    const std::vector<std::string> none;
    const CaseT cases[] = {
        {TreesSee<TForm_Pellam20283>(153), kTreesShip, {77, 78, 79}, {}, {"Beispielbericht"}, none},
        {TreesSee<TForm_Pellam20283>(154),
         TreesWith(kTreesShip, {104, 105, 106}),
         {77, 78, 79, 104, 105, 106},
         {},
         {"Beispielbericht"},
         none},
        {TreesSee<TForm_Pellam6954>(152),
         TreesWith(kTreesShip, {104, 105, 106}),
         {77, 78, 79, 104, 105, 106},
         {},
         {"Beispielbericht"},
         none},
        {TreesSee<TForm_Pellam2631>(160),
         kTreesWholeBody1,
         {},
         kTreesWholeBody2,
         {"Beispielbericht 1"},
         {"Beispielbericht 2"}},
        {TreesSee<TForm_Pellam2631>(161),
         TreesWith(kTreesWholeBody1, {104, 105, 106}),
         {104, 105, 106},
         kTreesWholeBody2,
         {"Beispielbericht 1"},
         {"Beispielbericht 2"}},
        {TreesSee<TForm_Pellam5349>(140),
         kTreesHandArm1,
         {},
         kTreesHandArm2,
         {"Beispielbericht 1"},
         {"Beispielbericht 2"}},
        {TreesSee<TForm_Pellam5349>(141),
         TreesWith(kTreesHandArm1, {104, 105, 106}),
         {104, 105, 106},
         kTreesHandArm2,
         {"Beispielbericht 1"},
         {"Beispielbericht 2"}},
    };
    // The position in the table is the only hint a failure gives, because the window type is not
    // kept: 3, for example, is TForm_Pellam2631 with type 160.
    int n = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(n++);
        EXPECT_EQ(c.seen.offered1, c.offered1);
        EXPECT_EQ(c.seen.pictures1, c.pictures1);
        EXPECT_EQ(c.seen.offered2, c.offered2);
        EXPECT_EQ(c.seen.reports1, c.reports1);
        EXPECT_EQ(c.seen.reports2, c.reports2);
        EXPECT_NE(c.seen.combo1, nullptr);
        EXPECT_NE(c.seen.combo2, nullptr);
        // Tree 1 has an empty name and tree 2 the name "Tree2", which becomes part of its keys:
        // the same count is saved as NumReports for the one and as NumReportsTree2 for the other.
        EXPECT_EQ(c.seen.config1, "");
        EXPECT_EQ(c.seen.config2, "Tree2");
    }
}

// A round trip: a first window gets one more template and writes its settings, and a second window
// starts from those lines. The block ends the first window before the second is built, so that
// only the saved text can carry the template over.
TEST(ReportTrees, TheDailyExposureTemplatesComeBackInTheirOwnTree) {
    std::vector<std::string> saved;
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
        TReportTree* t2 = rig.form->Frame_Config_Report->ReportTree2;
        t2->AddReport("Tagesbericht");
        TStringList written = rig.Written();
        for (int i = 0; i < written.Count(); ++i)
            saved.push_back(written[i].ToUtf8());
    }
    // Tree 2 counts its ready-made template and the added one, which makes 2; tree 1 still has
    // only its ready-made one. Were the keys shared, one count would overwrite or repeat the
    // other.
    EXPECT_NE(std::find(saved.begin(), saved.end(), "NumReportsTree2=2"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "NumReports=1"), saved.end());
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140), saved);
    TFrame_Config_Report* frame = rig.form->Frame_Config_Report;
    // Exactly one ready-made template per tree also shows that a window with saved templates does
    // not build them again beside the loaded ones.
    EXPECT_EQ(TreesReportNames(frame->ReportTree1), std::vector<std::string>{"Beispielbericht 1"});
    EXPECT_EQ(TreesReportNames(frame->ReportTree2),
              (std::vector<std::string>{"Beispielbericht 2", "Tagesbericht"}));
}

TEST(ReportTrees, AShipWindowsTemplatesComeBack) {
    std::vector<std::string> saved;
    {
        ModeRig<TForm_Pellam6954> rig(ModeRigOptions(151));
        rig.form->Frame_Config_Report->ReportTree1->AddReport("Schiffsbericht");
        TStringList written = rig.Written();
        for (int i = 0; i < written.Count(); ++i)
            saved.push_back(written[i].ToUtf8());
    }
    ModeRig<TForm_Pellam6954> rig(ModeRigOptions(151), saved);
    EXPECT_EQ(TreesReportNames(rig.form->Frame_Config_Report->ReportTree1),
              (std::vector<std::string>{"Beispielbericht", "Schiffsbericht"}));
    // Tree 2 of a ship window has to stay empty after loading as well; the templates of tree 1
    // must not turn up there.
    EXPECT_TRUE(rig.form->Frame_Config_Report->ReportTree2->Reports().empty());
    // Each tree writes under keys of its own: no key stands twice.
    std::vector<std::string> keys;
    // Written again after loading, so the check covers the keys of a window that got its templates
    // from saved settings. Once sorted, equal keys are neighbours, and adjacent_find returns the
    // end only if there are none.
    TStringList rewritten = rig.Written();
    for (int i = 0; i < rewritten.Count(); ++i)
        keys.push_back(rewritten.Names(i).ToUtf8());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(ReportTrees, ATemplateWithAVariableTheTreeDoesNotOfferLosesItsTreesReports) {
    std::vector<std::string> saved;
    {
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
        TReportTree* t1 = rig.form->Frame_Config_Report->ReportTree1;
        // The protocol of a daily exposure is offered by tree 2 only.
        TTreeNode* report = t1->AddReport("Falsch");
        TFont font;
        // Variable 47 is in kTreesWholeBody2 but not in kTreesWholeBody1. Adding it here goes
        // through and it is written with the rest; the consequence comes only when the settings
        // are loaded.
        t1->AddVariable(report, 47, 10, 10, &font);
        TStringList written = rig.Written();
        for (int i = 0; i < written.Count(); ++i)
            saved.push_back(written[i].ToUtf8());
    }
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160), saved);
    TFrame_Config_Report* frame = rig.form->Frame_Config_Report;
    // One such template costs the whole tree: "Beispielbericht 1", which was saved with it, is
    // gone too and is not built anew. Tree 2 loads independently and keeps its template.
    EXPECT_TRUE(frame->ReportTree1->Reports().empty());
    EXPECT_EQ(TreesReportNames(frame->ReportTree2), std::vector<std::string>{"Beispielbericht 2"});
}

TEST(ReportTrees, WithoutAPrinterTheReportPageSaysSoAndIsDisabled) {
    for (bool printers : {false, true}) {
        SCOPED_TRACE(printers);
        std::unique_ptr<PrinterListScope> scope;
        // The empty printer list has to be in place before the window is built and must last as
        // long as the window does. Being declared before the rig, the scope is released after it,
        // and the next pass sees the usual printers again. That pass needs at least one printer to
        // be listed.
        if (!printers)
            scope = std::make_unique<PrinterListScope>(std::vector<UnicodeString>{}, -1);
        ModeRig<TForm_Pellam6954> rig(ModeRigOptions(151));
        TFrame_Config_Report* frame = rig.form->Frame_Config_Report;
        EXPECT_EQ(frame->Label_MissingPrinter->Visible(), !printers);
        // The caption is the same in both passes; only the visibility of the label depends on the
        // printers.
        EXPECT_EQ(frame->Label_MissingPrinter->Caption().ToUtf8(),
                  "Es wurden keine Drucker gefunden. Die Berichtsfunktionen sind deaktiviert.");
        EXPECT_EQ(frame->ReportTree1->Enabled(), printers);
        EXPECT_EQ(frame->ReportTree2->Enabled(), printers);
        EXPECT_EQ(frame->Panel_Config_Printer->Enabled(), printers);
        EXPECT_EQ(frame->Button_PrinterSettings->Caption().ToUtf8(), "Drucker einstellen");
    }
}

// One item of a report, for the checks of the ready-made templates.
struct TreesItemT {
    std::string text;
    double x, y;
    int size; // points; 0 without a font of its own
};

// A text without a font gets size 0 instead of a null access, so a comparison with the expected 10
// points reports it by name.
std::vector<TreesItemT> TreesTexts(const ReportNodeInfo& r) {
    std::vector<TreesItemT> items;
    for (const ReportText& t : r.texts)
        items.push_back({t.itemText.ToUtf8(), t.xPos, t.yPos, t.font ? t.font->Size : 0});
    return items;
}

// Looks for the exact wording and returns the first match, or null. The pointer leads into the
// report itself and holds only while the tree's reports are left unchanged.
const ReportText* TreesFindText(const ReportNodeInfo& r, const std::string& text) {
    for (const ReportText& t : r.texts)
        if (t.itemText.ToUtf8() == text)
            return &t;
    return nullptr;
}

// Returns the first match only. A variable can stand in a report more than once, so where the
// place matters, as for the sensors at 280, the tests search the variables themselves.
const ReportVariable* TreesFindVariable(const ReportNodeInfo& r, int index) {
    for (const ReportVariable& v : r.variables)
        if (v.variableIndex == index)
            return &v;
    return nullptr;
}

TEST(ReportTemplates, TheShipWindowsReportIsTheCommonExampleReport) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
    TReportTree* tree = rig.form->Frame_Config_Report->ReportTree1;
    ASSERT_EQ(tree->Reports().size(), 1u);
    const ReportNodeInfo& r = tree->Reports().front();
    EXPECT_EQ(r.reportName.ToUtf8(), "Beispielbericht");
    // The heading in 16 points, everything after it in 10.
    const ReportText* heading = TreesFindText(r, "Messung von Schiffsschwingungen");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->font->Size, 16);
    EXPECT_EQ(heading->font->Name.ToUtf8(), "Arial");
    EXPECT_DOUBLE_EQ(heading->xPos, 20);
    EXPECT_DOUBLE_EQ(heading->yPos, 20);
    // The texts serve as search keys, so each has to be distinct: the two signature lines are told
    // apart by their 52 and 43 dots. The checks do not depend on the order of the items in the
    // report.
    const TreesItemT footer[] = {
        {std::string(52, '.'), 30, 255, 10},  {"Unterschrift (Messdurchfuehrung)", 30, 260, 10},
        {std::string(43, '.'), 130, 255, 10}, {"Unterschrift (Auftraggeber)", 130, 260, 10},
        {"Mess-System:", 27, 270, 10},        {"Pexaro", 70, 270, 10},
        {"Messprogramm:", 27, 275, 10},       {"Sensor:", 27, 280, 10},
        {"nach ISO 20283", 20, 30, 10},       {"Kanal", 20, 120, 10},
    };
    for (const TreesItemT& item : footer) {
        SCOPED_TRACE(item.text);
        const ReportText* t = TreesFindText(r, item.text);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->xPos, item.x);
        EXPECT_DOUBLE_EQ(t->yPos, item.y);
        EXPECT_EQ(t->font->Size, item.size);
    }
    // The program version and the sensor without a font of their own.
    const ReportVariable* version = TreesFindVariable(r, 75);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->font, nullptr);
    EXPECT_DOUBLE_EQ(version->zoom, 100);
    EXPECT_DOUBLE_EQ(version->maxW, 100);
    const ReportVariable* sensor = nullptr;
    // Variable 0 is picked by its height too, because the index alone could match another place in
    // the report. 280 is the line of the label "Sensor:" in the table above.
    for (const ReportVariable& v : r.variables)
        if (v.variableIndex == 0 && v.yPos == 280)
            sensor = &v;
    ASSERT_NE(sensor, nullptr);
    EXPECT_DOUBLE_EQ(sensor->zoom, 125);
    EXPECT_DOUBLE_EQ(sensor->maxH, 1000);
    // Beside it the sensors of Y and Z, in the body's axis columns.
    std::vector<std::pair<int, double>> sensors;
    // Index and column are collected in the order of the report, so the comparison also fails if
    // the three sensors are added in another order or if one of them stands twice at this height.
    for (const ReportVariable& v : r.variables)
        if (v.variableIndex <= 2 && v.yPos == 280)
            sensors.emplace_back(v.variableIndex, v.xPos);
    EXPECT_EQ(sensors, (std::vector<std::pair<int, double>>{{0, 70}, {1, 110}, {2, 150}}));
    // The list of measurements starts at the body's corner.
    const ReportVariable* list = TreesFindVariable(r, 69);
    ASSERT_NE(list, nullptr);
    EXPECT_DOUBLE_EQ(list->xPos, 20);
    EXPECT_DOUBLE_EQ(list->yPos, 20);
    const std::string resources = GetDefaultResourcesDir().ToUtf8();
    ASSERT_EQ(r.pictures.size(), 2u);
    EXPECT_EQ(r.pictures.front().fileName.ToUtf8(), resources + "\\Service_Logo.PNG");
    EXPECT_EQ(r.pictures.back().fileName.ToUtf8(), resources + "\\Pexaro_Logo.PNG");
    EXPECT_DOUBLE_EQ(r.pictures.back().zoom, 9);
    EXPECT_DOUBLE_EQ(r.pictures.back().xPos, 180);
}

TEST(ReportTemplates, TheDailyExposureTemplateStartsInTheSizeTheFirstLeft) {
    for (unsigned type : {160u, 140u}) {
        SCOPED_TRACE(type);
        // The two windows are different types, so each has a pointer of its own and only one is
        // filled per pass. They are declared outside the branches to keep the window alive, as
        // frame and the reports below point into it.
        std::unique_ptr<ModeRig<TForm_Pellam2631>> wholeBody;
        std::unique_ptr<ModeRig<TForm_Pellam5349>> handArm;
        TFrame_Config_Report* frame = nullptr;
        if (type == 160) {
            wholeBody = std::make_unique<ModeRig<TForm_Pellam2631>>(ModeRigOptions(type));
            frame = wholeBody->form->Frame_Config_Report;
        } else {
            handArm = std::make_unique<ModeRig<TForm_Pellam5349>>(ModeRigOptions(type));
            frame = handArm->form->Frame_Config_Report;
        }
        const ReportNodeInfo& first = frame->ReportTree1->Reports().front();
        const ReportNodeInfo& second = frame->ReportTree2->Reports().front();
        const std::string heading =
            type == 160 ? "Messung von Ganzkoerperschwingungen"
                        : "Messung der Schwingungseinwirkung auf das Hand-Arm-System";
        ASSERT_NE(TreesFindText(first, heading), nullptr);
        ASSERT_NE(TreesFindText(second, heading), nullptr);
        // Template 1 sets 16 points for its heading and goes on in 10. Template 2 begins with the
        // 10 points left over from that, so its heading is no larger than its other texts.
        // Building the templates in another order or setting the size anew would change this.
        EXPECT_EQ(TreesFindText(first, heading)->font->Size, 16);
        EXPECT_EQ(TreesFindText(second, heading)->font->Size, 10);
        for (const ReportNodeInfo* r : {&first, &second}) {
            for (const TreesItemT& item : TreesTexts(*r)) {
                // The heading is left out because its size differs between the two templates;
                // every other text must have 10 points in both.
                if (item.text != heading) {
                    EXPECT_EQ(item.size, 10) << item.text;
                }
            }
            // Here the version and the sensor print in the font.
            ASSERT_NE(TreesFindVariable(*r, 75), nullptr);
            ASSERT_NE(TreesFindVariable(*r, 75)->font, nullptr);
            EXPECT_EQ(TreesFindVariable(*r, 75)->font->Size, 10);
        }
        // The labels of 46, 70 and 71 are the variables' own names; the
        // value column stands 2 mm right of the longest, "Zulaessige
        // taegliche Belastung (akzeptabel)", 78.1 mm wide at 10 points as
        // pdftotext reads it: 20 + 78.1 + 2 mm, rounded up.
        for (int index : {46, 70, 71}) {
            const ReportVariable* v = TreesFindVariable(first, index);
            ASSERT_NE(v, nullptr);
            // The label is looked up by the name the tree gives the variable, so renaming a
            // variable does not break the test as long as the template takes its label from the
            // same name.
            const ReportText* label =
                TreesFindText(first, frame->ReportTree1->GetVariableName(index).ToUtf8());
            ASSERT_NE(label, nullptr) << index;
            EXPECT_DOUBLE_EQ(label->yPos, v->yPos);
            EXPECT_DOUBLE_EQ(v->xPos, 101);
        }
        // Template 2: the protocol, the day's name and value at x0 + 50.
        EXPECT_DOUBLE_EQ(TreesFindVariable(second, 47)->yPos, 20);
        // With the body's corner at 20, the column is 20 + 50 = 70.
        EXPECT_DOUBLE_EQ(TreesFindVariable(second, 48)->xPos, 70);
        EXPECT_DOUBLE_EQ(TreesFindVariable(second, 48)->yPos, 135);
        EXPECT_DOUBLE_EQ(second.pictures.front().maxW, type == 140 ? 200 : 100);
        EXPECT_DOUBLE_EQ(first.pictures.front().maxW, 100);
        // The whole-body body goes on to the remarks at y0 + 150.
        EXPECT_DOUBLE_EQ(TreesFindVariable(first, 34)->yPos, type == 160 ? 170 : 130);
        EXPECT_EQ(TreesFindVariable(first, 72) != nullptr, type == 160);
    }
}

TEST(ReportTemplates, ATranslatedWindowBuildsItsTemplatesInItsLanguage) {
    // Set before the window is built, because the names and texts of the templates are taken in
    // the language that holds at that moment.
    _FundelLanguageID = "en";
    {
        ModeRig<TForm_Pellam6954> rig(ModeRigOptions(152));
        TReportTree* tree = rig.form->Frame_Config_Report->ReportTree1;
        ASSERT_EQ(tree->Reports().size(), 1u);
        const ReportNodeInfo& r = tree->Reports().front();
        EXPECT_EQ(r.reportName.ToUtf8(), "Example report");
        for (const char* text : {"Measurement of ship vibration", "according to DIN ISO 6954",
                                 "Measuring system:", "Pexaro", "Signature (client)", "Sensor"})
            EXPECT_NE(TreesFindText(r, text), nullptr) << text;
        EXPECT_EQ(tree->GetVariableName(69).ToUtf8(), "Detailed list of measurements");
    }
    // The language is global to the process. It is put back after the block has ended the window,
    // since the other tests expect the German texts.
    _FundelLanguageID = "";
    UseLanguage("de");
}

TEST(ReportPrintMenu, TheMenuPrintsOnlyWhereThePageShowsSomething) {
    {
        ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
        auto& w = *rig.form;
        int printed = 0;
        TReportTree* tree = w.Frame_Config_Report->ReportTree1;
        // The handler only counts the requests and hands back no variable. A count above 0 thus
        // shows that printing got as far as the tree, without any variable having to be rendered.
        tree->OnPrintVariable = [&printed](TObject*, int, PrintableReportVariable*& var) {
            ++printed;
            var = nullptr;
        };
        TempDirT spool("reportmenu");
        // Sends whatever the printer produces into a temporary folder of the test.
        w.printer->SetSpoolFolder(spool.upath());
        auto result = std::make_unique<ResultT>();
        w.AddToStorage(std::move(result));
        w.StringGrid_Storage->SetRowCount(3);
        w.StringGrid_Storage->Tag = 2;
        // Row 0 holds no measurement; the one added above belongs to row 1. The same menu click
        // must do nothing on the first and print on the second.
        w.StringGrid_Storage->SetRow(0);
        w.MenuItem_EvalPrintClick(nullptr);
        EXPECT_EQ(printed, 0);
        w.StringGrid_Storage->SetRow(1);
        w.MenuItem_EvalPrintClick(nullptr);
        EXPECT_GT(printed, 0);
        // The folder and the counter are declared after the rig and so end before it. Both are
        // detached from the window here, so that it keeps neither a path to a removed folder nor a
        // handler that refers to a dead variable.
        w.printer->SetSpoolFolder(UnicodeString());
        tree->OnPrintVariable = nullptr;
    }
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
        auto& w = *rig.form;
        int printed = 0;
        // Both trees count into the same variable: the test asks whether anything is printed, not
        // which of the trees prints it.
        for (TReportTree* tree :
             {w.Frame_Config_Report->ReportTree1, w.Frame_Config_Report->ReportTree2})
            tree->OnPrintVariable = [&printed](TObject*, int, PrintableReportVariable*& var) {
                ++printed;
                var = nullptr;
            };
        TempDirT spool("reportmenu");
        w.printer->SetSpoolFolder(spool.upath());
        w.AddToStorage(std::make_unique<ResultT>());
        w.StringGrid_Storage->SetRowCount(3);
        w.StringGrid_Storage->Tag = 2;
        w.StringGrid_Storage->SetRow(1);
        // The measuring page shows nothing to report.
        w.PageControl1->SetActivePage(w.TabSheet_Measurement);
        w.MenuItem_EvalPrintClick(nullptr);
        EXPECT_EQ(printed, 0);
        w.PageControl1->SetActivePage(w.TabSheet_Storage);
        w.MenuItem_EvalPrintClick(nullptr);
        // The counter is not reset between the steps. The value after the storage page is kept,
        // and an unchanged count later means that nothing more was printed.
        const int storagePrinted = printed;
        EXPECT_GT(storagePrinted, 0);
        // The evaluation page without a focused row prints nothing.
        w.PageControl1->SetActivePage(w.TabSheet_Evaluation);
        w.cxTreeList_Eval->SetFocusedNode(nullptr);
        w.MenuItem_EvalPrintClick(nullptr);
        EXPECT_EQ(printed, storagePrinted);
        w.printer->SetSpoolFolder(UnicodeString());
        for (TReportTree* tree :
             {w.Frame_Config_Report->ReportTree1, w.Frame_Config_Report->ReportTree2})
            tree->OnPrintVariable = nullptr;
    }
}

} // namespace
