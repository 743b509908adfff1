/*
 * Checks how a sensor manager finds, lists and adds sensors, and how a dB reference spreads
 * through their quantities. Most tests write the hand-edited file first and then open the form on
 * it, so the groups in memory mirror that text; the group limit test starts with an empty database
 * instead. Results are compared by address with the objects held in the form's groups, and
 * additions also with the saved file, the tree nodes and the sensor lists sent out.
 */
#include "ComCtrls.h"
#include "Quantity.h"
#include "sensormanager.h"

#include "SensorDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace sensordbtest;

namespace {

using SensorLookupTest = SensorDatabaseFixture;

// Two groups each with a sensor "X 1" (only a hand-edited file has that) and
// sensors of three quantities.
const std::string HandEdited =
    Crlf({"[General]", "MajorVersion=2", "GroupCount=3", "[G0]", "Name=Erste", "Count=2"}) +
    Crlf({"[G0_S0]", "Type=X", "Serial=1", "Sensitivity=1", "Offset=0", "LastCalTime=0",
          "CalInterval=12", "QuantityID=1"}) +
    Crlf({"[G0_S1]", "Type=Beschl", "Serial=", "Sensitivity=1", "Offset=0", "LastCalTime=0",
          "CalInterval=12", "QuantityID=1"}) +
    Crlf({"[G1]", "Name=Zweite", "Count=2"}) +
    Crlf({"[G1_S0]", "Type=X", "Serial=1", "Sensitivity=1", "Offset=0", "LastCalTime=0",
          "CalInterval=12", "QuantityID=2"}) +
    Crlf({"[G1_S1]", "Type=Druck", "Serial=", "Sensitivity=1", "Offset=0", "LastCalTime=0",
          "CalInterval=12", "QuantityID=5"}) +
    Crlf({"[G2]", "Name=Halle", "Count=0"});

// Units and Multipliers run in parallel, so the index of the "dB" unit also picks its factor. A
// slot without that unit gives NaN, which equals nothing and so fails an equality check.
double DbMultiplier(const Sensor* sensor, int slot) {
    const QuantityT* q = sensor->GetQuantity(slot);
    for (size_t i = 0; i < q->Units.size(); ++i)
        if (q->Units[i] == u"dB")
            return q->Multipliers[i];
    return std::numeric_limits<double>::quiet_NaN();
}

TEST_F(SensorLookupTest, NamesAreFoundExactlyAndTheFirstMatchWins) {
    WriteDb(HandEdited);
    TForm_SManager& f = Open();
    Group(2).Name = " Halle "; // as a hand-edited name could be
    SensorGroup* group = nullptr;
    Sensor* x = f.FindSensorAndGroup("X 1", group);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(group, &Group(0));
    EXPECT_EQ(x, &Group(0).Sensors.front());
    EXPECT_EQ(f.FindSensor("X 1"), x);
    // A full name is the type, a space and the serial, compared with case. "X" alone misses
    // because both X sensors have a serial, while "Beschl" with its empty serial is found by the
    // type alone.
    EXPECT_EQ(f.FindSensor("x 1"), nullptr);
    EXPECT_EQ(f.FindSensor("X"), nullptr);
    EXPECT_FALSE(f.IsNameFree("X 1"));
    EXPECT_TRUE(f.IsNameFree("X 2"));
    group = nullptr;
    EXPECT_EQ(f.FindSensorAndGroup("Fehlt", group), nullptr);
    EXPECT_EQ(group, nullptr);

    // Group names: the lookup takes the stored name as it stands, the free
    // test compares it trimmed.
    EXPECT_EQ(f.FindGroup("Zweite"), &Group(1));
    EXPECT_EQ(f.FindGroup("Halle"), nullptr);
    EXPECT_EQ(f.FindGroup(" Halle "), &Group(2));
    EXPECT_FALSE(f.IsGroupNameFree("Halle"));
    EXPECT_FALSE(f.IsGroupNameFree("Erste"));
    EXPECT_TRUE(f.IsGroupNameFree("erste"));
}

TEST_F(SensorLookupTest, SensorListsAreCompleteCopiesInDatabaseOrder) {
    WriteDb(HandEdited);
    TForm_SManager& f = Open();
    // The null entry put in beforehand shows that the call replaces the vector's content; an
    // appending call would leave five entries instead of four.
    std::vector<Sensor*> all{nullptr};
    EXPECT_EQ(f.GetAllSensors(all), 0);
    std::vector<Sensor*> expected;
    for (SensorGroup& g : f.Groups)
        for (Sensor& s : g.Sensors)
            expected.push_back(&s);
    // Two sensors in each of the first two groups and none in the third. The two named "X 1" both
    // count, since a list does not merge equal names.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(all, expected);
    std::list<Sensor*> listed{nullptr, nullptr};
    EXPECT_EQ(f.GetAllSensorPointers(listed), 0);
    EXPECT_EQ(std::vector<Sensor*>(listed.begin(), listed.end()), expected);

    std::filesystem::remove(dir.file("Sensors.ini")); // an empty database
    ASSERT_EQ(f.LoadSensorDatabase(), 0);
    EXPECT_EQ(f.GetAllSensors(all), 0);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(f.GetAllSensorPointers(listed), 0);
    EXPECT_TRUE(listed.empty());
}

TEST_F(SensorLookupTest, AddingASensorCreatesItsGroupAndWritesTheFile) {
    WriteDb(HandEdited);
    TForm_SManager& f = Open();
    EXPECT_EQ(f.FindOrCreateGroup("Erste"), &Group(0));
    ASSERT_EQ(f.Groups.size(), 3u);

    // Emptied here so that the list checked below must come from the addition, not from opening
    // the form.
    sensorLists.clear();
    Sensor* s = f.AddSensorToGroup("Neu", "Mic", "77");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GroupNames(), (std::vector<UnicodeString>{"Erste", "Zweite", "Halle", "Neu"}));
    EXPECT_EQ(SensorNames(Group(3)), std::vector<UnicodeString>{"Mic 77"});
    EXPECT_EQ(Group(3).Count, 1);
    EXPECT_EQ(s->GetQuantityID(), 1);
    EXPECT_EQ(s->GetQuantityDB(), f.Quantities.get());
    // No save is called here: the addition writes the file itself. The new group is the fourth,
    // hence index 3 in the section name.
    EXPECT_NE(Db().find("[G3_S0]\r\nType=Mic\r\nSerial=77\r\n"), std::string::npos);
    ASSERT_FALSE(sensorLists.empty());
    EXPECT_EQ(sensorLists.back().back(), s);

