/*
 * Computes vibration exposures bottom up through a tree of rows, each row owning the node that
 * knows how to combine the rows below it. Results enter through AddMeasurement, which builds the
 * missing levels from day to measurement, and Assign copies the figures of the stored result.
 * Recompute then starts Calculate at each day; a node has its children calculated first, folds
 * their values and durations, writes its row texts and asks for a repaint. A new node gets its
 * name from Clear, so Clear has to run before the node is filled.
 */
#include "EvalNodes.h"

#include "MultiText.h"
#include "Timehelper.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>

namespace {

// A stored duration as whole seconds; a damaged value counts as none.
int WholeSeconds(double seconds) {
    // Fractions are cut off, so 12.9 becomes 12. The cap below comes before the cast because
    // converting a double beyond the int range is undefined.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return seconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(seconds);
}

// Sums of durations run in 64 bits and are cut to the int range only here, when they are stored in
// a node.
int ClampedSeconds(long long seconds) {
    return static_cast<int>(std::clamp<long long>(seconds, 0, INT_MAX));
}

const ResultT* ResultOf(const EvalRowT* valuesRow) {
    return valuesRow ? valuesRow->result : nullptr;
}

// Bit n stands for axis n: 1 is X, 2 is Y, 4 is Z, and 7 a full three-axis result. A result
// without a mode counts as having no axes.
int AxisMaskOf(const ResultT& result) {
    return result.mode ? result.mode->axisMask : 0;
}

UnicodeString AxisName(int axis) {
    switch (axis) {
    case 0:
        return MultiTr("X-Wert");
    case 1:
        return MultiTr("Y-Wert");
    case 2:
        return MultiTr("Z-Wert");
    default:
        return UnicodeString();
    }
}

// Running sum over the children: once a child is invalid the sum stays
// marked invalid (-1) and nothing more is added.
struct EvalSumT {
    double sum = 0;
    long long seconds = 0;
    // The mark can't be mistaken for a sum, because the callers add only squares, which are never
    // negative.
    void AddInvalid() { sum = -1; }
    bool Valid() const { return sum >= 0; }
    // Turns the mark into 0, so that one test for a value above 0 rejects both an invalid and an
    // empty sum.
    double Final() const { return sum < 0 ? 0 : sum; }
};

// The total kind of two groups of measurements together.
int EvalJoinKinds(int kind, int other) {
    // No kind is neutral and mixed is absorbing: joining -1, 0, 0 gives 0, while 0, 1 gives mixed,
    // and mixed stays mixed whatever follows.
    if (other == EvalNoTotalKind || kind == other)
        return kind;
    if (kind == EvalNoTotalKind)
        return other;
    return EvalMixedTotalKinds;
}

// A per-axis node shows its largest axis value; the first of equal ones
// decides.
void EvalTakeLargestAxis(EvalNodeT& node) {
    node.value = 0;
    node.decidingAxis = -1;
    // With axis values 0.3, 0.5 and 0.5 the Y axis decides, since only a strictly larger value
    // replaces it. Axes outside the mask are passed over, and if no value is above 0 the node ends
    // with value 0 and no deciding axis.
    for (int axis = 0; axis < 3; ++axis)
        if ((node.axisMask & (1 << axis)) && node.axisValues[axis] > node.value) {
            node.value = node.axisValues[axis];
            node.decidingAxis = axis;
        }
}

void EvalClearAxes(EvalNodeT& node) {
    node.totalKind = EvalNoTotalKind;
    std::fill(std::begin(node.axisValues), std::end(node.axisValues), 0.0);
    node.axisMask = 0;
    node.decidingAxis = -1;
}

} // namespace

// The order matters because a node refers to its row and tree; the rows below must be gone before
// this row's own node is.
EvalRowT::~EvalRowT() {
    children.clear();
    node.reset();
}

EvalRowT* EvalRowT::AddChild() {
    children.push_back(std::make_unique<EvalRowT>());
    // The parent pointer stays good when the list grows, since the rows are held by pointer and do
    // not move.
    children.back()->parent = this;
    return children.back().get();
}

