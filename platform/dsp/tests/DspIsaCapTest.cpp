// The cap on the vector kernel families: PX_DSP_ISA names the highest family
// that may run, so that a machine with AVX-512 measures the AVX path. The
// cap is read once per process, so its effect is checked in a child of this
// test program started with the variable set.
#include "Dsp.h"
#include "DspCascade.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace isacap {

TEST(DspIsaCap, TextsNameTheFamilies) {
    const struct {
        const char* text;
        DspIsa cap;
    } cases[] = {
        {"sse", DspIsa::Sse},    {"SSE", DspIsa::Sse},       {"avx", DspIsa::Avx},
        {"Avx", DspIsa::Avx},    {"avx512", DspIsa::Avx512}, {"AVX512", DspIsa::Avx512},
        {"", DspIsa::Avx512},    {nullptr, DspIsa::Avx512},  {"avx2", DspIsa::Avx512},
        {" avx", DspIsa::Avx512}, {"neon", DspIsa::Avx512},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DspIsaFromText(c.text), c.cap) << (c.text ? c.text : "(none)");
    for (DspIsa f : {DspIsa::Sse, DspIsa::Avx, DspIsa::Avx512})
        EXPECT_EQ(DspIsaFromText(DspIsaName(f)), f);
}

// Run by the test below in a child with PX_DSP_ISA set; alone it checks that
// nothing runs beyond the cap of its own environment.
TEST(DspIsaCap, NoKernelRunsBeyondTheCap) {
    const DspIsa cap = DspIsaCap();
    EXPECT_EQ(cap, DspIsaFromText(std::getenv("PX_DSP_ISA")));
    EXPECT_TRUE(DspIsaRuns(DspIsa::Sse));
    if (cap == DspIsa::Sse) {
        EXPECT_FALSE(DspIsaRuns(DspIsa::Avx));
        EXPECT_EQ(DspBestGroupKernel(), DspGroupKernel::Sse);
    }
    if (cap != DspIsa::Avx512) {
        EXPECT_FALSE(DspIsaRuns(DspIsa::Avx512));
        EXPECT_FALSE(DspGroupKernelRuns(DspGroupKernel::Avx512));
        EXPECT_NE(DspBestGroupKernel(), DspGroupKernel::Avx512);
    }
    if (cap == DspIsa::Avx && __builtin_cpu_supports("avx")) {
        EXPECT_EQ(DspBestGroupKernel(), DspGroupKernel::Avx);
    }
}

TEST(DspIsaCap, EachCapHoldsInAProcessStartedWithIt) {
    for (const char* cap : {"sse", "avx", "avx512", "unknown"}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("PX_DSP_ISA", cap, 1);
            execl("/proc/self/exe", "/proc/self/exe",
                  "--gtest_filter=DspIsaCap.NoKernelRunsBeyondTheCap", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << cap;
        EXPECT_EQ(WEXITSTATUS(status), 0) << cap;
    }
}

} // namespace isacap
