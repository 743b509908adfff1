/*
 * Turns an unbalance at a given angle into a concrete correction on a rotor (mass added or
 * removed, radial holes, a milled flat, shifted fixed masses) and into text for carrying it out
 * and undoing it. Radius must be set before the drilling, milling and radial shift parameters,
 * because their SetParameters clamp against it. A derived Calculate works out its numbers first
 * and ends with CorrectionT::Calculate, which resets the user's values to the proposal and builds
 * both action lists. SetUserAngle and SetUserValue then record what was really done, while the
 * proposed angle and size stay available for comparison. Settings travel as key=value lines, and
 * reading them back rebuilds the texts without recalculating, so the user's changes survive.
 */
#include "Correction.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Chart.h"
#include "Formathelper.h"
#include "ParamText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;

void Put(TStringList* lines, const char* key, const UnicodeString& text) {
    lines->Add(UnicodeString(key) + "=" + text);
}
void Put(TStringList* lines, const char* key, double value) {
    Put(lines, key, ValueToString(value));
}
void Put(TStringList* lines, const char* key, int value) {
    Put(lines, key, ValueToString(value));
}
void Put(TStringList* lines, const char* key, bool value) {
    Put(lines, key, ValueToString(value));
}
// An unsigned argument converts equally well to int, double and bool, so without this overload the
// call for NumDrillings would be ambiguous.
void Put(TStringList* lines, const char* key, unsigned int value) {
    Put(lines, key, IntToStr(static_cast<long long>(value)));
}

// The current value is handed to Read as the default, so a key that is absent from the file leaves
// the field as it was. ReadBaseSettings builds on this for its older key.
void Get(ConfigIOT* config, const char* key, double& value) {
    value = config->Read(key, value);
}
void Get(ConfigIOT* config, const char* key, int& value) {
    value = config->Read(key, value);
}
void Get(ConfigIOT* config, const char* key, unsigned int& value) {
    value = config->Read(key, value);
}
// Booleans are stored as integers; any non-zero value is true.
void Get(ConfigIOT* config, const char* key, bool& value) {
    value = config->Read(key, value ? 1 : 0) != 0;
}

// Keeps what goes into a limit: a value above the bound becomes the bound.
void LimitTo(double& value, double bound) {
    if (value > bound)
        value = bound;
}

} // namespace

// Brings an angle in radians into the range 0 to 2π. fmod keeps the sign of its argument, so the
// negative case is handled after it: -5π/2 becomes -π/2 and then 3π/2. Exactly 2π passes
// unchanged, because the comparison is strict.
double NormalizeCorrectionAngle(double angle) {
    if (std::fabs(angle) > TwoPi)
        angle = std::fmod(angle, TwoPi);
    if (angle < 0.0)
        angle += TwoPi;
    return angle;
}

// ------------------------------------------------------------------- base

void CorrectionT::Calculate() {
    UserAngle = AbsAngle;
    UserFP = FPIndex;
    UserChangedAngle = false;
    UserChangedMag = false;
    BuildActions();
    BuildReverseActions();
}

// Gives the signed shortest way from RefAngle to AbsAngle. Both lie in 0 to 2π, so the difference
// is within one turn and a single correction is enough to reach -π to π. With a reference of 350°
// and an angle of 10° the difference is -340°, which becomes +20°.
void CorrectionT::UpdateRelAngle() {
    RelAngle = AbsAngle - RefAngle;
    if (RelAngle < -Pi)
        RelAngle += TwoPi;
    else if (RelAngle > Pi)
        RelAngle -= TwoPi;
}

void CorrectionT::SetRefAngle(double angle) {
    RefAngle = NormalizeCorrectionAngle(angle);
    UpdateRelAngle();
}

// Sets the proposed angle and pulls the user's angle along with it. UserChangedAngle is left alone
// here; Calculate clears it.
void CorrectionT::SetAngle(double angle) {
    AbsAngle = NormalizeCorrectionAngle(angle);
    UserAngle = AbsAngle;
    UpdateRelAngle();
}

// Records where the correction was really made. AbsAngle and RelAngle keep the proposal, and a
// difference below 1e-6 rad does not count as a change, so rounding in a value typed back does not
// mark the proposal as altered.
void CorrectionT::SetUserAngle(double angle) {
    UserAngle = NormalizeCorrectionAngle(angle);
    UserChangedAngle = std::fabs(UserAngle - AbsAngle) >= 1e-6;
}

// Finds the position nearest to AbsAngle among count evenly spaced ones. With 12 positions from 0°
// numbered from 1, an angle of 100° gives 100/30 + 0.5 = 3.83, so k is 3 and the index is 4, which
// lies at 90°. AbsAngle itself is not moved; a caller that wants that passes
// FixedPositionAngle(FPIndex) to SetAngle.
void CorrectionT::SnapToFixedPosition(double startAngle, int count, int firstIndex) {
    FixedPositionOn = true;
    FPStartAngle = startAngle;
    NumFP = count;
    FPFirstIndex = firstIndex;
    long long k = 0;
    if (count > 0) {
        const double step = TwoPi / count;
        const double q = std::floor((AbsAngle - startAngle) / step + 0.5);
        // A position count from a damaged file or an angle that is no number
        // must not reach the integer conversion.
        if (std::isfinite(q)) {
            // Wraps the step number into 0 to count - 1. In the example above 350° rounds to step
            // 12, which wraps to 0, the first position. Angles before startAngle give negative
            // steps: starting at 90°, an angle of 0° is step -3 and becomes 9.
            const double r = std::fmod(q, static_cast<double>(count));
            k = static_cast<long long>(r < 0.0 ? r + count : r);
        }
    }
    FPIndex = UserFP = static_cast<int>(firstIndex + k);
}

