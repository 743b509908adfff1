// The sensor database file "Sensors.ini" with its template and backup
// companions: reading it into the groups of the sensor manager and writing
// them back.
#include "sensormanager.h"
#include "MasterText.h"

#include "Classes.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Gettext.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "Logger.h"
#include "Quantity.h"
#include "Sensor.h"
#include "SensorFile.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "VrExtra.h"
#include "daqmanager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int NewestLayout = 2;
constexpr int ResultRefused = -105;
constexpr int ResultFileError = -103;
constexpr int CommandSensorList = 110;

constexpr int LogWarn = 1;
constexpr int LogError = 2;

void LogMaster(int level, const UnicodeString& text) {
    MsgToLogger(3, level, text);
}

using master::Tr;

UnicodeString DatabasePath(const UnicodeString& dir) {
    return dir + "/Sensors.ini";
}

UnicodeString TemplatePath(const UnicodeString& dir) {
    return dir + "/Sensors.Template.ini";
}

UnicodeString BackupPath(const UnicodeString& dir) {
    return dir + "/Sensors.Backup.ini";
}

// Copies with the window's copier when it has one (keeps the file time).
bool CopyWholeFile(TVrCopyFile* copier, const UnicodeString& from, const UnicodeString& to) {
    if (copier) {
        return copier->CopyFile(from, to);
    }
    TVrCopyFile local(nullptr);
    return local.CopyFile(from, to);
}

// A count of the file; a corrupt value reads as 0, is logged and sets
// corrupt, so a damaged file can neither fill the database with empty records
// nor be replaced by what was read of it.
int FileCount(const TMemIniFile& ini, const UnicodeString& section, const UnicodeString& key,
              const UnicodeString& consequence, bool& corrupt) {
    int count = 0;
    if (ReadSensorFileCount(ini, section, key, count) == CountState::Corrupt) {
        corrupt = true;
        LogMaster(LogWarn, "Sensor database: [" + section + "] " + key + "=" +
                               ini.ReadString(section, key, "") + " is not a valid count (0 to " +
                               IntToStr(MaxSensorFileCount) + "), " + consequence);
    }
    return count;
}

// The first key that the writer (Sensor::GetConfig) puts into a record like
// the one read and that the record lacks; empty when it holds them all.
UnicodeString MissingRecordKey(const TMemIniFile& ini, const UnicodeString& section,
                               const Sensor& sensor) {
    TStringList written;
    sensor.GetConfig(&written, false);
    for (int i = 0; i < written.Count(); ++i) {
        const UnicodeString key = written.Names(i);
        if (!ini.ValueExists(section, key)) {
            return key;
        }
    }
    return UnicodeString();
}

enum class RecordRead { Read, Refused, Incomplete };

// Reads one sensor record into a new sensor at the end of the group. Nothing
// is appended when the sensor class refuses the record, nor for a record of
// the current layout that lacks a key the writer puts into every such record
// (missingKey names it): its values would be partly defaults.
RecordRead ReadSensor(SensorGroup& group, TMemIniFile& ini, const UnicodeString& section,
                      int version, QuantityDBT* catalogue, UnicodeString& missingKey) {
    Sensor& sensor = group.Sensors.emplace_back();
    sensor.SetQuantityDB(catalogue);
    ConfigIOT record(&ini, section);
    if (sensor.SetConfig(&record, version) != 0) {
        group.Sensors.pop_back();
        return RecordRead::Refused;
    }
    const int recordVersion = record.Read("MajorVersion", version);
    if (version == NewestLayout && recordVersion == NewestLayout) {
        missingKey = MissingRecordKey(ini, section, sensor);
        if (!missingKey.IsEmpty()) {
            group.Sensors.pop_back();
            return RecordRead::Incomplete;
        }
    }
    // Records older than the quantity IDs carry their own quantities; they
    // keep them only under the own-quantity ID, or the next save drops them.
    if (recordVersion != 1 && recordVersion != 2 && record.Read("QuantityCount", 0) > 0) {
        sensor.SetQuantityID(UserQuantityID, true);
    }
    ++group.Count;
    return RecordRead::Read;
}

// Every sensor of the database to the instruments (command 110).
void SendSensorList(TForm_SManager& manager) {
    std::vector<Sensor*> sensors;
    manager.GetAllSensors(sensors);
    if (SManagerHost.SendToAllInstruments) {
        SManagerHost.SendToAllInstruments(CommandSensorList, &sensors);
    }
}

