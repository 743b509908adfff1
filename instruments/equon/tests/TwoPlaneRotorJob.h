// A two-plane job on a bare window, without noise, on a rotor of the model
// tests' numpy reference (tests/data/rotor_reference.txt): v = H (U0 +
// masses on the rotor). The initial run, a test mass in plane A that comes
// off again, a test mass in plane B that stays on; the last test run is
// calculated as the user confirms each run.
#pragma once

#include "DataTable.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"

#include <gtest/gtest.h>

#include <complex>
#include <istream>
#include <string>

namespace equontest {

struct ReferenceRotorT {
    std::complex<double> h[2][2];
    std::complex<double> u0[2];
};

// The rotor of a two-plane job of the reference; false when it is missing.
inline bool ReadReferenceRotor(const std::string& job, ReferenceRotorT& rotor) {
    bool found = false;
    const bool read = testdata::ForEachRow(PX_TEST_DATA_DIR "/rotor_reference.txt",
                                           [&](const std::string& tag, std::istream& in) {
                                               std::string name;
                                               in >> name;
                                               if (tag != "rotor" || name != job)
                                                   return;
                                               const auto next = [&in] {
                                                   double re = 0.0;
                                                   double im = 0.0;
                                                   in >> re >> im;
                                                   return std::complex<double>(re, im);
                                               };
                                               for (auto& row : rotor.h)
                                                   for (auto& x : row)
                                                       x = next();
                                               for (auto& u : rotor.u0)
                                                   u = next();
                                               found = true;
                                           });
    return read && found;
}

struct TwoPlaneRotorJobT {
    // The reference's test masses of its two-plane jobs.
    const std::complex<double> testMassA{0.0, 0.004};
    const std::complex<double> testMassB{0.003, 0.0};
    ReferenceRotorT rotor;
    InitialBalanceRunT* initial = nullptr;
    TestBalanceRunT* testA = nullptr;
    TestBalanceRunT* testB = nullptr;

    // Measures the three runs on the window (made a two-plane job); the
    // last test run's result stage stays open.
    void Run(TForm_Equon& window, const std::string& job) {
        ASSERT_TRUE(ReadReferenceRotor(job, rotor)) << job;
        window.Frame_RunManager->PlaneCount = 2;
        ASSERT_EQ(window.GetVibChannelCount(), 2);
        initial = AppendRun<InitialBalanceRunT>(window);
        Measure(window, initial, {});
        Confirm(initial);
        testA = NextTest(window, 1);
        testA->UAdd[0] = testMassA;
        testA->MassChangeRev[0] = true;
        testA->UpdateAddedUnbalance(0);
        testA->Stages[0]->SetDone();
        Measure(window, testA, {testMassA, 0.0});
        Confirm(testA);
        testB = NextTest(window, 2);
        testB->UAdd[1] = testMassB;
        testB->UpdateAddedUnbalance(1);
        testB->Stages[0]->SetDone();
        Measure(window, testB, {0.0, testMassB});
    }

    // The rotor's total unbalance with the masses added.
    void State(const std::complex<double> (&added)[2], std::complex<double> (&u)[2]) const {
        for (int p = 0; p < 2; ++p)
            u[p] = rotor.u0[p] + added[p];
    }

private:
    void Measure(TForm_Equon& window, BalanceRunT* run, const std::complex<double> (&added)[2]) {
        std::complex<double> u[2];
        State(added, u);
        std::complex<double> v[2];
        for (int p = 0; p < 2; ++p)
            v[p] = rotor.h[p][0] * u[0] + rotor.h[p][1] * u[1];
        MeasurePlanes(window, run, v, 10, 25.0);
        ASSERT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Done);
    }

    static void Confirm(BalanceRunT* run) {
        if (run->GetStage(2) != nullptr)
            run->Stages[2]->SetDone();
    }

    // The test run the manager appended when the run before was confirmed,
    // else a new one.
    static TestBalanceRunT* NextTest(TForm_Equon& window, int index) {
        TFrame_RunManager& manager = *window.Frame_RunManager;
        if (manager.Runs.size() > static_cast<std::size_t>(index))
            return dynamic_cast<TestBalanceRunT*>(
                manager.Runs[static_cast<std::size_t>(index)].get());
        return AppendRun<TestBalanceRunT>(window, index, index == 2);
    }
};

} // namespace equontest
