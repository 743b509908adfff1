// The rows of the controller: adding up to 64, the expanded height they
// need, removing by a row's own button, and a row's input and gain boxes.
#include "ControllerRigSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using controller_rig::ControllerRig;
using controller_rig::ScopedUserLanguageT;

class RowsTest : public ::testing::Test {
protected:
    ScopedUserLanguageT language{"de_DE.UTF-8"};
    ControllerRig rig;
};

// With the designed sizes the expanded view is 155 pixels plus 39 per row,
// never more than the screen.
int DesignedExpandedHeight(int rows) {
    return std::min(155 + 39 * rows, Screen->Height());
}

TEST_F(RowsTest, RowsGrowTheExpandedViewAndTheSixtyFourthDisablesPlusForGood) {
    ASSERT_EQ(rig.RowCount(), 1);
    EXPECT_EQ(rig.form->Height(), DesignedExpandedHeight(1));
    for (int n = 2; n <= 64; ++n) {
        ASSERT_TRUE(rig.form->Button_AddPosition->Enabled()) << n;
        rig.AddRows(1);
        ASSERT_EQ(rig.RowCount(), n);
        EXPECT_EQ(rig.form->Height(), DesignedExpandedHeight(n)) << n;
    }
    EXPECT_FALSE(rig.form->Button_AddPosition->Enabled());
    // Removing rows leaves the height and the disabled button as they are.
    const int height = rig.form->Height();
    for (int i = 0; i < 10; ++i)
        rig.RemoveRowByButton(0);
    EXPECT_EQ(rig.RowCount(), 54);
    EXPECT_FALSE(rig.form->Button_AddPosition->Enabled());
    EXPECT_EQ(rig.form->Height(), height);
}

TEST_F(RowsTest, RowsStackInTheOrderAddedAndEveryNumberFieldShowsOne) {
    rig.AddRows(3);
    std::vector<HVK_ControllerChannelT*> rows(rig.form->rows.begin(), rig.form->rows.end());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.Frame(i)->Top(), 39 * i);
        EXPECT_EQ(rig.Frame(i)->Height(), 39);
        EXPECT_EQ(rig.Frame(i)->Panel_Nr->Caption().ToUtf8(), "1");
        EXPECT_EQ(rig.Frame(i)->Parent(), rig.form->ScrollBox_Channels);
    }
    VAZEndpoint* removed = rows[1]->endpoint;
    ASSERT_EQ(rig.AskedFor(rig.inputs[0].get(), removed), 0);
    ASSERT_EQ(rig.TimesUnder(rig.inputs[0].get(), removed), 0);
    rig.RemoveRowByButton(1);
    ASSERT_EQ(rig.RowCount(), 3);
    const std::vector<HVK_ControllerChannelT*> left = {rows[0], rows[2], rows[3]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.Row(i), left[static_cast<std::size_t>(i)]);
        EXPECT_EQ(rig.Frame(i)->Top(), 39 * i);
    }
    EXPECT_EQ(std::count(rig.form->Channels.begin(), rig.form->Channels.end(), rows[1]), 0);
    EXPECT_EQ(rig.form->ScrollBox_Channels->ControlCount(), 3);
    // A second request for a row already gone finds nothing to remove.
    rig.form->RequestRowRemoval(rows[1]);
    ProcessMessages();
    EXPECT_EQ(rig.RowCount(), 3);
    EXPECT_FALSE(rig.form->RemoveRow(rows[1]));
}

