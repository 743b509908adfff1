// The channel's engine chain for its operating mode, the data it takes from
// its endpoints and the per-cycle pairing of values with speeds.
#include "FennicSpeedChannel.h"

#include "FennicSpeedChannelParts.h"
#include "FennicSpeedForm.h"
#include "FennicSpeedFrameSignal.h"

#include "DataSets.h"
#include "FennicChainWrappers.h"
#include "Sensor.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <cmath>

namespace {

constexpr double TwoPi = 6.283185307179586;
// Upper edge of the correction stage in front of the order vector.
constexpr double CorrectionUpperEdge = 40000.0;
// Engine weighting types.
constexpr unsigned char WeightingA = 13;
constexpr unsigned char WeightingC = 15;

// The module the chain continues from, or null when the factory refused.
template <class M, class... Args> VAZModule* Connect(VAZModule* parent, Args... args) {
    if (parent == nullptr)
        return nullptr;
    M* module = nullptr;
    VAZAutoConnect(module, parent, args...);
    return module;
}

void ConnectToEndpoint(VAZModule* module, VAZEndpoint* endpoint) {
    if (module != nullptr && endpoint != nullptr)
        module->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()));
}

void Disconnect(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

} // namespace

// ---- Chain ----

int FennicSpeedChannel::ActiveTimeIndex() const {
    const int k = GetInput24()->GetActiveTimeIndex();
    return k >= -2 && k <= 2 ? k : 0;
}

VAZModule* FennicSpeedChannel::ConnectOrderPath(VAZModule* parent, bool ownCorrection) {
    if (parent == nullptr || Form == nullptr)
        return nullptr;
    VAZInput* signal = GetInput24()->GetCurrentInput();
    const SensorCorrectionParametersT* correction =
        signal != nullptr ? GetSensorCorrection(signal) : nullptr;
    VAZModule* m = parent;
    if (ownCorrection && correction != nullptr)
        m = VAZConnectBPIntDiff(m, Form->MinSpeedHz, CorrectionUpperEdge, 0, 0, correction);
    const double processTime = 1.1 / Form->MinSpeedHz * Form->SpeedFactor;
    const double speedNom = Form->VrNumEdit_SpeedNom != nullptr ? Form->VrNumEdit_SpeedNom->Value() : 1.0;
    const double speedDen =
        Form->VrNumEdit_SpeedDenom != nullptr ? Form->VrNumEdit_SpeedDenom->Value() : 1.0;
    const int numerator = static_cast<int>(speedNom * OrderNom);
    const int denominator = static_cast<int>(speedDen * OrderDen);
    FennicSpeedChannel* first = Form->GetChannel(0);
    VAZModule* speed = first != nullptr ? first->GetInput1()->GetCurrentInput() : nullptr;
    return Connect<VAZVector>(m, processTime, numerator, denominator, speed);
}

