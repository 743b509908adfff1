// The sensor and group properties dialogs: what OK accepts and writes, when
// the calibration date is set, the calibration state, the own quantity, the
// number fields and the group statistics.
#include "SensorManagerFixture.h"

#include "Clock.h"
#include "DateUtils.h"
#include "Menus.h"
#include "Quantity.h"
#include "sensordialogs.h"

namespace {

// A date in days, the same unit Now() is compared in. With the 12 month interval from SetUp it
// fell due in 2010, so a sensor carrying it shows "Kalibrieren !!!" until a newer date is set.
constexpr double OldCalibration = 40000.0; // 2009: long due

// Each test starts with group "G" holding "Other X" and "Mine 1", and opens the dialogs by
// selecting a tree node and clicking the menu item, as a user would. "Other X" is there to provoke
// name conflicts; "Mine 1" is the sensor being edited.
class SensorDialogTest : public SensorManagerFixture {
protected:
    // The base SetUp has to run first: it creates the manager and replaces SManagerHost as a
    // whole, which would drop a handler installed earlier.
    void SetUp() override {
        SensorManagerFixture::SetUp();
        // Records messages sent to the instruments of a single input, and checks that the input is
        // passed both as the argument and as the target.
        SManagerHost.SendToInstrumentsOfInput = [this](int code, void* arg, VAZInput* input) {
            sentToInstruments.push_back({code, input});
            EXPECT_EQ(arg, input);
            return 0;
        };
        // These pointers are kept while tests add more sensors and groups, so the manager's lists
        // must not move their elements when they grow.
        group = &AddGroup("G");
        other = &AddSensor(*group, "Other", "X");
        sensor = &AddSensor(*group, "Mine", "1");
        sensor->SetLastCalTime(OldCalibration);
        sensor->SetCalInterval(12);
        // AddGroup and AddSensor change only the data. The tree has to be filled afterwards,
        // because OpenSensor and OpenGroup select the nodes created here.
        manager->FillSensorTree();
    }

    // Click returns while the dialog is still open, so the test can go on to fill in its fields.
    // The result is null if no dialog opened or if it is of another type.
    TForm_SensorProps* OpenSensor(Sensor& s) {
        manager->TreeView_Sens->SetSelected(NodeOf(s));
        manager->MenuItem_PropsSensor->Click();
        return dynamic_cast<TForm_SensorProps*>(manager->OpenDialog);
    }
    TForm_SensorGroupProps* OpenGroup(SensorGroup& g) {
        manager->TreeView_Sens->SetSelected(g.Node);
        manager->MenuItem_PropsGroup->Click();
        return dynamic_cast<TForm_SensorGroupProps*>(manager->OpenDialog);
    }
    // The dialog is gone and the manager usable again.
    bool Closed() {
        // Queued messages are handled before the check, so a close that is completed by a message
        // counts as done. A call therefore also moves the application on, even where the expected
        // answer is false.
        ProcessMessages();
        return manager->OpenDialog == nullptr && manager->Enabled();
    }

