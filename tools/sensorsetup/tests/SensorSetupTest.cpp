// Runs the real PxSensorSetup program on files in temporary folders and
// checks its exit code, its error lines and the files it leaves behind. The
// cases of a table run side by side, each in a folder of its own.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program. Start passes the list on, so the tool runs with
// the environment of the test.
extern char** environ;

namespace {

// ReadFile returns this for a missing path, so that a missing file and an empty one ("") compare
// as different.
const std::string kAbsent = "<absent>";
const std::string kPresent = "<present>"; // exists, contents not compared
// Byte order mark of UTF-8. The settings file is expected to start with it even when its text is
// plain ASCII, as in kSettingsEn.
const std::string kBom = "\xEF\xBB\xBF";
// The blank at the end belongs to the note: MaskNotes replaces what follows directly behind it, so
// the expected text is this string plus "*".
const std::string kEnglishNote = "Automatically generated during installation ";
const std::string kGermanNote = "Automatisch erzeugt bei Installation ";

using Files = std::map<std::string, std::string>;
using Sensors = std::vector<std::pair<std::string, std::string>>; // type, serial

// The tables fill this by position, so the order of the fields matters and a new field belongs at
// the end, with a default. A case that needs a late field writes {} for the ones before it.
struct Case {
    const char* what;
    Files before; // below the case folder: src/..., dst/...
    int exitCode;
    // Files that are not named here are not looked at. A file that must not appear has to be
    // listed with kAbsent.
    Files after; // files compared afterwards (group notes' date and time as "*")
    // "SRC" and "DST" stand for the folders; empty: the usual English call.
    std::vector<std::string> args = {};
    // Set after the files of before are written, since the test itself could not write them
    // afterwards.
    std::vector<std::string> readOnly = {}; // made read-only before the run
    // Made ahead of the files, so a file may lie in one of them. A directory can also take the
    // name of a file, which gives the tool something it cannot read as a file.
    std::vector<std::string> dirs = {};     // directories made before the run
    // Called after the program has ended and the files of after were compared.
    std::function<void(const std::string& folder)> check = nullptr;
    int errLines = -1; // lines on standard error; -1: none on success, else one
};

// Binary mode matters where a platform translates line ends: the expected texts spell out each
// "\r\n".
std::string ReadFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return kAbsent;
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The date and time after each group note become "*".
std::string MaskNotes(std::string text) {
    for (const std::string& note : {kEnglishNote, kGermanNote}) {
        const std::string key = "Note=" + note;
        // The search goes on one character behind the last hit. The key itself stays in the text,
        // so starting again at the same place would find it for ever.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const size_t stamp = at + key.size();
            // The stamp ends before the "\r", so the line end survives the replacement. More than
            // eight characters must stand there, or the note counts as having no date and time.
            const size_t end = text.find('\r', stamp);
            EXPECT_TRUE(end != std::string::npos && end > stamp + 8) << "no date and time";
            // EXPECT_TRUE does not stop the function. Without this test a note with no line end
            // would have the whole rest of the text replaced.
            if (end != std::string::npos) {
                text.replace(stamp, end - stamp, "*");
            }
        }
    }
    return text;
}

// Counts line ends, not lines begun: "a\nb" gives 1. An error message therefore has to end with a
// newline to be counted.
size_t CountLines(const std::string& text) {
    size_t n = 0;
    for (char c : text) {
        n += c == '\n';
    }
    return n;
}

// Starting the program and waiting for it are separate steps, Start and Wait, so that RunCases can
// have many runs going at once. Run joins both for tests whose runs depend on each other.
class SensorSetupTest : public ::testing::Test {
protected:
    struct Started {
        // Stays -1 when the program could not be started. Wait must then not call waitpid, for
        // which -1 means any child and which could take the result of another case.
        pid_t pid = -1;
        std::string errFile;
        std::string outFile;
    };

    // A fresh folder with src/ and dst/.
    std::string NewFolder() {
        const std::string folder = tmp_.file("case" + std::to_string(folders_++));
        // The order counts: mkdir makes one level at a time, so the case folder has to come before
        // its two subfolders.
        for (const std::string& dir : {folder, folder + "/src", folder + "/dst"}) {
            EXPECT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
        }
        return folder;
    }

    static void Put(const std::string& folder, const Files& files) {
        for (const auto& [name, bytes] : files) {
            // The stream is a temporary and closes at the end of the statement, so the bytes are
            // written out before Start launches the program. The directories in name must exist
            // already.
            std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        }
    }

