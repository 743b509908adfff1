// Range input: keeps a low and a high numeric entry consistent, each value
// within its own limits and the high value at least a gap above the low one.
#pragma once

class VAzNumEdit;

class RangeInputT {
public:
    RangeInputT() = default;

    // Binds the edits (either may be null) and takes value and limits from
    // each given one. Returns Validate().
    int SetValues(VAzNumEdit* lowEdit, VAzNumEdit* highEdit, double gap);
    // The seven values in this order; the bound edits stay. Returns Validate().
    int SetValues(double low, double lowMin, double lowMax, double high, double highMin,
                  double highMax, double gap);

    // A new low value: 1 changed, 0 unchanged, -100 refused (v then holds
    // the restored value). The high edit's minimum follows.
    int ChangeLo(double& v);
    // With the low edit's value, which then shows the accepted value; -105
    // without a low edit.
    int ChangeLo();
    int ChangeHi(double& v);
    int ChangeHi();
    // Both values at once: 1 changed, 0 unchanged, -100 refused and undone.
    int ChangeLoHi(double low, double high);
    // New outer limits, dependent values pushed along: 1 low value changed,
    // plus 2 high value changed.
    int ChangeLoMin(double m);
    int ChangeHiMax(double m);
    // Values, limits and gap times f (a change of unit). Returns Validate().
    int Rescale(double f);

    // Shows the range in the edits (SetupValues: maximum, value, minimum);
    // -102 and nothing written when the range is inconsistent.
    int FillValues(VAzNumEdit* lowEdit, VAzNumEdit* highEdit);
    int FillValues();
    // Takes another range's inner values and keeps its own outer limits.
    int AssignInnerValues(RangeInputT* other);

    // 0, or the first broken rule: -110 gap, -111/-112 low limits,
    // -113/-114 high limits.
    int Validate() const;

    VAzNumEdit* GetLo() const { return lowEdit_; }
    VAzNumEdit* GetHi() const { return highEdit_; }

    double Lo() const { return low_; }
    double LoMin() const { return lowMin_; }
    double LoMax() const { return lowMax_; }
    double Hi() const { return high_; }
    double HiMin() const { return highMin_; }
    double HiMax() const { return highMax_; }
    double Gap() const { return gap_; }

private:
    double low_ = 0.0;
    double lowMin_ = 0.0;
    double lowMax_ = 1.0;
    double high_ = 2.0;
    double highMin_ = 2.0;
    double highMax_ = 3.0;
    double gap_ = 1.0;
    // Widen each limit by one millionth so values shown with few decimals
    // and read back still pass.
    double lowerFactor_ = 0.999999;
    double upperFactor_ = 1.000001;
    VAzNumEdit* lowEdit_ = nullptr;
    VAzNumEdit* highEdit_ = nullptr;
};