// Inverse of the index chosen in SnapToFixedPosition. The result is not normalised and can exceed
// a full turn when the start angle is not 0; SetAngle takes care of that. Converting n to double
// before subtracting keeps the difference from overflowing int.
double CorrectionT::FixedPositionAngle(int n) const {
    if (NumFP <= 0)
        return FPStartAngle;
    return FPStartAngle + TwoPi / NumFP * (static_cast<double>(n) - FPFirstIndex);
}

// Replaces whatever dest held before; a null dest is ignored.
void CorrectionT::CopyActionsTo(TStringList* dest) const {
    if (!dest)
        return;
    dest->Clear();
    for (int i = 0; i < actions_.Count(); ++i)
        dest->Add(actions_[i]);
}

// The row picks the quantity in the unit table. The callers here use 0 for masses, 3 for lengths
// such as radius, diameter, depth and displacement, and 4 for angles. Without Units the internal
// value is printed as it is and Unit returns an empty name.
UnicodeString CorrectionT::Amp(int row, double value) const {
    return DoubleToAmp(Units ? Units->ToDisplayUnit(row, value) : value);
}

UnicodeString CorrectionT::Deg(int row, double value) const {
    return DoubleToDeg(Units ? Units->ToDisplayUnit(row, value) : value);
}

UnicodeString CorrectionT::Unit(int row) const {
    return Units ? Units->GetUnitName(row) : UnicodeString();
}

// Callers pass MassChangeMode == 0 for the action and MassChangeMode != 0 for its reversal, so
// mode 0 means adding mass.
UnicodeString CorrectionT::MassActionText(bool add) {
    return add ? BalancerTr("Masse hinzufügen") : BalancerTr("Masse entfernen");
}

namespace {

// Fixed positions are shown by number with the angle in brackets, for example "Festort 4 (90 °)";
// otherwise the angle text stands alone.
UnicodeString PositionText(const CorrectionT& c, const UnicodeString& angleText, int fp) {
    if (!c.FixedPositionOn)
        return angleText;
    return BalancerTr("Festort ") + IntToStr(fp) + " (" + angleText + ")";
}

// The action lists hold an empty line between the headline and the values. It is skipped here so
// that the report stays compact.
void AppendIndented(TStringList* lines, const TStringList& from) {
    for (int i = 0; i < from.Count(); ++i)
        if (!from[i].IsEmpty())
            lines->Add("   " + from[i]);
}

} // namespace

void CorrectionT::AppendProposalText(TStringList* lines) const {
    if (!lines)
        return;
    lines->Add(BalancerTr("Maßnahme ") + IntToStr(Index));
    lines->Add(BalancerTr("   Position: ") +
               PositionText(*this, Deg(4, AbsAngle) + " " + Unit(4), FPIndex));
    AppendIndented(lines, actions_);
    // The proposal above stays as calculated, and the user's angle and size follow as a second
    // entry. Changing either one prints the whole line, so the reader sees the complete state that
    // was applied.
    if (UserChangedAngle || UserChangedMag) {
        lines->Add(BalancerTr("   ->Vorschlag wurde geändert:"));
        UnicodeString line = "     ";
        if (HasUserValue())
            line += Amp(GetUserValueRow(), GetUserValue()) + " " + Unit(GetUserValueRow()) + " / ";
        line += PositionText(*this, Deg(4, UserAngle) + " " + Unit(4), UserFP);
        lines->Add(line);
    }
}

void CorrectionT::AppendReverseText(TStringList* lines) const {
    if (!lines)
        return;
    lines->Add(BalancerTr("Maßnahme ") + IntToStr(Index));
    lines->Add(BalancerTr("   Position: ") +
               PositionText(*this, Deg(4, AbsAngle) + " " + Unit(4), FPIndex));
    if (ShowRadius)
        lines->Add(BalancerTr("    Radius: ") + Amp(3, Radius) + " " + Unit(3));
    AppendIndented(lines, reverseActions_);
}