UnicodeString DatabaseText(const std::list<SensorGroup>& groups) {
    TStringList lines;
    lines.Add("[General]");
    lines.Add("MajorVersion=" + IntToStr(NewestLayout));
    lines.Add("MinorVersion=0");
    lines.Add("GroupCount=" + IntToStr(static_cast<long long>(groups.size())));
    lines.Add("");
    TStringList record;
    int g = 0;
    for (const SensorGroup& group : groups) {
        lines.Add("[" + SensorGroupSection(g) + "]");
        lines.Add("Name=" + group.Name);
        lines.Add("Note=" + group.Note);
        lines.Add("Count=" + IntToStr(group.Count));
        lines.Add("");
        int k = 0;
        for (const Sensor& sensor : group.Sensors) {
            lines.Add("[" + SensorRecordSection(g, k) + "]");
            record.Clear();
            sensor.GetConfig(&record, false);
            for (int i = 0; i < record.Count(); ++i) {
                lines.Add(record[i]);
            }
            lines.Add("");
            ++k;
        }
        ++g;
    }
    return lines.Text();
}

} // namespace

int TForm_SManager::LoadSensorDatabase() {
    // The replay build's sensors come from the recording only.
    if (IsReplayEdition())
        return 0;
    const UnicodeString dir = ConfigDir();
    if (dir.IsEmpty()) {
        FillSensorTree();
        return 0;
    }
    const UnicodeString path = DatabasePath(dir);
    if (!FileExists(path) && FileExists(TemplatePath(dir)) &&
        !CopyWholeFile(VrCopyFile1, TemplatePath(dir), path)) {
        LogMaster(LogWarn,
                  "Sensor database: cannot copy \"" + TemplatePath(dir) + "\" to \"" + path + "\"");
    }

    // What cannot be read (in whole) must not be overwritten by the next
    // save, nor its backup by a file made from it.
    const auto refuseUnreadable = [&] {
        FileRefused = true;
        MessageBox(Handle(),
                   Tr("Die Sensordatenbank kann nicht gelesen werden:") + "\n" + path + "\n\n" +
                       Tr("Änderungen an den Sensoren werden nicht in diese Datei gespeichert."),
                   "Info", MB_OK | MB_ICONWARNING);
        return ResultFileError;
    };
    const bool exists = FileExists(path);
    std::unique_ptr<TMemIniFile> ini;
    int unreadLine = 0;
    int unendedLine = 0;
    UnicodeString unendedSection;
    try {
        ini = std::make_unique<TMemIniFile>(path, TextEncoding::Ansi);
        if (exists) {
            unreadLine = FirstUnreadSensorFileLine(path);
            unendedLine = UnendedLastSensorFileLine(path, unendedSection);
        }
    } catch (const Exception& e) {
        LogMaster(LogError, "Sensor database: " + e.Message);
        return refuseUnreadable();
    }
    // A random, empty or cut file has nothing of a database to read; the
    // one in memory stays as it was.
    if (exists) {
        const UnicodeString defect = SensorFileHeaderDefect(*ini);
        if (!defect.IsEmpty()) {
            LogMaster(LogWarn, "Sensor database: \"" + path + "\" " + defect +
                                   ", it is no sensor database and is neither read nor "
                                   "overwritten");
            return refuseUnreadable();
        }
    }

    const int version = ini->ReadInteger("General", "MajorVersion", 0);
    if (version > NewestLayout) {
        FileRefused = true;
        LogMaster(LogWarn, "Sensor database: \"" + path + "\" has the newer layout " +
                               IntToStr(version) + " and is neither read nor overwritten");
        MessageBox(Handle(),
                   Tr("Die Sensordatenbank wurde von einer neueren Programmversion geschrieben "
                      "und kann nicht gelesen werden:") +
                       "\n" + path + "\n\n" +
                       Tr("Änderungen an den Sensoren werden nicht in diese Datei gespeichert."),
                   "Info", MB_OK | MB_ICONWARNING);
        return ResultRefused;
    }
    FileRefused = false;

    bool corrupt = false;
    if (unreadLine > 0) {
        corrupt = true;
        LogMaster(LogWarn, "Sensor database: line " + IntToStr(unreadLine) + " of \"" + path +
                               "\" is neither a section, a key nor a comment");
    }
    // The writer ends every line: a last line without its end was cut, and
    // so may be its value; the record it stands in is not read.
    if (unendedLine > 0) {
        corrupt = true;
        LogMaster(LogWarn, "Sensor database: the last line " + IntToStr(unendedLine) + " of \"" +
                               path + "\" has no line end, the file is cut");
    }
    // The writer puts every section it counts into a file of the current
    // layout: one missing means the file was cut.
    bool cut = false;
    const auto checkCut = [&](const UnicodeString& section) {
        if (version == NewestLayout && !cut && !ini->SectionExists(section)) {
            cut = true;
            corrupt = true;
            LogMaster(LogWarn, "Sensor database: \"" + path + "\" lacks the section [" + section +
                                   "] it counts, the file is cut");
        }
    };
    bool incomplete = false;
    const int groupCount = std::min(
        FileCount(*ini, "General", "GroupCount", "no groups are read", corrupt), MaxGroups);

    // Nothing may keep pointing at the sensors that go now: the open dialog,
    // the channel inputs (whose notices still find the tree intact), the
    // tree and a drag.
    CloseDialogWhenDisabled();
    for (SensorGroup& group : Groups) {
        for (Sensor& sensor : group.Sensors) {
            if (VAZInput* input = sensor.GetInput()) {
                input->DisconnectSensor();
            }
        }
    }
    if (TreeView_Sens) {
        TreeView_Sens->Items()->Clear();
    }
    DraggedSensor = nullptr;
    DragArmed = false;
    Groups.clear();
    // A new catalogue takes the names of the language now chosen.
    Quantities = std::make_unique<QuantityDBT>();

    for (int g = 0; g < groupCount; ++g) {
        const UnicodeString section = SensorGroupSection(g);
        checkCut(section);
        SensorGroup& group = Groups.emplace_back();
        group.Name = ini->ReadString(section, "Name", Tr("Gruppe ") + IntToStr(g));
        group.Note = ini->ReadString(section, "Note", "");
        const int count =
            FileCount(*ini, section, "Count", "the group is read without sensors", corrupt);
        for (int k = 0; k < count; ++k) {
            const UnicodeString record = SensorRecordSection(g, k);
            checkCut(record);
            if ((!ini->SectionExists(record) && version == NewestLayout) ||
                (unendedLine > 0 && SameText(record, unendedSection))) {
                continue; // no sensor; named above
            }
            UnicodeString missingKey;
            if (ReadSensor(group, *ini, record, version, Quantities.get(), missingKey) ==
                    RecordRead::Incomplete &&
                !incomplete) {
                incomplete = true;
                corrupt = true;
                LogMaster(LogWarn, "Sensor database: [" + record + "] of \"" + path +
                                       "\" lacks the key " + missingKey +
                                       " that every record is written with; the sensor is not "
                                       "read");
            }
        }
    }
    ini.reset();

    FillSensorTree();
    // The instruments held pointers to the sensors just deleted.
    SendSensorList(*this);
    return corrupt ? refuseUnreadable() : 0;
}

int TForm_SManager::SaveSensorDatabase() {
    int result = 0;
    const UnicodeString dir = ConfigDir();
    if (!dir.IsEmpty() && !IsReplayEdition()) {
        const UnicodeString path = DatabasePath(dir);
        if (FileRefused) {
            LogMaster(LogWarn, "Sensor database: \"" + path +
                                   "\" was not read, the sensors are not saved into it");
            result = ResultRefused;
        } else {
            if (FileExists(path) && !CopyWholeFile(VrCopyFile1, path, BackupPath(dir))) {
                LogMaster(LogWarn,
                          "Sensor database: cannot keep the backup \"" + BackupPath(dir) + "\"");
            }
            try {
                SaveSensorFileText(path, DatabaseText(Groups));
            } catch (const Exception& e) {
                LogMaster(LogError, "Sensor database: " + e.Message);
                MessageBox(Handle(),
                           Tr("Die Sensordatenbank kann nicht gespeichert werden:") + "\n" + path,
                           "Info", MB_OK | MB_ICONWARNING);
                result = ResultFileError;
            }
        }
    }

    // A change made elsewhere (the calibrator) shows in the open dialog.
    RefreshOpenSensorDialog();
    SendSensorList(*this);
    return result;
}
