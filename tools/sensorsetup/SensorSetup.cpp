/*
 * Performs the installation step for sensors and workspaces: it parses the arguments, checks both
 * folders, stores the language, merges delivered sensors into the user's database as a new group
 * and copies workspaces. After the folder check, a failing step is reported and remembered while
 * the later steps still run, so the exit status is settled at the end. The merge raises GroupCount
 * as its last write, and until then its searches cover only the groups that were there before.
 * Database lookups and key writes alternate through SensorDatabase, which rereads the file after
 * each change.
 */
#include "SensorSetup.h"

#include "Classes.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "ProfileEdit.h"
#include "SensorDBWriter.h"
#include "SensorFile.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>

namespace {

// The sensor manager reads this many groups; a group beyond would be lost
// at its next save.
constexpr int MaxGroups = 100;

// Wording that ends up in the database and in file names, chosen once per run by language. The
// marker is left open: InstallWorkspace appends the number and the closing bracket.
struct Texts {
    const char* groupName;
    const char* note;
    const char* marker;
};

const Texts kGerman{"Ihre neuen Sensoren", "Automatisch erzeugt bei Installation ", "_alt("};
const Texts kEnglish{"Your new sensors", "Automatically generated during installation ", "_old("};

UnicodeString Join(const UnicodeString& dir, const UnicodeString& name) {
    return dir + "/" + name;
}

UnicodeString Quoted(const UnicodeString& s) {
    return "\"" + s + "\"";
}

// Any entry of that name, a file or not.
bool EntryExists(const UnicodeString& path) {
    struct stat st {};
    // lstat does not follow links, so even a symbolic link with no target counts as an entry and
    // its name as taken.
    return !path.IsEmpty() && ::lstat(NativePath(path).c_str(), &st) == 0;
}

// Follows links, unlike EntryExists: a link to a regular file qualifies, and a missing path gives
// false.
bool IsRegularFile(const UnicodeString& path) {
    struct stat st {};
    return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names of the regular files in dir, in the order the original platform's
// listing gives them: letters folded to upper case, then ordinal.
std::vector<UnicodeString> ListFiles(const UnicodeString& dir) {
    std::vector<UnicodeString> names;
    DIR* d = ::opendir(NativePath(dir).c_str());
    // A folder that cannot be opened looks the same to the caller as an empty one.
    if (!d) {
        return names;
    }
    while (dirent* entry = ::readdir(d)) {
        UnicodeString name(std::string(entry->d_name));
        // Besides subfolders this drops the "." and ".." entries that readdir delivers.
        if (!IsRegularFile(Join(dir, name))) {
            continue;
        }
        names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), [](const UnicodeString& a, const UnicodeString& b) {
        const UnicodeString ua = AnsiUpperCase(a);
        const UnicodeString ub = AnsiUpperCase(b);
        // Names that differ only in case are ordered by their exact characters, so the result does
        // not depend on the order readdir happens to use.
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

// The extension from the last ".", dot included; empty without one.
UnicodeString Extension(const UnicodeString& name) {
    auto dot = name.u16().rfind(u'.');
    // For "a.b.pws" this gives ".pws"; a name that starts with its only dot is returned whole.
    return dot == std::u16string::npos ? UnicodeString() : UnicodeString(name.u16().substr(dot));
}

// "G" + g or "G" + g + "_S" + k with k in decimal without leading zeros.
bool IsSectionOfGroup(const UnicodeString& name, int g) {
    if (SameText(name, SensorGroupSection(g))) {
        return true;
    }
    const UnicodeString prefix = SensorGroupSection(g) + "_S";
    // The name must be longer than the prefix, otherwise "G1_S" would pass, since all_of is true
    // for an empty rest. The underscore in the prefix keeps "G10_S0" out of group 1.
    if (name.Length() <= prefix.Length() || !SameText(name.SubString(1, prefix.Length()), prefix)) {
        return false;
    }
    const std::u16string rest = name.u16().substr(static_cast<size_t>(prefix.Length()));
    // "G1_S0" matches but "G1_S01" does not, because record sections are never numbered with
    // leading zeros.
    if (rest.size() > 1 && rest[0] == u'0') {
        return false;
    }
    return std::all_of(rest.begin(), rest.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The user's sensor database, changed key by key; lookups read the file as it
// is at that moment.
class SensorDatabase {
public:
    explicit SensorDatabase(UnicodeString path) : path_(std::move(path)) {}

    const UnicodeString& Path() const { return path_; }

    // Opens the file on first use and keeps it until the next change. A reference obtained here
    // dangles after Write or Erase, so fetch it again after either.
    TMemIniFile& Ini() {
        if (!ini_) {
            ini_ = std::make_unique<TMemIniFile>(path_, TextEncoding::Ansi);
        }
        return *ini_;
    }

    bool Write(const UnicodeString& section, const UnicodeString& key, const UnicodeString& value,
               UnicodeString& error) {
        // The loaded copy is dropped before the file changes, so the next lookup reads the new
        // state.
        ini_.reset();
        return ProfileWriteString(path_, section, key, value, &error);
    }

    bool Erase(const UnicodeString& section, UnicodeString& error) {
        ini_.reset();
        return ProfileEraseSection(path_, section, &error);
    }

    // The first sensor (lowest group, then lowest index) whose sensor key is
    // key; the search covers the groups up to the file's "GroupCount".
    bool Find(const UnicodeString& key, int& group, int& index, UnicodeString& type) {
        TMemIniFile& ini = Ini();
        int groups = 0;
        ReadSensorFileCount(ini, "General", "GroupCount", groups);
        for (int i = 0; i < groups; ++i) {
            int count = 0;
            ReadSensorFileCount(ini, SensorGroupSection(i), "Count", count);
            for (int j = 0; j < count; ++j) {
                const UnicodeString t = ini.ReadString(SensorRecordSection(i, j), "Type", "");
                const UnicodeString s = ini.ReadString(SensorRecordSection(i, j), "Serial", "");
                // The stored type is handed back on its own because the caller needs it without
                // the serial to build a new type name. The out parameters stay untouched when
                // nothing matches.
                if (t + " " + s == key) {
                    group = i;
                    index = j;
                    type = t;
                    return true;
                }
            }
        }
        return false;
    }

private:
    UnicodeString path_;
    std::unique_ptr<TMemIniFile> ini_;
};

class SensorSetup {
public:
    SensorSetup(SensorSetupOptions options, std::ostream& err)
        : options_(std::move(options)), err_(err),
          texts_(options_.lang == "de" ? kGerman : kEnglish),
          settingsPath_(Join(options_.dstPath, options_.pxName + ".ini")) {}

    int Run() {
        // Both folders are checked before anything is written: an
        // installation that names a wrong source must not leave a settings
        // file behind as if it had done its work.
        if (!FolderUsable("destination", options_.dstPath) ||
            !FolderUsable("source", options_.srcPath)) {
            return SensorSetupBadFolder;
        }
        // The setting holds one of two values: "-Lang fr" stores "en", matching the texts chosen
        // in the constructor.
        WriteSetting("General", "Language", options_.lang == "de" ? "de" : "en");
        // Delivered sensors are optional; without the file the database is not touched and this is
        // no failure.
        if (IsRegularFile(Join(options_.srcPath, "PxCC_Sensors.ini"))) {
            MergeSensors();
        }
        // Runs even when the merge failed, since workspaces do not depend on the database.
        InstallWorkspaces();
        return failed_ ? SensorSetupFailed : SensorSetupOk;
    }

private:
    bool FolderUsable(const char* what, const UnicodeString& path) {
        if (DirectoryExists(path)) {
            return true;
        }
        Report(UnicodeString("The ") + what + " directory " + Quoted(path) +
               (EntryExists(path) ? " is not a directory." : " does not exist.") +
               " Nothing changed.");
        return false;
    }

    void Report(const UnicodeString& text) { err_ << "PxSensorSetup: " << text << '\n'; }

    // Marks the run as failed without ending it; callers must return themselves where going on
    // makes no sense. FolderUsable uses Report instead because a bad folder has its own exit
    // status.
    void Fail(const UnicodeString& text) {
        failed_ = true;
        Report(text);
    }

    // The program settings file is written back as UTF-8 with a byte-order
    // mark, each key changed in its own line.
    void WriteSetting(const UnicodeString& section, const UnicodeString& key,
                      const UnicodeString& value) {
        UnicodeString error;
        if (!ProfileWriteString(settingsPath_, section, key, value, TextEncoding::Utf8, &error)) {
            Fail(error);
        }
    }

    void WriteKey(SensorDatabase& db, const UnicodeString& section, const UnicodeString& key,
                  const UnicodeString& value) {
        UnicodeString error;
        if (!db.Write(section, key, value, error)) {
            Fail(error);
        }
    }

    // Makes the sensor database ready for the merge; false when it must not
    // be touched. g receives the index of the new group.
    bool PrepareDatabase(const UnicodeString& dbPath, int& g) {
        g = 0;
        const bool existed = EntryExists(dbPath);
        // Catches a folder or a link without a target under the database's name before anything is
        // written to it.
        if (existed && !IsRegularFile(dbPath)) {
            Fail(Quoted(dbPath) + " is not a file.");
            return false;
        }
        const UnicodeString templatePath = Join(options_.dstPath, "Sensors.Template.ini");
        try {
            if (!existed && IsRegularFile(templatePath)) {
                // Copied byte for byte before the checks, so a template has to pass the same
                // validation as a user's database.
                SaveFileBytes(dbPath, LoadFileBytes(templatePath));
            }
            // With neither database nor template, g stays 0 and the key writes in Merge start the
            // file.
            if (!IsRegularFile(dbPath)) {
                return true; // a new database
            }
            UnicodeString error;
            TMemIniFile ini(dbPath, TextEncoding::Ansi);
            if (!CheckSensorDatabase(ini, error)) {
                Fail(error + " Nothing merged.");
                return false;
            }
            // The check above has accepted this count. Groups are numbered from 0, so the count is
            // also the index of the new one: with three groups, g is 3.
            ReadSensorFileCount(ini, "General", "GroupCount", g);
            // With 99 groups one more still fits and makes 100; a database that already has 100 is
            // refused.
            if (g >= MaxGroups) {
                Fail(Quoted(dbPath) + " already holds " + IntToStr(g) + " groups. Nothing merged.");
                return false;
            }
            if (!existed) {
                return true; // the copied template stays in its layout
            }
            if (IsReadOnlyFile(dbPath)) {
                Fail("The file " + Quoted(dbPath) + " is read-only. Nothing merged.");
                return false;
            }
            const UnicodeString backupPath = Join(options_.dstPath, "Sensors.Backup.ini");
            // Tested before the database is converted, so that a backup that cannot be replaced
            // stops the merge while the user's file is still unchanged.
            if (IsReadOnlyFile(backupPath)) {
                Fail("The file " + Quoted(backupPath) + " is read-only. Nothing merged.");
                return false;
            }
            // Must come before the conversion: the backup is meant to hold the bytes in their old
            // layout, and records refused by the sensor class are gone from the rewritten file.
            SaveFileBytes(backupPath, LoadFileBytes(dbPath));
            if (RewriteSensorDatabase(dbPath, error) != 0) {
                Fail(error + " Nothing merged.");
                return false;
            }
        } catch (const Exception& e) {
            Fail(e.Message + " Nothing merged.");
            return false;
        }
        return true;
    }

    void MergeSensors() {
        const UnicodeString deliveredPath = Join(options_.srcPath, "PxCC_Sensors.ini");
        int sensorCount = 0;
        try {
            TMemIniFile delivered(deliveredPath, TextEncoding::Ansi);
            // Just a corrupt count stops the merge; a file without SensorCount is not refused
            // here.
            if (ReadSensorFileCount(delivered, "General", "SensorCount", sensorCount) ==
                CountState::Corrupt) {
                Fail(Quoted(deliveredPath) + " is corrupt: SensorCount=" +
                     delivered.ReadString("General", "SensorCount", "") + ". Nothing merged.");
                return;
            }
        } catch (const Exception& e) {
            Fail(e.Message + " Nothing merged.");
            return;
        }

        SensorDatabase db(Join(options_.dstPath, "Sensors.ini"));
        int g = 0;
        if (!PrepareDatabase(db.Path(), g)) {
            return;
        }
        try {
            Merge(db, deliveredPath, g, sensorCount);
        } catch (const Exception& e) {
            // Does not say "Nothing merged." as the earlier failures do, because some keys may
            // already have been written.
            Fail(e.Message);
        }
    }

    void Merge(SensorDatabase& db, const UnicodeString& deliveredPath, int g, int sensorCount) {
        // Left-overs of an earlier group with this index would mix into the
        // new records.
        TStringList sections;
        // The names are collected in a separate list first, because each Erase discards the reader
        // they came from.
        db.Ini().ReadSections(&sections);
        for (int i = 0; i < sections.Count(); ++i) {
            UnicodeString error;
            if (IsSectionOfGroup(sections.Strings(i), g) && !db.Erase(sections.Strings(i), error)) {
                Fail(error);
            }
        }

        UnicodeString name = texts_.groupName;
        // Tries the plain name, then "Your new sensors 1", "Your new sensors 2" and so on. It ends
        // because the g existing groups can occupy no more than g of these names.
        for (int n = 1; NameTaken(db, name, g); ++n) {
            name = UnicodeString(texts_.groupName) + " " + IntToStr(n);
        }
        WriteKey(db, SensorGroupSection(g), "Name", name);
        WriteKey(db, SensorGroupSection(g), "Note", texts_.note + DateTimeToStr(Now()));
        WriteKey(db, SensorGroupSection(g), "Count", IntToStr(sensorCount));

        for (int k = 0; k < sensorCount; ++k) {
            ProfileLines record;
            UnicodeString error;
            if (!ProfileReadSection(deliveredPath, "Sensor_" + IntToStr(k), record, &error)) {
                Fail(error);
            }
            const UnicodeString serial = Value(record, "Serial");
            int group = 0;
            int index = 0;
            UnicodeString type;
            // On a clash the sensor already in the database is renamed and the delivered one keeps
            // its type. Renaming must come before the copy below.
            if (db.Find(Value(record, "Type") + " " + serial, group, index, type)) {
                int n = 1;
                int ig = 0;
                int ii = 0;
                UnicodeString it;
                // Searches with separate result variables so that group and index still point at
                // the sensor to rename. If "T 5" clashes and "T~1 5" exists, the old sensor's type
                // becomes "T~2".
                while (db.Find(type + "~" + IntToStr(n) + " " + serial, ig, ii, it)) {
                    ++n;
                }
                WriteKey(db, SensorRecordSection(group, index), "Type", type + "~" + IntToStr(n));
            }
            for (const auto& [key, value] : record) {
                // Delivered record k keeps its number as index in the new group, which is why
                // Count could be written before the loop.
                WriteKey(db, SensorRecordSection(g, k), key, value);
            }
        }
        // Written last, so a run that breaks off earlier leaves the new sections outside the
        // counted groups, where the next merge erases them as left-overs.
        WriteKey(db, "General", "GroupCount", IntToStr(g + 1));
    }

    static bool NameTaken(SensorDatabase& db, const UnicodeString& name, int groups) {
        for (int i = 0; i < groups; ++i) {
            if (db.Ini().ReadString(SensorGroupSection(i), "Name", "") == name) {
                return true;
            }
        }
        return false;
    }

    // A key's value as the database reader will see it once copied: trimmed.
    static UnicodeString Value(const ProfileLines& record, const char* key) {
        // Key names are compared without regard to case and the first match wins; a missing key
        // yields an empty string, which then becomes part of the search key.
        for (const auto& [k, v] : record) {
            if (SameText(k, key)) {
                return v.Trim();
            }
        }
        return UnicodeString();
    }

    void InstallWorkspaces() {
        std::vector<UnicodeString> kept;
        for (const UnicodeString& name : ListFiles(options_.srcPath)) {
            const UnicodeString ext = Extension(name);
            // The extension has to match exactly, including its case.
            if (ext == ".pws" || ext == ".px_wst") {
                kept.push_back(name);
            }
        }
        for (const UnicodeString& name : kept) {
            InstallWorkspace(name);
        }
        if (!kept.empty()) {
            // This is the first name in the sorted order of ListFiles; when no workspace was
            // delivered, the user's setting stays as it is.
            WriteSetting("Workspace", "LastWorkspace", kept.front());
        }
    }

    void InstallWorkspace(const UnicodeString& name) {
        const UnicodeString target = Join(options_.dstPath, name);
        if (EntryExists(target)) {
            const UnicodeString ext = Extension(name);
            // SubString counts from 1. For "A.pws" the base is "A", and the first name tried below
            // is "A_old(1).pws" or, in German, "A_alt(1).pws".
            const UnicodeString base = name.SubString(1, name.Length() - ext.Length());
            UnicodeString aside;
            for (int n = 1;; ++n) {
                aside = Join(options_.dstPath, base + texts_.marker + IntToStr(n) + ")" + ext);
                // Looks for any kind of entry, because renaming onto an existing file would
                // replace it.
                if (!EntryExists(aside)) {
                    break;
                }
            }
            // Without its place taken, the user's file would be overwritten.
            if (!RenameFile(target, aside)) {
                Fail("Cannot rename " + Quoted(target) + " to " + Quoted(aside) + ".");
                return;
            }
        }
        try {
            SaveFileBytes(target, LoadFileBytes(Join(options_.srcPath, name)));
        } catch (const Exception& e) {
            Fail(e.Message);
            return;
        }
        struct stat st {};
        const std::string path = NativePath(target);
        // Keeps the permission bits, masks out the file type and adds write access for the owner,
        // so 0444 becomes 0644 and the user can save the workspace.
        if (::stat(path.c_str(), &st) != 0 ||
            ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
            Fail("Cannot set the attributes of " + Quoted(target) + ".");
        }
    }

    // Must stay the first of these members: texts_ and settingsPath_ are initialised from it, and
    // members are initialised in the order of declaration.
    SensorSetupOptions options_;
    std::ostream& err_;
    const Texts& texts_;
    UnicodeString settingsPath_;
    bool failed_ = false;
};

} // namespace

// Printed for --help and after a refused command line. Option names and the default are plain text
// here, so a change to the parser has to be repeated by hand.
const char* SensorSetupHelpText() {
    return "Usage: PxSensorSetup -SrcPath <folder> -DstPath <folder> [-Lang <language>]\n"
           "                     [-PxName <name>]\n"
           "\n"
           "Run once by the installation: writes the user's language into the program\n"
           "settings file, merges the delivered sensors into the sensor database as a\n"
           "new group and installs the delivered workspaces and workspace templates.\n"
           "\n"
           "Options:\n"
           "  -SrcPath <folder>  the delivered files: PxCC_Sensors.ini, workspaces\n"
           "                     (*.pws) and workspace templates (*.px_wst)\n"
           "  -DstPath <folder>  the manager's configuration folder, which holds the\n"
           "                     program settings file and the sensor database\n"
           "                     Sensors.ini\n"
           "  -Lang <language>   de: German; any other value: English (the default)\n"
           "  -PxName <name>     the program settings file without \".ini\"\n"
           "                     (default Pexaro)\n"
           "  --help             show this text and exit\n"
           "\n"
           "Exit status: 0 done; 1 a file could not be read or written (the rest was\n"
           "done); 2 the command line was refused; 255 a folder does not exist\n"
           "(nothing changed).\n";
}

bool ParseSensorSetupArgs(const std::vector<UnicodeString>& args, SensorSetupOptions& options,
                          UnicodeString& error) {
    options = SensorSetupOptions();
    bool srcGiven = false;
    bool dstGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound to the option itself, so the comparisons further down still see its name after i
        // has moved on to the value.
        const UnicodeString& arg = args[i];
        UnicodeString* value = arg == "-SrcPath"   ? &options.srcPath
                               : arg == "-DstPath" ? &options.dstPath
                               : arg == "-Lang"    ? &options.lang
                               : arg == "-PxName"  ? &options.pxName
                                                   : nullptr;
        if (!value) {
            error = "unknown argument " + Quoted(arg) + ".";
            return false;
        }
        // Keeps the read of the following argument within the vector. That argument is taken as
        // the value whatever it looks like, even if it is another option name.
        if (i + 1 == args.size()) {
            error = Quoted(arg) + " needs a value.";
            return false;
        }
        *value = args[++i];
        // Records that the option appeared, not what it held: an empty path counts as given and is
        // judged later by the folder check. A repeated option overwrites the earlier value.
        srcGiven = srcGiven || arg == "-SrcPath";
        dstGiven = dstGiven || arg == "-DstPath";
    }
    // When both folders are missing, the message names the destination.
    if (!dstGiven || !srcGiven) {
        error = UnicodeString("no ") + (dstGiven ? "source" : "destination") +
                " directory given (" + (dstGiven ? "-SrcPath" : "-DstPath") + ").";
        return false;
    }
    return true;
}

int RunSensorSetup(const std::vector<UnicodeString>& args, std::ostream& out, std::ostream& err) {
    // Searched before parsing, so --help wins at any position, even next to arguments that would
    // be refused.
    for (const UnicodeString& arg : args) {
        if (arg == "--help") {
            out << SensorSetupHelpText();
            return SensorSetupOk;
        }
    }
    try {
        SensorSetupOptions options;
        UnicodeString error;
        if (!ParseSensorSetupArgs(args, options, error)) {
            err << "PxSensorSetup: " << error << "\n\n" << SensorSetupHelpText();
            return SensorSetupRefused;
        }
        return SensorSetup(options, err).Run();
    } catch (const std::exception& e) {
        // Turns a standard exception that no step handled into an exit status, with its text on
        // the error stream.
        err << "PxSensorSetup: " << e.what() << '\n';
        return SensorSetupFailed;
    }
}
