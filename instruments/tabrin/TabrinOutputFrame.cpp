// The data logger's reporter panel.
#include "TabrinOutputFrame.h"

#include "OutputGeneric.h"
#include "StdCtrls.h"
#include "TabrinForm.h"

namespace {

// What the panel asks of the data logger window goes to its base.
class WindowHostT final : public OutputPanelHostT {
public:
    explicit WindowHostT(TForm_Tabrin& form) : Form(form) {}
    int UseOfOutputAllowed(OutputGenericT* output) override {
        return Form.UseOfOutputAllowed(output);
    }
    void AddUsedOutput(OutputGenericT* output) override { Form.UsedOutputs.push_back(output); }
    void DeleteUsedOutput(OutputGenericT* output) override { Form.DeleteUsedOutput(output); }
    void SendOutputState(OutputGenericT* output) override { Form.SendOutputState(output); }
    bool IsRecording() override { return Form.SwitchedOn; }

private:
    TForm_Tabrin& Form;
};

} // namespace

TFrameOutput::TFrameOutput(TComponent* AOwner) : TFrameOutput_Rvl(AOwner) {
    SetTextDomain(LoggerDomain);
    SetOfferedKinds(LoggerKinds());
    InitTree();
}

TFrameOutput::~TFrameOutput() {
    SetHost(nullptr);
}

void TFrameOutput::BindWindow(TForm_Tabrin* form) {
    SetHost(nullptr);
    WindowHost.reset();
    if (form == nullptr)
        return;
    WindowHost = std::make_unique<WindowHostT>(*form);
    SetHost(WindowHost.get());
}

const std::vector<int>& TFrameOutput::LoggerKinds() {
    static const std::vector<int> kinds{OutputKind::Email, OutputKind::Light, OutputKind::FS20,
                                        OutputKind::AdamDO};
    return kinds;
}

void TFrameOutput::MakeInstrumentPanel(std::function<int()> state) {
    SetInstrumentSource(std::move(state));
    SetInstrumentLabel("Zentrale Meldungen");
    InitTree();
}

void TFrameOutput::FillTree(const std::vector<OutputGenericT*>& outputs) { SetOutputList(outputs); }
