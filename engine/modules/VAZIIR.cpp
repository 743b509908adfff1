#include "VAZIIR.h"

#include "VAZAutoConnect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr int kBadArgument = -100;
constexpr int kInactive = -105;
constexpr int kNotThisType = -107;

constexpr double kPi = 3.141592653589793;

// Complex division scaled by the larger part of the denominator, so that
// neither part overflows on the way. A zero or undefined denominator gives
// NaN.
std::complex<double> SmithDivide(std::complex<double> num, std::complex<double> den) {
    const double a = num.real(), b = num.imag();
    const double c = den.real(), d = den.imag();
    if (std::isnan(c) || std::isnan(d) || (c == 0.0 && d == 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    if (std::fabs(c) >= std::fabs(d)) {
        const double r = d / c;
        const double s = c + d * r;
        return {(a + b * r) / s, (b - a * r) / s};
    }
    const double r = c / d;
    const double s = c * r + d;
    return {(a * r + b) / s, (b * r - a) / s};
}

// Delays of one factor (1 - rho z^-1) at the normalised frequency w, in
// samples.
double RootGroupDelay(std::complex<double> rho, double w) {
    const double r = std::abs(rho);
    if (r < 1e-30)
        return 0.0;
    const double c = std::cos(std::arg(rho) - w);
    if (1.0 - r < 1e-20)
        return 0.5;
    return r * (r - c) / ((1.0 - r) * (1.0 - r) + 2.0 * r * (1.0 - c));
}

double RootPhaseDelay(std::complex<double> rho, double w) {
    const double r = std::abs(rho);
    if (r < 1e-30)
        return 0.0;
    if (std::fabs(w) < 1e-20)
        return RootGroupDelay(rho, w);
    const double d = std::arg(rho) - w;
    return std::atan2(r * std::sin(d), 1.0 - r * std::cos(d)) / w;
}

// Roots of 1 + t z^-1 + m z^-2 (as a polynomial in z: z^2 + t z + m). With
// alwaysTwo false a vanishing m leaves one root (-t) or none.
int QuadraticRoots(double t, double m, bool alwaysTwo, std::complex<double> roots[2]) {
    if (m == 0.0 && !alwaysTwo) {
        if (t == 0.0)
            return 0;
        roots[0] = -t;
        return 1;
    }
    const double h = -t / 2.0;
    const double disc = h * h - m;
    if (disc >= 0.0) {
        roots[0] = h + std::sqrt(disc);
        roots[1] = h - std::sqrt(disc);
    } else {
        roots[0] = {h, std::sqrt(-disc)};
        roots[1] = {h, -std::sqrt(-disc)};
    }
    return 2;
}

// Publishes n values of the double buffer: count, conversions, children.
int Publish(VAZModule& module, unsigned int n) {
    module.SetOBNumValuesAvailable(n);
    module.CopyFromOutBuffer(VAZ_DT_DOUBLE);
    module.TriggerConnectedModules();
    return 0;
}

// One frame of a filter module that reads and writes doubles: filter (or copy
// when switched off), scale, publish, convert and trigger.
int FilterFrame(VAZModule& module, DspIIRState& state, bool active, double gain) {
    unsigned int n = module.GetParentsOBNumValuesAvailable();
    if (n == 0)
        return 0;
    const auto* in = static_cast<const double*>(module.GetParentsOutBuffer(VAZ_DT_DOUBLE));
    auto* out = static_cast<double*>(module.GetOutBuffer(VAZ_DT_DOUBLE));
    if (in == nullptr || out == nullptr)
        return 0;
    n = std::min(n, module.GetOBSize());
    const int len = static_cast<int>(n);
    // Without a design the state is empty; the values then pass unchanged,
    // as with the filter switched off.
    if (active && state.IsInitialized()) {
        state.Filter(in, out, len);
        dspdMpy1(gain, out, len);
    } else {
        dspdCopy(in, out, len);
    }
    return Publish(module, n);
}

} // namespace

double IIRCascadeMagnitude(const double* taps, unsigned int sections, double w) {
    const std::complex<double> e1 = std::polar(1.0, w);
    const std::complex<double> e2 = std::polar(1.0, 2.0 * w);
    double q = 1.0;
    for (unsigned int i = 0; i < sections; ++i) {
        const double* s = &taps[6 * i];
        q *= std::abs(s[0] + s[1] * e1 + s[2] * e2) / std::abs(s[3] + s[4] * e1 + s[5] * e2);
    }
    return q;
}

// ---------------------------------------------------------------------------
// TVRIIR

TVRIIR::TVRIIR() : taps(kMaxTaps, 0.0), sPlanePoles(kMaxPoles), zPlanePoles(kMaxPoles) {
    SetNativeInput(VAZ_DT_DOUBLE);
    SetNativeOutput(VAZ_DT_DOUBLE);
    SetRBUsage(RB_NONE);
}

// The filters one pass filtered ahead, group after group, each with what
// made it fit: the graph version and the parent's values it was worked out
// for, and per filter its section count, its buffer and the values offered.
struct TVRIIR::AheadPlan {
    std::uint64_t version = 0;
    const VAZModule* parent = nullptr;
    const double* in0 = nullptr;
    unsigned int n0 = 0;
    // The later inputs of the pass and their values (start, count).
    std::vector<VAZModule*> peers;
    std::vector<std::pair<const double*, unsigned int>> peerValues;
    std::vector<TVRIIR*> modules;
    std::vector<DspIIRState*> states;
    std::vector<const double*> ins;
    std::vector<double*> outs;
    std::vector<unsigned int> counts;
    std::vector<unsigned int> offered;
    std::vector<int> sections;
    // Read afresh in every pass.
    std::vector<double> gains;
    // First entry and size of each group, in the order they ran.
    std::vector<std::pair<std::size_t, std::size_t>> groups;

    void Clear() {
        version = 0;
        peers.clear();
        peerValues.clear();
        modules.clear();
        states.clear();
        ins.clear();
        outs.clear();
        counts.clear();
        offered.clear();
        sections.clear();
        groups.clear();
    }
};

TVRIIR::~TVRIIR() {
    filterState.Release();
}

int TVRIIR::SetCutOffFrequency1(double f) {
    if (f == cutOffFrequency1)
        return 0;
    const double previous = cutOffFrequency1;
    cutOffFrequency1 = f;
    const int check = CheckFrequencies();
    if (check != 0) {
        cutOffFrequency1 = previous;
        return check;
    }
    return ReconfigureFilter();
}

int TVRIIR::SetCutOffFrequency2(double f) {
    if (f == cutOffFrequency2)
        return 0;
    const double previous = cutOffFrequency2;
    cutOffFrequency2 = f;
    const int check = CheckFrequencies();
    if (check != 0) {
        cutOffFrequency2 = previous;
        return check;
    }
    return ReconfigureFilter();
}

int TVRIIR::SetFilterOrder(unsigned char n) {
    if (n < 1 || n > kMaxOrder)
        return kBadArgument;
    if (n == filterOrder)
        return 0;
    filterOrder = n;
    return ReconfigureFilter();
}

int TVRIIR::SetIntegrationOrder(unsigned char n) {
    if (Type != VAZModuleType::TVRHPIIR && Type != VAZModuleType::TVRHPCancelIIR)
        return kNotThisType;
    if (n > filterOrder)
        return kBadArgument;
    integrationOrder = n;
    return ReconfigureFilter();
}

int TVRIIR::SetSampleRate(double rate) {
    const int r = VAZModule::SetSampleRate(rate);
    if (r != 0)
        return r;
    const int check = CheckFrequencies();
    if (check != 0)
        return check;
    return ReconfigureFilter();
}

int TVRIIR::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs |= VAZDataTypeBit(VAZ_DT_DOUBLE);
    return 1;
}