void EvalRowT::DeleteChild(EvalRowT* child) {
    const auto it = std::find_if(children.begin(), children.end(),
                                 [child](const auto& row) { return row.get() == child; });
    // A row that is not a direct child is left alone; the search does not go deeper.
    if (it == children.end())
        return;
    // Out of the list before it goes, so that nothing reaches a half-deleted row.
    std::unique_ptr<EvalRowT> gone = std::move(*it);
    children.erase(it);
}

void EvalRowT::DeleteChildren() {
    // The list is already empty while the rows are destroyed at the end of the scope, so code
    // reached from their destructors sees no dying children.
    std::vector<std::unique_ptr<EvalRowT>> gone;
    gone.swap(children);
}

UnicodeString EvalNodeText(const EvalNodeT& node, const TFormatSettings& fs) {
    // Tested before the value, because a node of mixed kinds has value 0 and would otherwise show
    // an empty text.
    if (node.totalKind == EvalMixedTotalKinds)
        return MultiTr("kein Wert: Messungen mit verschieden gebildetem Gesamtwert gemischt");
    // The negated comparison also leaves the text empty for NaN.
    if (!(node.value > 0))
        return UnicodeString();
    UnicodeString text = node.valuePrefix + FormatValueCapped(node.value, fs) + node.unit;
    if (node.decidingAxis >= 0 && node.decidingAxis < 3)
        text += " (" + EvalAxisWord(node.decidingAxis) + ")";
    return text;
}

UnicodeString EvalAxisWord(int axis) {
    switch (axis) {
    case 0:
        return MultiTr("X-Achse");
    case 1:
        return MultiTr("Y-Achse");
    case 2:
        return MultiTr("Z-Achse");
    default:
        return UnicodeString();
    }
}

UnicodeString EvalNodeDurationText(const EvalNodeT& node) {
    return node.duration > 0 ? SecondsToTimeString(node.duration) : UnicodeString();
}

// ---------------------------------------------------------------------------

EvalNodeT::EvalNodeT(EvalTreeT& owner, EvalRowT& row) : tree(owner), treeNode(row) {}

void EvalNodeT::WriteRow() {
    // The order of the columns is fixed here. Changing a field of the node does not show until
    // this runs again.
    treeNode.texts[0] = name;
    treeNode.texts[1] = description;
    treeNode.texts[2] = EvalNodeDurationText(*this);
    treeNode.texts[3] = EvalNodeText(*this);
}

void EvalNodeT::ClearValues() {
    description = UnicodeString();
    duration = 0;
    value = 0;
    EvalClearAxes(*this);
    // Clear is virtual, so each child also resets its own name, source and flags, and the clearing
    // runs down the whole subtree.
    for (const auto& child : treeNode.children)
        if (child->node)
            child->node->Clear();
}

void EvalNodeT::Clear() {
    ClearValues();
}

void EvalNodeT::CalculateChildren() {
    for (const auto& child : treeNode.children)
        if (child->node)
            child->node->Calculate();
}

// ---------------------------------------------------------------------------

EvalValueT::~EvalValueT() {
    // Gives the result's row back when the node is deleted, so the stored rows have to outlive the
    // evaluation rows.
    if (source)
        source->visible = true;
}

void EvalValueT::AddMeasurement(EvalRowT* valuesRow) {
    Assign(valuesRow);
}

bool EvalValueT::IsSourceNode(const EvalRowT* valuesRow) const {
    // The null test matters: a node without a source would otherwise match a null row.
    return valuesRow && valuesRow == source;
}

bool EvalValueT::CanAccept(const EvalRowT* valuesRow) const {
    return ResultOf(valuesRow) != nullptr;
}

void EvalValueT::ReleaseSource() {
    if (source)
        source->visible = true;
    source = nullptr;
}

void EvalValueT::Clear() {
    ReleaseSource();
    ClearValues();
    WriteRow();
}

// Expects a row with a result; the callers test that. The row held before is made visible first,
// otherwise replacing a result would leave the old one unavailable.
void EvalValueT::AssignValue(EvalRowT* valuesRow) {
    const ResultT& result = *valuesRow->result;
    if (source)
        source->visible = true;
    source = valuesRow;
    value = result.total;
    duration = WholeSeconds(result.duration);
    description = result.GetRemarkLine();
    // Kept with the node because EvalSegment2631T compares its total time with this figure.
    minDuration = result.mode ? result.mode->duration : 0;
    WriteRow();
    tree.Refresh();
}

