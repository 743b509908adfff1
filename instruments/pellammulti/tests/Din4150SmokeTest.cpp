// Every DIN 4150 type builds its window on the rig and closes it again.
#include "Din4150Rig.h"
#include "Pellam2631Form.h"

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

// Windows of one plug-in share the manager as their owner: a second window,
// of the same or another mode, is created beside the first.
TEST(Din4150Smoke, SeveralWindowsLiveUnderOneOwner) {
    TComponent owner(nullptr);
    auto* wholeBody = new TForm_Pellam2631(&owner, 160);
    auto* building = new TForm_Pellam4150(&owner, 131);
    auto* second = new TForm_Pellam4150(&owner, 131);
    EXPECT_NE(wholeBody->Name(), building->Name());
    EXPECT_NE(building->Name(), second->Name());
    EXPECT_EQ(owner.ComponentCount(), 3);
}
