/*
 * Checks reading and writing of Sensors.ini through a sensor manager: the exact text, older
 * layouts, encodings, the template, the backup and damaged files. A typical test writes a file,
 * loads it and compares the groups in memory, the return code, the log and the dialogs asked, then
 * saves and looks at the file again. A load that is refused also blocks later saves, which return
 * -105 and leave file and backup alone until a load succeeds. The form, the directory and the
 * recorded sensor lists are shared through the fixture, so log, dialogs and lists are cleared
 * before the step whose effect is counted.
 */
#include "Quantity.h"
#include "VAZInput.h"
#include "sensormanager.h"

#include "SensorDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>

using namespace sensordbtest;

namespace {

namespace fs = std::filesystem;

using SensorDatabaseTest = SensorDatabaseFixture;

// The config lines of every sensor, group by group, for comparing databases.
std::vector<UnicodeString> Records(const TForm_SManager& form) {
    // Flattens the database to strings: one bracketed head for each group, followed by the config
    // text of its sensors. Two results are equal when groups, sensors and their order agree,
    // although the objects themselves were replaced by a load.
    std::vector<UnicodeString> out;
    for (const SensorGroup& g : form.Groups) {
        // Takes the stored Count, not the size of the sensor list, so a count that differs after
        // reading shows up too.
        out.push_back("[" + g.Name + "|" + g.Note + "|" + IntToStr(g.Count) + "]");
        for (const Sensor& s : g.Sensors) {
            TStringList lines;
            s.GetConfig(&lines, false);
            out.push_back(lines.Text());
        }
    }
    return out;
}

TEST_F(SensorDatabaseTest, WritesTheLayoutLineByLine) {
    TForm_SManager& f = Open();
    ASSERT_EQ(f.SaveSensorDatabase(), 0);
    // The empty last entry stands for the blank line that closes a section. An empty database
    // still gets its [General] section, which a later load needs in order to accept the file.
    EXPECT_EQ(Db(), Crlf({"[General]", "MajorVersion=2", "MinorVersion=0", "GroupCount=0", ""}));

    Sensor* s = f.AddSensorToGroup("Halle", "Acc", "12");
    ASSERT_NE(s, nullptr);
    // The addition has saved by itself. The values from Sensitivity on were not given in the call,
    // so this also pins the defaults of a new sensor.
    EXPECT_EQ(Db(), Crlf({"[General]", "MajorVersion=2", "MinorVersion=0", "GroupCount=1", "",
                          "[G0]", "Name=Halle", "Note=", "Count=1", "", "[G0_S0]", "Type=Acc",
                          "Serial=12", "Sensitivity=1", "Offset=0", "LastCalTime=0",
                          "CalInterval=12", "QuantityID=1", ""}));
}

TEST_F(SensorDatabaseTest, SavedDatabaseReadsBackUnchanged) {
    TForm_SManager& f = Open();
    Sensor* own = f.AddSensorToGroup("Eigene", "Druck", "7");
    ASSERT_NE(own, nullptr);
    QuantityT q;
    q.FullName = "Druck";
    q.ShortName = "p";
    q.Sign = "p";
    q.Units = {"bar", "Pa"};
    q.Multipliers = {1e-5, 1.0};
    ASSERT_EQ(own->SetQuantityID(UserQuantityID, false), 0);
    ASSERT_EQ(own->SetQuantity(0, q), 0);
    ASSERT_EQ(own->SetSensitivity(2.5, false), 0);
    own->SetLastCalTime(45000.5);
    own->SetCalInterval(24);
    ASSERT_NE(f.AddSensorToGroup("Eigene", "Acc", ""), nullptr);
    SensorGroup* empty = f.FindOrCreateGroup("Leer");
    ASSERT_NE(empty, nullptr);
    empty->Name = ""; // an empty name stays empty, the default is for a missing key
    // The value holds an equals sign itself, so a line must be split at its first one for the note
    // to come back whole.
    empty->Note = "Notiz mit = Zeichen";
    ASSERT_NE(f.AddSensorToGroup("Dritte", "Mic", "1"), nullptr);
    ASSERT_EQ(f.SaveSensorDatabase(), 0);
    // Two baselines are kept: the records must survive a load, and the text must survive a load
    // followed by a save, byte for byte.
    const std::string written = Db();
    const std::vector<UnicodeString> before = Records(f);

    ASSERT_EQ(f.LoadSensorDatabase(), 0);
    EXPECT_EQ(Records(f), before);
    EXPECT_EQ(GroupNames(), (std::vector<UnicodeString>{"Eigene", "", "Dritte"}));
    // Looked up again, because the load builds the sensors anew and the pointer from before it no
    // longer serves.
    Sensor* read = f.FindSensor("Druck 7");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetQuantityID(), UserQuantityID);
    EXPECT_EQ(read->GetQuantityUnit(0, 0), UnicodeString("bar"));
    EXPECT_DOUBLE_EQ(read->GetSensitivity(), 2.5);
    EXPECT_DOUBLE_EQ(read->GetLastCalTime(), 45000.5);
    ASSERT_EQ(f.SaveSensorDatabase(), 0);
    EXPECT_EQ(Db(), written);
}

