// The scope's report: the variables offered by type, channel count and
// evaluation, what the variables print, the chart picture in either mode,
// and the example report of a new window.
#include "OskelRigSupport.h"

#include "OskelChannel.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "ReportVariables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

// Sets the type only and leaves the other options at their defaults.
RigOptions Type(unsigned type) {
    RigOptions options;
    options.type = type;
    return options;
}

// Both ends are included, so Range(71, 77) has seven entries. If to is below from, the result is
// empty.
std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back(i);
    return r;
}

// Keeps the order of the parts and any duplicates. The tests compare order as well as content.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const std::vector<int>& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(ScopeReport, OfferedVariablesByTypeChannelsAndEvaluation) {
    // These follow at the end of every list, whatever the type and channel count. 78 is left out,
    // and the next test expects an empty text for it.
    const std::vector<int> tail = Join({Range(71, 77), {79, 80, 81, 82}});
    struct Case {
        unsigned type;
        int channels;
        int evaluation;
        // The per-channel variables come in blocks of four, one place for each possible channel.
        // One channel gives 0, 4, 8 and so on, two give 0, 1, 4, 5, and four close the gaps to 0
        // through 23. Type 310 adds the blocks from 24 to 35 and variable 70, then further blocks
        // that depend on the evaluation.
        std::vector<int> expected;
    };
    const Case cases[] = {
        {300, 1, 0, Join({{0, 4, 8, 12, 16, 20}, tail})},
        // The standard type offers no evaluation variables whatever is chosen.
        {300, 1, 1, Join({{0, 4, 8, 12, 16, 20}, tail})},
        {310, 2, 1,
         Join({{0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29, 32, 33, 70, 36, 37, 40, 41,
                44, 45, 48, 49, 83, 84},
               tail})},
        {310, 3, 2,
         Join({{0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29,
                30, 32, 33, 34, 70, 68, 69, 52, 53, 54, 56, 57, 58, 60, 61, 62, 64, 65, 66},
               tail})},
        {310, 4, 0,
         Join({Range(0, 23), Range(24, 35), {70}, tail})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.channels << " " << c.evaluation);
        OskelRig rig(Type(c.type));
        TForm_Oskel* form = rig.form;
        // Each call of the handler adds one channel. The assertion below catches a window that
        // starts with more channels than the case wants.
        while (form->channelCount < c.channels)
            form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->channelCount, c.channels);
        form->ComboBox_Evaluation->SetItemIndex(c.evaluation);
        // Rebuilt by hand, so that the list reflects the channel count and evaluation just set.
        form->BuildReportVariableList();
        EXPECT_EQ(form->reportVariableIndexes, c.expected);
    }
}

