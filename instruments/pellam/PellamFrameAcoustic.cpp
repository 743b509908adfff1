#include "PellamFrameAcoustic.h"

#include "Classes.h"
#include "ColumnTreeList.h"
#include "Inihelper.h"
#include "PellamForm.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <algorithm>
#include <cmath>

namespace {

using meter::T;

// Reciprocal of the reference pressure 20 uPa, kept in extended precision.
constexpr long double kInverseReference = 1.0L / 2.0e-5L;
// Left edges of the list's columns: name, weighting, time constant.
constexpr int kNameColumn = 4;
constexpr int kFilterColumn = 130;
constexpr int kTimeColumn = 210;
// Rows of the parameter table.
constexpr int kRows = 11;

// A column text in the meter's language; empty for an unknown value.
UnicodeString ColumnText(const char* name) {
    return name != nullptr ? T(name) : UnicodeString();
}

} // namespace

TFrame_Acoustic::TFrame_Acoustic(TForm_Pellam* form) : TFrame(form), form(form) {
    SetName("Frame_Acoustic");
    SetParent(form);
    SetBounds(0, 0, 330, 260);
    cxTreeList_Params = new TTreeView(this);
    cxTreeList_Params->SetName("cxTreeList_Params");
    cxTreeList_Params->SetParent(this);
    Label_ColumnName = new TLabel(this);
    Label_ColumnFilter = new TLabel(this);
    Label_ColumnTime = new TLabel(this);
    const char* const captions[] = {"Kennwert", "Filter", "Zeitk."};
    const char* const names[] = {"Label_ColumnName", "Label_ColumnFilter", "Label_ColumnTime"};
    TLabel* const labels[] = {Label_ColumnName, Label_ColumnFilter, Label_ColumnTime};
    for (int i = 0; i < 3; ++i) {
        labels[i]->SetName(names[i]);
        labels[i]->SetParent(this);
        labels[i]->SetCaption(T(captions[i]));
    }
    ArrangeList(8);
    // One row per parameter with its three columns, sorted by name.
    SetUpColumnTreeList(cxTreeList_Params,
                        {{kNameColumn, kFilterColumn - kNameColumn, false},
                         {kFilterColumn, kTimeColumn - kFilterColumn, false},
                         {kTimeColumn, 60, false}},
                        [](TTreeNode* node) -> std::vector<UnicodeString> {
                            const auto* row = static_cast<const AcousticParameterT*>(node->Data());
                            if (row == nullptr)
                                return {};
                            return {row->name, WeightingText(row->weighting),
                                    TimeConstantText(row->timeConstant)};
                        });
}

TFrame_Acoustic::~TFrame_Acoustic() = default;

void TFrame_Acoustic::ArrangeList(int top) {
    const int width = std::max(Width() - 16, kTimeColumn + 60);
    Label_ColumnName->SetBounds(8 + kNameColumn, top, 100, 15);
    Label_ColumnFilter->SetBounds(8 + kFilterColumn, top, 60, 15);
    Label_ColumnTime->SetBounds(8 + kTimeColumn, top, 60, 15);
    // Every row visible without scrolling.
    cxTreeList_Params->SetBounds(8, top + 18, width, kRows * cxTreeList_Params->ItemHeight + 4);
    SetHeight(cxTreeList_Params->Top() + cxTreeList_Params->Height() + 8);
}

void TFrame_Acoustic::SetChannel(PellamChannelT* newChannel) {
    channel = newChannel;
    FillParameters();
}

void TFrame_Acoustic::FillParameters() {
    cxTreeList_Params->OnChange = nullptr;
    cxTreeList_Params->Items()->Clear();
    chosen = nullptr;
    table.clear();
    for (const VAZAcousticLevelT& level : VAZWideBandLevels())
        table.push_back({level, nullptr});
    // The table never changes after this, so the rows' addresses stay valid
    // as node data.
    for (AcousticParameterT& row : table)
        row.node = cxTreeList_Params->Items()->AddObject(nullptr, row.name, &row);

    if (TTreeNode* first = cxTreeList_Params->Items()->GetFirstNode()) {
        chosen = static_cast<AcousticParameterT*>(first->Data());
        cxTreeList_Params->SetSelected(first);
    }
    cxTreeList_Params->OnChange = [this](TObject* sender, TTreeNode* node) {
        cxTreeList_ParamsFocusedNodeChanged(sender, node);
    };
}

