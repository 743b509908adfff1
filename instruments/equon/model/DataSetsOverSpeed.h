// Vibration binned over the rotation speed, as the speed check keeps it per
// plane: the mean vibration vector and the largest RMS value of every speed
// bin. One bin set per data set; the bins and their records are the shared
// ones of the utilities, the set's interface and its key=value form are the
// balancer's own.
#pragma once

#include "Classes.h"
#include "DataSets.h"
#include "Inihelper.h"
#include "UnicodeString.h"

#include <cmath>
#include <complex>
#include <cstdint>

namespace equon {

// A bin set that writes itself as four key=value lines under a prefix and
// reads them back.
template <class V> class IniDataBinSetT : public DataBinSetT<V, double> {
public:
    using DataBinSetT<V, double>::DataBinSetT;

    // prefix_StateValues, prefix_DataCounts, prefix_MA (origin), prefix_BW
    // (width), numbers in the user's format.
    void Write(TStringList* lines, const UnicodeString& prefix) const;
    // Appends the stored bins behind those held, unless values and counts
    // differ in number; then takes the stored width and origin where they
    // are usable. A damaged file never leaves a set that a later lookup
    // cannot sum or that spans more than speedsets::MaxSpanBins.
    void Read(ConfigIOT& config, const UnicodeString& prefix);
};

extern template class IniDataBinSetT<speedsets::MaxValueT<double>>;
extern template class IniDataBinSetT<speedsets::MeanValueT<double>>;

// What the speed check reads and writes of a data set over speed. A reader
// selects a bin or a range of bins, then reads the selection's amplitude,
// phase and count.
class DataSetT {
public:
    virtual ~DataSetT() = default;

    // A real amplitude at x; only the amplitude kind takes it.
    virtual void Add(double /*x*/, double /*amplitude*/) {}
    // A vector at x; only the vector kind takes it.
    virtual void Add(double /*x*/, double /*re*/, double /*im*/) {}
    virtual double GetOrigin() const = 0;
    virtual double GetEnd() const = 0;
    virtual bool SelectLastBefore(double x) = 0;
    virtual bool SelectFirstFrom(double x) = 0;
    virtual bool SelectRange(double x, double dx) = 0;
    // The first filled bin starting at or after x: its count and its start.
    virtual bool GetNextFrom(double /*x*/, int& count, double& /*binStart*/) const {
        count = 0;
        return false;
    }
    virtual void ClearSelection() = 0;
    virtual bool IsEmpty() const = 0;
    virtual int GetBinCount() const { return 0; }
    virtual double GetAmplitude() const = 0;
    // Degrees; with wrap a negative phase gets 360 added.
    virtual double GetPhase(bool wrap) const = 0;
    virtual int GetCount() const = 0;
    virtual void Save(TStringList* /*lines*/, const UnicodeString& /*prefix*/) const {}
    virtual void Load(ConfigIOT& /*config*/, const UnicodeString& /*prefix*/) {}
};

// The bin set of one record type and the selection, the result of the last
// lookup.
template <class V> class DataSetImplT : public DataSetT {
public:
    using BinSetT = IniDataBinSetT<V>;

    // No bins, origin 0, an empty selection.
    explicit DataSetImplT(double width) : bins_(width) {}

    const BinSetT& Bins() const { return bins_; }

    double GetOrigin() const override { return bins_.Origin(); }
    double GetEnd() const override {
        return bins_.Origin() + static_cast<double>(bins_.Bins().size()) * bins_.Width();
    }
    bool SelectLastBefore(double x) override {
        selection_ = bins_.GetLastBefore(x);
        return selection_.Count != 0;
    }
    bool SelectFirstFrom(double x) override {
        selection_ = bins_.GetFirstFrom(x);
        return selection_.Count != 0;
    }
    bool SelectRange(double x, double dx) override {
        selection_ = bins_.GetRange(x, dx);
        return selection_.Count != 0;
    }
    bool GetNextFrom(double x, int& count, double& binStart) const override {
        std::int64_t n = 0;
        const bool found = bins_.GetNextFrom(x, n, binStart);
        count = static_cast<int>(n);
        return found;
    }
    void ClearSelection() override { selection_ = V{}; }
    bool IsEmpty() const override { return bins_.Bins().empty(); }
    int GetBinCount() const override { return static_cast<int>(bins_.Bins().size()); }
    double GetAmplitude() const override { return selection_.Amplitude(); }
    double GetPhase(bool wrap) const override { return selection_.Phase(wrap); }
    int GetCount() const override { return static_cast<int>(selection_.Count); }
    void Save(TStringList* lines, const UnicodeString& prefix) const override {
        bins_.Write(lines, prefix);
    }
    void Load(ConfigIOT& config, const UnicodeString& prefix) override {
        bins_.Read(config, prefix);
    }

protected:
    // Puts a value into the bin floor((x - origin) / w). Not placed: a
    // value that is not finite (it would spoil its bin for good), an x that
    // gives no bin index of 32 bits, or one that would stretch the set
    // beyond speedsets::MaxSpanBins (a glitch of the speed measurement).
    template <class Value> bool Place(double x, const Value& value, bool valueIsFinite) {
        if (!valueIsFinite || !(bins_.SpanWith(x) <= static_cast<double>(speedsets::MaxSpanBins)))
            return false;
        V* bin = bins_.BinFor(x);
        if (bin == nullptr)
            return false;
        bin->Add(value);
        return true;
    }

private:
    BinSetT bins_;
    V selection_{};
};

// The largest amplitude per bin; V is speedsets::MaxValueT<double>.
template <class V> class AmplitudeDataSetT : public DataSetImplT<V> {
public:
    using DataSetImplT<V>::DataSetImplT;
    using DataSetT::Add;

    void Add(double x, double amplitude) override {
        this->Place(x, amplitude, std::isfinite(amplitude));
    }
};

// The mean vector per bin; V is speedsets::MeanValueT<double>.
template <class V> class AmplitudePhaseDataSetT : public DataSetImplT<V> {
public:
    using DataSetImplT<V>::DataSetImplT;
    using DataSetT::Add;

    void Add(double x, double re, double im) override {
        this->Place(x, std::complex<double>(re, im), std::isfinite(re) && std::isfinite(im));
    }
};

} // namespace equon
