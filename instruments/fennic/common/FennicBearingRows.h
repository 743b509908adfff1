// The five fault-frequency rows of the bearing diagnosis (inner ring, outer
// ring, rolling element, rolling-element ring contact, cage) and the fault
// factors from the bearing geometry. A row reads its settings from the cells
// of its row in the bearing frame's marker tree whenever it draws, and marks
// its fundamental, harmonics and sidebands on the spectrum chart.
#pragma once

#include "FennicMarkers.h"
#include "Graphics.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>
#include <vector>

class TChart;
class TcxTreeListColumn;
class TcxTreeListNode;
struct TcxEditProperties;

class BearingDiagnosisIOT;
// The frame's five rows in kind order.
using BearingRowList = std::vector<std::unique_ptr<BearingDiagnosisIOT>>;

namespace bearing {
// Row kinds, also the index of a row in the frame's list.
enum Kind : std::uint32_t { BPFI = 0, BPFO = 1, BSF = 2, RPFB = 3, FTF = 4 };
inline constexpr int RowCount = 5;

// Cells of a row in the marker tree (value indices of the columns).
enum Cell : int {
    CellComponent = 0,
    CellShort = 1,
    CellFactor = 2,
    CellOn = 3,
    CellHarmonics = 4,
    CellSidebands = 5,
    CellForeground = 6,
    CellBackground = 7,
    CellNavigation = 8
};

inline constexpr double DegToRad = 0.017453292519943295;

// Mounting cases of the calculation.
enum Mounting : int { OuterRingFixed = 0, InnerRingFixed = 1 };

// Limits of the marker tree's spin cells.
inline constexpr double MinFactor = 0.001;
inline constexpr double MaxFactor = 1000.0;
inline constexpr int MaxHarmonics = 10;
inline constexpr int MaxSidebands = 5;

// Short name ("BPFI"), untranslated component name ("Innenring") and default
// label background of a kind.
const char* ShortName(unsigned kind);
const char* ComponentName(unsigned kind);
TColor DefaultBackground(unsigned kind);

// The geometry of a rolling bearing: number of rolling elements, rolling
// element and pitch diameter (same unit), contact angle in degrees.
struct Geometry {
    double z = 10.0;
    double Dw = 14.29;
    double Dt = 77.5;
    double alphaDeg = 0.0;
};

// Whether the geometry gives finite factors above 0: z, Dw and Dt above 0
// and Dw below Dt.
bool IsValidGeometry(const Geometry& g);
// The fault factor of a kind (multiple of the rotation frequency); the
// geometry is not checked.
double FaultFactor(unsigned kind, const Geometry& g, int mounting);
} // namespace bearing

// Cage factor: mounting 0 gives 0.5 (1 - r cos a), mounting 1 0.5 (1 + r cos a),
// any other mounting 1; r = Dw / Dt, alpha in radians.
double ComputeCageFactor(double Dw, double Dt, double alpha, int mounting);

class BearingDiagnosisIOT : public FennicMarkerT {
public:
    // Creates the marker series on the chart and gives the tree row's cells,
    // the labels and the user table's column the kind's defaults. The tree
    // row and the column (may be null) stay their owners'.
    BearingDiagnosisIOT(unsigned kind, TcxTreeListNode* node, TChart* chart,
                        TcxTreeListColumn* tableColumn);
    ~BearingDiagnosisIOT();

    BearingDiagnosisIOT(const BearingDiagnosisIOT&) = delete;
    BearingDiagnosisIOT& operator=(const BearingDiagnosisIOT&) = delete;

    unsigned GetKind() const { return Kind; }
    TcxTreeListNode* GetNode() const { return Node; }

    // The factor in the "x fn" cell.
    double GetFactor() const;
    // Writes the "x fn" cell; the cage row also gives its factor to the
    // rolling-element rows as their sideband spacing. Does not redraw.
    void SetFactorCell(double factor, const BearingRowList& rows);

    void SetRotationFrequency(double fn) { RotationFrequency = fn; }
    double GetRotationFrequency() const { return RotationFrequency; }
    void SetOrderAxis(bool orderAxis) { OrderAxis = orderAxis; }
    bool GetOrderAxis() const { return OrderAxis; }
    double GetSidebandFactor() const { return SidebandFactor; }
    void SetSidebandFactor(double factor) { SidebandFactor = factor; }

    bool IsOn() const;
    // Places the labels of the fundamental, its harmonics and sidebands and
    // hides labels left over from larger counts; nothing while the row is off.
    void UpdateMarkers(bool repaint);
    // Lowest and highest label of the fundamental with its sidebands; 0.
    int GetMarkerSpan(double& lower, double& upper) const;
    // The fundamental: factor times the base frequency (fn, or 1 on the
    // order axis); the distance between two neighbouring lines.
    double GetFaultFrequency() const;
    // The sideband cell is read-only in the outer-ring and cage rows.
    void SetSidebandEditing(TcxEditProperties& properties) const;

private:
    double BaseFrequency() const;
    int Harmonics() const;
    int Sidebands() const;

    std::uint32_t Kind;
    double SidebandFactor;
    double RotationFrequency = 0.0;
    TcxTreeListNode* Node;
    TcxTreeListColumn* TableColumn;
    // Paints the user table's factor column of this kind.
    TColor TableColor;
    bool OrderAxis = false;
};

// Computes the row's factor from the geometry into its "x fn" cell; the
// rolling-element rows also take the cage factor as sideband spacing. A
// geometry without finite factors above 0 (z, Dw or Dt not above 0, Dw not
// below Dt) leaves the row unchanged; returns whether a factor was written.
bool ComputeBearingFactor(BearingDiagnosisIOT* row, double z, double Dw, double Dt, double alpha,
                          int mounting);
