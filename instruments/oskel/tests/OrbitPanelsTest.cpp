// The orbit signal and cursor panels: filter mode and order reaching the
// chains, the quantity check, settings of the x-y panels written and read
// back, and the cursor read-outs.
#include "OskelOrbitPanels.h"
#include "OskelRigSupport.h"

#include "OskelSignalFrame.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ListCtrls.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "VAZTracking.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

// Copies the lines into plain UTF-8 strings, which outlive the rig they came from and can be
// handed to another one.
std::vector<std::string> Text(const TStringList& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i)
        out.push_back(lines[i].ToUtf8());
    return out;
}

// Returns the text after "key=" in the first line that starts with it: for "OrderNom=3" and the
// key OrderNom that is "3". rfind with position 0 tests the start of the line only, and the equals
// sign keeps a key from matching a longer one. The marker for a missing key tells it apart from a
// key with an empty value.
std::string ValueOf(const TStringList& lines, const std::string& key) {
    for (const std::string& line : Text(lines))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "<missing>";
}

TEST(OrbitSignalPanel, SettingsReachTheTrackingFilter) {
    struct Case {
        std::vector<std::string> lines;
        int mode;
        double ratio;
    };
    // The ratio is numerator over denominator, so 3 and 2 give 1.5. In the third case 0 is raised
    // to 1 and 5000 lowered to 999. Text that is no number leaves the starting values, mode 0 and
    // 1/1.
    const Case cases[] = {
        {{"TriggerSources=1", "FilterMode=1", "OrderNom=3", "OrderDen=2"}, 1, 1.5},
        {{"FilterMode=0", "OrderNom=5", "OrderDen=1"}, 0, 5.0},
        // Out of range: the entries keep 1 ... 999; an unknown mode is ignored.
        {{"FilterMode=7", "OrderNom=0", "OrderDen=5000"}, 0, 1.0 / 999.0},
        {{"FilterMode=x", "OrderNom=abc"}, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        // A new rig per case, so that entries a case does not name have their starting values and
        // not those of the case before.
        OskelRig rig(RigOptions{.sampleRate = 24000.0});
        rig.Apply(c.lines);
        TFrame_SignalOrbit* orbit = rig.form->signalOrbitFrame;
        EXPECT_EQ(orbit->filterMode, c.mode);
        EXPECT_DOUBLE_EQ(orbit->orderRatio, c.ratio);
        // The order entries are shown in mode 1 and hidden in mode 0.
        EXPECT_EQ(orbit->Panel_Order->Visible(), c.mode == 1);
        // None of the cases sets a bandwidth, so it must still be 1.
        EXPECT_DOUBLE_EQ(orbit->Bandwidth(), 1.0);
    }
}

TEST(OrbitSignalPanel, OrderTrackingBuildsTheChainWithRatioAndBandwidth) {
    OskelRig rig(RigOptions{.sampleRate = 24000.0});
    rig.Apply({rig.InputLine(0, 1)});
    TFrame_SignalOrbit* orbit = rig.form->signalOrbitFrame;
    rig.form->displayMode = 1;
    rig.Apply({"TriggerSources=1", "FilterMode=1", "OrderNom=2", "OrderDen=1"});
    // The bandwidth is entered before BuildChain and is expected in the filter that call creates.
    // 2.5 differs from the starting value 1, so a filter left at its default would be noticed.
    orbit->VrNumEdit_Bandwidth->SetValue(2.5);
    OskelChannel* channel = rig.Channel(0);
    channel->BuildChain();
    // The cast gives null unless the chain ends in a tracking filter, so it checks the kind of the
    // last element as well as giving access to its settings.
    auto* tracker = dynamic_cast<VAZTrackingBP*>(channel->chainEnd);
    ASSERT_NE(tracker, nullptr);
    EXPECT_DOUBLE_EQ(tracker->GetFrequencyFactor(), 2.0);
    EXPECT_DOUBLE_EQ(tracker->GetBandwidth(), 2.5);
    // The chain is taken down before the mode changes and a second one is built.
    channel->Detach();

    // Back to the band-pass: no tracking filter in the chain.
    orbit->ComboBox_Filtermode->SetItemIndex(0);
    // Setting the item index from code does not raise the change event in the VCL, so the handler
    // is called by hand.
    orbit->ComboBox_FiltermodeChange(nullptr);
    EXPECT_EQ(orbit->filterMode, 0);
    channel->BuildChain();
    EXPECT_EQ(dynamic_cast<VAZTrackingBP*>(channel->chainEnd), nullptr);
    channel->Detach();
}

// Three combinations of device type and trigger: the mode can be chosen for type 310 with the
// digital trigger, but not for 310 with the analog one, nor for 300 with either setting tried
// here.
TEST(OrbitSignalPanel, AnalogTriggerForcesTheBandPass) {
    struct Case {
        unsigned type;
        bool digital;
        bool enabled;
    };
    for (const Case c : {Case{310, true, true}, Case{310, false, false}, Case{300, true, false}}) {
        SCOPED_TRACE(c.type);
        OskelRig rig(RigOptions{.type = c.type});
        TFrame_SignalOrbit* orbit = rig.form->signalOrbitFrame;
        orbit->EnableFilterMode(true);
        orbit->ComboBox_Filtermode->SetItemIndex(1);
        orbit->ComboBox_FiltermodeChange(nullptr);
        // The handler takes over the mode even where the box is disabled, as for type 300. Every
        // case thus starts from mode 1, and going back to 0 must be the work of the next call.
        ASSERT_EQ(orbit->filterMode, 1);
        orbit->EnableFilterMode(c.digital);
        EXPECT_EQ(orbit->ComboBox_Filtermode->Enabled(), c.enabled);
        // Where the choice is disabled, mode and box must both fall back to 0; where it is
        // allowed, the mode set before survives the call.
        EXPECT_EQ(orbit->filterMode, c.enabled ? 1 : 0);
        EXPECT_EQ(orbit->ComboBox_Filtermode->ItemIndex(), c.enabled ? 1 : 0);
    }
}

TEST(OrbitSignalPanel, EditedOrderRestartsOnlyOnChange) {
    OskelRig rig(RigOptions{.sampleRate = 24000.0});
    TFrame_SignalOrbit* orbit = rig.form->signalOrbitFrame;
    VAzNumEdit* nom = orbit->VrNumEdit_Nom;
    // Leaving the entry unchanged keeps the ratio and clears nothing.
    rig.Channel(0)->completeRecords = 3;
    // Entering and leaving the field without typing stands for a user who merely tabs through it.
    nom->UserEnter();
    nom->UserExit();
    EXPECT_DOUBLE_EQ(orbit->orderRatio, 1.0);
    EXPECT_EQ(rig.Channel(0)->completeRecords, 3);
    nom->UserEnter();
    // The denominator is still 1, so the ratio becomes 2/1.
    nom->UserTypes("2");
    nom->UserExit();
    EXPECT_DOUBLE_EQ(orbit->orderRatio, 2.0);
    // The count set to 3 above serves as a marker: its drop to 0 shows that the records were
    // discarded, because they were taken with the old ratio.
    EXPECT_EQ(rig.Channel(0)->completeRecords, 0);
}

TEST(OrbitSignalPanel, DifferentQuantitiesMarkTheInputsAndBlockTheStart) {
    OskelRig rig(RigOptions{.sampleRate = 24000.0});
    // Two channels with an input each are set up, since the check compares the quantities of the X
    // and Y sensors.
    rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1)});
    TFrame_SignalOrbit* orbit = rig.form->signalOrbitFrame;
    ASSERT_EQ(orbit->hintControls.size(), 3u);

    rig.sensors[1]->SetQuantityID(2, true);
    // A changed sensor is followed by an explicit check, which renews both the verdict and the
    // marks on the controls.
    orbit->CheckQuantities();
    EXPECT_FALSE(orbit->IsSameQuantity());
    for (TControl* control : orbit->hintControls) {
        EXPECT_EQ(control->Color(), clYellow);
        EXPECT_TRUE(control->ShowHint);
        EXPECT_FALSE(control->Hint.IsEmpty());
    }
    // The user must be looking at the page that holds the marked inputs.
    EXPECT_EQ(rig.form->PageControl_Settings->ActivePage(), rig.form->TabSheet_Signal);

    // The first sensor was left untouched, so giving the second one quantity 1 makes the two equal
    // again.
    rig.sensors[1]->SetQuantityID(1, true);
    orbit->CheckQuantities();
    EXPECT_TRUE(orbit->IsSameQuantity());
    // Colour, hint flag and hint text are set together and must be cleared together, or an old
    // warning would remain on a valid setup.
    for (TControl* control : orbit->hintControls) {
        EXPECT_EQ(control->Color(), clWindow);
        EXPECT_FALSE(control->ShowHint);
        EXPECT_TRUE(control->Hint.IsEmpty());
    }
}

