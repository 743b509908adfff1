// The balancer's set-up readers. The first byte chooses: bits 0-1 the reader
// (0 a mass list file as the correction set-up frame opens it, 1 one plane's
// correction set-up keys, or with bit 4 its rotor, test mass and tolerance
// keys, 2 the target table's keys, 3 the assessment rules), bit 2 the user's
// decimal comma, bit 3 plane B's suffix for the plane's keys. The rest is the file or the settings
// lines. What was read is written, read into a new frame and written again: both texts are the
// same, and nothing crashes, hangs or grows without bound.
#include "Assessment.h"
#include "Classes.h"
#include "CorrectionSettings.h"
#include "Inihelper.h"
#include "ParamsCorrectionSetup.h"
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

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

TStringList LinesOf(const std::string& text) {
    TStringList lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Add(UnicodeString::FromUtf8(line));
        start = end + 1;
    }
    return lines;
}

std::string TextOf(const TStringList& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines[i].ToUtf8() + "\n";
    return text;
}

// A plane's correction set-up frame on its own window.
struct SetupFrame {
    SetupFrame() : frame(std::make_unique<TFrame_CorrectionSetup>(nullptr)) {
        RestoreDefaultUnitRows(&window.Frame_Unit);
        frame->SetChannel(window.Channels[0].get(), &window);
    }
    std::string Write(const UnicodeString& suffix) {
        TStringList lines;
        frame->WriteConfig(&lines, "", suffix);
        return TextOf(lines);
    }
    void Read(const std::string& text, const UnicodeString& suffix) {
        TStringList lines = LinesOf(text);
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

// The unit rows the rotor, test mass and tolerance frames show, in the
// window's default display units.
class PlaneUnits : public SetupUnitTableT {
public:
    PlaneUnits() {
        Set(0, {"kg", "g"}, {1.0, 1000.0}, 3);
        Set(2, {"kg•m", "g•mm"}, {1.0, 1e6}, 3);
        Set(3, {"m", "mm"}, {1.0, 1000.0}, 1);
        Set(4, {"rad", "°"}, {1.0, 57.29577951308232}, 1);
        Set(6, {"m", "µm"}, {1.0, 1e6}, 1);
        Set(7, {"m/s", "mm/s"}, {1.0, 1000.0}, 1);
        Set(8, {"m/s²", "mm/s²"}, {1.0, 1000.0}, 1);
        Set(9, {"m/s", "mm/s"}, {1.0, 1000.0}, 1);
    }
    BalanceQuantityT* FindQuantity(int row) const override {
        return row >= 0 && row < 11 && !rows[row].Units.empty() ? &rows[row] : nullptr;
    }

private:
    void Set(int row, std::vector<UnicodeString> units, std::vector<double> mult, int decimals) {
        rows[row].RowIndex = row;
        rows[row].Units = std::move(units);
        rows[row].Multipliers = std::move(mult);
        rows[row].DisplayUnitIndex = 1;
        rows[row].Decimals = decimals;
    }
    mutable BalanceQuantityT rows[11];
};

// One plane's rotor, test mass and tolerance frames, switched as the
// instrument's channel switches them.
class PlaneFrames : public PlaneSetupHostT {
public:
    PlaneFrames(int plane)
        : plane_(plane), rotor(std::make_unique<TFrame_Rotor>(nullptr)),
          cal(std::make_unique<TFrame_Cal>(nullptr)),
          tolerance(std::make_unique<TFrame_Tolerance>(nullptr)) {
        rotor->SetChannel(this);
        tolerance->SetChannel(this);
        cal->Setup(this);
        rotor->UnitsChanged();
        cal->UnitsChanged();
        tolerance->ApplyBalanceAim();
        tolerance->UnitsChanged();
    }
    int GetPlane() const override { return plane_; }
    TColor GetPlaneColor() const override { return clRed; }
    SetupUnitTableT* GetUnits() const override { return &units; }
    TFrame_Rotor* GetRotorFrame() const override { return rotor.get(); }
    TFrame_Cal* GetTestMassFrame() const override { return cal.get(); }
    TFrame_Tolerance* GetToleranceFrame() const override { return tolerance.get(); }
    bool UsesFixedPositions() const override { return fixed; }
    void UseFixedPositions() override {
        fixed = true;
        cal->ShowFixedPositionInput();
        ApplyFixedPosition();
    }
    void UseAllPositions() override {
        fixed = false;
        cal->ShowAngleInput();
    }
    int ApplyFixedPosition() override {
        if (!fixed)
            return 0;
        const double n = rotor->VrNumEdit_NumFixed->Value();
        const int count = n >= 0.0 && n <= 1e6 ? static_cast<int>(n) : 0;
        cal->SetFixedPositionRange(count);
        return count;
    }
    void RefreshPlane() override {}
    int GetFixPosStartIndex() const override { return 1; }
    void UpdateFixPosStartVisibility() override {}
    int GetBalanceAim() const override { return 1; }
    void ToleranceChanged() override {}
    void UpdateTestRuns() override {}

    std::string Write(const UnicodeString& suffix) {
        TStringList lines;
        rotor->WriteConfig(&lines, suffix);
        tolerance->WriteConfig(&lines, suffix);
        cal->WriteConfig(&lines, suffix, "");
        return TextOf(lines);
    }
    void Read(const std::string& text, const UnicodeString& suffix) {
        TStringList lines = LinesOf(text);
        ConfigIOT config(&lines);
        rotor->ReadConfig(&config, suffix);
        tolerance->ReadConfig(&config, suffix);
        cal->ReadConfig(&config, suffix, "");
    }

private:
    int plane_;
    bool fixed = false;
    mutable PlaneUnits units;
    std::unique_ptr<TFrame_Rotor> rotor;
    std::unique_ptr<TFrame_Cal> cal;
    std::unique_ptr<TFrame_Tolerance> tolerance;
};

void PlaneKeys(const std::string& text, int plane, const UnicodeString& suffix) {
    PlaneFrames first(plane);
    first.Read(text, suffix);
    const std::string written = first.Write(suffix);
    PlaneFrames second(plane);
    second.Read(written, suffix);
    Check(second.Write(suffix) == written);
}

// The unit rows the target table shows: kg·m as g·mm, rad as °.
class TargetWindow : public TargetWindowT {
public:
    TargetWindow() {
        Unbalance.RowIndex = TargetUnbalanceRow;
        Unbalance.Units = {"kg•m", "g•mm"};
        Unbalance.Multipliers = {1.0, 1e6};
        Unbalance.DisplayUnitIndex = 1;
        Unbalance.Decimals = 3;
        Angle.RowIndex = TargetAngleRow;
        Angle.Units = {"rad", "°"};
        Angle.Multipliers = {1.0, 57.29577951308232};
        Angle.DisplayUnitIndex = 1;
        Angle.Decimals = 0;
    }
    BalanceQuantityT* FindQuantity(int row) const override {
        return row == TargetUnbalanceRow ? &Unbalance : row == TargetAngleRow ? &Angle : nullptr;
    }
    int GetVibChannelCount() const override { return 2; }
    int GetVibChannelPlane(int i) const override { return i; }
    TFrame_Target* GetFrameTarget() const override { return Frame; }

    mutable BalanceQuantityT Unbalance;
    mutable BalanceQuantityT Angle;
    TFrame_Target* Frame = nullptr;
};

class TargetChannel : public TargetChannelT {
public:
    TargetChannel(int plane, TargetWindow* window) : Plane(plane), Window(window) {}
    int GetPlane() const override { return Plane; }
    TColor GetPlaneColor() const override { return clRed; }
    TargetWindowT* GetTargetWindow() const override { return Window; }
    void TargetChanged(bool, const std::complex<double>&) override {}
    int Plane;
    TargetWindow* Window;
};

struct TargetFrame {
    TargetFrame() : frame(std::make_unique<TFrame_Target>(nullptr)), a(0, &window), b(1, &window) {
        window.Frame = frame.get();
        frame->Initialize(&window);
        frame->Frame_TargetPlane_1->SetChannel(&a);
        frame->Frame_TargetPlane_2->SetChannel(&b);
    }
    std::string Write() {
        TStringList lines;
        frame->GetConfiguration(&lines);
        return TextOf(lines);
    }
    void Read(const std::string& text) {
        TStringList lines = LinesOf(text);
        ConfigIOT config(&lines);
        frame->SetConfiguration(&config);
    }

    TargetWindow window;
    std::unique_ptr<TFrame_Target> frame;
    TargetChannel a;
    TargetChannel b;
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
    TStringList lines = LinesOf(text);
    ConfigIOT config(&lines);
    first.SetConfiguration(&config);
    const std::string written = AssessmentText(first);
    TFrame_Assessment second(nullptr);
    TStringList again = LinesOf(written);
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