    // Returns without waiting. "SRC" is replaced only as a whole argument, "DST" also at the front
    // of a longer one: "DST/none" becomes the case folder plus "/dst/none".
    static Started Start(const std::string& folder, const std::vector<std::string>& args) {
        // Both output files lie beside src and dst, not in them, so the tool does not find them
        // among the delivered or installed files.
        Started started{-1, folder + "/stderr.txt", folder + "/stdout.txt"};
        std::vector<std::string> all{PX_SENSORSETUP_EXE};
        for (const std::string& a : args) {
            all.push_back(a == "SRC"               ? folder + "/src"
                          : a.rfind("DST", 0) == 0 ? folder + "/dst" + a.substr(3)
                                                   : a);
        }
        // The pointers lead into the strings of all, so they may be taken only once that vector is
        // complete. A later push_back could move the strings and leave the pointers dangling.
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        // posix_spawn finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Files instead of pipes: nobody has to read while the programs run, so none can block on
        // a full pipe. O_TRUNC lets a second run in the same folder start with empty files.
        posix_spawn_file_actions_addopen(&actions, 1, started.outFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, started.errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The first argument is taken as a path; PATH is not searched. An error comes back as the
        // return value, not in errno.
        const int rc = posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
        if (rc != 0) {
            // After a failed start the value of pid is not specified, so it is set back to the
            // mark that Wait tests for.
            started.pid = -1;
        }
        return started;
    }

    // Exit code, or -1 when the program did not end normally; err receives
    // what it wrote to standard error.
    static int Wait(const Started& started, std::string& err) {
        int status = 0;
        // The body is empty on purpose: the condition does the waiting and repeats it when a
        // signal interrupted the call.
        while (started.pid > 0 && waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Read after the wait, when the program can write no more; earlier the text could be
        // incomplete.
        err = ReadFile(started.errFile);
        // A program ended by a signal has no exit code. It fails the test here and yields -1,
        // which matches no expected code.
        const bool exited = started.pid > 0 && WIFEXITED(status);
        EXPECT_TRUE(exited) << err;
        return exited ? WEXITSTATUS(status) : -1;
    }

    int Run(const std::string& folder, const std::vector<std::string>& args, std::string& err) {
        return Wait(Start(folder, args), err);
    }

    static std::vector<std::string> Usual(const std::string& lang = "en") {
        // "SRC" and "DST" are placeholders that Start replaces by the folders of the case.
        return {"-SrcPath", "SRC", "-DstPath", "DST", "-Lang", lang};
    }

    // Works in two passes: the first prepares and starts every case, the second waits for them in
    // table order. folders[i] and runs[i] belong to cases[i], so each case must add exactly one
    // entry to both.
    void RunCases(const std::vector<Case>& cases) {
        std::vector<std::string> folders;
        std::vector<Started> runs;
        for (const Case& c : cases) {
            const std::string folder = NewFolder();
            for (const std::string& dir : c.dirs) {
                EXPECT_EQ(mkdir((folder + "/" + dir).c_str(), 0755), 0) << dir;
            }
            Put(folder, c.before);
            for (const std::string& file : c.readOnly) {
                EXPECT_EQ(chmod((folder + "/" + file).c_str(), 0444), 0) << file;
            }
            folders.push_back(folder);
            runs.push_back(Start(folder, c.args.empty() ? Usual() : c.args));
        }
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            std::string err;
            // Wait also fills err, which the line count below and the failure messages use, so it
            // has to come first.
            EXPECT_EQ(Wait(runs[i], err), c.exitCode) << err;
            // With errLines at -1, exit code 0 expects no line and any other code one line, 255
            // included. A value from 0 up is taken as it is, such as 2 where two steps fail in one
            // run.
            const size_t lines = c.errLines >= 0   ? static_cast<size_t>(c.errLines)
                                 : c.exitCode == 0 ? 0u
                                                   : 1u;
            EXPECT_EQ(CountLines(err), lines) << err;
            for (const auto& [name, expected] : c.after) {
                const std::string actual = ReadFile(folders[i] + "/" + name);
                if (expected == kPresent) {
                    EXPECT_NE(actual, kAbsent) << name;
                } else {
                    // The mask is applied to the actual text, as the expected one already holds
                    // "*". kAbsent passes through it unchanged, so missing files are checked here
                    // as well.
                    EXPECT_EQ(MaskNotes(actual), expected) << name;
                }
            }
            if (c.check) {
                c.check(folders[i]);
            }
        }
    }

    TempDirT tmp_{"pxsensorsetup"};
    // Number of the next case folder. It keeps counting within one test; GoogleTest builds a new
    // fixture object for each test, so it starts at 0 again there.
    int folders_ = 0;
};

// A delivered file whose records hold type, serial and a sensitivity.
std::string Delivered(const Sensors& sensors) {
    // The numbering starts at Sensor_0 and SensorCount always fits the list; an empty list gives
    // the header with count 0. Strings go in byte for byte, so the caller picks the encoding and
    // puts kBom in front for UTF-8.
    std::string text = "[General]\r\nSensorCount=" + std::to_string(sensors.size()) + "\r\n";
    for (size_t k = 0; k < sensors.size(); ++k) {
        text += "[Sensor_" + std::to_string(k) + "]\r\nType=" + sensors[k].first +
                "\r\nSerial=" + sensors[k].second + "\r\nSensitivity=0.02\r\n";
    }
    return text;
}

// The new group g as the merge appends the records of Delivered.
std::string NewGroup(int g, const std::string& name, const Sensors& sensors,
                     const std::string& note = kEnglishNote) {
    // Numbers start at 0, so g equals the GroupCount before the merge: a database with two groups
    // gets [G2]. There are no blank lines between the sections, unlike in the texts of CurrentDB
    // and Rec.
    const std::string G = "G" + std::to_string(g);
    std::string text = "[" + G + "]\r\nName=" + name + "\r\nNote=" + note +
                       "*\r\nCount=" + std::to_string(sensors.size()) + "\r\n";
    // The records keep their order and their lines; just the section name changes, from [Sensor_0]
    // to [G2_S0] for g = 2.
    for (size_t k = 0; k < sensors.size(); ++k) {
        text += "[" + G + "_S" + std::to_string(k) + "]\r\nType=" + sensors[k].first +
                "\r\nSerial=" + sensors[k].second + "\r\nSensitivity=0.02\r\n";
    }
    return text;
}

// A database in the current layout; groups are named by names, else "Gruppe Gi".
std::string CurrentDB(const std::vector<Sensors>& groups,
                      const std::vector<std::string>& names = {}) {
    // The records lack keys that Rec writes, such as Offset and CalInterval. Cases that expect
    // this text back with small changes thus also show that a file in the current layout is
    // edited, not rewritten.
    std::string text = "[General]\r\nMajorVersion=2\r\nMinorVersion=0\r\nGroupCount=" +
                       std::to_string(groups.size()) + "\r\n\r\n";
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::string G = "G" + std::to_string(g);
        // A names list shorter than groups is allowed; the remaining groups get the default, for
        // instance "Gruppe G1".
        text += "[" + G + "]\r\nName=" + (g < names.size() ? names[g] : "Gruppe " + G) +
                "\r\nNote=\r\nCount=" + std::to_string(groups[g].size()) + "\r\n\r\n";
        for (size_t s = 0; s < groups[g].size(); ++s) {
            text += "[" + G + "_S" + std::to_string(s) + "]\r\nType=" + groups[g][s].first +
                    "\r\nSerial=" + groups[g][s].second + "\r\nQuantityID=1\r\n\r\n";
        }
    }
    return text;
}

