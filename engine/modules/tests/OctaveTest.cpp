// Fractional-octave bands: the band system against tables computed from the
// standard formulas (engine/tests/data/octave/bands.txt), the band bank the
// analysis module builds under a channel input, and band levels of tones
// driven through a scripted front end.
#include "../../core/tests/EngineTestSupport.h"
#include "../../core/tests/InputTestSupport.h"
#include "VAZDecimator.h"
#include "VAZIIR.h"
#include "VAZSubOctave.h"
#include "VAZSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vaz_test::kPi;
namespace T = VAZModuleType;

// ---------------------------------------------------------------------------
// Reference tables

struct BandCase {
    // The case line fills the numbers, and the mid, edge and nominal lines after it fill the
    // lists. There is one edge more than there are bands, since neighbours share theirs.
    int divider = 0;
    double fLow = 0, fHigh = 0;
    int count = 0;
    double first = 0, last = 0;
    std::vector<double> mids, edges, nominal;
};

std::vector<double> Numbers(std::istringstream& in) {
    std::vector<double> v;
    double x;
    // Reading ends at the first token that is no number, so a damaged line gives a short list,
    // which the size check in ExpectList reports.
    while (in >> x)
        v.push_back(x);
    return v;
}

const std::vector<BandCase>& Reference() {
    // The file is read on the first call and kept for the whole test run. A case line has to come
    // before its mid, edge and nominal lines, because these are stored in the last case added.
    static const std::vector<BandCase> cases = [] {
        std::vector<BandCase> out;
        std::ifstream file(std::string(PX_TEST_DATA_DIR) + "/octave/bands.txt");
        // The lambda returns a value, so a fatal ASSERT cannot be used here; a missing file is
        // reported and leaves an empty list.
        EXPECT_TRUE(file.good()) << "reference data missing";
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "case") {
                BandCase c;
                in >> c.divider >> c.fLow >> c.fHigh >> c.count >> c.first >> c.last;
                out.push_back(c);
            } else if (tag == "mid") {
                out.back().mids = Numbers(in);
            } else if (tag == "edge") {
                out.back().edges = Numbers(in);
            } else if (tag == "nominal") {
                out.back().nominal = Numbers(in);
            }
        }
        return out;
    }();
    return cases;
}

std::string Name(const BandCase& c) {
    std::ostringstream s;
    s << "divider " << c.divider << ", " << c.fLow << " to " << c.fHigh << " Hz";
    return s.str();
}

// The list is built by repeated multiplication: a few ulps per band.
void ExpectList(const std::vector<double>& actual, const std::vector<double>& expected, double tol,
                const std::string& what) {
    // The sizes must agree before the loop indexes both lists. A failure leaves only this helper,
    // and the calling test goes on. The tolerance is relative, as the frequencies span several
    // decades.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol * expected[i]) << what << " at " << i;
}

TEST(OctaveBands, SelectionMatchesTheStandardTables) {
    // With an empty table the loop would run zero times and the test would pass without checking
    // anything.
    ASSERT_FALSE(Reference().empty());
    for (const BandCase& c : Reference()) {
        SCOPED_TRACE(Name(c));
        double first = -1, last = -1;
        int count = -1;
        EXPECT_EQ(
            VAZSubOctave::ProposeFrequencyBounds(c.divider, c.fLow, c.fHigh, first, last, count),
            0);
        EXPECT_EQ(count, c.count);
        EXPECT_NEAR(first, c.first, 1e-12 * c.first);
        EXPECT_NEAR(last, c.last, 1e-12 * c.last);

        // Three slots more than needed show that the number written follows the bands found and
        // not the capacity.
        std::vector<double> mids(c.mids.size() + 3, -1.0);
        const int written = VAZSubOctave::GetFrequencyBands(c.divider, c.fLow, c.fHigh, mids.data(),
                                                            static_cast<int>(mids.size()), count);
        EXPECT_EQ(written, c.count);
        EXPECT_EQ(count, c.count);
        // The max keeps a negative result from turning into a huge size.
        mids.resize(static_cast<std::size_t>(std::max(written, 0)));
        ExpectList(mids, c.mids, 1e-13, "mids");
    }
}

TEST(OctaveBands, ModuleListsMatchTheStandardTables) {
    for (const BandCase& c : Reference()) {
        SCOPED_TRACE(Name(c));
        VAZSubOctave so;
        ASSERT_EQ(so.SetOctaveDivider(c.divider), 0);
        ASSERT_EQ(so.SetFrequencyRange(c.fLow, c.fHigh), 0);
        std::vector<double> mids, edges, nominal;
        so.GetMidFrequencies(mids);
        so.GetBandEdgeFrequencies(edges);
        so.GetNominalMidFrequencies(nominal);
        ExpectList(mids, c.mids, 1e-13, "mids");
        ExpectList(edges, c.edges, 1e-13, "edges");
        // Nominal values are short decimals, exact up to one rounding.
        ExpectList(nominal, c.nominal, 1e-14, "nominal");
    }
}

