// The common window around its axes outside a run: the check that the
// chosen inputs fit together, shared inputs, the unit label, the axis boxes,
// the manager's export area, the resources and the storage numbering.
#include "Frame_Config_Report.h"
#include "PellamMultiRig.h"
#include "Printers.h"
#include "ReporterLog.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

using pellam_multi_rig::AssignAxisInputs;
using pellam_multi_rig::ReadyToStart;
using pellam_multi_rig::ShellRig;
using pellam_multi_rig::TestMode;

const char* const kSetupRateMessage = "Bitte waehlen Sie nur Zondar des gleichen Typs aus.";

// The start is allowed only when every checked axis with an input runs at
// one accepted rate. Averaging the rates would let 6000 with 10000 (mean
// 8000) and 8000 with 96000 and 96000 (mean 66666) through differently;
// the rates are compared instead.
TEST(ShellSetupInputs, StartAllowedOnlyForOneAcceptedRate) {
    struct Case {
        double rates[3];
        int inputs[3];
        bool startable;
    } cases[] = {
        {{8000, 8000, 8000}, {0, 1, 2}, true},     {{10000, 10000, 10000}, {0, 1, 2}, true},
        {{96000, 96000, 96000}, {0, 1, 2}, true},  {{96000, 8000, 8000}, {0, -1, -1}, true},
        {{8000, 10000, 10000}, {0, 1, -1}, false}, {{6000, 10000, 10000}, {0, 1, -1}, false},
        {{6000, 6000, 6000}, {0, 1, 2}, false},    {{96000, 96000, 10000}, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        ShellRig rig({.type = 160, .inputs = 3});
        MeasurementModeT mode = TestMode(1);
        for (int i = 0; i < 3; ++i)
            rig.inputs[static_cast<std::size_t>(i)]->SetSampleRate(c.rates[i]);
        AssignAxisInputs(rig.form, c.inputs);
        rig.form->Label_Command->SetCaption("");
        ReadyToStart(rig.form, &mode);
        const std::string label = rig.form->Label_Command->Caption().ToUtf8();
        EXPECT_EQ(rig.form->VrPowerButton1->Enabled(), c.startable)
            << c.rates[0] << " " << c.rates[1];
        if (c.startable) {
            EXPECT_EQ(label, "");
        } else {
            EXPECT_EQ(label, kSetupRateMessage);
            EXPECT_EQ(rig.form->Label_Command->Font().Color, clRed);
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(rig.form->InputBox(a)->Color(), clRed);
            EXPECT_EQ(rig.SwitchOn(), -105);
        }
    }
}

// No checked axis with an input: nothing to start with, and nothing is
// divided by a count of 0.
TEST(ShellSetupInputs, NoInputOnAnyCheckedAxisDisablesTheStart) {
    ShellRig rig({.type = 160, .inputs = 3});
    MeasurementModeT mode = TestMode(1);
    for (int a = 0; a < 3; ++a)
        rig.form->AxisChannel(a)->GetInput24()->ClearInput();
    ReadyToStart(rig.form, &mode);
    EXPECT_FALSE(rig.form->VrPowerButton1->Enabled());
    EXPECT_EQ(rig.SwitchOn(), -105);
}

// Two checked axes on one input are both marked and shown yellow; a third
// on another input is not.
TEST(ShellSetupInputs, SharedInputMarksBothAxes) {
    ShellRig rig({.type = 160, .inputs = 3});
    AssignAxisInputs(rig.form, {1, 1, 2});
    rig.form->CheckInputs();
    EXPECT_TRUE(rig.form->axisInputShared[0]);
    EXPECT_TRUE(rig.form->axisInputShared[1]);
    EXPECT_FALSE(rig.form->axisInputShared[2]);
    EXPECT_EQ(rig.form->ComboBox_Inputs_X->Color(), clYellow);
    EXPECT_EQ(rig.form->ComboBox_Inputs_Y->Color(), clYellow);
    EXPECT_EQ(rig.form->ComboBox_Inputs_Z->Color(), clWindow);
    // An unchecked axis does not share.
    rig.form->CheckBox_Active_Y->SetChecked(false);
    rig.form->CheckInputs();
    EXPECT_FALSE(rig.form->axisInputShared[0]);
    EXPECT_EQ(rig.form->ComboBox_Inputs_Y->Color(), clBtnFace);
    EXPECT_FALSE(rig.form->GroupBox_Input_Y->Enabled());
}

// The total's unit is the checked axes' unit, "???" when they differ.
TEST(ShellSetupUnits, TotalUnitFollowsTheCheckedAxes) {
    ShellRig rig({.type = 160, .inputs = 3});
    AssignAxisInputs(rig.form, {0, 1, 2});
    rig.form->Label_Unit_X->SetCaption("m/s²");
    rig.form->Label_Unit_Y->SetCaption("mm/s²");
    rig.form->Label_Unit_Z->SetCaption("m/s²");
    rig.form->UpdateUnitLabel();
    EXPECT_EQ(rig.form->Label_Unit->Caption().ToUtf8(), "???");
    rig.form->CheckBox_Active_Y->SetChecked(false);
    rig.form->UpdateUnitLabel();
    EXPECT_EQ(rig.form->Label_Unit->Caption().ToUtf8(), "m/s²");
}

// Unchecking the last checked axis checks it again at once; the input of an
// unchecked axis is switched off.
TEST(ShellSetupAxes, LastCheckedAxisStaysChecked) {
    ShellRig rig({.type = 160, .inputs = 3});
    AssignAxisInputs(rig.form, {0, 1, -1});
    EXPECT_EQ(rig.form->activeAxes, 2);
    rig.form->CheckBox_Active_X->SetChecked(false);
    EXPECT_EQ(rig.form->activeAxes, 1);
    EXPECT_FALSE(rig.form->AxisChannel(0)->GetInput24()->IsActive());
    rig.form->CheckBox_Active_Y->SetChecked(false);
    EXPECT_TRUE(rig.form->CheckBox_Active_Y->Checked());
    EXPECT_EQ(rig.form->activeAxes, 1);
    EXPECT_EQ(rig.form->lastActiveAxis, 1);
    EXPECT_TRUE(rig.form->AxisChannel(1)->GetInput24()->IsActive());
}

// Export kind 0 writes -1 only into an area the manager handed over.
TEST(ShellSetupExport, MinusOneOnlyIntoAHandedOverArea) {
    {
        ShellRig rig({.type = 160, .exportArea = 8});
        rig.area.assign(8, 0x55);
        EXPECT_EQ(rig.form->ExportData(0), 0);
        std::int32_t written = 0;
        std::memcpy(&written, rig.area.data(), sizeof written);
        EXPECT_EQ(written, -1);
        EXPECT_EQ(rig.area[4], 0x55) << "nothing beyond the value";
        EXPECT_EQ(rig.form->ExportData(3), 0);
    }
    {
        ShellRig rig({.type = 160});
        EXPECT_EQ(rig.form->ExportData(0), -105);
    }
}

// The resources are the channel ids of the axes' inputs, X, Y, Z.
TEST(ShellSetupResources, ChannelIdsOfTheAxisInputs) {
    ShellRig rig({.type = 160, .inputs = 3});
    AssignAxisInputs(rig.form, {2, 0, 1});
    TStringList list;
    EXPECT_EQ(rig.form->GetRessources(&list), 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(0), rig.InputID(2));
    EXPECT_EQ(list.Strings(1), rig.InputID(0));
    EXPECT_EQ(list.Strings(2), rig.InputID(1));
}

// Stored results are numbered from 1; an event takes the number, mode and
// clock memory of the last result and counts its events.
TEST(ShellSetupStorage, ResultsAndEventsAreNumbered) {
    ShellRig rig({.type = 160});
    MeasurementModeT first = TestMode(1);
    MeasurementModeT other = TestMode(0);
    auto add = [&](int eventNumber, const MeasurementModeT* mode) {
        auto result = std::make_unique<ResultT>();
        result->eventNumber = eventNumber;
        result->mode = mode;
        rig.form->AddToStorage(std::move(result));
        return rig.form->measurementStorage.back().get();
    };
    const ResultT* a = add(0, &first);
    rig.form->measurementStorage.back()->wallClock = std::make_shared<WallClockMemoryT>();
    const ResultT* e1 = add(1, &other);
    const ResultT* e2 = add(1, &other);
    const ResultT* b = add(0, &other);
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(a->gridRow, 1);
    EXPECT_EQ(e1->number, 1);
    EXPECT_EQ(e1->eventNumber, 1);
    EXPECT_EQ(e1->mode, &first);
    EXPECT_EQ(e1->wallClock, a->wallClock);
    EXPECT_EQ(e2->number, 1);
    EXPECT_EQ(e2->eventNumber, 2);
    EXPECT_EQ(b->number, 2);
    EXPECT_EQ(b->mode, &other);
    EXPECT_EQ(b->gridRow, 4);
}

// The exposure time: a chosen entry of the list gives its seconds and the
// exposure edit shows them.
TEST(ShellSetupExposure, ListEntryGivesSecondsAndEditText) {
    ShellRig rig({.type = 160});
    TComboBox* box = rig.form->ComboBox_HealthEstimateTime;
    ASSERT_EQ(box->Items()->Count(), 10);
    EXPECT_DOUBLE_EQ(rig.form->healthEstimateSeconds, 28800.0);
    const struct {
        int index;
        double seconds;
        const char* text;
    } cases[] = {{0, 60, "00:01:00"}, {4, 3600, "01:00:00"}, {9, 86400, "24:00:00"}};
    for (const auto& c : cases) {
        box->SetItemIndex(c.index);
        rig.form->SetHealthEstimateTime(box);
        EXPECT_DOUBLE_EQ(rig.form->healthEstimateSeconds, c.seconds);
        EXPECT_EQ(rig.form->MaskEdit_ExposureTime->Text().ToUtf8(), c.text);
    }
}

} // namespace

