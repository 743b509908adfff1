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

    // Sensor-position pictures by posture and sensor place, overview and
    // detail.
    TImage* ImageSitting = nullptr;
    TImage* ImageSittingDetail = nullptr;
    TImage* ImageSittingFeet = nullptr;
    TImage* ImageSittingFeetDetail = nullptr;
    TImage* ImageSittingBack = nullptr;
    TImage* ImageSittingBackDetail = nullptr;
    TImage* ImageSittingFeetAndSeat = nullptr;
    TImage* ImageSittingFeetAndSeatDetail = nullptr;
    TImage* ImageSittingGeneral = nullptr;
    TImage* ImageStanding = nullptr;
    TImage* ImageStandingDetail = nullptr;
    TImage* ImageLying = nullptr;
    TImage* ImageLyingDetail = nullptr;
    TImage* ImageLyingHead = nullptr;
    TImage* ImageLyingHeadDetail = nullptr;
    TImage* ImageLyingGeneral = nullptr;
    TImage* ImageAxesOnly = nullptr;
    TImage* ImageBuilding = nullptr;
    TImage* ImageBuildingDetail = nullptr;
    void SelectModePictures() override;
    // A seat-over-floor mode shows its limit controls and names the X and Y
    // inputs "Z1" (floor) and "Z2" (seat); health modes show the exposure
    // time.
    void SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* previous) override;

protected:
    void FillWindowResultFields(ResultT& result) override;
};
