#include "RivloAcousticFrame.h"

#include "Classes.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloSignalFrame.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"

#include <cmath>
#include <cstddef>

namespace {

using rivlo::T;

// Settling of the weighting filter before the detector follows, in s.
constexpr double kSettlingTime = 0.25;
// Time constants of the exponential detectors, in s.
constexpr double kFast = 0.125;
constexpr double kSlow = 1.0;
// Reference duration of the daily exposure level, in s.
constexpr double kEightHours = 8.0 * 3600.0;
constexpr double kSecondsPerDay = 86400.0;

enum : int { kLin = 0, kA = 1, kB = 2, kC = 3 };
enum : int { kPeak = 1, kRms = 2 };
enum : int { kWhole = 0, kFastTime = 1, kSlowTime = 2 };

// In the order they are added; the list shows them sorted by name.
const AcousticParameterT kWideBandLevels[] = {
    {"LA peak", 1, kA, kPeak, kWhole},       {"LC peak", 3, kC, kPeak, kWhole},
    {"LF", 15, kLin, kRms, kFastTime},       {"LAF", 16, kA, kRms, kFastTime},
    {"LCF", 18, kC, kRms, kFastTime},        {"LS", 20, kLin, kRms, kSlowTime},
    {"LAS", 21, kA, kRms, kSlowTime},        {"LCS", 23, kC, kRms, kSlowTime},
    {"LAeq", 6, kA, kRms, kWhole},           {"LCeq", 8, kC, kRms, kWhole},
    {"LEX,8h", TFrame_Acoustic_Rvl::kExposureId, kA, kRms, kWhole},
};
const AcousticParameterT kNarrowBandLevels[] = {
    {"L peak", 0, kLin, kPeak, kWhole},
    {"LF", 15, kLin, kRms, kFastTime},
    {"LS", 20, kLin, kRms, kSlowTime},
    {"Leq", 5, kLin, kRms, kWhole},
};

// The engine's filter type of a weighting; 0 for none (Lin and D).
unsigned char WeightingFilterType(int weighting) {
    switch (weighting) {
    case kA:
        return TVRIIRWeight::kA;
    case kB:
        return TVRIIRWeight::kB;
    case kC:
        return TVRIIRWeight::kC;
    default:
        return 0;
    }
}

// Column texts by value; the letters and time weightings pass the catalogue
// unchanged.
const char* const kWeightingTexts[] = {"Lin", "A", "B", "C", "D"};
const char* const kTimeConstantTexts[] = {"Inf.", "FAST", "SLOW"};

template <std::size_t N> UnicodeString ListText(const char* const (&texts)[N], int value) {
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return UnicodeString();
    return T(texts[value]);
}

template <class M, class... Args> M* Connected(VAZModule* parent, Args... args) {
    M* module = nullptr;
    if (parent != nullptr)
        VAZAutoConnect(module, parent, args...);
    return module;
}

} // namespace

TFrame_Acoustic_Rvl::TFrame_Acoustic_Rvl(TComponent* owner)
    : TFrame(owner), Window(dynamic_cast<TForm_Rivlo*>(owner)),
      SignalFrame(dynamic_cast<TSignalFrame_Rvl*>(owner)) {
    cxTreeList_Params =
        PlaceControl<TcxTreeList>(this, this, "cxTreeList_Params", 0, 0, Width(), Height());
    cxTreeList_Params->SetAlign(alClient);
    cxTreeList_Params->ColumnAutoWidth = true;
    cxTreeList_Params->OnEditing = [](TcxTreeList*, TcxTreeListColumn*, bool& allow) {
        allow = false;
    };
    for (TAlignment alignment : {taLeftJustify, taCenter, taCenter}) {
        TcxTreeListColumn* column = cxTreeList_Params->CreateColumn();
        column->ReadOnly = true;
        column->Alignment = alignment;
    }
    cxCol_Param = cxTreeList_Params->Columns(0);
    cxCol_Weighing = cxTreeList_Params->Columns(1);
    cxCol_Timeconst = cxTreeList_Params->Columns(2);
    Localize();
    cxCol_Param->SetSortOrder(soAscending);
    cxTreeList_Params->OnFocusedNodeChanged = [this](TObject* sender) {
        cxTreeList_ParamsFocusedNodeChanged(sender);
    };
}