bool TVRIIR::HighPassNumerators() const {
    // Only the high-pass family places its zeros at z = 1; every other type
    // that uses the base design gets the low-pass zeros at z = -1.
    return Type == VAZModuleType::TVRHPIIR || Type == VAZModuleType::TVRHPCancelIIR;
}

int TVRIIR::CalcSPlane() {
    std::fill(sPlanePoles.begin(), sPlanePoles.end(), std::complex<double>(0.0, 0.0));
    const unsigned int n = filterOrder;
    const double step = kPi / n;
    double theta = step * 0.5;
    for (unsigned int i = 0; i < n / 2; ++i) {
        sPlanePoles[i] = {-std::sin(theta), std::cos(theta)};
        theta += step;
    }
    if (n % 2 == 1)
        sPlanePoles[n / 2] = {-1.0, 0.0};
    return 0;
}

int TVRIIR::BilinearTransformation() {
    std::fill(zPlanePoles.begin(), zPlanePoles.end(), std::complex<double>(0.0, 0.0));
    const double warp = std::tan(kPi * cutOffFrequency1 / GetParentsSampleRate());
    const unsigned int count = (filterOrder + 1u) / 2u;
    for (unsigned int i = 0; i < count; ++i) {
        const std::complex<double> fp = warp * sPlanePoles[i];
        zPlanePoles[i] = SmithDivide(1.0 + fp, 1.0 - fp);
    }
    return 0;
}

