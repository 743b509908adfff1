#include "Numinputhelper.h"

#include "Vr.h"

int RangeInputT::SetValues(VAzNumEdit* lowEdit, VAzNumEdit* highEdit, double gap) {
    lowEdit_ = lowEdit;
    highEdit_ = highEdit;
    if (lowEdit_) {
        low_ = lowEdit_->Value();
        lowMin_ = lowEdit_->MinValue();
        lowMax_ = lowEdit_->MaxValue();
    }
    if (highEdit_) {
        high_ = highEdit_->Value();
        highMin_ = highEdit_->MinValue();
        highMax_ = highEdit_->MaxValue();
    }
    gap_ = gap;
    return Validate();
}

int RangeInputT::SetValues(double low, double lowMin, double lowMax, double high, double highMin,
                           double highMax, double gap) {
    low_ = low;
    lowMin_ = lowMin;
    lowMax_ = lowMax;
    high_ = high;
    highMin_ = highMin;
    highMax_ = highMax;
    gap_ = gap;
    return Validate();
}

int RangeInputT::Validate() const {
    if (high_ * upperFactor_ < low_ + gap_)
        return -110;
    if (lowMin_ * lowerFactor_ > low_)
        return -111;
    if (lowMax_ * upperFactor_ < low_)
        return -112;
    if (highMin_ * lowerFactor_ > high_)
        return -113;
    if (highMax_ * upperFactor_ < high_)
        return -114;
    return 0;
}

int RangeInputT::ChangeLo(double& v) {
    const double old = low_;
    low_ = v;
    if (Validate() != 0) {
        low_ = old;
        v = old;
        return -100;
    }
    highMin_ = low_ + gap_;
    if (highEdit_)
        highEdit_->SetMinValue(highMin_);
    return low_ != old ? 1 : 0;
}

int RangeInputT::ChangeLo() {
    if (!lowEdit_)
        return -105;
    double v = lowEdit_->Value();
    const int result = ChangeLo(v);
    lowEdit_->SetValue(low_);
    return result;
}

int RangeInputT::ChangeHi(double& v) {
    const double old = high_;
    high_ = v;
    if (Validate() != 0) {
        high_ = old;
        v = old;
        return -100;
    }
    lowMax_ = high_ - gap_;
    if (lowEdit_)
        lowEdit_->SetMaxValue(lowMax_);
    return high_ != old ? 1 : 0;
}

int RangeInputT::ChangeHi() {
    if (!highEdit_)
        return -105;
    double v = highEdit_->Value();
    const int result = ChangeHi(v);
    highEdit_->SetValue(high_);
    return result;
}

int RangeInputT::ChangeLoHi(double low, double high) {
    const double oldLow = low_;
    const double oldHigh = high_;
    // Opens the cross limits as far as the outer limits allow, so that the
    // two single changes do not block each other.
    auto openCrossLimits = [this] {
        lowMax_ = highMax_ - gap_;
        highMin_ = lowMin_ + gap_;
    };
    low_ = low;
    high_ = high;
    openCrossLimits();
    double lo = low;
    double hi = high;
    const int resultLo = ChangeLo(lo);
    const int resultHi = ChangeHi(hi);
    if (resultLo >= 0 && resultHi >= 0)
        return (low_ != oldLow || high_ != oldHigh) ? 1 : 0;

    low_ = oldLow;
    high_ = oldHigh;
    openCrossLimits();
    lo = oldLow;
    hi = oldHigh;
    ChangeLo(lo);
    ChangeHi(hi);
    return -100;
}

int RangeInputT::ChangeLoMin(double m) {
    const double oldLow = low_;
    const double oldHigh = high_;
    lowMin_ = m;
    if (lowMin_ * lowerFactor_ > lowMax_)
        lowMax_ = lowMin_;
    if (lowMin_ * lowerFactor_ > low_ || lowMax_ * upperFactor_ < low_)
        low_ = lowMin_;
    if (low_ + gap_ * lowerFactor_ > highMin_)
        highMin_ = low_ + gap_;
    if (highMin_ * lowerFactor_ > highMax_)
        highMax_ = highMin_;
    if (highMin_ * lowerFactor_ > high_ || highMax_ * upperFactor_ < high_)
        high_ = highMax_;
    FillValues();
    return (low_ != oldLow ? 1 : 0) + (high_ != oldHigh ? 2 : 0);
}

int RangeInputT::ChangeHiMax(double m) {
    const double oldLow = low_;
    const double oldHigh = high_;
    highMax_ = m;
    if (highMax_ * upperFactor_ < highMin_)
        highMin_ = highMax_;
    if (highMin_ * lowerFactor_ > high_ || highMax_ * upperFactor_ < high_)
        high_ = highMax_;
    if (high_ - gap_ * upperFactor_ < lowMax_)
        lowMax_ = high_ - gap_;
    if (lowMax_ * upperFactor_ < lowMin_)
        lowMin_ = lowMax_;
    if (lowMin_ * lowerFactor_ > low_ || lowMax_ * upperFactor_ < low_)
        low_ = lowMin_;
    FillValues();
    return (low_ != oldLow ? 1 : 0) + (high_ != oldHigh ? 2 : 0);
}

int RangeInputT::Rescale(double f) {
    low_ *= f;
    lowMin_ *= f;
    lowMax_ *= f;
    high_ *= f;
    highMin_ *= f;
    highMax_ *= f;
    gap_ *= f;
    return Validate();
}

int RangeInputT::FillValues(VAzNumEdit* lowEdit, VAzNumEdit* highEdit) {
    if (Validate() != 0)
        return -102;
    if (lowEdit)
        lowEdit->SetupValues(lowMax_, low_, lowMin_);
    if (highEdit)
        highEdit->SetupValues(highMax_, high_, highMin_);
    return 0;
}

int RangeInputT::FillValues() {
    return FillValues(lowEdit_, highEdit_);
}

int RangeInputT::AssignInnerValues(RangeInputT* other) {
    if (!other)
        return -100;
    low_ = other->low_;
    lowMax_ = other->lowMax_;
    high_ = other->high_;
    highMin_ = other->highMin_;
    gap_ = other->gap_;
    lowerFactor_ = other->lowerFactor_;
    upperFactor_ = other->upperFactor_;
    if (low_ < lowMin_)
        low_ = lowMin_;
    if (high_ > highMax_)
        high_ = highMax_;
    return FillValues();
}
