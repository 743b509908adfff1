// Head injury criterion of the records and its settings panel.
#pragma once

#include "OskelPanelBase.h"

// Head injury criterion of the record.
class HICT : public OskelEvaluationT {};

// Settings of the head injury criterion (the evaluation page).
class TFrame_HIC : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "TFrame_HIC"; }
    void Localize() {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};