// Draws the number of the correction in a small box on the rim of the polar chart, at the user's
// angle and not the proposed one. The first series must be a TPolarSeries, because its geometry
// turns the angle into pixels; with any other series nothing is drawn.
void CorrectionT::DrawPolar(TChart* chart, int selectedIndex, int chartOffsetDeg) const {
    if (!chart || chart->SeriesCount() < 1)
        return;
    const auto* series = dynamic_cast<const TPolarSeries*>(chart->Series(0));
    if (!series)
        return;
    // Clockwise labelling runs against the direction in which the series counts angles, so the
    // sign is flipped first. The chart offset comes in degrees and is subtracted after the flip,
    // in the series' own direction.
    double angle = series->ClockWiseLabels ? -UserAngle : UserAngle;
    angle -= chartOffsetDeg * Pi / 180.0;
    int x = 0;
    int y = 0;
    series->AngleToPos(angle, series->XRadius(), series->YRadius(), x, y);

    TCanvas* canvas = chart->Canvas();
    const UnicodeString text = IntToStr(Index);
    const bool selected = Index == selectedIndex;
    // The font must be set before TextExtent, because bold text is wider and the box is centred
    // and sized from the measured extent.
    canvas->Font.Style = selected ? TFontStyles{fsBold} : TFontStyles{};
    canvas->Font.Color = Finished ? clWhite : clBlack;
    const TSize extent = canvas->TextExtent(text);
    const int left = x - extent.cx / 2;
    const int top = y - extent.cy / 2;
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = Finished ? clGreen : clSilver;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Color = clBlack;
    canvas->Pen.Width = selected ? 2 : 1;
    canvas->Rectangle(left - 2, top - 2, left + extent.cx + 2, top + extent.cy + 2);
    // A clear brush keeps TextOut from painting its own background over the filled box.
    canvas->Brush.Style = bsClear;
    canvas->TextOut(left, top, text);
}

// Copies the inputs and results that the types have in common. Index, FPIndex, UserAngle, UserFP,
// the change flags, ShowRadius and both action lists stay as the constructor of the copy made
// them, so a clone needs Calculate before its texts mean anything. The clone refers to the same
// Units object.
void CorrectionT::CopyBaseTo(CorrectionT& copy) const {
    copy.Radius = Radius;
    copy.RefAngle = RefAngle;
    copy.AbsAngle = AbsAngle;
    copy.RelAngle = RelAngle;
    copy.Unbalance = Unbalance;
    copy.CorrectionUnbalance = CorrectionUnbalance;
    copy.CorrectionMass = CorrectionMass;
    copy.MassChangeMode = MassChangeMode;
    copy.CorrectionMode = CorrectionMode;
    copy.Finished = Finished;
    copy.FixedPositionOn = FixedPositionOn;
    copy.FPFirstIndex = FPFirstIndex;
    copy.FPStartAngle = FPStartAngle;
    copy.NumFP = NumFP;
    copy.Units = Units;
    copy.MassChangeKept = MassChangeKept;
}

// The keys must match those in ReadBaseSettings. Overrides call this first and then append their
// own keys to the same list.
void CorrectionT::WriteSettings(TStringList* lines) {
    if (!lines)
        return;
    Put(lines, "RefAngle", RefAngle);
    Put(lines, "FixedPositionOn", FixedPositionOn);
    Put(lines, "FPFirstIndex", FPFirstIndex);
    Put(lines, "FPStartAngle", FPStartAngle);
    Put(lines, "NumFP", NumFP);
    Put(lines, "CorrectionMode", CorrectionMode);
    Put(lines, "MassChangeMode", MassChangeMode);
    Put(lines, "UserChangedMag", UserChangedMag);
    Put(lines, "UserChangedAngle", UserChangedAngle);
    Put(lines, "AbsAngle", AbsAngle);
    Put(lines, "UserAngle", UserAngle);
    Put(lines, "RelAngle", RelAngle);
    Put(lines, "Radius", Radius);
    Put(lines, "Unbalance", Unbalance);
    Put(lines, "CorrectionUnbalance", CorrectionUnbalance);
    Put(lines, "CorrectionMass", CorrectionMass);
    Put(lines, "Index", Index);
    Put(lines, "FPIndex", FPIndex);
    Put(lines, "UserFP", UserFP);
    Put(lines, "Finished", Finished);
    Put(lines, "MassChangeKept", MassChangeKept);
}

// Restores the stored values as they are, without normalising or recalculating. The caller must
// make sure that config is not null.
void CorrectionT::ReadBaseSettings(ConfigIOT* config) {
    Get(config, "RefAngle", RefAngle);
    Get(config, "FixedPositionOn", FixedPositionOn);
    // Older files say only whether the positions are numbered from 1.
    Get(config, "FPOneBased", FPFirstIndex);
    // The value from the older key serves as the default here. A file that holds only FPOneBased=1
    // ends with a first index of 1, while FPFirstIndex, where present, wins. Swapping the two
    // reads would let the older key override the newer one.
    Get(config, "FPFirstIndex", FPFirstIndex);
    Get(config, "FPStartAngle", FPStartAngle);
    Get(config, "NumFP", NumFP);
    Get(config, "CorrectionMode", CorrectionMode);
    Get(config, "MassChangeMode", MassChangeMode);
    Get(config, "UserChangedMag", UserChangedMag);
    Get(config, "UserChangedAngle", UserChangedAngle);
    Get(config, "AbsAngle", AbsAngle);
    Get(config, "UserAngle", UserAngle);
    Get(config, "RelAngle", RelAngle);
    Get(config, "Radius", Radius);
    Get(config, "Unbalance", Unbalance);
    Get(config, "CorrectionUnbalance", CorrectionUnbalance);
    Get(config, "CorrectionMass", CorrectionMass);
    Get(config, "Index", Index);
    Get(config, "FPIndex", FPIndex);
    Get(config, "UserFP", UserFP);
    Get(config, "Finished", Finished);
    Get(config, "MassChangeKept", MassChangeKept);
}

