// Frequency markers: a table of four rows, each a labelled line on the
// spectrum chart at an absolute frequency or at a multiple of the rotation
// frequency, optionally repeated at its harmonics. The window keeps one
// frame for frequency analysis and one, absolute only, for the order axis.
// The frame reaches its window only through FennicHost.h.
#pragma once

#include "FennicFrameParent.h"
#include "FennicHost.h"
#include "FennicMarkers.h"
#include "UnicodeString.h"

#include <memory>
#include <vector>

class ConfigIOT;
class TCanvas;
class TChart;
class TComboBox;
class TLabel;
class TStringList;
class TcxTreeList;
class TcxTreeListBand;
class TcxTreeListColumn;
class TcxTreeListNode;
struct TRect;

// Value indexes of the marker table's cells.
namespace MarkerColumn {
constexpr int Name = 0;
constexpr int ShortName = 1;
constexpr int Mode = 2;
constexpr int Value = 3;
constexpr int On = 4;
constexpr int Harmonics = 5;
constexpr int FGColor = 6;
constexpr int BGColor = 7;
constexpr int Nav = 8;
} // namespace MarkerColumn

// Texts of the mode cell.
inline constexpr const char* kMarkerModeAbsolute = "f abs";
inline constexpr const char* kMarkerModeMultiple = "x fn";

// One marker row: its cells in the table, its lines on the chart.
class FrequencyMarkerIOT : public FennicMarkerT {
public:
    // Fills the row with the defaults of row index; the name is translated
    // in the text domain.
    FrequencyMarkerIOT(int index, TcxTreeListNode* node, TChart* chart,
                       const char* domain = AnalyzerDomain);

    // Draws the marker's lines from its row (nothing while it is off).
    void ApplyMarkerRow(bool repaint);
    // The value cell, times the rotation frequency in multiple mode.
    double GetFrequency() const;
    // (harmonics + 1) times GetFrequency.
    double GetHighestHarmonic() const;
    void ReadMode();
    void SetAbsoluteMode();
    bool IsOn() const;
    int GetMode() const { return Mode; }
    void SetSpeed(double frequency) { Speed = frequency; }

    int Index = 0;
    TcxTreeListNode* Node = nullptr;
    double Speed = 0.0;
    int Mode = 0;
    // Factor from the marker's frequencies to the chart's abscissa (values
    // kept in Hz on an axis in another unit).
    double AxisFactor = 1.0;
    const UnicodeString ModeAbsolute = kMarkerModeAbsolute;
    const UnicodeString ModeMultiple = kMarkerModeMultiple;
};

class TFrame_Markers : public TFennicFrame {
public:
    // The frame belongs to the analyzer's window and draws on its spectrum
    // chart.
    explicit TFrame_Markers(FennicWindowHost* analyzer);
    ~TFrame_Markers() override;
    UnicodeString ClassName() const override { return "TFrame_Markers"; }

    // Translates the frame and creates one marker per row; the order
    // frame offers absolute markers only.
    void Init(bool absoluteOnly);
    void RestrictToAbsolute();
    void HideAllLabels();
    void ShowActiveLabels();
    // Redraws every marker while the frame is visible.
    void UpdateAll(bool repaint);
    // The frequency unit changed: values and the value limit times factor
    // (not in the order frame).
    void ScaleValues(double factor);
    // The current rotation frequency in Hz, for every marker.
    void SetSpeed(double frequency);
    // A marker stands at a multiple of the rotation frequency.
    bool UsesSpeed() const;

    // Keys of every row, suffix "_o" in the order frame.
    void GetConfiguration(TStringList* lines);
    void SetConfiguration(ConfigIOT& reader, int part);

    // ---- Event handlers ----
    void cxTreeList_MarkersEditValueChanged(TcxTreeList* Sender, TcxTreeListColumn* AColumn);
    void cxTreeList_MarkersCustomDrawDataCell(TcxTreeList* Sender, TCanvas& ACanvas,
                                              TcxTreeListNode* ANode, TcxTreeListColumn* AColumn,
                                              const TRect& ARect, bool& Done);
    void cxCol_HarmonicsGetDisplayText(TcxTreeListColumn* Sender, TcxTreeListNode* ANode,
                                       UnicodeString& Value);
    void cxCol_ColorNamingConvention(TObject* Sender, TColor AColor,
                                     UnicodeString& AColorDescription);
    void cxCol_NavPropertiesButtonClick(TObject* Sender, int AButtonIndex);
    void ComboBox_SpeedInputsChange(TObject* Sender);

    // ---- Controls ----
    TcxTreeList* cxTreeList_Markers = nullptr;
    TcxTreeListBand* Band_Settings = nullptr;
    TcxTreeListColumn* cxCol_Name = nullptr;
    TcxTreeListColumn* cxCol_ShortName = nullptr;
    TcxTreeListColumn* cxCol_fmode = nullptr;
    TcxTreeListColumn* cxCol_f = nullptr;
    TcxTreeListColumn* cxCol_on = nullptr;
    TcxTreeListColumn* cxCol_Harmonics = nullptr;
    TcxTreeListColumn* cxCol_FGColor = nullptr;
    TcxTreeListColumn* cxCol_BGColor = nullptr;
    TcxTreeListColumn* cxCol_Nav = nullptr;
    TLabel* Label_SpeedInputs = nullptr;
    TComboBox* ComboBox_SpeedInputs = nullptr;

    FennicWindowHost* Analyzer = nullptr;
    TChart* Chart = nullptr;
    int RowCount = 0;
    bool AbsoluteOnly = false;
    std::vector<std::unique_ptr<FrequencyMarkerIOT>> Markers;
    bool Loading = false;

    // ---- What differs between the analyzers (set before Init) ----
    const char* TextDomain = AnalyzerDomain;
    // The values stay in Hz whatever unit the axis shows: no rescaling, the
    // labels stand at value times the window's Hz-to-unit factor.
    bool ValuesInHz = false;
    // Solid lines from the axis to the labels (dotted otherwise).
    bool SolidArrows = false;

private:
    // Draws the row's labels at the axis' current unit.
    void PlaceMarker(FrequencyMarkerIOT& marker, bool repaint);
    // The marker of a table row; null for none.
    FrequencyMarkerIOT* MarkerOf(TcxTreeListNode* node) const;
};
