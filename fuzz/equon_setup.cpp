// The balancer's set-up readers. The first byte chooses: bits 0-1 the reader
// (0 a mass list file as the correction set-up frame opens it, 1 one plane's
// correction set-up keys, or with bit 4 its rotor, test mass and tolerance
// keys, 2 the target table's keys, 3 the assessment rules), bit 2 the user's
// decimal comma, bit 3 plane B's suffix for the plane's keys. The rest is the file or the settings
// lines, up to a few MB. What was read is written, read into a second frame and written again:
// both texts are the same, and nothing crashes, hangs or grows without bound.
// The two windows and a correction set-up frame on each are built once per process; before
// each input the frames read what they wrote when new.
#include "Assessment.h"
#include "Classes.h"
#include "FuzzLines.h"
#include "CorrectionSettings.h"
#include "Inihelper.h"
#include "EquonChannel.h"
#include "ParamsCorrectionSetup.h"
#include "RunManager.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_CorrectionSetup.h"
#include "TFrame_Rotor.h"
#include "TFrame_Target.h"
#include "TFrame_TargetPlane.h"
#include "TFrame_Tolerance.h"
#include "ShortAllocationStacks.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using fuzz::Check;

std::string TextOf(const TStringList& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines[i].ToUtf8() + "\n";
    return text;
}

// The two windows of the round trips.
TForm_Equon& SharedWindow(int which) {
    static TForm_Equon* windows = new TForm_Equon[2];
    return windows[which];
}

// What a frame wrote before it read anything, by window, frame and suffix.
std::map<std::pair<int, std::string>, std::string>& Fresh() {
    static auto* texts = new std::map<std::pair<int, std::string>, std::string>;
    return *texts;
}

// Puts the frame's keys back as they were when new: the first time what it
// writes is kept, later that is read.
template <class Frame> void Reset(Frame& frame, int which, const std::string& name) {
    const auto key = std::make_pair(which, name);
    auto it = Fresh().find(key);
    if (it == Fresh().end())
        Fresh().emplace(key, frame.Write());
    else
        frame.Read(it->second);
}

// A plane's correction set-up frame on a window, as it was when new.
struct SetupFrame {
    explicit SetupFrame(int which) : window(SharedWindow(which)), frame(Frame(which)) {
        Reset(*this, which, "setup");
    }
    // The frame of each window, made once; the keys of plane A put it back.
    TFrame_CorrectionSetup* Frame(int which) {
        static TFrame_CorrectionSetup* frames[2] = {};
        if (!frames[which]) {
            frames[which] = new TFrame_CorrectionSetup(nullptr);
            frames[which]->SetChannel(window.Channels[0].get());
        }
        return frames[which];
    }
    std::string Write() { return Write("_Pl0"); }
    void Read(const std::string& text) { Read(text, "_Pl0"); }
    std::string Write(const UnicodeString& suffix) {
        TStringList lines;
        frame->WriteConfig(&lines, "", suffix);
        return TextOf(lines);
    }
    void Read(const std::string& text, const UnicodeString& suffix) {
        TStringList lines = fuzz::TextLines(text);
        ConfigIOT config(&lines);
        frame->ReadConfig(&config, "", suffix);
    }

    TForm_Equon& window;
    TFrame_CorrectionSetup* frame;
};

void MassListFile(const std::string& bytes) {
    SetupFrame first(0);
    if (!first.frame->ReadMassListBytes(bytes)) {
        // A file without a valid header changes nothing.
        Check(first.frame->Params->MassList.empty());
        return;
    }
    const auto& list = first.frame->Params->MassList;
    Check(list.size() <= static_cast<std::size_t>(MaxMassListEntries));
    Check(first.frame->cxTreeList_Mass->Count() == static_cast<int>(list.size()));
    const std::string written = TFrame_CorrectionSetup::MassListFileBytes(list);
    SetupFrame second(1);
    Check(second.frame->ReadMassListBytes(written));
    Check(second.frame->Params->MassList.size() == list.size());
    Check(TFrame_CorrectionSetup::MassListFileBytes(second.frame->Params->MassList) == written);
}

void CorrectionSetupKeys(const std::string& text, const UnicodeString& suffix) {
    SetupFrame first(0);
    first.Read(text, suffix);
    Check(first.frame->Params->MassList.size() <= static_cast<std::size_t>(MaxMassListEntries));
    const std::string written = first.Write(suffix);
    SetupFrame second(1);
    second.Read(written, suffix);
    Check(second.Write(suffix) == written);
}

