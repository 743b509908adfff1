// Each human and ship vibration window in its spectrum type, in English,
// drawn to a PNG with its Analyse page shown; every control of that page
// stands inside its parent and every caption of it fits its control, so no
// text is cut. The pictures go to MODE_WINDOW_PNG_DIR when it is set.
#include "ModeWindowRig.h"

#include "Graphics.h"
#include "PictureCheck.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// Controls of the page, each with the parent it stands in.
void ModePictureCheckInside(const TWinControl* parent, std::string& faults) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* c = parent->Controls(i);
        if (!c->Visible())
            continue;
        const TRect r = c->BoundsRect();
        if (r.Left < 0 || r.Top < 0 || r.Right > parent->ClientWidth() ||
            r.Bottom > parent->ClientHeight())
            faults += c->Name().ToUtf8() + " outside " + parent->Name().ToUtf8() + "; ";
        const bool captioned = c->ClassName() == "TLabel" || c->ClassName() == "TBitBtn";
        if (captioned && !c->Caption().IsEmpty() &&
            TextMeasurer::Instance().TextWidth(c->Font(), c->Caption()) > c->Width())
            faults += c->Name().ToUtf8() + " text cut (" + c->Caption().ToUtf8() + "); ";
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            ModePictureCheckInside(w, faults);
    }
}

template <class Window, int Type> void ModePictureDraw(const char* file) {
    SCOPED_TRACE(file);
    ModeRig<Window> rig(ModeRigOptions(Type));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    EXPECT_EQ(w.TabSheet_Analyze->Caption().ToUtf8(), "Analysis");
    EXPECT_EQ(w.Label_PeakCutProz->Caption().ToUtf8(), "Marking tolerance");
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    std::string faults;
    for (TTabSheet* page : {w.TabSheet_Signal_3, w.TabSheet_Signal_1}) {
        w.PageControl_Analyze->SetActivePage(page);
        ModePictureCheckInside(w.TabSheet_Analyze, faults);
    }
    EXPECT_EQ(faults, "");

    TempDirT dir("modepicture");
    const std::string png = dir.file(file);
    ASSERT_TRUE(w.DrawToPng(UnicodeString(png.c_str())));
    EXPECT_EQ(PngFileSize(png), std::make_pair(w.Width(), w.Height()));
    if (const char* keep = std::getenv("MODE_WINDOW_PNG_DIR"))
        w.DrawToPng(UnicodeString((std::string(keep) + "/" + file).c_str()));
}

TEST(ModePicture, EveryWindowDrawsItsAnalysePageInEnglish) {
    _FundelLanguageID = "en";
    ModePictureDraw<TForm_Pellam2631, 161>("wholebody-161.png");
    ModePictureDraw<TForm_Pellam5349, 141>("handarm-141.png");
    ModePictureDraw<TForm_Pellam6954, 152>("ship6954-152.png");
    ModePictureDraw<TForm_Pellam20283, 154>("ship20283-154.png");
    _FundelLanguageID = "";
    UseLanguage("de");
}

} // namespace
