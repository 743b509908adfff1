#include "FrameOutputRvl.h"

#include "Classes.h"
#include "OutputGeneric.h"

#include <algorithm>

TFrameOutput_Rvl::TFrameOutput_Rvl(TComponent* AOwner) : TFrame(AOwner) {}

void TFrameOutput_Rvl::Localize() {}

void TFrameOutput_Rvl::InitTree() {
    Available.clear();
    Used.clear();
}

void TFrameOutput_Rvl::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    Available.clear();
    for (OutputGenericT* output : outputs) {
        if (output == nullptr)
            continue;
        const int kind = output->GetType();
        const bool offered = kind == 2 || (Edition == 2 && (kind == 1 || kind == 3 || kind == 4));
        if (offered && std::find(Available.begin(), Available.end(), output) == Available.end())
            Available.push_back(output);
    }
    // A reporter the manager no longer offers may be gone: never keep a
    // pointer to it.
    std::erase_if(Used, [this](OutputGenericT* output) {
        return std::find(Available.begin(), Available.end(), output) == Available.end();
    });
}

void TFrameOutput_Rvl::ActivateOutputs(int state) {
    for (OutputGenericT* output : Used) {
        output->Activate();
        output->OutputState(state);
        UnicodeString none = "--";
        output->OutputValue(none);
    }
}

void TFrameOutput_Rvl::DeactivateOutputs() {
    for (OutputGenericT* output : Used)
        output->Deactivate();
}

void TFrameOutput_Rvl::SendState(const UnicodeString& text, int state) {
    for (OutputGenericT* output : Used) {
        if (!text.IsEmpty()) {
            UnicodeString value = text;
            output->OutputValue(value);
        }
        output->OutputState(state);
    }
}

void TFrameOutput_Rvl::SendFiles(const UnicodeString& fileName) {
    if (Used.empty())
        return;
    TStringList files;
    files.Add(fileName);
    for (OutputGenericT* output : Used)
        output->OutputFiles(&files);
}

void TFrameOutput_Rvl::GetConfiguration(TStringList*, int) {}

void TFrameOutput_Rvl::SetConfiguration(ConfigIOT&, int) {}