void FennicSpeedChannel::BuildChain() {
    if (!Shown || Form == nullptr) {
        ReleaseChain();
        return;
    }
    ReleaseChain();
    VAZInput* signal = GetInput24()->GetCurrentInput();
    const SensorCorrectionParametersT* correction =
        signal != nullptr ? GetSensorCorrection(signal) : nullptr;
    const double fmin = Frame != nullptr ? Frame->VrNumEdit_fmin->Value() : 10.0;
    const double fmax = Frame != nullptr ? Frame->VrNumEdit_fmax->Value() : 1000.0;
    const unsigned char filterOrder = Form->FilterOrder;
    const double interval = Form->FrameRate > 0.0f ? 1.0 / Form->FrameRate : 1.0;
    // The value kind; -1 while none is selected.
    const int kind = Frame != nullptr && Frame->ComboBox_Parameter->ItemIndex() >= 0 ? Frame->ValueKind : -1;
    switch (OpMode) {
    case ModeSum: {
        Order = 1.0;
        const auto timeIndex = static_cast<signed char>(ActiveTimeIndex());
        VAZModule* m = signal == nullptr ? nullptr
                                         : VAZConnectBPIntDiff(signal, fmin, fmax, filterOrder,
                                                               timeIndex, correction);
        switch (kind) {
        case 1: m = Connect<VAZPeakAbs>(m, interval); break;
        case 2: m = Connect<VAZPeakPos>(m, interval); break;
        case 3: m = Connect<VAZPeakNeg>(m, interval); break;
        case 4: m = Connect<VAZPeakToPeak>(m, interval); break;
        case 5: m = Connect<TVRTRMS>(m, interval); break;
        default: break;
        }
        ConnectToEndpoint(m, LevelEndpoint);
        break;
    }
    case ModeOrderPrefilter: {
        Order = OrderNom / OrderDen;
        VAZModule* m = signal == nullptr ? nullptr
                                         : VAZConnectBPIntDiff(signal, fmin, fmax, filterOrder, 0,
                                                               correction);
        // The prefilter carries the sensor correction already.
        ConnectToEndpoint(ConnectOrderPath(m, false), OrderEndpoint);
        break;
    }
    case ModeAcoustic: {
        Order = 1.0;
        int weighting = 0;
        if (Frame != nullptr) {
            Frame->WeightingChanged();
            weighting = Frame->Weighting;
        }
        VAZModule* m = signal;
        if (weighting == 1)
            m = m != nullptr ? ConnectIIRWeight(m, WeightingA) : nullptr;
        else if (weighting == 3)
            m = m != nullptr ? ConnectIIRWeight(m, WeightingC) : nullptr;
        ConnectToEndpoint(Connect<TVRTRMS>(m, interval), LevelEndpoint);
        break;
    }
    default: {
        Order = OrderNom / OrderDen;
        ConnectToEndpoint(ConnectOrderPath(signal, true), OrderEndpoint);
        break;
    }
    }

    DataSet.reset();
    if (!(Order > 0.0) || !std::isfinite(Order))
        Order = 1.0;
    BinWidth = Form->SpeedResolution / Order;
    Thresholds.Clear();
    if (OpMode == ModeOrder || OpMode == ModeOrderPrefilter) {
        DataSet.reset(new speedsets::DataSetComplexT(BinWidth));
        Thresholds.Add(2.0);
        Thresholds.Add(10.0);
    } else {
        Thresholds.Add(1.0);
        Thresholds.Add(1.0);
        ParameterFactor = 1.0;
        if (OpMode == ModeSum && kind >= 0 && kind <= 4)
            DataSet.reset(new speedsets::DataSetMaxT(BinWidth));
        else
            DataSet.reset(new speedsets::DataSetRmsT(BinWidth));
    }
    for (double& t : Thresholds.Values)
        t /= Order;
    ValueCount = 0;
    OrderValues = nullptr;
    LevelValues = nullptr;
    CycleLevel = 0.0;
    LastAcceptedSpeed = -1.0;
    SetStatusText(8, fennicspeed::T("Keine Daten"));
}

void FennicSpeedChannel::ReleaseChain() {
    Disconnect(OrderEndpoint);
    Disconnect(LevelEndpoint);
    // The endpoints' buffers may go with the chain.
    ValueCount = 0;
    OrderValues = nullptr;
    LevelValues = nullptr;
    CycleLevel = 0.0;
    MarkIdle();
}

bool FennicSpeedChannel::CanMeasure() const {
    if (OpMode != ModeAcoustic)
        return true;
    VAZInput* input = GetInput24()->GetCurrentInput();
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    return sensor != nullptr && sensor->GetQuantityID() == SoundPressureQuantity;
}

// ---- Cycle ----

void FennicSpeedChannel::TakeEndpointData(VAZModule* endpoint) {
    if (endpoint == nullptr)
        return;
    if (endpoint == OrderEndpoint) {
        unsigned n = 0;
        auto* values = static_cast<const double*>(OrderEndpoint->GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE, n));
        ValueCount = n;
        if (values != nullptr && n != 0)
            OrderValues = values;
    } else if (endpoint == LevelEndpoint) {
        unsigned n = 0;
        auto* values = static_cast<const double*>(LevelEndpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n));
        ValueCount = n;
        if (values != nullptr && n != 0) {
            if (LevelValues == nullptr || values[0] > CycleLevel)
                CycleLevel = values[0];
            LevelValues = values;
        }
    }
}

