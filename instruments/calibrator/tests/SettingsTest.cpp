// The calibrator's settings from workspaces, the gain list, the named
// reference excitations of the sensor and the sensor panel's hint.
#include "CalibratorRigSupport.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Sensor.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calibrator_settings_test {

using calibrator_rig::Rig;

// The user's number format for the scope.
class UserFormat {
public:
    explicit UserFormat(const TFormatSettings& fs) : saved_(UserFormatSettings()) {
        SetUserFormatSettings(fs);
    }
    ~UserFormat() { SetUserFormatSettings(saved_); }
    UserFormat(const UserFormat&) = delete;
    UserFormat& operator=(const UserFormat&) = delete;

private:
    TFormatSettings saved_;
};

// Message boxes are recorded, not answered.
class Dialogs {
public:
    Dialogs() {
        DialogService().Reset();
        DialogService().OnUnanswered = [](const UnicodeString&) {};
    }
    ~Dialogs() {
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
    }
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
};

std::string LastMessage() {
    const auto& asked = DialogService().Asked();
    return asked.empty() ? std::string() : asked.back().Text.ToUtf8();
}

TEST(CalibratorSettings, WrittenKeysReadBackIntoAFreshWindow) {
    Rig first;
    first.Apply({first.InputLine(0, 1), "Gain=2", "AccRMS=7.5", "SignalSource=0"});
    const TStringList written = first.Written();
    EXPECT_EQ(written.Values("SignalSource"), "0");
    EXPECT_EQ(written.Values("AccRMS"), "7.500");
    EXPECT_EQ(written.Values("Input 0"), first.InputID(1));
    EXPECT_EQ(written.Values("Gain"), "2");
    // The keys follow the base keys in this order.
    std::vector<std::string> order;
    for (int i = 0; i < written.Count(); ++i) {
        const std::string name = written.Names(i).ToUtf8();
        if (name == "SignalSource" || name == "AccRMS" || name == "Input 0" || name == "Gain")
            order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"SignalSource", "AccRMS", "Input 0", "Gain"}));

    Rig second;
    TStringList lines = written;
    second.Apply(lines, 1);
    EXPECT_EQ(second.form->SignalInput(), second.inputs[1].get());
    EXPECT_EQ(second.inputs[1]->GetGain(), 2);
    EXPECT_DOUBLE_EQ(second.form->referenceRMS, 7.5);
    EXPECT_EQ(second.form->StatusBar_Settings->Panels()->Items(0)->Text(), "V:100");
}