// Writes the settings of one window, checks the text, then starts a second window from it. The
// inner block ends the first rig before the second is built, so nothing but the saved lines can
// carry the state over.
TEST(OrbitPanels, SettingsRoundTrip) {
    std::vector<std::string> saved;
    {
        OskelRig rig(RigOptions{.sampleRate = 24000.0});
        TForm_Oskel* w = rig.form;
        // Order tracking needs the digital trigger.
        w->RadioButton_digital->SetChecked(true);
        // This must come before the filter mode is selected below: with the analog trigger the
        // mode would fall back to 0.
        w->RadioButton_digitalClick(nullptr);
        w->signalOrbitFrame->VrNumEdit_Nom->SetValue(3);
        w->signalOrbitFrame->VrNumEdit_Den->SetValue(4);
        w->signalOrbitFrame->ComboBox_Filtermode->SetItemIndex(1);
        w->signalOrbitFrame->ComboBox_FiltermodeChange(nullptr);
        w->evalOrbitFrame->ComboBox_Evaluation->SetItemIndex(1);
        w->evalOrbitFrame->CheckBox_ShowEllipse->SetChecked(true);
        w->evalOrbitFrame->CheckBox_KeepEval->SetChecked(true);
        // Only the second cursor is switched on, so that mixed-up keys of the two cursors would
        // show in the text and after loading.
        w->cursorOrbitFrame->Frame_Cursor2->CheckBox_Active->SetChecked(true);
        // The index counts from 0 while frames and keys count from 1: index 1 is Frame_Cursor2 and
        // the xy2 keys. Both values are exact in binary, so they survive the way through text
        // unchanged.
        w->cursorOrbitFrame->MoveCursor(1, 1.25, -0.5);
        const TStringList written = rig.Written();
        EXPECT_EQ(ValueOf(written, "FilterMode"), "1");
        EXPECT_EQ(ValueOf(written, "OrderNom"), "3");
        EXPECT_EQ(ValueOf(written, "OrderDen"), "4");
        EXPECT_EQ(ValueOf(written, "xyEvalType"), "1");
        EXPECT_EQ(ValueOf(written, "xyShowEllipse"), "1");
        EXPECT_EQ(ValueOf(written, "xyHoldResult"), "1");
        EXPECT_EQ(ValueOf(written, "xy1CursorOn"), "0");
        EXPECT_EQ(ValueOf(written, "xy2CursorOn"), "1");
        EXPECT_EQ(ValueOf(written, "xy2CursorX"), "1.25");
        EXPECT_EQ(ValueOf(written, "xy2CursorY"), "-0.5");
        saved = Text(written);
    }
    OskelRig rig(RigOptions{.sampleRate = 24000.0}, saved);
    TForm_Oskel* w = rig.form;
    EXPECT_EQ(w->signalOrbitFrame->filterMode, 1);
    // 3 over 4. The ratio itself is not among the keys checked above; it must follow from the two
    // order entries.
    EXPECT_DOUBLE_EQ(w->signalOrbitFrame->orderRatio, 0.75);
    EXPECT_TRUE(w->evalOrbitFrame->EvaluationChosen());
    // Loading must have the same effect as a choice by the user, so the panel has to appear and
    // not just the item change.
    EXPECT_TRUE(w->evalOrbitFrame->Panel->Visible());
    EXPECT_TRUE(w->evalOrbitFrame->EllipseWanted());
    EXPECT_TRUE(w->evalOrbitFrame->CheckBox_KeepEval->Checked());
    const TFrame_Cursor* c1 = w->cursorOrbitFrame->Frame_Cursor1;
    const TFrame_Cursor* c2 = w->cursorOrbitFrame->Frame_Cursor2;
    EXPECT_FALSE(c1->Active());
    EXPECT_TRUE(c2->Active());
    EXPECT_DOUBLE_EQ(c2->xValue, 1.25);
    EXPECT_DOUBLE_EQ(c2->yValue, -0.5);
}

