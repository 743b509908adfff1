// The analyzer window's brand footer for every brand, in the compact and
// the expanded view: the logo whole in the window, web address and notice
// beside it, none covering another.
#include "BrandFooterCheck.h"
#include "FennicRigSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnalyzerBrandFooter, LogoWebAddressAndNoticeReadableForEveryBrandAndView) {
    fennic_rig::FennicRig rig;
    auto* form = rig.form;
    for (int brand = 0; brand < 4; ++brand) {
        ASSERT_EQ(form->ApplyCompany(brand), 0);
        const std::string where = "brand " + std::to_string(brand);
        ExpectReadableBrandFooter(form, form->Panel_Copyright, form->Image_Company,
                                  form->VrWebLabel1, form->Label_Copyright, where + ", compact");
        form->ExpandView();
        ExpectReadableBrandFooter(form, form->Panel_Copyright, form->Image_Company,
                                  form->VrWebLabel1, form->Label_Copyright, where + ", expanded");
        form->CompressView();
    }
}

} // namespace