TEST_F(SensorDatabaseTest, RecordsOfEveryLayoutVersion) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<UnicodeString> names;
        int quantity; // of the first sensor
    };
    // The last case also puts [General] behind the group and spells the record's section and its
    // type key in lower case, so neither the order of sections nor the case of names may matter to
    // the reader.
    const Case cases[] = {
        {"layout 1: a record without Standard is left out, the rest keeps its order",
         Crlf({"[General]", "MajorVersion=1", "GroupCount=1", "[G0]", "Name=A", "Count=3",
               "[G0_S0]", "Type=S0", "Standard=1", "[G0_S1]", "Type=S1", "Standard=0", "[G0_S2]",
               "Type=S2", "Standard=1"}),
         {"S0", "S2"},
         1},
        {"layout 2 with a catalogue quantity",
         Crlf({"[General]", "MajorVersion=2", "GroupCount=1", "[G0]", "Name=A", "Count=1",
               "[G0_S0]", "Type=S0", "Serial=", "Sensitivity=1", "Offset=0", "LastCalTime=0",
               "CalInterval=12", "QuantityID=3"}),
         {"S0"},
         3},
        {"layout 0: own quantities of the old record are kept",
         Crlf({"[G0]", "Name=A", "Count=1", "[General]", "GroupCount=1", "[g0_s0]", "type=S0",
               "QuantityCount=1", "FullName 0=Druck", "UnitCount 0=1", "Unit 0 0=bar"}),
         {"S0"},
         UserQuantityID},
    };
    TForm_SManager& f = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDb(c.file);
        ASSERT_EQ(f.LoadSensorDatabase(), 0);
        ASSERT_EQ(f.Groups.size(), 1u);
        EXPECT_EQ(SensorNames(Group(0)), c.names);
        // The count follows the sensors kept, not the file: the layout 1 case says Count=3 but
        // ends with 2, since S1 has Standard=0.
        EXPECT_EQ(Group(0).Count, static_cast<int>(c.names.size()));
        EXPECT_EQ(Group(0).Sensors.front().GetQuantityID(), c.quantity);

        // The next save numbers the sensors without gaps, in layout 2.
        ASSERT_EQ(f.SaveSensorDatabase(), 0);
        // After the save, S2 of the layout 1 case has moved from [G0_S2] to [G0_S1]. Reading it
        // back must give the same names and quantity.
        ASSERT_EQ(f.LoadSensorDatabase(), 0);
        EXPECT_EQ(SensorNames(Group(0)), c.names);
        EXPECT_EQ(Group(0).Sensors.front().GetQuantityID(), c.quantity);
    }
    // The file is now the one saved from the last case, which had no MajorVersion at all. It must
    // have been raised to layout 2 with its own quantity still in it.
    EXPECT_NE(Db().find("MajorVersion=2\r\n"), std::string::npos);
    EXPECT_NE(Db().find("FullName 0=Druck\r\n"), std::string::npos);
}

