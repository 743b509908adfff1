/*
 * Turns rolling bearing geometry into fault factors, multiples of the rotation frequency, and
 * shows them as chart markers. A marker object works on one tree list row: factor, on switch and
 * counts live in the node's cells and are read afresh on each use, while the sideband factor and
 * the rotation frequency are held in the object. ComputeBearingFactor writes the factor cell, and
 * UpdateMarkers later turns the cells into labels. The cage factor links the rows, as it also sets
 * the sideband spacing of BSF and RPFB.
 */
#include "FennicBearingRows.h"

#include "Chart.h"
#include "FennicHost.h"
#include "TreeList.h"

#include <algorithm>
#include <cmath>

namespace bearing {
namespace {
struct KindText {
    const char* shortName;
    const char* component;
    int r, g, b;
};

// Indexed by the row kind, so the entries must stay in the order of the kind constants.
constexpr KindText Kinds[RowCount] = {
    {"BPFI", "Innenring", 173, 216, 230},      // light blue
    {"BPFO", "Außenring", 216, 191, 216},      // thistle
    {"BSF", "Wälzkörper", 144, 238, 144},      // light green
    {"RPFB", "WK Ringkontakt", 189, 183, 107}, // dark khaki
    {"FTF", "Käfig", 255, 239, 213},           // papaya whip
};

// An unknown kind falls back to the first entry instead of reading past the table.
const KindText& Text(unsigned kind) {
    return Kinds[kind < RowCount ? kind : 0];
}
} // namespace

const char* ShortName(unsigned kind) {
    return Text(kind).shortName;
}

const char* ComponentName(unsigned kind) {
    return Text(kind).component;
}

TColor DefaultBackground(unsigned kind) {
    const KindText& t = Text(kind);
    // TColor keeps red in the lowest byte: 173, 216, 230 becomes 0xE6D8AD.
    return static_cast<TColor>(t.r | (t.g << 8) | (t.b << 16));
}

// Dw needs no finite test of its own, being positive and below a finite Dt. Dw < Dt also keeps the
// ratio in FaultFactor under 1.
bool IsValidGeometry(const Geometry& g) {
    // Written so that NaN fails every test.
    return g.z > 0.0 && g.Dw > 0.0 && g.Dt > 0.0 && g.Dw < g.Dt && std::isfinite(g.z) &&
           std::isfinite(g.Dt) && std::isfinite(g.alphaDeg);
}

// Expects a geometry that passed IsValidGeometry, as it divides by both diameters. With z = 8, Dw
// = 10, Dt = 50 and angle 0 the ratio is 0.2, giving BPFI 4.8, BPFO 3.2, BSF 2.4 and RPFB 4.8.
double FaultFactor(unsigned kind, const Geometry& g, int mounting) {
    const double alpha = g.alphaDeg * DegToRad;
    const double c = std::cos(alpha);
    const double r = g.Dw / g.Dt;
    switch (kind) {
    case BPFI:
        return 0.5 * g.z * (1.0 + r * c);
    case BPFO:
        return 0.5 * g.z * (1.0 - r * c);
    case BSF:
        return 0.5 * (g.Dt / g.Dw) * (1.0 - r * r * c * c);
    case RPFB:
        return (g.Dt / g.Dw) * (1.0 - r * r * c * c);
    default:
        return ComputeCageFactor(g.Dw, g.Dt, alpha, mounting);
    }
}
} // namespace bearing

// Takes the angle in radians, whereas Geometry holds degrees. With a ratio of 0.2 a fixed outer
// ring gives 0.4 and a fixed inner ring 0.6; any other mounting gives 1.0.
double ComputeCageFactor(double Dw, double Dt, double alpha, int mounting) {
    const double rc = Dw / Dt * std::cos(alpha);
    switch (mounting) {
    case bearing::OuterRingFixed:
        return 0.5 * (1.0 - rc);
    case bearing::InnerRingFixed:
        return 0.5 * (1.0 + rc);
    default:
        return 1.0;
    }
}

// The angle comes in degrees here. On false the row keeps its old factor and sideband spacing,
// because both are written after the checks.
bool ComputeBearingFactor(BearingDiagnosisIOT* row, double z, double Dw, double Dt, double alpha,
                          int mounting) {
    const bearing::Geometry g{z, Dw, Dt, alpha};
    if (!row || !bearing::IsValidGeometry(g))
        return false;
    const unsigned kind = row->GetKind();
    const double factor = bearing::FaultFactor(kind, g, mounting);
    if (!std::isfinite(factor) || factor <= 0.0)
        return false;
    row->GetNode()->SetValues(bearing::CellFactor, factor);
    if (kind == bearing::BSF || kind == bearing::RPFB)
        row->SetSidebandFactor(ComputeCageFactor(Dw, Dt, alpha * bearing::DegToRad, mounting));
    return true;
}