TEST(CalibratorSettings, GainKeysSelectTheirEntryAndThreeAndFourRangeAutomatically) {
    const struct {
        const char* line;
        int item;
        bool automatic;
        int step;
    } cases[] = {{"Gain=0", 0, false, 0},
                 {"Gain=1", 1, false, 1},
                 {"Gain=2", 2, false, 2},
                 {"Gain=3", 3, true, -1},
                 {"Gain=4", 3, true, -1},
                 // An index the list lacks keeps the selection and the gain.
                 {"Gain=5", 1, false, 1},
                 {"Gain=-1", 1, false, 1},
                 {"Gain=x", 1, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig;
        rig.Apply({"Gain=1"});
        rig.Apply({c.line});
        EXPECT_EQ(rig.form->ComboBox_Gain->ItemIndex(), c.item);
        EXPECT_EQ(rig.inputs[0]->IsAutoRanged(), c.automatic);
        if (c.step >= 0) {
            EXPECT_EQ(rig.inputs[0]->GetGain(), c.step);
        }
    }
}

TEST(CalibratorSettings, BadValuesKeepWhatTheWindowHad) {
    Rig rig;
    rig.Apply({"AccRMS=2.5", "Gain=1"});
    rig.Apply({"AccRMS=abc", "Input 0=no such channel", "SignalSource=99", "Gain=77"});
    EXPECT_DOUBLE_EQ(rig.form->referenceRMS, 2.5);
    EXPECT_EQ(rig.form->SignalInput(), rig.inputs[0].get());
    EXPECT_EQ(rig.form->ComboBox_SignalSource->ItemIndex(), 0);
    EXPECT_EQ(rig.form->ComboBox_Gain->ItemIndex(), 1);
    // Out of the edit's range: clamped, not taken as given.
    rig.Apply({"AccRMS=1e9"});
    EXPECT_DOUBLE_EQ(rig.form->referenceRMS, 1000.0);
    rig.Apply({"SignalSource=1"});
    EXPECT_EQ(rig.form->ComboBox_SignalSource->ItemIndex(), 1);
    EXPECT_DOUBLE_EQ(rig.form->referenceRMS, 1.0);
    EXPECT_FALSE(rig.form->VrNumEdit_CalRMS->Enabled());
}

// A workspace saved in one number format and opened in the other keeps its
// reference. A sine of 9.81 m/s² RMS against the reference 9.81 reads back
// the sensor's own 10 mV per m/s²; a lost reference (1.0) would read 98.1.
TEST(CalibratorSettings, TheReferenceSurvivesAChangeOfNumberFormat) {
    const TFormatSettings english = TFormatSettings::English();
    const TFormatSettings german = TFormatSettings::German();
    const struct {
        const char* name;
        TFormatSettings writer, reader;
        const char* stored; // the text the workspace keeps
        const char* edit;   // the edit's text after reading
    } cases[] = {
        {"German to English", german, english, "9,810", "9.810"},
        {"English to German", english, german, "9.810", "9,810"},
        {"German to German", german, german, "9,810", "9,810"},
        {"English to English", english, english, "9.810", "9.810"},
    };
    const double amplitude = 9.81 * std::sqrt(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs dialogs;
        TStringList written;
        {
            UserFormat format(c.writer);
            Rig first;
            // At gain 10 the sine fills a good part of the converter.
            first.Apply({"Gain=1"});
            TForm_Calibrator* form = first.form;
            form->VrNumEdit_CalRMS->UserEnter();
            form->VrNumEdit_CalRMS->UserTypes(c.writer.DecimalSeparator == u',' ? "9,81" : "9.81");
            form->VrNumEdit_CalRMS->UserExit();
            written = first.Written();
        }
        EXPECT_EQ(written.Values("AccRMS"), c.stored);

        UserFormat format(c.reader);
        Rig second;
        calibrator_rig::SetSensorSensitivity(second, 0, 10.0);
        second.SetSine(0, amplitude, 125.0);
        second.Apply(written, 1);
        EXPECT_EQ(MessagesShown(), 0) << LastMessage();
        EXPECT_DOUBLE_EQ(second.form->referenceRMS, 9.81);
        EXPECT_EQ(second.form->VrNumEdit_CalRMS->Text(), c.edit);
        ASSERT_EQ(second.SwitchOn(), 0);
        second.Run(4.0);
        // The band edges and the converter take a few parts in 100000.
        EXPECT_NEAR(second.form->measuredSensitivity, 10.0, 1e-3);
        EXPECT_TRUE(second.form->Button_Save->Enabled());
    }
}

// A stored reference that is no number in either format: the user is told,
// with the key and the text; "Speichern" stays off while the instrument
// runs and refuses a click; the text is kept for the next workspace. A
// reference typed or chosen from the list offers saving again. A named
// excitation in the same workspace is a reference as well.
TEST(CalibratorSettings, AnUnreadableReferenceIsNamedAndBlocksSavingUntilOneIsGiven) {
    enum class Given { Typed, Chosen, InTheWorkspace };
    const struct {
        const char* text;
        Given given;
    } cases[] = {
        {"abc", Given::Typed}, {"9,81 m/s²", Given::Chosen},   {"1.000,5", Given::Typed},
        {"  ", Given::Chosen}, {"abc", Given::InTheWorkspace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        Dialogs dialogs;
        Rig rig;
        TForm_Calibrator* form = rig.form;
        const double before = rig.sensors[0]->GetSensitivity();
        std::vector<std::string> lines = {std::string("AccRMS=") + c.text};
        if (c.given == Given::InTheWorkspace)
            lines.push_back("SignalSource=1");
        rig.Apply(lines);
        ASSERT_EQ(rig.SwitchOn(), 0);
        if (c.given == Given::InTheWorkspace) {
            EXPECT_EQ(MessagesShown(), 0) << LastMessage();
            EXPECT_TRUE(form->Button_Save->Enabled());
            continue;
        }
        ASSERT_EQ(MessagesShown(), 1);
        const std::string message = LastMessage();
        EXPECT_NE(message.find("\"AccRMS\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.text), std::string::npos) << message;
        // The edit keeps its number, but it is no reference to save with.
        EXPECT_DOUBLE_EQ(form->referenceRMS, 1.0);
        EXPECT_FALSE(form->Button_Save->Enabled());
        EXPECT_EQ(rig.Written().Values("AccRMS"), c.text);
        form->Button_Save->Click();
        EXPECT_EQ(MessagesShown(), 2);
        EXPECT_DOUBLE_EQ(rig.sensors[0]->GetSensitivity(), before);
        // A sensor change while on does not offer saving either.
        rig.form->VirtF(304, rig.inputs[0].get());
        EXPECT_FALSE(form->Button_Save->Enabled());

        if (c.given == Given::Typed) {
            form->VrNumEdit_CalRMS->UserEnter();
            form->VrNumEdit_CalRMS->UserTypes("9.81");
            form->VrNumEdit_CalRMS->UserExit();
            EXPECT_DOUBLE_EQ(form->referenceRMS, 9.81);
            EXPECT_EQ(rig.Written().Values("AccRMS"), "9.810");
        } else {
            const QuantityT* quantity = rig.sensors[0]->GetQuantity(0);
            ASSERT_NE(quantity, nullptr);
            ASSERT_FALSE(quantity->ReferenceValues.empty());
            form->ComboBox_SignalSource->SetItemIndex(1);
            form->ComboBox_SignalSourceChange(form->ComboBox_SignalSource);
            EXPECT_DOUBLE_EQ(form->referenceRMS, quantity->ReferenceValues[0]);
        }
        EXPECT_TRUE(form->Button_Save->Enabled());
        EXPECT_EQ(MessagesShown(), 2);
    }
}

TEST(CalibratorSettings, SwitchedOnInTheWorkspaceStartsTheWindow) {
    Rig rig({}, {"SwitchedOn=1"});
    EXPECT_TRUE(rig.form->SwitchedOn);
    EXPECT_TRUE(rig.form->Visible());
}

TEST(CalibratorSettings, TheSensorsReferenceExcitationsFillTheSignalSourceList) {
    Rig rig;
    TForm_Calibrator* form = rig.form;
    TComboBox* list = form->ComboBox_SignalSource;
    const QuantityT* acceleration = rig.sensors[0]->GetQuantity(0);
    ASSERT_NE(acceleration, nullptr);
    ASSERT_EQ(list->Items()->Count(), 1 + static_cast<int>(acceleration->ReferenceCodes.size()));
    EXPECT_EQ(list->Items()->Strings(0), "Eigener Wert");
    EXPECT_EQ(list->Items()->Strings(1), acceleration->ReferenceCodes[0] + " (1 m/s²)");
    EXPECT_EQ(form->Label_FeedUnit->Caption(), "m/s² (eff.)");

    const int last = list->Items()->Count() - 1;
    list->SetItemIndex(last);
    form->ComboBox_SignalSourceChange(list);
    EXPECT_FALSE(form->VrNumEdit_CalRMS->Enabled());
    EXPECT_DOUBLE_EQ(form->referenceRMS, acceleration->ReferenceValues.back());

    // A velocity sensor: its own list, back on the own value, the number
    // kept, the edit free again.
    rig.sensors[0]->SetQuantityID(2, true);
    rig.form->VirtF(304, rig.inputs[0].get());
    const QuantityT* velocity = rig.sensors[0]->GetQuantity(0);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->Items()->Count(), 1 + static_cast<int>(velocity->ReferenceCodes.size()));
    const UnicodeString unit =
        rig.sensors[0]->GetQuantityUnit(0, rig.sensors[0]->GetCalUnitIndex(0));
    EXPECT_EQ(form->Label_Unit2->Caption(), unit);
    EXPECT_EQ(list->Items()->Strings(1), velocity->ReferenceCodes[0] + " (10 " + unit + ")");
    EXPECT_TRUE(form->VrNumEdit_CalRMS->Enabled());
    EXPECT_DOUBLE_EQ(form->VrNumEdit_CalRMS->Value(), acceleration->ReferenceValues.back());
}

TEST(CalibratorSettings, TheSensorPanelHintNamesANonAccelerationSensor) {
    Rig rig;
    TForm_Calibrator* form = rig.form;
    TStatusBar* bar = form->StatusBar_SignalSource;
    form->StatusBar_SignalSourceMouseMove(bar, TShiftState(), 10, 5);
    EXPECT_EQ(bar->Hint, "");
    rig.sensors[0]->SetQuantityID(2, true);
    form->VirtF(304, rig.inputs[0].get());
    form->StatusBar_SignalSourceMouseMove(bar, TShiftState(), 10, 5);
    EXPECT_EQ(bar->Hint, "Kein Beschleunigungssensor");
    form->StatusBar_SignalSourceMouseMove(bar, TShiftState(), 120, 5);
    EXPECT_EQ(bar->Hint, "");
    EXPECT_EQ(bar->Panels()->Items(0)->Text(), rig.sensors[0]->GetDescription());
}

TEST(CalibratorSettings, AnInputWithoutSensorShowsThePlaceholder) {
    Rig rig;
    rig.inputs[1]->DisconnectSensor();
    rig.Apply({rig.InputLine(0, 1)});
    EXPECT_EQ(rig.form->StatusBar_SignalSource->Panels()->Items(0)->Text(), "<kein Sensor>");
    EXPECT_FALSE(rig.form->channel->GetInput24()->IsSensorConnected());
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_FALSE(rig.form->Button_Save->Enabled());
}

} // namespace calibrator_settings_test