TEST(OrbitCursors, ReadoutsAndDifference) {
    OskelRig rig(RigOptions{.sampleRate = 24000.0});
    TFrame_CursorOrbit* cursors = rig.form->cursorOrbitFrame;
    // The unit comes from the panel itself, so the expected texts do not depend on which sensor
    // the rig provides.
    const UnicodeString unit = cursors->UnitText();
    TFrame_Cursor* c1 = cursors->Frame_Cursor1;
    TFrame_Cursor* c2 = cursors->Frame_Cursor2;

    c1->CheckBox_Active->SetChecked(true);
    cursors->MoveCursor(0, 1.5, -0.25);
    EXPECT_EQ(c1->Label_X->Caption().ToUtf8(), "X: 1.500 " + unit.ToUtf8());
    EXPECT_EQ(c1->Label_Y->Caption().ToUtf8(), "Y: -0.250 " + unit.ToUtf8());
    // One cursor only: no difference.
    EXPECT_EQ(cursors->Label_DiffX->Caption().ToUtf8(), "X2-X1: --");
    EXPECT_EQ(cursors->Label_DiffVector->Caption().ToUtf8(), "|XY2-XY1|: --");
    // The grey text colour goes with the dashes; it changes to the normal one as soon as both
    // cursors are on.
    EXPECT_EQ(cursors->Label_DiffX->Font().Color, clInactiveCaption);

    // The second cursor is moved while still off and switched on afterwards, so it must keep a
    // position set in the meantime. The distances 3 and 4 give a vector of exactly 5.
    cursors->MoveCursor(1, 4.5, 3.75);
    c2->CheckBox_Active->SetChecked(true);
    EXPECT_EQ(cursors->Label_DiffX->Caption().ToUtf8(), "X2-X1: 3.000 " + unit.ToUtf8());
    EXPECT_EQ(cursors->Label_DiffY->Caption().ToUtf8(), "Y2-Y1: 4.000 " + unit.ToUtf8());
    EXPECT_EQ(cursors->Label_DiffVector->Caption().ToUtf8(), "|XY2-XY1|: 5.000 " + unit.ToUtf8());
    EXPECT_EQ(cursors->Label_DiffX->Font().Color, clBtnText);

    // Switched off: the read-out returns to its dashes.
    c1->GroupBox_CursorClick(nullptr);
    EXPECT_FALSE(c1->Active());
    EXPECT_EQ(c1->Label_X->Caption().ToUtf8(), "X: --");
    // The second cursor is still on, but a difference needs both.
    EXPECT_EQ(cursors->Label_DiffY->Caption().ToUtf8(), "Y2-Y1: --");
}