// A range selects every band whose nominal mid frequency lies in it, for
// every divider, also where the exact mid frequency lies just outside (the
// thirds at 19.95 Hz and 12589 Hz, the octave at 15.85 Hz).
TEST(OctaveBands, NominalMidFrequenciesInsideTheRangeSelectTheirBands) {
    struct Case {
        int divider;
        double fLow, fHigh;
        int count;
        double firstNominal, lastNominal;
    } cases[] = {
        {1, 20, 20000, 10, 31.5, 16000}, {2, 20, 20000, 20, 26.6, 18800},
        {3, 20, 20000, 31, 20, 20000},   {4, 20, 20000, 40, 20.5, 17300},
        {5, 20, 20000, 50, 20.9, 18200}, {6, 20, 20000, 60, 21.1, 18800},
        {1, 16, 16000, 11, 16, 16000},   {3, 20, 12500, 29, 20, 12500},
        {3, 25, 10000, 27, 25, 10000},   {3, 1250, 1260, 1, 1250, 1250},
        {3, 21, 24000, 30, 25, 20000},   {6, 21.1, 21.2, 1, 21.1, 21.1},
    };
    // The range is compared with nominal values: 1250 to 1260 Hz selects one third-octave band,
    // nominally 1250 Hz with an exact mid near 1258.9 Hz.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.divider) + ": " + std::to_string(c.fLow) + " to " +
                     std::to_string(c.fHigh));
        VAZSubOctave so;
        ASSERT_EQ(so.SetOctaveDivider(c.divider), 0);
        ASSERT_EQ(so.SetFrequencyRange(c.fLow, c.fHigh), 0);
        std::vector<double> nominal, mids;
        so.GetNominalMidFrequencies(nominal);
        so.GetMidFrequencies(mids);
        ASSERT_EQ(nominal.size(), static_cast<std::size_t>(c.count));
        EXPECT_NEAR(nominal.front(), c.firstNominal, 1e-9 * c.firstNominal);
        EXPECT_NEAR(nominal.back(), c.lastNominal, 1e-9 * c.lastNominal);
        // The static selection agrees with the module's list.
        double first = 0, last = 0;
        int count = 0;
        VAZSubOctave::ProposeFrequencyBounds(c.divider, c.fLow, c.fHigh, first, last, count);
        EXPECT_EQ(count, c.count);
        // Only the first band is compared bit for bit. The module's list reaches its last entry by
        // repeated multiplication, so that one may differ by rounding.
        EXPECT_EQ(first, mids.front());
    }
}

TEST(OctaveBands, NominalRoundingOfSingleValues) {
    // Dividers 1 and 3 snap to the preferred series, 31.6228 to 31.5. The others round to digits:
    // 3758.37 keeps three and gives 3760, 4216.97 keeps two and gives 4200. The values just beside
    // 100 and 0.1 check that rounding noise at a decade border does not pick a wrong neighbour.
    struct Case {
        int divider;
        double mid, nominal;
    } cases[] = {
        {6, 1059.25, 1060},    {6, 3758.37, 3760},     {6, 4216.97, 4200}, // 3 or 2 digits
        {2, 37.5837, 37.6},    {4, 4.0, 4.0},          {5, 4.0004, 4.0},   // m = 4 still 3 digits
        {3, 3981.07, 4000},    {3, 1258.93, 1250},     {1, 31.6228, 31.5}, // preferred series
        {1, 7943.28, 8000},    {3, 0.125893, 0.125},   {3, 99.99999999, 100},
        {2, 99.99999999, 100}, {3, 0.1000000001, 0.1},
    };
    for (const Case& c : cases) {
        double nominal = -1;
        // A count of 1 lets the addresses of two plain doubles stand in for the arrays.
        CalcNominalFrequencies(c.divider, 1, &c.mid, &nominal);
        EXPECT_NEAR(nominal, c.nominal, 1e-12 * c.nominal) << c.divider << " " << c.mid;
    }
}

TEST(OctaveBands, InvalidArgumentsZeroEveryOutput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int divider;
        double fLow, fHigh;
    } cases[] = {{0, 20, 20000},  {7, 20, 20000}, {3, 1000, 1000},
                 {3, 2000, 1000}, {3, 0, 1000},   {3, -5, 1000},
                 {3, nan, 1000},  {3, 20, nan},   {3, 20, std::numeric_limits<double>::infinity()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.divider) + " " + std::to_string(c.fLow) + " " +
                     std::to_string(c.fHigh));
        double first = -1, last = -1;
        int count = -1;
        // The function returns 0 for refused arguments as it does for good ones; a caller
        // recognises the refusal by the count of 0. The outputs start at -1 so that an untouched
        // one would show.
        EXPECT_EQ(
            VAZSubOctave::ProposeFrequencyBounds(c.divider, c.fLow, c.fHigh, first, last, count),
            0);
        EXPECT_EQ(first, 0.0);
        EXPECT_EQ(last, 0.0);
        EXPECT_EQ(count, 0);
        std::vector<double> mids(5, -1.0);
        count = -1;
        // The capacity passed is 4 although the vector has 5 entries: the function has to clear
        // the four it was given and leave the fifth at -1.
        EXPECT_EQ(
            VAZSubOctave::GetFrequencyBands(c.divider, c.fLow, c.fHigh, mids.data(), 4, count), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(mids, (std::vector<double>{0, 0, 0, 0, -1}));
    }
}

