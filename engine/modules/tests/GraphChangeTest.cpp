// The per-pass lists worked out from the graph (the synchronisation walk,
// the band filters filtered together) are kept between passes; a change of
// the graph between two passes must be seen by the next one. Every case runs
// one graph that keeps its lists across the change against the same graph
// built and changed the same way whose lists are worked out afresh in every
// pass; both must publish the same values to the bit.
#include "IIRTestSupport.h"
#include "VAZIIR.h"
#include "VAZSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vaz_test::kDouble;

constexpr double kRate = 8000.0;
constexpr double kFrameRate = 10.0;

// A module of two parents that counts the passes in which both delivered:
// it only sees them when every pass resets its counter.
class BothParents : public VAZModule {
public:
    BothParents() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        ++complete;
        return 0;
    }
    int complete = 0;
};

// The graph: band filters under the source, filters under some of them, a
// sink under each, and a module that waits for two filters.
struct Graph {
    explicit Graph(bool fresh) : fresh(fresh) {
        Add(-1, VAZModuleType::TVRTPIIR, 16, 1000.0);
        Add(-1, VAZModuleType::TVRHPIIR, 4, 100.0);
        Add(-1, VAZModuleType::TVRTPIIR, 16, 2000.0);
        Add(0, VAZModuleType::TVRHPIIR, 16, 800.0);
        Add(2, VAZModuleType::TVRHPIIR, 16, 1600.0);
        Add(-1, VAZModuleType::TVRHPIIR, 16, 300.0);
        both = new BothParents();
        EXPECT_EQ(filters[1]->ConnectChildModule(both, kDouble, false), 0);
        both->AddParent(filters[5]);
        EXPECT_EQ(filters[5]->ConnectChildModule(both, kDouble, true), 0);
    }
    ~Graph() { src.DisconnectAllChildModules(); }

    // A filter under the source (parent -1) or under filter `parent`, with a
    // sink of its own.
    void Add(int parent, unsigned int type, unsigned char order, double fc) {
        auto* f = static_cast<TVRIIR*>(type == VAZModuleType::TVRHPIIR
                                           ? static_cast<VAZModule*>(new TVRHPIIR())
                                           : static_cast<VAZModule*>(new TVRTPIIR()));
        VAZModule* p = parent < 0 ? static_cast<VAZModule*>(&src) : filters[parent];
        EXPECT_EQ(p->ConnectChildModule(f, kDouble), 0);
        EXPECT_EQ(f->SetCutOffFrequency1(fc), 0);
        EXPECT_EQ(f->SetFilterOrder(order), 0);
        auto* sink = new iirtest::Sink(VAZ_DT_DOUBLE);
        sink->Attach(*f);
        filters.push_back(f);
        sinks.push_back(sink);
    }

    // One acquisition pass of n values from the signal.
    void Pass(const std::vector<double>& x, std::size_t& pos, unsigned int n) {
        if (fresh)
            VAZModule::NoteGraphChange();
        src.DistributeSynchronize();
        src.Deliver(x.data() + pos, n);
        pos += n;
    }

    bool fresh;
    iirtest::Source src{kRate, kFrameRate};
    std::vector<TVRIIR*> filters;
    std::vector<iirtest::Sink*> sinks;
    BothParents* both = nullptr;
};

struct ChangeCase {
    std::string name;
    std::function<void(Graph&)> change;
    // Values per pass after the change (before it: 400).
    unsigned int after = 400;
};

