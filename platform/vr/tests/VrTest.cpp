/*
 * Tests the numeric edit, the string edit, the bitmap button and the run-once guard without a real
 * display or user. Calls named User... act as the person at the keyboard, while the Set... calls
 * act as program code; typing runs OnChange and setting does not. The numeric edit keeps what is
 * typed as it is until Enter or leaving the field commits it, which clamps, rounds and reformats.
 * The run-once tests work in temporary directories and compare who gets the lock, what the loser
 * is told and why a folder is refused.
 */
#include "Vr.h"

#include "Clock.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes the user's number format for one scope, since the edits read and write their text with
// it. The destructor sets English whatever was in force before, so a guard nested in another would
// leave the outer scope with English.
class UserSettingsGuard {
public:
    explicit UserSettingsGuard(const TFormatSettings& fs) { SetUserFormatSettings(fs); }
    ~UserSettingsGuard() { SetUserFormatSettings(TFormatSettings::English()); }
};

// ----------------------------------------------------------- numeric edit

struct NumTextCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    bool german;
    int decimals;
    bool fullPrecision;
    double minValue, maxValue, value;
    const char* text;
    double expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const NumTextCase& c, std::ostream* os) {
    *os << c.name;
}

class NumEditText : public ::testing::TestWithParam<NumTextCase> {};

TEST_P(NumEditText, ShowsRoundedClampedValue) {
    const NumTextCase& c = GetParam();
    // Must stand before the edits: the German rows expect a decimal comma in the text and need it
    // read back the same way.
    UserSettingsGuard guard(c.german ? TFormatSettings::German() : TFormatSettings::English());
    VAzNumEdit edit(nullptr);
    edit.SetDecimals(c.decimals);
    edit.SetFullPrecision(c.fullPrecision);
    edit.SetupValues(c.maxValue, c.value, c.minValue);
    EXPECT_EQ(edit.Text().ToUtf8(), c.text);
    EXPECT_DOUBLE_EQ(edit.Value(), c.expected);
    // The stored text reads back to the same value.
    VAzNumEdit other(nullptr);
    other.SetDecimals(c.decimals);
    other.SetFullPrecision(c.fullPrecision);
    // Starts from 0 (or the minimum, if higher), so for most rows an equal value afterwards can
    // only come from SetText.
    other.SetupValues(c.maxValue, 0, c.minValue);
    other.SetText(edit.Text());
    EXPECT_DOUBLE_EQ(other.Value(), edit.Value());
}

// A value is clamped, rounded to the decimals with halves going away from zero, then written with
// all decimals: -1 becomes 0.1 and "0.100", and -2.5 without decimals becomes "-3". With full
// precision the decimals are a lower bound on the digits shown, so 0.00105 keeps five places
// although three are set.
INSTANTIATE_TEST_SUITE_P(
    Table, NumEditText,
    ::testing::Values(
        NumTextCase{"ThreeDecimals", false, 3, false, 0, 100, 1.23456, "1.235", 1.235},
        NumTextCase{"GermanSeparator", true, 3, false, 0, 100, 1.5, "1,500", 1.5},
        NumTextCase{"HalfAwayFromZero", false, 2, false, 0, 1, 0.125, "0.13", 0.13},
        NumTextCase{"HalfAwayNoDecimals", false, 0, false, -10, 10, 2.5, "3", 3},
        NumTextCase{"NegativeHalfAway", false, 0, false, -10, 10, -2.5, "-3", -3},
        NumTextCase{"ClampedToMax", false, 3, false, 0.1, 999, 5000, "999.000", 999},
        NumTextCase{"ClampedToMin", false, 3, false, 0.1, 999, -1, "0.100", 0.1},
        NumTextCase{"FullPrecision", false, 3, true, 0, 1, 0.00105, "0.00105", 0.00105},
        NumTextCase{"FullPrecisionGerman", true, 2, true, 0, 10, 2.9996, "2,9996", 2.9996},
        // Clamping comes before rounding: a limit off the decimals grid can
        // be rounded past.
        NumTextCase{"LimitOffGrid", false, 3, false, 0, 2.9996, 5, "3.000", 3.0},
        NumTextCase{"LargeValue", false, 0, false, 0, 600000, 600000, "600000", 600000}),
    [](const ::testing::TestParamInfo<NumTextCase>& info) { return info.param.name; });

