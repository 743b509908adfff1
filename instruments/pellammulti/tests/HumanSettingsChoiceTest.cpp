// The human and ship windows' ratings against their standards' limits, the
// sensor-position pictures of an applied mode and what a click in the mode
// tree changes.
#include "Frame_Config_Assessment.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Sensors.h"
#include "ModeWindowRig.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace human_settings_choice {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// The window's current mode for the scope of a test step.
class CurrentModeT {
public:
    // The guard copies the mode and points the window at its own copy, so a later change through
    // mode() is seen by the window at once, and the caller's record may be a temporary.
    CurrentModeT(TForm_PellamMulti& window, const MeasurementModeT& mode)
        : window_(window), mode_(mode) {
        // The old pointer is saved before it is overwritten, since the destructor puts it back.
        // Guards in nested scopes therefore unwind in the right order.
        previous_ = window_.currentMode;
        window_.currentMode = &mode_;
    }
    // The window is written to here, so it must still exist. The tests declare the rig first and
    // the guard after it, which destroys the guard first.
    ~CurrentModeT() { window_.currentMode = previous_; }
    // A copy would restore the window a second time, and the window would still point into the
    // first guard's mode_.
    CurrentModeT(const CurrentModeT&) = delete;
    CurrentModeT& operator=(const CurrentModeT&) = delete;
    MeasurementModeT& mode() { return mode_; }

private:
    TForm_PellamMulti& window_;
    MeasurementModeT mode_;
    MeasurementModeT* previous_ = nullptr;
};

// Below the first bound 8, below the second 16, else 32.
int TwoBounds(double v, double first, double second) {
    // Both comparisons are strict, so a value equal to a bound falls into the higher class: with
    // bounds 2 and 4, a 2 gives 16 and a 4 gives 32.
    return v < first ? 8 : v < second ? 16 : 32;
}

// ------------------------------------------------------------------ ratings

TEST(HumanSettingsRating, ShipWindowsRateTheTotalByTheShipClass) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
    auto& w = *rig.form;
    // DIN ISO 6954 class 22: acceleration 71.5 and 143 mm/s², velocity 2
    // and 4 mm/s.
    struct {
        int id;
        double first, second;
    } const modes[] = {{83, 71.5, 143}, {86, 2, 4}};
    for (const auto& m : modes) {
        CurrentModeT mode(w, MeasurementModeT(m.id));
        // The six values lie on both sides of each bound and on the bounds themselves. For mode 86
        // they are 1, 1.98, 2, 3, 4 and 12, expected as 8, 8, 16, 16, 32 and 32.
        for (double v : {0.5 * m.first, 0.99 * m.first, m.first, 0.5 * (m.first + m.second),
                         m.second, 3 * m.second}) {
            SCOPED_TRACE(std::to_string(m.id) + " " + std::to_string(v));
            w.totalValue = v;
            EXPECT_EQ(w.RateTotalValue(), TwoBounds(v, m.first, m.second));
        }
    }
    // The total is still 12 from the last round, so the 0 comes from the missing mode and not from
    // a small value.
    w.currentMode = nullptr;
    EXPECT_EQ(w.RateTotalValue(), 0);
}

// The same acceleration has to move between the classes as the time shrinks. The scale is 1, 2 and
// 4 for 8 h, 2 h and 30 min, which gives the bounds 2.5/5, 5/10 and 10/20; an acceleration of 6 is
// thus 32, then 16, then 8.
TEST(HumanSettingsRating, HandArmBoundsScaleWithTheExposureTime) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    CurrentModeT mode(w, MeasurementModeT(50));
    for (double t : {28800.0, 7200.0, 1800.0}) {
        // Daily exposure A(8) = a * sqrt(T / 8 h) against 2.5 and 5 m/s².
        const double scale = std::sqrt(28800.0 / t);
        for (double a : {1.0, 3.0, 6.0, 12.0, 25.0}) {
            SCOPED_TRACE(std::to_string(t) + " " + std::to_string(a));
            w.healthEstimateSeconds = t;
            w.totalValue = a;
            EXPECT_EQ(w.RateTotalValue(), TwoBounds(a, 2.5 * scale, 5 * scale));
        }
    }
    // Without an exposure time there is no daily exposure to rate.
    w.healthEstimateSeconds = 0;
    // A total above zero is kept here, so that 0 can only mean "not rated"; with any of the times
    // above it would rate 8.
    w.totalValue = 1.0;
    EXPECT_EQ(w.RateTotalValue(), 0);
}