void EvalValueT::Assign(EvalRowT* valuesRow) {
    if (ResultOf(valuesRow))
        AssignValue(valuesRow);
}

// ---------------------------------------------------------------------------

EvalUniAxialT::EvalUniAxialT(EvalTreeT& owner, EvalRowT& row, int axisIndex)
    : EvalValueT(owner, row), axis(axisIndex) {
    valuePrefix = "ahw = ";
}

void EvalUniAxialT::Clear() {
    EvalValueT::Clear();
    // Also makes the axis available again: CanAccept refuses while bound is set.
    bound = false;
    relative = false;
    name = AxisName(axis);
    WriteRow();
}

void EvalUniAxialT::Assign(EvalRowT* valuesRow) {
    const ResultT* result = ResultOf(valuesRow);
    if (!result)
        return;
    // A bound axis belongs to a measurement that holds the result itself. It takes only its own
    // component and no source, so the result's row has one holder. An unbound axis holds the
    // result and takes its total.
    if (bound)
        value = axis >= 0 && axis < 3 ? result->value[axis] : 0;
    else
        AssignValue(valuesRow);
    relative = false;
    WriteRow();
    tree.Refresh();
}

bool EvalUniAxialT::CanAccept(const EvalRowT* valuesRow) const {
    const ResultT* result = ResultOf(valuesRow);
    if (bound || !result)
        return false;
    const int mask = AxisMaskOf(*result);
    // Only a result measured on exactly this one axis fits: mask 2 goes to the Y row, and mask 3
    // to none.
    return (mask == 1 && axis == 0) || (mask == 2 && axis == 1) || (mask == 4 && axis == 2);
}

void EvalUniAxialT::SetRelativeWeight(double weight) {
    // From here on EvalTriAxialT::Calculate uses the weight in place of a measured value. A weight
    // of 0.5 is shown as "50%" in the description once the row is written.
    relative = true;
    relativeWeight = weight;
    description = FloatToStrF(weight * 100, ffFixed, 3, 0) + "%";
}

void EvalAxis2631T::Clear() {
    EvalUniAxialT::Clear();
    // Replaces the prefix set by the base constructor, giving "awx = " for axis 0. It is done here
    // because the constructors are inherited unchanged.
    static const char* const letters[3] = {"x", "y", "z"};
    valuePrefix =
        axis >= 0 && axis < 3 ? "aw" + UnicodeString(letters[axis]) + " = " : UnicodeString();
    WriteRow();
}

// ---------------------------------------------------------------------------

EvalTriAxialT::EvalTriAxialT(EvalTreeT& owner, EvalRowT& row) : EvalValueT(owner, row) {
    valuePrefix = "ahv = ";
    // The three axis rows exist from the start, so that single-axis results can be assigned to
    // them one by one.
    for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
        NewEvalNode<EvalUniAxialT>(owner, *row.AddChild(), axisIndex);
}

void EvalTriAxialT::Clear() {
    ReleaseSource();
    ClearValues();
    name = MultiTr("Gesamtwert");
    WriteRow();
}

void EvalTriAxialT::Calculate() {
    // With a three-axis result assigned, the total comes from that result and must not be
    // recomputed from the axis rows.
    if (source)
        return;
    CalculateChildren();
    EvalSumT sum;
    int shortest = 0;
    double weights = 1;
    for (const auto& child : treeNode.children) {
        const EvalNodeT* node = child->node.get();
        if (!node)
            continue;
        const auto* axisNode = dynamic_cast<const EvalUniAxialT*>(node);
        if (axisNode && axisNode->relative) {
            const double weight = node->GetRelativeWeight();
            // A relative axis counts as a share of the measured ones. With one axis at 3.0 and two
            // weights of 0.5, the factor is 1 + 0.25 + 0.25 = 1.5 and the value sqrt(9 * 1.5) =
            // 3.67.
            weights += weight * weight;
            continue;
        }
        // One axis with neither value nor weight makes the whole total invalid, as a sum over
        // fewer axes would look too small.
        if (!sum.Valid() || node->value == 0) {
            sum.AddInvalid();
            continue;
        }
        // 0 stands for "none yet". The shortest measured axis decides, so 300 s and 120 s give 120
        // s.
        if (shortest == 0 || shortest > node->duration)
            shortest = node->duration;
        sum.sum += node->value * node->value;
    }
    const double s = sum.Final();
    if (s > 0) {
        value = std::sqrt(s * weights);
        duration = shortest;
    } else {
        value = 0;
        duration = 0;
    }
    WriteRow();
    tree.Refresh();
}