// A record as the writer puts it out; quantity the lines from "QuantityID=" on.
std::string Rec(const std::string& section, const std::string& type, const std::string& serial,
                const std::string& sensitivity = "1",
                const std::string& quantity = "QuantityID=1\r\n") {
    // The defaults are what a rewrite puts in for missing keys. [G1_S0] of kOldDB has just type A
    // and serial 1 besides its Standard line and comes out as Rec("G1_S0", "A", "1"), with
    // Sensitivity=1 and CalInterval=12.
    return "[" + section + "]\r\nType=" + type + "\r\nSerial=" + serial +
           "\r\nSensitivity=" + sensitivity +
           "\r\nOffset=0\r\nLastCalTime=0\r\nCalInterval=12\r\n" + quantity + "\r\n";
}

// Test texts hold only Latin-1 letters, where Windows-1252 agrees.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    // The unsigned type is needed: as a signed char 0xF6 would be negative, pass the test for
    // ASCII and be copied unchanged.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes are enough up to 0xFF. For 0xF6 the upper bits give 0xC0 | 3 = 0xC3 and
            // the lower six give 0x80 | 0x36 = 0xB6.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Replaces the first occurrence of from in text.
std::string With(std::string text, const std::string& from, const std::string& to) {
    // Callers put the line end into from where a longer value could match: "Type=A\r\n" passes
    // over "Type=A~1". A text that is not found fails the test, so a case cannot quietly run with
    // unchanged input.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Settings after an English run that installed no workspace. It is built from kBom at program
// start, in the order of definition, so it has to stay below kBom.
const std::string kSettingsEn = kBom + "[General]\r\nLanguage=en\r\n";

// Layout 1: the middle record of group 1 is no standard sensor.
const std::string kOldDB = "[General]\r\nMajorVersion=1\r\nGroupCount=2\r\n"
                           "[G0]\r\nName=Alt\r\nNote=n0\r\nCount=1\r\n"
                           "[G0_S0]\r\nType=KS\r\nSerial=100\r\nStandard=1\r\nSensitivity=0.01\r\n"
                           "[G1]\r\nName=Zwei\r\nNote=n1\r\nCount=3\r\n"
                           "[G1_S0]\r\nType=A\r\nSerial=1\r\nStandard=1\r\n"
                           "[G1_S1]\r\nType=B\r\nSerial=2\r\n"
                           "[G1_S2]\r\nType=C\r\nSerial=3\r\nStandard=1\r\n";

// kOldDB after its rewrite: record B, which has no Standard=1, is dropped, C moves up from G1_S2
// to G1_S1 and the count of the group falls from 3 to 2. The Standard lines disappear, while
// names, notes and the sensitivity 0.01 stay.
const std::string kOldRewritten =
    "[General]\r\nMajorVersion=2\r\nMinorVersion=0\r\nGroupCount=2\r\n\r\n"
    "[G0]\r\nName=Alt\r\nNote=n0\r\nCount=1\r\n\r\n" +
    Rec("G0_S0", "KS", "100", "0.01") + "[G1]\r\nName=Zwei\r\nNote=n1\r\nCount=2\r\n\r\n" +
    Rec("G1_S0", "A", "1") + Rec("G1_S1", "C", "3");

// Layout 0 (no MajorVersion): a record with its own quantity list, one that
// names its own version 2, and a group whose section is missing.
const std::string kLayout0DB = "[General]\r\nGroupCount=3\r\n"
                               "[G0]\r\nName=Null\r\nCount=2\r\n"
                               "[G0_S0]\r\nType=E\r\nSerial=1\r\nQuantityCount=1\r\n"
                               "FullName 0=Eigene\r\nUnitCount 0=1\r\nUnit 0 0=g\r\n"
                               "Multiplier 0 0=9.81\r\n"
                               "[G0_S1]\r\nMajorVersion=2\r\nType=V\r\nSerial=2\r\nQuantityID=3\r\n"
                               "[G2]\r\nName=Drei\r\nCount=0\r\n";

std::string Layout0Rewritten() {
    // The record with its own list is written with QuantityID=255 and always five entries,
    // although the old file has one. Entry 0 carries the name, unit g and multiplier 9.81; entries
    // 1 to 4 are empty with a UnitCount of 0.
    std::string own = "QuantityID=255\r\nQuantityCount=5\r\n";
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        own += "FullName " + n + "=" + (i == 0 ? "Eigene" : "") + "\r\nShortName " + n +
               "=\r\nSign " + n + "=\r\nCalIndex " + n + "=0\r\nUnitCount " + n + "=" +
               (i == 0 ? "1\r\nUnit 0 0=g\r\nMultiplier 0 0=9.81" : "0") + "\r\n";
    }
    // GroupCount=3 counts the missing G1, so it is written empty and G2 keeps its number. Both
    // records of G0 stay without a Standard line, unlike in layout 1, and the version line of the
    // second is not written again.
    return "[General]\r\nMajorVersion=2\r\nMinorVersion=0\r\nGroupCount=3\r\n\r\n"
           "[G0]\r\nName=Null\r\nNote=\r\nCount=2\r\n\r\n" +
           Rec("G0_S0", "E", "1", "1", own) + Rec("G0_S1", "V", "2", "1", "QuantityID=3\r\n") +
           "[G1]\r\nName=\r\nNote=\r\nCount=0\r\n\r\n"
           "[G2]\r\nName=Drei\r\nNote=\r\nCount=0\r\n\r\n";
}

} // namespace