// The texts are rebuilt even without a config, so they match whatever the fields hold.
void CorrectionT::ReadSettings(ConfigIOT* config) {
    if (config)
        ReadBaseSettings(config);
    BuildActions();
    BuildReverseActions();
}

// ------------------------------------------------------------------- mass

void CorrectionByMassT::SetLimits(int massChangeMode, bool limitMass, double maxMass) {
    MassChangeMode = massChangeMode;
    LimitMass = limitMass;
    MaxMass = maxMass;
}

std::unique_ptr<CorrectionT> CorrectionByMassT::Clone() const {
    auto copy = std::make_unique<CorrectionByMassT>();
    CopyBaseTo(*copy);
    copy->LimitMass = LimitMass;
    copy->MaxMass = MaxMass;
    copy->CalculatedMass = CalculatedMass;
    return copy;
}

// Without a limit a very large finite number stands for "unlimited", so callers can compare
// against it or take a minimum without a special case.
double CorrectionByMassT::GetMaxUnbalance() const {
    return LimitMass ? MaxMass * Radius : 1e30;
}

// An unbalance of 500 at radius 50 needs a mass of 10; with MaxMass 8 the proposal is 8 and
// CorrectionUnbalance becomes 400. Unbalance keeps the requested 500, so the part that is not
// corrected remains visible. Radius must not be zero.
void CorrectionByMassT::Calculate() {
    CalculatedMass = Unbalance / Radius;
    if (LimitMass && CalculatedMass > MaxMass)
        CalculatedMass = MaxMass;
    CorrectionMass = CalculatedMass;
    CorrectionUnbalance = CorrectionMass * Radius;
    CorrectionT::Calculate();
}

void CorrectionByMassT::BuildActions() {
    actions_.Clear();
    actions_.Add(MassActionText(MassChangeMode == 0));
    actions_.Add("");
    // The sign is dropped because the headline already says whether mass is added or removed.
    actions_.Add(Amp(0, std::fabs(CalculatedMass)) + " " + Unit(0));
}

// Uses CorrectionMass, which SetUserValue overwrites, while BuildActions uses the proposed
// CalculatedMass. Undoing therefore refers to the mass really applied.
void CorrectionByMassT::BuildReverseActions() {
    reverseActions_.Clear();
    reverseActions_.Add(MassActionText(MassChangeMode != 0));
    reverseActions_.Add("");
    reverseActions_.Add(Amp(0, std::fabs(CorrectionMass)) + " " + Unit(0));
}

UnicodeString CorrectionByMassT::GetUserValueCaption() const {
    return MassChangeMode == 0 ? BalancerTr("Tatsächlich angesetzt")
                               : BalancerTr("Tatsächlich entfernt");
}

// CalculatedMass is left alone so that a later entry is again compared with the proposal and not
// with the previous entry. The action lists are not rebuilt here; the new mass enters the reverse
// text with the next BuildReverseActions.
void CorrectionByMassT::SetUserValue(double value) {
    UserChangedMag = IsRelativeChange(value, CalculatedMass, 0.001);
    CorrectionMass = value;
    CorrectionUnbalance = value * Radius;
}

void CorrectionByMassT::WriteSettings(TStringList* lines) {
    if (!lines)
        return;
    CorrectionT::WriteSettings(lines);
    Put(lines, "LimitMass", LimitMass);
    Put(lines, "MaxMass", MaxMass);
    Put(lines, "CalculatedMass", CalculatedMass);
}

void CorrectionByMassT::ReadSettings(ConfigIOT* config) {
    if (config) {
        // Calls ReadBaseSettings and not CorrectionT::ReadSettings, because the latter would
        // already build the texts, through the virtual methods, before the fields below are read.
        // The other types follow the same pattern.
        ReadBaseSettings(config);
        Get(config, "LimitMass", LimitMass);
        Get(config, "MaxMass", MaxMass);
        Get(config, "CalculatedMass", CalculatedMass);
    }
    BuildActions();
    BuildReverseActions();
}

// --------------------------------------------------------------- drilling

void CorrectionByRadialDrillingT::SetParameters(int maxNumDrillings, double maxDepth,
                                                double drillDia, double drillAngle,
                                                double density) {
    MaxNumDrillings = maxNumDrillings;
    MaxDepth = maxDepth;
    DrillDia = drillDia;
    DrillAngle = drillAngle;
    Density = density;
    // A drill cannot be wider than the rotor, and a hole ends at the axis at the latest. With
    // radius 20 a diameter of 50 becomes 40 and a depth of 25 becomes 20. A Radius changed later
    // does not repeat the clamping.
    LimitTo(DrillDia, 2.0 * Radius);
    LimitTo(MaxDepth, Radius);
}