TEST(NumEdit, SetupValuesTakesMaximumValueMinimum) {
    VAzNumEdit edit(nullptr);
    edit.SetDecimals(3);
    // All three parameters are doubles, so swapped arguments would still compile; three different
    // numbers make a mix-up show.
    edit.SetupValues(999, 10, 0.1);
    EXPECT_DOUBLE_EQ(edit.MaxValue(), 999);
    EXPECT_DOUBLE_EQ(edit.Value(), 10);
    EXPECT_DOUBLE_EQ(edit.MinValue(), 0.1);
}

TEST(NumEdit, LimitsClampTheValueAndBadNumbersAreIgnored) {
    VAzNumEdit edit(nullptr);
    edit.SetupValues(100, 50, 0);
    // Raising the minimum to 60 moves the current 50 up at once, without a new SetValue.
    edit.SetMinValue(60);
    EXPECT_DOUBLE_EQ(edit.Value(), 60);
    edit.SetMaxValue(55); // minimum above maximum: the maximum wins
    EXPECT_DOUBLE_EQ(edit.Value(), 55);
    // None of these three calls may change anything: the value stays 55 and the minimum 60. NaN
    // needs its own handling because every ordered comparison with it is false, so clamping alone
    // would not stop it.
    edit.SetValue(std::numeric_limits<double>::quiet_NaN());
    edit.SetValue(std::numeric_limits<double>::infinity());
    edit.SetMinValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(edit.Value(), 55);
    EXPECT_DOUBLE_EQ(edit.MinValue(), 60);
    edit.SetText("not a number");
    EXPECT_DOUBLE_EQ(edit.Value(), 55);
    EXPECT_EQ(edit.Text(), UnicodeString("55"));
}

TEST(NumEdit, DecimalsAreLimitedAndReRoundTheValue) {
    VAzNumEdit edit(nullptr);
    edit.SetupValues(10, 1.23456, 0);
    EXPECT_DOUBLE_EQ(edit.Value(), 1); // 0 decimals by default
    // Out-of-range counts are pulled to the nearest end of 0 to 15, not refused.
    edit.SetDecimals(40);
    EXPECT_EQ(edit.Decimals(), 15);
    edit.SetDecimals(-1);
    EXPECT_EQ(edit.Decimals(), 0);
}

// Which actions run which handlers.
class NumEditEvents : public ::testing::Test {
protected:
    // Brings the field to value 10, text "10.000" and limits 0.1 to 999. It does not zero the
    // counters, which matters where a test calls it again.
    void SetUp() override {
        edit.SetDecimals(3);
        edit.SetupValues(999, 10, 0.1);
        edit.OnChange = [this](TObject* s) {
            EXPECT_EQ(s, &edit);
            ++change;
        };
        edit.OnEnter = [this](TObject*) { ++enter; };
        edit.OnExit = [this](TObject*) { ++exit; };
        edit.OnKeyUp = [this](TObject*, std::uint16_t& key, TShiftState) {
            ++keyUp;
            lastKey = key;
        };
    }
    // Puts all four counters in one string, so a single comparison also catches a handler that
    // should not have run.
    std::string Counts() const {
        return "change " + std::to_string(change) + " enter " + std::to_string(enter) + " exit " +
               std::to_string(exit) + " keyup " + std::to_string(keyUp);
    }

    VAzNumEdit edit{nullptr};
    int change = 0, enter = 0, exit = 0, keyUp = 0;
    std::uint16_t lastKey = 0;
};

