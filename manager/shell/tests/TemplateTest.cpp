// Workspace templates: device-independent channel names, the numbering of
// front ends, the sensor search, the rewrite of the document and a template
// saved on one set of front ends and applied to another.
#include "WorkspaceFixture.h"

#include <sstream>

namespace korvel_test {
namespace {

// Builds one entry as the tests need it. The serial argument also stands for the device index,
// since NumberChannelDevices later writes that index into the same field.
ChannelRessourceT Channel(int devType, int serial, int inputType, int channel, bool used = false) {
    ChannelRessourceT c;
    c.DevType = devType;
    c.Serial = serial;
    c.InputType = inputType;
    c.Channel = channel;
    c.Used = used;
    return c;
}

// The text is joined from type name, Serial, input range and channel, so {0, 3, 1, 7} becomes
// "R5-3-In10-7". Input types 0, 1 and 2 give In24, In10 and In1. A device type or input type
// outside the known ones gives an empty string, not a partial name.
TEST(TemplateChannelTest, DescriptionsNameDeviceTypeIndexInputAndChannel) {
    const struct {
        ChannelRessourceT channel;
        const char* text;
    } cases[] = {
        {Channel(1, 0, 0, 1), "Q7-0-In24-1"},
        {Channel(1, 0, 2, 1), "Q7-0-In1-1"},
        {Channel(0, 3, 1, 7), "R5-3-In10-7"},
        {Channel(3, 1, 0, 0), "SRX-1-In24-0"},
        {Channel(4, 0, 0, 2), "P3-0-In24-2"},
        {Channel(5, 2, 2, 0), "W8-2-In1-0"},
        {Channel(6, 0, 0, 0), ""},
        {Channel(1, 0, 3, 0), ""},
        {Channel(-1, 0, 0, 0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeTemplateChannelDescription(c.channel).ToUtf8(), c.text) << c.text;
    // The placeholder comes from the number alone; the null pointer beside it plays no part.
    EXPECT_EQ(MakeSensorPlaceholder({nullptr, 10}).ToUtf8(), "Sensor-10");
}

// The numbering works in place: each serial is overwritten by its position in order of first
// appearance. 500, 300, 900 become 0, 1, 2, so the serials are not sorted. Front ends without a
// used input still take a number.
TEST(TemplateChannelTest, DeviceIndexesCountEveryFrontEndAndTheLastUsedInputEndsTheList) {
    // Three front ends with two inputs each (analog, digital per input); only
    // the analog entry of the third front end's first input is used.
    ChannelRessourceListT list;
    for (int serial : {500, 300, 900})
        for (int ch = 0; ch < 2; ++ch) {
            // The third front end starts at position 8, so its used analog entry is 8 and the
            // unused digital entry of the same input is 9.
            list.push_back(Channel(1, serial, 0, ch, serial == 900 && ch == 0));
            list.push_back(Channel(1, serial, 2, ch));
        }
    auto last = NumberChannelDevices(list);
    std::vector<int> indexes;
    for (const auto& c : list)
        indexes.push_back(c.Serial);
    EXPECT_EQ(indexes, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
    // The result points at the last entry of the used input, not one past it. It must be a real
    // element before its distance means anything, hence the fatal check.
    ASSERT_NE(last, list.end());
    EXPECT_EQ(std::distance(list.begin(), last), 9) << "digital entry of that input";

    // With no used entry there is nothing to keep, and end() is how a caller learns that.
    ChannelRessourceListT unused{Channel(1, 5, 0, 0), Channel(1, 5, 2, 0)};
    EXPECT_EQ(NumberChannelDevices(unused), unused.end());
}

TEST(TemplateChannelTest, SensorPropertiesMatchStrictlyInsideTheTolerance) {
    Sensor sensor;
    sensor.SetQuantityID(255, true);
    sensor.SetSensitivity(1.0, true);
    // The sensitivity is read back in SI, and each wanted value below is a multiple or fraction of
    // it, so the cases do not depend on the unit it was set in.
    const double s = sensor.GetSensitivitySI();
    // The ratio between wanted and actual sensitivity must stay below the factor in both
    // directions. Wanted s / 1.5 is off by 1.5: inside 2.0, outside 1.2. Wanted s / 1.2 and s *
    // 1.2 lie exactly on the limit 1.2 and do not match. The last case has the right sensitivity
    // but another quantity.
    const struct {
        int quantity;
        double wanted;
        double factor;
        bool match;
    } cases[] = {
        {255, s / 1.5, 2.0, true},  {255, s / 1.5, 1.2, false}, {255, s / 1.2, 1.2, false},
        {255, s * 1.2, 1.2, false}, {255, s / 1.2, 2.0, true},  {255, s, 0.5, false},
        {1, s, 2.0, false},
    };
    // FindSensorByProperties returns a predicate that is then called with the sensor. Name and
    // unit are taken from that sensor, so only quantity, sensitivity and factor decide here.
    for (const auto& c : cases)
        EXPECT_EQ(FindSensorByProperties(c.quantity, c.wanted, c.factor,
                                         sensor.GetQuantityFullName(0),
                                         sensor.GetQuantityUnit(0, 0))(&sensor),
                  c.match)
            << c.wanted / s << " x" << c.factor;
    // A factor below 1 is raised to 1: nothing lies strictly inside.
    EXPECT_FALSE(FindSensorByProperties(255, s, 0.5, sensor.GetQuantityFullName(0),
                                        sensor.GetQuantityUnit(0, 0))(&sensor));
    // The user's own quantity must also carry the same name and unit.
    EXPECT_FALSE(FindSensorByProperties(255, s, 2.0, "Druck", "bar")(&sensor));
}

TEST(TemplateChannelTest, RewriteTakesOnlyWholeKeysAndValuesBeforeTheDescription) {
    TMemIniFile ini(UnicodeString(), TextEncoding::Utf8);
    // Each pair shares a beginning. A plain substring replacement would turn the key "K1 - Q7
    // #123" into "Q7-0-In24-03" and the value "Sensor-10" into "KS80 770".
    ini.WriteString("Sensors", "K1 - Q7 #12", "Sensor-1");
    ini.WriteString("Sensors", "K1 - Q7 #123", "Sensor-10");
    ini.WriteString("Instrument 1", "Input 0", "K1 - Q7 #12");
    ini.WriteString("Instrument 1", "Caption", "Kanal K1 - Q7 #12 links");
    // This value matches as a whole and would be replaced in any other section; the user's own
    // description must keep it.
    ini.WriteString("Description", "L0", "K1 - Q7 #12");
    // The passes build on each other: the first renames the key in [Sensors] and the value of
    // Input 0, the second replaces the value now stored under the new key. The empty search text
    // comes last, and the values checked below must survive it.
    ReplaceInDocument(&ini, "K1 - Q7 #12", "Q7-0-In24-0");
    ReplaceInDocument(&ini, "Sensor-1", "KS80 77");
    ReplaceInDocument(&ini, "", "leer");

    EXPECT_EQ(ini.ReadString("Sensors", "Q7-0-In24-0", "").ToUtf8(), "KS80 77");
    EXPECT_EQ(ini.ReadString("Sensors", "K1 - Q7 #123", "").ToUtf8(), "Sensor-10");
    EXPECT_EQ(ini.ReadString("Instrument 1", "Input 0", "").ToUtf8(), "Q7-0-In24-0");
    EXPECT_EQ(ini.ReadString("Instrument 1", "Caption", "").ToUtf8(), "Kanal K1 - Q7 #12 links");
    EXPECT_EQ(ini.ReadString("Description", "L0", "").ToUtf8(), "K1 - Q7 #12");
}

using TemplateTest = WorkspaceTest;

// A template saved with two front ends, used on the first channel of the
// second one with a sensor.
class SavedTemplateTest : public TemplateTest {
protected:
    // The sensor and the instrument sit on the first input of the second front end, so the
    // template has to refer to device index 1. A failed ASSERT leaves only this helper, not the
    // calling test; text then stays empty and the searches for expected entries fail.
    void SaveTemplate() {
        StartWithPlugin();
        AddDevice("a", 1111, 2);
        auto second = AddDevice("b", 2222, 2);
        second[0]->ConnectSensor(AddSensor("KS80", "77"));
        ASSERT_NE(CreateOn(second[0]), nullptr);
        // The serial number is put into the description on purpose, to show that the save leaves
        // free text alone.
        window->GetDescriptionLines()->Add("Pumpe K1 - Q7 #2222");
        ASSERT_EQ(window->SaveWorkspace(File("pump.px_wst")), 0);
        text = Read("pump.px_wst");
    }
    // Whole content of the saved template; empty until SaveTemplate has run to its end.
    std::string text;
};

TEST_F(SavedTemplateTest, SavedTemplateNamesNoSerialNumbers) {
    SaveTemplate();
    // The index is 1 although only one channel is used: the first front end counts without having
    // a used input.
    EXPECT_NE(text.find("[UsedChannels]\r\nCh_0=Q7-1-In24-0\r\nCount=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Q7-1-In24-0=Sensor-0\r\n"), std::string::npos);
    EXPECT_NE(text.find("SensCount=1\r\nType_0=KS80\r\nQID_0=1\r\nSens_0="), std::string::npos);
    EXPECT_NE(text.find("Input 0=Q7-1-In24-0\r\n"), std::string::npos);
    // Only the description still names the front end.
    const auto description = text.find("[Description]");
    ASSERT_NE(description, std::string::npos);
    // Both searches give the same position only if "#2222" does not occur before the description.
    EXPECT_EQ(text.find("#2222"), text.find("#2222", description));
    EXPECT_EQ(text.find("#1111"), std::string::npos);
    EXPECT_EQ(text.find("KS80 77"), std::string::npos);
}

TEST_F(SavedTemplateTest, AppliedToOtherFrontEndsInTheSameOrder) {
    SaveTemplate();
    // The old front ends must be gone before the load, so that no channel can be matched by a
    // serial number from the save.
    RemoveAllDevices();
    AddDevice("a", 3333, 2);
    auto second = AddDevice("b", 4444, 2);
    // The sensor of the save is still in the database; "5" comes first.
    Sensor* sensor = AddSensor("KS80", "5");

    ASSERT_EQ(window->LoadWorkspace(File("pump.px_wst")), 0);
    // Two front ends with two inputs each repeat the layout of the save, so index 1 leads to the
    // second one, #4444.
    EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{"K1 - Q7 #4444"});
    EXPECT_EQ(second[0]->GetSensor(), sensor);
    std::vector<std::string> log;
    for (int i = 0; i < window->GetTemplateMessages()->Count(); ++i)
        log.push_back(window->GetTemplateMessages()->Strings(i).ToUtf8());
    // The whole log is compared, so an additional, missing or reordered message fails too.
    // Channels are assigned before sensors are searched.
    EXPECT_EQ(log,
              (std::vector<std::string>{
                  "Erforderliche Messkanäle: 1", "Gleiche Verteilung von Messkanälen gefunden.",
                  "Folgende Zuordnungen wurden getroffen:",
                  "(Messkanal aus Vorlage -> Messkanal hier)", "Q7-1-In24-0 -> K1 - Q7 #4444",
                  "Erforderliche Sensoren: 1", "1: Passenden Sensor vom Typ KS80 gefunden."}));
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "pump.px_wst");
}

// Device index 1 does not exist here. The load still succeeds, because an input of the same type
// and range is free on the only front end.
TEST_F(SavedTemplateTest, OneFrontEndTakesTheChannelByKind) {
    SaveTemplate();
    RemoveAllDevices();
    AddDevice("a", 5555, 2);
    ASSERT_EQ(window->LoadWorkspace(File("pump.px_wst")), 0);
    EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{"K1 - Q7 #5555"});
    TStringList* log = window->GetTemplateMessages();
    // IndexOf returns -1 when no line equals the text. The message about an equal layout must be
    // missing, while the assignment itself is still logged.
    EXPECT_EQ(log->IndexOf("Gleiche Verteilung von Messkanälen gefunden."), -1);
    EXPECT_NE(log->IndexOf("Q7-1-In24-0 -> K1 - Q7 #5555"), -1);
}

TEST_F(TemplateTest, FrontEndsNamedOnlyByTheirFullNamesGetTheirTags) {
    // Channel names of these front ends do not split into their parts; the
    // used channel is found by its full name.
    StartWithPlugin();
    auto p3 = AddDevice("a", 7, 2, "P3");
    // The second input is used, so the tag must end in channel 1; the only front end gives index
    // 0.
    ASSERT_NE(CreateOn(p3[1]), nullptr);
    ASSERT_EQ(window->SaveWorkspace(File("p3.px_wst")), 0);
    const std::string text = Read("p3.px_wst");
    EXPECT_NE(text.find("Ch_0=P3-0-In24-1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Input 0=P3-0-In24-1\r\n"), std::string::npos);

    RemoveAllDevices();
    auto other = AddDevice("b", 9, 2, "P3");
    ASSERT_EQ(window->LoadWorkspace(File("p3.px_wst")), 0);
    // The expected name is asked from the new device itself, as the test does not rely on how such
    // names are put together.
    EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{Utf8(other[1]->GetChannelID())});
}

TEST_F(TemplateTest, TooFewChannelsRefuseTheTemplateAndChangeNothing) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234, 2);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    // One template needs a device type that is not there, the other names an input range that the
    // Q7 does not resolve to. Both give -103, so the second message has to tell the two causes
    // apart.
    tmp.write(
        "k6.px_wst",
        "[General]\r\nMajorVersion=1\r\nUpdateSpeed=0\r\n\r\n[UsedChannels]\r\nCh_0=K6-0-In24-0\r\n"
        "Count=1\r\n");
    tmp.write(
        "bad.px_wst",
        "[General]\r\nMajorVersion=1\r\n\r\n[UsedChannels]\r\nCh_0=Q7-0-In10-0\r\nCount=1\r\n");
    window->CheckBox_Templates->SetChecked(false);

    EXPECT_EQ(window->LoadWorkspace(File("k6.px_wst")), -103);
    EXPECT_EQ(window->GetTemplateMessages()->Strings(1).ToUtf8(), "Zu wenig Messkanäle vorhanden.");
    EXPECT_EQ(window->LoadWorkspace(File("bad.px_wst")), -103);
    EXPECT_EQ(window->GetTemplateMessages()->Strings(1).ToUtf8(),
              "Konnte Messkanal Q7-0-In10-0 nicht erkennen.");
    // The instrument created before the loads must survive. The first template stores
    // UpdateSpeed=0, so a track bar still at 2 shows that its settings were not applied before the
    // refusal.
    EXPECT_EQ(InstrumentInputs().size(), 1u);
    EXPECT_EQ(window->TrackBar_ActSpeed->Position(), 2);
    EXPECT_TRUE(window->CurrentWorkspace().IsEmpty());
    EXPECT_FALSE(fs::exists(ConfigDir() + "/k6.pws"));
}