    // Both show in the tree.
    auto* groupNode = Group(3).Node;
    ASSERT_NE(groupNode, nullptr);
    EXPECT_EQ(groupNode->Text(), UnicodeString("Neu"));
    EXPECT_EQ(groupNode->ImageIndex(), 3);
    EXPECT_EQ(groupNode->Data(), &Group(3));
    ASSERT_EQ(groupNode->Count(), 1);
    EXPECT_EQ(groupNode->Item(0)->Data(), s);
    EXPECT_EQ(s->GetNode(), groupNode->Item(0));
}

TEST_F(SensorLookupTest, NoGroupBeyondTheHundredth) {
    TForm_SManager& f = Open();
    for (int i = 0; i < 99; ++i)
        ASSERT_NE(f.FindOrCreateGroup("G" + IntToStr(i)), nullptr);
    // The 99 groups before it make this the hundredth, the last one accepted. At the limit a new
    // name gives null and changes neither memory nor file, while existing groups are still found
    // and still take sensors.
    SensorGroup* last = f.FindOrCreateGroup("Letzte");
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->Node, nullptr);
    EXPECT_EQ(last->Node->Text(), UnicodeString("Letzte"));
    EXPECT_EQ(last->Node->Data(), last);
    ASSERT_EQ(f.SaveSensorDatabase(), 0);
    const std::string file = Db();

    EXPECT_EQ(f.FindOrCreateGroup("Zu viel"), nullptr);
    EXPECT_EQ(f.AddSensorToGroup("Zu viel", "S", "1"), nullptr);
    EXPECT_EQ(f.Groups.size(), 100u);
    EXPECT_EQ(Db(), file);
    EXPECT_EQ(f.FindOrCreateGroup("Letzte"), last);
    EXPECT_NE(f.AddSensorToGroup("Letzte", "S", "1"), nullptr);
}

TEST_F(SensorLookupTest, DbReferenceReachesEverySlotOfTheQuantity) {
    WriteDb(HandEdited);
    TForm_SManager& f = Open();
    Sensor* accel = f.FindSensor("Beschl");
    Sensor* firstX = f.FindSensor("X 1"); // the one of the first group: acceleration
    // Taken by position, because a lookup of "X 1" stops at the sensor in the first group.
    Sensor* velocity = &Group(1).Sensors.front();
    Sensor* pressure = f.FindSensor("Druck");
    ASSERT_TRUE(accel && firstX && pressure);
    ASSERT_EQ(velocity->GetQuantityID(), 2);

    // Gathers the multipliers of all five slots of all sensors, so one comparison shows whether
    // anything changed anywhere.
    auto snapshot = [&f] {
        std::vector<double> m;
        std::vector<Sensor*> all;
        f.GetAllSensors(all);
        for (Sensor* s : all)
            for (int slot = -2; slot <= 2; ++slot)
                for (double v : s->GetQuantity(slot)->Multipliers)
                    m.push_back(v);
        return m;
    };
    const std::vector<double> before = snapshot();
    EXPECT_EQ(f.SetdBReference(1e-3, 6), 0); // sound pressure: no sensor has it
    EXPECT_EQ(snapshot(), before);

    const double accelDb = DbMultiplier(accel, 0);
    // The dB multiplier is the reciprocal of the reference: 1 / 1e-8 = 1e8. Slots of other
    // quantities, such as slot 0 of the acceleration sensor, must keep their factor.
    EXPECT_EQ(f.SetdBReference(1e-8, 2), 0);
    // Velocity is slot 1 of an acceleration sensor and slot 0 of a velocity one.
    EXPECT_DOUBLE_EQ(DbMultiplier(accel, 1), 1e8);
    EXPECT_DOUBLE_EQ(DbMultiplier(firstX, 1), 1e8);
    EXPECT_DOUBLE_EQ(DbMultiplier(velocity, 0), 1e8);
    EXPECT_DOUBLE_EQ(DbMultiplier(accel, 0), accelDb);
    EXPECT_NE(DbMultiplier(velocity, 1), 1e8);
}

} // namespace