TEST_F(NumEditEvents, ActionsRunTheirHandlersOnly) {
    struct Row {
        const char* action;
        // Gets the fixture's edit right after a fresh SetUp, with no UserEnter before it; a row
        // that needs more steps does them itself.
        std::function<void(VAzNumEdit&)> run;
        const char* counts;
    };
    // OnChange counts one per UserTypes call here, not one per character: "12" gives 1. Typing the
    // text already shown gives 0, as the text ends up the same.
    const Row rows[] = {
        {"SetValue", [](VAzNumEdit& e) { e.SetValue(20); }, "change 0 enter 0 exit 0 keyup 0"},
        {"SetupValues", [](VAzNumEdit& e) { e.SetupValues(500, 30, 1); },
         "change 0 enter 0 exit 0 keyup 0"},
        {"SetText", [](VAzNumEdit& e) { e.SetText("40"); }, "change 0 enter 0 exit 0 keyup 0"},
        {"SetMinValue clamping", [](VAzNumEdit& e) { e.SetMinValue(50); },
         "change 0 enter 0 exit 0 keyup 0"},
        {"SetDecimals", [](VAzNumEdit& e) { e.SetDecimals(1); }, "change 0 enter 0 exit 0 keyup 0"},
        {"UserEnter", [](VAzNumEdit& e) { e.UserEnter(); }, "change 0 enter 1 exit 0 keyup 0"},
        {"UserTypes", [](VAzNumEdit& e) { e.UserTypes("12"); }, "change 1 enter 0 exit 0 keyup 0"},
        {"UserTypes same text", [](VAzNumEdit& e) { e.UserTypes("10.000"); },
         "change 0 enter 0 exit 0 keyup 0"},
        {"UserKey other", [](VAzNumEdit& e) { e.UserKey(VK_LEFT); },
         "change 0 enter 0 exit 0 keyup 1"},
        // Enter commits: "12" becomes "12.000", a change of the text.
        {"UserKey Enter after typing",
         [](VAzNumEdit& e) {
             // Two changes in all: the typing, then the commit that turns "12" into "12.000". The
             // field is not left, so the exit count stays 0.
             e.UserTypes("12");
             e.UserKey(VK_RETURN);
         },
         "change 2 enter 0 exit 0 keyup 1"},
        {"UserExit formatted text", [](VAzNumEdit& e) { e.UserExit(); },
         "change 0 enter 0 exit 1 keyup 0"},
        {"UserExit after typing",
         [](VAzNumEdit& e) {
             // Leaving commits just as Enter does: "7" counts once, its reformatting to "7.000"
             // once more, and OnExit runs once.
             e.UserTypes("7");
             e.UserExit();
         },
         "change 2 enter 0 exit 1 keyup 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // The rows share one edit and some alter its limits or decimals, so each starts from the
        // set-up state again. The counters are zeroed after this call, because the handlers from
        // the previous round are still attached while it runs.
        SetUp();
        change = enter = exit = keyUp = 0;
        row.run(edit);
        EXPECT_EQ(Counts(), row.counts);
    }
}

TEST_F(NumEditEvents, DisabledFieldTakesNoInput) {
    // While disabled, even a key press is not passed on to OnKeyUp, and the value stays at the 10
    // from SetUp.
    edit.SetEnabled(false);
    edit.UserEnter();
    edit.UserTypes("5");
    edit.UserKey(VK_RETURN);
    EXPECT_EQ(Counts(), "change 0 enter 0 exit 0 keyup 0");
    EXPECT_DOUBLE_EQ(edit.Value(), 10);
}

TEST_F(NumEditEvents, EscapeRestoresTheValueOnEntry) {
    edit.UserEnter();
    edit.UserTypes("50");
    // Value follows the typing before any commit, and Changed with it.
    EXPECT_DOUBLE_EQ(edit.Value(), 50);
    EXPECT_TRUE(edit.Changed());
    edit.UserKey(VK_ESCAPE);
    // Escape is handled by the field and still reaches OnKeyUp.
    EXPECT_EQ(lastKey, VK_ESCAPE);
    EXPECT_EQ(edit.Text(), UnicodeString("10.000"));
    EXPECT_DOUBLE_EQ(edit.Value(), 10);
    EXPECT_FALSE(edit.Changed());
    // Leaving afterwards commits the restored text, so the abandoned 50 must not come back.
    edit.UserExit();
    EXPECT_DOUBLE_EQ(edit.Value(), 10);
}

TEST_F(NumEditEvents, CommitClampsAndRejectsText) {
    edit.UserEnter();
    edit.UserTypes("5000");
    EXPECT_DOUBLE_EQ(edit.Value(), 5000); // unclamped while typing
    edit.UserExit();
    EXPECT_DOUBLE_EQ(edit.Value(), 999);
    EXPECT_EQ(edit.Text(), UnicodeString("999.000"));

    // Letters are not typed; a lone sign is no number: the last committed
    // value comes back.
    edit.UserEnter();
    // The letters are filtered out, which leaves only the sign.
    edit.UserTypes("x-y");
    EXPECT_EQ(edit.Text(), UnicodeString("-"));
    edit.UserKey(VK_RETURN);
    EXPECT_DOUBLE_EQ(edit.Value(), 999);
    EXPECT_EQ(edit.Text(), UnicodeString("999.000"));
}

TEST_F(NumEditEvents, ChangedComparesWithTheValueOnEntry) {
    // Before any entry the comparison is with the value at creation (0), so
    // a settings reader's value counts as a change for the exit handler.
    EXPECT_TRUE(edit.Changed());
    edit.UserEnter();
    // The typed "10" differs from "10.000" as text but equals it as a number, and Changed goes by
    // the value.
    edit.UserTypes("10");
    edit.UserExit();
    EXPECT_FALSE(edit.Changed());
    edit.UserEnter();
    edit.UserTypes("11");
    edit.UserExit();
    EXPECT_TRUE(edit.Changed());
    // A settings reader sets the value and runs the exit handler itself.
    edit.UserEnter();
    // The reference is taken on entry and stays put when code sets the value: 12 is compared with
    // the 11 found on entering.
    edit.SetValue(12);
    EXPECT_TRUE(edit.Changed());
}

TEST(NumEdit, TypedSeparatorBecomesTheUsersOne) {
    UserSettingsGuard guard(TFormatSettings::German());
    VAzNumEdit edit(nullptr);
    edit.SetDecimals(2);
    edit.SetupValues(100, 0, 0);
    // The point is replaced as it is typed, so the comma shows before the commit; leaving then
    // fills up the second decimal.
    edit.UserTypes("1.5");
    EXPECT_EQ(edit.Text(), UnicodeString("1,5"));
    edit.UserExit();
    EXPECT_EQ(edit.Text(), UnicodeString("1,50"));
    EXPECT_DOUBLE_EQ(edit.Value(), 1.5);
    // Typing replaces the old "1,50" as a whole, and the rest runs key by key: "1", "12", back to
    // "1", then "13".
    edit.UserTypes("12\b3"); // backspace removes the 2
    EXPECT_DOUBLE_EQ(edit.Value(), 13);
}

TEST(NumEdit, FocusMovesThroughTheFormAndCommitsTheFieldLeft) {
    ScopedManualClock clock;
    auto form = std::make_unique<TForm>(nullptr);
    auto* a = new VAzNumEdit(form.get());
    auto* b = new VAzNumEdit(form.get());
    a->SetParent(form.get());
    b->SetParent(form.get());
    a->SetupValues(10, 1, 0);
    b->SetupValues(10, 2, 0);
    std::string log;
    // Reads the text inside the handler to show that the commit is already done when OnExit runs:
    // the typed 25 appears as 10, the maximum.
    a->OnExit = [&](TObject*) { log += "a exit " + a->Text().ToUtf8() + ";"; };
    b->OnEnter = [&](TObject*) { log += "b enter;"; };
    a->UserEnter();
    EXPECT_EQ(form->ActiveControl(), a);
    a->UserTypes("25");
    // Nobody calls UserExit on the first field. Entering the second one makes the form leave the
    // first, whose exit handler must run before the second's enter handler.
    b->UserEnter();
    EXPECT_EQ(log, "a exit 10;b enter;");
    EXPECT_EQ(form->ActiveControl(), b);
    b->UserExit();
    EXPECT_EQ(form->ActiveControl(), nullptr);
}

// The whole text selected, then gone with any change of the text: by code,
// by typing, or by a commit that reformats it.
TEST(NumEdit, SelectAllSelectsTheWholeTextUntilItChanges) {
    UserSettingsGuard guard(TFormatSettings::German());
    VAzNumEdit edit(nullptr);
    edit.SetDecimals(2);
    edit.SetupValues(100, 12.5, 0);
    EXPECT_EQ(edit.SelLength(), 0);
    edit.SelectAll();
    EXPECT_EQ(edit.SelStart(), 0);
    // "12,50" has five characters, the separator included.
    EXPECT_EQ(edit.SelLength(), 5);
    EXPECT_EQ(edit.SelText(), UnicodeString("12,50"));
    // The same value again leaves the text and so the selection.
    edit.SetValue(12.5);
    EXPECT_EQ(edit.SelText(), UnicodeString("12,50"));
    edit.SetValue(7);
    EXPECT_EQ(edit.SelLength(), 0);
    EXPECT_EQ(edit.SelText(), UnicodeString());

    edit.SelectAll();
    edit.UserEnter();
    edit.UserTypes("3");
    EXPECT_EQ(edit.Text(), UnicodeString("3"));
    EXPECT_EQ(edit.SelLength(), 0);
    edit.SelectAll();
    EXPECT_EQ(edit.SelText(), UnicodeString("3"));
    // The commit rewrites "3" as "3,00", and that change of text drops the selection.
    edit.UserExit();
    EXPECT_EQ(edit.Text(), UnicodeString("3,00"));
    EXPECT_EQ(edit.SelLength(), 0);
}

// ------------------------------------------------------------ string edit

// The characters a file name or path can hold here: every one of the code
// page from 32 to 254, the folder separator "/" too.
TEST(StrEdit, ValidCharactersByDefault) {
    // The range applies to positions in the code page, not to Unicode values: the euro sign is
    // U+20AC and still passes. U+00FE is 254, the last one allowed, U+00FF is 255 and fails, and
    // U+4E2D is not in the page at all.
    VrStrEdit edit(nullptr);
    struct {
        char16_t c;
        bool valid;
    } const rows[] = {{u'a', true},      {u' ', true},       {u'*', true},      {u'/', true},
                      {u'?', true},      {u'\\', true},      {u'\x1f', false},  {u'\u20ac', true},
                      {u'\u00fe', true}, {u'\u00ff', false}, {u'\u4e2d', false}};
    for (const auto& row : rows)
        EXPECT_EQ(edit.IsValidChar(row.c), row.valid) << static_cast<int>(row.c);
}

TEST(StrEdit, TypingFiltersAndOnlyUserInputRunsOnChange) {
    VrStrEdit edit(nullptr);
    int changes = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    edit.SetText("start");
    EXPECT_EQ(changes, 0);
    // Typing goes in at the caret, so the caret is put behind the five characters of "start".
    edit.SetSelStart(5);
    // A control character and one outside the code page are dropped.
    const std::u16string typed = std::u16string(u"_a\x01") + u"b/c\u4e2dd";
    // Six of the eight characters pass, and this edit runs OnChange once for each of them, hence
    // 6. The literal is split after \x01 because a hex escape would otherwise take the following
    // "b" as another digit.
    edit.UserTypes(UnicodeString(typed));
    EXPECT_EQ(edit.Text(), UnicodeString("start_ab/cd"));
    EXPECT_EQ(changes, 6);
    EXPECT_TRUE(edit.Modified);

    // The text has 11 characters, so only the "x" still fits; "y" and "z" are dropped.
    edit.MaxLength = 12;
    edit.UserTypes("xyz");
    EXPECT_EQ(edit.Text(), UnicodeString("start_ab/cdx"));

    // The new set replaces the default one, so the letters typed next are dropped.
    edit.SetValidChars("0123456789@.");
    edit.SetText("");
    edit.UserTypes("a1@b.2");
    EXPECT_EQ(edit.Text(), UnicodeString("1@.2"));
}

TEST(StrEdit, EnterPutsALineBreakThatKeyUpHandlersRemove) {
    VrStrEdit edit(nullptr);
    int ok = 0;
    edit.OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) {
        if (key != VK_RETURN)
            return;
        // What the dialogs do: drop the two characters before the caret.
        UnicodeString t = edit.Text();
        // The caret counts from 0 and string positions from 1. After "name" and the line break the
        // caret is 6, so the break sits at positions 5 and 6 and starts at caret - 1. The break
        // must therefore be in the text before OnKeyUp runs.
        const int caret = edit.SelStart();
        EXPECT_EQ(t.SubString(caret - 1, 2), UnicodeString("\r\n"));
        t.Delete(caret - 1, 2);
        edit.SetText(t);
        ++ok;
    };
    edit.UserTypes("name");
    edit.UserKey(VK_RETURN);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(edit.Text(), UnicodeString("name"));
}