TEST(GraphChange, ListsKeptAcrossPassesFollowEveryChange) {
    const ChangeCase cases[] = {
        {"a band filter joins the source",
         [](Graph& g) { g.Add(-1, VAZModuleType::TVRTPIIR, 16, 500.0); }},
        {"a filter joins under a grouped filter",
         [](Graph& g) { g.Add(3, VAZModuleType::TVRTPIIR, 16, 1200.0); }},
        {"a grouped filter with its sink is disconnected and deleted",
         [](Graph& g) {
             TVRIIR* f = g.filters[2];
             // Its child filter and sink go with it.
             EXPECT_EQ(g.src.DisconnectMe(f), 0);
             EXPECT_EQ(f->DisconnectAllChildModules(), 1);
             delete f;
             g.filters[2] = g.filters[4] = nullptr;
             g.sinks[2] = g.sinks[4] = nullptr;
         }},
        {"a sink leaves a filter", [](Graph& g) {
             EXPECT_EQ(g.filters[0]->DisconnectMe(g.sinks[0]), 0);
             delete g.sinks[0];
             g.sinks[0] = nullptr;
         }},
        {"a filter's order changes its section count",
         [](Graph& g) { EXPECT_EQ(g.filters[3]->SetFilterOrder(8), 0); }},
        {"a cut-off changes", [](Graph& g) { EXPECT_EQ(g.filters[0]->SetCutOffFrequency1(700.0), 0); }},
        {"a filter is switched off",
         [](Graph& g) {
             g.filters[5]->SetCutOffFrequency1(0.0);
             EXPECT_FALSE(g.filters[5]->IsFilterActive());
         }},
        {"the frame rate changes and every buffer is made anew",
         [](Graph& g) { EXPECT_EQ(g.src.SetFrameRate(5.0), 0); }, 800},
        {"the frames get shorter", [](Graph&) {}, 150},
    };
    std::vector<double> x(12000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.05 * i) + 0.5 * std::sin(1.3 * i + 0.2) + 0.25 * std::cos(2.9 * i);

    SyncManagerT::StartUp();
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One graph after the other: the fresh one's changes of the version
        // would spoil the kept one's lists.
        auto run = [&](Graph& g) {
            std::size_t pos = 0;
            for (int pass = 0; pass < 4; ++pass) {
                const std::uint64_t before = VAZModule::GraphVersion();
                g.Pass(x, pos, 400);
                // A steady pass leaves the version as it was: lists are kept.
                if (pass > 0 && !g.fresh) {
                    EXPECT_EQ(VAZModule::GraphVersion(), before);
                }
            }
            c.change(g);
            for (int pass = 0; pass < 6; ++pass)
                g.Pass(x, pos, c.after);
            return pos;
        };
        Graph kept(false), fresh(true);
        const std::size_t keptPos = run(kept);
        ASSERT_EQ(run(fresh), keptPos);
        ASSERT_EQ(kept.sinks.size(), fresh.sinks.size());
        for (std::size_t k = 0; k < kept.sinks.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(kept.sinks[k] == nullptr, fresh.sinks[k] == nullptr);
            if (kept.sinks[k] == nullptr)
                continue;
            EXPECT_FALSE(kept.sinks[k]->values.empty());
            EXPECT_LE(kept.sinks[k]->values.size(), keptPos);
            EXPECT_EQ(kept.sinks[k]->values, fresh.sinks[k]->values);
            EXPECT_EQ(kept.sinks[k]->frames, fresh.sinks[k]->frames);
        }
        // Once per pass, as both its parents delivered.
        EXPECT_EQ(kept.both->complete, 10);
        EXPECT_EQ(fresh.both->complete, 10);
    }
    SyncManagerT::ShutDown();
}

// The synchronisation walk reaches a child connected after it was worked
// out, and no longer one that left.
TEST(GraphChange, SynchronisationWalkFollowsConnections) {
    iirtest::Source src(kRate, kFrameRate);
    auto* first = new TVRTPIIR();
    ASSERT_EQ(src.ConnectChildModule(first, kDouble), 0);
    auto* both = new BothParents();
    ASSERT_EQ(first->ConnectChildModule(both, kDouble, false), 0);
    std::vector<double> x(400, 1.0);
    auto pass = [&] {
        src.DistributeSynchronize();
        src.Deliver(x);
    };
    pass();
    EXPECT_EQ(both->complete, 1);
    // A second parent: each pass completes once both delivered, which needs
    // the counter reset by the walk.
    auto* second = new TVRTPIIR();
    ASSERT_EQ(src.ConnectChildModule(second, kDouble), 0);
    both->AddParent(second);
    ASSERT_EQ(second->ConnectChildModule(both, kDouble, true), 0);
    pass();
    pass();
    EXPECT_EQ(both->complete, 3);
    // A new child of two parents in the walk: without a reset of its
    // counter it would complete on every delivery after the first pass.
    auto* late = new BothParents();
    ASSERT_EQ(second->ConnectChildModule(late, kDouble, false), 0);
    late->AddParent(first);
    ASSERT_EQ(first->ConnectChildModule(late, kDouble, true), 0);
    pass();
    pass();
    pass();
    EXPECT_EQ(late->complete, 3);
    EXPECT_EQ(both->complete, 6);
    src.DisconnectAllChildModules();
}

} // namespace
