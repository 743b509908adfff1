// Every DIN 4150 type builds its window on the rig and closes it again.
#include "Din4150Rig.h"

#include <gtest/gtest.h>

TEST(Din4150Smoke, EveryTypeBuildsItsWindow) {
    for (unsigned type : {129u, 130u, 131u, 132u, 133u, 134u}) {
        din4150_rig::Rig rig(din4150_rig::Options(type));
        ASSERT_NE(rig.form, nullptr) << type;
        EXPECT_EQ(rig.form->TypeNumber, static_cast<int>(type));
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(rig.form->channels[a], rig.form->axis_channels[a]) << type;
    }
}
