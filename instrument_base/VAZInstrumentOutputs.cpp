// The event-reporter operations of the instrument window base.
#include "VAZInstrument.h"

#include "ComCtrls.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "InstrumentOutputs.h"
#include "OutputGeneric.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

constexpr int kBadArgument = -100;

} // namespace

int TForm_VAZInstrument::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    // A copy first: the argument may be this very list.
    const std::vector<OutputGenericT*> given = outputs;
    AvailableOutputs.clear();
    for (OutputGenericT* output : given) {
        if (output == nullptr)
            continue;
        // A kind listed twice lists its reporters twice.
        for (int kind : SupportedOutputKinds)
            if (kind == output->GetType())
                AvailableOutputs.push_back(output);
    }
    return 0;
}

int TForm_VAZInstrument::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    for (OutputGenericT* output : lost)
        if (std::find(UsedOutputs.begin(), UsedOutputs.end(), output) != UsedOutputs.end())
            return 1;
    return 0;
}

void TForm_VAZInstrument::NotifyGlobalOutputOn() {}

int TForm_VAZInstrument::InitTree(TTreeView* tree, TTreeNode*& available, TTreeNode*& used) {
    if (tree == nullptr)
        return kBadArgument;
    available = tree->Items()->Add(nullptr, dgettext(FundelDomain, "Verfügbare Melder"));
    available->SetImageIndex(0);
    used = tree->Items()->Add(nullptr, dgettext(FundelDomain, "Benutzte Melder"));
    used->SetImageIndex(0);
    return 0;
}

int TForm_VAZInstrument::AddOutput(TTreeView* tree, std::list<OutputInfo>& infos, TTreeNode* parent,
                                   TTreeNode*& node, OutputGenericT* output) {
    if (tree == nullptr || output == nullptr)
        return kBadArgument;
    node = tree->Items()->AddChildObject(parent, output->GetFullName(), output);
    node->SetImageIndex(output->GetType());
    node->SetSelectedIndex(output->GetType());
    infos.push_back(OutputInfo{output, node});
    tree->FullExpand();
    return 0;
}

void RefillAvailableOutputs(TForm_VAZInstrument& form, TTreeView* tree,
                            std::list<OutputInfo>& infos, TTreeNode* root, int firstType,
                            int lastType) {
    if (root)
        root->DeleteChildren();
    infos.clear();
    for (OutputGenericT* output : form.AvailableOutputs) {
        const int kind = output ? output->GetType() : 0;
        if (kind < firstType || kind > lastType)
            continue;
        TTreeNode* node = nullptr;
        form.AddOutput(tree, infos, root, node, output);
    }
}

void SetOutputsActive(const std::list<OutputInfo>& infos, bool active) {
    for (const OutputInfo& info : infos) {
        if (info.Output == nullptr)
            continue;
        if (active)
            info.Output->Activate();
        else
            info.Output->Deactivate();
    }
}

void TakeOutputIntoUse(TForm_VAZInstrument& form, OutputGenericT* output) {
    output->SetInUse(true);
    output->SetAppCapabilities(false, false, true);
    if (form.SwitchedOn)
        output->Activate();
    else
        output->Deactivate();
    form.SendOutputState(output);
}

int TForm_VAZInstrument::CheckUsedOutputs(std::list<OutputInfo>& a, std::list<OutputInfo>& b) {
    for (const OutputInfo& entry : a) {
        auto it = std::find_if(b.begin(), b.end(), [&entry](const OutputInfo& other) {
            return other.Output == entry.Output;
        });
        if (it == b.end())
            continue;
        if (it->Node != nullptr)
            it->Node->Delete();
        DeleteUsedOutput(it->Output);
        b.erase(it);
    }
    return 0;
}

int TForm_VAZInstrument::DeleteUsedOutput(OutputGenericT* output) {
    auto it = std::find(UsedOutputs.begin(), UsedOutputs.end(), output);
    if (it != UsedOutputs.end())
        UsedOutputs.erase(it);
    return 0;
}

int TForm_VAZInstrument::UseOfOutputAllowed(OutputGenericT* output) {
    return static_cast<int>(
        SendRequest(InstrumentRequest::OutputUse, reinterpret_cast<LPARAM>(output)));
}

bool TForm_VAZInstrument::IsOutputTypeUsed(int kind) {
    return std::any_of(UsedOutputs.begin(), UsedOutputs.end(), [kind](OutputGenericT* output) {
        return output != nullptr && output->GetType() == kind;
    });
}

int TForm_VAZInstrument::SendOutputState(OutputGenericT* output) {
    SendRequest(InstrumentRequest::OutputState, reinterpret_cast<LPARAM>(output));
    return 0;
}

int TForm_VAZInstrument::SendOutputState() {
    if (!UsedOutputs.empty() && UsedOutputs.front() != nullptr)
        UsedOutputs.front()->SendOnOffNotification();
    return 0;
}

void WriteUsedOutputs(TStringList* list, const std::list<OutputInfo>& used) {
    list->Add("Outputs=" + IntToStr(static_cast<int>(used.size())));
    int n = 0;
    for (const OutputInfo& info : used) {
        list->Add("Output_" + IntToStr(n) + "=" + (info.Output ? info.Output->GetFullName() : ""));
        list->Add("OutputID_" + IntToStr(n) + "=" + (info.Output ? info.Output->GetID() : ""));
        ++n;
    }
}

std::vector<StoredOutputT> ReadStoredOutputs(ConfigIOT& config, int maxCount) {
    const int count = std::clamp(config.Read("Outputs", 0), 0, std::max(0, maxCount));
    std::vector<StoredOutputT> entries;
    for (int n = 0; n < count; ++n) {
        StoredOutputT entry{config.Read("Output_" + IntToStr(n), ""),
                            config.Read("OutputID_" + IntToStr(n), "")};
        if (!entry.name.IsEmpty())
            entries.push_back(std::move(entry));
    }
    return entries;
}