TEST(OctaveBands, SmallCapacityWritesWhatFitsAndReportsTheFullCount) {
    std::vector<double> mids(10, -1.0);
    int count = 0;
    // The return value is the number written, 4, while count reports all 31 bands, so a caller can
    // tell that the buffer was too small.
    EXPECT_EQ(VAZSubOctave::GetFrequencyBands(3, 20, 20000, mids.data(), 4, count), 4);
    EXPECT_EQ(count, 31);
    // The fourth band from 19.9526 Hz lies three steps of 10^0.1 higher, at 39.8107 Hz.
    EXPECT_NEAR(mids[3], 39.8107, 1e-4);
    EXPECT_EQ(mids[4], -1.0);
    EXPECT_EQ(VAZSubOctave::GetFrequencyBands(3, 20, 20000, mids.data(), -2, count), 0);
    // A null buffer writes nothing but still delivers the full count, which lets a caller ask for
    // the size first.
    EXPECT_EQ(VAZSubOctave::GetFrequencyBands(3, 20, 20000, nullptr, 10, count), 0);
    EXPECT_EQ(count, 31);
}

TEST(OctaveBands, FilterOrderPerDivider) {
    VAZSubOctave so;
    // Before a divider has been set there is no filter order, which reads as -1.
    EXPECT_EQ(so.GetOrder(), -1);
    const int orders[] = {6, 16, 16, 30, 30, 30};
    for (int b = 1; b <= 6; ++b) {
        ASSERT_EQ(so.SetOctaveDivider(b), 0);
        EXPECT_EQ(so.GetOrder(), orders[b - 1]) << b;
    }
}

TEST(OctaveBands, RejectedSettingsKeepTheirPreviousValuesAndLists) {
    VAZSubOctave so;
    EXPECT_EQ(so.GetType(), T::VAZSubOctave);
    // A fresh instance reads back 0 to 0 after a refused range.
    double lo = -1, hi = -1;
    // 0.05 Hz lies below the lower limit of 0.1 Hz.
    EXPECT_EQ(so.SetFrequencyRange(0.05, 100), -100);
    so.GetFrequencyRange(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);

    ASSERT_EQ(so.SetOctaveDivider(3), 0);
    ASSERT_EQ(so.SetFrequencyRange(20, 20000), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pairs cover a start below the limit, an empty range, a reversed range, an end above
    // 40000 Hz and a NaN on either side. A NaN fails ordinary comparisons, so it needs to be
    // refused as well.
    const double ranges[][2] = {{0.09, 100},   {100, 100}, {200, 100},
                                {10, 40000.1}, {nan, 100}, {10, nan}};
    for (const auto& r : ranges)
        EXPECT_EQ(so.SetFrequencyRange(r[0], r[1]), -100) << r[0] << " " << r[1];
    for (int d : {0, 7, -1})
        EXPECT_EQ(so.SetOctaveDivider(d), -100) << d;
    EXPECT_EQ(so.GetOctaveDivider(), 3);
    so.GetFrequencyRange(lo, hi);
    EXPECT_EQ(lo, 20.0);
    EXPECT_EQ(hi, 20000.0);
    const double* mids = nullptr;
    int n = 0;
    // The lists still hold the 31 bands from 20 to 20000 Hz: a refused range or divider must not
    // clear or rebuild them.
    so.GetMidFrequencies(mids, n);
    ASSERT_EQ(n, 31);
    EXPECT_NEAR(mids[0], 19.9526, 1e-4);

    // The limits themselves are accepted.
    EXPECT_EQ(so.SetFrequencyRange(0.1, 40000), 0);
    so.GetMidFrequencies(mids, n);
    // The mids run in steps of 10^0.1 from 0.1 Hz to 39811 Hz, nominally 40000 Hz: 56 steps and so
    // 57 bands.
    EXPECT_EQ(n, 57);
}

TEST(OctaveBands, EmptyListsGiveNullAndOverwriteTheCallersVector) {
    VAZSubOctave so;
    ASSERT_EQ(so.SetOctaveDivider(1), 0);
    // The range is valid and accepted although the octave mids next to it, 1000 and 1995 Hz, both
    // lie outside, so success here does not promise any bands.
    ASSERT_EQ(so.SetFrequencyRange(1001, 1002), 0); // no octave band inside
    std::vector<double> v{1, 2, 3};
    so.GetMidFrequencies(v);
    EXPECT_TRUE(v.empty());
    v = {1, 2, 3};
    so.GetBandEdgeFrequencies(v);
    EXPECT_TRUE(v.empty());
    v = {1, 2, 3};
    so.GetNominalMidFrequencies(v);
    EXPECT_TRUE(v.empty());
    const double* p = &v[0];
    int n = 5;
    so.GetBandEdgeFrequencies(p, n);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0);

    // A longer caller vector shrinks to the list.
    ASSERT_EQ(so.SetFrequencyRange(20, 20000), 0);
    v.assign(40, 7.0);
    so.GetNominalMidFrequencies(v);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v.front(), 31.5);
    so.GetBandEdgeFrequencies(p, n);
    // Ten octave bands have eleven edges.
    EXPECT_EQ(n, 11);
}

TEST(OctaveBands, SlowResultParametersRoundTrip) {
    VAZSubOctave so;
    int type = -1, count = -1;
    double time = -1;
    so.GetSlowResultParameters(type, time, count);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(count, 0);
    // The setter stores what it gets, even a negative time and count, so its 0 says nothing about
    // whether the values can be used.
    EXPECT_EQ(so.SetSlowResultParameters(12345, -3.5, -2), 0); // no checks
    so.GetSlowResultParameters(type, time, count);
    EXPECT_EQ(type, 12345);
    EXPECT_EQ(time, -3.5);
    EXPECT_EQ(count, -2);
}