// The section holds two keys, SensCount and Type_0, so the count is cut to 2. Without that limit
// the loader would go through more than two billion entries.
TEST_F(TemplateTest, ASensorCountBeyondTheSectionsKeysIsCutToThem) {
    StartWithPlugin();
    AddSensor("KS80", "1");
    tmp.write("huge.px_wst",
              "[General]\r\nMajorVersion=1\r\n\r\n[UsedChannels]\r\nCount=0\r\n\r\n[Sensors]\r\n"
              "SensCount=2147483647\r\nType_0=KS80\r\n");

    ASSERT_EQ(window->LoadWorkspace(File("huge.px_wst")), 0);
    const TStringList* messages = window->GetTemplateMessages();
    int listed = 0;
    for (int i = 0; i < messages->Count(); ++i) {
        // Each comparison adds 0 or 1. One heading with the count 2 and one line for each of the
        // two sensors make 3.
        listed += messages->Strings(i).Pos("Erforderliche Sensoren: 2") == 1;
        listed += messages->Strings(i).Pos("Sensor vom Typ") > 0;
    }
    EXPECT_EQ(listed, 3) << Utf8(messages->Text());
}

TEST_F(TemplateTest, AChannelCountBeyondItsLinesSkipsTheChannelsAndIsNamed) {
    StartWithPlugin();
    AddDevice("a", 1234, 2);
    // One channel stored: a count the section cannot hold is damage; the
    // rest of the template still loads.
    const struct {
        const char* count;
        bool skipped;
    } cases[] = {{"1", false}, {"2", true}, {"2000000000", true}, {"-1", true}};
    // "2" is the smallest count above the single stored line. Such a count is not cut down as the
    // sensor count is: the channels are left out altogether and the log reports 0 of them.
    for (const auto& c : cases) {
        tmp.write("c.px_wst", std::string("[General]\r\nMajorVersion=1\r\n\r\n[UsedChannels]\r\n"
                                          "Ch_0=Q7-0-In24-0\r\nCount=") +
                                  c.count + "\r\n\r\n[Description]\r\nLineCount=1\r\nL0=Rest\r\n");
        // Clears the questions of the previous round, so that the size checked below belongs to
        // this count alone.
        DialogService().Reset();
        ASSERT_EQ(window->LoadWorkspace(File("c.px_wst")), 0) << c.count;
        ASSERT_EQ(window->GetDescriptionLines()->Count(), 1) << c.count;
        EXPECT_EQ(Utf8(window->GetDescriptionLines()->Strings(0)), "Rest");
        EXPECT_EQ(Utf8(window->GetTemplateMessages()->Strings(0)),
                  std::string("Erforderliche Messkanäle: ") + (c.skipped ? "0" : "1"));
        if (c.skipped) {
            ASSERT_EQ(DialogService().Asked().size(), 1u) << c.count;
            EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
                      "Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt "
                      "werden. \r\nDatei: " +
                          tmp.file("c.px_wst") +
                          "\r\nÜbersprungen: [UsedChannels] Count=" + c.count);
        } else {
            EXPECT_TRUE(DialogService().Asked().empty()) << c.count;
        }
    }
}

