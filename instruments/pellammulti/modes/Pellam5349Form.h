// The window for hand-arm vibration after ISO 5349: type 140, and 141 with
// spectra.
#pragma once

#include "Pellam5349Channel.h"
#include "PellamModeWindow.h"

class TForm_Pellam5349 : public TForm_PellamModeT<Pellam5349Channel> {
public:
    TForm_Pellam5349(TComponent* AOwner, int type);
    ~TForm_Pellam5349() override;

    UnicodeString ClassName() const override { return "TForm_Pellam5349"; }

    int InitMode(int type) override;
    bool BuildCsvLayout(CSVFormatT& layout, int variant) override;

    // The report bar of the evaluation page.
    void PrintMarkedExposure(const UnicodeString& text) override;

    // The hand-arm picture; the exposure time follows the assessment switch.
    TImage* Image5349 = nullptr;
    void SelectModePictures() override;
    // The assessment settings node shows its frame.
    void SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* previous) override;

protected:
    void FillWindowResultFields(ResultT& result) override;
};
