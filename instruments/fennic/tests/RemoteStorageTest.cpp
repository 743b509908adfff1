// Storing as a host's remote window: the first storage method stands for
// storing together with the host, and the host's command 500 stores only to
// files.
#include "FennicRigSupport.h"

#include "FennicFrameExport.h"
#include "QuietInstrument.h"

#include <gtest/gtest.h>

namespace {

using fennic_rig::FennicRig;

// A host that answers the analyzer's layout query with spectra.
class SpectrumHost : public QuietInstrument {
public:
    explicit SpectrumHost(TComponent* owner) : QuietInstrument(owner) {}
    int VirtF(int code, void* arg) override {
        if (code == 209) {
            *static_cast<int*>(arg) = 1;
            return 0;
        }
        return QuietInstrument::VirtF(code, arg);
    }
};

TEST(FennicRemoteStorage, HostStoresOnlyToFiles) {
    struct Case {
        const char* name;
        bool remote;
        bool toFile;
        bool stored;
    } cases[] = {
        {"remote to a file", true, true, true},
        {"remote to the clipboard", true, false, false},
        // On its own, the manual method never stores on request.
        {"own window, manual, to a file", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        SpectrumHost host(&rig.manager);
        if (c.remote) {
            ASSERT_EQ(0, form->SetMI(&host));
        }
        TComboBox* methods = form->ExportFrame->ComboBox_StorageMethod;
        if (c.remote) {
            EXPECT_EQ("Automatisch gemeinsam mit Oskel speichern", methods->Items()->Strings(0));
            EXPECT_EQ(0, methods->ItemIndex());
            EXPECT_FALSE(methods->Enabled());
        } else {
            EXPECT_TRUE(methods->Enabled());
        }
        (c.toFile ? form->ExportFrame->RadioButton_ToFile
                  : form->ExportFrame->RadioButton_ToClipboard)
            ->SetChecked(true);
        form->ExportRequest = false;
        EXPECT_EQ(0, form->VirtF(500, nullptr));
        EXPECT_EQ(c.stored, form->ExportRequest);
        form->UnSetMI();
    }
}

} // namespace