int TVRIIR::CalcTapsForOrderOne() {
    gain = 1.0;
    const bool highPass = HighPassNumerators();
    double b0 = 1.0, b1 = highPass ? -1.0 : 1.0;
    if (highPass && integrationOrder > 0)
        b1 = 0.0;
    if (integrationOrder > 0)
        gain /= SampleRate;
    const double a0 = 1.0, a1 = -zPlanePoles[0].real();
    gain *= 0.5;
    gain *= highPass ? (1.0 - a1) : (1.0 + a1);
    taps[0] = b0;
    taps[1] = b1;
    taps[2] = a0;
    taps[3] = a1;
    return 0;
}

int TVRIIR::CalcBiquads() {
    gain = 1.0;
    const bool highPass = HighPassNumerators();
    const double tb0 = 1.0, tb1 = highPass ? -2.0 : 2.0, tb2 = 1.0;
    unsigned int remaining = integrationOrder;
    const unsigned int sections = filterOrder / 2u;
    const double dt = 1.0 / SampleRate;

    for (unsigned int i = 0; i < sections; ++i) {
        const std::complex<double> z = zPlanePoles[i];
        double b0 = tb0, b1 = tb1, b2 = tb2;
        if (remaining >= 2) {
            b1 = 0.0;
            b2 = 0.0;
            remaining -= 2;
            gain *= dt * dt;
        } else if (remaining == 1) {
            b1 = -1.0;
            b2 = 0.0;
            remaining = 0;
            gain *= dt;
        }
        gain *= 0.25;
        const double a0 = 1.0;
        const double a1 = -2.0 * z.real();
        const double a2 = z.real() * z.real() + z.imag() * z.imag();
        gain *= highPass ? (1.0 - a1 + a2) : (1.0 + a1 + a2);
        double* s = &taps[6 * i];
        s[0] = b0;
        s[1] = b1;
        s[2] = b2;
        s[3] = a0;
        s[4] = a1;
        s[5] = a2;
    }

    if (filterOrder % 2 == 1) {
        const std::complex<double> z = zPlanePoles[sections];
        const double a0 = 1.0, a1 = -z.real(), a2 = 0.0;
        gain *= 0.5;
        double b0 = 1.0, b1, b2 = 0.0;
        if (highPass) {
            b1 = -1.0;
            gain *= 1.0 - a1;
        } else {
            b1 = 1.0;
            gain *= 1.0 + a1;
        }
        if (remaining >= 1) {
            b1 = 0.0;
            gain *= dt;
        }
        double* s = &taps[6 * sections];
        s[0] = b0;
        s[1] = b1;
        s[2] = b2;
        s[3] = a0;
        s[4] = a1;
        s[5] = a2;
    }
    return 0;
}

int TVRIIR::CalcTaps() {
    if (!filterActive)
        return kInactive;
    CalcSPlane();
    BilinearTransformation();
    if (filterOrder == 1)
        CalcTapsForOrderOne();
    else
        CalcBiquads();
    return 0;
}

int TVRIIR::ReconfigureFilter() {
    filteredAhead = -1;
    NoteGraphChange();
    const int r = CalcTaps();
    if (r != 0)
        return r;
    filterState.Release();
    if (filterOrder == 1)
        filterState.InitDirect(taps.data(), 1);
    else
        filterState.InitBiquads(taps.data(), (filterOrder + 1) / 2);
    return 0;
}

int TVRIIR::SignalProcessing() {
    VAZModule::SignalProcessing();
    if (filteredAhead < 0 && Groupable(this))
        FilterAhead();
    if (filteredAhead >= 0) {
        const auto n = static_cast<unsigned int>(filteredAhead);
        filteredAhead = -1;
        return Publish(*this, n);
    }
    return FilterFrame(*this, filterState, filterActive, gain);
}