TEST_F(TemplateTest, SensorsAreFoundByTypeThenByWideningTolerance) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234, 4);
    // Of two sensors of a type the smaller serial (as text) is taken.
    Sensor* second = AddSensor("KS80", "9");
    // As text "10" sorts before "9", because '1' is less than '9'. It is also added later, so
    // neither numeric order nor order of creation would give the expected result.
    Sensor* first = AddSensor("KS80", "10");
    Sensor* wide = AddSensor("Anders", "1", 2, 0.02);
    Sensor* far = AddSensor("Fern", "1", 3, 0.01);
    // Seventeen significant digits are enough to read a double back exactly, so the ratios 1.5 and
    // 1000 survive the way through the file.
    auto text = [](double value) {
        std::ostringstream out;
        out.precision(17);
        out << value;
        return out.str();
    };
    // Entries 0 and 2 carry only a type. Both ask for KS80, so the second must get the sensor the
    // first did not take. Entries 1 and 3 name a type that no sensor has and can be found only by
    // quantity and sensitivity, one off by 1.5, the other by 1000.
    const std::string body =
        "[General]\r\nMajorVersion=1\r\n\r\n[UsedChannels]\r\nCh_0=Q7-0-In24-0\r\nCh_1=Q7-0-In24-"
        "1\r\n"
        "Ch_2=Q7-0-In24-2\r\nCh_3=Q7-0-In24-3\r\nCount=4\r\n\r\n[Sensors]\r\n"
        "Q7-0-In24-0=Sensor-0\r\nQ7-0-In24-1=Sensor-1\r\nQ7-0-In24-2=Sensor-2\r\n"
        "Q7-0-In24-3=Sensor-3\r\nSensCount=4\r\nType_0=KS80\r\nType_1=Fehlt\r\nQID_1=2\r\n"
        "Sens_1=" +
        text(wide->GetSensitivitySI() / 1.5) + "\r\nType_2=KS80\r\nType_3=Fehlt\r\nQID_3=3\r\n" +
        "Sens_3=" + text(far->GetSensitivitySI() / 1000.0) + "\r\n";
    tmp.write("sensors.px_wst", body);

    ASSERT_EQ(window->LoadWorkspace(File("sensors.px_wst")), 0);
    EXPECT_EQ(inputs[0]->GetSensor(), first);
    EXPECT_EQ(inputs[1]->GetSensor(), wide);
    EXPECT_EQ(inputs[2]->GetSensor(), second);
    EXPECT_EQ(inputs[3]->GetSensor(), far);
    TStringList* log = window->GetTemplateMessages();
    EXPECT_NE(log->IndexOf("2: Sensor mit passenden Eigenschaften gefunden."), -1);
    EXPECT_NE(log->IndexOf("4: Sensor mit passenden Eigenschaften gefunden."), -1);
    // Only the last pass took the fourth one: that is worth a warning.
    EXPECT_TRUE(GridHas(1, "4: Sensor mit passenden Eigenschaften gefunden."));
    EXPECT_FALSE(GridHas(1, "2: Sensor mit passenden Eigenschaften gefunden."));
}

} // namespace
} // namespace korvel_test