// One window serves three rules, and the mode decides which applies: the total against
// time-dependent bounds, the three axes one by one, or a ratio against the two edits. Each block
// has its own guard, so no mode leaks into the next block.
TEST(HumanSettingsRating, WholeBodyRatesHealthDailyExposureAndSeatEachByItsRule) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    // Sets the first result value of each axis channel. The per-axis rule and ComputeTotalValue
    // work from these, while the health rule takes totalValue directly.
    auto axes = [&](double x, double y, double z) {
        w.AxisChannels[0]->ResultValues[0] = x;
        w.AxisChannels[1]->ResultValues[0] = y;
        w.AxisChannels[2]->ResultValues[0] = z;
    };
    {
        // ISO 2631-1 health: 0.45 and 0.8 m/s² scaled by sqrt(8 h / T)
        // above 600 s, 3.12 and 5.54 m/s² up to 600 s.
        CurrentModeT mode(w, MeasurementModeT(13));
        // For 3600 s the factor is sqrt(8), about 2.83, so the bounds become about 1.27 and 2.26:
        // a total of 1.0 rates 8, 2.0 rates 16 and 4.0 rates 32. At 600 s the fixed pair applies,
        // and 4.0 drops to 16.
        struct {
            double t, first, second;
        } const times[] = {{28800, 0.45, 0.8},
                           {3600, 0.45 * std::sqrt(8.0), 0.8 * std::sqrt(8.0)},
                           {600, 3.12, 5.54}};
        for (const auto& c : times)
            for (double v : {0.3, 0.6, 1.0, 2.0, 4.0, 6.0}) {
                SCOPED_TRACE(std::to_string(c.t) + " " + std::to_string(v));
                w.healthEstimateSeconds = c.t;
                w.totalValue = v;
                EXPECT_EQ(w.RateTotalValue(), TwoBounds(v, c.first, c.second));
            }
    }
    {
        // The occupational ordinance: every axis below 0.5 e is good; Z
        // below 0.8 e and X, Y below 1.15 e acceptable; e = sqrt(8 h / T).
        CurrentModeT mode(w, MeasurementModeT(93));
        // The cases below hold only for a record with this standard, so the test stops here if
        // mode 93 carries another.
        ASSERT_EQ(mode.mode().standard, 7);
        // The total stays the same for all cases although the expected ratings differ, which shows
        // that this rule looks at the axes and not at the total.
        w.totalValue = 100.0;
        struct {
            double t, x, y, z;
            int rating;
        } const cases[] = {
            {28800, 0.4, 0.4, 0.4, 8},  {28800, 0.4, 0.4, 0.6, 16},  {28800, 1.1, 1.1, 0.7, 16},
            {28800, 1.2, 0.1, 0.1, 32}, {28800, 0.1, 0.1, 0.85, 32}, {7200, 0.9, 0.9, 0.9, 8},
            {7200, 0.9, 0.9, 1.1, 16},  {7200, 2.2, 0.9, 1.1, 16},   {7200, 2.4, 0.9, 1.7, 32},
        };
        // For 7200 s e is 2, so the good limit is 1.0, Z may reach 1.6 and X, Y may reach 2.3. The
        // row 2.2, 0.9, 1.1 is then acceptable, and 2.4, 0.9, 1.7 is over on both X and Z.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.t) + " " + std::to_string(c.x) + " " +
                         std::to_string(c.y) + " " + std::to_string(c.z));
            const double e = std::sqrt(28800.0 / c.t);
            // The good class is tested first because its values also meet the acceptable limits. Z
            // has the tighter limit of the two: at 8 h a Z of 0.85 is already 32, while an X of
            // 1.1 still gives 16.
            const int expected = c.x < 0.5 * e && c.y < 0.5 * e && c.z < 0.5 * e     ? 8
                                 : c.z < 0.8 * e && c.x < 1.15 * e && c.y < 1.15 * e ? 16
                                                                                     : 32;
            // The rating written in the table is checked against the formula before the window is
            // asked, so a slip in a new row shows up as a table error and not as a window error.
            ASSERT_EQ(expected, c.rating);
            w.healthEstimateSeconds = c.t;
            axes(c.x, c.y, c.z);
            EXPECT_EQ(w.RateTotalValue(), c.rating);
        }
    }
    {
        // Seat over floor: limit x warning / 100 and the limit.
        CurrentModeT mode(w, MeasurementModeT(98));
        // A limit of 1.2 with a warning of 25 % gives the bounds 0.3 and 1.2. The five ratios
        // below lie close to either side of them, apart from 0.2.
        w.Frame_Config_MemoChoice->VrNumEdit_Limit->SetValue(1.2);
        w.Frame_Config_MemoChoice->VrNumEdit_Warning->SetValue(25);
        for (double seat : {0.2, 0.29, 0.31, 1.19, 1.21}) {
            SCOPED_TRACE(seat);
            // With 1.0 on the first channel as the divisor, the ratio equals the value on the
            // second channel, so seat can be compared with the bounds directly.
            axes(1.0, seat, 0.0);
            // The ratio has to be formed from the channels before rating; without this call the
            // total of the previous step would be rated.
            w.ComputeTotalValue();
            EXPECT_EQ(w.RateTotalValue(), TwoBounds(seat, 1.2 * 0.25, 1.2));
        }
    }
}

