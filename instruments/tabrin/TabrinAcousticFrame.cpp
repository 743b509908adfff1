#include "TabrinAcousticFrame.h"

#include "Classes.h"
#include "ColumnTreeList.h"
#include "Inihelper.h"
#include "TabrinChannel.h"
#include "TabrinForm.h"
#include "TabrinSignalFrame.h"
#include "VAZAcousticLevels.h"
#include "VAZAutoConnect.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZWeighting.h"

#include <algorithm>
#include <cmath>

using tabrin::AcousticParameterT;
using tabrin::T;

namespace {

// Left edges of the painted columns and their widths: name 105, filter 45,
// time constant 100 pixels.
constexpr int kNameColumn = 4;
constexpr int kFilterColumn = 105;
constexpr int kTimeColumn = 150;
constexpr int kListWidth = 250;

VAZAcousticLevelT LevelOf(const AcousticParameterT& row) {
    VAZAcousticLevelT level;
    level.name = row.Name;
    level.id = row.Id;
    level.weighting = row.Weighting;
    level.detector = row.Detector;
    level.timeConstant = row.TimeKind;
    return level;
}

int ConnectEndpoint(VAZModule* module, VAZEndpoint* endpoint) {
    if (module == nullptr || endpoint == nullptr)
        return -100;
    const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
    return module->ConnectChildModule(endpoint, mask, false);
}

} // namespace

TFrame_Acoustic_Tbr::TFrame_Acoustic_Tbr(TComponent* owner) : TFrame(owner) {
    SetName("Frame_Acoustic");
    if (auto* parent = dynamic_cast<TWinControl*>(owner))
        SetParent(parent);
    SetBounds(0, 0, kListWidth + 16, 240);
    cxCol_Param = new TLabel(this);
    cxCol_Weighing = new TLabel(this);
    cxCol_Timeconst = new TLabel(this);
    const char* const captions[] = {"Kennwert", "Filter", "Zeitk."};
    const char* const names[] = {"cxCol_Param", "cxCol_Weighing", "cxCol_Timeconst"};
    const int lefts[] = {kNameColumn, kFilterColumn, kTimeColumn};
    // Each head as wide as its column, so that the heads stay apart.
    const int widths[] = {kFilterColumn - kNameColumn - 4, kTimeColumn - kFilterColumn - 4,
                          kListWidth - kTimeColumn - 4};
    TLabel* const labels[] = {cxCol_Param, cxCol_Weighing, cxCol_Timeconst};
    for (int i = 0; i < 3; ++i) {
        labels[i]->SetName(names[i]);
        labels[i]->SetParent(this);
        labels[i]->SetCaption(T(captions[i]));
        labels[i]->SetAutoSize(false);
        labels[i]->SetBounds(8 + lefts[i], 8, widths[i], 15);
    }
    cxTreeList_Params = new TTreeView(this);
    cxTreeList_Params->SetName("cxTreeList_Params");
    cxTreeList_Params->SetParent(this);
    cxTreeList_Params->SetBounds(8, 26, kListWidth, 11 * cxTreeList_Params->ItemHeight + 4);
    // The list takes the frame's height below the signal input; it scrolls.
    cxTreeList_Params->SetAnchors(TAnchors{akLeft, akTop, akBottom});
    // The two short columns are centred in their widths.
    SetUpColumnTreeList(cxTreeList_Params,
                        {{kNameColumn, kFilterColumn - kNameColumn, false},
                         {kFilterColumn, 44, true},
                         {kTimeColumn, 100, true}},
                        [](TTreeNode* node) -> std::vector<UnicodeString> {
                            const auto* row = static_cast<const AcousticParameterT*>(node->Data());
                            if (row == nullptr)
                                return {};
                            return {row->Name, WeightingText(row->Weighting),
                                    TimeKindText(row->TimeKind)};
                        });
}

TFrame_Acoustic_Tbr::~TFrame_Acoustic_Tbr() = default;

UnicodeString TFrame_Acoustic_Tbr::WeightingText(int weighting) {
    const char* name = VAZWeightingName(weighting);
    return name ? UnicodeString(name) : UnicodeString();
}

UnicodeString TFrame_Acoustic_Tbr::TimeKindText(int timeKind) {
    const char* name = VAZTimeConstantName(timeKind);
    return name ? UnicodeString(name) : UnicodeString();
}

void TFrame_Acoustic_Tbr::SetChannel(TabrinChannel* newChannel) {
    channel = newChannel;
    form = channel ? channel->Form : nullptr;
    signalFrame = channel ? channel->SignalFrame : nullptr;
    Fill();
    if (!channel)
        return;
    channel->AcousticHooks.build = [this](TabrinChannel*) { return SwitchOn(); };
    channel->AcousticHooks.attach = [this](TabrinChannel*) { AttachDetector(); };
    channel->AcousticHooks.level = [this](double p, bool& invalid) { return ToLevel(p, invalid); };
    channel->AcousticHooks.getConfiguration = [this](TStringList* list, const UnicodeString& suffix) {
        GetConfiguration(list, suffix);
    };
    channel->AcousticHooks.setConfiguration = [this](ConfigIOT& config, const UnicodeString& suffix) {
        SetConfiguration(config, suffix);
    };
}

