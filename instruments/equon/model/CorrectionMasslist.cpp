/*
 * Turns a required unbalance into a list of pieces from a stock of mass kinds, taken greedily
 * within a limited mounting length. SetParameters orders the stock and works out what fits at
 * most. Calculate then walks the same order to choose pieces for Unbalance and ends in the base
 * step, which has both texts built from the chosen list. Radius has to be set before
 * SetParameters, and SetParameters or ReadSettings has to supply the stock before Calculate.
 */
#include "CorrectionMasslist.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "CorrectionSettings.h"
#include "Formathelper.h"
#include "ParamText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How many whole pieces fit into q; a quotient a rounding error below a
// whole number still counts that number.
unsigned int WholeCount(double q) {
    // 0.3 / 0.1 gives 2.9999999999999996 in doubles; the factor lifts it over 3 before the floor.
    const double n = std::floor(q * (1.0 + 1e-9));
    // Written as a negation so that a quotient that is no number also counts as 0, like a negative
    // one.
    if (!(n > 0.0))
        return 0;
    // Converting a double beyond the range of unsigned int is undefined, so a huge or infinite
    // quotient is capped first.
    constexpr double most = std::numeric_limits<unsigned int>::max();
    return n >= most ? std::numeric_limits<unsigned int>::max() : static_cast<unsigned int>(n);
}

// Pieces without a positive, finite mass and length cannot be counted.
bool Countable(const MassDataT& m) {
    return std::isfinite(m.Mass) && std::isfinite(m.Length) && m.Mass > 0.0 && m.Length > 0.0;
}

// The Count of a stock entry plays no part in the choice; the copy gets the number worked out in
// the walk.
MassDataT WithCount(const MassDataT& m, unsigned int count) {
    MassDataT copy = m;
    copy.Count = count;
    return copy;
}

UnicodeString CountLine(unsigned int count, const UnicodeString& name) {
    return IntToStr(static_cast<long long>(count)) + "x " + name;
}

} // namespace

void CorrectionByMasslistT::SetParameters(double mountingMass, double maxLength,
                                          const MassListT& masses) {
    MountingMass = mountingMass;
    MaxLength = maxLength;
    // A caller may pass AvailableList() itself, for instance to refill the maximum after a change
    // of Radius.
    if (&masses != &available_)
        available_ = masses;
    // Entries that cannot be counted go last, so that a damaged entry never
    // gives the sort a quotient that is no number.
    const auto ratio = [](const MassDataT& m) {
        return Countable(m) ? m.Mass / m.Length : -std::numeric_limits<double>::infinity();
    };
    // 5 g on 2 mm (2.5 kg/m) comes before 20 g on 10 mm (2 kg/m).
    std::stable_sort(available_.begin(), available_.end(),
                     [&](const MassDataT& a, const MassDataT& b) { return ratio(a) > ratio(b); });
    FillMaximum();
}

void CorrectionByMasslistT::FillMaximum() {
    maximum_.clear();
    double length = MaxLength;
    double sum = 0.0;
    for (const MassDataT& m : available_) {
        // WholeCount may round up, which can leave the length a hair below zero; that ends the
        // walk just as zero does.
        if (!(length > 0.0))
            break;
        if (!Countable(m))
            continue;
        const unsigned int a = WholeCount(length / m.Length);
        length -= a * m.Length;
        sum += a * m.Mass;
        if (a != 0)
            maximum_.push_back(WithCount(m, a));
    }
    MaxUnbalance = (MountingMass + sum) * Radius;
}

std::unique_ptr<CorrectionT> CorrectionByMasslistT::Clone() const {
    auto copy = std::make_unique<CorrectionByMasslistT>();
    CopyBaseTo(*copy);
    // Comes after the base fields because the maximum is worked out with the copy's own Radius.
    // The chosen pieces and masses are not taken over, so the copy needs its own Calculate.
    copy->SetParameters(MountingMass, MaxLength, available_);
    return copy;
}