void EvalTriAxialT::Assign(EvalRowT* valuesRow) {
    const ResultT* result = ResultOf(valuesRow);
    if (!result)
        return;
    if (AxisMaskOf(*result) == 7) {
        // Clear has to come first, since it resets the bound flags and the source that the next
        // steps set.
        Clear();
        AssignValue(valuesRow);
        for (const auto& child : treeNode.children)
            if (auto* axisNode = dynamic_cast<EvalUniAxialT*>(child->node.get())) {
                // Set before Assign; otherwise the axis would take the result as its own source
                // and show the total instead of its component.
                axisNode->bound = true;
                axisNode->Assign(valuesRow);
            }
    } else {
        // Leaving a three-axis result frees the bound axes, which would otherwise refuse.
        // Single-axis results already assigned to other axes stay, so a measurement can be put
        // together in up to three steps.
        if (source)
            Clear();
        for (const auto& child : treeNode.children)
            if (auto* valueNode = dynamic_cast<EvalValueT*>(child->node.get()))
                if (valueNode->CanAccept(valuesRow))
                    valueNode->Assign(valuesRow);
    }
    WriteRow();
    tree.Refresh();
}

EvalMeasurement2631T::EvalMeasurement2631T(EvalTreeT& owner, EvalRowT& row)
    : EvalTriAxialT(owner, row) {
    valuePrefix = "aw = ";
}

void EvalMeasurement2631T::Assign(EvalRowT* valuesRow) {
    const ResultT* result = ResultOf(valuesRow);
    if (!result)
        return;
    Clear();
    AssignValue(valuesRow);
    // The rows are rebuilt for the axes this result has; the three made by the base constructor,
    // or those of an earlier result, go.
    treeNode.DeleteChildren();
    const int mask = AxisMaskOf(*result);
    for (int axisIndex = 0; axisIndex < 3; ++axisIndex) {
        if (!(mask & (1 << axisIndex)))
            continue;
        auto* axisNode = NewEvalNode<EvalAxis2631T>(tree, *treeNode.AddChild(), axisIndex);
        // Clear sets name and prefix but also resets bound, so bound is set after it.
        axisNode->Clear();
        axisNode->bound = true;
        axisNode->Assign(valuesRow);
        axisValues[axisIndex] = axisNode->value;
    }
    // An axis without a row has no value, whatever number the result holds.
    axisMask = mask & 7;
    totalKind = result->mode ? result->mode->totalKind : EvalNoTotalKind;
    WriteRow();
    tree.Refresh();
}

// ---------------------------------------------------------------------------

EvalMaxT::EvalMaxT(EvalTreeT& owner, EvalRowT& row) : EvalNodeT(owner, row) {
    valuePrefix = "Ai(8) = ";
}

bool EvalMaxT::CanAccept(const EvalRowT* valuesRow) const {
    return ResultOf(valuesRow) != nullptr;
}

void EvalMaxT::AddMeasurement(EvalRowT* valuesRow) {
    if (!ResultOf(valuesRow))
        return;
    // The handle in turn creates the measurement below it, so one result dropped on an activity
    // adds two levels.
    auto* handle = NewEvalNode<EvalTimeWeightedSumT>(tree, *treeNode.AddChild());
    handle->Clear();
    handle->AddMeasurement(valuesRow);
}

void EvalMaxT::Clear() {
    // Deleting the children first hands their results' rows back and leaves ClearValues only this
    // node's own fields to empty.
    treeNode.DeleteChildren();
    ClearValues();
    name = MultiTr("Taetigkeit");
    WriteRow();
}