// ---------------------------------------------------------------------------
// Band bank under a channel input

using Device = ScriptedDeviceT<ZDDevice>;

// Keeps every frame of band values the analysis module hands on.
class BandSink : public VAZModule {
public:
    BandSink() {
        SetType(T::VAZEndpointTime);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
    }
    // The base class runs first, and if it reports an error nothing is recorded, so frames and
    // history only cover good passes.
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
        // Without a parent buffer the range is empty, which clears last; the frame still counts
        // and adds an empty entry to history.
        last.assign(in, in + (in ? GetParentsOBNumValuesAvailable() : 0));
        history.push_back(last);
        ++frames;
        return 0;
    }
    std::vector<double> last;
    std::vector<std::vector<double>> history;
    int frames = 0;
};

// Every module below root, each once.
std::vector<VAZModule*> Subtree(VAZModule* root) {
    // Walks down from root with a list of modules still to visit. The collector hangs under every
    // band's last module and is reached by many routes; without the seen set it would appear once
    // for each of them. The root itself is not in the result, and the order says nothing about
    // frequency.
    std::vector<VAZModule*> out;
    std::set<VAZModule*> seen;
    std::vector<VAZModule*> todo{root};
    while (!todo.empty()) {
        VAZModule* m = todo.back();
        todo.pop_back();
        for (const VAZModule::ModuleInfo& info : m->GetConnectedModuleList())
            if (seen.insert(info.module).second) {
                out.push_back(info.module);
                todo.push_back(info.module);
            }
    }
    return out;
}

std::vector<VAZModule*> OfType(const std::vector<VAZModule*>& modules, unsigned int type) {
    std::vector<VAZModule*> out;
    for (VAZModule* m : modules)
        if (m->GetType() == type)
            out.push_back(m);
    return out;
}

// The types on the way from a module up to the root, the module first.
std::vector<unsigned int> PathTypes(VAZModule* m) {
    // Follows GetParent, which gives one parent per module, so for a module with several parents
    // this shows a single route. The caller starts at the band filters, below which the routes
    // join.
    std::vector<unsigned int> types;
    for (; m != nullptr; m = m->GetParent())
        types.push_back(m->GetType());
    return types;
}

// The band modules behind the analysis module: the collector's parents, or
// their parents when they are detectors.
std::vector<VAZModule*> BandModules(VAZSubOctave* so) {
    // Needs a module whose chain has been built, since its parent is taken to be the collector.
    // The collector lists its parents from the lowest band up, so an index in the result is a band
    // index.
    std::vector<VAZModule*> out;
    for (VAZModule* q : so->GetParent()->GetParentList())
        out.push_back(q->GetType() == T::TVRHPIIR ? q : q->GetParent());
    return out;
}

// Channel 0 of a scripted front end at fs, ten frames per second, with the
// sync registry the decimators register with.
class Channel {
public:
    explicit Channel(double fs) { BindInput(in, dev, 0, fs, 10.0); }

    // Acquisition passes as the manager runs them.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame; plain truncation would lose a frame whenever the
        // product falls just below a whole number.
        const int frames = static_cast<int>(seconds * in.GetFrameRate() + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The order matters: the device must hold a frame of data before the input acquires
            // it, and the children only run once the input reports that it is ready.
            dev.Produce(in.GetFrameSize());
            in.DistributeSynchronize();
            in.AcquireData(clock);
            if (in.IsReady()) {
                // The clock counts 10000 ticks per second, 1000 per frame at ten frames per
                // second. The added 0.2 keeps a quotient just below a whole number from being cut
                // to one tick less.
                clock += static_cast<std::int64_t>(10000.0 / in.GetFrameRate() + 0.2);
                in.SignalProcessing();
            }
        }
    }

    VAZSubOctave* Make(int divider, double fLow, double fHigh, int integrations = 0,
                       int detector = 100, double time = 0.1) {
        VAZSubOctave* so = nullptr;
        // The result must be 1, a new module. The defaults give a plain bank with a running RMS
        // detector of 0.1 s behind each band.
        EXPECT_EQ(VAZAutoConnect(so, &in, fLow, fHigh, divider, integrations, detector, time), 1);
        return so;
    }

    // The sink is owned by the graph once connected.
    BandSink* Attach(VAZSubOctave* so) {
        auto* sink = new BandSink;
        EXPECT_EQ(so->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
        return sink;
    }

    // Declared first: the registry outlives the modules.
    struct ScopedSync {
        // Being a member, it starts the registry before the input exists and shuts it down after
        // the input's destructor, since members are destroyed in reverse order.
        ScopedSync() { SyncManagerT::StartUp(); }
        ~ScopedSync() { SyncManagerT::ShutDown(); }
    } sync;
    // Also declared before the input, which is bound to it and therefore has to go first.
    Device dev;
    VAZInput in; // tears its graph down when it goes
    std::int64_t clock = 0;
};

