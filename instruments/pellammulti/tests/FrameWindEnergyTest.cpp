// The plant frame of one wind-turbine band: a band entry of the catalogue
// shown, the plant limits kept in the zones' order, the duration in its
// normal form with the standard's button, and what the window is told.
#include "Frame_Config_WindEnergy.h"

#include "PellamMultiTypes.h"

#include "MaskEdit.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The window side: a form that records what the plant frames hand over.
class WindTargetForm : public TForm, public WindPlantBandTarget {
public:
    // No owner is passed, so the unique_ptr in WindFixture alone decides when this form dies.
    WindTargetForm() : TForm(nullptr) {}
    // One flat record serves all three callbacks, so a test can compare their order and number in
    // a single list. "what" names the callback, and "second" carries a value only for "limits";
    // the other two leave it 0.
    struct Call {
        std::string what;
        int band;
        double first;
        double second;
    };
    std::vector<Call> calls;
    // The upper limit comes first, so a pair of lower 0.4 and upper 0.5 on band 1 is recorded as
    // {"limits", 1, 0.5, 0.4}.
    void SetBandPlantLimits(int band, double upper, double lower) override {
        calls.push_back({"limits", band, upper, lower});
    }
    void SetBandDuration(int band, int seconds) override {
        calls.push_back({"duration", band, static_cast<double>(seconds), 0});
    }
    void SetBandTimeConstant(int band, double seconds) override {
        calls.push_back({"time", band, seconds, 0});
    }
};

// The window owns the frame holding the plant frame, as on the mode page.
struct WindFixture {
    // Only the window is held by a smart pointer. The holder belongs to the window and the frame
    // to the holder, so both go with it and must not be deleted here.
    std::unique_ptr<WindTargetForm> window = std::make_unique<WindTargetForm>();
    TFrame* holder = nullptr;
    TFrame_Config_WindEnergy* frame = nullptr;
    // The band number travels in the frame's Tag, and the tests expect it back in the recorded
    // calls. It is set before a mode is shown or a value typed, so no call can carry another band.
    explicit WindFixture(int band) {
        holder = new TFrame(window.get());
        holder->SetParent(window.get());
        frame = new TFrame_Config_WindEnergy(holder);
        frame->SetParent(holder);
        frame->Tag = band;
        window->Show();
    }
};