// The input box lists the channel's inputs with the row's own chosen; a new
// row measures where the row before it does.
TEST_F(RowsTest, InputBoxListsTheInputsAndAChoiceChangesTheRowsInput) {
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i)
        expected.push_back(rig.InputID(i).ToUtf8());
    auto items = [&](int row) {
        std::vector<std::string> texts;
        TListItems* list = rig.Frame(row)->ComboBox_Inputs->Items();
        for (int i = 0; i < list->Count(); ++i)
            texts.push_back((*list)[i].ToUtf8());
        return texts;
    };
    EXPECT_EQ(items(0), expected);
    EXPECT_EQ(rig.Frame(0)->ComboBox_Inputs->ItemIndex(), 0);
    EXPECT_EQ(rig.Row(0)->EngineInput(), rig.inputs[0].get());

    rig.ChooseInput(0, 2);
    EXPECT_EQ(rig.Row(0)->EngineInput(), rig.inputs[2].get());
    rig.AddRows(1);
    EXPECT_EQ(items(1), expected);
    EXPECT_EQ(rig.Row(1)->EngineInput(), rig.inputs[2].get());
    EXPECT_EQ(rig.Frame(1)->ComboBox_Inputs->ItemIndex(), 2);
    rig.ChooseInput(1, 1);
    EXPECT_EQ(rig.Row(1)->EngineInput(), rig.inputs[1].get());
    EXPECT_EQ(rig.Row(0)->EngineInput(), rig.inputs[2].get());
}

// One gain entry per gain step of the chosen input's front end; a choice
// sets the input's gain and shows its amplification.
TEST_F(RowsTest, GainBoxHasOneEntryPerGainStepOfTheFrontEnd) {
    for (int steps = 1; steps <= 4; ++steps) {
        SCOPED_TRACE(steps);
        const auto ch = static_cast<unsigned char>(steps - 1);
        rig.device.Record(ch)->gainCount = static_cast<unsigned char>(steps);
        rig.device.Record(ch)->gainMultipliers.resize(static_cast<std::size_t>(steps), 0.3f);
        rig.ChooseInput(0, steps - 1);
        TComboBox* box = rig.Frame(0)->ComboBox_Gain;
        ASSERT_EQ(box->Items()->Count(), steps);
        for (int g = 0; g < steps; ++g)
            EXPECT_EQ((*box->Items())[g].ToUtf8(),
                      std::to_string(static_cast<long long>(std::pow(10.0, g))));
        EXPECT_EQ(box->ItemIndex(), 0);
        EXPECT_EQ(rig.Frame(0)->Panel_Gain->Caption().ToUtf8(), "V: 1");

        box->UserSelect(steps - 1);
        VAZInput* input = rig.inputs[ch].get();
        EXPECT_EQ(input->GetGain(), steps - 1);
        unsigned char deviceGain = 9;
        rig.device.GetGain(ch, deviceGain);
        EXPECT_EQ(deviceGain, steps - 1);
        EXPECT_EQ(rig.Frame(0)->Panel_Gain->Caption().ToUtf8(),
                  "V: " + std::to_string(static_cast<long long>(std::pow(10.0, steps - 1))));
    }
}

// A window whose inputs have not arrived: its row lists nothing, and gain,
// on and off touch no input.
TEST(RowsWithoutInputs, ShowNothingAndSwitchWithoutConnecting) {
    ScopedUserLanguageT language("de_DE.UTF-8");
    RecordingManager manager;
    auto form = std::make_unique<TForm_HVK_Controller>(&manager);
    TFrame_Signal* frame = form->rows.front()->frame;
    EXPECT_EQ(frame->ComboBox_Inputs->Items()->Count(), 0);
    EXPECT_EQ(frame->ComboBox_Gain->Items()->Count(), 0);
    EXPECT_EQ(TFrame_Signal::GainSteps(nullptr), 0);
    frame->ComboBox_GainChange(nullptr);
    frame->ComboBox_InputsChange(nullptr);
    EXPECT_TRUE(frame->Panel_Gain->Caption().IsEmpty());
    EXPECT_EQ(form->VirtF(400, nullptr), 0);
    EXPECT_EQ(form->rows.front()->endpoint->GetParent(), nullptr);
    EXPECT_EQ(form->VirtF(401, nullptr), 0);
    EXPECT_EQ(form->rows.front()->endpoint->GetParent(), nullptr);
}

} // namespace