void EvalMaxT::Calculate() {
    CalculateChildren();
    shortDuration = false;
    double largest = 0;
    int largestDuration = 0;
    for (const auto& child : treeNode.children) {
        const EvalNodeT* node = child->node.get();
        // A handle without a value is passed over here and does not invalidate the activity,
        // unlike in the summing nodes.
        if (node && node->value > largest) {
            largest = node->value;
            largestDuration = node->duration;
            shortDuration = node->shortDuration;
        }
    }
    if (largest > 0) {
        // A duration already set is kept; only a zero one is filled from the deciding handle.
        if (duration == 0)
            duration = largestDuration;
        // Scales to the 8 h reference: a largest handle of 5.0 over 7200 s gives 5.0 * sqrt(7200 /
        // 28800) = 2.5.
        value = largest * std::sqrt(duration / EvalReferenceSeconds);
    } else {
        value = 0;
        shortDuration = false;
    }
    WriteRow();
    tree.Refresh();
}

// ---------------------------------------------------------------------------

EvalVectorSumT::EvalVectorSumT(EvalTreeT& owner, EvalRowT& row) : EvalNodeT(owner, row) {
    valuePrefix = "ahv = ";
}

bool EvalVectorSumT::CanAccept(const EvalRowT* valuesRow) const {
    return ResultOf(valuesRow) != nullptr;
}

void EvalVectorSumT::AddMeasurement(EvalRowT* valuesRow) {
    if (!ResultOf(valuesRow))
        return;
    auto* measurement = NewEvalNode<EvalTriAxialT>(tree, *treeNode.AddChild());
    measurement->Clear();
    measurement->Assign(valuesRow);
}

void EvalVectorSumT::Clear() {
    treeNode.DeleteChildren();
    ClearValues();
    name = MultiTr("Handgriff");
    WriteRow();
}

void EvalVectorSumT::Calculate() {
    CalculateChildren();
    EvalSumT sum;
    for (const auto& child : treeNode.children) {
        const EvalNodeT* node = child->node.get();
        if (!node)
            continue;
        // The time is counted even for a child without a value, while such a child makes the value
        // 0.
        sum.seconds += node->duration;
        if (!sum.Valid() || node->value == 0)
            sum.AddInvalid();
        else
            sum.sum += node->value * node->value;
    }
    // Children of 3.0 and 4.0 give 5.0.
    value = std::sqrt(sum.Final());
    if (duration == 0)
        duration = ClampedSeconds(sum.seconds);
    WriteRow();
    tree.Refresh();
}

void EvalTimeWeightedSumT::Calculate() {
    CalculateChildren();
    shortDuration = false;
    EvalSumT sum;
    for (const auto& child : treeNode.children) {
        const EvalNodeT* node = child->node.get();
        if (!node)
            continue;
        shortDuration = shortDuration || node->shortDuration;
        // A measurement lacking a value or a duration invalidates the mean, so the handle shows
        // nothing until each of its rows is complete.
        if (!sum.Valid() || node->value <= 0 || node->duration <= 0) {
            sum.AddInvalid();
            continue;
        }
        sum.sum += node->value * node->value * node->duration;
        sum.seconds += node->duration;
    }
    if (sum.Final() > 0) {
        // 2.0 over 100 s and 4.0 over 300 s give sqrt((400 + 4800) / 400) = 3.61. The divisor
        // can't be 0, since each term in a positive sum brought at least one second.
        value = std::sqrt(sum.sum / static_cast<double>(sum.seconds));
        shortDuration = sum.seconds < 60;
        duration = ClampedSeconds(sum.seconds);
    } else {
        duration = 0;
        value = 0;
        shortDuration = false;
    }
    WriteRow();
    tree.Refresh();
}

// ---------------------------------------------------------------------------

EvalSegment2631T::EvalSegment2631T(EvalTreeT& owner, EvalRowT& row)
    : EvalTimeWeightedSumT(owner, row) {
    valuePrefix = "awe = ";
}

void EvalSegment2631T::AddMeasurement(EvalRowT* valuesRow) {
    if (!ResultOf(valuesRow))
        return;
    auto* measurement = NewEvalNode<EvalMeasurement2631T>(tree, *treeNode.AddChild());
    measurement->Clear();
    measurement->Assign(valuesRow);
}

void EvalSegment2631T::Clear() {
    treeNode.DeleteChildren();
    ClearValues();
    name = MultiTr("Taetigkeit");
    WriteRow();
}