// "hh:mm:ss" of whole seconds, written here on its own.
std::string WindClock(int seconds) {
    // Hours are not wrapped at 24, and %02d widens when they need a third digit. 3675 seconds give
    // 1 hour, 61 % 60 = 1 minute and 15 seconds: "01:01:15".
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string WindText(const UnicodeString& text) {
    return text.ToUtf8();
}

// The single-band entries of the catalogue (both accelerations and velocity).
std::vector<MeasurementModeT> WindBandEntries() {
    // The last id is included in the scan. The entries come out in ascending id order, so front()
    // and back() in the tests are the lowest and highest matching ids. They are copies, which a
    // test may change without touching the catalogue.
    std::vector<MeasurementModeT> bands;
    for (unsigned id = 0; id <= MeasurementModeLastId; ++id) {
        MeasurementModeT mode(id);
        if (mode.level == 2 && mode.standard == 13)
            bands.push_back(mode);
    }
    return bands;
}

// Plays a whole visit to the edit: enter, type, leave. The tests use it where the handlers have to
// run, and SetValue where a starting value must not reach the window.
void WindTypeInto(VAzNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

TEST(FrameWindEnergy, ShowsABandEntryOfTheCatalogueWithoutTellingTheWindow) {
    const auto bands = WindBandEntries();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(bands.empty());
    for (MeasurementModeT mode : bands) {
        SCOPED_TRACE("id " + std::to_string(mode.id));
        // The plant's working values differ from the standard's.
        mode.limitValue1 = mode.defaultLimitValue1 * 0.5;
        // The two factors differ, so each plant field is checked against its own fraction of the
        // standard value.
        mode.limitValue2 = mode.defaultLimitValue2 * 0.75;
        // 61 seconds change both the minutes and the seconds: a standard of 600 s would be shown
        // as 00:11:01.
        mode.duration = mode.defaultDuration + 61;
        mode.timeConstant = 3;
        WindFixture f(2);
        f.frame->ShowMode(&mode);
        EXPECT_NEAR(f.frame->VrNumEdit_VDIValue1->Value(), mode.defaultLimitValue1, 5e-4);
        EXPECT_NEAR(f.frame->VrNumEdit_VDIValue2->Value(), mode.defaultLimitValue2, 5e-4);
        EXPECT_NEAR(f.frame->VrNumEdit_PlantValue1->Value(), mode.limitValue1, 5e-4);
        EXPECT_NEAR(f.frame->VrNumEdit_PlantValue2->Value(), mode.limitValue2, 5e-4);
        EXPECT_EQ(WindText(f.frame->MaskEdit_Duration->Text()), WindClock(mode.duration));
        // The field shows the working duration while the frame remembers the standard one beside
        // it. Their difference is what enables the button.
        EXPECT_EQ(f.frame->StandardDuration(), mode.defaultDuration);
        EXPECT_TRUE(f.frame->Button_ISO->Enabled());
        EXPECT_DOUBLE_EQ(f.frame->VrNumEdit_IntegrationTimeConstant->Value(), 3);
        // Showing a mode fills the same controls a user edits, yet it must not echo the values
        // back as if they had been typed.
        EXPECT_TRUE(f.window->calls.empty());

        // The standard's own duration: the button has nothing to reset.
        mode.duration = mode.defaultDuration;
        f.frame->ShowMode(&mode);
        EXPECT_FALSE(f.frame->Button_ISO->Enabled());
        // A null mode leaves the last shown duration in place and is likewise not reported to the
        // window.
        f.frame->ShowMode(nullptr);
        EXPECT_EQ(WindText(f.frame->MaskEdit_Duration->Text()), WindClock(mode.defaultDuration));
        EXPECT_TRUE(f.window->calls.empty());
    }
}

TEST(FrameWindEnergy, PlantLimitsKeepTheZonesInOrder) {
    // The expected pair is listed for both fields, so each case also proves that the field not
    // typed into stays as it was.
    struct PlantCase {
        bool lower; // typed into plant value 1, else plant value 2
        const char* typed;
        double lowerAfter;
        double upperAfter;
    };
    // Starting from lower 0.2, upper 0.5.
    const PlantCase cases[] = {
        {true, "0.6", 0.2, 0.5},  {true, "0.4", 0.4, 0.5},  {true, "0.5", 0.5, 0.5},
        {false, "0.1", 0.2, 0.5}, {false, "0.3", 0.2, 0.3}, {false, "0.2", 0.2, 0.2},
        {true, "0", 0, 0.5},
    };
    // A value that would cross the other limit is dropped and the old one returns; it is not
    // clamped. Typing 0.6 as lower against upper 0.5 leaves 0.2, not 0.5. Equal limits are
    // accepted, as 0.5 with 0.5 shows, and so is a lower limit of 0.
    for (const PlantCase& c : cases) {
        SCOPED_TRACE(std::string(c.lower ? "lower " : "upper ") + c.typed);
        WindFixture f(1);
        // Setting the start values from code must stay silent, because the single call expected
        // below has to come from the typing.
        f.frame->VrNumEdit_PlantValue1->SetValue(0.2);
        f.frame->VrNumEdit_PlantValue2->SetValue(0.5);
        WindTypeInto(c.lower ? f.frame->VrNumEdit_PlantValue1 : f.frame->VrNumEdit_PlantValue2,
                     c.typed);
        EXPECT_DOUBLE_EQ(f.frame->VrNumEdit_PlantValue1->Value(), c.lowerAfter);
        EXPECT_DOUBLE_EQ(f.frame->VrNumEdit_PlantValue2->Value(), c.upperAfter);
        // The window gets the pair as it stands after the check: upper, lower.
        ASSERT_EQ(f.window->calls.size(), 1u);
        // A rejected entry is reported too: after typing 0.6 the window receives the unchanged
        // pair 0.5 and 0.2.
        EXPECT_EQ(f.window->calls[0].what, "limits");
        EXPECT_EQ(f.window->calls[0].band, 1);
        EXPECT_DOUBLE_EQ(f.window->calls[0].first, c.upperAfter);
        EXPECT_DOUBLE_EQ(f.window->calls[0].second, c.lowerAfter);
    }
}

TEST(FrameWindEnergy, DurationIsShownInItsNormalFormAndHandedToTheWindow) {
    // The seconds are the expected meaning of the text; the expected display is derived from them
    // with WindClock.
    struct DurationCase {
        const char* text;
        int seconds;
    };
    // Standard duration of the band: 600 s.
    const DurationCase cases[] = {
        {"00:10:00", 600},  {"00:10:01", 601}, {"00:90:00", 5400},
        {"01:00:75", 3675}, {"00:00:00", 0},
    };
    // Minutes and seconds above 59 are carried over instead of refused. "00:90:00" is 5400 s and
    // becomes 01:30:00, and "01:00:75" is 3600 + 75 = 3675 s and becomes 01:01:15.
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.text);
        WindFixture f(0);
        MeasurementModeT mode = WindBandEntries().front();
        mode.defaultDuration = 600;
        // 227 matches none of the cases, so every SetText below is a real change, the one to the
        // standard 600 s included.
        mode.duration = 227;
        f.frame->ShowMode(&mode);
        f.frame->MaskEdit_Duration->SetText(c.text);
        EXPECT_EQ(WindText(f.frame->MaskEdit_Duration->Text()), WindClock(c.seconds));
        EXPECT_EQ(f.frame->Button_ISO->Enabled(), c.seconds != 600);
        // How many calls one SetText causes is left open. Each must be a duration for this band,
        // and the last must hold the final seconds.
        ASSERT_FALSE(f.window->calls.empty());
        for (const auto& call : f.window->calls) {
            EXPECT_EQ(call.what, "duration");
            EXPECT_EQ(call.band, 0);
        }
        EXPECT_EQ(f.window->calls.back().first, c.seconds);
    }
}