// ---------------------------------------------------------- bitmap button

TEST(BitmapButton, ClickRunsOnlyWhileEnabledAndPaints) {
    VAzBitmapButton button(nullptr);
    int clicks = 0;
    button.OnClick = [&](TObject*) { ++clicks; };
    button.Click();
    button.SetEnabled(false);
    button.Click();
    EXPECT_EQ(clicks, 1);

    // Two images of 16 by 16 side by side in one bitmap, which is what NumGlyphs = 2 stands for.
    button.Glyph.SetSize(32, 16);
    button.NumGlyphs = 2;
    TBitmap target;
    target.SetSize(button.Width(), button.Height());
    button.Paint(target.Canvas());
    // 23 is the width of a button that was never given bounds.
    EXPECT_EQ(target.Width(), 23);
}

// ---------------------------------------------------------- run-once guard

class RunOnce : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time from meeting each
        // other's locks.
        dir = std::filesystem::temp_directory_path() /
              ("vr_runonce_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Each call builds a separate guard on the same directory and class text, so two guards
    // compete only if their identifiers match.
    std::unique_ptr<TVrRunOnce> Guard(const char* id = "Korvel") {
        auto g = std::make_unique<TVrRunOnce>(nullptr);
        g->Identifier = id;
        g->ClassText = "TForm_Korvel_RT";
        g->LockDirectory = UnicodeString(dir.string().c_str());
        return g;
    }
    std::filesystem::path dir;
};