TEST(OctaveChain, ThirdOctaveBankFromTheTopEdgeDown) {
    Channel ch(51200);
    VAZSubOctave* so = ch.Make(3, 20, 20000);
    std::vector<double> edges, mids;
    so->GetBandEdgeFrequencies(edges);
    so->GetMidFrequencies(mids);
    // 31 bands share their inner edges, which makes 32.
    ASSERT_EQ(edges.size(), 32u);

    VAZModule* collector = so->GetParent();
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(collector->GetType(), T::VAZStreamCollector);
    ASSERT_EQ(collector->GetParentList().size(), 31u);
    EXPECT_EQ(so->GetOBSize(), 31u);

    const std::vector<VAZModule*> all = Subtree(&ch.in);
    EXPECT_EQ(OfType(all, T::TVRHPIIR).size(), 31u);
    EXPECT_EQ(OfType(all, T::TVRTRMS).size(), 31u);
    EXPECT_EQ(OfType(all, T::VAZStreamCollector).size(), 1u);
    // Low-pass filters at the edges 22387.2 Hz down to 22.3872 Hz, each once.
    std::vector<double> lowPass;
    for (VAZModule* m : OfType(all, T::TVRTPIIR)) {
        auto* lp = static_cast<TVRTPIIR*>(m);
        EXPECT_EQ(lp->GetFilterOrder(), 16);
        lowPass.push_back(lp->GetCutOffFrequency1());
    }
    // The walk through the graph gives no frequency order, so the cut-offs are sorted before they
    // are compared with the edges.
    std::sort(lowPass.begin(), lowPass.end());
    // The lowest edge is left out: it is only the high-pass cut-off of the lowest band and needs
    // no low-pass.
    ExpectList(lowPass, std::vector<double>(edges.begin() + 1, edges.end()), 1e-12, "low-pass");
    EXPECT_FALSE(OfType(all, T::VAZDown).empty());

    // Band k, lowest first: detector, high-pass at e(k) behind the low-pass
    // at e(k+1) (directly or through that low-pass's decimator), running at
    // a rate that carries the band, reduced for the low bands.
    const std::vector<VAZModule*> bands = BandModules(so);
    for (std::size_t k = 0; k < bands.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(collector->GetParentList()[k]->GetType(), T::TVRTRMS);
        // The cast checks the type before the filter calls below rely on it.
        auto* hp = dynamic_cast<TVRHPIIR*>(bands[k]);
        ASSERT_NE(hp, nullptr);
        EXPECT_NEAR(hp->GetCutOffFrequency1(), edges[k], 1e-12 * edges[k]);
        EXPECT_EQ(hp->GetFilterOrder(), 16);
        EXPECT_EQ(hp->GetIntegrationOrder(), 0);
        VAZModule* above = hp->GetParent();
        // When the low-pass output is decimated the high-pass hangs under the decimator, so one
        // more step up leads to the low-pass.
        if (above->GetType() == T::VAZDown)
            above = above->GetParent();
        ASSERT_EQ(above->GetType(), T::TVRTPIIR);
        EXPECT_NEAR(static_cast<TVRTPIIR*>(above)->GetCutOffFrequency1(), edges[k + 1],
                    1e-12 * edges[k + 1]);
        // The rate must exceed twice the band's upper edge, or decimation would have folded part
        // of the band.
        EXPECT_GT(hp->GetSampleRate(), 2.0 * edges[k + 1]);
    }
    EXPECT_LT(bands.front()->GetSampleRate(), 2000.0);
    // The top band ends at 22387.2 Hz and needs more than 44774 Hz, so 51200 Hz cannot be halved
    // for it.
    EXPECT_EQ(bands.back()->GetSampleRate(), 51200.0);
    // A decimator follows exactly those low-passes that run above 1000 Hz
    // and whose edge allows a factor of 2 or more.
    for (VAZModule* m : OfType(all, T::TVRTPIIR)) {
        auto* lp = static_cast<TVRTPIIR*>(m);
        const double rate = lp->GetSampleRate();
        std::vector<VAZModule*> downs;
        lp->GetConnectedModules(T::VAZDown, downs);
        // Both conditions are needed: a low-pass at 1000 Hz or below gets no decimator even if its
        // edge would allow a factor of 2.
        EXPECT_EQ(downs.size(),
                  rate > 1000.0 && VAZDown::GetDownFactor(rate, lp->GetCutOffFrequency1(), 16) >= 2
                      ? 1u
                      : 0u)
            << lp->GetCutOffFrequency1() << " Hz at " << rate << " Hz";
    }

    BandSink* sink = ch.Attach(so);
    ch.Run(0.3);
    EXPECT_EQ(sink->frames, 3);
    EXPECT_EQ(sink->last.size(), 31u);
}

TEST(OctaveChain, SingleBandAndLowRates) {
    // The first case selects a single band whose edges, 891.251 and 1122.02 Hz, are 1000 Hz
    // divided and multiplied by 10^0.05. The second starts at 1000 Hz, which is not above the
    // decimation threshold, so its 14 bands stay at the input rate.
    struct Case {
        double fs, fLow, fHigh;
        std::size_t bands;
        bool decimates;
    } cases[] = {{51200, 1000, 1000.5, 1, true}, {1000, 20, 400, 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fs);
        Channel ch(c.fs);
        VAZSubOctave* so = ch.Make(3, c.fLow, c.fHigh);
        BandSink* sink = ch.Attach(so);
        const std::vector<VAZModule*> all = Subtree(&ch.in);
        EXPECT_EQ(OfType(all, T::TVRHPIIR).size(), c.bands);
        EXPECT_EQ(OfType(all, T::TVRTRMS).size(), c.bands);
        EXPECT_EQ(OfType(all, T::VAZDown).empty(), !c.decimates);
        // Without decimation every low-pass hangs directly under the input.
        if (!c.decimates) {
            for (VAZModule* lp : OfType(all, T::TVRTPIIR))
                EXPECT_EQ(lp->GetParent(), &ch.in);
        }
        if (c.bands == 1) {
            // One band needs one low-pass, so it is the only module under the input and can be
            // taken from the front of the list.
            ASSERT_EQ(ch.in.GetNumConnected(), 1u);
            auto* lp = static_cast<TVRTPIIR*>(ch.in.GetConnectedModuleList().front().module);
            EXPECT_NEAR(lp->GetCutOffFrequency1(), 1122.02, 0.01);
            auto* hp = static_cast<TVRHPIIR*>(BandModules(so)[0]);
            EXPECT_NEAR(hp->GetCutOffFrequency1(), 891.251, 0.001);
            EXPECT_EQ(hp->GetParent()->GetType(), T::VAZDown);
            EXPECT_EQ(hp->GetParent()->GetParent(), lp);
        }
        ch.Run(0.2);
        EXPECT_EQ(sink->last.size(), c.bands);
    }
}