TEST(FrameWindEnergy, StandardButtonPutsTheStandardDurationBack) {
    WindFixture f(2);
    MeasurementModeT mode = WindBandEntries().back();
    mode.defaultDuration = 1800;
    mode.duration = 95;
    f.frame->ShowMode(&mode);
    // With 95 s against a standard of 1800 s the button has to be enabled, otherwise the click
    // would prove nothing.
    ASSERT_TRUE(f.frame->Button_ISO->Enabled());
    f.frame->Button_ISO->Click();
    EXPECT_EQ(WindText(f.frame->MaskEdit_Duration->Text()), "00:30:00");
    EXPECT_FALSE(f.frame->Button_ISO->Enabled());
    // The click yields exactly one call, and the earlier ShowMode added none to it.
    ASSERT_EQ(f.window->calls.size(), 1u);
    EXPECT_EQ(f.window->calls[0].what, "duration");
    EXPECT_EQ(f.window->calls[0].band, 2);
    EXPECT_EQ(f.window->calls[0].first, 1800);
}

TEST(FrameWindEnergy, EnterInTheDurationChecksItAndKeepsTheFocus) {
    WindFixture f(0);
    TMaskEdit& edit = *f.frame->MaskEdit_Duration;
    edit.SetFocus();
    ASSERT_TRUE(edit.Focused());
    int exits = 0;
    // The frame's own exit handler is kept and called from the counting one, so the check of the
    // text still runs.
    const TNotifyEvent exitHandler = edit.OnExit;
    edit.OnExit = [&exits, exitHandler](TObject* s) {
        ++exits;
        exitHandler(s);
    };
    // KeyDown takes the key by reference, so it needs a variable.
    std::uint16_t key = VK_RETURN;
    edit.KeyDown(key, TShiftState());
    EXPECT_TRUE(edit.Focused());
    // Enter runs the exit handler once although the edit is never left, so the user can go on
    // typing.
    EXPECT_EQ(exits, 1);
    // No mode was shown in this test, so this is the duration a new frame starts with, unchanged
    // by the check.
    EXPECT_EQ(WindText(edit.Text()), "00:01:00");
}

TEST(FrameWindEnergy, IntegrationTimeGoesToTheWindowAndStaysWithinItsLimits) {
    WindFixture f(1);
    VAzNumEdit& edit = *f.frame->VrNumEdit_IntegrationTimeConstant;
    // The range is held by the edit itself and is already set on a new frame, before any mode is
    // shown.
    EXPECT_DOUBLE_EQ(edit.MinValue(), 1);
    EXPECT_DOUBLE_EQ(edit.MaxValue(), 30);
    WindTypeInto(&edit, "12");
    ASSERT_FALSE(f.window->calls.empty());
    EXPECT_EQ(f.window->calls.back().what, "time");
    EXPECT_EQ(f.window->calls.back().band, 1);
    EXPECT_DOUBLE_EQ(f.window->calls.back().first, 12);
    EXPECT_DOUBLE_EQ(edit.Value(), 12);
}

TEST(FrameWindEnergy, WithoutAWindTurbineWindowNothingIsHandedOver) {
    // Owned straight by a form that takes no band values.
    auto form = std::make_unique<TForm>(nullptr);
    // The owner is a plain TForm, which does not implement WindPlantBandTarget, so the frame finds
    // nobody to tell.
    auto* frame = new TFrame_Config_WindEnergy(form.get());
    frame->SetParent(form.get());
    frame->VrNumEdit_PlantValue1->SetValue(0.3);
    frame->VrNumEdit_PlantValue2->SetValue(0.4);
    // 0.35 lies between 0.3 and the upper limit 0.4, so the order check accepts it. The checks of
    // limits and duration have to work without a receiver.
    WindTypeInto(frame->VrNumEdit_PlantValue1, "0.35");
    EXPECT_DOUBLE_EQ(frame->VrNumEdit_PlantValue1->Value(), 0.35);
    frame->MaskEdit_Duration->SetText("00:02:00");
    EXPECT_EQ(WindText(frame->MaskEdit_Duration->Text()), "00:02:00");
}

} // namespace
