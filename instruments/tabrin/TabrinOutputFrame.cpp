// The data logger's reporter panel.
#include "TabrinOutputFrame.h"

#include "OutputGeneric.h"
#include "StdCtrls.h"
#include "TabrinForm.h"

TFrameOutput::TFrameOutput(TComponent* AOwner) : TFrameOutput_Rvl(AOwner) {
    SetTextDomain(LoggerDomain);
    SetOfferedKinds(LoggerKinds());
    InitTree();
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
