// The e-mail reporter (kind 1): turns an instrument's states, values and
// stored files into e-mails through its panel and the process-wide sender.
#pragma once

#include "OutputWithPanel.h"

class TForm_Email;

class OutputEmailT : public OutputWithPanelT {
public:
    explicit OutputEmailT(TForm* owner);

    // Straight to the panel.
    int OutputFiles(TStringList* files) override;
    // Valid while the sender can send; the panel is told of a change.
    bool CheckValidity() override;

    TForm_Email* GetPanel() const;

protected:
    int PanelState(int state) override;
    int PanelValue(UnicodeString& text) override;
};
