// The window for ship vibration after ISO 20283-5: type 153, and 154 with
// spectra.
#pragma once

#include "Pellam20283Channel.h"
#include "PellamModeWindow.h"

class TForm_Pellam20283 : public TForm_PellamModeT<Pellam20283Channel> {
public:
    TForm_Pellam20283(TComponent* AOwner, int type);
    ~TForm_Pellam20283() override;

    UnicodeString ClassName() const override { return "TForm_Pellam20283"; }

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