TEST_F(SensorDatabaseTest, CountsAndMissingSections) {
    struct Case {
        const char* what;
        std::string file;
        size_t groups;
        // May be shorter than the number of groups: with GroupCount=150 a hundred groups are made,
        // but just the first is looked at.
        std::vector<int> sensors; // per group, for the first groups
        bool warned;              // a count out of range: the file is refused
    };
    // Two limits work differently. A GroupCount of 150 is cut to 100 without complaint, while a
    // number above 10000 counts as damage and yields nothing for that count. None of these files
    // names a layout version, and their missing records are accepted: Count=250 gives 250 sensors
    // without a single record section.
    const Case cases[] = {
        {"GroupCount above 100 reads 100 groups",
         Crlf({"[General]", "GroupCount=150"}),
         100,
         {0},
         false},
        {"a group count of the TEDS import beyond 100 is read whole",
         Crlf({"[General]", "GroupCount=1", "[G0]", "Count=250"}),
         1,
         {250},
         false},
        {"a count beyond 10000 is not believed",
         Crlf({"[General]", "GroupCount=1", "[G0]", "Count=10001"}),
         1,
         {0},
         true},
        {"a count that is no number",
         Crlf({"[General]", "GroupCount=1", "[G0]", "Count=x"}),
         1,
         {0},
         true},
        {"GroupCount beyond 10000 gives no groups",
         Crlf({"[General]", "GroupCount=20000"}),
         0,
         {},
         true},
        {"a missing group section: default name, no note, no sensors",
         Crlf({"[General]", "GroupCount=2", "[G0]", "Name=Erste", "Note=n", "Count=0"}),
         2,
         {0, 0},
         false},
    };
    TForm_SManager& f = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is searched after each load, so a count reported in an earlier case would be
        // taken for one of this case.
        ClearLog();
        WriteDb(c.file);
        // Even with -103 the groups read so far stay, as the next checks show: a bad Count in [G0]
        // leaves that group in place with no sensors.
        ASSERT_EQ(f.LoadSensorDatabase(), c.warned ? -103 : 0);
        ASSERT_EQ(f.Groups.size(), c.groups);
        for (size_t g = 0; g < c.sensors.size(); ++g) {
            EXPECT_EQ(Group(static_cast<int>(g)).Sensors.size(), static_cast<size_t>(c.sensors[g]));
            EXPECT_EQ(Group(static_cast<int>(g)).Count, c.sensors[g]);
        }
        // The text matches both keys, as "GroupCount=" ends in "Count=".
        EXPECT_EQ(LoggedAt(1, "Count="), c.warned);
    }
    // The last case: the missing group G1.
    EXPECT_EQ(GroupNames(), (std::vector<UnicodeString>{"Erste", "Gruppe 1"}));
    EXPECT_EQ(Group(0).Note, UnicodeString("n"));
    EXPECT_TRUE(Group(1).Note.IsEmpty());
}

TEST_F(SensorDatabaseTest, UnnamedGroupsTakeTheGroupWordOfTheLanguage) {
    WriteDb(Crlf({"[General]", "GroupCount=3", "[G0]", "Name=", "[G2]", "Name=Zwei"}));
    TForm_SManager& f = Open();
    // An empty Name= is a name and stays empty; the missing [G1] gets the default, numbered with
    // its zero-based index.
    EXPECT_EQ(GroupNames(), (std::vector<UnicodeString>{"", "Gruppe 1", "Zwei"}));
    {
        // The catalogue entry is the word with its trailing space, to which the index is added.
        // The default name is made while reading, so the file has to be loaded again for the other
        // language to show.
        ScopedCatalogue english("Master", {{"Gruppe ", "Group "}});
        ASSERT_EQ(f.LoadSensorDatabase(), 0);
        EXPECT_EQ(GroupNames(), (std::vector<UnicodeString>{"", "Group 1", "Zwei"}));
    }
}

TEST_F(SensorDatabaseTest, TextEncodingOfTheFile) {
    struct Case {
        const char* what;
        UnicodeString name;
        std::string bytes; // the name as written
        bool bom;
    };
    const Case cases[] = {
        {"every character has a Windows-1252 byte", u"Gerät µ€", "Ger\xE4t \xB5\x80", false},
        {"one character beyond the code page makes the whole file UTF-8", u"Gerät ≥",
         "Ger\xC3\xA4t \xE2\x89\xA5", true},
    };
    TForm_SManager& f = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the file the load empties the memory, so each case ends with exactly one group.
        fs::remove(dir.file("Sensors.ini")); // an empty database
        ASSERT_EQ(f.LoadSensorDatabase(), 0);
        SensorGroup* g = f.FindOrCreateGroup(c.name);
        ASSERT_NE(g, nullptr);
        // The ü has a Windows-1252 byte of its own. In the second case it must still come out as
        // two UTF-8 bytes, which shows that one character in the name decides the encoding of the
        // whole file.
        g->Note = u"Prüfstand";
        ASSERT_EQ(f.SaveSensorDatabase(), 0);
        const std::string db = Db();
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the file begins with the UTF-8 mark.
        EXPECT_EQ(db.rfind("\xEF\xBB\xBF", 0) == 0, c.bom);
        EXPECT_NE(db.find("Name=" + c.bytes + "\r\n"), std::string::npos);
        // The literals are split before "fstand" because f is a hexadecimal digit and would
        // otherwise be read as part of the escape before it.
        EXPECT_NE(db.find(c.bom ? "Note=Pr\xC3\xBC"
                                  "fstand"
                                : "Note=Pr\xFC"
                                  "fstand"),
                  std::string::npos);
        ASSERT_EQ(f.LoadSensorDatabase(), 0);
        EXPECT_EQ(GroupNames(), std::vector<UnicodeString>{c.name});
        EXPECT_EQ(Group(0).Note, UnicodeString(u"Prüfstand"));
    }

    // Files of other writers: a byte-order mark decides, else Windows-1252.
    auto utf16le = [](std::u16string_view text) {
        // Starts with the little-endian byte-order mark; each UTF-16 unit then follows with its
        // low byte first.
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    };
    const std::pair<std::string, UnicodeString> files[] = {
        {"[General]\r\nGroupCount=1\r\n[G0]\r\nName=Ger\xE4t\r\n", u"Gerät"},
        {"\xEF\xBB\xBF[General]\r\nGroupCount=1\r\n[G0]\r\nName=\xE2\x89\xA5\r\n", u"≥"},
        {utf16le(u"[G0]\r\nName=≥ä\r\n[General]\r\nGroupCount=1\r\n"), u"≥ä"},
    };
    for (const auto& [bytes, name] : files) {
        WriteDb(bytes);
        ASSERT_EQ(f.LoadSensorDatabase(), 0);
        EXPECT_EQ(GroupNames(), std::vector<UnicodeString>{name});
    }
}