// ----------------------------------------------------------------- pictures

std::string PictureName(TForm_PellamMulti& w, const TPicture* picture) {
    // The picture is found by its address, not by its content: the window's components are
    // searched for the image that owns it, and that image's name stands for the picture. A null
    // pointer gives "none".
    if (picture == nullptr)
        return "none";
    for (int i = 0; i < w.ComponentCount(); ++i)
        if (auto* image = dynamic_cast<TImage*>(w.Components(i)))
            if (&image->Picture == picture)
                return image->Name().ToUtf8();
    // No test expects this name, so a pointer to a picture outside the window's images fails the
    // comparison.
    return "unknown";
}

void SetSensorAutomatic(TForm_PellamMulti& w, bool on) {
    w.Frame_Config_Sensors->CheckBox_SensorAutomatic->SetChecked(on);
}

// Each row sets the five fields that the choice depends on and names the overview and the detail
// picture. "none" stands for a null pointer. The last row differs from the first only in its
// level, and that alone removes both pictures.
TEST(HumanSettingsPictures, WholeBodyPicturesFollowPostureAndSensorPlace) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    struct {
        int level, category, place, assessment, standard;
        const char* overview;
        const char* detail;
    } const cases[] = {
        {2, 4, 1, 9, 3, "ImageSitting", "ImageSittingDetail"},
        {2, 4, 3, 9, 3, "ImageSittingFeet", "ImageSittingFeetDetail"},
        {2, 4, 2, 9, 3, "ImageSittingBack", "ImageSittingBackDetail"},
        {2, 4, 7, 9, 8, "ImageSittingFeetAndSeat", "ImageSittingFeetAndSeatDetail"},
        {2, 4, 5, 9, 3, "ImageSittingGeneral", "none"},
        {2, 4, 0, 8, 4, "ImageSittingGeneral", "none"},
        {2, 5, 3, 12, 3, "ImageStanding", "ImageStandingDetail"},
        {2, 5, 9, 12, 3, "ImageStanding", "ImageStandingDetail"},
        {2, 6, 1, 12, 3, "ImageLying", "ImageLyingDetail"},
        {2, 6, 4, 12, 3, "ImageLyingHead", "ImageLyingHeadDetail"},
        {2, 6, 2, 12, 3, "ImageLyingGeneral", "none"},
        {2, 0, 0, 8, 4, "ImageAxesOnly", "none"},
        {2, 7, 0, 12, 4, "ImageBuilding", "ImageBuildingDetail"},
        {2, 0, 0, 12, 3, "none", "none"},
        // A group shows no picture.
        {1, 4, 1, 9, 3, "none", "none"},
    };
    // The picture names must be the same with the switch on and off; only the visibility of the
    // two buttons depends on it.
    for (bool automatic : {false, true}) {
        SetSensorAutomatic(w, automatic);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.overview) + (automatic ? " automatic" : ""));
            // Record 13 is just a starting point: the five fields are replaced, the others keep
            // its values. They must be set before the guard is made, because the guard takes a
            // copy.
            MeasurementModeT m(13);
            m.level = c.level;
            m.category = c.category;
            m.place = c.place;
            m.assessment = c.assessment;
            m.standard = c.standard;
            CurrentModeT mode(w, m);
            // The detail was shown before.
            w.SpeedButton_Total->SetDown(false);
            // Starting with the detail pressed makes the fallback visible: a mode without buttons
            // has to press the overview again by itself.
            w.SpeedButton_Detail->SetDown(true);
            w.SelectModePictures();
            EXPECT_EQ(PictureName(w, w.modePictures[0]), c.overview);
            EXPECT_EQ(PictureName(w, w.modePictures[1]), c.detail);
            // The buttons need both the automatic switch and a detail picture, since with a single
            // picture there is nothing to swap.
            const bool buttons = automatic && std::string(c.detail) != "none";
            EXPECT_EQ(w.SpeedButton_Detail->Visible(), buttons);
            EXPECT_EQ(w.SpeedButton_Total->Visible(), buttons);
            if (!buttons) {
                // With the buttons hidden the user could not leave the detail view, so the
                // overview must be pressed and the detail image hidden.
                EXPECT_TRUE(w.SpeedButton_Total->Down());
                EXPECT_FALSE(w.Image_Place->Visible());
            }
            if (c.overview != std::string("none") && !buttons) {
                EXPECT_TRUE(w.Image_Posture->Visible());
            }
            // The seat-over-floor ratio gets the wider value place: the
            // label ends 27 pixels right of 167 (seat) or 137 and keeps room
            // for a five-digit total.
            EXPECT_EQ(w.Label_Value->Left() + w.Label_Value->Width(),
                      (c.level == 2 && c.place == 7 ? 167 : 137) + 27);
            EXPECT_GE(w.Label_Value->Width(), 150);
        }
    }
}