TFrame_Acoustic_Rvl::~TFrame_Acoustic_Rvl() {
    // The rows are freed with the list; no handler may reach the levels then.
    if (cxTreeList_Params != nullptr)
        cxTreeList_Params->OnFocusedNodeChanged = nullptr;
}

void TFrame_Acoustic_Rvl::SetChannel(RivloChannelT* channel) {
    Channel = channel;
    if (channel == nullptr)
        return;
    if (channel->SignalFrame != nullptr)
        SignalFrame = channel->SignalFrame;
    if (channel->GetForm() != nullptr)
        Window = channel->GetForm();
}

void TFrame_Acoustic_Rvl::FillParameters() {
    if (Built || Channel == nullptr || Channel->SignalInput() == nullptr)
        return;
    VAZInput* input = Channel->SignalInput()->GetCurrentInput();
    if (input == nullptr)
        return;
    if (input->GetAATPCutOffFreqHz() >= kWideBandCutOff)
        Levels.assign(std::begin(kWideBandLevels), std::end(kWideBandLevels));
    else
        Levels.assign(std::begin(kNarrowBandLevels), std::end(kNarrowBandLevels));

    cxTreeList_Params->BeginUpdate();
    for (AcousticParameterT& level : Levels) {
        TcxTreeListNode* node = cxTreeList_Params->Add();
        node->SetValues(cxCol_Param->ItemIndex(), level.name);
        node->Data = &level;
        level.node = node;
    }
    cxTreeList_Params->EndUpdate();
    Localize();
    Built = true;
    // Focusing chooses the level through the handler.
    if (TcxTreeListNode* first = cxTreeList_Params->Items(0))
        first->SetFocused(true);
}

void TFrame_Acoustic_Rvl::cxTreeList_ParamsFocusedNodeChanged(TObject*) {
    TcxTreeListNode* node = cxTreeList_Params->FocusedNode();
    if (node == nullptr || node->Data == nullptr)
        return;
    ChosenLevel = static_cast<AcousticParameterT*>(node->Data);
    if (SignalFrame != nullptr)
        SignalFrame->SettingChanged(true);
}

void TFrame_Acoustic_Rvl::ConnectWeighting() {
    Chain = nullptr;
    DetectorConnected = false;
    DetectorFrames = 0;
    if (Channel == nullptr)
        return;
    // The chain starts anew from the bare input.
    for (VAZEndpoint* endpoint : {Channel->ValueEndpoint, Channel->SpectralEndpoint})
        if (endpoint != nullptr && endpoint->GetParent() != nullptr)
            endpoint->DisconnectFromParent();
    Channel->MainPath = nullptr;
    Channel->SpectralPath = nullptr;

    Chain = Channel->SignalInput() != nullptr ? Channel->SignalInput()->GetCurrentInput() : nullptr;
    if (const unsigned char type = ChosenLevel != nullptr ? WeightingFilterType(ChosenLevel->weighting) : 0;
        type != 0 && Chain != nullptr) {
        // No filter from the engine leaves the chain on the input.
        if (TVRIIRWeight* filter = Connected<TVRIIRWeight>(Chain, type))
            Chain = filter;
    }
    VAZEndpoint* endpoint = Channel->ValueEndpoint;
    if (Chain != nullptr && endpoint != nullptr) {
        const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
        Chain->ConnectChildModule(endpoint, mask, false);
    }
    Channel->MainPath = Chain;
    Channel->SettlingTime = kSettlingTime;
    ShowParameter();
}

