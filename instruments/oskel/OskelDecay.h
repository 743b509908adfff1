// Decay evaluation of the records and its settings panel.
#pragma once

#include "OskelPanelBase.h"

// Decay time of the record's envelope.
class DecayT : public OskelEvaluationT {
public:
    void LayoutCurve() {}
};

// Settings of the decay evaluation (the evaluation page).
class TFrame_Decay : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "TFrame_Decay"; }
    void RefreshTree() {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};

