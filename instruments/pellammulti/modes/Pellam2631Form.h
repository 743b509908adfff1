// The window for whole-body vibration after ISO 2631 and the occupational
// ordinance: type 160, and 161 with spectra.
#pragma once

#include "Pellam2631Channel.h"
#include "PellamModeWindow.h"

class TForm_Pellam2631 : public TForm_PellamModeT<Pellam2631Channel> {
public:
    TForm_Pellam2631(TComponent* AOwner, int type);
    ~TForm_Pellam2631() override;

    UnicodeString ClassName() const override { return "TForm_Pellam2631"; }

    // Header state of the storage table.
    bool HasOtherRows = true;
    bool HasSeatRows = false;

    int InitMode(int type) override;
    bool BuildCsvLayout(CSVFormatT& layout, int variant) override;

protected:
    void FillWindowResultFields(ResultT& result) override;
};