bool FennicSpeedChannel::AcceptSpeed(double speed, bool firstOfCycle) {
    if (Form == nullptr || !IsTicked(Form->CheckBox_IgnoreSpeedArtefacts))
        return true;
    if (LastAcceptedSpeed < 0.0) {
        LastAcceptedSpeed = speed;
        return true;
    }
    const double change =
        Form->VrNumEdit_MaxSpeedChange != nullptr ? Form->VrNumEdit_MaxSpeedChange->Value() : 0.0;
    const double rate = Form->FrameRate > 0.0f ? Form->FrameRate : 1.0;
    const double limit = change * Form->UnitScale / rate;
    const double d = std::fabs(LastAcceptedSpeed - speed);
    if (firstOfCycle)
        LastAcceptedSpeed = speed;
    return d <= limit;
}

std::complex<double> FennicSpeedChannel::ConvertOrderValue(std::complex<double> v, double speed) const {
    // The vector correlates with e^(+j omega t): a phase lag of the signal
    // turns the vector forward, so one integration multiplies by j/(omega K).
    const double w = TwoPi * speed * Order;
    switch (ActiveTimeIndex()) {
    case 1: return w != 0.0 ? v * std::complex<double>(0.0, 1.0 / w) : std::complex<double>();
    case -1: return v * std::complex<double>(0.0, -w);
    case 2: return w != 0.0 ? v * (-1.0 / (w * w)) : std::complex<double>();
    case -2: return v * (-(w * w));
    default: return v;
    }
}

void FennicSpeedChannel::ProcessCycle() {
    const unsigned n = ValueCount;
    ValueCount = 0;
    if (Form == nullptr)
        return;
    const std::vector<double>& speeds = Form->CycleSpeeds;
    const double* orderValues = OrderValues;
    const double* levelValues = LevelValues;
    const double level = CycleLevel;
    OrderValues = nullptr;
    LevelValues = nullptr;
    CycleLevel = 0.0;
    if (speeds.empty() || DataSet == nullptr)
        return;
    const bool averaging = IsTicked(Form->CheckBox_SpeedAveraging);
    // Mean of the first count speeds, each through the jump check; false on
    // the first rejection.
    auto meanSpeed = [&](std::size_t count, double& mean) {
        count = std::min(count, speeds.size());
        double sum = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!AcceptSpeed(speeds[i], i == 0))
                return false;
            sum += speeds[i];
        }
        mean = count > 1 ? sum / static_cast<double>(count) : sum;
        return true;
    };

    if (orderValues != nullptr) {
        const double si = OrderEndpoint->GetSIMultiplier();
        double s = 0.0;
        if (averaging && !meanSpeed(n, s))
            return;
        for (unsigned i = 0; i < n && i < speeds.size(); ++i) {
            if (!averaging) {
                s = speeds[i];
                if (!AcceptSpeed(s, i == 0))
                    continue;
            }
            const std::complex<double> v(orderValues[2 * i], orderValues[2 * i + 1]);
            DataSet->AddAmplitudePhase(s, Form->SignalSampleRate, ConvertOrderValue(v, s) * si,
                                       Form->SpeedTrend);
        }
    }
    if (levelValues != nullptr) {
        double s = 0.0;
        if (averaging) {
            if (!meanSpeed(speeds.size(), s))
                return;
        } else {
            s = speeds.back();
            if (!AcceptSpeed(s, true))
                return;
        }
        DataSet->AddAmplitude(s, Form->SignalSampleRate, level * LevelEndpoint->GetSIMultiplier(),
                              Form->SpeedTrend);
    }
}

bool FennicSpeedChannel::HasData() const {
    return DataSet != nullptr && Form != nullptr && !DataSet->IsEmpty(Form->Method);
}

void SpeedDataSetDeleter::operator()(speedsets::DataSetT* set) const {
    delete set;
}