    // Tests compare a stored date with a later call of Now(), which needs the time to stand still
    // in between. As a member the clock is in place before SetUp and outlasts TearDown.
    ScopedManualClock clock;
    SensorGroup* group = nullptr;
    Sensor* other = nullptr;
    Sensor* sensor = nullptr;
    struct Sent {
        int code;
        VAZInput* input;
    };
    std::vector<Sent> sentToInstruments;
};

// Blanks around type and serial are dropped before the checks: "Other" with " X " becomes "Other
// X" and collides with the second sensor, while " X2 " gives the free name "Other X2". A type of
// blanks only counts as empty, whereas an empty serial is allowed and leaves no trailing blank in
// "Neu".
TEST_F(SensorDialogTest, OkChecksTypeAndNameBeforeWriting) {
    struct Case {
        const char* type;
        const char* serial;
        const char* message; // empty: accepted
        const char* name;    // the sensor's name afterwards
    } cases[] = {
        {"  Neu  ", "", "", "Neu"},
        {"   ", "1", "Bitte tragen Sie einen Typ für den Sensor ein.", "Mine 1"},
        {"Other", " X ",
         "Es ist bereits ein Sensor mit der Bezeichnung >>Other X<< vorhanden. Ändern Sie bitte "
         "den Typ oder die Seriennummer.",
         "Mine 1"},
        // Its own name is no conflict.
        {"Mine", "1", "", "Mine 1"},
        {"Other", " X2 ", "", "Other X2"},
    };
    for (const Case& c : cases) {
        // One sensor serves all cases and an accepted case renames it, so it gets its starting
        // name back each time.
        sensor->SetType("Mine");
        sensor->SetSerial("1");
        // Clears the questions asked so far; otherwise the message of a refused case would fail
        // the check for no questions in the next accepted one.
        DialogService().Reset();
        const int sendsBefore = sensorListSends;
        TForm_SensorProps* dialog = OpenSensor(*sensor);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Edit_Type->Text(), "Mine");
        dialog->Edit_Type->SetText(c.type);
        dialog->Edit_Serial->SetText(c.serial);
        dialog->Button_OK->Click();
        EXPECT_EQ(sensor->GetDescription(), UnicodeString(c.name)) << c.type;
        if (*c.message) {
            EXPECT_EQ(LastQuestion(), c.message);
            EXPECT_EQ(sensorListSends, sendsBefore) << c.type;
            // A refused OK leaves the dialog open and sends nothing. It must then be cancelled, or
            // it would still be open when the next case starts.
            EXPECT_FALSE(Closed()) << c.type;
            dialog->Button_Esc->Click();
        } else {
            EXPECT_TRUE(DialogService().Asked().empty()) << c.type;
            EXPECT_EQ(sensorListSends, sendsBefore + 1) << c.type;
            // The tree shows the new name.
            EXPECT_EQ(NodeOf(*sensor)->Text(), UnicodeString(c.name));
        }
        EXPECT_TRUE(Closed()) << c.type;
    }
    EXPECT_EQ(sensor->GetSerial(), "X2");
}

// What counts is an accepted entry, not a changed value: typing 1 over 1 sets the date, while
// 20000 is out of range, goes back to 1 and leaves the date alone. Entering and leaving the field
// without typing does nothing either.
TEST_F(SensorDialogTest, CalibrationDateIsSetOnOkAfterAnEditedSensitivityOnly) {
    enum class Edit { None, FocusOnly, SameValue, NewValue, OutOfRange };
    struct Case {
        const char* what;
        Edit edit;
        bool ok; // else "Abbrechen"
        bool dated;
        double sensitivity;
    } cases[] = {
        {"untouched", Edit::None, true, false, 1.0},
        {"focus alone", Edit::FocusOnly, true, false, 1.0},
        {"same value typed", Edit::SameValue, true, true, 1.0},
        {"new value", Edit::NewValue, true, true, 2.5},
        {"new value cancelled", Edit::NewValue, false, false, 1.0},
        {"out of range put back", Edit::OutOfRange, true, false, 1.0},
    };
    for (const Case& c : cases) {
        // Date and sensitivity are restored because the accepted cases before have written both to
        // the sensor.
        sensor->SetLastCalTime(OldCalibration);
        sensor->SetSensitivity(1.0, false);
        TForm_SensorProps* dialog = OpenSensor(*sensor);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Label_CalState->Caption(), "Kalibrieren !!!");
        VrNumEdit* field = dialog->VrNumEdit_Sensitivity;
        if (c.edit != Edit::None) {
            field->UserEnter();
            if (c.edit == Edit::SameValue)
                field->UserTypes("1");
            else if (c.edit == Edit::NewValue)
                field->UserTypes("2.5");
            else if (c.edit == Edit::OutOfRange)
                field->UserTypes("20000");
            field->UserExit();
        }
        // An accepted edit shows the coming date and state; the sensor takes
        // it with OK only.
        const bool edited = c.edit == Edit::SameValue || c.edit == Edit::NewValue;
        EXPECT_EQ(dialog->Label_CalState->Caption(), edited ? "OK" : "Kalibrieren !!!") << c.what;
        // Checked while the dialog is still open: the label may already say "OK", but the sensor
        // must keep its old date until the button is clicked.
        EXPECT_DOUBLE_EQ(sensor->GetLastCalTime(), OldCalibration) << c.what;
        if (c.ok)
            dialog->Button_OK->Click();
        else
            dialog->Button_Esc->Click();
        EXPECT_TRUE(Closed()) << c.what;
        // Cancelling after a new value must leave the old date, although the dialog had already
        // shown the coming one.
        EXPECT_DOUBLE_EQ(sensor->GetLastCalTime(),
                         c.dated ? static_cast<double>(Now()) : OldCalibration)
            << c.what;
        EXPECT_DOUBLE_EQ(sensor->GetSensitivity(), c.sensitivity) << c.what;
    }
}

