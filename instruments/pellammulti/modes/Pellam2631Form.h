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

    // Header state of the storage table (the two-header-rows flag is the
    // common window's storageSummaryRow).
    bool HasOtherRows = true;
    bool HasSeatRows = false;
    // Whether the current total is a seat-over-floor ratio that could be
    // formed; without a floor value there is no total and no rating.
    bool SeatTotalFormed = true;

    int InitMode(int type) override;
    bool BuildCsvLayout(CSVFormatT& layout, int variant) override;

    // Daily exposure evaluation and the storage table's header.
    void ComputeTotalValue() override;
    int RateTotalValue() override;
    long double GetLimitValue(int which) override;
    long double GetBandLimitValue(int bandKey, int which) override;
    using TForm_PellamMulti::FindModeNode;
    MeasurementModeT* FindModeNode(const UnicodeString& shortName,
                                   const MeasurementModeT& stored) override;
    void SetStorageGridColumns() override;
    void ResetEvaluationState() override;
    void PrintMarkedExposure(const UnicodeString& text) override;

protected:
    void FillWindowResultFields(ResultT& result) override;
};