// The later initialisers read the corrected Kind, not the argument, so Kind must be declared
// before them in the class. An unknown kind becomes BPFI, whose sidebands lie one rotation
// frequency apart.
BearingDiagnosisIOT::BearingDiagnosisIOT(unsigned kind, TcxTreeListNode* node, TChart* chart,
                                         TcxTreeListColumn* tableColumn)
    : FennicMarkerT(chart), Kind(kind < bearing::RowCount ? kind : bearing::BPFI),
      SidebandFactor(Kind == bearing::BPFI ? 1.0 : 0.0), Node(node), TableColumn(tableColumn),
      TableColor(bearing::DefaultBackground(Kind)) {
    if (Node) {
        Node->SetValues(bearing::CellComponent, fennic::T(bearing::ComponentName(Kind)));
        Node->SetValues(bearing::CellShort, UnicodeString(bearing::ShortName(Kind)));
        Node->SetValues(bearing::CellFactor, 1.0);
        Node->SetValues(bearing::CellOn, 0);
        Node->SetValues(bearing::CellHarmonics, 0);
        Node->SetValues(bearing::CellSidebands, 0);
        Node->SetValues(bearing::CellForeground, static_cast<int>(clBlack));
        Node->SetValues(bearing::CellBackground, static_cast<int>(TableColor));
    }
    SetLabelFontColor(clBlack);
    SetLabelBackColor(TableColor);
    if (TableColumn) {
        TableColumn->Caption = bearing::ShortName(Kind);
        TableColumn->ContentColor = TableColor;
    }
}

BearingDiagnosisIOT::~BearingDiagnosisIOT() = default;

double BearingDiagnosisIOT::GetFactor() const {
    return Node ? Node->Values(bearing::CellFactor).AsFloat() : 0.0;
}

void BearingDiagnosisIOT::SetFactorCell(double factor, const BearingRowList& rows) {
    if (Node)
        Node->SetValues(bearing::CellFactor, factor);
    if (Kind != bearing::FTF)
        return;
    // A changed cage factor is also the sideband spacing of these two rows, so it is passed on.
    // The list may be short or hold null entries while it is being built.
    for (unsigned k : {unsigned(bearing::BSF), unsigned(bearing::RPFB)})
        if (k < rows.size() && rows[k])
            rows[k]->SetSidebandFactor(factor);
}

bool BearingDiagnosisIOT::IsOn() const {
    return Node && Node->Values(bearing::CellOn).AsInteger() != 0;
}

// On an order axis positions are multiples of the rotation, so the base is 1 and the factor itself
// is the position.
double BearingDiagnosisIOT::BaseFrequency() const {
    return OrderAxis ? 1.0 : RotationFrequency;
}

double BearingDiagnosisIOT::GetFaultFrequency() const {
    return BaseFrequency() * GetFactor();
}

// Counts from the cells are kept in the editors' limits, also when they come
// from stored settings.
int BearingDiagnosisIOT::Harmonics() const {
    return Node ? std::clamp(Node->Values(bearing::CellHarmonics).AsInteger(), 0,
                             bearing::MaxHarmonics)
                : 0;
}

int BearingDiagnosisIOT::Sidebands() const {
    return Node ? std::clamp(Node->Values(bearing::CellSidebands).AsInteger(), 0,
                             bearing::MaxSidebands)
                : 0;
}

// Covers the first multiple with its sidebands. A fault at 120 Hz with a spacing of 25 Hz and two
// sidebands spans 70 to 170 Hz.
int BearingDiagnosisIOT::GetMarkerSpan(double& lower, double& upper) const {
    const double f1 = GetFaultFrequency();
    const double d = BaseFrequency() * SidebandFactor;
    const int sidebands = Sidebands();
    lower = f1 - sidebands * d;
    upper = f1 + sidebands * d;
    return 0;
}

void BearingDiagnosisIOT::UpdateMarkers(bool repaint) {
    // IsOn is false without a node, so Node can be used below without a further test.
    if (!IsOn())
        return;
    const UnicodeString name = Node->Values(bearing::CellShort).AsString();
    const double f1 = GetFaultFrequency();
    const double d = BaseFrequency() * SidebandFactor;
    const int harmonics = Harmonics();
    const int sidebands = Sidebands();
    int n = 0;
    double x = 0.0;
    // The count names the multiples beyond the first: 2 harmonics draw f1, 2 f1 and 3 f1, labelled
    // for instance BPFI, BPFIx2 and BPFIx3.
    for (int k = 1; k <= harmonics + 1; ++k) {
        x += f1;
        const UnicodeString line = k == 1 ? name : name + "x" + IntToStr(k);
        SetLabel(x, line, n);
        for (int j = 1; j <= sidebands; ++j) {
            SetLabel(x + j * d, line + " SB+" + IntToStr(j), n);
            SetLabel(x - j * d, line + " SB-" + IntToStr(j), n);
        }
    }
    // Labels left over from an earlier, larger count are hidden from index n on.
    HideLabelsFrom(n);
    if (repaint)
        RepaintChart();
}

void BearingDiagnosisIOT::SetSidebandEditing(TcxEditProperties& properties) const {
    // These rows have no sideband spacing.
    properties.ReadOnly = Kind == bearing::BPFO || Kind == bearing::FTF;
}