// Unbalance removed by one radial hole of depth x, measured to the tip of the drill: the removed
// volume weighted with its distance from the axis, times the density. The rotor surface at the
// hole is taken as flat.
double CorrectionByRadialDrillingT::HoleUnbalance(double x) const {
    const double D = 2.0 * Radius;
    const double d = DrillDia;
    // Cotangent of half the point angle, which is in radians, so d * t / 2 is the length of the
    // conical tip. A 118° drill of diameter 10 gives t ≈ 0.60 and a tip of about 3.0. Both
    // branches below give the same value at that depth.
    const double t = std::tan(Pi / 2.0 - DrillAngle / 2.0);
    // The closed form holds once the whole point is in the rotor; a shallower
    // hole is a part of the point only (the closed form would turn negative
    // there), and no hole takes nothing away.
    if (x <= 0.0)
        return 0.0;
    if (x < d * t / 2.0)
        return Density * Pi * x * x * x * (2.0 * D - x) / (12.0 * t * t);
    return Density * Pi / 24.0 *
           (3.0 * D * d * d * x - 3.0 * d * d * x * x - D * d * d * d * t +
            2.0 * d * d * d * t * x - 0.375 * d * d * d * d * t * t);
}

std::unique_ptr<CorrectionT> CorrectionByRadialDrillingT::Clone() const {
    auto copy = std::make_unique<CorrectionByRadialDrillingT>();
    CopyBaseTo(*copy);
    copy->MaxNumDrillings = MaxNumDrillings;
    copy->MaxDepth = MaxDepth;
    copy->DrillDia = DrillDia;
    copy->DrillAngle = DrillAngle;
    copy->Density = Density;
    return copy;
}

double CorrectionByRadialDrillingT::GetMaxUnbalance() const {
    return HoleUnbalance(MaxDepth) * MaxNumDrillings;
}

void CorrectionByRadialDrillingT::Calculate() {
    // Around the whole circumference no more than the limits allow is
    // proposed; with fixed positions the caller distributes the unbalance.
    if (!FixedPositionOn)
        Unbalance = std::min(Unbalance, GetMaxUnbalance());
    const double uMax = HoleUnbalance(MaxDepth);
    for (int n = 1; n <= MaxNumDrillings; ++n) {
        // Takes the smallest number of holes that stays within MaxDepth: with 100 per hole at most
        // and an unbalance of 250, the shares are 250, 125 and 83.3, so three holes are chosen.
        // The small factor absorbs rounding, since an unbalance capped to the maximum may come out
        // of the division a hair above uMax.
        if (uMax * 1.000001 >= Unbalance / n) {
            NumDrillings = static_cast<unsigned int>(n);
            break;
        }
    }
    if (NumDrillings == 0) {
        // No hole count fits and none was found before: nothing to drill.
        Depth = 0.0;
        CorrectionUnbalance = 0.0;
    } else {
        const double D = 2.0 * Radius;
        const double d = DrillDia;
        const double t = std::tan(Pi / 2.0 - DrillAngle / 2.0);
        const double rho = Density;
        const double h = d * t / 2.0;
        const double u = Unbalance / NumDrillings;
        // Equals HoleUnbalance(h), the unbalance at which the tip has just entered completely. It
        // decides which of the two depth equations applies.
        const double uCone = rho * Pi * t / 48.0 * (D * d * d * d - 0.25 * t * d * d * d * d);
        if (u <= uCone) {
            // Solves the cone formula with x neglected against 2D, which leaves a plain cube root.
            // The depth is therefore slightly approximate, and CorrectionUnbalance is computed
            // from it afterwards with the full formula.
            Depth = std::cbrt(6.0 * t * t * u / (rho * Pi * D));
        } else {
            const double B = t * d / 3.0 - D;
            const double C = 8.0 * u / (rho * Pi * d * d) - d * t * (4.0 * D - d * t) / 24.0;
            const double disc = B * B - 4.0 * C;
            // B and C belong to a quadratic for the length of the cylindrical part, so the tip
            // length h is added at the end. The smaller root is the physical one, as the larger
            // lies beyond the depth at which the removed unbalance peaks. A negative discriminant
            // means that no depth reaches u.
            Depth = disc < 0.0 ? MaxDepth : (-B - std::sqrt(disc)) / 2.0 + h;
        }
        CorrectionUnbalance = HoleUnbalance(Depth) * NumDrillings;
    }
    // This is the mass that would have the same effect at Radius, not the weight of the drilled
    // material, whose centre lies further in. Milling and radial shifting use the same convention.
    CorrectionMass = CorrectionUnbalance / Radius;
    UserDepth = Depth;
    CorrectionT::Calculate();
}

namespace {

// Shared by drilling and milling. The empty second line separates the headline from the dimensions
// and is dropped again in AppendIndented.
void AddHoleLines(TStringList& lines, const UnicodeString& head, const UnicodeString& dia,
                  const UnicodeString& depth) {
    lines.Add(head);
    lines.Add("");
    lines.Add("Ø: " + dia);
    lines.Add(BalancerTr("Tiefe") + ": " + depth);
}

} // namespace