TEST_F(SensorDatabaseTest, TemplateStartsTheDatabase) {
    const std::string tmpl = Crlf({"[General]", "GroupCount=1", "[G0]", "Name=Vorlage"});
    dir.write("Sensors.Template.ini", tmpl);
    TForm_SManager& f = Open();
    EXPECT_EQ(GroupNames(), std::vector<UnicodeString>{"Vorlage"});
    // The new database equals the template byte for byte. It was copied rather than saved, since a
    // save would have added the version lines.
    EXPECT_EQ(Db(), tmpl);

    // Once the database exists the template is not looked at again.
    WriteDb(Crlf({"[General]", "GroupCount=1", "[G0]", "Name=Eigene"}));
    ASSERT_EQ(f.LoadSensorDatabase(), 0);
    EXPECT_EQ(GroupNames(), std::vector<UnicodeString>{"Eigene"});
    EXPECT_EQ(dir.read("Sensors.Template.ini"), tmpl);

    // Neither file: an empty database, and no file is made by reading.
    fs::remove(dir.file("Sensors.ini"));
    fs::remove(dir.file("Sensors.Template.ini"));
    EXPECT_EQ(f.LoadSensorDatabase(), 0);
    EXPECT_TRUE(f.Groups.empty());
    EXPECT_FALSE(fs::exists(dir.file("Sensors.ini")));
}

TEST_F(SensorDatabaseTest, SaveKeepsThePreviousFileAsBackup) {
    TForm_SManager& f = Open();
    // This save creates the first Sensors.ini, so there is no earlier file to move to the backup.
    ASSERT_EQ(f.SaveSensorDatabase(), 0);
    EXPECT_FALSE(fs::exists(dir.file("Sensors.Backup.ini"))); // nothing to keep yet

    const std::string previous = Crlf({"[General]", "GroupCount=1", "[G0]", "Name=Alt"});
    WriteDb(previous);
    // Two days back, so that the time found on the backup must have been carried over from the old
    // file and cannot be the time of the save.
    const auto stamp = fs::last_write_time(dir.file("Sensors.ini")) - std::chrono::hours(48);
    fs::last_write_time(dir.file("Sensors.ini"), stamp);
    ASSERT_EQ(f.LoadSensorDatabase(), 0);
    f.Groups.front().Name = "Neu";
    ASSERT_EQ(f.SaveSensorDatabase(), 0);
    EXPECT_EQ(dir.read("Sensors.Backup.ini"), previous);
    EXPECT_EQ(fs::last_write_time(dir.file("Sensors.Backup.ini")), stamp);
    EXPECT_NE(Db().find("Name=Neu\r\n"), std::string::npos);
}

