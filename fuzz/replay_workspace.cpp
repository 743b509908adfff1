// The replay edition's workspace section read by the timeline window (see
// ReplayWorkspaceRig.h for the input), written again, and what was written
// read once more: the second write equals the first. Each read opens only
// files the section names (its full name as it stands, its relative name
// below the workspace's folder, or the file the dialog gave), changes no
// file, and leaves the replay position inside the open recording. A full
// name that is not rooted is taken below the workspace's folder, never
// against the current directory; a drive name names no file here.
#include "ReplayWorkspaceRig.h"

#include "Inihelper.h"
#include "PathRules.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::string Slashed(std::string name) {
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// A name in the forms a comparison of opened files needs.
void AddForms(std::set<std::string>& names, const fs::path& path) {
    if (path.empty())
        return;
    std::error_code ec;
    names.insert(path.lexically_normal().string());
    const fs::path canonical = fs::weakly_canonical(path, ec);
    if (!ec)
        names.insert(canonical.lexically_normal().string());
}

// Every file the section may make the window open.
std::set<std::string> NamedFiles(TMemIniFile* store, const std::string& workspaceName,
                                 const std::string& dialogAnswer) {
    ConfigIOT config(store, "Replay");
    std::set<std::string> names;
    const UnicodeString full = config.Read("DataFileName", UnicodeString());
    const UnicodeString folder =
        UnicodeString::FromUtf8(fs::path(workspaceName).parent_path().string());
    if (!full.IsEmpty() && !PathRules::IsDrivePath(full))
        AddForms(names, Slashed(PathRules::ExpandBelow(folder, full).ToUtf8()));
    const fs::path relative = Slashed(config.Read("DataFileRelative", UnicodeString()).ToUtf8());
    if (!relative.empty())
        AddForms(names, relative.is_absolute() ? relative
                                               : fs::path(workspaceName).parent_path() / relative);
    AddForms(names, dialogAnswer);
    return names;
}

// Opens and changes of files in the base folder and its folders.
class WatchT {
public:
    explicit WatchT(const std::string& base) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        Check(fd_ >= 0);
        for (const char* rel : replayworkspace::WorkspaceFolders) {
            const std::string folder = base + "/" + rel;
            const int wd = inotify_add_watch(fd_, folder.c_str(),
                                             IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                                 IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
            Check(wd >= 0);
            folders_[wd] = fs::path(folder).lexically_normal();
        }
    }
    ~WatchT() { ::close(fd_); }
    WatchT(const WatchT&) = delete;
    WatchT& operator=(const WatchT&) = delete;

    void Drain() {
        opened.clear();
        changed = false;
        Read();
        opened.clear();
        changed = false;
    }
    void Read() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask &
                    (IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                    changed = true;
                if ((e->mask & IN_OPEN) && !(e->mask & IN_ISDIR) && e->len > 0)
                    opened.push_back((folders_[e->wd] / e->name).lexically_normal().string());
            }
        }
    }

    std::vector<std::string> opened;
    bool changed = false;

private:
    int fd_;
    std::map<int, fs::path> folders_;
};

std::map<std::string, std::string> Snapshot(const std::string& base) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files[it->path().string()] = ReadFileBytes(it->path().string());
    return files;
}

struct StateT {
    replayworkspace::RigT rig;
    WatchT watch{rig.Base()};
    std::map<std::string, std::string> files = Snapshot(rig.Base());
};

StateT& State() {
    static std::unique_ptr<StateT> state = std::make_unique<StateT>();
    return *state;
}

// One read of the section with its checks.
void Load(StateT& s, TMemIniFile* store, const std::string& workspaceName, std::uint8_t mode) {
    TForm_TimeLine& window = *s.rig.Window();
    const std::set<std::string> named = NamedFiles(store, workspaceName, s.rig.DialogAnswer(mode));
    s.rig.QueueDialogAnswer(mode);
    s.watch.Drain();
    window.LoadWorkspace(store, UnicodeString::FromUtf8(workspaceName));
    s.watch.Read();
    for (const std::string& file : s.watch.opened)
        Check(named.count(file) == 1);
    Check(!s.watch.changed);
    // The reader the window kept was given a name the section holds (a
    // relative one would be taken against the current directory).
    HVKInStreamerT* reader = window.GetStreamer();
    if (!reader)
        return;
    for (std::size_t i = 0; i < reader->files.Count(); ++i) {
        std::set<std::string> forms;
        AddForms(forms, Slashed(reader->files.At(i)->GetName().ToUtf8()));
        bool known = false;
        for (const std::string& form : forms)
            known = known || named.count(form) == 1;
        Check(known);
    }
    if (!window.IsRecordingOpen())
        return;
    const double position = window.GetPositionSeconds();
    Check(position >= 0.0 && position <= reader->GetEndSeconds() + 1e-6);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    StateT& s = State();
    const std::uint8_t mode = data[0];
    const std::string base = s.rig.Base();
    const std::string workspaceName = s.rig.WorkspaceName(mode);
    const std::string text =
        replayworkspace::ReplaceAll(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                                    replayworkspace::BaseMarker, base);

    s.rig.Idle();
    auto store = replayworkspace::Store(base, text);
    Load(s, store.get(), workspaceName, mode);
    const std::string first = replayworkspace::Saved(*s.rig.Window(), base, workspaceName);

    // Read again as a program that has just started would.
    s.rig.Idle();
    auto again = replayworkspace::Store(base, first);
    Load(s, again.get(), workspaceName, mode);
    const std::string second = replayworkspace::Saved(*s.rig.Window(), base, workspaceName);
    Check(second == first);
    Check(Snapshot(base) == s.files);
    return 0;
}
