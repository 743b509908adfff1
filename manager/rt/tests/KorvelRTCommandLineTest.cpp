// The real-time program's own entry with command lines it cannot follow.
#include "ProgramRefusal.h"

#include <gtest/gtest.h>

namespace {

TEST(KorvelRTCommandLine, RefusedArgumentsEndTheProgramWithTheUsageAndStatus2) {
    program_refusal_test::ExpectRefusedCommandLines(PX_KORVELRT_PROGRAM, "KorvelRT");
}

} // namespace
