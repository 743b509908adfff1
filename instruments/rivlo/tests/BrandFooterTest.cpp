// The recorder window's brand footer for every brand, in the compact and
// the expanded view: the logo whole in the window, web address and notice
// beside it, none covering another.
#include "BrandFooterCheck.h"
#include "RivloRigSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RivloBrandFooter, LogoWebAddressAndNoticeReadableForEveryBrandAndView) {
    rivlo_rig::RivloRig rig;
    auto* form = rig.form;
    ExpectReadableBrandFootersOf(form, form->Image_Brannok);
}

} // namespace