// Follows one window through the swap and back: overview first, detail after the click, then
// overview again when the next mode has no detail.
TEST(HumanSettingsPictures, DetailButtonSwapsThePictures) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    SetSensorAutomatic(w, true);
    CurrentModeT mode(w, MeasurementModeT(13));
    w.SelectModePictures();
    ASSERT_EQ(PictureName(w, w.modePictures[1]), "ImageSittingDetail");
    EXPECT_TRUE(w.Image_Posture->Visible());
    EXPECT_FALSE(w.Image_Place->Visible());
    w.SpeedButton_Detail->SetDown(true);
    // Pressing the button only changes its state; the handler does the swap, so the test calls it
    // with the button as the sender.
    w.SpeedButton_Click(w.SpeedButton_Detail);
    EXPECT_FALSE(w.Image_Posture->Visible());
    EXPECT_TRUE(w.Image_Place->Visible());
    // A mode without a detail hides the one shown and presses the overview.
    mode.mode().category = 6;
    mode.mode().place = 2;
    // The fields were changed in the guard's copy, to which the window already points, so no new
    // guard is needed. Category 6 with place 2 is the lying posture that has only a general
    // picture.
    w.SelectModePictures();
    EXPECT_FALSE(w.Image_Place->Visible());
    EXPECT_TRUE(w.Image_Posture->Visible());
    EXPECT_TRUE(w.SpeedButton_Total->Down());
    EXPECT_EQ(w.modePictures[1], nullptr);
}