TEST(OctaveChain, RefusedSettingsBuildNothing) {
    Channel ch(51200);
    struct Case {
        int divider;
        double fLow, fHigh;
        // A divider outside 1 to 6 gives -100. No band to build gives -105, both for 1001 to 1002
        // Hz, which is accepted but holds no octave mid, and for a start of 0.01 Hz, which is
        // refused and leaves the range at 0 to 0.
        int result;
    } cases[] = {
        {0, 20, 20000, -100}, {7, 20, 20000, -100}, {1, 1001, 1002, -105}, {3, 0.01, 20000, -105}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divider);
        VAZSubOctave so;
        // The results of the setters are ignored on purpose: what counts is how the build reacts
        // to settings that were not taken.
        so.SetOctaveDivider(c.divider);
        so.SetFrequencyRange(c.fLow, c.fHigh);
        EXPECT_EQ(so.ConstructModuleChain(&ch.in), c.result);
        EXPECT_EQ(so.GetParent(), nullptr);
        EXPECT_EQ(ch.in.GetNumConnected(), 0u);

        // The factory drops a module that got no chain: nobody would own it.
        VAZSubOctave* made = &so;
        // The pointer starts at a valid object to show that the factory sets it to null on
        // failure. It returns -100 here even where the build itself gives -105.
        EXPECT_EQ(VAZAutoConnect(made, &ch.in, c.fLow, c.fHigh, c.divider, 0, 100, 0.1), -100);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(ch.in.GetNumConnected(), 0u);
    }
    VAZSubOctave so;
    so.SetOctaveDivider(3);
    so.SetFrequencyRange(20, 20000);
    EXPECT_EQ(so.ConstructModuleChain(nullptr), -100);
    VAZSubOctave* made = &so;
    EXPECT_EQ(VAZAutoConnect(made, nullptr, 20, 20000, 3, 0, 100, 0.1), -100);
    EXPECT_EQ(made, nullptr);
}

TEST(OctaveChain, EveryBandIntegratesOrDifferentiatesExactlyAsOften) {
    // Positive counts integrate and negative ones differentiate. Integration is done inside the
    // high-pass filters and adds no module; differentiation adds VAZDiff modules on the way to the
    // bands.
    for (int n : {2, -1, -2}) {
        SCOPED_TRACE(n);
        Channel ch(51200);
        VAZSubOctave* so = ch.Make(3, 20, 20000, n);
        const std::vector<VAZModule*> all = Subtree(&ch.in);
        ASSERT_FALSE(OfType(all, T::VAZDown).empty());
        EXPECT_TRUE(OfType(all, T::VAZInt).empty());
        if (n > 0) {
            EXPECT_TRUE(OfType(all, T::VAZDiff).empty());
        }
        for (VAZModule* band : BandModules(so)) {
            auto* hp = static_cast<TVRHPIIR*>(band);
            EXPECT_EQ(hp->GetIntegrationOrder(), std::max(n, 0));
            const std::vector<unsigned int> path = PathTypes(band);
            // The bands share parts of their paths, so the total number of differentiators proves
            // nothing. Counting along each band's own route to the input shows that none is
            // skipped or applied twice.
            EXPECT_EQ(std::count(path.begin(), path.end(), T::VAZDiff), std::max(-n, 0))
                << hp->GetCutOffFrequency1();
        }
    }
}