void TFrame_Acoustic_Tbr::Fill() {
    cxTreeList_Params->OnChange = nullptr;
    cxTreeList_Params->Items()->Clear();
    Selected = nullptr;
    table.clear();
    for (const VAZAcousticLevelT& level : VAZWideBandLevels())
        table.push_back({level.name, level.id, level.weighting, level.detector, level.timeConstant, nullptr});
    // The table is complete before nodes point into it.
    for (AcousticParameterT& row : table)
        row.Node = cxTreeList_Params->Items()->AddObject(nullptr, row.Name, &row);
    if (TTreeNode* first = cxTreeList_Params->Items()->GetFirstNode()) {
        Selected = static_cast<const AcousticParameterT*>(first->Data());
        cxTreeList_Params->SetSelected(first);
    }
    cxTreeList_Params->OnChange = [this](TObject* sender, TTreeNode* node) {
        cxTreeList_ParamsFocusedNodeChanged(sender, node);
    };
}

void TFrame_Acoustic_Tbr::cxTreeList_ParamsFocusedNodeChanged(TObject*, TTreeNode* Node) {
    if (Node == nullptr || Node->Data() == nullptr)
        return;
    Selected = static_cast<const AcousticParameterT*>(Node->Data());
    if (signalFrame)
        signalFrame->SettingsChanged(true);
}

int TFrame_Acoustic_Tbr::SwitchOn() {
    attached = false;
    ChainEnd = channel ? channel->AnalogInput() : nullptr;
    if (ChainEnd == nullptr || Selected == nullptr)
        return -105;
    if (const unsigned char type = VAZWeightingFilterType(Selected->Weighting); type != 0)
        if (VAZModule* weighting = VAZConnected<TVRIIRWeight>(ChainEnd, type))
            ChainEnd = weighting;
    // The endpoint keeps the weighting alive until the detector follows.
    ConnectEndpoint(ChainEnd, channel->ValueEndpoint);
    channel->SettleTime = VAZAcousticLevelT::kSettlingTime;
    if (channel->StatusBar)
        if (TStatusPanel* panel = channel->StatusBar->Panels()->Items(3))
            panel->SetText(Selected->Name);
    return 0;
}

void TFrame_Acoustic_Tbr::AttachDetector() {
    if (ChainEnd == nullptr || Selected == nullptr || channel == nullptr)
        return;
    VAZModule* detector = VAZConnectLevelDetector(ChainEnd, LevelOf(*Selected));
    if (detector == nullptr)
        return;
    VAZEndpoint* endpoint = channel->ValueEndpoint;
    if (endpoint != nullptr && endpoint->GetParent() == ChainEnd)
        ChainEnd->DisconnectMe(endpoint);
    ConnectEndpoint(detector, endpoint);
    attached = true;
    attachedAt = form ? form->signalTime : 0.0;
}

double TFrame_Acoustic_Tbr::ExposureTime() const {
    return attached && form ? std::max(0.0, form->signalTime - attachedAt) : 0.0;
}

double TFrame_Acoustic_Tbr::ToLevel(double p, bool& invalid) {
    if (!(p >= 1e-100)) {
        invalid = true;
        return 0.0;
    }
    double level = 20.0 * std::log10(p / 2.0e-5);
    if (Selected != nullptr && Selected->Id == VAZAcousticLevelT::kExposureId) {
        double shift = 0.0;
        if (!VAZExposureShift(ExposureTime(), shift)) {
            invalid = true;
            return 0.0;
        }
        level += shift;
    }
    return level;
}

void TFrame_Acoustic_Tbr::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    if (list != nullptr && Selected != nullptr)
        list->Add("AcousticParameter" + suffix + IntToStr(Selected->Id));
}

void TFrame_Acoustic_Tbr::SetConfiguration(ConfigIOT& config, const UnicodeString& suffix) {
    const int id = config.Read("AcousticParameter" + suffix, -1);
    if (id < 0)
        return;
    for (AcousticParameterT& row : table)
        if (row.Id == id) {
            if (row.Node != nullptr)
                cxTreeList_Params->SetSelected(row.Node);
            return;
        }
}

void TabrinChannel::AttachAcousticFrame() {
    if (SignalFrame == nullptr || SignalFrame->TabSheet_Acoustic == nullptr
        || SignalFrame->Frame_Acoustic != nullptr)
        return;
    auto* frame = new TFrame_Acoustic_Tbr(SignalFrame->TabSheet_Acoustic);
    SignalFrame->Frame_Acoustic = frame;
    frame->SetChannel(this);
    // Below the signal input, which the page shows too.
    SignalFrame->ArrangeInputRows();
}