TEST_F(RunOnce, SecondInstanceLearnsTheFirstsWindow) {
    auto first = Guard();
    int exists = 0;
    first->OnExists = [&](TObject*, HWND) { ++exists; };
    // The number is the window handle the guard leaves for later instances to find.
    EXPECT_TRUE(first->Check(1234));
    EXPECT_TRUE(first->Holding());

    auto second = Guard();
    HWND seen = 0;
    second->OnExists = [&](TObject* sender, HWND existing) {
        EXPECT_EQ(sender, second.get());
        seen = existing;
    };
    EXPECT_FALSE(second->Check(99));
    // The second guard receives the handle the first one stored, not the 99 it passed itself.
    EXPECT_EQ(seen, 1234u);
    EXPECT_FALSE(second->Holding());

    // Another identification is another guard.
    EXPECT_TRUE(Guard("Other")->Check(5));

    // Destroying the holder frees the lock, and the same second guard can then take it with a new
    // Check. The first guard's own OnExists never ran.
    first.reset();
    EXPECT_TRUE(second->Check(99));
    EXPECT_EQ(exists, 0);
}

TEST_F(RunOnce, NamesAreSafeFileNamesAndMissingDirectoryFails) {
    auto g = Guard("a/../b");
    const UnicodeString name = g->LockFileName();
    EXPECT_EQ(ExtractFileDir(name), UnicodeString(dir.string().c_str()));
    // Each "/" becomes "_", so the ".." no longer climbs out of the lock directory; the class text
    // follows after another "_".
    EXPECT_EQ(ExtractFileName(name), UnicodeString("a_.._b_TForm_Korvel_RT.lock"));

    g->LockDirectory = UnicodeString((dir / "missing").string().c_str());
    bool called = false;
    g->OnExists = [&](TObject*, HWND) { called = true; };
    // False alone does not mean that another instance is running. Only OnExists says so, and it
    // must stay silent when the lock can't be created.
    EXPECT_FALSE(g->Check(1));
    EXPECT_FALSE(called);
}

