// The daily-exposure evaluation: stored whole-body and hand-arm results are
// combined into activities and daily exposures A(8). Every row of the
// evaluation list is backed by a node whose class decides how the row's value
// and duration follow from its child rows or from the result assigned to it.
// The nodes work on plain rows; the window mirrors them into its tree lists.
#pragma once

#include "MultiResult.h"
#include "SysUtils.h"
#include "UnicodeString.h"

#include <functional>
#include <memory>
#include <vector>

class EvalNodeT;
class EvalTreeT;

// Reference duration of a daily exposure: 8 h.
constexpr double EvalReferenceSeconds = 28800;

// Total kind of a whole-body node: that of its measurements' modes (0 the
// largest axis, 1 the vector sum, 2 a ratio), or one of these.
constexpr int EvalNoTotalKind = -1;
constexpr int EvalMixedTotalKinds = -2;

// One row of the list of stored results or of the evaluation list.
struct EvalRowT {
    EvalRowT* parent = nullptr;
    std::vector<std::unique_ptr<EvalRowT>> children;
    // Evaluation rows: their node, owned; deleting the row deletes it.
    std::unique_ptr<EvalNodeT> node;
    // Rows of stored results: the result, not owned.
    const ResultT* result = nullptr;
    // Evaluation rows: name, description, duration and value.
    UnicodeString texts[4];
    // A stored result's row is hidden while a node holds it.
    bool visible = true;

    EvalRowT() = default;
    EvalRowT(const EvalRowT&) = delete;
    EvalRowT& operator=(const EvalRowT&) = delete;
    // Children go first, then the row's own node.
    ~EvalRowT();

    EvalRowT* AddChild();
    // Deletes a child row with its rows below and their nodes.
    void DeleteChild(EvalRowT* child);
    void DeleteChildren();
    int ChildCount() const { return static_cast<int>(children.size()); }
    EvalRowT* Child(int index) const { return children[static_cast<std::size_t>(index)].get(); }
    EvalNodeT* ChildNode(int index) const { return Child(index)->node.get(); }
};

class EvalNodeT {
public:
    EvalNodeT(EvalTreeT& owner, EvalRowT& row);
    virtual ~EvalNodeT() = default;
    EvalNodeT(const EvalNodeT&) = delete;
    EvalNodeT& operator=(const EvalNodeT&) = delete;

    virtual void Calculate() = 0;
    virtual void AddMeasurement(EvalRowT* valuesRow) = 0;
    virtual bool IsSourceNode(const EvalRowT* /*valuesRow*/) const { return false; }
    virtual EvalRowT* GetSourceNode() const { return nullptr; }
    virtual void Clear();
    virtual bool CanAccept(const EvalRowT* /*valuesRow*/) const { return false; }
    virtual bool IsDescriptionEditable() const { return false; }
    virtual bool IsDurationEditable() const { return false; }
    virtual bool IsBound() const { return false; }
    virtual bool IsRemovable() const { return true; }
    virtual bool IsRelativeWeightEditable() const { return false; }
    virtual void SetRelativeWeight(double /*weight*/) {}
    virtual double GetRelativeWeight() const { return 0; }
    virtual bool IsDailyExposure() const { return false; }

    // Writes name, description, duration and value into the row.
    void WriteRow();

    EvalTreeT& tree;
    EvalRowT& treeNode;
    bool shortDuration = false;
    double value = 0;
    int duration = 0;
    int minDuration = 0;
    UnicodeString name;
    UnicodeString description;
    UnicodeString valuePrefix = "a = ";
    UnicodeString unit = u" m/s\u00B2";
    // Whole-body nodes. Measurements whose total is the largest axis
    // (kind 0) are evaluated per axis: axisValues holds a measurement's axis
    // values, an activity's partial exposure and a day's A(8) of each axis;
    // the node's value is the largest, that of decidingAxis (-1: none).
    // axisMask: the axes measured below (bits 1 X, 2 Y, 4 Z).
    int totalKind = EvalNoTotalKind;
    double axisValues[3] = {0, 0, 0};
    int axisMask = 0;
    int decidingAxis = -1;
    bool IsPerAxis() const { return totalKind == 0; }

protected:
    // Empties description, duration and value and clears the child nodes.
    void ClearValues();
    void CalculateChildren();
};

// A node with one assigned result.
class EvalValueT : public EvalNodeT {
public:
    using EvalNodeT::EvalNodeT;
    // The result's row becomes visible again.
    ~EvalValueT() override;

    void Calculate() override {}
    void AddMeasurement(EvalRowT* valuesRow) override;
    bool IsSourceNode(const EvalRowT* valuesRow) const override;
    EvalRowT* GetSourceNode() const override { return source; }
    void Clear() override;
    bool CanAccept(const EvalRowT* valuesRow) const override;
    virtual void Assign(EvalRowT* valuesRow);

    EvalRowT* source = nullptr;

protected:
    void AssignValue(EvalRowT* valuesRow);
    void ReleaseSource();
};

// One axis of a hand-arm measurement.
class EvalUniAxialT : public EvalValueT {
public:
    EvalUniAxialT(EvalTreeT& owner, EvalRowT& row, int axisIndex);

