// The replay edition's workspace section on the timeline tests' rig: two
// writer-made recordings in the rig's temporary folder (the base), a
// workspace file name in one of four folders below it, and the dialog answer
// a user would give when no named recording opens. Shared by the target and
// its seed generator.
//
// Input: byte 0 bits 0-1 pick the workspace's folder, bits 2-3 the dialog
// answer; the rest is workspace text in which "%BASE%" stands for the base
// folder, so that full names can point at the rig's files.
#pragma once

#include "IniFiles.h"
#include "TimelineRig.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace replayworkspace {

inline constexpr const char* BaseMarker = "%BASE%";

// Folders below the base, the workspace's folder for bits 0-1 of byte 0.
inline constexpr const char* WorkspaceFolders[] = {"", "ws/", "ws/deep/", "data/"};
// The dialog's answers for bits 2-3: cancel, the short recording, the long
// one, a file that does not exist.
inline constexpr const char* DialogFiles[] = {"", "rec-0.hvk", "data/long-0.hvk", "gone.hvk"};

class RigT : public timelinetest::TimelineRigT {
public:
    RigT() {
        SetUp();
        std::filesystem::create_directories(dir.file("ws/deep"));
        std::filesystem::create_directories(dir.file("data"));
        shortRecording = SmallRecording("rec");
        timelinetest::KitOptionsT o;
        o.cycles = 40;
        o.wallClockCycles = {0, 16};
        longRecording = Record(o, "data/long");
    }
    ~RigT() override { TearDown(); }
    void TestBody() override {}

    const std::string& Base() const { return dir.path(); }
    TForm_TimeLine* Window() const { return window; }
    std::string WorkspaceName(std::uint8_t mode) const {
        return dir.file(std::string(WorkspaceFolders[mode & 3]) + "replay.pws");
    }
    // The file the dialog answers with, empty for a cancel.
    std::string DialogAnswer(std::uint8_t mode) const {
        const std::string rel = DialogFiles[(mode >> 2) & 3];
        return rel.empty() ? rel : dir.file(rel);
    }
    void QueueDialogAnswer(std::uint8_t mode) const {
        DialogService().Reset();
        const std::string answer = DialogAnswer(mode);
        if (answer.empty())
            DialogService().PushCancel();
        else
            DialogService().PushFile(UnicodeString::FromUtf8(answer));
    }
    // No recording open, the time axis on measuring time.
    void Idle() {
        window->CloseRecording();
        window->SetWallClockAxis(false);
        LogCaptureT::Lines().clear();
    }

    std::string shortRecording;
    std::string longRecording;
};

// An in-memory workspace (its file never exists) holding the text.
inline std::unique_ptr<TMemIniFile> Store(const std::string& base, const std::string& text) {
    auto store =
        std::make_unique<TMemIniFile>(UnicodeString::FromUtf8(base + "/never/written.pws"));
    TStringList lines;
    lines.SetText(UnicodeString::FromUtf8(text));
    store->SetStrings(&lines);
    return store;
}

inline std::string Text(const TMemIniFile& store) {
    TStringList lines;
    store.GetStrings(&lines);
    return lines.Text().ToUtf8();
}

// What the window writes for its section.
inline std::string Saved(TForm_TimeLine& window, const std::string& base,
                         const std::string& workspaceName) {
    auto store = Store(base, "");
    window.SaveWorkspace(store.get(), UnicodeString::FromUtf8(workspaceName));
    return Text(*store);
}

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace replayworkspace
