// The vibration view of one plane while a balance run measures: the mean
// vibration vector as magnitude, angle and pointer in a polar chart, the
// optional scatter of the single measured vectors ("spread"), and a status
// bar with the plane's input, gain, underload and overload.
#pragma once

#include "Chart.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"

#include <array>
#include <cstdint>
#include <vector>

class BalanceRunT;
class EquonChannel;
class RunStageT;
class TForm_Equon;
class TFrame_Unit;
class TGroupBox;
class TSpeedButton;

class TFrame_Vibration : public TFrame {
public:
    // One occupancy row of the spread: 256 columns, the chart centre at 128.
    using GridRowT = std::array<std::uint64_t, 4>;
    static constexpr int GridColumns = 256;
    // The size of a spread dot; the thinning stamps discs of 7 × 7 pixels.
    static constexpr int SpreadPointSize = 7;

    explicit TFrame_Vibration(TComponent* AOwner);
    ~TFrame_Vibration() override;
    UnicodeString ClassName() const override { return "TFrame_Vibration"; }

    void SetChannel(EquonChannel* channel);
    void SetStage(RunStageT* stage);
    void SetAngleConvention();
    void SetAngleGrid();
    // The angle increment of the grid: 360 / count with count fixed
    // positions, else 30 degrees.
    void SetAngleIncrement(int count);
    void Reset();
    void ShowVibration();
    // 0 input text, 1 gain text, 2 and 3 underload and overload changed.
    void SetPlaneValue(int code);
    void MeasurementStarted();
    void MeasurementStopped();

    void StatusBarDrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect);
    void cxButton_SpreadClick(TObject* Sender);
    TSeriesPointerStyle VibVectorSeriesGetPointerStyle(TChartSeries* Sender, int ValueIndex);
    void AxisSeriesGetCircleLabel(TPolarSeries* Sender, double Angle, int Index,
                                  UnicodeString& Text);

    // Whether the occupancy grid has column c of row r set (false outside
    // the grid).
    bool GridBit(int row, int column) const;

    TGroupBox* GroupBox = nullptr;
    TPanel* Panel_NumOutput = nullptr;
    TPanel* Panel_Mag = nullptr;
    TPanel* Panel_Ang = nullptr;
    TChart* Chart = nullptr;
    TPolarSeries* AxisSeries = nullptr;
    TPolarSeries* SpreadSeries = nullptr;
    TPolarSeries* VibVectorSeries = nullptr;
    TSpeedButton* cxButton_Spread = nullptr;
    TStatusBar* StatusBar = nullptr;

    TForm_Equon* Window = nullptr;
    EquonChannel* Channel = nullptr;
    TFrame_Unit* Frame_Unit = nullptr;
    RunStageT* Stage = nullptr;
    BalanceRunT* Run = nullptr;

    // Spread state: the chart's pixel radius of the radius axis maximum, the
    // base units per pixel, the occupancy grid, the drawn record numbers in
    // drawing order and how many records were thinned already.
    int PixelRadius = 0;
    double SpreadScale = 0.0;
    std::vector<GridRowT> Grid;
    std::vector<int> DrawnRecords;
    int ProcessedRecords = 0;

private:
    void BuildForm();
    void UpdateSpread();
    // Stamps the dot of a record at grid column c, row r; true when it set
    // a pixel no earlier dot had.
    bool Stamp(int c, int r);
    void ClearSpreadState();
    // The plane's display-unit row of the vibration measurand (6, 7 or 8)
    // and the magnitude kind of the main parameters.
    int Quantity() const;
    int MagnitudeKind() const;
    int PlaneIndex() const;

    bool measuring_ = false;
    // A rescale is due on the next spread update whatever the axis shows.
    bool rescaleDue_ = true;
};