    void Clear() override;
    void Assign(EvalRowT* valuesRow) override;
    bool CanAccept(const EvalRowT* valuesRow) const override;
    bool IsBound() const override { return bound; }
    bool IsRemovable() const override { return false; }
    bool IsRelativeWeightEditable() const override { return !source && !bound; }
    void SetRelativeWeight(double weight) override;
    double GetRelativeWeight() const override { return relativeWeight; }

    int axis = -1;
    bool bound = false;
    bool relative = false;
    double relativeWeight = 0;
};

// One axis of a whole-body measurement.
class EvalAxis2631T : public EvalUniAxialT {
public:
    using EvalUniAxialT::EvalUniAxialT;
    void Clear() override;
    bool IsRelativeWeightEditable() const override { return false; }
};

// One hand-arm measurement with its three axis rows.
class EvalTriAxialT : public EvalValueT {
public:
    EvalTriAxialT(EvalTreeT& owner, EvalRowT& row);

    void Calculate() override;
    void Clear() override;
    void Assign(EvalRowT* valuesRow) override;
};

// One whole-body measurement with one row per active axis.
class EvalMeasurement2631T : public EvalTriAxialT {
public:
    EvalMeasurement2631T(EvalTreeT& owner, EvalRowT& row);
    void Assign(EvalRowT* valuesRow) override;
};

// Hand-arm activity: the largest of its handles.
class EvalMaxT : public EvalNodeT {
public:
    EvalMaxT(EvalTreeT& owner, EvalRowT& row);

    void Calculate() override;
    void AddMeasurement(EvalRowT* valuesRow) override;
    void Clear() override;
    bool CanAccept(const EvalRowT* valuesRow) const override;
    bool IsDescriptionEditable() const override { return true; }
    bool IsDurationEditable() const override { return true; }
};

class EvalVectorSumT : public EvalNodeT {
public:
    EvalVectorSumT(EvalTreeT& owner, EvalRowT& row);

    void Calculate() override;
    void AddMeasurement(EvalRowT* valuesRow) override;
    void Clear() override;
    bool CanAccept(const EvalRowT* valuesRow) const override;
    bool IsDescriptionEditable() const override { return true; }
};

// Hand-arm handle: energy-equivalent mean over its measurements.
class EvalTimeWeightedSumT : public EvalVectorSumT {
public:
    using EvalVectorSumT::EvalVectorSumT;
    void Calculate() override;
};

// Whole-body activity: per axis for measurements whose total is the largest
// axis, from the totals otherwise, no value when the kinds are mixed.
class EvalSegment2631T : public EvalTimeWeightedSumT {
public:
    EvalSegment2631T(EvalTreeT& owner, EvalRowT& row);

    void Calculate() override;
    void AddMeasurement(EvalRowT* valuesRow) override;
    void Clear() override;
    bool IsDurationEditable() const override { return true; }
};

// Hand-arm daily exposure.
class EvalAEightT : public EvalTimeWeightedSumT {
public:
    using EvalTimeWeightedSumT::EvalTimeWeightedSumT;

    void Calculate() override;
    void AddMeasurement(EvalRowT* valuesRow) override;
    void Clear() override;
    bool IsDailyExposure() const override { return true; }
};

// Whole-body daily exposure: A(8) of each axis and the largest of them, or
// from the activities' values; no value when the kinds are mixed.
class EvalDay2631T : public EvalAEightT {
public:
    using EvalAEightT::EvalAEightT;
    void Calculate() override;
    void AddMeasurement(EvalRowT* valuesRow) override;
};

// The window's evaluation: the list of stored results and the evaluation
// list, each under an invisible root row.
class EvalTreeT {
public:
    // Declared first, so that the evaluation rows go first and can give
    // their results' rows back.
    EvalRowT valuesList;
    EvalRowT evalList;
    int instrumentType = 0;
    // Asked to repaint the evaluation list after a change.
    std::function<void()> OnRefresh;

    void SetInstrumentType(int type);
    EvalNodeT* AddDailyExposure();
    void Recompute();
    // Depth first over all evaluation rows: the first whose node holds the
    // result's row, or none.
    EvalRowT* FindNodeOfSource(const EvalRowT* valuesRow) const;
    bool AllDailyExposuresValid() const;
    void Refresh() {
        if (OnRefresh)
            OnRefresh();
    }
};

// Creates a node of the class in the row (which then owns it).
template <class NodeT, class... ArgsT>
NodeT* NewEvalNode(EvalTreeT& tree, EvalRowT& row, ArgsT... args) {
    auto node = std::make_unique<NodeT>(tree, row, args...);
    NodeT* created = node.get();
    row.node = std::move(node);
    return created;
}

// Column texts: the value with its prefix and unit (then the deciding axis of
// a per-axis value), the duration as "hh:mm:ss"; both empty when 0. A node of
// mixed total kinds says so in place of a value.
UnicodeString EvalNodeText(const EvalNodeT& node, const TFormatSettings& fs = UserFormatSettings());
UnicodeString EvalNodeDurationText(const EvalNodeT& node);
// "X-Achse", "Y-Achse", "Z-Achse" (translated); empty for another axis.
UnicodeString EvalAxisWord(int axis);