TEST_F(SensorDatabaseTest, NewerLayoutIsReportedAndNeverOverwritten) {
    WriteDb(Crlf({"[General]", "GroupCount=1", "[G0]", "Name=Bekannt"}));
    TForm_SManager& f = Open();
    const std::string newer =
        Crlf({"[General]", "MajorVersion=3", "GroupCount=1", "[G0]", "Name=Zukunft"});
    WriteDb(newer);
    DialogService().Reset();

    // The version is judged before memory is touched: the group from the earlier file is still
    // there, while damaged files can leave a partly read database behind.
    EXPECT_EQ(f.LoadSensorDatabase(), -105);
    EXPECT_EQ(GroupNames(), std::vector<UnicodeString>{"Bekannt"}); // memory as it was
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_GT(DialogService().Asked()[0].Text.Pos("Sensors.ini"), 0);
    EXPECT_TRUE(LoggedAt(1, "layout 3"));

    // Saves leave the file and the backup alone but still tell the instruments.
    sensorLists.clear();
    // The addition succeeds in memory even though its save is refused; the caller gets a sensor,
    // not an error.
    ASSERT_NE(f.AddSensorToGroup("Bekannt", "Neu", ""), nullptr);
    EXPECT_EQ(f.SaveSensorDatabase(), -105);
    EXPECT_EQ(Db(), newer);
    EXPECT_FALSE(fs::exists(dir.file("Sensors.Backup.ini")));
    ASSERT_FALSE(sensorLists.empty());
    // The group had no sensors before, so the list sent out holds just the new one.
    EXPECT_EQ(sensorLists.back().size(), 1u);

    // A readable file again: read and written as usual.
    WriteDb(Crlf({"[General]", "MajorVersion=2", "GroupCount=0"}));
    // A successful load lifts the block, and the next save writes again and makes its backup.
    EXPECT_EQ(f.LoadSensorDatabase(), 0);
    EXPECT_EQ(f.SaveSensorDatabase(), 0);
    EXPECT_TRUE(fs::exists(dir.file("Sensors.Backup.ini")));
}

TEST_F(SensorDatabaseTest, UnreadableFileIsReportedAndNotOverwritten) {
    // A directory under the file's name can be neither opened nor read as a file, whatever rights
    // the test runs with.
    fs::create_directory(dir.file("Sensors.ini"));
    TForm_SManager& f = Open();
    DialogService().Reset();
    EXPECT_EQ(f.LoadSensorDatabase(), -103);
    EXPECT_EQ(DialogService().Asked().size(), 1u);
    // A file that cannot be read is logged at level 2, whereas damaged content is logged at level
    // 1.
    EXPECT_TRUE(LoggedAt(2, "Sensors.ini"));
    ASSERT_NE(f.AddSensorToGroup("A", "S", ""), nullptr);
    EXPECT_EQ(f.SaveSensorDatabase(), -105);
    EXPECT_TRUE(fs::is_directory(dir.file("Sensors.ini")));

    fs::remove(dir.file("Sensors.ini"));
    // With the directory gone there is simply no database, which is a valid empty start and allows
    // saving again.
    EXPECT_EQ(f.LoadSensorDatabase(), 0);
    EXPECT_EQ(f.SaveSensorDatabase(), 0);
    EXPECT_TRUE(fs::is_regular_file(dir.file("Sensors.ini")));
}

