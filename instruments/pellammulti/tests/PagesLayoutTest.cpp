// The three-axis windows of the demo as a user sees them, every page in
// front in turn, walked by the layout check: the whole-body window, the
// building-vibration window and the wind-turbine window, each with one
// stored result shown in the storage detail (and, in the whole-body window,
// in the evaluation lists).
#include "DateUtils.h"
#include "Frame_Config_MemoChoice.h"
#include "Din4150Rig.h"
#include "LayoutCheck.h"
#include "ModeWindowRig.h"
#include "StorageRig.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using storage_rig::NewMode;
using storage_rig::NewResult;

// A result stored in the morning of 28 December 2026, shown in the detail.
void StoreAndShow(TForm_PellamMulti& w, std::unique_ptr<ResultT> result) {
    result->time = EncodeDate(2026, 12, 28) + EncodeTime(5, 8, 26, 0);
    w.AddToStorage(std::move(result));
    w.SelectLastStorageRow();
}

// Fails for every finding of every page not in known.
void ExpectCleanPages(TForm_PellamMulti& w, const std::set<std::string>& known) {
    for (const auto& [key, detail] : layout_check::AllViewsFindings(&w))
        if (!known.count(key))
            ADD_FAILURE() << key << ": " << detail;
}

TEST(PagesLayout, WholeBodyWindowWithAStoredHealthResult) {
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(160));
    // The demo's choice: seated health after ISO 2631-1, endless.
    rig.Apply({"MeasurementType=13", "DurationInfinite=1", "StartDelay=2"});
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 3, 9, 0, 4);
    mode.timeConstant = 1;
    auto result = NewResult(&mode, 0.4);
    result->value[2] = 0.4;
    result->vdv[2] = 7.25;
    result->mtvv[2] = 0.6;
    result->duration = 600;
    result->exposureTime = 7200;
    result->ratingText = "gut";
    result->remarks = "Sitz links";
    StoreAndShow(*rig.form, std::move(result));
    ExpectCleanPages(*rig.form, {});
}

TEST(PagesLayout, BuildingVibrationWindowWithAStoredResult) {
    din4150_rig::Rig rig(mode_rig::ModeRigOptions(131));
    // The demo's choice: short-term vibration of an industrial building.
    rig.Apply({"MeasurementType=62", "DurationInfinite=1"});
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 15, 25, 0, 7);
    auto result = NewResult(&mode, 45.6);
    for (int i = 0; i < 3; ++i)
        result->value[i] = 20.0 + 10 * i;
    result->ratingText = "schlecht";
    StoreAndShow(*rig.form, std::move(result));
    // The storage file of a run folder below the program, longer than its
    // line: shown shortened, kept whole.
    const UnicodeString file =
        "/home/messung/Pexaro/trainer/base/Data/Bau-Messung 28-12-2026 07-46-39 1/"
        "Bau-Messung 28-12-2026 07-46-39 1.csv";
    rig.form->Edit_CurrentFile->SetText(file);
    ExpectCleanPages(*rig.form, {});
    EXPECT_EQ(rig.form->Edit_CurrentFile->Text(), file);
    const UnicodeString shown = rig.form->Edit_CurrentFile->ShownText();
    EXPECT_EQ(shown.SubString(1, 5), "/.../");
    EXPECT_EQ(shown.SubString(shown.Length() - 37, 38), "/Bau-Messung 28-12-2026 07-46-39 1.csv");
}

TEST(PagesLayout, WindTurbineWindowWithAStoredResult) {
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    // The demo's choice: a generator with integrated gearbox, both bands.
    rig.Apply({"MeasurementType=150", "DurationInfinite=0", "StartDelay=2"});
    std::deque<MeasurementModeT> modes;
    MeasurementModeT& mode = NewMode(modes, 13, 0, 16);
    auto result = NewResult(&mode, 0.5);
    result->value[2] = 0.5;
    result->zoneLimit1 = 2;
    result->zoneLimit2 = 4.5;
    result->unitText = "mm/s";
    result->ratingText = "gut";
    StoreAndShow(*rig.form, std::move(result));
    ExpectCleanPages(*rig.form, {});
    // The description, the place list and the plant part's pages one below
    // the other, however the description wraps.
    const TFrame_Config_MemoChoice& choice = *rig.form->Frame_Config_MemoChoice;
    ASSERT_TRUE(choice.ComboBox_Place->Visible());
    ASSERT_TRUE(choice.PageControl_WindEnergiePlant->Visible());
    const auto bottom = [](const TControl* c) { return c->Top() + c->Height(); };
    EXPECT_LE(bottom(choice.Memo_Choice), choice.ComboBox_Place->Top());
    EXPECT_LE(bottom(choice.ComboBox_Place), choice.PageControl_WindEnergiePlant->Top());
    EXPECT_LE(bottom(choice.PageControl_WindEnergiePlant),
              choice.Panel_Config_MemoChoice->ClientHeight());
}

} // namespace