void CorrectionByRadialDrillingT::BuildActions() {
    actions_.Clear();
    AddHoleLines(actions_, IntToStr(NumDrillings) + "x " + BalancerTr("bohren"),
                 Amp(3, DrillDia) + " " + Unit(3), Amp(3, Depth) + " " + Unit(3));
}

// Filling refers to UserDepth, the depth really drilled, which equals Depth until the user enters
// another one.
void CorrectionByRadialDrillingT::BuildReverseActions() {
    reverseActions_.Clear();
    AddHoleLines(reverseActions_, IntToStr(NumDrillings) + "x " + BalancerTr("füllen"),
                 Amp(3, DrillDia) + " " + Unit(3), Amp(3, UserDepth) + " " + Unit(3));
}

UnicodeString CorrectionByRadialDrillingT::GetUserValueCaption() const {
    return BalancerTr("Tatsächliche Bohrtiefe");
}

// The value is the depth of a single hole. The number of holes stays as proposed, so the new
// unbalance assumes that each of them was drilled to this depth.
void CorrectionByRadialDrillingT::SetUserValue(double value) {
    UserChangedMag = IsRelativeChange(value, Depth, 0.001);
    UserDepth = value;
    CorrectionUnbalance = HoleUnbalance(value) * NumDrillings;
    CorrectionMass = CorrectionUnbalance / Radius;
}

void CorrectionByRadialDrillingT::WriteSettings(TStringList* lines) {
    if (!lines)
        return;
    CorrectionT::WriteSettings(lines);
    Put(lines, "MaxNumDrillings", MaxNumDrillings);
    Put(lines, "MaxDepth", MaxDepth);
    Put(lines, "DrillDia", DrillDia);
    Put(lines, "DrillAngle", DrillAngle);
    Put(lines, "Density", Density);
    Put(lines, "NumDrillings", NumDrillings);
    Put(lines, "Depth", Depth);
    Put(lines, "UserDepth", UserDepth);
}

void CorrectionByRadialDrillingT::ReadSettings(ConfigIOT* config) {
    if (config) {
        ReadBaseSettings(config);
        Get(config, "MaxNumDrillings", MaxNumDrillings);
        Get(config, "MaxDepth", MaxDepth);
        Get(config, "DrillDia", DrillDia);
        Get(config, "DrillAngle", DrillAngle);
        Get(config, "Density", Density);
        Get(config, "NumDrillings", NumDrillings);
        Get(config, "Depth", Depth);
        Get(config, "UserDepth", UserDepth);
    }
    BuildActions();
    BuildReverseActions();
}

// ---------------------------------------------------------------- milling

void CorrectionByMillingT::SetParameters(double maxDepth, double millDia, double density) {
    MaxDepth = maxDepth;
    MillDia = millDia;
    Density = density;
    LimitTo(MillDia, 2.0 * Radius);
    LimitTo(MaxDepth, Radius);
}

double CorrectionByMillingT::SegmentUnbalance(double x) const {
    // Segment area times centroid distance, in the closed form that stays 0
    // at depth 0 (the quotient form is 0/0 there).
    const double D = 2.0 * Radius;
    // Cosine of half the angle that the flat spans at the axis. The clamp keeps acos defined for
    // depths outside 0 to D; a negative depth counts as no cut.
    const double c = std::clamp((D - 2.0 * x) / D, -1.0, 1.0);
    const double halfChord = D / 2.0 * std::sin(std::acos(c));
    // With D = 100 and depth 10 the cosine is 0.8 and half the chord is 30, so the result is 18000
    // times Density times MillDia. MillDia acts as the width of the flat along the axis.
    return 2.0 / 3.0 * Density * MillDia * halfChord * halfChord * halfChord;
}

std::unique_ptr<CorrectionT> CorrectionByMillingT::Clone() const {
    auto copy = std::make_unique<CorrectionByMillingT>();
    CopyBaseTo(*copy);
    copy->MaxDepth = MaxDepth;
    copy->MillDia = MillDia;
    copy->Density = Density;
    return copy;
}

double CorrectionByMillingT::GetMaxUnbalance() const {
    return SegmentUnbalance(MaxDepth);
}

void CorrectionByMillingT::Calculate() {
    if (!FixedPositionOn)
        Unbalance = std::min(Unbalance, GetMaxUnbalance());
    const double D = 2.0 * Radius;
    // Inverts SegmentUnbalance: b is the square of the full chord. In the example with D = 100, 12
    // * 18000 = 216000 gives b = 3600, and the depth is 50 - sqrt(10000 - 3600) / 2 = 10 again.
    const double b = std::pow(12.0 * Unbalance / (Density * MillDia), 2.0 / 3.0);
    // Beyond what a flat can take out (possible with fixed positions, where
    // nothing is capped) the deepest flat, through the axis, is proposed.
    Depth = b >= D * D ? D / 2.0 : D / 2.0 - std::sqrt(D * D - b) / 2.0;
    CorrectionUnbalance = Unbalance;
    CorrectionMass = CorrectionUnbalance / Radius;
    UserDepth = Depth;
    CorrectionT::Calculate();
}

