// The x-y (orbit) chart and its display settings.
#pragma once

#include "OskelPanelBase.h"

// The x-y chart.
class TFrame_OrbitChart : public OskelOrbitFrame {
public:
    using OskelOrbitFrame::OskelOrbitFrame;
    UnicodeString ClassName() const override { return "TFrame_OrbitChart"; }
    void Clear() {}
    void Reset() {}
    void UpdateOrbit(bool /*full*/) {}
    void UpdateTriggerPoint() {}
    void PlaceTriggerImage(int /*axisIndex*/) {}
    void SetDigitalTrigger(bool /*on*/) {}
    void ApplyChannelColor(int /*axisIndex*/) {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};

// Axis and zoom settings of x-y mode.
class TFrame_DisplaySettingsOrbit : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "TFrame_DisplaySettingsOrbit"; }
    void FillScrollSteps() {}
    void GetConfiguration(TStringList* /*list*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/) {}
};

