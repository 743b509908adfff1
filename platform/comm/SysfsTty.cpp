/*
 * Walks <root>/class/tty and, for each entry with a device directory, collects its name, driver
 * and USB product text. Each entry has its own error code, so one that cannot be resolved is
 * skipped without ending the walk.
 */
#include "SysfsTty.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The first line of a small sysfs attribute file, without its line end.
std::string ReadAttribute(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Compares whole path components, so /sys2 does not count as within /sys.
bool IsWithin(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

std::vector<SysfsTtyT> ListSysfsTtys(const std::string& sysfsRoot) {
    std::vector<SysfsTtyT> result;
    std::error_code ec;
    // Resolved like the device directories below; with a link left in the root, IsWithin would not
    // match them.
    const fs::path root = fs::weakly_canonical(sysfsRoot, ec);
    if (ec)
        return result;
    for (fs::directory_iterator it(root / "class" / "tty", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code e2;
        const fs::path device = fs::canonical(it->path() / "device", e2);
        if (e2 || !fs::is_directory(device, e2))
            continue;
        SysfsTtyT tty;
        tty.name = it->path().filename().string();
        tty.devicePath = device.string();
        // The driver's name is the last part of the link's target; without a link it stays empty.
        const fs::path driver = fs::read_symlink(device / "driver", e2);
        if (!e2)
            tty.driver = driver.filename().string();
        // Up to the USB device: tty port -> interface -> device.
        fs::path dir = device;
        // Level 0 is the device directory itself, so at most three parents are tried, and the
        // search stays below the root.
        for (int level = 0; level < 4 && IsWithin(dir, root) && dir != root; ++level) {
            if (fs::exists(dir / "product", e2)) {
                tty.product = ReadAttribute(dir / "product");
                break;
            }
            dir = dir.parent_path();
        }
        result.push_back(std::move(tty));
    }
    std::sort(result.begin(), result.end(),
              [](const SysfsTtyT& a, const SysfsTtyT& b) { return a.name < b.name; });
    return result;
}
