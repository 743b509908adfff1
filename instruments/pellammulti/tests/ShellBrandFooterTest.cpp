// The multichannel window's brand footer for every brand: the logo whole in
// the window, web address and notice beside it, none covering another.
#include "BrandFooterCheck.h"
#include "PellamMultiRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pellam_multi_rig::ShellRig;

TEST(ShellBrandFooter, LogoWebAddressAndNoticeReadableForEveryBrand) {
    ShellRig rig({.type = 160});
    for (int brand = 0; brand < 4; ++brand) {
        ASSERT_EQ(rig.form->ApplyCompany(brand), 0);
        ExpectReadableBrandFooter(rig.form, rig.form->Panel_Copyright, rig.form->Image_Brand,
                                  rig.form->VrWebLabel1, rig.form->Label_Copyright,
                                  "brand " + std::to_string(brand));
    }
}

} // namespace