TEST(OrbitCursors, StyleFollowsTheVisibleWindow) {
    OskelRig rig(RigOptions{.sampleRate = 24000.0});
    TFrame_CursorOrbit* cursors = rig.form->cursorOrbitFrame;
    TFrame_Cursor* c1 = cursors->Frame_Cursor1;
    ASSERT_NE(c1->tool, nullptr);
    // Both orbit cursors start as scope cursors with a frame of size 5.
    for (TFrame_Cursor* c : {c1, cursors->Frame_Cursor2}) {
        EXPECT_EQ(c->tool->Style, cssScope);
        EXPECT_EQ(c->tool->ScopeSize, 5);
    }
    c1->CheckBox_Active->SetChecked(true);
    cursors->MoveCursor(0, 0.5, 0.5);
    struct Case {
        double xMin, xMax, yMin, yMax;
        TCursorToolStyle style;
        bool active;
    };
    // With the cursor at (0.5, 0.5), a window from y = 0.6 hides its y position and leaves the
    // vertical line; a window from x = 0.6 leaves the horizontal one. In the last row x equals
    // xMin and y equals yMax, so both are outside and the tool is switched off.
    const Case cases[] = {
        {0, 1, 0, 1, cssScope, true},
        {0, 1, 0.6, 1, cssVertical, true},
        {0.6, 1, 0, 1, cssHorizontal, true},
        // The bounds themselves count as outside.
        {0.5, 1, 0, 0.5, cssHorizontal, false},
    };
    for (const Case& c : cases) {
        cursors->ChartDrawn(c.xMin, c.xMax, c.yMin, c.yMax);
        EXPECT_EQ(c1->tool->Active(), c.active) << c.xMin << " " << c.yMin;
        // The style is compared only while the tool is drawn; the last row's style is just a
        // filler.
        if (c.active) {
            EXPECT_EQ(c1->tool->Style, c.style) << c.xMin << " " << c.yMin;
        }
        // The box stays ticked: the cursor is still on.
        EXPECT_TRUE(c1->Active());
    }
    // An inactive cursor is left alone.
    TFrame_Cursor* c2 = cursors->Frame_Cursor2;
    // cssBoth is none of the styles expected above, so a change by ChartDrawn would be seen. The
    // window from 5 to 6 lies away from the first cursor too.
    c2->tool->Style = cssBoth;
    cursors->ChartDrawn(5, 6, 5, 6);
    EXPECT_EQ(c2->tool->Style, cssBoth);
    EXPECT_FALSE(cursors->AnyCursorActive() && c2->Active());
}

TEST(OrbitCursors, MovedCursorOpensTheCursorPageWhenAsked) {
    for (const bool ask : {true, false}) {
        SCOPED_TRACE(ask);
        OskelRig rig(RigOptions{.sampleRate = 24000.0});
        TForm_Oskel* w = rig.form;
        // Starting on another page makes the switch visible; on the cursor page the test could not
        // tell whether the move opened it.
        w->PageControl_Settings->SetActivePage(w->TabSheet_Signal);
        w->cursorOrbitFrame->CheckBox_ShowCursorTab->SetChecked(ask);
        w->cursorOrbitFrame->Frame_Cursor1->CheckBox_Active->SetChecked(true);
        w->cursorOrbitFrame->MoveCursor(0, 0.5, 0.5);
        // The comparison is itself a bool, so one line covers both cases: the cursor page must be
        // open when asked for and must not be open otherwise.
        EXPECT_EQ(w->PageControl_Settings->ActivePage() == w->TabSheet_Cursor, ask);
    }
}

} // namespace