TEST(OctaveChain, TwoModulesShareTheBankAndKeepTheirOwnDetectors) {
    Channel ch(51200);
    VAZSubOctave* a = ch.Make(3, 20, 20000, 0, 100, 0.1);
    const std::vector<VAZModule*> before = Subtree(&ch.in);
    // Same bands but another detector: 104 gives TVRTRMSExp modules, while 100 gives TVRTRMS.
    VAZSubOctave* b = ch.Make(3, 20, 20000, 0, 104, 0.125);
    const std::vector<VAZModule*> after = Subtree(&ch.in);
    for (unsigned int type : {T::TVRTPIIR, T::TVRHPIIR, T::VAZDown})
        EXPECT_EQ(OfType(after, type).size(), OfType(before, type).size()) << type;
    // The same filter objects serve both modules, so a change to one of these filters would reach
    // the results of both.
    EXPECT_EQ(BandModules(a), BandModules(b));
    EXPECT_NE(a->GetParent(), b->GetParent());
    EXPECT_EQ(OfType(after, T::TVRTRMS).size(), 31u);
    EXPECT_EQ(OfType(after, T::TVRTRMSExp).size(), 31u);

    // New interval detectors for a; it hangs under its new collector only,
    // the old one and the running detectors are gone, b is untouched.
    VAZModule* oldCollector = a->GetParent();
    // Setting the parameters only stores them; the detectors are exchanged by the ResetSlowResults
    // call that follows. 102 selects VAZIvTRMS.
    a->SetSlowResultParameters(102, 0.0, 0);
    EXPECT_EQ(a->ResetSlowResults(), 0);
    ASSERT_NE(a->GetParent(), nullptr);
    // The old collector is gone by now, so its pointer may be compared but not followed.
    EXPECT_NE(a->GetParent(), oldCollector);
    EXPECT_EQ(a->GetParentList().size(), 1u);
    const std::vector<VAZModule*> reset = Subtree(&ch.in);
    // One collector each for a and b; a third would mean that the old one had been left behind.
    EXPECT_EQ(OfType(reset, T::VAZStreamCollector).size(), 2u);
    EXPECT_TRUE(OfType(reset, T::TVRTRMS).empty());
    EXPECT_EQ(OfType(reset, T::VAZIvTRMS).size(), 31u);
    EXPECT_EQ(OfType(reset, T::TVRTRMSExp).size(), 31u);
    for (VAZModule* q : a->GetParent()->GetParentList())
        EXPECT_EQ(q->GetType(), T::VAZIvTRMS);

    BandSink* sa = ch.Attach(a);
    BandSink* sb = ch.Attach(b);
    ch.Run(0.2);
    EXPECT_EQ(sa->last.size(), 31u);
    EXPECT_EQ(sb->last.size(), 31u);
}

TEST(OctaveChain, RebuildWithEqualSettingsReusesTheBank) {
    Channel ch(51200);
    VAZSubOctave* so = ch.Make(6, 100, 2000, 0, 100, 0.1);
    // The bank and the detectors, by type; the collector is replaced.
    const unsigned int kept[] = {T::TVRTPIIR, T::TVRHPIIR, T::VAZDown, T::TVRTRMS};
    // Collects the module addresses per type in sets, so the comparison checks that the very same
    // objects are still there, whatever order the walk finds them in.
    auto keptModules = [&](const std::vector<VAZModule*>& all) {
        std::vector<std::set<VAZModule*>> out;
        for (unsigned int type : kept) {
            const std::vector<VAZModule*> m = OfType(all, type);
            out.emplace_back(m.begin(), m.end());
        }
        return out;
    };
    const std::vector<std::set<VAZModule*>> before = keptModules(Subtree(&ch.in));
    // Building again on a module that already has a chain must find the existing filters and
    // detectors instead of adding a second bank beside them.
    EXPECT_EQ(so->ConstructModuleChain(&ch.in), 0);
    const std::vector<VAZModule*> after = Subtree(&ch.in);
    EXPECT_EQ(keptModules(after), before);
    std::size_t bank = 0;
    for (const std::set<VAZModule*>& s : before)
        bank += s.size();
    // Nothing else but the collector and the module itself.
    EXPECT_EQ(after.size(), bank + 2);
    EXPECT_EQ(OfType(after, T::VAZStreamCollector).size(), 1u);
}

TEST(OctaveChain, BandsFeedTheCollectorDirectlyWithoutADetector) {
    Channel ch(51200);
    VAZSubOctave* so = ch.Make(1, 20, 20000, 0, 0, 0.0);
    VAZModule* collector = so->GetParent();
    ASSERT_EQ(collector->GetParentList().size(), 10u);
    for (VAZModule* q : collector->GetParentList())
        EXPECT_EQ(q->GetType(), T::TVRHPIIR);
    BandSink* sink = ch.Attach(so);
    // Frames end at a phase 0.3 periods further each time.
    ch.dev.SetSine(0, 10000.0, 1003.0);
    ch.Run(0.5);
    // The first filtered sample of every band and frame, in SI units: the
    // 1000 Hz band (index 5) follows the tone, bands two away stay quiet.
    const double peak = 10000.0 * ch.in.GetSIMultiplier();
    ASSERT_EQ(sink->history.size(), 5u);
    double largest = 0.0;
    // The first frame is skipped because the filters are still settling in it.
    for (std::size_t f = 1; f < sink->history.size(); ++f) {
        ASSERT_EQ(sink->history[f].size(), 10u);
        largest = std::max(largest, std::fabs(sink->history[f][5]));
        EXPECT_LE(largest, 1.05 * peak);
        // Bands 4 and 6 are left out: they border the band of the tone, and their filter slopes
        // let part of it through.
        for (std::size_t k : {0u, 1u, 2u, 3u, 7u, 8u, 9u})
            EXPECT_LT(std::fabs(sink->history[f][k]), 0.05 * peak) << k;
    }
    // A single sample may be small, so only the largest of the four frames has to come near the
    // peak.
    EXPECT_GT(largest, 0.5 * peak);
}

TEST(OctaveChain, ResetWithoutBandsMovesTheModuleUnderAnEmptyCollector) {
    Channel ch(51200);
    auto* so = new VAZSubOctave;
    // No divider, range or input has been set, and yet the reset succeeds: it builds a collector
    // without parents, whose size is 0.
    EXPECT_EQ(so->ResetSlowResults(), 0);
    VAZModule* collector = so->GetParent();
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(collector->GetType(), T::VAZStreamCollector);
    EXPECT_TRUE(collector->GetParentList().empty());
    EXPECT_EQ(so->GetOBSize(), 0u);
    // Leaving it takes the collector along.
    so->DisconnectFromParent();
    delete so;
}