namespace {

// The offered outputs of kinds 1 to 4 become the offered level outputs in
// list order; other kinds are not offered.
TEST(ShellSetupOutputs, OfferedLevelOutputsAreKindsOneToFour) {
    ReporterLog a(1, "A"), b(5, "B"), c(4, "C"), d(2, "D");
    pellam_multi_rig::ShellRig rig({.type = 160});
    std::vector<OutputGenericT*> outputs = {&a, &b, &c, &d};
    EXPECT_EQ(rig.Command(107, &outputs), 0);
    std::vector<OutputGenericT*> offered;
    for (const OutputInfo& info : rig.form->levelOutputs)
        offered.push_back(info.Output);
    EXPECT_EQ(offered, (std::vector<OutputGenericT*>{&a, &c, &d}));
    rig.form->Destroying = true;
    EXPECT_EQ(rig.form->SetOutputList(outputs), -105);
    EXPECT_EQ(rig.form->NotifyOutputLoss(outputs), -105);
    rig.form->Destroying = false;
}

} // namespace

namespace {

// The brand footer counts the years from the mode window's start year, from
// 2006 when it names none.
TEST(ShellSetupBrand, CopyrightFromTheStartYearOr2006) {
    for (int year : {0, 2010}) {
        ShellRig rig({.type = 160});
        rig.form->copyrightYear = year;
        EXPECT_EQ(rig.form->ApplyCompany(0), 0);
        const UnicodeString expected = rig.form->GetCompanyCopyright(0, year == 0 ? 2006 : year);
        EXPECT_EQ(rig.form->Label_Copyright->Caption(), expected);
        EXPECT_EQ(rig.form->Label_Copyright->Font().Color, rig.form->GetCompanyColor(0));
        EXPECT_EQ(rig.form->VrWebLabel1->Font().Color, rig.form->GetCompanyColor(0));
        EXPECT_EQ(rig.form->VrWebLabel1->HotFont.Color, rig.form->GetCompanyColor(0));
    }
}

} // namespace