void TFrame_Acoustic::cxTreeList_ParamsFocusedNodeChanged(TObject*, TTreeNode* Node) {
    if (Node == nullptr || Node->Data() == nullptr)
        return;
    chosen = static_cast<AcousticParameterT*>(Node->Data());
    if (TStatusPanel* panel = form->StatusBar_Settings->Panels()->Items(1))
        panel->SetText(chosen->name);
    form->ApplyChange(true);
}

void TFrame_Acoustic::EnterAcousticMode() {
    TGroupBox* group = form->GroupBox_Input;
    if (group != nullptr) {
        group->SetParent(this);
        group->SetLeft(8);
        group->SetTop(4);
        SetWidth(std::max(form->ClientWidth(), group->Left() + group->Width() + 8));
        ArrangeList(group->Top() + group->Height() + 8);
    }
    if (chosen != nullptr)
        if (TStatusPanel* panel = form->StatusBar_Settings->Panels()->Items(1))
            panel->SetText(chosen->name);
}

void TFrame_Acoustic::BuildChain() {
    weightingModule = form->SignalInput();
    const int weighting = chosen != nullptr ? chosen->weighting : 0;
    if (const unsigned char type = VAZWeightingFilterType(weighting);
        type != 0 && weightingModule != nullptr)
        weightingModule = VAZConnected<TVRIIRWeight>(weightingModule, type);
    form->ConnectSlot(0, weightingModule);
    form->waitTime = VAZAcousticLevelT::kSettlingTime;
    form->slots[0].ready = false;
}

void TFrame_Acoustic::ConnectDetector() {
    // The endpoint's parent is the weighting module of the running chain;
    // asking it instead of trusting the stored pointer survives a chain that
    // the engine tore down in between.
    VAZEndpoint* endpoint = form->slots[0].endpoint;
    weightingModule = endpoint != nullptr ? endpoint->GetParent() : nullptr;
    VAZModule* w = weightingModule;
    VAZModule* d = chosen != nullptr ? VAZConnectLevelDetector(w, *chosen) : nullptr;
    // The detector is in place under w before the endpoint leaves w, so w
    // keeps a child and stays.
    if (d != nullptr) {
        endpoint->DisconnectFromParent();
        form->ConnectSlot(0, d);
    }
    form->slots[0].ready = true;
    form->detectorConnected = true;
    form->acousticTime = 0.0;
}

double TFrame_Acoustic::ToLevel(double p, bool& invalid) {
    if (!(p >= 1e-100)) {
        invalid = true;
        return 0.0;
    }
    double level =
        static_cast<double>(20.0L * std::log10(static_cast<long double>(p) * kInverseReference));
    if (chosen != nullptr && chosen->id == VAZAcousticLevelT::kExposureId) {
        double shift = 0.0;
        if (!VAZExposureShift(form->acousticTime, shift)) {
            invalid = true;
            return 0.0;
        }
        level += shift;
    }
    return level;
}

void TFrame_Acoustic::GetConfiguration(TStringList* list) {
    if (list != nullptr && chosen != nullptr)
        list->Add("AcousticParameter=" + IntToStr(chosen->id));
}

void TFrame_Acoustic::SetConfiguration(ConfigIOT& config) {
    const int code = config.Read("AcousticParameter", -1);
    if (code < 0)
        return;
    for (AcousticParameterT& row : table)
        if (row.id == code) {
            if (row.node != nullptr)
                cxTreeList_Params->SetSelected(row.node);
            return;
        }
}

UnicodeString TFrame_Acoustic::WeightingText(int weighting) {
    return ColumnText(VAZWeightingName(weighting));
}

UnicodeString TFrame_Acoustic::TimeConstantText(int timeConstant) {
    return ColumnText(VAZTimeConstantName(timeConstant));
}