TEST(ScopeReport, PrintedTexts) {
    OskelRig rig(Type(310));
    TForm_Oskel* form = rig.form;
    form->Button_AddChannelClick(nullptr);
    OskelChannel* second = form->GetChannel(1);
    // Only the second channel is inverted, so variable 24 prints "0" for the first channel and 25
    // prints "1" for the second.
    second->signalFrame->CheckBox_Invert->SetChecked(true);
    form->VrNumEdit_Pretrigger->SetValue(25.0);
    form->VrNumEdit_Posttrigger->SetValue(1000.0);
    form->RadioButton_TriggerSingle->SetChecked(true);
    form->ComboBox_Evaluation->SetItemIndex(2);
    // Over the whole time the HIC name carries the posttrigger time instead of a fixed duration,
    // so variable 69 begins with "HIC1000" here.
    form->hicFrame->ComboBox_HICType->SetItemIndex(TFrame_HIC::kTypeWholeTime);

    const TFrame_SignalOsk* s = second->signalFrame;
    struct Case {
        // Per-channel indexes are the block's start plus the channel: 5 is 4 + 1, 9 is 8 + 1 and
        // 17 is 16 + 1, all for the second channel. Indexes without a variable, such as 78, 89 and
        // -1, print an empty text.
        int index;
        UnicodeString expected;
    };
    const Case cases[] = {
        {5, second->statusBar->Panels()->Items(1)->Text()},
        {9, s->VrNumEdit_fmin->Text() + " Hz"},
        {17, s->ComboBox_Measurand->Text() + " [" + s->ComboBox_Unit->Text() + "]"},
        {21, s->ComboBox_Unit->Text()},
        {24, "0"},
        {25, "1"},
        {69, "HIC" + form->VrNumEdit_Posttrigger->Text() + " (ms)"},
        {70, form->ComboBox_Evaluation->Text()},
        {73, form->RadioButton_TriggerSingle->Caption()},
        {76, form->VrNumEdit_Pretrigger->Text() + " ms"},
        {77, form->VrNumEdit_Posttrigger->Text() + " ms"},
        {75, form->VrNumEdit_TriggerLevel->Text() + " " + form->Label_TriggerLevel->Caption()},
        {81, form->Caption()},
        {78, ""},
        {89, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(form->ReportVariableText(c.index).ToUtf8(), c.expected.ToUtf8()) << c.index;
    // The texts are those of the controls, never empty where a control shows one.
    EXPECT_FALSE(form->ReportVariableText(70).IsEmpty());
    EXPECT_FALSE(form->ReportVariableText(73).IsEmpty());
    // Checked against a fixed number, because the table above compares with the control's own text
    // and would also hold if both were wrong.
    EXPECT_EQ(form->ReportVariableText(77).ToUtf8().substr(0, 4), "1000");

    // The other HIC types print their maximum duration.
    form->hicFrame->ComboBox_HICType->SetItemIndex(TFrame_HIC::kTypeHIC36);
    // The list is not rebuilt in between, so the text follows the control at the moment of
    // printing.
    EXPECT_EQ(form->ReportVariableText(69).ToUtf8(), "HIC36 (ms)");
    form->hicFrame->ComboBox_HICType->SetItemIndex(TFrame_HIC::kTypeHIC15);
    EXPECT_EQ(form->ReportVariableText(69).ToUtf8(), "HIC15 (ms)");
}

TEST(ScopeReport, PrintVariableObjects) {
    OskelRig rig(Type(310));
    TForm_Oskel* form = rig.form;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        form->displayMode = mode;
        PrintableReportVariable* var = nullptr;
        form->ReportTree1PrintVariable(form->ReportTree1, 82, var);
        // The handler hands over a new object through its reference parameter, and the caller has
        // to free it.
        std::unique_ptr<PrintableReportVariable> picture(var);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->IsGraphic());
    }
    form->displayMode = 0;
    // 88 and 120 are in none of the lists offered above. They still yield a text object, so
    // printing never meets a null pointer for them.
    for (int index : {0, 79, 88, 120}) {
        PrintableReportVariable* var = nullptr;
        form->ReportTree1PrintVariable(form->ReportTree1, index, var);
        std::unique_ptr<PrintableReportVariable> text(var);
        ASSERT_NE(text, nullptr) << index;
        EXPECT_NE(dynamic_cast<StringReportVariable*>(text.get()), nullptr) << index;
    }
}

TEST(ScopeReport, ExampleReportOfANewWindow) {
    OskelRig rig(Type(310));
    const std::list<ReportNodeInfo>& reports = rig.form->ReportTree1->Reports();
    ASSERT_EQ(reports.size(), 1u);
    const ReportNodeInfo& report = reports.front();
    // Both sides go through the same translation, so the comparison does not depend on the
    // language.
    EXPECT_EQ(report.reportName.ToUtf8(), oskel::T("Beispielbericht").ToUtf8());
    std::vector<int> variables;
    for (const ReportVariable& v : report.variables)
        variables.push_back(v.variableIndex);
    // The order is that of the report. 16 is the first channel's entry in its block, and 82 is the
    // chart picture.
    EXPECT_EQ(variables, (std::vector<int>{79, 80, 16, 82, 81}));
}