void EvalSegment2631T::Calculate() {
    // The first measurement's minimum duration applies to the whole activity; it is 0, and so
    // never undercut, when there is no child.
    const int recommended = treeNode.children.empty() || !treeNode.ChildNode(0)
                                ? 0
                                : treeNode.ChildNode(0)->minDuration;
    shortDuration = false;
    EvalSumT sum;
    int kind = EvalNoTotalKind;
    int mask = 0;
    double axisSums[3] = {0, 0, 0};
    for (const auto& child : treeNode.children) {
        EvalNodeT* node = child->node.get();
        if (!node)
            continue;
        // Calculated within the loop, and needed before the child's fields are read below.
        node->Calculate();
        // A remark edited since the assignment shows in the row.
        if (const EvalRowT* sourceRow = node->GetSourceNode(); sourceRow && sourceRow->result) {
            node->description = sourceRow->result->GetRemarkLine();
            // A measurement that holds a result returns early from Calculate without writing its
            // row, so the new remark has to be written here.
            node->WriteRow();
        }
        shortDuration = shortDuration || node->shortDuration;
        kind = EvalJoinKinds(kind, node->totalKind);
        mask |= node->axisMask;
        if (!sum.Valid() || node->value <= 0 || node->duration <= 0) {
            sum.AddInvalid();
            continue;
        }
        sum.sum += node->value * node->value * node->duration;
        sum.seconds += node->duration;
        for (int axis = 0; axis < 3; ++axis)
            axisSums[axis] += node->axisValues[axis] * node->axisValues[axis] * node->duration;
    }
    // Only the node's own axis fields are emptied; the new kind and mask were gathered in locals
    // and are put in afterwards. They are set even when no value results, as the text for mixed
    // kinds depends on them.
    EvalClearAxes(*this);
    totalKind = kind;
    axisMask = mask;
    if (sum.Final() > 0 && kind != EvalMixedTotalKinds) {
        const double seconds = static_cast<double>(sum.seconds);
        shortDuration = sum.seconds < recommended;
        // A duration already set stays and stands for the daily time of the activity, while the
        // measured time serves as the divisor of the mean.
        if (duration == 0)
            duration = ClampedSeconds(sum.seconds);
        const double scale = std::sqrt(duration / EvalReferenceSeconds);
        // Two measurements of 600 s at 0.6 and 0.8 have the mean sqrt(0.5) = 0.707. With a
        // duration of 7200 s the scale is 0.5 and the value 0.354.
        value = std::sqrt(sum.sum / seconds) * scale;
        if (IsPerAxis()) {
            for (int axis = 0; axis < 3; ++axis)
                axisValues[axis] = std::sqrt(axisSums[axis] / seconds) * scale;
            // Replaces the value just formed from the totals, because the largest axis may differ
            // from one measurement to the next.
            EvalTakeLargestAxis(*this);
        }
    } else {
        value = 0;
        shortDuration = false;
    }
    WriteRow();
    tree.Refresh();
}

// ---------------------------------------------------------------------------

void EvalAEightT::AddMeasurement(EvalRowT* valuesRow) {
    if (!ResultOf(valuesRow))
        return;
    auto* activity = NewEvalNode<EvalMaxT>(tree, *treeNode.AddChild());
    activity->Clear();
    activity->AddMeasurement(valuesRow);
}

void EvalAEightT::Clear() {
    // The base Clear sets the name of a handle, so the day's name and prefix must follow it.
    // EvalDay2631T inherits both.
    EvalVectorSumT::Clear();
    name = MultiTr("Tagesbelastung");
    valuePrefix = "A(8) = ";
    WriteRow();
}

void EvalAEightT::Calculate() {
    CalculateChildren();
    shortDuration = false;
    EvalSumT sum;
    for (const auto& child : treeNode.children) {
        const EvalNodeT* node = child->node.get();
        if (!node)
            continue;
        shortDuration = shortDuration || node->shortDuration;
        if (!sum.Valid() || node->value <= 0 || node->duration <= 0) {
            sum.AddInvalid();
            continue;
        }
        // No weighting by time here: the activities' values are already scaled to 8 h. Activities
        // of 3.0 and 4.0 give a day of 5.0.
        sum.sum += node->value * node->value;
        sum.seconds += node->duration;
    }
    if (sum.Final() > 0) {
        duration = ClampedSeconds(sum.seconds);
        value = std::sqrt(sum.sum);
    } else {
        duration = 0;
        value = 0;
        shortDuration = false;
    }
    WriteRow();
    tree.Refresh();
}