// Merging into the sensor database: the file afterwards byte for byte.
TEST_F(SensorSetupTest, SensorDatabaseCases) {
    // The same identity, type and serial, as [G1_S0] in kOldDB, which is why the cases with that
    // database expect the old record as "A~1".
    const std::string one = Delivered({{"A", "1"}});
    // A with serial 1 stands in G0_S1 and again in G1_S0, and "A~1" is taken. The merge has to
    // turn the first one into "A~2" and leave the second alone.
    const std::string twoGroups = CurrentDB({{{"A~1", "1"}, {"A", "1"}}, {{"A", "1"}}});
    // Both the plain name and the one with 1 are taken, so the new group must come out as "Your
    // new sensors 2".
    const std::string named = CurrentDB({{}, {}}, {"Your new sensors", "Your new sensors 1"});
    // With GroupCount=1 the new group is G1. Its old sections must go in any letter case and also
    // beyond the new sensor count, as [G1_S7]; [G10] merely starts with the same characters and
    // must stay.
    const std::string leftOvers = "[G1]\r\nName=alt\r\nExtra=1\r\n[g1_s0]\r\nFoo=1\r\nType=Q\r\n"
                                  "[G1_S7]\r\nBar=2\r\n[G10]\r\nK=1\r\n";
    const std::string greeting = "Gr\xFC\xDF"
                                 "e"; // the escape must not swallow the "e"
    // One byte per umlaut and no byte order mark. Delivering the same identity renames the record
    // here; delivering a type with a Greek letter renames nothing but turns the whole file into
    // UTF-8.
    const std::string umlautDB = CurrentDB({{{"K\xF6rper", "\xE4"}}}, {greeting});
    // An existing [General] keeps its place and gets a higher GroupCount; where there is none, it
    // ends up behind the new group. A backup is expected where dst/Sensors.ini existed and was
    // changed, not for a start from nothing or from the template.
    RunCases({
        {"fresh install without database and template",
         {{"src/PxCC_Sensors.ini", Delivered({{"A", "1"}, {"B", "2"}})}},
         0,
         {{"dst/Sensors.ini", NewGroup(0, "Your new sensors", {{"A", "1"}, {"B", "2"}}) +
                                  "[General]\r\nGroupCount=1\r\n"},
          {"dst/Sensors.Backup.ini", kAbsent},
          {"dst/Pexaro.ini", kSettingsEn}}},
        {"fresh install from the template, which keeps its layout",
         {{"src/PxCC_Sensors.ini", one}, {"dst/Sensors.Template.ini", kOldDB}},
         0,
         {{"dst/Sensors.ini",
           With(With(kOldDB, "GroupCount=2", "GroupCount=3"), "Type=A\r\n", "Type=A~1\r\n") +
               NewGroup(2, "Your new sensors", {{"A", "1"}})},
          {"dst/Sensors.Template.ini", kOldDB},
          {"dst/Sensors.Backup.ini", kAbsent}}},
        {"old layout: backed up, rewritten, then merged",
         {{"src/PxCC_Sensors.ini", one}, {"dst/Sensors.ini", kOldDB}},
         0,
         {{"dst/Sensors.ini",
           With(With(kOldRewritten, "GroupCount=2", "GroupCount=3"), "Type=A\r\n", "Type=A~1\r\n") +
               NewGroup(2, "Your new sensors", {{"A", "1"}})},
          {"dst/Sensors.Backup.ini", kOldDB}}},
        {"layout 0: own quantities kept, missing group written empty",
         {{"src/PxCC_Sensors.ini", Delivered({})}, {"dst/Sensors.ini", kLayout0DB}},
         0,
         {{"dst/Sensors.ini", With(Layout0Rewritten(), "GroupCount=3", "GroupCount=4") +
                                  NewGroup(3, "Your new sensors", {})}}},
        {"only the first of two equal identities moves, to the next free number",
         {{"src/PxCC_Sensors.ini", one}, {"dst/Sensors.ini", twoGroups}},
         0,
         {{"dst/Sensors.ini",
           With(With(twoGroups, "GroupCount=2", "GroupCount=3"), "Type=A\r\n", "Type=A~2\r\n") +
               NewGroup(2, "Your new sensors", {{"A", "1"}})},
          {"dst/Sensors.Backup.ini", twoGroups}}},
        {"two delivered sensors of one identity: none renamed",
         {{"src/PxCC_Sensors.ini", Delivered({{"N", "5"}, {"N", "5"}})},
          {"dst/Sensors.ini", twoGroups}},
         0,
         {{"dst/Sensors.ini", With(twoGroups, "GroupCount=2", "GroupCount=3") +
                                  NewGroup(2, "Your new sensors", {{"N", "5"}, {"N", "5"}})}}},
        {"group name taken twice; no SensorCount gives an empty group",
         {{"src/PxCC_Sensors.ini", "[General]\r\n[Sensor_0]\r\nType=A\r\nSerial=1\r\n"},
          {"dst/Sensors.ini", named}},
         0,
         {{"dst/Sensors.ini",
           With(named, "GroupCount=2", "GroupCount=3") + NewGroup(2, "Your new sensors 2", {})}}},
        {"left-overs of the new group's sections are erased first",
         {{"src/PxCC_Sensors.ini", one}, {"dst/Sensors.ini", CurrentDB({{}}) + leftOvers}},
         0,
         {{"dst/Sensors.ini", With(CurrentDB({{}}), "GroupCount=1", "GroupCount=2") +
                                  "[G10]\r\nK=1\r\n" +
                                  NewGroup(1, "Your new sensors", {{"A", "1"}})},
          {"dst/Sensors.Backup.ini", CurrentDB({{}}) + leftOvers}}},
        {"umlauts stay one byte each",
         {{"src/PxCC_Sensors.ini", Delivered({{"K\xF6rper", "\xE4"}})},
          {"dst/Sensors.ini", umlautDB}},
         0,
         {{"dst/Sensors.ini", With(With(umlautDB, "GroupCount=1", "GroupCount=2"), "Type=K\xF6rper",
                                   "Type=K\xF6rper~1") +
                                  NewGroup(1, "Your new sensors", {{"K\xF6rper", "\xE4"}})}}},
        {"a character beyond Windows-1252 makes the file UTF-8",
         {{"src/PxCC_Sensors.ini", kBom + Delivered({{"\xCE\xA9-Sensor", "\xC3\xA4"}})},
          {"dst/Sensors.ini", umlautDB}},
         0,
         {{"dst/Sensors.ini",
           kBom + Latin1ToUtf8(With(umlautDB, "GroupCount=1", "GroupCount=2")) +
               NewGroup(1, "Your new sensors", {{"\xCE\xA9-Sensor", "\xC3\xA4"}})}}},
        {"no delivered file: the database stays as it is",
         {{"dst/Sensors.ini", kOldDB}},
         0,
         {{"dst/Sensors.ini", kOldDB}, {"dst/Sensors.Backup.ini", kAbsent}}},
    });
}

