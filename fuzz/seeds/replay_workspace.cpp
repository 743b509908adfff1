// Writes the seeds of the replay_workspace fuzz target into the folder
// given: workspace sections the timeline window writes (nothing open, a
// recording at its start, one paused inside on wall-clock time, from each of
// the workspace's folders), and the same with the full name gone or pointing
// elsewhere, so that the relative name and the dialog are reached. The base
// folder is written as the target's marker.
//   fuzz_seeds_replay_workspace fuzz/corpus/replay_workspace
#include "ReplayWorkspaceRig.h"
#include "SeedFolder.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace seeds {

// The byte that chooses the workspace's folder and the dialog's answer.
constexpr std::uint8_t Mode(int folder, int dialog) {
    return static_cast<std::uint8_t>(folder | (dialog << 2));
}

void Write(const std::string& folder, const std::string& name, std::uint8_t mode,
           const std::string& text) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(static_cast<char>(mode));
    out << text;
}

// The line of key with its value replaced.
std::string WithValue(const std::string& text, const std::string& key, const std::string& value) {
    const std::size_t at = text.find(key + "=");
    if (at == std::string::npos)
        return text;
    const std::size_t end = text.find_first_of("\r\n", at);
    return text.substr(0, at) + key + "=" + value +
           (end == std::string::npos ? std::string() : text.substr(end));
}

} // namespace seeds

int main(int argc, char** argv) {
    using namespace seeds;
    const std::optional<std::string> made = SeedFolder(argc, argv);
    if (!made)
        return 2;
    const std::string& folder = *made;

    replayworkspace::RigT rig;
    const std::string base = rig.Base();
    TForm_TimeLine& window = *rig.Window();
    // What the window writes from workspace folder f, the base as the marker.
    auto saved = [&](int f) {
        return replayworkspace::ReplaceAll(
            replayworkspace::Saved(window, base, rig.WorkspaceName(Mode(f, 0))), base,
            replayworkspace::BaseMarker);
    };

    Write(folder, "nothing_open", Mode(0, 0), saved(0));

    window.OpenFile(UnicodeString::FromUtf8(rig.shortRecording));
    Write(folder, "short_at_start", Mode(0, 0), saved(0));
    Write(folder, "short_from_deep_folder", Mode(2, 0), saved(2));

    window.OpenFile(UnicodeString::FromUtf8(rig.longRecording));
    window.SeekToPosition(1.3);
    window.MenuItem_Graph_WallClockTimeClick(nullptr);
    const std::string inside = saved(1);
    Write(folder, "long_inside_wall_clock", Mode(1, 0), inside);
    Write(folder, "long_inside_same_folder", Mode(3, 0), saved(3));
    Write(folder, "long_by_relative_name", Mode(1, 0), WithValue(inside, "DataFileName", ""));
    Write(folder, "long_moved", Mode(1, 0),
          WithValue(inside, "DataFileName", "/nonexistent/data/long-0.hvk"));
    const std::string lost =
        WithValue(WithValue(inside, "DataFileName", ""), "DataFileRelative", "lost/long-0.hvk");
    Write(folder, "long_lost_dialog_cancel", Mode(1, 0), lost);
    Write(folder, "long_lost_dialog_short", Mode(1, 1), lost);
    Write(folder, "long_lost_dialog_missing", Mode(1, 3), lost);
    Write(folder, "long_past_the_end", Mode(1, 0), WithValue(inside, "ReplayPosition", "99"));
    return 0;
}