bool TVRIIR::Groupable(const TVRIIR* m) {
    // Only the plain band and weighting filters, whose frame is exactly
    // FilterFrame, and only with one parent: a module with several waits for
    // all of them.
    return (m->Type == VAZModuleType::TVRHPIIR || m->Type == VAZModuleType::TVRTPIIR ||
            m->Type == VAZModuleType::TVRIIRWeight) &&
           m->Parents.size() == 1 && m->filterActive && m->filterOrder >= 2 &&
           m->filterState.IsInitialized() && m->filteredAhead < 0 &&
           m->OutBuffers[VAZ_DT_DOUBLE] != nullptr;
}

void TVRIIR::FilterAhead() {
    // Only under parents known to run every child that asks for values, in
    // list order, once they have published (a gate holds some back).
    VAZModule* parent = GetParent();
    switch (parent->GetType()) {
    case VAZModuleType::VAZInput:
    case VAZModuleType::TVRTPIIR:
    case VAZModuleType::TVRHPIIR:
    case VAZModuleType::TVRIIRWeight:
    case VAZModuleType::TVRDCRemover:
    case VAZModuleType::VAZDown:
        break;
    default:
        return;
    }
    const auto* in0 = static_cast<const double*>(parent->GetOutBuffer(VAZ_DT_DOUBLE));
    const unsigned int n0 = parent->GetOBNumValuesAvailable();
    if (in0 == nullptr || n0 == 0)
        return;

    if (!aheadPlan)
        aheadPlan = std::make_unique<AheadPlan>();
    // The inputs that the pass runs after this one, with their values
    // published, so that their filters fill the lanes as well.
    std::vector<VAZModule*> peers;
    std::vector<std::pair<const double*, unsigned int>> peerValues;
    if (parent->GetType() == VAZModuleType::VAZInput) {
        const std::vector<VAZModule*>& roots = PassRoots();
        const auto at = std::find(roots.begin(), roots.end(), parent);
        for (auto it = at == roots.end() ? at : at + 1; it != roots.end(); ++it) {
            VAZModule* peer = *it;
            const auto* in = static_cast<const double*>(peer->GetOutBuffer(VAZ_DT_DOUBLE));
            const unsigned int n = peer->GetOBNumValuesAvailable();
            if (peer->GetType() != VAZModuleType::VAZInput || in == nullptr || n == 0)
                continue;
            peers.push_back(peer);
            peerValues.emplace_back(in, n);
        }
    }

    AheadPlan& plan = *aheadPlan;
    if (plan.version == GraphVersion() && plan.parent == parent && plan.in0 == in0 &&
        plan.n0 == n0 && plan.peers == peers && plan.peerValues == peerValues &&
        ReplayAhead(plan))
        return;
    // Worked out anew, as it is recorded; kept only when nothing in it hung
    // on a filter that had filtered ahead already.
    plan.Clear();
    bool keep = true;

    // Ready to filter: this module and the band filters after it under the
    // same parent, which the parent runs next in this pass on the same
    // values; then the band filters under each one filtered, which it runs
    // when it publishes.
    struct Job {
        TVRIIR* module;
        const double* in;
        unsigned int n;
        unsigned int offered;
    };
    std::vector<Job> ready;
    auto add = [&ready, &keep](VAZModule* child, const double* in, unsigned int n) {
        auto* m = dynamic_cast<TVRIIR*>(child);
        if (m != nullptr && m->filteredAhead >= 0)
            keep = false;
        if (m != nullptr && Groupable(m))
            ready.push_back({m, in, std::min(n, m->GetOBSize()), n});
    };
    bool reached = false;
    for (const ModuleInfo& info : parent->GetConnectedModuleList()) {
        reached = reached || info.module == this;
        if (reached && info.requiredOutputs != 0)
            add(info.module, in0, n0);
    }
    for (std::size_t p = 0; p < peers.size(); ++p)
        for (const ModuleInfo& info : peers[p]->GetConnectedModuleList())
            if (info.requiredOutputs != 0)
                add(info.module, peerValues[p].first, peerValues[p].second);

    // Each round fills the lanes with ready filters of the first one's
    // section count and frame length; the children of those filtered become
    // ready in turn, so that the lanes rarely run half empty.
    const auto lanes = static_cast<std::size_t>(DspIIRState::GroupLanes());
    std::vector<Job> group;
    std::vector<DspIIRState*> states;
    std::vector<const double*> ins;
    std::vector<double*> outs;
    std::vector<double> gains;
    while (!ready.empty()) {
        group.clear();
        const Job lead = ready.front();
        for (std::size_t k = 0; k < ready.size() && group.size() < lanes;) {
            const Job& job = ready[k];
            if (job.n == lead.n &&
                job.module->filterState.Sections() == lead.module->filterState.Sections()) {
                group.push_back(job);
                ready.erase(ready.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                ++k;
            }
        }
        states.clear();
        ins.clear();
        outs.clear();
        gains.clear();
        for (const Job& job : group) {
            states.push_back(&job.module->filterState);
            ins.push_back(job.in);
            outs.push_back(static_cast<double*>(job.module->GetOutBuffer(VAZ_DT_DOUBLE)));
            gains.push_back(job.module->gain);
        }
        // Refused, they filter themselves when their turn comes.
        if (!DspIIRState::FilterGroup(states.data(), ins.data(), outs.data(),
                                      static_cast<int>(group.size()), static_cast<int>(lead.n),
                                      gains.data()))
            continue;
        plan.groups.emplace_back(plan.modules.size(), group.size());
        for (std::size_t k = 0; k < group.size(); ++k) {
            TVRIIR* m = group[k].module;
            m->filteredAhead = static_cast<int>(group[k].n);
            plan.modules.push_back(m);
            plan.states.push_back(states[k]);
            plan.ins.push_back(ins[k]);
            plan.outs.push_back(outs[k]);
            plan.counts.push_back(group[k].n);
            plan.offered.push_back(group[k].offered);
            plan.sections.push_back(m->filterState.Sections());
            for (const ModuleInfo& info : m->GetConnectedModuleList())
                if (info.requiredOutputs != 0)
                    add(info.module, outs[k], group[k].n);
        }
    }
    if (keep) {
        plan.version = GraphVersion();
        plan.parent = parent;
        plan.in0 = in0;
        plan.n0 = n0;
        plan.peers = std::move(peers);
        plan.peerValues = std::move(peerValues);
    } else {
        plan.Clear();
    }
}

bool TVRIIR::ReplayAhead(AheadPlan& plan) {
    // Every filter must still be one that would be grouped, with the same
    // sections, buffer and count; the inputs are the parent's values (as
    // checked by the caller) or the buffers of filters checked here.
    const std::size_t count = plan.modules.size();
    for (std::size_t i = 0; i < count; ++i) {
        TVRIIR* m = plan.modules[i];
        if (!Groupable(m) || m->filterState.Sections() != plan.sections[i] ||
            m->GetOutBuffer(VAZ_DT_DOUBLE) != plan.outs[i] ||
            plan.counts[i] != std::min(plan.offered[i], m->GetOBSize()))
            return false;
    }
    plan.gains.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        plan.gains[i] = plan.modules[i]->gain;
    for (const auto& [first, size] : plan.groups) {
        if (!DspIIRState::FilterGroup(&plan.states[first], &plan.ins[first], &plan.outs[first],
                                      static_cast<int>(size), static_cast<int>(plan.counts[first]),
                                      &plan.gains[first])) {
            // Those not yet filtered filter themselves when their turn comes.
            plan.Clear();
            return true;
        }
        for (std::size_t k = first; k < first + size; ++k)
            plan.modules[k]->filteredAhead = static_cast<int>(plan.counts[k]);
    }
    return true;
}

template <class PerRoot> double TVRIIR::SumRootDelays(PerRoot perRoot) const {
    double sum = 0.0;
    std::complex<double> roots[2];
    const unsigned int sections = filterOrder / 2u;
    if (filterOrder >= 2) {
        for (unsigned int i = 0; i < sections; ++i) {
            const double* s = &taps[6 * i];
            int count = QuadraticRoots(s[1] / s[0], s[2] / s[0], false, roots);
            for (int k = 0; k < count; ++k)
                sum += perRoot(roots[k]);
            count = QuadraticRoots(s[4] / s[3], s[5] / s[3], true, roots);
            for (int k = 0; k < count; ++k)
                sum -= perRoot(roots[k]);
        }
    }
    if (filterOrder % 2 == 1) {
        // The first-order section: b0 b1 a0 a1 at the start of taps for
        // order 1, else in the last section's slots.
        const double* s = &taps[6 * sections];
        const double b0 = s[0], b1 = s[1];
        const double a0 = filterOrder == 1 ? s[2] : s[3];
        const double a1 = filterOrder == 1 ? s[3] : s[4];
        if (b1 / b0 != 0.0)
            sum += perRoot(std::complex<double>(-b1 / b0, 0.0));
        sum -= perRoot(std::complex<double>(-a1 / a0, 0.0));
    }
    return sum;
}

double TVRIIR::GetPhaseDelay(double f) {
    // A filter that passes its input (switched off, or never designed)
    // contributes nothing.
    if (!filterActive || !filterState.IsInitialized())
        return VAZModule::GetPhaseDelay(f);
    const double w = 2.0 * kPi * f / SampleRate;
    const double samples =
        SumRootDelays([w](std::complex<double> rho) { return RootPhaseDelay(rho, w); });
    return samples / SampleRate + VAZModule::GetPhaseDelay(f);
}

double TVRIIR::GetGroupDelay(double f) {
    if (!filterActive || !filterState.IsInitialized())
        return VAZModule::GetGroupDelay(f);
    const double w = 2.0 * kPi * f / SampleRate;
    const double samples =
        SumRootDelays([w](std::complex<double> rho) { return RootGroupDelay(rho, w); });
    return samples / SampleRate + VAZModule::GetGroupDelay(f);
}

double TVRIIR::GetAmplitudeResponse(double f) {
    if (!filterActive || !filterState.IsInitialized())
        return VAZModule::GetAmplitudeResponse(f);
    const double w = 2.0 * kPi * f / SampleRate;
    const std::complex<double> e1 = std::polar(1.0, w);
    const unsigned int sections = filterOrder / 2u;
    double q = filterOrder >= 2 ? IIRCascadeMagnitude(taps.data(), sections, w) : 1.0;
    if (filterOrder % 2 == 1) {
        const double* s = &taps[6 * sections];
        const double b0 = s[0], b1 = s[1];
        const double a0 = filterOrder == 1 ? s[2] : s[3];
        const double a1 = filterOrder == 1 ? s[3] : s[4];
        q *= std::abs(b0 + b1 * e1);
        q /= std::abs(a0 + a1 * e1);
    }
    // Report the plain high-pass: undo the integrators' 1/(1 - z^-1) and
    // their 1/fs factors held in gain.
    if (integrationOrder > 0 && Type == VAZModuleType::TVRHPIIR)
        for (unsigned int k = 0; k < integrationOrder; ++k)
            q *= SampleRate * std::abs(1.0 - e1);
    q *= VAZModule::GetAmplitudeResponse(f);
    return q * gain;
}

// ---------------------------------------------------------------------------
// High-pass and low-pass

namespace {

// A cut-off must lie in [0, fs/2) of the parent's rate; written so that NaN
// fails as well.
bool CutOffInRange(double f, double parentRate) {
    return f >= 0.0 && f < parentRate * 0.5;
}

} // namespace

TVRHPIIR::TVRHPIIR() {
    SetType(VAZModuleType::TVRHPIIR);
    cutOffFrequency1 = 1.0;
    cutOffFrequency2 = 0.0;
}

TVRHPIIR::~TVRHPIIR() = default;

int TVRHPIIR::SetCutOffFrequency2(double) {
    return 0;
}

int TVRHPIIR::CheckFrequencies() {
    if (!CutOffInRange(cutOffFrequency1, GetParentsSampleRate()))
        return kBadArgument;
    filterActive = cutOffFrequency1 != 0.0;
    NoteGraphChange();
    return 0;
}

TVRTPIIR::TVRTPIIR() {
    SetType(VAZModuleType::TVRTPIIR);
    cutOffFrequency1 = 10.0;
    cutOffFrequency2 = 0.0;
}

TVRTPIIR::~TVRTPIIR() = default;

int TVRTPIIR::SetCutOffFrequency2(double) {
    return 0;
}

int TVRTPIIR::CheckFrequencies() {
    if (!CutOffInRange(cutOffFrequency1, GetParentsSampleRate()))
        return kBadArgument;
    filterActive = cutOffFrequency1 != 0.0;
    NoteGraphChange();
    return 0;
}

// ---------------------------------------------------------------------------
// TVRDCRemover

TVRDCRemover::TVRDCRemover() {
    SetType(VAZModuleType::TVRDCRemover);
    SetNativeInput(VAZ_DT_DOUBLE);
    SetNativeOutput(VAZ_DT_DOUBLE);
    SetRBUsage(RB_NONE);
}

TVRDCRemover::~TVRDCRemover() {
    filterState.Release();
}

int TVRDCRemover::SetCutOffFrequency1(double f) {
    if (f == cutOffFrequency1)
        return 0;
    const double previous = cutOffFrequency1;
    cutOffFrequency1 = f;
    const int check = CheckFrequencies();
    if (check != 0) {
        cutOffFrequency1 = previous;
        return check;
    }
    return ReconfigureFilter();
}

int TVRDCRemover::SetCutOffFrequency2(double) {
    return 0;
}

int TVRDCRemover::SetFilterOrder(unsigned char n) {
    return n == 1 ? 0 : kBadArgument;
}

int TVRDCRemover::CheckFrequencies() {
    if (!CutOffInRange(cutOffFrequency1, GetParentsSampleRate()))
        return kBadArgument;
    filterActive = cutOffFrequency1 != 0.0;
    return 0;
}

int TVRDCRemover::CalcTaps() {
    if (!filterActive)
        return kInactive;
    const double x = 1.0 - 2.0 * std::sin(kPi * cutOffFrequency1 / GetParentsSampleRate());
    taps[0] = 1.0;
    taps[1] = -1.0;
    taps[2] = 1.0;
    taps[3] = -x;
    gain = 0.5 * x + 0.5;
    return 0;
}

int TVRDCRemover::ReconfigureFilter() {
    const int r = CalcTaps();
    if (r != 0)
        return r;
    filterState.Release();
    filterState.InitDirect(taps, filterOrder);
    return 0;
}

int TVRDCRemover::SetSampleRate(double rate) {
    int r = VAZModule::SetSampleRate(rate);
    if (r != 0)
        return r;
    r = CheckFrequencies();
    if (r != 0)
        return r;
    return ReconfigureFilter();
}

int TVRDCRemover::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    requiredOutputs |= VAZDataTypeBit(VAZ_DT_DOUBLE);
    return 1;
}