// The window class and the type number have to fit together, so the caller passes both. The three
// modes cover a building picture, an axes picture and no picture at all.
template <class Window> void ExpectShipPictures(unsigned type) {
    SCOPED_TRACE(type);
    ModeRig<Window> rig(ModeRigOptions(type));
    auto& w = *rig.form;
    SetSensorAutomatic(w, true);
    struct {
        int id;
        const char* overview;
    } const cases[] = {{83, "ImageBuilding"}, {99, "ImageAxesOnly"}, {80, "none"}};
    for (const auto& c : cases) {
        CurrentModeT mode(w, MeasurementModeT(c.id));
        w.SelectModePictures();
        EXPECT_EQ(PictureName(w, w.modePictures[0]), c.overview) << c.id;
        EXPECT_EQ(w.modePictures[1], nullptr);
        // The automatic switch is on, so the button stays hidden only because there is no detail
        // picture.
        EXPECT_FALSE(w.SpeedButton_Detail->Visible());
        EXPECT_TRUE(w.SpeedButton_Total->Down());
    }
}

TEST(HumanSettingsPictures, ShipWindowsShowTheBuildingOrTheAxes) {
    ExpectShipPictures<TForm_Pellam20283>(153);
    ExpectShipPictures<TForm_Pellam6954>(152);
}

TEST(HumanSettingsPictures, HandArmPictureAndExposureTimeFollowTheAssessmentSwitch) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    TCheckBox* assessment = w.Frame_Config_Assessment->CheckBox_ConfigAssessment;
    CurrentModeT mode(w, MeasurementModeT(50));
    assessment->SetChecked(true);
    // The time is entered as text. SelectModePictures turns it into seconds, 2 * 3600 = 7200, and
    // copies it to the mask edit, so both must be set before that call.
    w.ComboBox_HealthEstimateTime->SetText("02:00:00");
    w.SelectModePictures();
    EXPECT_EQ(PictureName(w, w.modePictures[0]), "Image5349");
    EXPECT_EQ(w.modePictures[1], nullptr);
    EXPECT_DOUBLE_EQ(w.healthEstimateSeconds, 7200.0);
    EXPECT_EQ(w.MaskEdit_ExposureTime->Text().ToUtf8(), "02:00:00");
    // 4.0 tells the scaled bounds from the unscaled ones: against 2.5 and 5 it would rate 16.
    w.totalValue = 4.0;
    EXPECT_EQ(w.RateTotalValue(), 8); // bounds 5 and 10 at 2 h
    // Switched off: no exposure time and no rating.
    assessment->SetChecked(false);
    // The entered time and the total of 4.0 are unchanged, so the switch alone takes the seconds
    // and the rating to 0.
    w.SelectModePictures();
    EXPECT_EQ(PictureName(w, w.modePictures[0]), "Image5349");
    EXPECT_DOUBLE_EQ(w.healthEstimateSeconds, 0.0);
    EXPECT_EQ(w.RateTotalValue(), 0);
    // A group keeps the picture.
    mode.mode().level = 1;
    // Unlike the whole-body window, which shows nothing for a group, this one has a picture that
    // does not depend on the level.
    w.SelectModePictures();
    EXPECT_EQ(PictureName(w, w.modePictures[0]), "Image5349");
}

// -------------------------------------------------------------- mode choice

template <class Rig> void Click(Rig& rig, int id) {
    // Stands for a click in the mode tree by applying a settings line with the mode's id through
    // the rig.
    rig.Apply({"MeasurementType=" + std::to_string(id)});
}

TEST(HumanSettingsModeChoice, WholeBodySeatModeShowsItsLimitsAndRenamesTheInputs) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    TFrame_Config_MemoChoice& memo = *w.Frame_Config_MemoChoice;
    // The two control lists are shown and hidden as groups; no mode below shows both, and some
    // show neither.
    TControl* const seat[] = {memo.StaticText_Limit, memo.StaticText_Warning, memo.VrNumEdit_Limit,
                              memo.VrNumEdit_Warning, memo.StaticText_WarningUnit};
    TControl* const health[] = {w.Label_HealthEstimateTime, w.ComboBox_HealthEstimateTime,
                                w.MaskEdit_ExposureTime, w.Label12};
    // The order matters: 98 comes again after a mode that hides everything, to show that the
    // limits return, and is followed by 27 to show that they go again.
    struct {
        int id;
        bool seat, health;
    } const clicks[] = {{98, true, false}, {93, false, true},  {90, false, false},
                        {98, true, false}, {27, false, false}, {13, false, true}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.id);
        Click(rig, c.id);
        // The visibility checks mean nothing if the window did not take the mode, so the test ends
        // here in that case.
        ASSERT_EQ(w.shownMode->id, c.id);
        for (TControl* control : seat)
            EXPECT_EQ(control->Visible(), c.seat) << control->Name().ToUtf8();
        for (TControl* control : health)
            EXPECT_EQ(control->Visible(), c.health) << control->Name().ToUtf8();
        EXPECT_EQ(memo.Enabled(), c.seat);
        // The seat ratio compares two Z signals, so the first two inputs are named Z1 and Z2. The
        // next mode without the ratio must bring X and Y back.
        EXPECT_EQ(w.GroupBox_Input_X->Caption().ToUtf8(), c.seat ? "Z1" : "X");
        EXPECT_EQ(w.GroupBox_Input_Y->Caption().ToUtf8(), c.seat ? "Z2" : "Y");
    }
}

