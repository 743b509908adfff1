// The run sections of a balancing history file read into a one-plane and
// into a two-plane job. The first byte chooses: bit 0 the user's decimal
// comma, bit 1 a vibration aim (the first version's predicted vibrations
// and result stages). The rest is the file. Each job read is written, read
// into a new job of the same kind and written again: both texts are the
// same, and nothing crashes, hangs or grows without bound.
// The four windows (a first and a second job of each kind) are built once
// per process and put back to the new job of their kind before each input.
#include "Classes.h"
#include "EquonChannel.h"
#include "FuzzLines.h"
#include "IniFiles.h"
#include "RunManager.h"
#include "Runs.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "ShortAllocationStacks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>

namespace {

using fuzz::Check;

// A window with the new job of its kind, as the history file's reader
// finds it.
struct Job {
    explicit Job(int planes) : planes(planes) {}

    // Back to what a new window of the kind has: plane A first with its
    // input and plane B's switched off until the mode switches them on, the
    // aim, a new job and the plane mode. The job is new before the mode
    // changes, so that the change finds no runs of the last input to ask
    // about or build again; the reading starts the job of the mode anew.
    void Reset(std::uint8_t mode) {
        window.MainParams.BalanceAim = (mode & 2) ? 4 : 1;
        // A window the last reading left in the mode and with the planes and
        // inputs of a new one needs no new job: the reading starts one.
        if (IsModeOfNew())
            return;
        if (window.Channels[0]->GetPlane() != 0)
            std::swap(window.Channels[0], window.Channels[1]);
        for (const auto& channel : window.Channels)
            window.DeactivateInput(channel->GetInput24());
        window.Frame_RunManager->ResetRuns();
        // The plane mode as the window's settings set it: its buttons, its
        // handler and the run manager's plane count agree.
        (planes == 2 ? window.RadioButton_TwoPlanes : window.RadioButton_OnePlane)
            ->SetChecked(true);
        window.BalanceMethodChange(nullptr);
        Check(window.Frame_RunManager->PlaneCount == planes);
        if (!modeOfNew)
            modeOfNew = ModeState();
    }

    // What of the window the plane mode sets: its mode, buttons and plane
    // count, its first plane and the planes' inputs.
    std::array<int, 7> ModeState() const {
        const auto active = [&](int plane) {
            return static_cast<int>(window.ChannelOfPlane(plane)->GetInput24()->IsActive());
        };
        return {window.BalanceMethod,
                window.Frame_RunManager->PlaneCount,
                window.RadioButton_OnePlane->Checked(),
                window.RadioButton_TwoPlanes->Checked(),
                window.Channels[0]->GetPlane(),
                active(0),
                active(1)};
    }

    bool IsModeOfNew() const { return modeOfNew && ModeState() == *modeOfNew; }

    void Load(TMemIniFile* ini) { window.Frame_RunManager->LoadRuns(ini); }

    std::string Save() {
        TStringList lines;
        window.Frame_RunManager->SaveRuns(&lines);
        std::string text;
        for (int i = 0; i < lines.Count(); ++i)
            text += lines[i].ToUtf8() + "\n";
        return text;
    }

    const int planes;
    TForm_Equon window;
    // The mode state of the window when new, after its first reset.
    std::optional<std::array<int, 7>> modeOfNew;
};

// The first or second job of a plane mode, reset for the input. The
// windows are kept: ending one would end the engine's sync registry under
// the others.
Job& KeptJob(std::uint8_t mode, int planes, int which) {
    static Job* jobs[2][2] = {};
    Job*& job = jobs[planes - 1][which];
    if (!job)
        job = new Job(planes);
    job->Reset(mode);
    return *job;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 64 * 1024)
        return 0;
    const std::uint8_t mode = data[0];
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings((mode & 1) ? TFormatSettings::German() : TFormatSettings::English());

    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TStringList fileLines = fuzz::TextLines(text);
    TMemIniFile file("");
    file.SetStrings(&fileLines);

    for (int planes = 1; planes <= 2; ++planes) {
        Job& first = KeptJob(mode, planes, 0);
        first.Load(&file);
        const std::string written = first.Save();

        // Written files carry this version's keys.
        TStringList againLines = fuzz::TextLines("[General]\nVersion=1.9\n" + written);
        TMemIniFile again("");
        again.SetStrings(&againLines);
        Job& second = KeptJob(mode, planes, 1);
        second.Load(&again);
        Check(second.Save() == written);
    }

    SetUserFormatSettings(saved);
    return 0;
}