void CorrectionByMillingT::BuildActions() {
    actions_.Clear();
    AddHoleLines(actions_, BalancerTr("Fräsen"), Amp(3, MillDia) + " " + Unit(3),
                 Amp(3, Depth) + " " + Unit(3));
}

void CorrectionByMillingT::BuildReverseActions() {
    reverseActions_.Clear();
    AddHoleLines(reverseActions_, BalancerTr("Auftragen"), Amp(3, MillDia) + " " + Unit(3),
                 Amp(3, UserDepth) + " " + Unit(3));
}

UnicodeString CorrectionByMillingT::GetUserValueCaption() const {
    return BalancerTr("Tatsächliche Frästiefe");
}

// Uses the forward formula for the depth really milled, while Depth keeps the proposal for the
// next comparison.
void CorrectionByMillingT::SetUserValue(double value) {
    UserChangedMag = IsRelativeChange(value, Depth, 0.001);
    UserDepth = value;
    CorrectionUnbalance = SegmentUnbalance(value);
    CorrectionMass = CorrectionUnbalance / Radius;
}

void CorrectionByMillingT::WriteSettings(TStringList* lines) {
    if (!lines)
        return;
    CorrectionT::WriteSettings(lines);
    Put(lines, "MaxDepth", MaxDepth);
    Put(lines, "MillDia", MillDia);
    Put(lines, "Density", Density);
    Put(lines, "Depth", Depth);
    Put(lines, "UserDepth", UserDepth);
}

void CorrectionByMillingT::ReadSettings(ConfigIOT* config) {
    if (config) {
        ReadBaseSettings(config);
        Get(config, "MaxDepth", MaxDepth);
        Get(config, "MillDia", MillDia);
        Get(config, "Density", Density);
        Get(config, "Depth", Depth);
        Get(config, "UserDepth", UserDepth);
    }
    BuildActions();
    BuildReverseActions();
}

// --------------------------------------------------- concentric fixed mass

void CorrectionByConcentricFixedMassT::SetParameters(double fixedMass, bool firstMass) {
    FixedMass = fixedMass;
    FirstMass = firstMass;
}

std::unique_ptr<CorrectionT> CorrectionByConcentricFixedMassT::Clone() const {
    auto copy = std::make_unique<CorrectionByConcentricFixedMassT>();
    CopyBaseTo(*copy);
    copy->FixedMass = FixedMass;
    // Two equal masses work as a pair, and the clone becomes the partner on the other side of
    // RefAngle. A clone of a clone is on the first side again.
    copy->FirstMass = !FirstMass;
    return copy;
}

// Reached when both masses stand at the same angle, so it is the limit of the pair and not of one
// mass.
double CorrectionByConcentricFixedMassT::GetMaxUnbalance() const {
    return 2.0 * FixedMass * Radius;
}

// Two equal masses at RefAngle ± theta add up to 2 * FixedMass * Radius * cos(theta) along
// RefAngle, and their sideways parts cancel. With mass 10, radius 50 and unbalance 500 the cosine
// is 0.5 and theta is 60°; an unbalance of 0 puts the masses 90° to either side, opposite each
// other.
void CorrectionByConcentricFixedMassT::Calculate() {
    if (!FixedPositionOn)
        Unbalance = std::min(Unbalance, GetMaxUnbalance());
    // Beyond the pair's reach (uncapped with fixed positions) both masses
    // point at RefAngle, the most they can do.
    const double theta = std::acos(std::clamp(0.5 * Unbalance / (FixedMass * Radius), -1.0, 1.0));
    // Must come before snapping, which rounds AbsAngle to the nearest position.
    SetAngle(FirstMass ? RefAngle + theta : RefAngle - theta);
    if (FixedPositionOn) {
        SnapToFixedPosition(FPStartAngle, NumFP, FPFirstIndex);
        SetAngle(FixedPositionAngle(FPIndex));
    }
    CorrectionMass = FixedMass;
    // The share of this single mass, not the sum of the pair, which is smaller unless both masses
    // stand at RefAngle.
    CorrectionUnbalance = FixedMass * Radius;
    CorrectionT::Calculate();
}

void CorrectionByConcentricFixedMassT::BuildActions() {
    actions_.Clear();
    actions_.Add(BalancerTr("Festmasse") + " (" + Amp(0, FixedMass) + " " + Unit(0) + ") " +
                 BalancerTr("verschieben auf Winkel"));
    actions_.Add("");
    actions_.Add(Deg(4, AbsAngle) + " " + Unit(4));
}

// What the user can vary here is the angle, so undoing names UserAngle where the action names
// AbsAngle.
void CorrectionByConcentricFixedMassT::BuildReverseActions() {
    reverseActions_.Clear();
    reverseActions_.Add(BalancerTr("Festmasse") + " (" + Amp(0, FixedMass) + " " + Unit(0) + ") " +
                        BalancerTr("entfernen von Winkel"));
    reverseActions_.Add("");
    reverseActions_.Add(Deg(4, UserAngle) + " " + Unit(4));
}

UnicodeString CorrectionByConcentricFixedMassT::GetUserValueCaption() const {
    return BalancerTr("Tatsächlich verschoben");
}