VAZModule* TFrame_Acoustic_Rvl::CreateDetector(VAZModule* under) const {
    if (ChosenLevel == nullptr)
        return nullptr;
    const bool peak = ChosenLevel->detector == kPeak;
    const bool rms = ChosenLevel->detector == kRms;
    switch (ChosenLevel->timeConstant) {
    case kWhole:
        if (peak)
            return Connected<VAZIvPeakAbs>(under);
        if (rms)
            return Connected<VAZIvTRMS>(under);
        return nullptr;
    case kFastTime:
    case kSlowTime: {
        const double tau = ChosenLevel->timeConstant == kFastTime ? kFast : kSlow;
        if (peak)
            return Connected<VAZPeakExp>(under, tau);
        if (rms)
            return Connected<TVRTRMSExp>(under, tau);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

void TFrame_Acoustic_Rvl::ConnectDetector() {
    if (Channel == nullptr || Chain == nullptr || DetectorConnected)
        return;
    VAZEndpoint* endpoint = Channel->ValueEndpoint;
    // Only onto the chain of this run: after a stop the endpoint has left it
    // and the weighting may be gone with it.
    if (endpoint == nullptr || endpoint->GetParent() != Chain)
        return;
    VAZModule* detector = CreateDetector(Chain);
    if (detector == nullptr)
        return;
    // The detector hangs under the weighting first, so the weighting keeps a
    // child and stays when the endpoint leaves it.
    endpoint->DisconnectFromParent();
    const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
    detector->ConnectChildModule(endpoint, mask, false);
    DetectorConnected = true;
    DetectorFrames = 0;
    // The last delivery was a weighted sample, not a level: it is not stored.
    Channel->ValuePresent = false;
}

double TFrame_Acoustic_Rvl::TakeValue(double pressure) {
    if (!DetectorConnected || ChosenLevel == nullptr || ChosenLevel->id != kExposureId)
        return pressure;
    ++DetectorFrames;
    const double period = Window != nullptr ? Window->FramePeriodDays * kSecondsPerDay : 0.0;
    const double t = static_cast<double>(DetectorFrames) * period;
    return pressure * std::sqrt(t / kEightHours);
}

void TFrame_Acoustic_Rvl::ShowParameter() {
    if (Channel == nullptr || ChosenLevel == nullptr || Channel->StatusBar == nullptr)
        return;
    TStatusPanels* panels = Channel->StatusBar->Panels();
    if (RivloChannelT::kPanelParameter < panels->Count())
        panels->Items(RivloChannelT::kPanelParameter)->SetText(ChosenLevel->name);
}

void TFrame_Acoustic_Rvl::Localize() {
    cxCol_Param->Caption = T("Kennwert");
    cxCol_Weighing->Caption = T("Filter");
    cxCol_Timeconst->Caption = T("Zeitk.");
    for (const AcousticParameterT& level : Levels) {
        level.node->SetValues(cxCol_Weighing->ItemIndex(), WeightingText(level.weighting));
        level.node->SetValues(cxCol_Timeconst->ItemIndex(), TimeConstantText(level.timeConstant));
    }
    cxTreeList_Params->Invalidate();
}

void TFrame_Acoustic_Rvl::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    if (list != nullptr && ChosenLevel != nullptr)
        list->Add("AcousticParameter" + suffix + IntToStr(ChosenLevel->id));
}

void TFrame_Acoustic_Rvl::SetConfiguration(ConfigIOT& config, const UnicodeString& suffix) {
    const int id = config.Read("AcousticParameter" + suffix, -1);
    if (id < 0)
        return;
    for (AcousticParameterT& level : Levels)
        if (level.id == id) {
            if (level.node != nullptr)
                level.node->SetFocused(true);
            return;
        }
}

UnicodeString TFrame_Acoustic_Rvl::WeightingText(int weighting) {
    return ListText(kWeightingTexts, weighting);
}

UnicodeString TFrame_Acoustic_Rvl::TimeConstantText(int timeConstant) {
    return ListText(kTimeConstantTexts, timeConstant);
}