TEST_F(SensorDatabaseTest, DamagedCountsAreReportedAndNeitherFileNorBackupIsOverwritten) {
    struct Case {
        const char* what;
        const char* general;
        const char* secondGroup;
    };
    const Case cases[] = {
        {"GroupCount beyond 10000", "GroupCount=20000", "Count=0"},
        {"a group count beyond 10000", "GroupCount=2", "Count=10001"},
        {"a group count that is no number", "GroupCount=2", "Count=viele"},
        {"a negative group count", "GroupCount=2", "Count=-1"},
    };
    const std::string backup = Crlf({"[General]", "GroupCount=0"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first group is complete and the damage sits in GroupCount or in the second group, so
        // the test can tell what was read before the bad count from what comes after it.
        const std::string damaged =
            Crlf({"[General]", "MajorVersion=2", c.general, "[G0]", "Name=Halle", "Count=1",
                  "[G0_S0]", "Type=Alt", "Serial=1", "Sensitivity=1", "Offset=0", "LastCalTime=0",
                  "CalInterval=12", "QuantityID=1", "[G1]", "Name=Zwei", c.secondGroup});
        WriteDb(damaged);
        dir.write("Sensors.Backup.ini", backup);
        DialogService().Reset();
        // Here the load made by opening the form is the one under test, so dialogs are reset and
        // both files written before it.
        TForm_SManager& f = Open();
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        EXPECT_GT(DialogService().Asked()[0].Text.Pos("Sensors.ini"), 0);
        EXPECT_TRUE(LoggedAt(1, "is not a valid count"));
        // What was read before the damage stays in memory.
        if (std::string(c.general) == "GroupCount=2") {
            ASSERT_EQ(GroupNames(), (std::vector<UnicodeString>{"Halle", "Zwei"}));
            EXPECT_EQ(SensorNames(Group(0)), std::vector<UnicodeString>{"Alt 1"});
            // The bad count costs the second group its sensors, not its name, which was read from
            // the same section.
            EXPECT_TRUE(Group(1).Sensors.empty());
        } else {
            // With an unusable GroupCount no group is read, not even the intact [G0].
            EXPECT_TRUE(f.Groups.empty());
        }

        // Two saves, as two changes make them: neither reaches either file.
        ASSERT_NE(f.AddSensorToGroup("Halle", "Neu", "2"), nullptr);
        EXPECT_EQ(f.SaveSensorDatabase(), -105);
        EXPECT_EQ(Db(), damaged);
        EXPECT_EQ(dir.read("Sensors.Backup.ini"), backup);
        // The form goes at the end of the round, as the next round opens one again and expects the
        // dialog of its first load.
        form.reset();
    }
}

TEST_F(SensorDatabaseTest, AFileThatIsNoDatabaseIsRefusedAndNeitherItNorTheBackupIsOverwritten) {
    TForm_SManager& f = Open();
    ASSERT_NE(f.AddSensorToGroup("Halle", "Acc", "1"), nullptr);
    ASSERT_NE(f.AddSensorToGroup("Halle", "Acc", "2"), nullptr);
    ASSERT_NE(f.AddSensorToGroup("Werk", "Mic", "3"), nullptr);
    const std::string good = Db();
    // Returns the saved text up to a mark plus some characters of the mark itself. For example,
    // "Serial=1" with 7 extra ends the file in "Serial=", a key whose value is gone. The start
    // position selects a later occurrence, such as the Sensitivity line of the second sensor.
    const auto cutBefore = [&](const std::string& mark, size_t extra, size_t from = 0) {
        const size_t at = good.find(mark, from);
        EXPECT_NE(at, std::string::npos) << mark;
        return good.substr(0, at + extra);
    };
    std::string random(3000, '\0');
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 bits(7);
    for (char& c : random)
        c = static_cast<char>(bits() & 0xFF);
    std::string badLine = good;
    badLine.insert(badLine.find("[G0_S1]"), "\x01\xFE Sensor\r\n");

    // For files refused as a whole these are the groups loaded just before. The last two cuts lie
    // behind both group heads, so there the names are the same whether kept or read.
    const std::vector<UnicodeString> before{"Halle", "Werk"};
    // A cut ahead of [G1] leaves a GroupCount of 2 with one group section, and the second group
    // gets its default name.
    const std::vector<UnicodeString> cutAfterG0{"Halle", "Gruppe 1"};
    struct Case {
        const char* what;
        std::string file;
        const char* logged;
        std::vector<UnicodeString> groups; // in memory afterwards
    };
    const Case cases[] = {
        {"random bytes", random, "has no [General]", before},
        {"an empty file", "", "has no [General]", before},
        {"sections without [General]", Crlf({"[G0]", "Name=A", "Count=0"}), "has no [General]",
         before},
        {"[General] without GroupCount", Crlf({"[General]", "MajorVersion=2"}), "no GroupCount",
         before},
        {"a layout version that is no number",
         Crlf({"[General]", "MajorVersion=zwei", "GroupCount=0"}), "MajorVersion=zwei", before},
        {"a line that does not parse", badLine, "line 20 ", before},
        {"cut in [General]", cutBefore("MinorVersion", 3), "no GroupCount", before},
        {"cut in a key",
         cutBefore("Sensitivity", 5, good.find("[G0_S1]")),
         "is cut",
         {"Halle", "Gruppe 1"}},
        {"cut in a value", cutBefore("Serial=1", 7), "[G0_S1]", cutAfterG0},
        {"cut at the end of a line", cutBefore("[G1]", 0), "[G1]", cutAfterG0},
        {"cut before the last line's end", good.substr(0, good.rfind("QuantityID=1") + 12),
         "last line 41 ", before},
        {"cut after a whole line inside the last record",
         cutBefore("Offset", 0, good.find("[G1_S0]")), "[G1_S0] of", before},
    };
    const std::string backup = Crlf({"[General]", "MajorVersion=2", "GroupCount=0"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round first loads the good file, which lifts the block left by the previous round
        // and gives memory a known content to compare with.
        WriteDb(good);
        ASSERT_EQ(f.LoadSensorDatabase(), 0);
        WriteDb(c.file);
        dir.write("Sensors.Backup.ini", backup);
        DialogService().Reset();
        ClearLog();

        EXPECT_EQ(f.LoadSensorDatabase(), -103);
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        EXPECT_GT(DialogService().Asked()[0].Text.Pos("Sensors.ini"), 0);
        EXPECT_TRUE(LoggedAt(1, c.logged));
        EXPECT_EQ(GroupNames(), c.groups);

        // Two saves, as two changes make them: neither reaches either file.
        ASSERT_NE(f.AddSensorToGroup("Halle", "Neu", ""), nullptr);
        EXPECT_EQ(f.SaveSensorDatabase(), -105);
        EXPECT_EQ(Db(), c.file);
        EXPECT_EQ(dir.read("Sensors.Backup.ini"), backup);
    }

    // The database as written: read and saved as before, the backup from it.
    WriteDb(good);
    // The load also drops the sensors added in the rounds above, which is why the save reproduces
    // the good text exactly.
    EXPECT_EQ(f.LoadSensorDatabase(), 0);
    EXPECT_EQ(GroupNames(), before);
    EXPECT_EQ(f.SaveSensorDatabase(), 0);
    EXPECT_EQ(Db(), good);
    EXPECT_EQ(dir.read("Sensors.Backup.ini"), good);
}

TEST_F(SensorDatabaseTest, ACutRecordIsNotMeasuredWithAndTheFileIsRefused) {
    // The shipped database: eight records written whole, the last one of
    // DemoAcc 1008.
    std::ifstream in(PX_TESTSUPPORT_DIR "/../manager/trainer/demo/Sensors.Template.ini",
                     std::ios::binary);
    const std::string shipped{std::istreambuf_iterator<char>(in), {}};
    // The search runs from the end, so it finds the line in the eighth record; the cuts below are
    // measured from here.
    const size_t last = shipped.rfind("Sensitivity=10.197");
    ASSERT_NE(last, std::string::npos);
    // The case that takes two characters off the end relies on the file ending with this line and
    // its line end.
    ASSERT_EQ(shipped.substr(shipped.size() - 14), "QuantityID=1\r\n");

    // The same sensor with its own quantity, in front of another one; a unit
    // line of it is gone.
    TForm_SManager& f = Open();
    Sensor* own = f.AddSensorToGroup("Eigene", "Druck", "7");
    ASSERT_NE(own, nullptr);
    QuantityT q;
    q.FullName = "Druck";
    q.Units = {"bar", "Pa"};
    q.Multipliers = {1e-5, 1.0};
    ASSERT_EQ(own->SetQuantityID(UserQuantityID, false), 0);
    ASSERT_EQ(own->SetQuantity(0, q), 0);
    ASSERT_NE(f.AddSensorToGroup("Eigene", "Acc", "8"), nullptr);
    std::string withoutUnit = Db();
    const size_t unit = withoutUnit.find("Multiplier 1 2=1\r\n");
    ASSERT_NE(unit, std::string::npos);
    // The erased line is 18 characters long with its line end. All that remains is well formed, so
    // just the missing key can give the damage away.
    withoutUnit.erase(unit, 18);

    struct Case {
        const char* what;
        std::string file;
        const char* logged;
        std::vector<UnicodeString> sensors; // read, in file order
    };
    std::vector<UnicodeString> first7;
    for (int serial = 1001; serial <= 1007; ++serial)
        first7.push_back("DemoAcc " + IntToStr(serial));
    // The key with its equals sign takes 12 characters, so 14 keep "Sensitivity=10", a valid
    // number but the wrong one; the missing line end is what betrays it. With 20 the whole line of
    // 18 and its line end remain, and the record is refused for the keys that follow.
    const Case cases[] = {
        {"cut inside the last value: 10 of 10.197", shipped.substr(0, last + 14), "last line 77 ",
         first7},
        {"cut after the line", shipped.substr(0, last + 20), "[G0_S7] of", first7},
        {"the last line's end is gone", shipped.substr(0, shipped.size() - 2), "last line 81 ",
         first7},
        {"a unit of an own quantity is gone",
         withoutUnit,
         "lacks the key Multiplier 1 2",
         {"Acc 8"}},
    };
    const std::string backup = Crlf({"[General]", "MajorVersion=2", "GroupCount=0"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDb(c.file);
        dir.write("Sensors.Backup.ini", backup);
        DialogService().Reset();
        ClearLog();

        EXPECT_EQ(f.LoadSensorDatabase(), -103);
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        EXPECT_GT(DialogService().Asked()[0].Text.Pos("Sensors.ini"), 0);
        EXPECT_TRUE(LoggedAt(1, c.logged));
        std::vector<UnicodeString> read;
        for (const SensorGroup& g : f.Groups)
            for (const Sensor& sensor : g.Sensors)
                read.push_back(sensor.GetDescription());
        // A damaged record is left out on its own and the whole ones are kept, also those behind
        // it: "Druck 7" lacks a key, yet "Acc 8" after it is read.
        EXPECT_EQ(read, c.sensors);
        // The records read whole keep their values.
        if (Sensor* s = f.FindSensor("DemoAcc 1007")) {
            EXPECT_DOUBLE_EQ(s->GetSensitivity(), 10.197);
            EXPECT_DOUBLE_EQ(s->GetLastCalTime(), 46000.0);
            EXPECT_DOUBLE_EQ(s->GetCalInterval(), 365.0);
        }

        // Neither file is written over.
        ASSERT_NE(f.AddSensorToGroup("Neu", "Acc", "9"), nullptr);
        EXPECT_EQ(f.SaveSensorDatabase(), -105);
        EXPECT_EQ(Db(), c.file);
        EXPECT_EQ(dir.read("Sensors.Backup.ini"), backup);
    }

    // The shipped file itself is read whole.
    WriteDb(shipped);
    EXPECT_EQ(f.LoadSensorDatabase(), 0);
    ASSERT_NE(f.FindSensor("DemoAcc 1008"), nullptr);
    EXPECT_DOUBLE_EQ(f.FindSensor("DemoAcc 1008")->GetSensitivity(), 10.197);
}

TEST_F(SensorDatabaseTest, FailedWriteLeavesTheOldFileWhole) {
    TForm_SManager& f = Open();
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(f.AddSensorToGroup("Halle", "Sensor", IntToStr(i)), nullptr);
    const std::string old = Db();
    ASSERT_FALSE(old.empty());
    // The next save makes the backup anew, from the file with five sensors.
    fs::remove(dir.file("Sensors.Backup.ini"));
    ASSERT_NE(f.AddSensorToGroup("Halle", "Sensor", "neu"), nullptr); // saved: 6 sensors
    const std::string six = Db();
    f.Groups.front().Name = "Eine Halle mit einem langen Namen";
    DialogService().Reset();
    {
        // A file of the present size still fits, with 8 bytes to spare. The longer name adds 28
        // characters and the note 200, so the new text runs into the limit partway. The block ends
        // before the checks, which lifts the limit again.
        ScopedFileSizeLimitT limit(static_cast<rlim_t>(six.size()) + 8);
        ASSERT_TRUE(limit.ok());
        // The new text is longer than the limit allows.
        f.Groups.front().Note = std::string(200, 'n').c_str();
        EXPECT_EQ(f.SaveSensorDatabase(), -103);
    }
    EXPECT_EQ(Db(), six);
    EXPECT_TRUE(LoggedAt(2, "Sensors.ini"));
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    // Nothing but the database and its backup may remain, so a half-written file under another
    // name counts as a failure.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Sensors.ini" || name == "Sensors.Backup.ini") << name;
    }
}

TEST_F(SensorDatabaseTest, ReadingAgainDetachesSensorsAndRenewsTheInstrumentsList) {
    WriteDb(Crlf({"[General]", "GroupCount=1", "[G0]", "Name=A", "Count=2", "[G0_S0]", "Type=S0",
                  "QuantityID=1", "[G0_S1]", "Type=S1", "QuantityID=1"}));
    TForm_SManager& f = Open();
    auto input = std::make_unique<VAZInput>();
    Sensor* old = f.FindSensor("S1");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(input->ConnectSensor(old), 0);
    sensorLists.clear();

    ASSERT_EQ(f.LoadSensorDatabase(), 0);
    // After the reload the input still has a sensor object, but an unnamed one in place of the
    // connected S1. The new S1 is not linked to it by its name.
    EXPECT_NE(input->GetSensor(), nullptr);
    EXPECT_TRUE(input->GetSensorDescr().IsEmpty()); // the placeholder again
    EXPECT_EQ(f.FindSensor("S1")->GetInput(), nullptr);
    // One load sends exactly one list, and it holds the new sensors in file order.
    ASSERT_EQ(sensorLists.size(), 1u);
    EXPECT_EQ(sensorLists[0], (std::vector<Sensor*>{f.FindSensor("S0"), f.FindSensor("S1")}));
    input.reset();
}

TEST_F(SensorDatabaseTest, WithoutConfigDirectoryNothingIsReadOrWritten) {
    // Set before the form is opened, so that its first load already runs without a directory
    // although a file lies there.
    SManagerHost.ConfigDir = nullptr;
    WriteDb(Crlf({"[General]", "GroupCount=1", "[G0]", "Name=A"}));
    TForm_SManager& f = Open();
    EXPECT_TRUE(f.Groups.empty());
    ASSERT_NE(f.AddSensorToGroup("B", "S", ""), nullptr);
    EXPECT_EQ(f.LoadSensorDatabase(), 0);
    // Without a directory the load returns 0 and leaves memory alone, so the group just added is
    // still there; the save likewise returns 0 without touching the file.
    EXPECT_EQ(GroupNames(), std::vector<UnicodeString>{"B"});
    EXPECT_EQ(f.SaveSensorDatabase(), 0);
    EXPECT_EQ(Db(), Crlf({"[General]", "GroupCount=1", "[G0]", "Name=A"}));
}

} // namespace