void CorrectionByMasslistT::Calculate() {
    // Within 0.1 % of the maximum the full list is taken as it is, so rounding cannot drop a piece
    // at the limit. With both values 0 the quotient is no number, the test fails and the walk
    // below runs.
    if (std::fabs(Unbalance - MaxUnbalance) / MaxUnbalance < 0.001) {
        chosen_ = maximum_;
    } else {
        chosen_.clear();
        double length = MaxLength;
        // Negative when the mounting element alone is already too heavy; no piece is chosen then.
        double rest = Unbalance / Radius - MountingMass;
        for (const MassDataT& m : available_) {
            if (!(length > 0.0))
                break;
            if (!Countable(m))
                continue;
            // The scarcer of room and missing mass decides. For 48 g in 110 mm, pieces of 10 g and
            // 20 mm allow 5 by length but 4 by mass, so 4 are taken, leaving 8 g and 30 mm.
            const unsigned int n =
                std::min(WholeCount(length / m.Length), WholeCount(rest / m.Mass));
            length -= n * m.Length;
            rest -= n * m.Mass;
            if (n > 0)
                chosen_.push_back(WithCount(m, n));
        }
        // One more of the lightest piece when it brings the mass closer and
        // still leaves room. The lightest is searched for, not sorted to the
        // end: the walk order must stay by mass per length, or the next
        // calculation of the same unbalance would choose differently.
        const MassDataT* lightest = nullptr;
        for (const MassDataT& m : available_)
            if (Countable(m) && (!lightest || m.Mass <= lightest->Mass))
                lightest = &m;
        // Continuing that example, one piece of 5 g and 12 mm leaves 3 g and 18 mm. As |3 - 5| = 2
        // is less than 3 and 6 mm stay free, another is added: 50 g instead of 45 g. It becomes an
        // entry of its own, even if its kind is already listed.
        if (lightest && std::fabs(rest - lightest->Mass) < rest && length - lightest->Length > 0.0)
            chosen_.push_back(WithCount(*lightest, 1));
    }
    Mass = MountingMass;
    for (const MassDataT& m : chosen_)
        Mass += m.Count * m.Mass;
    UserMass = Mass;
    CorrectionMass = Mass;
    CorrectionUnbalance = Mass * Radius;
    // Has to come last, since the texts it rebuilds read chosen_, Mass and UserMass.
    CorrectionT::Calculate();
}

void CorrectionByMasslistT::AddPieceLines(TStringList& lines) const {
    for (const MassDataT& m : chosen_)
        lines.Add(CountLine(m.Count, m.Name));
    if (MountingMass > 0.0)
        lines.Add("1x " + BalancerTr("Befestigungselement") + " (" + Amp(0, MountingMass) + " " +
                  Unit(0) + ")");
}

void CorrectionByMasslistT::BuildActions() {
    actions_.Clear();
    actions_.Add(MassActionText(true));
    actions_.Add("");
    AddPieceLines(actions_);
}

void CorrectionByMasslistT::BuildReverseActions() {
    reverseActions_.Clear();
    reverseActions_.Add(MassActionText(false));
    reverseActions_.Add("");
    // The pieces are listed only while the attached mass is the proposed one; for a different mass
    // their make-up is unknown and just the total is shown. A Mass of 0 also takes the second way,
    // as the comparison is strict.
    if (std::fabs(Mass - UserMass) < Mass * 1e-12)
        AddPieceLines(reverseActions_);
    else
        reverseActions_.Add(Amp(0, UserMass) + " " + Unit(0));
}

UnicodeString CorrectionByMasslistT::GetUserValueCaption() const {
    return BalancerTr("Tatsächlich angesetzt");
}

// Mass and the chosen list keep the proposal, which BuildReverseActions needs for its comparison
// with UserMass.
void CorrectionByMasslistT::SetUserValue(double value) {
    UserChangedMag = IsRelativeChange(value, Mass, 0.001);
    UserMass = value;
    CorrectionMass = value;
    CorrectionUnbalance = value * Radius;
}

void CorrectionByMasslistT::WriteSettings(TStringList* lines) {
    if (!lines)
        return;
    CorrectionT::WriteSettings(lines);
    lines->Add("MountingMass=" + ValueToString(MountingMass));
    lines->Add("MaxLength=" + ValueToString(MaxLength));
    lines->Add("MaxUnbalance=" + ValueToString(MaxUnbalance));
    lines->Add("Mass=" + ValueToString(Mass));
    lines->Add("UserMass=" + ValueToString(UserMass));
    WriteMassList(lines, "Masslist_", available_);
    WriteMassList(lines, "MaxUnbalanceMasslist_", maximum_);
    WriteMassList(lines, "CorrectionMasslist_", chosen_);
}

void CorrectionByMasslistT::ReadSettings(ConfigIOT* config) {
    if (config) {
        // Only the base fields are read here; the texts have to wait until the lists below are
        // filled.
        ReadBaseSettings(config);
        MountingMass = config->Read("MountingMass", MountingMass);
        MaxLength = config->Read("MaxLength", MaxLength);
        MaxUnbalance = config->Read("MaxUnbalance", MaxUnbalance);
        Mass = config->Read("Mass", Mass);
        UserMass = config->Read("UserMass", UserMass);
        // ReadMassList appends, so old entries would otherwise stay in front of the stored ones.
        // The maximum comes from the file too and is not worked out again.
        available_.clear();
        maximum_.clear();
        chosen_.clear();
        ReadMassList(config, "Masslist_", available_);
        ReadMassList(config, "MaxUnbalanceMasslist_", maximum_);
        ReadMassList(config, "CorrectionMasslist_", chosen_);
    }
    BuildActions();
    BuildReverseActions();
}