namespace {

// The set-up for the type: without any printer the report trees and the
// printer panel are disabled; with printers they stay usable, the default
// printer is chosen, and both trees carry the type and the window's caption.
TEST(ShellSetupPrinter, ReportsDisabledWithoutPrinters) {
    TPrinter* printer = Printer();
    std::vector<UnicodeString> saved;
    for (int i = 0; i < printer->Printers().Count(); ++i)
        saved.push_back(printer->Printers().Strings(i));
    for (bool printers : {false, true}) {
        if (printers)
            printer->SetPrinters({"Etikett", "Büro"}, 1);
        else
            printer->SetPrinters({});
        printer->SetPrinterIndex(printers ? 0 : -1);
        pellam_multi_rig::ShellRig rig({.type = 160});
        TFrame_Config_Report* frame = rig.form->Frame_Config_Report;
        EXPECT_EQ(frame->ReportTree1->Enabled(), printers);
        EXPECT_EQ(frame->ReportTree2->Enabled(), printers);
        EXPECT_EQ(frame->Panel_Config_Printer->Enabled(), printers);
        for (const TReportTree* tree : {frame->ReportTree1, frame->ReportTree2}) {
            EXPECT_EQ(tree->InstrumentID, 160);
            // The caption as the set-up left it; the instrument number
            // follows later.
            const std::string title = tree->PrintJobTitle.ToUtf8();
            EXPECT_FALSE(title.empty());
            EXPECT_EQ(rig.form->Caption().ToUtf8().rfind(title, 0), 0u) << title;
        }
        if (printers) {
            EXPECT_EQ(printer->PrinterIndex(), 1);
            EXPECT_EQ(frame->Label_Printer->Caption().ToUtf8(), "Büro");
        }
    }
    printer->SetPrinters(saved);
}

} // namespace