TEST(RunOnceDefault, LivesInTheRuntimeDirectoryElseAPrivateFolderBelowHome) {
    TempDirT runtime("vr_runtime");
    TempDirT home("vr_home");
    ScopedEnvT homeEnv("HOME", home.path().c_str());
    {
        // Holds only within this block, so the second half below starts without a runtime
        // directory.
        ScopedEnvT env("XDG_RUNTIME_DIR", runtime.path().c_str());
        TVrRunOnce guard(nullptr);
        guard.Identifier = "VrTestGuard";
        EXPECT_EQ(ExtractFileDir(guard.LockFileName()), runtime.upath());
        EXPECT_TRUE(guard.Check(7));
        // Without a class text the file name is just the identifier and the extension.
        EXPECT_TRUE(std::filesystem::exists(runtime.path() + "/VrTestGuard.lock"));
    }
    ScopedEnvT env("XDG_RUNTIME_DIR", nullptr);
    TVrRunOnce guard(nullptr);
    guard.Identifier = "VrTestGuard";
    const std::string dir = home.file(".px-runtime");
    EXPECT_EQ(ExtractFileDir(guard.LockFileName()), UnicodeString(dir.c_str()));
    EXPECT_TRUE(guard.Check(8));
    EXPECT_EQ(guard.Failure, "");
    const auto perms = std::filesystem::status(dir).permissions();
    // The folder is not created by the test, so its mode 0700 comes from the guard. The mask
    // compares the nine access bits and leaves out set-id and sticky bits.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST(RunOnceDefault, AFolderSomeoneElseCouldOwnIsRefusedAndSaysWhy) {
    // What another local user could leave where the lock would go: a folder
    // open to others, one of another user, a link.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        // A part of the guard's Failure text. It ties each refusal to its own cause, so a folder
        // refused for a different reason fails the test.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"open to everyone",
         [](const std::string& d) {
             std::filesystem::create_directory(d);
             // The mode given at creation is reduced by the umask, so it is set explicitly to be
             // exact.
             chmod(d.c_str(), 0777);
         },
         "others have access"},
        {"owned by another user",
         [](const std::string& d) {
             std::filesystem::create_directory(d);
             chmod(d.c_str(), 0700);
             // Giving a folder to another user takes root rights, so this case needs them. The
             // group -1 leaves the group as it is.
             ASSERT_EQ(chown(d.c_str(), getuid() + 4711, static_cast<gid_t>(-1)), 0);
         },
         "belongs to user"},
        {"a link",
         [](const std::string& d) { std::filesystem::create_directory_symlink("/tmp", d); },
         "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirT home("vr_home");
        ScopedEnvT homeEnv("HOME", home.path().c_str());
        ScopedEnvT env("XDG_RUNTIME_DIR", nullptr);
        // The folder has to be in place before Check, which would otherwise find none and make its
        // own.
        c.make(home.file(".px-runtime"));
        TVrRunOnce guard(nullptr);
        guard.Identifier = "VrTestGuard";
        bool exists = false;
        guard.OnExists = [&](TObject*, HWND) { exists = true; };
        EXPECT_FALSE(guard.Check(9));
        // A refusal must not look like a running instance, so OnExists stays silent and the reason
        // goes to Failure.
        EXPECT_FALSE(exists);
        EXPECT_FALSE(guard.Holding());
        EXPECT_NE(guard.Failure.ToUtf8().find(c.reason), std::string::npos)
            << guard.Failure.ToUtf8();
        // The lookup follows links, so in the link case this checks that no lock was written into
        // the link's target.
        EXPECT_FALSE(std::filesystem::exists(home.file(".px-runtime/VrTestGuard.lock")));
    }
}

} // namespace