// Files the tool must not change: left as they were, no backup, one error
// line, exit code 1; the language is written all the same.
TEST_F(SensorSetupTest, RefusedDatabases) {
    const std::string one = Delivered({{"A", "1"}});
    // Builds a case for the usual English call. Callers then adjust single fields of the result,
    // for example an entry of after that has to differ.
    const auto refused = [&](const char* what, const std::string& delivered,
                             const std::string& db) {
        return Case{what,
                    {{"src/PxCC_Sensors.ini", delivered}, {"dst/Sensors.ini", db}},
                    1,
                    {{"dst/Sensors.ini", db},
                     {"dst/Sensors.Backup.ini", kAbsent},
                     {"dst/Pexaro.ini", kSettingsEn}}};
    };
    // The file cut at "[G1]" still says GroupCount=2. In the current layout a missing group
    // section is thus refused, while layout 0 has it filled in as an empty group.
    std::vector<Case> cases = {
        refused("no GroupCount", one, "[G0]\r\nName=x\r\nCount=1\r\n"),
        refused("GroupCount no number", one, With(kOldDB, "GroupCount=2", "GroupCount=zwei")),
        refused("negative sensor count of a group", one, With(kOldDB, "Count=3", "Count=-1")),
        refused("delivered SensorCount too large", "[General]\r\nSensorCount=10001\r\n", kOldDB),
        refused("a hundredth group", one, "[General]\r\nMajorVersion=2\r\nGroupCount=100\r\n"),
        refused("an empty file", one, ""),
        refused("a layout version that is no number", one,
                With(kOldDB, "MajorVersion=1", "MajorVersion=eins")),
        refused("a line that does not parse", one,
                With(kOldDB, "[G1]\r\n", "[G1]\r\n\x01Zwei\r\n")),
        refused("a current file cut at the end of a line", one,
                CurrentDB({{{"A", "1"}}, {{"B", "2"}}})
                    .substr(0, CurrentDB({{{"A", "1"}}, {{"B", "2"}}}).find("[G1]"))),
        refused("read-only database", one, kOldDB),
    };
    // back() is the read-only database and front() the file without GroupCount, so the list above
    // must keep its first and last entry, and these lines must run before further cases are added.
    cases.back().readOnly = {"dst/Sensors.ini"};
    // The delivered workspace is installed all the same.
    cases.front().before["src/W.pws"] = "w";
    cases.front().after["dst/W.pws"] = "w";
    // Replaces the plain settings, since the installed workspace adds its own section even though
    // the merge is refused.
    cases.front().after["dst/Pexaro.ini"] = kSettingsEn + "[Workspace]\r\nLastWorkspace=W.pws\r\n";
    // The database itself could be written here. It must stay unchanged all the same, because its
    // old contents cannot be saved first.
    cases.push_back(refused("read-only backup", one, kOldDB));
    cases.back().before["dst/Sensors.Backup.ini"] = "old";
    cases.back().readOnly = {"dst/Sensors.Backup.ini"};
    // Overrides the kAbsent that refused put in, as this backup exists before the run.
    cases.back().after["dst/Sensors.Backup.ini"] = "old";
    // A directory named dst/Sensors.ini plays the database. The empty braces stand for args and
    // readOnly, so that the last list reaches dirs.
    cases.push_back({"unreadable database",
                     {{"src/PxCC_Sensors.ini", one}},
                     1,
                     {{"dst/Sensors.Backup.ini", kAbsent}, {"dst/Pexaro.ini", kSettingsEn}},
                     {},
                     {},
                     {"dst/Sensors.ini"}});
    RunCases(cases);
}

