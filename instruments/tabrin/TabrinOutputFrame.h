// The data logger's reporter panel: the shared panel offering every reporter
// kind, with the logger's texts. One serves the window as a whole (tab "G"),
// one each channel.
#pragma once

#include "FrameOutputRvl.h"

#include <memory>
#include <vector>

class OutputGenericT;
class TForm_Tabrin;

class TFrameOutput : public TFrameOutput_Rvl {
public:
    explicit TFrameOutput(TComponent* AOwner);
    ~TFrameOutput() override;
    UnicodeString ClassName() const override { return "TFrameOutput"; }

    // The reporter kinds the logger offers: all of them.
    static const std::vector<int>& LoggerKinds();
    // The panel of the window as a whole: label "Zentrale Meldungen".
    void MakeInstrumentPanel(std::function<int()> state);
    // Empties the available branch and lists every reporter of the list.
    void FillTree(const std::vector<OutputGenericT*>& outputs);
    // The window that allows uses, keeps the used list and tells the
    // manager; once is enough, again rebinds.
    void BindWindow(TForm_Tabrin* form);

private:
    std::unique_ptr<OutputPanelHostT> WindowHost;
};
