// The reporter base: the switches that decide whether a reporter acts, the
// replay on a global start, the base settings lines and the notification to
// the owner window.
#include "OutputGeneric.h"

#include "Classes.h"
#include "Controls.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "OutputTestSupport.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A concrete kind that records what reaches the virtual operations.
class TestReporter : public OutputGenericT {
public:
    // Kind and Name are set in the body because the base constructor takes just the owner. Both
    // must be in place before the identifier, full name or settings lines are built.
    explicit TestReporter(TForm* owner = nullptr, int kind = OutputKind::Light)
        : OutputGenericT(owner) {
        Kind = kind;
        Name = "Anzeige";
    }
    int Activate() override {
        // Counted before the failure switch, so refused activations show up as well.
        ++activations;
        if (failActivate)
            return -130;
        return OutputGenericT::Activate();
    }
    int OutputValue(UnicodeString& text) override {
        // Recorded before the base decides, so the list also holds values it refuses.
        values.push_back(text);
        return OutputGenericT::OutputValue(text);
    }
    int OutputState(int state) override {
        states.push_back(state);
        return OutputGenericT::OutputState(state);
    }

    int activations = 0;
    bool failActivate = false;
    std::vector<UnicodeString> values;
    std::vector<int> states;
};

// Initialised, in use and globally on: the state in which a reporter acts.
void MakeRunning(TestReporter& r) {
    r.Init();
    r.SetInUse(true);
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_EQ(r.Activate(), 0);
    r.GlobalActivate();
    ASSERT_TRUE(r.IsRunning());
}

TEST(OutputGenericTest, ActivationNeedsInitThenUse) {
    TestReporter r;
    EXPECT_EQ(r.GetInitStatus(), -105);
    EXPECT_EQ(r.Deactivate(), -105);
    // The missing Init is reported first (-111), and the missing use (-112) only after Init.
    EXPECT_EQ(r.Activate(), -111);
    r.Init();
    EXPECT_EQ(r.Activate(), -112);
    EXPECT_FALSE(r.IsActive());
    r.SetInUse(true);
    EXPECT_EQ(r.Activate(), 0);
    EXPECT_TRUE(r.IsActive());
    EXPECT_FALSE(r.IsRunning()); // not globally on yet
}

TEST(OutputGenericTest, StatesAndValuesOnlyWhileRunning) {
    TestReporter r;
    UnicodeString text("12,5 mm/s");
    EXPECT_EQ(r.OutputState(2), -105);
    EXPECT_EQ(r.OutputValue(text), -105);
    EXPECT_EQ(r.GetLastState(), -1);

    MakeRunning(r);
    EXPECT_EQ(r.OutputState(2), 0);
    // A repeated state gives 1 rather than 0, which tells the caller that nothing changed.
    EXPECT_EQ(r.OutputState(2), 1);
    EXPECT_EQ(r.OutputState(3), -100);
    EXPECT_EQ(r.OutputState(-1), -100);
    // The refused 3 and -1 did not overwrite the last valid state. Valid ones are 0 to 2, and -1
    // stands for none yet.
    EXPECT_EQ(r.GetLastState(), 2);
    UnicodeString micro("5 µm");
    EXPECT_EQ(r.OutputValue(micro), 0);
    EXPECT_EQ(r.GetValueText(), AnsiString(UnicodeString("5 µm")));

    // Deactivate forgets state and value; after Activate state 2 is new again.
    EXPECT_EQ(r.Deactivate(), 0);
    EXPECT_EQ(r.GetLastState(), -1);
    EXPECT_TRUE(r.GetValueText().IsEmpty());
    EXPECT_EQ(r.OutputState(2), -105);
    // Without the forgotten state, the following call would return 1 and the alarm would not be
    // shown again.
    ASSERT_EQ(r.Activate(), 0);
    EXPECT_EQ(r.OutputState(2), 0);
}

TEST(OutputGenericTest, GlobalStopKeepsActiveFlagAndStartReplays) {
    struct Case {
        bool values, states;
        std::vector<UnicodeString> expectValues;
        std::vector<int> expectStates;
    } cases[] = {
        {false, false, {}, {}},
        {true, false, {"--"}, {}},
        {false, true, {}, {-1}},
        {true, true, {"--"}, {-1}},
    };
    for (const Case& c : cases) {
        TestReporter r;
        MakeRunning(r);
        // The first two flags choose what a global start replays: the placeholder text, the state
        // -1, both or neither.
        r.SetAppCapabilities(c.values, c.states, false);
        r.OutputState(1);
        // Drops the calls made during preparation, so the lists hold just the replay.
        r.values.clear();
        r.states.clear();
        // MakeRunning has already activated the reporter, so the count is compared with its
        // earlier value instead of zero.
        const int activationsBefore = r.activations;

        EXPECT_EQ(r.GlobalDeactivate(), 0);
        EXPECT_FALSE(r.IsRunning());
        // Unlike Deactivate, a global stop leaves the active flag set. It is what tells the next
        // global start to activate this reporter again.
        EXPECT_TRUE(r.IsActive());
        EXPECT_EQ(r.GetLastState(), -1);

        // Returns 0 even though the replayed state -1 lies outside the range OutputState accepts.
        EXPECT_EQ(r.GlobalActivate(), 0);
        EXPECT_TRUE(r.IsRunning());
        EXPECT_EQ(r.activations, activationsBefore + 1);
        EXPECT_EQ(r.values, c.expectValues) << c.values << c.states;
        EXPECT_EQ(r.states, c.expectStates) << c.values << c.states;
        // The placeholder is set in all four cases, also where no value was replayed.
        EXPECT_EQ(r.GetValueText(), AnsiString("--"));
    }
}

