/*
 * Offers the acoustic levels that suit a channel's input, turns the focused row into the chosen
 * level and hangs the matching modules between the input and the channel's value endpoint.
 * SetChannel comes first, then FillParameters, whose rows hold pointers into Levels; a stored
 * configuration chooses through the same focus handler as the user. ConnectWeighting resets the
 * run and builds the first stage, and ConnectDetector accepts only the chain left by it.
 * DetectorConnected and DetectorFrames then tell TakeValue whether and how far to scale a
 * delivery.
 */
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
#include <span>
#include <vector>

namespace {

using rivlo::T;

constexpr double kSecondsPerDay = 86400.0;

// The list's copy of the offered levels.
void Offer(std::vector<AcousticParameterT>& rows, std::span<const VAZAcousticLevelT> levels) {
    rows.clear();
    rows.reserve(levels.size());
    for (const VAZAcousticLevelT& level : levels)
        rows.push_back({level, nullptr});
}

// A column text in the window's language; empty for an unknown value.
UnicodeString ColumnText(const char* name) {
    return name != nullptr ? T(name) : UnicodeString();
}

} // namespace

// The owner may be the window or the signal panel; the cast that does not fit gives null, and
// SetChannel can fill that gap from the channel.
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
    // The fitted widths follow these shares: the level names are the longest.
    cxCol_Param->Width = 100;
    Localize();
    // Rows are sorted by name, so a row's place says nothing about its index in Levels; the
    // handler goes by node->Data.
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

// A null channel detaches the panel but keeps the last window and signal panel; a channel's own
// ones, where set, replace those of the constructor.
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
    // Without a channel or input Built stays false, so a later call can still fill the list.
    if (Built || Channel == nullptr || Channel->SignalInput() == nullptr)
        return;
    VAZInput* input = Channel->SignalInput()->GetCurrentInput();
    if (input == nullptr)
        return;
    // The cut-off itself counts as wide band: 20000 Hz offers the wide-band levels, 19999 Hz the
    // narrow-band ones.
    Offer(Levels, input->GetAATPCutOffFreqHz() >= kWideBandCutOff ? VAZWideBandLevels()
                                                                  : VAZNarrowBandLevels());

    cxTreeList_Params->BeginUpdate();
    for (AcousticParameterT& level : Levels) {
        TcxTreeListNode* node = cxTreeList_Params->Add();
        node->SetValues(cxCol_Param->ItemIndex(), level.name);
        // Row and level point at each other, so Levels must have its final size before this loop;
        // growing it later would leave node->Data dangling.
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

// Without a focused row or its data the earlier choice stands. Chain is not touched here; the
// weighting follows the new choice at the next ConnectWeighting.
void TFrame_Acoustic_Rvl::cxTreeList_ParamsFocusedNodeChanged(TObject*) {
    TcxTreeListNode* node = cxTreeList_Params->FocusedNode();
    if (node == nullptr || node->Data == nullptr)
        return;
    ChosenLevel = static_cast<AcousticParameterT*>(node->Data);
    if (SignalFrame != nullptr)
        SignalFrame->SettingChanged(true);
}

void TFrame_Acoustic_Rvl::ConnectWeighting() {
    // Cleared even without a channel, so nothing from the previous run makes ConnectDetector or
    // TakeValue act.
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
    if (const unsigned char type =
            ChosenLevel != nullptr ? VAZWeightingFilterType(ChosenLevel->weighting) : 0;
        type != 0 && Chain != nullptr) {
        // No filter from the engine leaves the chain on the input.
        if (TVRIIRWeight* filter = VAZConnected<TVRIIRWeight>(Chain, type))
            Chain = filter;
    }
    VAZEndpoint* endpoint = Channel->ValueEndpoint;
    if (Chain != nullptr && endpoint != nullptr) {
        // The mask has one bit set, at the endpoint's native input: input 0 gives 1, input 2 gives
        // 4.
        const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
        Chain->ConnectChildModule(endpoint, mask, false);
    }
    Channel->MainPath = Chain;
    Channel->SettlingTime = VAZAcousticLevelT::kSettlingTime;
    ShowParameter();
}

VAZModule* TFrame_Acoustic_Rvl::CreateDetector(VAZModule* under) const {
    return ChosenLevel != nullptr ? VAZConnectLevelDetector(under, *ChosenLevel) : nullptr;
}

void TFrame_Acoustic_Rvl::ConnectDetector() {
    if (Channel == nullptr || Chain == nullptr || DetectorConnected)
        return;
    VAZEndpoint* endpoint = Channel->ValueEndpoint;
    // Only onto the chain of this run: after a stop the endpoint has left it
    // and the weighting may be gone with it.
    if (endpoint == nullptr || endpoint->GetParent() != Chain)
        return;
    // Without a detector the endpoint stays under the weighting and DetectorConnected stays false,
    // so TakeValue passes pressures through and a later call may try again.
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

// T grows by one frame period per call, so this must run exactly once per delivery. After 2 h the
// factor is sqrt(2 / 8) = 0.5, after 8 h it is 1, and later it exceeds 1. Without a window the
// period is 0 and so is the result.
double TFrame_Acoustic_Rvl::TakeValue(double pressure) {
    if (!DetectorConnected || ChosenLevel == nullptr || ChosenLevel->id != kExposureId)
        return pressure;
    ++DetectorFrames;
    const double period = Window != nullptr ? Window->FramePeriodDays * kSecondsPerDay : 0.0;
    const double t = static_cast<double>(DetectorFrames) * period;
    return pressure * std::sqrt(t / VAZAcousticLevelT::kEightHours);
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
    // Needs a node in every row of Levels. The name column is not rewritten, so names stay as
    // FillParameters put them.
    for (const AcousticParameterT& level : Levels) {
        level.node->SetValues(cxCol_Weighing->ItemIndex(), WeightingText(level.weighting));
        level.node->SetValues(cxCol_Timeconst->ItemIndex(), TimeConstantText(level.timeConstant));
    }
    cxTreeList_Params->Invalidate();
}

// With suffix " 1=" and id 7 the line reads "AcousticParameter 1=7"; without a choice nothing is
// written.
void TFrame_Acoustic_Rvl::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    if (list != nullptr && ChosenLevel != nullptr)
        list->Add("AcousticParameter" + suffix + IntToStr(ChosenLevel->id));
}

// FillParameters has to run first: with Levels empty no id is found. A missing key reads as -1
// and, like an unknown id, keeps the current choice.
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
    return ColumnText(VAZWeightingName(weighting));
}

UnicodeString TFrame_Acoustic_Rvl::TimeConstantText(int timeConstant) {
    return ColumnText(VAZTimeConstantName(timeConstant));
}