TEST(OctaveChain, TheLastConsumerLeavingDissolvesTheBank) {
    Channel ch(51200);
    VAZSubOctave* so = ch.Make(3, 20, 20000);
    BandSink* sink = ch.Attach(so);
    ASSERT_GT(ch.in.GetNumConnected(), 0u);
    // The sink is taken out first, so it no longer belongs to the graph and the test can delete it
    // itself.
    ASSERT_EQ(so->DisconnectMe(sink), 1);
    // The module was the bank's only consumer. Removing it takes collector, detectors, decimators
    // and filters along, up to the input, which ends with no children.
    delete so;
    delete sink;
    EXPECT_EQ(ch.in.GetNumConnected(), 0u);
}

// ---------------------------------------------------------------------------
// Band levels

// The RMS level in every band of a tone at one band's mid frequency: that
// band reads the tone's RMS in SI units, its neighbours lie well below and the
// rest far below.
TEST(OctaveChain, ToneShowsInItsBandOnly) {
    // The tones are exact mid frequencies. With an even divider the mids lie half a band beside
    // 1000 Hz: 1000 · 10^0.075 = 1188.5 Hz for divider 2 and 1000 · 10^0.025 = 1059.25 Hz for
    // divider 6.
    struct Case {
        int divider;
        double fLow, fHigh, tone;
    } cases[] = {
        {1, 20, 5000, 1000.0},
        {2, 200, 5000, 1188.5022274370184},
        {3, 100, 5000, 1000.0},
        {6, 200, 5000, 1059.2537251772889},
    };
    const double amplitude = 10000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divider);
        Channel ch(16000);
        ch.dev.SetSine(0, amplitude, c.tone);
        VAZSubOctave* so = ch.Make(c.divider, c.fLow, c.fHigh, 0, 100, 0.1);
        BandSink* sink = ch.Attach(so);
        // The run is much longer than the 0.1 s averaging time, and only its last frame is
        // compared, so the filters' start-up no longer shows in the level.
        ch.Run(1.5);
        std::vector<double> mids;
        so->GetMidFrequencies(mids);
        ASSERT_EQ(sink->last.size(), mids.size());
        // Picks the band whose mid is nearest to the tone, which avoids an exact comparison of
        // computed frequencies.
        const auto hit = static_cast<std::size_t>(
            std::min_element(
                mids.begin(), mids.end(),
                [&](double x, double y) { return std::fabs(x - c.tone) < std::fabs(y - c.tone); }) -
            mids.begin());
        // The RMS of a sine is its amplitude divided by the root of 2: 10000 raw units give about
        // 7071, then scaled to SI units.
        const double level = amplitude / std::sqrt(2.0) * ch.in.GetSIMultiplier();
        EXPECT_NEAR(sink->last[hit], level, 0.003 * level);
        for (std::size_t k = 0; k < mids.size(); ++k) {
            // Both indices are unsigned, so the smaller is subtracted from the larger; k - hit
            // would wrap around for the bands below.
            const std::size_t distance = k > hit ? k - hit : hit - k;
            if (distance == 1) {
                EXPECT_LT(sink->last[k], 0.25 * level) << mids[k];
            } else if (distance > 1) {
                EXPECT_LT(sink->last[k], 0.03 * level) << mids[k];
            }
        }
    }
}

// Integrations and differentiations change the band level by 2 pi f per
// step; the gain correction leaves them in place. The tone sits in a low
// band whose rate (800 Hz) is high against its frequency, where the discrete
// integrator exceeds 1 / (2 pi f) by 1.6 % per step; a one-second window
// holds whole periods up to 0.05 %.
TEST(OctaveChain, BandLevelsOfIntegratedAndDifferentiatedSignals) {
    const double amplitude = 10000.0;
    const double tone = 79.43282347242815;
    for (int n : {0, 1, 2, -1}) {
        SCOPED_TRACE(n);
        Channel ch(16000);
        ch.dev.SetSine(0, amplitude, tone);
        VAZSubOctave* so = ch.Make(3, 50, 200, n, 100, 1.0);
        BandSink* sink = ch.Attach(so);
        // 2.5 s leave room for the filters to settle before the last one-second window begins.
        ch.Run(2.5);
        ASSERT_EQ(sink->last.size(), 7u);
        // 2 pi f is about 499.1 here, so one integration divides the level by it, two by its
        // square, and n = -1 multiplies by it.
        const double level =
            amplitude / std::sqrt(2.0) * ch.in.GetSIMultiplier() * std::pow(2.0 * kPi * tone, -n);
        // The tolerance grows per step: 0.2 % for n = 0, 2.2 % for one step and 4.2 % for two,
        // enough for the integrator's excess of 1.6 % and about 3.2 %. Index 2 is the 80 Hz band
        // after 50 and 63 Hz.
        EXPECT_NEAR(sink->last[2], level, (0.002 + 0.02 * std::abs(n)) * level);
        EXPECT_LT(sink->last[1], 0.25 * level);
        EXPECT_LT(sink->last[3], 0.25 * level);
    }
}

} // namespace
