// Writes the seeds of the bearing_files fuzz target into the folder given,
// each behind the byte that chooses its reader: user tables written by the
// table itself (one as a newer program's file), older text files as the
// import reads them, and the catalogues of the frame tests.
//   fuzz_seeds_bearing_files fuzz/corpus/bearing_files CATALOGUE...
#include "Database.h"
#include "FennicBearingTable.h"
#include "SeedFolder.h"
#include "TempDir.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace seeds {

enum : std::uint8_t { UserTable = 0, Legacy = 1, Catalogue = 2 };

void Keep(const std::string& folder, const std::string& name, std::uint8_t choice,
          const std::string& bytes) {
    WriteFileBytes(folder + "/" + name, std::string(1, static_cast<char>(choice)) + bytes);
}

// A user table of three bearings; with a user version above the supported
// one when newer.
std::string UserFile(bool newer) {
    TempDirT dir("pxseeds");
    {
        UserBearingTableT table;
        table.Open(dir.upath());
        table.InsertBearing("Orvask", "6205", 2001, 5.415, 3.585, 2.357, 0.398, 4.714, 1);
        table.InsertBearing("", "NU 2208", 0, 7.2, 4.8, 2.9, 0.4, 5.8, 0);
        table.StoreBearing("Orvask", "6205", 2001, 5.42, -1, 0, 0, 0, -1);
        table.Close();
    }
    if (newer) {
        TDbConnection connection;
        connection.Open(UnicodeString::FromUtf8(dir.file("Bearings.db")), dbOpenExisting);
        connection.SetUserVersion(bearingtable::SupportedVersion + 1);
    }
    return ReadFileBytes(dir.file("Bearings.db"));
}

} // namespace seeds

int main(int argc, char** argv) {
    using namespace seeds;
    const std::optional<std::string> made = SeedFolder(argc, argv, "[CATALOGUE...]");
    if (!made)
        return 2;
    const std::string& folder = *made;

    Keep(folder, "user_table", UserTable, UserFile(false));
    Keep(folder, "user_table_newer", UserTable, UserFile(true));
    const std::string bom = "\xEF\xBB\xBF";
    Keep(folder, "legacy", Legacy,
         bom + "Version 1.0\n6205 5.415 3.585 2.357 0.398\n6206-2RS 5.43 3.57 2.32 0.4\n");
    Keep(folder, "legacy_cut", Legacy, bom + "Version 1.000\r\n22210 7.1 4.9 2.6\r\n");
    for (int i = 2; i < argc; ++i)
        Keep(folder, "catalogue_" + std::filesystem::path(argv[i]).stem().string(), Catalogue,
             ReadFileBytes(argv[i]));
    return 0;
}