int TVRDCRemover::SignalProcessing() {
    VAZModule::SignalProcessing();
    return FilterFrame(*this, filterState, filterActive, gain);
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(TVRHPIIR*& module, VAZModule* parent, double cutOff, unsigned char filterOrder) {
    return VAZAutoConnect(module, parent, cutOff, filterOrder, 0);
}

int VAZAutoConnect(TVRHPIIR*& module, VAZModule* parent, double cutOff, unsigned char filterOrder,
                   unsigned char integrationOrder) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRHPIIR,
        [&](const TVRHPIIR& m) {
            return m.GetFilterOrder() == filterOrder &&
                   m.GetIntegrationOrder() == integrationOrder &&
                   VAZFactory::WithinRel(m.GetCutOffFrequency1(), cutOff, 0.01);
        },
        [&](TVRHPIIR& m) {
            m.SetCutOffFrequency1(cutOff);
            m.SetFilterOrder(filterOrder);
            m.SetIntegrationOrder(integrationOrder);
        });
}

int VAZAutoConnect(TVRTPIIR*& module, VAZModule* parent, double cutOff, unsigned char filterOrder) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRTPIIR,
        [&](const TVRTPIIR& m) {
            return m.GetFilterOrder() == filterOrder &&
                   VAZFactory::WithinRel(m.GetCutOffFrequency1(), cutOff, 0.01);
        },
        [&](TVRTPIIR& m) {
            m.SetCutOffFrequency1(cutOff);
            m.SetFilterOrder(filterOrder);
        });
}

int VAZAutoConnect(TVRDCRemover*& module, VAZModule* parent, double cutOff) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRDCRemover,
        [&](const TVRDCRemover& m) {
            return VAZFactory::WithinRel(m.GetCutOffFrequency1(), cutOff, 0.01);
        },
        [&](TVRDCRemover& m) { m.SetCutOffFrequency1(cutOff); });
}