// One plane's rotor, test mass and tolerance frames in a window, switched
// by the plane's channel, as they were when new.
struct PlaneFrames {
    PlaneFrames(int which, int plane, const UnicodeString& suffix)
        : window(SharedWindow(which)), channel(*window.Channels[static_cast<std::size_t>(plane)]),
          rotor(channel.Frame_Rotor), cal(channel.Frame_CalPreset),
          tolerance(channel.Frame_Tolerance), suffix_(suffix) {
        Reset(*this, which, "plane" + std::to_string(plane) + suffix.ToUtf8());
    }
    std::string Write() { return Write(suffix_); }
    void Read(const std::string& text) { Read(text, suffix_); }
    std::string Write(const UnicodeString& suffix) {
        TStringList lines;
        rotor->WriteConfig(&lines, suffix);
        tolerance->WriteConfig(&lines, suffix);
        cal->WriteConfig(&lines, suffix, "");
        return TextOf(lines);
    }
    void Read(const std::string& text, const UnicodeString& suffix) {
        TStringList lines = fuzz::TextLines(text);
        ConfigIOT config(&lines);
        rotor->ReadConfig(&config, suffix);
        tolerance->ReadConfig(&config, suffix);
        cal->ReadConfig(&config, suffix, "");
    }

    TForm_Equon& window;
    EquonChannel& channel;
    TFrame_Rotor* rotor;
    TFrame_Cal* cal;
    TFrame_Tolerance* tolerance;
    UnicodeString suffix_;
};

void PlaneKeys(const std::string& text, int plane, const UnicodeString& suffix) {
    PlaneFrames first(0, plane, suffix);
    first.Read(text);
    const std::string written = first.Write();
    PlaneFrames second(1, plane, suffix);
    second.Read(written);
    Check(second.Write() == written);
}

// The target table of a window of two planes, as it was when new.
struct TargetFrame {
    explicit TargetFrame(int which) : window(SharedWindow(which)), frame(window.Frame_Target) {
        window.Frame_RunManager->PlaneCount = 2;
        Reset(*this, which, "target");
    }
    std::string Write() {
        TStringList lines;
        frame->GetConfiguration(&lines);
        return TextOf(lines);
    }
    void Read(const std::string& text) {
        TStringList lines = fuzz::TextLines(text);
        ConfigIOT config(&lines);
        frame->SetConfiguration(&config);
    }

    TForm_Equon& window;
    TFrame_Target* frame;
};

void TargetKeys(const std::string& text) {
    TargetFrame first(0);
    first.Read(text);
    const std::string written = first.Write();
    TargetFrame second(1);
    second.Read(written);
    Check(second.Write() == written);
}

// Every frame that is reset keeps what it wrote new, before any input.
bool KeepFresh() {
    for (int which = 0; which < 2; ++which) {
        for (int plane = 0; plane < 2; ++plane)
            for (const char* suffix : {"_Pl0", "_Pl1"})
                PlaneFrames frames(which, plane, suffix);
        TargetFrame target(which);
        SetupFrame setup(which);
    }
    return true;
}

std::string AssessmentText(TFrame_Assessment& frame) {
    TStringList lines;
    frame.GetConfiguration(&lines);
    return TextOf(lines);
}

void AssessmentKeys(const std::string& text) {
    TFrame_Assessment first(nullptr);
    TStringList lines = fuzz::TextLines(text);
    ConfigIOT config(&lines);
    first.SetConfiguration(&config);
    const std::string written = AssessmentText(first);
    TFrame_Assessment second(nullptr);
    TStringList again = fuzz::TextLines(written);
    ConfigIOT againConfig(&again);
    second.SetConfiguration(&againConfig);
    Check(AssessmentText(second) == written);
    // Any result in per cent rates without failing.
    first.Evaluate(50.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Files of up to a few MB, as big as the fuzzer's -max_len lets them grow.
    if (size < 1 || size > 4 * 1024 * 1024)
        return 0;
    static const bool kept = KeepFresh();
    static_cast<void>(kept);
    const std::uint8_t mode = data[0];
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings((mode & 4) ? TFormatSettings::German() : TFormatSettings::English());
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    switch (mode & 3) {
    case 0:
        MassListFile(text);
        break;
    case 1:
        if (mode & 16)
            PlaneKeys(text, (mode & 8) ? 1 : 0, (mode & 8) ? "_Pl1" : "_Pl0");
        else
            CorrectionSetupKeys(text, (mode & 8) ? "_Pl1" : "_Pl0");
        break;
    case 2:
        TargetKeys(text);
        break;
    default:
        AssessmentKeys(text);
        break;
    }

    SetUserFormatSettings(saved);
    return 0;
}
