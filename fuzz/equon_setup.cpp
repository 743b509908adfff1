// The balancer's set-up readers. The first byte chooses: bits 0-1 the reader
// (0 a mass list file as the correction set-up frame opens it, 1 one plane's
// correction set-up keys, or with bit 4 its rotor, test mass and tolerance
// keys, 2 the target table's keys, 3 the assessment rules), bit 2 the user's
// decimal comma, bit 3 plane B's suffix for the plane's keys. The rest is the file or the settings
// lines. What was read is written, read into a new frame and written again: both texts are the
// same, and nothing crashes, hangs or grows without bound.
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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using fuzz::Check;

std::string TextOf(const TStringList& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines[i].ToUtf8() + "\n";
    return text;
}

// A plane's correction set-up frame on its own window.
struct SetupFrame {
    SetupFrame() : frame(std::make_unique<TFrame_CorrectionSetup>(nullptr)) {
        frame->SetChannel(window.Channels[0].get());
    }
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

    TForm_Equon window;
    std::unique_ptr<TFrame_CorrectionSetup> frame;
};

void MassListFile(const std::string& bytes) {
    SetupFrame first;
    if (!first.frame->ReadMassListBytes(bytes)) {
        // A file without a valid header changes nothing.
        Check(first.frame->Params->MassList.empty());
        return;
    }
    const auto& list = first.frame->Params->MassList;
    Check(list.size() <= static_cast<std::size_t>(MaxMassListEntries));
    Check(first.frame->cxTreeList_Mass->Count() == static_cast<int>(list.size()));
    const std::string written = TFrame_CorrectionSetup::MassListFileBytes(list);
    SetupFrame second;
    Check(second.frame->ReadMassListBytes(written));
    Check(second.frame->Params->MassList.size() == list.size());
    Check(TFrame_CorrectionSetup::MassListFileBytes(second.frame->Params->MassList) == written);
}

void CorrectionSetupKeys(const std::string& text, const UnicodeString& suffix) {
    SetupFrame first;
    first.Read(text, suffix);
    Check(first.frame->Params->MassList.size() <= static_cast<std::size_t>(MaxMassListEntries));
    const std::string written = first.Write(suffix);
    SetupFrame second;
    second.Read(written, suffix);
    Check(second.Write(suffix) == written);
}

// One plane's rotor, test mass and tolerance frames in a window, switched
// by the plane's channel.
struct PlaneFrames {
    explicit PlaneFrames(int plane)
        : channel(*window.Channels[static_cast<std::size_t>(plane)]), rotor(channel.Frame_Rotor),
          cal(channel.Frame_CalPreset), tolerance(channel.Frame_Tolerance) {}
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

    TForm_Equon window;
    EquonChannel& channel;
    TFrame_Rotor* rotor;
    TFrame_Cal* cal;
    TFrame_Tolerance* tolerance;
};

void PlaneKeys(const std::string& text, int plane, const UnicodeString& suffix) {
    PlaneFrames first(plane);
    first.Read(text, suffix);
    const std::string written = first.Write(suffix);
    PlaneFrames second(plane);
    second.Read(written, suffix);
    Check(second.Write(suffix) == written);
}

// The target table of a window of two planes.
struct TargetFrame {
    TargetFrame() : frame(window.Frame_Target) { window.Frame_RunManager->PlaneCount = 2; }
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

    TForm_Equon window;
    TFrame_Target* frame;
};

void TargetKeys(const std::string& text) {
    TargetFrame first;
    first.Read(text);
    const std::string written = first.Write();
    TargetFrame second;
    second.Read(written);
    Check(second.Write() == written);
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
    if (size < 1 || size > 64 * 1024)
        return 0;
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