// The due date is the last calibration plus the interval in months. 13 months ago with 12 months
// is a month overdue; one month ago leaves eleven months and is OK. A date of zero or below means
// never calibrated and is due at once. A sensor due at this very moment is still Soon, not Due.
TEST_F(SensorDialogTest, CalibrationStateByDueDate) {
    const double now = static_cast<double>(Now());
    struct Case {
        const char* what;
        double lastCal;
        int interval;
        CalStateT state;
    } cases[] = {
        {"never", 0.0, 12, CalStateT::Due},
        {"negative", -5.0, 12, CalStateT::Due},
        {"13 months ago", AddMonths(now, -13), 12, CalStateT::Due},
        // About 20 days remain, fewer than 36.
        {"11 months 10 days ago", AddMonths(now, -11) - 10, 12, CalStateT::Soon},
        {"a month ago", AddMonths(now, -1), 12, CalStateT::OK},
        {"due right now", AddMonths(now, -1), 1, CalStateT::Soon},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationState(c.lastCal, c.interval, now), c.state) << c.what;

    // The dialog's colours for "soon".
    sensor->SetLastCalTime(AddMonths(now, -11) - 10);
    // The interval is the 12 months from SetUp, so this is the same date as in the "11 months 10
    // days ago" case and must lead to the same state.
    TForm_SensorProps* dialog = OpenSensor(*sensor);
    EXPECT_EQ(dialog->Label_CalState->Caption(), "Bald kalibrieren.");
    EXPECT_EQ(dialog->Label_CalState->Color(), clYellow);
    EXPECT_EQ(dialog->Label_CalState->Font().Color, clBlack);
    // Called directly with 0, the value for an unknown date: the text becomes "<unbekannt>" and
    // the state turns from yellow to red.
    dialog->ShowCalibrationDate(0.0);
    EXPECT_EQ(dialog->Label_LastCalTime->Caption(), "<unbekannt>");
    EXPECT_EQ(dialog->Label_CalState->Color(), clRed);
    dialog->Button_Esc->Click();
}

// A day missing in the target month is clipped to its last day: 31 January plus one month gives 28
// February in 2023 but 29 February in 2024. Negative counts clip the same way, and 15 November
// plus three months crosses into the next year with its day kept.
TEST_F(SensorDialogTest, AddMonthsKeepsOrClipsTheDay) {
    struct Case {
        unsigned short y, m, d;
        int months;
        unsigned short ey, em, ed;
    } cases[] = {
        {2023, 1, 31, 1, 2023, 2, 28},  {2024, 1, 31, 1, 2024, 2, 29},
        {2023, 11, 15, 3, 2024, 2, 15}, {2024, 3, 31, -1, 2024, 2, 29},
        {2024, 5, 10, 12, 2025, 5, 10},
    };
    for (const Case& c : cases) {
        // The added quarter of a day is 6 o'clock; it must come through unchanged, so that only
        // the date part moves.
        const double start = static_cast<double>(EncodeDate(c.y, c.m, c.d)) + 0.25;
        EXPECT_DOUBLE_EQ(AddMonths(start, c.months),
                         static_cast<double>(EncodeDate(c.ey, c.em, c.ed)) + 0.25)
            << c.y << "-" << c.m << "-" << c.d << " + " << c.months;
    }
}

// The cases sit on both sides of each limit: 1 and 96 are taken, 0 and 97 fall back to the 12 the
// dialog was opened with.
TEST_F(SensorDialogTest, NumberFieldsPutOutOfRangeValuesBack) {
    struct Case {
        const char* typed;
        double interval;
    } cases[] = {{"0", 12}, {"97", 12}, {"96", 96}, {"1", 1}};
    for (const Case& c : cases) {
        TForm_SensorProps* dialog = OpenSensor(*sensor);
        VrNumEdit* field = dialog->VrNumEdit_CalInterval;
        field->UserEnter();
        field->UserTypes(c.typed);
        // The value is looked at only after leaving the field, when an entry out of range has been
        // put back.
        field->UserExit();
        EXPECT_DOUBLE_EQ(field->Value(), c.interval) << c.typed;
        dialog->Button_OK->Click();
        EXPECT_TRUE(Closed());
        EXPECT_DOUBLE_EQ(sensor->GetCalInterval(), c.interval) << c.typed;
        // The fallback is the sensor's own value, so the 96 written by one case must not be
        // carried into the next.
        sensor->SetCalInterval(12);
    }
}

