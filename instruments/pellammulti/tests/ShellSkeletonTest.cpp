// The plug-in's outward interface (the offered types in their order and the
// versions, loaded the way the manager loads the module) and the common
// window's axis controls.
#include "PellamMultiRig.h"
#include "PluginModule.h"
#include "RecordingManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(ShellSkeletonPlugin, OffersTheEighteenTypesInOrderThenMinusOne) {
    PluginModule module;
    ASSERT_TRUE(module.Load(PELLAM_MULTI_MODULE_PATH)) << module.error;
    const std::vector<int> expected = {160, 161, 140, 141, 129, 130, 131, 132, 133,
                                       134, 151, 152, 153, 154, 170, 171, 172, 173};
    std::vector<int> offered;
    for (int i = 0; module.GetInstrument(i) != -1 && i < 100; ++i)
        offered.push_back(module.GetInstrument(i));
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(module.GetInstrument(17), 173);
    EXPECT_EQ(module.GetInstrument(18), -1);
    EXPECT_EQ(module.GetInstrument(-1), -1);
    EXPECT_EQ(module.GetMajorVersion(0), 1);
    EXPECT_EQ(module.GetMinorVersion(0), 9);
}

TEST(ShellSkeletonPlugin, UnknownTypesCreateNothing) {
    PluginModule module;
    ASSERT_TRUE(module.Load(PELLAM_MULTI_MODULE_PATH)) << module.error;
    for (unsigned type : {0u, 128u, 135u, 139u, 142u, 150u, 155u, 162u, 174u})
        EXPECT_EQ(module.Create(nullptr, type), nullptr) << type;
}

// A window made through the module is the mode window of its type, keeps
// the type id it was made for and carries the plug-in's version 1.9.
TEST(ShellSkeletonPlugin, CreatedWindowsAreTheModeWindowOfTheirTypeWithVersionOneNine) {
    PluginModule module;
    ASSERT_TRUE(module.Load(PELLAM_MULTI_MODULE_PATH)) << module.error;
    RecordingManager manager;
    const struct {
        unsigned type;
        const char* windowClass;
    } cases[] = {{160, "TForm_Pellam2631"},  {161, "TForm_Pellam2631"}, {140, "TForm_Pellam5349"},
                 {141, "TForm_Pellam5349"},  {151, "TForm_Pellam6954"}, {152, "TForm_Pellam6954"},
                 {153, "TForm_Pellam20283"}, {154, "TForm_Pellam20283"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TComInstrument* window = module.Create(&manager, c.type);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ClassName().ToUtf8(), c.windowClass);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        EXPECT_EQ(window->MinorVersionText, "9");
        EXPECT_EQ(window->InternalF(201, nullptr), static_cast<std::intptr_t>(c.type));
        delete window;
    }
}

} // namespace

namespace {

using pellam_multi_rig::ShellRig;

// Every per-axis control exists once per axis, carries its axis as Tag and
// is found by its name, as the channels bind them.
TEST(ShellSkeletonWindow, AxisControlsAreNamedAndTaggedPerAxis) {
    ShellRig rig({.type = 160});
    TForm_PellamMulti* form = rig.form;
    const char* stems[] = {"Panel",
                           "StatusBar_SignalSource",
                           "StatusBar_Settings",
                           "StatusBar_ExtraValues",
                           "StatusBar_ExtraValues2",
                           "Label_Value",
                           "Label_Unit",
                           "GroupBox_Input",
                           "CheckBox_Active",
                           "ComboBox_Inputs",
                           "ComboBox_Gains"};
    const char* letters[] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis)
        for (const char* stem : stems) {
            const UnicodeString name = UnicodeString(stem) + "_" + letters[axis];
            TComponent* found = form->FindComponent(name);
            ASSERT_NE(found, nullptr) << name.ToUtf8();
            EXPECT_EQ(found->Tag, axis) << name.ToUtf8();
        }
    EXPECT_EQ(form->PageControl1->PageCount(), 5);
    EXPECT_EQ(form->TypeNumber, 160);
}

// A form that lacks some axis controls: each channel gets the controls of
// its own axis that are there, and none for the missing ones.
class ShellSkeletonSparseWindow : public TForm_PellamMulti {
public:
    ShellSkeletonSparseWindow(TComponent* owner, int type) : TForm_PellamMulti(owner, type) {
        for (TControl** control : {reinterpret_cast<TControl**>(&StatusBar_ExtraValues2_Y),
                                   reinterpret_cast<TControl**>(&StatusBar_SignalSource_Z),
                                   reinterpret_cast<TControl**>(&Label_Unit_X)}) {
            delete *control;
            *control = nullptr;
        }
        for (PellamMultiChannel*& channel : channels)
            channel = new PellamMultiChannel(this);
        InitAxes();
    }
    int GetCopyrightStartYear() override { return 2006; }
    void PrintReport() override {}
};

TEST(ShellSkeletonWindow, MissingAxisControlsAreHandedOverAsNone) {
    RecordingManager manager;
    auto form = std::make_unique<ShellSkeletonSparseWindow>(&manager, 160);
    EXPECT_EQ(form->channels[1]->StatusBar_ExtraValues2, nullptr);
    EXPECT_EQ(form->channels[2]->StatusBar_SignalSource, nullptr);
    EXPECT_EQ(form->channels[0]->Label_Unit, nullptr);
    // The other axes' controls of the same name are not taken instead.
    EXPECT_EQ(form->channels[0]->StatusBar_ExtraValues2, form->StatusBar_ExtraValues2_X);
    EXPECT_EQ(form->channels[2]->StatusBar_ExtraValues2, form->StatusBar_ExtraValues2_Z);
    EXPECT_EQ(form->channels[1]->StatusBar_SignalSource, form->StatusBar_SignalSource_Y);
    EXPECT_EQ(form->channels[1]->Label_Unit, form->Label_Unit_Y);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(form->channels[axis]->AxisIndex, axis);
        EXPECT_EQ(form->channels[axis]->Window, form.get());
        EXPECT_DOUBLE_EQ(form->channels[axis]->k, 1.0);
        EXPECT_EQ(form->channels[axis]->Weighting, 0);
    }
}

} // namespace
