// The meter window's brand footer stays readable for every brand, in the
// compact and the expanded view: the narrow window stacks web address and
// notice when they do not fit side by side, and grows by that row.
#include "BrandFooterCheck.h"
#include "MeterWindowSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MeterBrandFooter, WebAddressAndNoticeReadableForEveryBrandAndView) {
    for (int brand = 0; brand < 4; ++brand) {
        pellam_window::MeterWindow window;
        TForm_Pellam* form = window.form;
        ASSERT_EQ(form->ApplyCompany(brand), 0);
        const std::string where = "brand " + std::to_string(brand);
        ExpectReadableBrandFooter(form, form->Panel_Footer, nullptr, form->Label_Link,
                                  form->Label_Company, where + ", compact");
        // The compact view still ends with the whole footer.
        EXPECT_EQ(form->Panel_Footer->Top() + form->Panel_Footer->Height(), form->ClientHeight());
        EXPECT_GE(form->Panel_Footer->Top(),
                  form->Button_Settings->Top() + form->Button_Settings->Height());
        form->ExpandView();
        ExpectReadableBrandFooter(form, form->Panel_Footer, nullptr, form->Label_Link,
                                  form->Label_Company, where + ", expanded");
        form->CompressView();
        ExpectReadableBrandFooter(form, form->Panel_Footer, nullptr, form->Label_Link,
                                  form->Label_Company, where + ", compact again");
    }
}

} // namespace