TEST_F(SensorDialogTest, OwnQuantityPageAndItsThreeSlots) {
    // 255 is the ID of a quantity defined by the sensor itself. The dialog shows it as entry 8 of
    // the list and makes the page with its fields visible.
    sensor->SetQuantityID(255, false);
    QuantityT q;
    q.FullName = "Kraft";
    q.ShortName = "F";
    q.Sign = "F";
    q.Units = {"N"};
    q.Multipliers = {1.0};
    q.CalIndex = 0;
    sensor->SetQuantity(0, q);

    TForm_SensorProps* dialog = OpenSensor(*sensor);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->TabSheet_Other->TabVisible());
    EXPECT_EQ(dialog->ComboBox_Quantities->ItemIndex(), 8);
    EXPECT_EQ(dialog->Edit_QuantityFullName->Text(), "Kraft");
    EXPECT_EQ(dialog->Edit_QuantityUnit->Text(), "N");
    EXPECT_EQ(dialog->Label_CalUnit->Caption(), "N");

    // A catalogue quantity hides the page and shows its calibration unit.
    QuantityT first;
    // Entry 0 of the list corresponds to catalogue ID 1, so this loads the unit the label should
    // show. A return of 0 means the quantity was loaded.
    ASSERT_EQ(manager->Quantities->LoadQuantity(1, 0, first), 0);
    dialog->ComboBox_Quantities->UserSelect(0);
    EXPECT_FALSE(dialog->TabSheet_Other->TabVisible());
    EXPECT_EQ(dialog->Label_CalUnit->Caption(), first.Units[first.CalIndex]);

    dialog->ComboBox_Quantities->UserSelect(8);
    dialog->Edit_QuantityFullName->SetText("Druck");
    dialog->Edit_QuantityShortName->SetText("p");
    dialog->Edit_QuantitySign->SetText("p");
    dialog->Edit_QuantityUnit->SetText("bar");
    // The text is set by code, without the focus leaving the field, so the exit handler that
    // carries the unit over to the label is called by hand.
    dialog->Edit_QuantityUnit->OnExit(dialog->Edit_QuantityUnit);
    EXPECT_EQ(dialog->Label_CalUnit->Caption(), "bar");
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());

    // Only slot 0 is typed in. OK derives the other two as its products with time and with time
    // squared: "bar" becomes "bars" and "bars²", the sign "p" becomes "pt" and "pt²".
    struct Slot {
        int slot;
        const char *full, *shortName, *sign, *unit;
    } slots[] = {
        {0, "Druck", "p", "p", "bar"},
        {1, "Druck * Zeit", "pZeit", "pt", "bars"},
        {2, "Druck * Zeit²", "pZeits²", "pt²", "bars²"},
    };
    EXPECT_EQ(sensor->GetQuantityID(), 255);
    for (const Slot& s : slots) {
        EXPECT_EQ(sensor->GetQuantityFullName(s.slot), UnicodeString(s.full)) << s.slot;
        EXPECT_EQ(sensor->GetQuantityShortName(s.slot), UnicodeString(s.shortName)) << s.slot;
        EXPECT_EQ(sensor->GetQuantitySign(s.slot), UnicodeString(s.sign)) << s.slot;
        // Stops the test if the count is wrong, since unit 0 of the slot is read next.
        ASSERT_EQ(sensor->GetUnitCount(s.slot), 1) << s.slot;
        EXPECT_EQ(sensor->GetQuantityUnit(s.slot, 0), UnicodeString(s.unit)) << s.slot;
        EXPECT_DOUBLE_EQ(sensor->GetQuantityMultiplier(s.slot, 0), 1.0) << s.slot;
    }
}

TEST_F(SensorDialogTest, TedsSensorIsShownReadOnlyAndOkWritesNothing) {
    sensor->SetTEDS(true);
    const int sendsBefore = sensorListSends;
    TForm_SensorProps* dialog = OpenSensor(*sensor);
    EXPECT_TRUE(dialog->Edit_Type->ReadOnly);
    EXPECT_TRUE(dialog->Edit_QuantityUnit->ReadOnly);
    EXPECT_FALSE(dialog->ComboBox_Quantities->Enabled());
    EXPECT_FALSE(dialog->VrNumEdit_Sensitivity->Enabled());
    // Setting the text by code gets past ReadOnly, which shows that OK itself writes nothing for a
    // TEDS sensor and does not rely on the locked fields.
    dialog->Edit_Type->SetText("Anders");
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(sensor->GetType(), "Mine");
    EXPECT_EQ(sensorListSends, sendsBefore);
}