void EvalDay2631T::Calculate() {
    CalculateChildren();
    shortDuration = false;
    EvalSumT sum;
    int kind = EvalNoTotalKind;
    int mask = 0;
    double axisSums[3] = {0, 0, 0};
    for (const auto& child : treeNode.children) {
        const EvalNodeT* node = child->node.get();
        if (!node)
            continue;
        shortDuration = shortDuration || node->shortDuration;
        kind = EvalJoinKinds(kind, node->totalKind);
        mask |= node->axisMask;
        if (!sum.Valid() || node->value <= 0 || node->duration <= 0) {
            sum.AddInvalid();
            continue;
        }
        sum.sum += node->value * node->value;
        sum.seconds += node->duration;
        for (int axis = 0; axis < 3; ++axis)
            axisSums[axis] += node->axisValues[axis] * node->axisValues[axis];
    }
    EvalClearAxes(*this);
    totalKind = kind;
    axisMask = mask;
    if (sum.Final() > 0 && kind != EvalMixedTotalKinds) {
        duration = ClampedSeconds(sum.seconds);
        value = std::sqrt(sum.sum);
        if (IsPerAxis()) {
            for (int axis = 0; axis < 3; ++axis)
                axisValues[axis] = std::sqrt(axisSums[axis]);
            EvalTakeLargestAxis(*this);
        }
    } else {
        // Unlike an activity's, the day's duration is always derived from the activities, so it is
        // emptied together with the value.
        duration = 0;
        value = 0;
        shortDuration = false;
    }
    WriteRow();
    tree.Refresh();
}

void EvalDay2631T::AddMeasurement(EvalRowT* valuesRow) {
    if (!ResultOf(valuesRow))
        return;
    auto* activity = NewEvalNode<EvalSegment2631T>(tree, *treeNode.AddChild());
    activity->Clear();
    activity->AddMeasurement(valuesRow);
}

// ---------------------------------------------------------------------------

void EvalTreeT::SetInstrumentType(int type) {
    // Must be set before the day is added, as it selects the day's class. Days already in the list
    // keep theirs.
    instrumentType = type;
    AddDailyExposure();
}

EvalNodeT* EvalTreeT::AddDailyExposure() {
    EvalRowT* row = evalList.AddChild();
    // Types 140 and 141 get the hand-arm day, all others the whole-body one. The cast gives both
    // branches a common pointer type.
    EvalNodeT* day = instrumentType == 140 || instrumentType == 141
                         ? static_cast<EvalNodeT*>(NewEvalNode<EvalAEightT>(*this, *row))
                         : NewEvalNode<EvalDay2631T>(*this, *row);
    day->Clear();
    Recompute();
    return day;
}

void EvalTreeT::Recompute() {
    for (const auto& row : evalList.children)
        if (row->node)
            row->node->Calculate();
    // Repaints even when the list is empty and no node has asked for it.
    Refresh();
}

namespace {

EvalRowT* EvalFindSourceBelow(const EvalRowT& parent, const EvalRowT* valuesRow) {
    for (const auto& row : parent.children) {
        // The row itself is tested before those below it. Bound axis rows hold no source, so a
        // three-axis result is found at its measurement row.
        if (row->node && row->node->IsSourceNode(valuesRow))
            return row.get();
        if (EvalRowT* found = EvalFindSourceBelow(*row, valuesRow))
            return found;
    }
    return nullptr;
}

} // namespace

EvalRowT* EvalTreeT::FindNodeOfSource(const EvalRowT* valuesRow) const {
    return EvalFindSourceBelow(evalList, valuesRow);
}

bool EvalTreeT::AllDailyExposuresValid() const {
    // Needed because all_of is true for an empty list, and no exposure at all must not count as
    // valid.
    if (evalList.children.empty())
        return false;
    return std::all_of(evalList.children.begin(), evalList.children.end(),
                       [](const auto& row) { return row->node && row->node->value > 0; });
}