TEST_F(SensorSetupTest, CommandLineCases) {
    const Files delivered{{"src/PxCC_Sensors.ini", Delivered({{"A", "1"}})}};
    const auto settings = [](const char* lang) {
        return kBom + "[General]\r\nLanguage=" + lang + "\r\n";
    };
    // The missing destination must not be created either. The other cases show that options may
    // come in any order, that without "-Lang" the language is English, and that "de" counts as
    // German only in lower case.
    RunCases({
        {"destination missing",
         delivered,
         255,
         {{"dst/none", kAbsent}, {"dst/Pexaro.ini", kAbsent}},
         {"-SrcPath", "SRC", "-DstPath", "DST/none"}},
        {"German",
         delivered,
         0,
         {{"dst/Pexaro.ini", settings("de")},
          {"dst/Sensors.ini", NewGroup(0, "Ihre neuen Sensoren", {{"A", "1"}}, kGermanNote) +
                                  "[General]\r\nGroupCount=1\r\n"}},
         Usual("de")},
        {"a later DE replaces de and is English",
         delivered,
         0,
         {{"dst/Pexaro.ini", settings("en")}, {"dst/Sensors.ini", kPresent}},
         {"-Lang", "de", "-SrcPath", "SRC", "-DstPath", "DST", "-Lang", "DE"}},
        {"settings file named by -PxName",
         delivered,
         0,
         {{"dst/Test.ini", settings("en")},
          {"dst/Pexaro.ini", kAbsent},
          {"dst/Sensors.ini", kPresent}},
         {"-PxName", "Test", "-DstPath", "DST", "-SrcPath", "SRC"}},
    });
}

