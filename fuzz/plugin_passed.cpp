// The list of plug-in files that passed a trial load, as the instrument
// manager reads it at a scan of its plug-in folder: the folder holds the
// tests' instrument plug-in (with a fixed modification time), the input is
// the list. A line that is exactly "=" stands for the line this version
// writes for that file, and "@" elsewhere for the file's path, so that inputs
// can name them (the content hash cannot be guessed, the folder is made
// anew by each process).
// Whatever the list holds, the scan loads the plug-in; it skips the trial
// load only when the list holds the file's own line; what the scan leaves
// is the input unchanged or the file's own line, and a scan after it tries
// nothing.
#include "FuzzFiles.h"

#include "insmanager.h"
#include "plugin/testinstruments.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

struct FolderT {
    FolderT() {
        namespace fs = std::filesystem;
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0755);
        fs::copy_file(PX_FUZZ_TEST_PLUGIN, plugin, fs::copy_options::overwrite_existing);
        ::chmod(plugin.c_str(), 0644);
        const timespec times[2] = {{1767225600, 123456789}, {1767225600, 123456789}};
        ::utimensat(AT_FDCWD, plugin.c_str(), times, 0);
        // The line this version writes for the file.
        const std::string list = fuzz::Folder().file("first.txt");
        Scan(list);
        line = fuzz::Bytes(list);
        Check(!line.empty() && line.back() == '\n' && line.find('\n') + 1 == line.size());
        line.pop_back();
    }
    // A scan with the list; whether it tried the plug-in in a child.
    bool Scan(const std::string& list) const {
        TForm_InsManager manager(nullptr);
        manager.SetPluginDirectory(UnicodeString::FromUtf8(dir));
        manager.SetPluginPassedFile(UnicodeString::FromUtf8(list));
        Check(manager.ScanPlugins() == 0);
        Check(manager.FindType(TestPluginTypes[0]) != nullptr);
        return !manager.ProbedPlugins.empty();
    }

    const std::string dir = fuzz::Folder().file("plugins");
    const std::string plugin = dir + "/p.pxi";
    std::string line;
};

// The input with each "=" line replaced by the plug-in's line and each "@"
// by its path.
std::string ListText(const std::string& input, const std::string& line, const std::string& path) {
    std::string text;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = input.size();
        std::string piece = input.substr(start, end - start);
        for (std::size_t at = piece.find('@'); at != std::string::npos;
             at = piece.find('@', at + path.size()))
            piece.replace(at, 1, path);
        text += piece == "=" ? line : piece;
        if (!last)
            text += '\n';
        start = end + 1;
    }
    return text;
}

// Whether the text holds the line whole, between line ends.
bool HoldsLine(const std::string& text, const std::string& line) {
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        const std::size_t end = at + line.size();
        if ((at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\n'))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FolderT* folder = new FolderT;
    const std::string text = ListText(std::string(reinterpret_cast<const char*>(data), size),
                                      folder->line, folder->plugin);
    const std::string list = fuzz::Folder().file("passed.txt");
    fuzz::WriteFile("passed.txt", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!folder->Scan(list))
        Check(HoldsLine(text, folder->line));
    const std::string left = fuzz::Bytes(list);
    Check(left == text || left == folder->line + "\n");
    Check(!folder->Scan(list));
    return 0;
}