void CorrectionByConcentricFixedMassT::WriteSettings(TStringList* lines) {
    if (!lines)
        return;
    CorrectionT::WriteSettings(lines);
    Put(lines, "FixedMass", FixedMass);
    Put(lines, "FirstMass", FirstMass);
}

void CorrectionByConcentricFixedMassT::ReadSettings(ConfigIOT* config) {
    if (config) {
        ReadBaseSettings(config);
        Get(config, "FixedMass", FixedMass);
        Get(config, "FirstMass", FirstMass);
    }
    BuildActions();
    BuildReverseActions();
}

// ------------------------------------------------------ radial fixed mass

void CorrectionByRadialFixedMassT::SetParameters(int massChangeMode, double fixedMass,
                                                 bool limitDisplacement, double maxDisp) {
    MassChangeMode = massChangeMode;
    FixedMass = fixedMass;
    LimitDisplacement = limitDisplacement;
    MaxDisp = maxDisp;
    // A displacement longer than the radius would carry the mass past the axis or beyond the rim,
    // so Radius is the upper bound.
    LimitTo(MaxDisp, Radius);
}

std::unique_ptr<CorrectionT> CorrectionByRadialFixedMassT::Clone() const {
    auto copy = std::make_unique<CorrectionByRadialFixedMassT>();
    CopyBaseTo(*copy);
    copy->FixedMass = FixedMass;
    copy->LimitDisplacement = LimitDisplacement;
    copy->MaxDisp = MaxDisp;
    return copy;
}

// Even without a set limit the reach ends at Radius, the whole way between centre and rim.
double CorrectionByRadialFixedMassT::GetMaxUnbalance() const {
    return LimitDisplacement ? FixedMass * MaxDisp : FixedMass * Radius;
}

// Moving a mass radially changes the unbalance by mass times distance, so an unbalance of 200 with
// a fixed mass of 50 needs a shift of 4. FixedMass and Radius must not be zero.
void CorrectionByRadialFixedMassT::Calculate() {
    Displacement = Unbalance / FixedMass;
    UserDisplacement = Displacement;
    CorrectionUnbalance = Unbalance;
    CorrectionMass = CorrectionUnbalance / Radius;
    CorrectionT::Calculate();
}

namespace {

// Mode 0, which adds mass in the other types, means a shift towards the rim here, because that
// increases the unbalance on this side. The reverse text passes the opposite condition.
UnicodeString ShiftText(bool outward) {
    return outward ? BalancerTr("zum Rand verschieben um")
                   : BalancerTr("zum Zentrum verschieben um");
}

} // namespace

void CorrectionByRadialFixedMassT::BuildActions() {
    actions_.Clear();
    actions_.Add(BalancerTr("Festmasse") + " (" + Amp(0, FixedMass) + " " + Unit(0) + ") " +
                 ShiftText(MassChangeMode == 0));
    actions_.Add("");
    actions_.Add(Amp(3, Displacement) + " " + Unit(3));
}

void CorrectionByRadialFixedMassT::BuildReverseActions() {
    reverseActions_.Clear();
    reverseActions_.Add(BalancerTr("Festmasse") + " (" + Amp(0, FixedMass) + " " + Unit(0) + ") " +
                        ShiftText(MassChangeMode != 0));
    reverseActions_.Add("");
    reverseActions_.Add(Amp(3, UserDisplacement) + " " + Unit(3));
}

UnicodeString CorrectionByRadialFixedMassT::GetUserValueCaption() const {
    return BalancerTr("Tatsächlich verschoben");
}

// Displacement keeps the proposal, and the reverse text takes UserDisplacement when it is next
// built.
void CorrectionByRadialFixedMassT::SetUserValue(double value) {
    UserChangedMag = IsRelativeChange(value, Displacement, 0.001);
    UserDisplacement = value;
    CorrectionUnbalance = value * FixedMass;
    CorrectionMass = CorrectionUnbalance / Radius;
}

void CorrectionByRadialFixedMassT::WriteSettings(TStringList* lines) {
    if (!lines)
        return;
    CorrectionT::WriteSettings(lines);
    Put(lines, "LimitDisplacement", LimitDisplacement);
    Put(lines, "MaxDisp", MaxDisp);
    Put(lines, "FixedMass", FixedMass);
    Put(lines, "Displacement", Displacement);
    Put(lines, "UserDisplacement", UserDisplacement);
}

// Displacement and UserDisplacement are both stored, so a loaded correction still shows the
// proposed shift and undoes the real one. With a null config the fields stay as they are and the
// texts are rebuilt from them.
void CorrectionByRadialFixedMassT::ReadSettings(ConfigIOT* config) {
    if (config) {
        ReadBaseSettings(config);
        Get(config, "LimitDisplacement", LimitDisplacement);
        Get(config, "MaxDisp", MaxDisp);
        Get(config, "FixedMass", FixedMass);
        Get(config, "Displacement", Displacement);
        Get(config, "UserDisplacement", UserDisplacement);
    }
    BuildActions();
    BuildReverseActions();
}