// A command line the tool cannot follow is refused before anything is
// touched: the reason on the first line of standard error, the usage after
// it, exit code 2. "--help" anywhere prints the usage to standard output and
// does nothing else.
TEST_F(SensorSetupTest, RefusedCommandLinesAndHelp) {
    // It names German and has no byte order mark, so a run that wrote the settings after all would
    // change the bytes and be noticed.
    const std::string oldSettings = "[General]\r\nLanguage=de\r\n";
    struct CommandLine {
        std::vector<std::string> args;
        std::string reason; // empty: the help is asked for
    };
    // Option names are case-sensitive. With neither folder given the destination is reported, and
    // a last "-SrcPath" is reported for its missing value, not as a missing source. "--help" wins
    // even after an argument that would be refused.
    const std::vector<CommandLine> lines = {
        {{"x"}, "unknown argument \"x\"."},
        {{"-SrcPath", "SRC", "-DstPath", "DST", "stray"}, "unknown argument \"stray\"."},
        {{"-srcpath", "SRC", "-DstPath", "DST"}, "unknown argument \"-srcpath\"."},
        {{"-SrcPath", "SRC", "-DstPath", "DST", "-h"}, "unknown argument \"-h\"."},
        {{"-SrcPath", "SRC", "-DstPath"}, "\"-DstPath\" needs a value."},
        {{"-DstPath", "DST", "-Lang", "de", "-SrcPath"}, "\"-SrcPath\" needs a value."},
        {{"-DstPath", "DST", "-Lang", "de"}, "no source directory given (-SrcPath)."},
        {{"-SrcPath", "SRC"}, "no destination directory given (-DstPath)."},
        {{}, "no destination directory given (-DstPath)."},
        {{"--help"}, ""},
        {{"-SrcPath", "SRC", "-DstPath", "DST", "--help"}, ""},
        {{"--bogus", "--help"}, ""},
    };
    std::vector<std::string> folders;
    std::vector<Started> runs;
    for (const CommandLine& line : lines) {
        folders.push_back(NewFolder());
        // One input for each step of the tool, so any step that ran would leave a trace in dst.
        Put(folders.back(), {{"src/PxCC_Sensors.ini", Delivered({{"A", "1"}})},
                             {"src/W.pws", "w"},
                             {"dst/Pexaro.ini", oldSettings}});
        runs.push_back(Start(folders.back(), line.args));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const CommandLine& line = lines[i];
        std::string called;
        for (const std::string& a : line.args) {
            called += " " + a;
        }
        SCOPED_TRACE("PxSensorSetup" + called);
        std::string err;
        const int code = Wait(runs[i], err);
        // Has to follow Wait: until the program has ended, the file may be incomplete.
        const std::string out = ReadFile(runs[i].outFile);
        const std::string usage = "Usage: PxSensorSetup -SrcPath <folder> -DstPath <folder>";
        if (line.reason.empty()) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(err, "");
            // rfind with position 0 looks at the very start and nowhere else, so this tests for a
            // prefix.
            EXPECT_EQ(out.rfind(usage, 0), 0u) << out;
        } else {
            EXPECT_EQ(code, 2);
            EXPECT_EQ(out, "");
            // The reason, one blank line and the usage must open the error output in exactly this
            // form.
            EXPECT_EQ(err.rfind("PxSensorSetup: " + line.reason + "\n\n" + usage, 0), 0u) << err;
        }
        // The usage names every option.
        for (const char* option : {"-SrcPath <folder>", "-DstPath <folder>", "-Lang <language>",
                                   "-PxName <name>", "--help"}) {
            // The line break and two blanks ask for a line of its own in the option list; the
            // mention in the first usage line does not count.
            EXPECT_NE((line.reason.empty() ? out : err).find(std::string("\n  ") + option),
                      std::string::npos)
                << option;
        }
        EXPECT_EQ(ReadFile(folders[i] + "/dst/Pexaro.ini"), oldSettings);
        for (const char* name : {"dst/Sensors.ini", "dst/W.pws"}) {
            EXPECT_EQ(ReadFile(folders[i] + "/" + name), kAbsent) << name;
        }
    }
}

