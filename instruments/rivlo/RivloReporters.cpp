// The recorder's event reporter panels: the one of the whole recorder (states
// and stored files) and one per channel (the channel's values and limit
// state), bound to the window through the panel's host interface.
#include "FrameOutputRvl.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"

#include "Formathelper.h"

struct TForm_Rivlo::ReporterHostT final : OutputPanelHostT {
    explicit ReporterHostT(TForm_Rivlo& form) : Form(form) {}
    int UseOfOutputAllowed(OutputGenericT* output) override {
        return Form.UseOfOutputAllowed(output);
    }
    void AddUsedOutput(OutputGenericT* output) override { Form.UsedOutputs.push_back(output); }
    void DeleteUsedOutput(OutputGenericT* output) override { Form.DeleteUsedOutput(output); }
    void SendOutputState(OutputGenericT* output) override { Form.SendOutputState(output); }
    bool IsRecording() override { return Form.SwitchedOn; }

    TForm_Rivlo& Form;
};

void TForm_Rivlo::ReporterHostDeleter::operator()(ReporterHostT* host) const { delete host; }

void TForm_Rivlo::BindReporterPanel(TFrameOutput_Rvl& panel, RivloChannelT* channel) {
    if (!ReporterHost)
        ReporterHost.reset(new ReporterHostT(*this));
    panel.SetHost(ReporterHost.get());
    panel.SetTextDomain(PlotterDomain);
    panel.SetEdition(Edition);
    if (channel != nullptr) {
        channel->BindReporters(panel);
    } else {
        panel.SetInstrumentSource([this] { return GetOverallState(); });
        panel.SetInstrumentLabel("Sendet Statusänderungen und gespeicherte Daten.");
    }
}

void TForm_Rivlo::DropLostReporters(const std::vector<OutputGenericT*>& lost) {
    if (Frame_Output)
        Frame_Output->DropOutputs(lost);
    for (auto& channel : AnalogChannels)
        if (channel && channel->OutputFrame)
            channel->OutputFrame->DropOutputs(lost);
}

void RivloChannelT::BindReporters(TFrameOutput_Rvl& panel) {
    panel.SetChannel(
        GetIndex(), [this] { return AlarmState(); }, [this] { return ReporterValueText(); });
}

UnicodeString RivloChannelT::ReporterValueText() const {
    UnicodeString text;
    // A dB value without a level is reported as the smallest number.
    const bool noLevel = DisplayValue == DisplayScaleT::kNoLevel && SignalFrame != nullptr &&
                         SignalFrame->IsUnitDB();
    DoubleToEngineering(noLevel ? 1e-100 : DisplayValue, text);
    if (SignalFrame != nullptr)
        text += " " + SignalFrame->GetUnitText();
    return text;
}
