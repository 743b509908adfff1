// The calibrator window as the user sees it: drawn to PNG in both views
// while it measures, laid out without covered or cut controls, its status
// panels in the colours of their states and its brand footer readable.
#include "CalibratorRigSupport.h"

#include "BrandFooterCheck.h"
#include "Graphics.h"
#include "LayoutCheck.h"
#include "PictureCheck.h"
#include "TempDir.h"
#include "Translate.h"

#include <gtest/gtest.h>

namespace calibrator_window_test {

using calibrator_rig::Rig;

// The panel's rectangle in the form's client coordinates.
TRect PanelInForm(TForm* form, TStatusBar* bar, int panel) {
    // PanelRect counts from the status bar's own corner. The way through screen coordinates gives
    // the right place even when the bar sits inside another control of the form.
    const TRect r = bar->PanelRect(panel);
    const TPoint a = form->ScreenToClient(bar->ClientToScreen(TPoint{r.Left, r.Top}));
    return TRect{a.X, a.Y, a.X + r.Width(), a.Y + r.Height()};
}

// Whether most of the panel's pixels have the colour.
bool MostlyOf(TForm* form, TStatusBar* bar, int panel, TColor colour) {
    // The form is painted anew on each call, so a check sees the state set just before it.
    TBitmap picture;
    form->PaintTo(picture);
    const TRect r = PanelInForm(form, bar, panel);
    // More than half is enough because the panel's text and border cover some pixels: a panel of
    // 100 by 20 needs at least 1001. ColorToRGB turns system colours such as clBtnFace into the
    // real colour that the picture holds.
    return CountPixelsOfColour(picture, ColorToRGB(colour), r) > r.Width() * r.Height() / 2;
}

TEST(CalibratorWindow, BothViewsDrawToPngWhileMeasuringAndLayOutClean) {
    Rig rig;
    TForm_Calibrator* form = rig.form;
    calibrator_rig::SetSensorSensitivity(rig, 0, 100.0);
    // The signal runs before the pictures are taken, so the layout is checked with live readings
    // and not with the texts of an idle window.
    rig.SetSine(0, 10.0, 160.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    TempDirT dir("calibrator");
    const std::string compact = dir.file("calibrator-compact.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(compact)));
    // The picture covers the whole window with its frame, hence Width and Height and not the
    // client size.
    EXPECT_EQ(PngFileSize(compact), std::make_pair(form->Width(), form->Height()));
    // In the compact view the footer moves up to where the input group begins, so the group's top
    // and not its bottom decides the height.
    EXPECT_EQ(form->ClientHeight(), form->GroupBox_Input->Top() + form->Panel_Copyright->Height() +
                                        form->Shape_CopyrightLine->Height() - 5);
    layout_check::ExpectCleanLayout(form);

    // The handler toggles the view: this call expands the window, and the same call at the end of
    // the test folds it again.
    form->Button_SettingsClick(form->Button_Settings);
    ASSERT_TRUE(form->Expanded);
    EXPECT_EQ(form->Button_Settings->Caption(), "<< Nur Anzeige");
    // Expanded, the input group counts with its full height and 5 pixels are added; the line above
    // the footer is hidden and adds nothing.
    EXPECT_EQ(form->ClientHeight(), form->GroupBox_Input->Top() + form->GroupBox_Input->Height() +
                                        form->Panel_Copyright->Height() + 5);
    EXPECT_FALSE(form->Shape_CopyrightLine->Visible());
    const std::string expanded = dir.file("calibrator-expanded.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(expanded)));
    EXPECT_EQ(PngFileSize(expanded), std::make_pair(form->Width(), form->Height()));
    layout_check::ExpectCleanLayout(form);
    form->Button_SettingsClick(form->Button_Settings);
    EXPECT_FALSE(form->Expanded);
    EXPECT_EQ(form->Button_Settings->Caption(), "Erweitert >>");
}

// Walks one window through off, on, level faults, a flashing trigger panel and a lost sensor. The
// steps build on each other, so their order matters.
TEST(CalibratorWindow, StatusPanelsShowTheStatesOfSensorAndLevels) {
    Rig rig;
    TForm_Calibrator* form = rig.form;
    TStatusBar* source = form->StatusBar_SignalSource;
    TStatusBar* settings = form->StatusBar_Settings;
    // Off: neutral.
    EXPECT_TRUE(MostlyOf(form, source, 0, clWindow));
    EXPECT_TRUE(MostlyOf(form, settings, 2, clWindow));
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_TRUE(MostlyOf(form, source, 0, clBtnFace));
    EXPECT_TRUE(MostlyOf(form, settings, 0, clBtnFace));
    // Both levels are set directly on the input, which spares the test a signal that would cause
    // them.
    form->channel->GetInput24()->SetOverload(true);
    form->channel->GetInput24()->SetUnderload(true);
    EXPECT_TRUE(MostlyOf(form, settings, 2, clRed));
    EXPECT_TRUE(MostlyOf(form, settings, 1, clYellow));
    form->channel->FlashCallback(true);
    EXPECT_TRUE(MostlyOf(form, source, 1, clYellow));
    form->channel->FlashCallback(false);

    // An input without a sensor: the sensor panel turns red.
    rig.inputs[0]->DisconnectSensor();
    // Tells the window that the sensor of its input has changed. The window must stay switched on
    // and show the loss only by colour.
    form->VirtF(304, rig.inputs[0].get());
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_TRUE(MostlyOf(form, source, 0, clRed));
    rig.SwitchOff();
    EXPECT_TRUE(MostlyOf(form, settings, 2, clWindow));
}

TEST(CalibratorWindow, TheBrandFooterIsReadableForEveryBrand) {
    Rig rig;
    ExpectReadableBrandFootersOf(rig.form, nullptr);
}

TEST(CalibratorWindow, TheEnglishCatalogueTranslatesTheWindow) {
    // Has to be set before the rig creates the window, whose captions are checked straight after
    // construction.
    _FundelLanguageID = "en";
    {
        // The inner block ends the window's life before the language is switched back.
        Rig rig;
        TForm_Calibrator* form = rig.form;
        EXPECT_EQ(form->Button_Save->Caption(), "Save");
        EXPECT_EQ(form->Label_SignalQuality->Caption(), "Excitation quality:");
        EXPECT_EQ(form->GroupBox_Input->Caption(), " Signal input ");
        EXPECT_EQ(form->ComboBox_Gain->Items()->Strings(3), "Gain : Auto");
        EXPECT_EQ(form->Label_FeedUnit->Caption(), "m/s² (RMS)");
        EXPECT_EQ(form->Button_Settings->Caption(), "Extended >>");
        ASSERT_EQ(rig.SwitchOn(), 0);
        // Texts set while running have to be translated too, not only those from the form's
        // design; the placeholder for a missing sensor below is another.
        EXPECT_EQ(form->VrPowerButton1->Caption(), "Stop");
        rig.inputs[0]->DisconnectSensor();
        form->VirtF(304, rig.inputs[0].get());
        EXPECT_EQ(form->StatusBar_SignalSource->Panels()->Items(0)->Text(), "<no sensor>");
        // Checked again because the English texts have other lengths than the German ones.
        layout_check::ExpectCleanLayout(form);
    }
    // The language is global to the test program; left at English it would break tests that expect
    // German texts.
    _FundelLanguageID = "";
    UseLanguage("de");
}

} // namespace calibrator_window_test