// Delivered workspaces and templates are copied in the listing order (letters
// folded, then ordinal); an older file of the same name is moved aside; the
// first name becomes the workspace the manager opens next.
TEST_F(SensorSetupTest, WorkspaceCases) {
    // The name holds a Windows-1252 byte. The expected results pass through Latin1ToUtf8, as the
    // tool writes the settings back in UTF-8, even when no value changes.
    const std::string oldSettings = "; Pexaro\r\n[General]\r\nUser=J\xF6rg\r\nLanguage=de\r\n"
                                    "[Workspace]\r\nLastWorkspace=Mine.pws\r\n";
    // The delivered file is read-only in src, and its installed copy must still be writable for
    // the owner. ASSERT_EQ leaves just this lambda; the remaining cases are still checked.
    const auto writable = [](const std::string& folder) {
        struct stat st {};
        ASSERT_EQ(stat((folder + "/dst/a.px_wst").c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    };
    // With letters folded, a.px_wst sorts before B.pws, though "B" is the smaller byte, so it
    // becomes LastWorkspace. B_alt(1).pws is taken, so the old B moves to B_alt(2).pws. The
    // directory x.pws and the upper-case extension are passed over.
    RunCases({
        {"German markers, sorted names, extensions exact",
         {{"src/B.pws", "new B"},
          {"src/a.px_wst", "new a"},
          {"src/Demo.PWS", "upper"},
          {"src/c.txt", "text"},
          {"src/d.pws.bak", "backup"},
          {"dst/B.pws", "old B"},
          {"dst/B_alt(1).pws", "older B"}},
         0,
         {{"dst/B.pws", "new B"},
          {"dst/B_alt(1).pws", "older B"},
          {"dst/B_alt(2).pws", "old B"},
          {"dst/a.px_wst", "new a"},
          {"dst/Demo.PWS", kAbsent},
          {"dst/c.txt", kAbsent},
          {"dst/d.pws.bak", kAbsent},
          {"dst/x.pws", kAbsent},
          {"dst/Pexaro.ini",
           kBom + "[General]\r\nLanguage=de\r\n[Workspace]\r\nLastWorkspace=a.px_wst\r\n"}},
         Usual("de"),
         {"src/a.px_wst"},
         {"src/x.pws"},
         writable},
        {"English marker; the settings file keeps its other lines",
         {{"src/Mine.pws", "new"}, {"dst/Mine.pws", "old"}, {"dst/Pexaro.ini", oldSettings}},
         0,
         {{"dst/Mine.pws", "new"},
          {"dst/Mine_old(1).pws", "old"},
          {"dst/Pexaro.ini", kBom + Latin1ToUtf8(With(oldSettings, "=de", "=en"))}}},
        {"nothing delivered: LastWorkspace stays",
         {{"dst/Pexaro.ini", oldSettings}},
         0,
         {{"dst/Pexaro.ini", kBom + Latin1ToUtf8(oldSettings)}},
         Usual("de")},
        {"no source folder: nothing changed",
         {{"dst/Sensors.ini", kOldDB}, {"dst/Pexaro.ini", oldSettings}},
         255,
         {{"dst/Sensors.ini", kOldDB}, {"dst/Pexaro.ini", oldSettings}},
         {"-SrcPath", "DST/none", "-DstPath", "DST"}},
        {"a source that is a file: nothing changed",
         {{"dst/Pexaro.ini", oldSettings}},
         255,
         {{"dst/Pexaro.ini", oldSettings}},
         {"-SrcPath", "DST/Pexaro.ini", "-DstPath", "DST"}},
        {"read-only settings file: the rest is still done",
         {{"src/PxCC_Sensors.ini", Delivered({})},
          {"src/W.pws", "w"},
          {"dst/Pexaro.ini", oldSettings}},
         1,
         {{"dst/Pexaro.ini", oldSettings},
          {"dst/W.pws", "w"},
          {"dst/Sensors.ini",
           NewGroup(0, "Your new sensors", {}) + "[General]\r\nGroupCount=1\r\n"}},
         {},
         {"dst/Pexaro.ini"},
         {},
         nullptr,
         2}, // the language and the workspace
    });
}

// A second installation reads the database the first one created (it has no
// layout version), brings it into the current layout and moves the first
// group's sensor aside; a record naming its own version keeps its quantity.
TEST_F(SensorSetupTest, RepeatedInstallation) {
    // Both runs share one folder and must follow each other, so this test uses Run and not the
    // table.
    const std::string folder = NewFolder();
    Put(folder, {{"src/PxCC_Sensors.ini", "[General]\r\nSensorCount=1\r\n[Sensor_0]\r\n"
                                          "MajorVersion=2\r\nType=A\r\nSerial=1\r\n"
                                          "QuantityID=3\r\n"}});
    // The section line is left out because the same text is expected under [G0] after the first
    // run and under [G1] after the second.
    const std::string newGroup =
        "Name=Ihre neuen Sensoren\r\nNote=" + kGermanNote + "*\r\nCount=1\r\n";
    const std::string newRecord = "MajorVersion=2\r\nType=A\r\nSerial=1\r\nQuantityID=3\r\n";
    std::string err;
    // ASSERT_EQ, since the second run means nothing without the database of the first.
    ASSERT_EQ(Run(folder, Usual("de"), err), 0) << err;
    // Kept without masking: the backup of the second run has to match it to the byte, date and
    // time included.
    const std::string first = ReadFile(folder + "/dst/Sensors.ini");
    EXPECT_EQ(MaskNotes(first),
              "[G0]\r\n" + newGroup + "[G0_S0]\r\n" + newRecord + "[General]\r\nGroupCount=1\r\n");

    ASSERT_EQ(Run(folder, Usual("de"), err), 0) << err;
    // G0 is rewritten: blank lines, filled-in defaults, no version line in the record, and "A~1"
    // because the same sensor arrives again. G1 is appended as delivered, its name with a 1 since
    // the plain one is taken.
    EXPECT_EQ(MaskNotes(ReadFile(folder + "/dst/Sensors.ini")),
              "[General]\r\nMajorVersion=2\r\nMinorVersion=0\r\nGroupCount=2\r\n\r\n[G0]\r\n" +
                  newGroup + "\r\n" + Rec("G0_S0", "A~1", "1", "1", "QuantityID=3\r\n") +
                  "[G1]\r\n" + With(newGroup, "Sensoren", "Sensoren 1") + "[G1_S0]\r\n" +
                  newRecord);
    EXPECT_EQ(ReadFile(folder + "/dst/Sensors.Backup.ini"), first);
}