TEST(OutputGenericTest, GlobalStartOfInactiveOrFailingReporter) {
    TestReporter idle;
    idle.Init();
    idle.SetAppCapabilities(true, true, false);
    // The global switch is recorded although the reporter is inactive, but it neither activates it
    // nor replays anything.
    EXPECT_EQ(idle.GlobalActivate(), 0);
    EXPECT_TRUE(idle.IsGloballyOn());
    EXPECT_EQ(idle.activations, 0);
    EXPECT_TRUE(idle.values.empty());

    TestReporter failing;
    MakeRunning(failing);
    failing.SetAppCapabilities(true, true, false);
    failing.GlobalDeactivate();
    failing.failActivate = true;
    // The error code is passed on and the replay is skipped, so a reporter that failed to start
    // receives no output.
    EXPECT_EQ(failing.GlobalActivate(), -130);
    EXPECT_TRUE(failing.values.empty());
    EXPECT_TRUE(failing.states.empty());
}

TEST(OutputGenericTest, NamesAndIdentifier) {
    TestReporter r;
    EXPECT_EQ(r.SetEnumIndex(-1), -100);
    EXPECT_EQ(r.SetEnumIndex(1), 0);
    // The full name joins the name and the index, so it is built after SetEnumIndex. The
    // identifier joins kind and index: 2 and 1 give 2_1.
    r.CreateFullName();
    EXPECT_EQ(r.GetID(), UnicodeString("2_1"));
    EXPECT_EQ(r.GetFullName(), UnicodeString("Anzeige 1"));
    EXPECT_EQ(r.GetType(), 2);
    EXPECT_EQ(r.GetEnumIndex(), 1);
    EXPECT_EQ(r.ShowSettings(), -105);
    EXPECT_EQ(r.OutputFiles(nullptr), -105);
}

TEST(OutputGenericTest, DefaultNamesAreTranslated) {
    UseLanguage("en");
    TestReporter english;
    UseLanguage("de");
    // Both names are compared after the language has changed to German. The first one stays
    // English, so the name is translated once, at construction.
    TestReporter german;
    EXPECT_EQ(english.GetTypeName(), UnicodeString("Standard reporter"));
    EXPECT_EQ(german.GetTypeName(), UnicodeString("Standardmelder"));

    OutputSetLanguage("");
    EXPECT_EQ(GetCurrentLanguage(), UnicodeString("de"));
    OutputSetLanguage("en");
    EXPECT_EQ(GetCurrentLanguage(), UnicodeString("en"));
    // The language is shared by the whole process and would carry over into later tests.
    UseLanguage("de");
}

TEST(OutputGenericTest, SettingsLinesRoundTrip) {
    TestReporter r(nullptr, OutputKind::FS20);
    MakeRunning(r);
    TStringList lines;
    r.GetConfiguration(&lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], UnicodeString("Type=3"));
    EXPECT_EQ(lines[1], UnicodeString("Active=1"));

    // Not initialised, so Activate would refuse. Reading the settings sets the active flag all the
    // same.
    TestReporter back;
    ConfigIOT reader(&lines);
    back.SetConfiguration(reader, 1);
    EXPECT_TRUE(back.IsActive());
    TStringList none;
    ConfigIOT empty(&none);
    back.SetConfiguration(empty, 1);
    // A missing Active line means off and does not keep the earlier value.
    EXPECT_FALSE(back.IsActive());
}

TEST(OutputGenericTest, OnOffNotificationReachesOwnerWindow) {
    RecordingForm owner;
    TestReporter r(&owner);
    EXPECT_EQ(r.SendOnOffNotification(), 0);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].first, 3u);
    // The message carries the reporter's address, by which the owner can tell its reporters apart.
    EXPECT_EQ(owner.received[0].second, reinterpret_cast<LPARAM>(&r));

    TestReporter orphan;
    // Without an owner there is no window to notify, and that counts as success.
    EXPECT_EQ(orphan.SendOnOffNotification(), 0);
}

} // namespace
