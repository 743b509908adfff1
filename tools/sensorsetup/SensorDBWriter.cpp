/*
 * Checks a sensor database and converts one of an older layout. The conversion runs the check
 * itself and relies on it: the count reads that follow ignore the state they return. It then loads
 * the records into sensor objects, builds the complete new text in memory and saves it as the last
 * step, so a failure earlier on has changed nothing on disk.
 */
#include "SensorDBWriter.h"

#include "Classes.h"
#include "Exceptions.h"
#include "Inihelper.h"
#include "ProfileEdit.h"
#include "Quantity.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <memory>
#include <vector>

namespace {

// Holds a group between reading and writing; a sensor's place in the vector becomes its index in
// the new file.
struct Group {
    UnicodeString name;
    UnicodeString note;
    std::vector<std::unique_ptr<Sensor>> sensors;
};

} // namespace

bool CheckSensorDatabase(const TMemIniFile& ini, UnicodeString& error) {
    const UnicodeString file = "\"" + ini.FileName() + "\"";
    int groups = 0;
    switch (ReadSensorFileCount(ini, "General", "GroupCount", groups)) {
    case CountState::Missing:
        error = file + " has no GroupCount.";
        return false;
    case CountState::Corrupt:
        error = file + " is corrupt: GroupCount=" + ini.ReadString("General", "GroupCount", "");
        return false;
    case CountState::Valid:
        break;
    }
    const UnicodeString header = SensorFileHeaderDefect(ini);
    if (!header.IsEmpty()) {
        error = file + " " + header + ".";
        return false;
    }
    // This parses the file on disk again instead of asking ini, because the count and section
    // lookups on ini do not reveal a line that belongs to nothing.
    if (const int line = FirstUnreadSensorFileLine(ini.FileName()); line > 0) {
        error = file + " is corrupt: line " + IntToStr(line) +
                " is neither a section, a key nor a comment.";
        return false;
    }
    // Every section a file of the current layout counts is written; one
    // missing means the file was cut.
    const bool current = ini.ReadInteger("General", "MajorVersion", 0) == SensorDBLayoutVersion;
    // Returns true for a missing section only in the current layout; older files pass, and their
    // absent records are left to the sensor class during conversion.
    const auto cut = [&](const UnicodeString& section) {
        if (current && !ini.SectionExists(section)) {
            error = file + " is cut: it lacks the section [" + section + "] it counts.";
            return true;
        }
        return false;
    };
    for (int i = 0; i < groups; ++i) {
        int count = 0;
        // Only Corrupt is refused here: a group without a Count passes, unlike a file without
        // GroupCount.
        if (ReadSensorFileCount(ini, SensorGroupSection(i), "Count", count) ==
            CountState::Corrupt) {
            error = file + " is corrupt: " + SensorGroupSection(i) +
                    " Count=" + ini.ReadString(SensorGroupSection(i), "Count", "");
            return false;
        }
        if (cut(SensorGroupSection(i))) {
            return false;
        }
        for (int k = 0; k < count; ++k) {
            if (cut(SensorRecordSection(i, k))) {
                return false;
            }
        }
    }
    return true;
}

int RewriteSensorDatabase(const UnicodeString& path, UnicodeString& error) {
    if (!FileExists(path)) {
        return 0;
    }
    // Declared outside the try block because the records are read through it long after opening
    // has succeeded.
    std::unique_ptr<TMemIniFile> ini;
    try {
        ini = std::make_unique<TMemIniFile>(path, TextEncoding::Ansi);
    } catch (const Exception& e) {
        error = e.Message;
        return -1;
    }
    const int version = ini->ReadInteger("General", "MajorVersion", 0);
    // This comes before the check, so a file of layout 2 or later returns 0 without being
    // validated; a caller that needs validation must call CheckSensorDatabase itself.
    if (version >= SensorDBLayoutVersion) {
        return 0;
    }
    if (!CheckSensorDatabase(*ini, error)) {
        return -1;
    }
    if (IsReadOnlyFile(path)) {
        error = "The file \"" + path + "\" is read-only.";
        return -1;
    }

    int groupCount = 0;
    ReadSensorFileCount(*ini, "General", "GroupCount", groupCount);
    // Declared before groups and therefore destroyed after the sensors that were given its
    // address.
    QuantityDBT catalogue;
    std::vector<Group> groups(static_cast<size_t>(groupCount));
    for (int i = 0; i < groupCount; ++i) {
        Group& group = groups[static_cast<size_t>(i)];
        group.name = ini->ReadString(SensorGroupSection(i), "Name", "");
        group.note = ini->ReadString(SensorGroupSection(i), "Note", "");
        int count = 0;
        ReadSensorFileCount(*ini, SensorGroupSection(i), "Count", count);
        for (int j = 0; j < count; ++j) {
            auto sensor = std::make_unique<Sensor>();
            sensor->SetQuantityDB(&catalogue);
            ConfigIOT record(ini.get(), SensorRecordSection(i, j));
            // The file's version is passed along so that the sensor class can read the record by
            // the rules of that layout.
            if (sensor->SetConfig(&record, version) != 0) {
                continue; // refused by the sensor class, e.g. a non-standard version 1 record
            }
            // Records older than the quantity IDs carry their own quantity
            // list; without the user-defined ID the list would not be written
            // and the sensor would turn into a catalogue quantity.
            const int recordVersion = record.Read("MajorVersion", version);
            // A record without its own MajorVersion takes the file's: in a file of version 0, such
            // a record with QuantityCount=3 gets the user-defined ID, while records of version 1
            // or 2 are left alone.
            if (recordVersion != 1 && recordVersion != 2 && record.Read("QuantityCount", 0) > 0) {
                sensor->SetQuantityID(UserQuantityID, true);
            }
            group.sensors.push_back(std::move(sensor));
        }
    }

    TStringList lines;
    lines.Add("[General]");
    lines.Add("MajorVersion=" + IntToStr(SensorDBLayoutVersion));
    lines.Add("MinorVersion=0");
    // The group count is kept even when a group lost all its records, so group indexes taken
    // before the conversion still hold afterwards.
    lines.Add("GroupCount=" + IntToStr(groupCount));
    lines.Add("");
    for (int g = 0; g < groupCount; ++g) {
        const Group& group = groups[static_cast<size_t>(g)];
        lines.Add("[" + SensorGroupSection(g) + "]");
        lines.Add("Name=" + group.name);
        lines.Add("Note=" + group.note);
        // Counts the sensors that were accepted, not the old Count. If records 0 and 2 of three
        // are accepted, Count becomes 2 and old record 2 is written below as index 1.
        lines.Add("Count=" + IntToStr(static_cast<long long>(group.sensors.size())));
        lines.Add("");
        for (size_t s = 0; s < group.sensors.size(); ++s) {
            lines.Add("[" + SensorRecordSection(g, static_cast<int>(s)) + "]");
            group.sensors[s]->GetConfig(&lines, false);
            lines.Add("");
        }
    }

    try {
        SaveSensorFileText(path, lines.Text());
    } catch (const Exception& e) {
        error = e.Message;
        return -1;
    }
    return 0;
}
