// The window for ship vibration after DIN ISO 6954: type 151, and 152 with
// spectra. It works as the ISO 20283-5 window; only its modes, storage
// layout and channel class differ.
#pragma once

#include "Pellam6954Channel.h"
#include "PellamModeWindow.h"

class TForm_Pellam6954 : public TForm_PellamModeT<Pellam6954Channel> {
public:
    TForm_Pellam6954(TComponent* AOwner, int type);
    ~TForm_Pellam6954() override;

    UnicodeString ClassName() const override { return "TForm_Pellam6954"; }

    int InitMode(int type) override;
    bool BuildCsvLayout(CSVFormatT& layout, int variant) override;

    // Sensor-position pictures: the building, or the axes alone for a mode
    // without frequency weighting.
    TImage* ImageBuilding = nullptr;
    TImage* ImageAxesOnly = nullptr;
    void SelectModePictures() override { SelectShipModePictures(ImageBuilding, ImageAxesOnly); }
    void SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* /*previous*/) override {
        ShowShipModeChoice(newMode);
    }
};