// The channel is active while its sensor is edited. OK must send message 304 exactly once, for
// this input, and the sensor must be connected to the same input afterwards.
TEST_F(SensorDialogTest, OkOnAConnectedSensorTellsItsInstrumentsAndConnectsAgain) {
    TestChannel& channel = Connect(*sensor, 2);
    TForm_SensorProps* dialog = OpenSensor(*sensor);
    dialog->VrNumEdit_Sensitivity->SetValue(4.0);
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(channel.in.GetSensor(), sensor);
    ASSERT_EQ(sentToInstruments.size(), 1u);
    EXPECT_EQ(sentToInstruments[0].code, 304);
    EXPECT_EQ(sentToInstruments[0].input, &channel.in);
    EXPECT_DOUBLE_EQ(sensor->GetSensitivity(), 4.0);
}

// The sensor is changed behind the open dialog. The message with 0 as its first parameter makes
// the dialog read sensitivity and date from the sensor again and returns 0; with 1 it answers
// -107.
TEST_F(SensorDialogTest, RequestZeroShowsTheSensitivityAgain) {
    TForm_SensorProps* dialog = OpenSensor(*sensor);
    sensor->SetSensitivity(7.5, false);
    sensor->SetLastCalTime(static_cast<double>(Now()));
    EXPECT_EQ(SendMessage(dialog->Handle(), WM_USER + 1, 0, 0), 0);
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_Sensitivity->Value(), 7.5);
    EXPECT_EQ(dialog->Label_CalState->Caption(), "OK");
    EXPECT_EQ(SendMessage(dialog->Handle(), WM_USER + 1, 1, 0), -107);

    // The database save refreshes it too, while it is open for the selected
    // sensor.
    sensor->SetSensitivity(3.0, false);
    manager->SaveSensorDatabase();
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_Sensitivity->Value(), 3.0);
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
}

TEST_F(SensorDialogTest, GroupDialogRenamesAndSaves) {
    for (int i = 0; i < 3; ++i)
        AddSensor(*group, "More", IntToStr(i));
    SensorGroup& taken = AddGroup("Taken");
    manager->FillSensorTree();

    TForm_SensorGroupProps* dialog = OpenGroup(*group);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(manager->Enabled());
    EXPECT_EQ(dialog->StringGrid_Statistics->GetCell(0, 0), "Sensoren offline");
    // "Other", "Mine" and the three added here make 5, none of them connected. The two rows below
    // have nothing to count and show "-" instead of a zero.
    EXPECT_EQ(dialog->StringGrid_Statistics->GetCell(1, 0), "5");
    EXPECT_EQ(dialog->StringGrid_Statistics->GetCell(1, 1), "-");
    EXPECT_EQ(dialog->StringGrid_Statistics->GetCell(1, 2), "-");

    // Another group's name, blanks around it or not, is refused.
    const int sendsBefore = sensorListSends;
    dialog->Edit_Name->SetText("  Taken ");
    dialog->Button_OK->Click();
    EXPECT_EQ(LastQuestion(), "Es ist bereits eine Gruppe mit der Bezeichnung >>Taken<< "
                              "vorhanden. Ändern Sie bitte die Bezeichnung.");
    EXPECT_EQ(group->Name, "G");
    EXPECT_EQ(sensorListSends, sendsBefore);

    // "Abbrechen" keeps everything.
    dialog->Button_ESC->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(group->Name, "G");

    // An empty name and a note with blanks are taken and saved.
    dialog = OpenGroup(*group);
    // Unlike a sensor's type, a group's name may be empty: the blanks are dropped and the tree
    // node ends up without text.
    dialog->Edit_Name->SetText("   ");
    dialog->Edit_Note->SetText("  Halle 3 ");
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(group->Name, "");
    EXPECT_EQ(group->Note, "Halle 3");
    EXPECT_EQ(group->Node->Text(), "");
    // Counted from before the refused attempt, so it also proves that neither the refusal nor the
    // cancelled dialog sent the sensor list.
    EXPECT_EQ(sensorListSends, sendsBefore + 1);
    EXPECT_EQ(taken.Name, "Taken");
}

} // namespace