TEST(HumanSettingsModeChoice, WholeBodyWithoutSpectraKeepsXAndY) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    auto& w = *rig.form;
    // The seat-over-floor mode is not in this type's tree; its record
    // leaves the limits hidden.
    MeasurementModeT seatMode(98);
    // The mode cannot be clicked in this tree, so the record is handed over directly, with no
    // previous mode.
    w.SetAxisCaptions(&seatMode, nullptr);
    EXPECT_FALSE(w.Frame_Config_MemoChoice->VrNumEdit_Limit->Visible());
    EXPECT_EQ(w.GroupBox_Input_X->Caption().ToUtf8(), "X");
    EXPECT_EQ(w.GroupBox_Input_Y->Caption().ToUtf8(), "Y");
    EXPECT_FALSE(w.Label_HealthEstimateTime->Visible());
    // A null mode is allowed and leaves the limit frame disabled.
    w.SetAxisCaptions(nullptr, nullptr);
    EXPECT_FALSE(w.Frame_Config_MemoChoice->Enabled());
}

TEST(HumanSettingsModeChoice, HandArmAssessmentNodeShowsItsFrame) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    TFrame_Config_Assessment& frame = *w.Frame_Config_Assessment;
    // The assessment is switched on first, so that the exposure time is expected together with the
    // frame.
    frame.CheckBox_ConfigAssessment->SetChecked(true);
    Click(rig, 5);
    EXPECT_TRUE(frame.Visible());
    EXPECT_TRUE(w.ComboBox_HealthEstimateTime->Visible());
    // The frame belongs to node 5 alone; the group 49 and its mode 50 both have to hide it again.
    for (int id : {4, 49, 50}) {
        Click(rig, id);
        EXPECT_FALSE(frame.Visible()) << id;
    }
}

// The duration check runs for modes only: it rewrites the entered duration
// as hh:mm:ss and forgets the applied mode.
template <class Window> void ExpectDurationCheckOnModesOnly(unsigned type, int group, int mode) {
    SCOPED_TRACE(type);
    ModeRig<Window> rig(ModeRigOptions(type));
    auto& w = *rig.form;
    MeasurementModeT applied(mode);
    MeasurementModeT groupRecord(group);
    MeasurementModeT modeRecord(mode);
    // The test rests on the first id being a group and the second a mode, so the levels are
    // checked before the calls.
    ASSERT_EQ(groupRecord.level, 1);
    ASSERT_EQ(modeRecord.level, 2);
    w.currentMode = &applied;
    // The group goes first and must leave the pointer alone. The mode call clears it, so in the
    // other order there would be nothing left to observe.
    w.SetAxisCaptions(&groupRecord, &applied);
    EXPECT_EQ(w.currentMode, &applied);
    w.SetAxisCaptions(&modeRecord, &applied);
    EXPECT_EQ(w.currentMode, nullptr);
}

TEST(HumanSettingsModeChoice, DurationCheckRunsForModesNotGroups) {
    // The arguments are the window type, a group id and a mode id from that window's records.
    ExpectDurationCheckOnModesOnly<TForm_Pellam20283>(154, 252, 258);
    ExpectDurationCheckOnModesOnly<TForm_Pellam6954>(151, 81, 83);
    ExpectDurationCheckOnModesOnly<TForm_Pellam5349>(140, 49, 50);
}

} // namespace human_settings_choice
