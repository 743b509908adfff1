// The waterfall analyzer window's brand footer for every brand, in the compact and
// the expanded view: the logo whole in the window, web address and notice
// beside it, none covering another.
#include "BrandFooterCheck.h"
#include "Fennic3DRigSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Fennic3DBrandFooter, LogoWebAddressAndNoticeReadableForEveryBrandAndView) {
    fennic3d_rig::Fennic3DRig rig;
    auto* form = rig.form;
    ExpectReadableBrandFootersOf(form, form->Image_Company);
}

} // namespace
