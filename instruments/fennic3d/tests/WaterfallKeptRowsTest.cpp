// The waterfall keeps the rows of spectra it drew before and builds only the
// new ones: two windows fed the same signal, one redrawing that way and one
// building every row on each redraw, give the same picture pixel for pixel
// over cycles, the history ring wrapping and the display changes that must
// build every row again (amplitude scale, dB form, frequency range, width).
#include "Fennic3DRigSupport.h"

#include "Chart3D.h"
#include "Fennic3DFrameChart.h"
#include "Graphics.h"
#include "PictureCheck.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;

// The window's picture through its PNG file.
void DrawThroughPng(TForm_Fennic3D* form, const std::string& file, TBitmap& picture) {
    EXPECT_TRUE(form->DrawToPng(UnicodeString(file)));
    EXPECT_TRUE(LoadBitmapFromPng(picture, UnicodeString(file)));
}

int KeptRowsFilledEntries(const SpectrumHistoryT& history) {
    int filled = 0;
    for (int i = 0; i < history.Capacity(); ++i)
        filled += history.Entry(i)->filled ? 1 : 0;
    return filled;
}

TEST(WaterfallKeptRows, PictureEqualsTheFullBuildOverCyclesWrapsAndDisplayChanges) {
    Fennic3DRig kept;
    Fennic3DRig full;
    for (Fennic3DRig* rig : {&kept, &full}) {
        rig->Apply({rig->InputLine(0, 0), "3D=1", "Mode=0", "NumFFTs=7", "Overlapping=90"});
        if (!rig->form->view3D)
            rig->form->Show3D();
        ASSERT_TRUE(rig->form->view3D);
        rig->form->SetBounds(0, 0, 900, 640);
        rig->SetSine(0, 1.0, 300.0);
        ASSERT_EQ(0, rig->SwitchOn());
        ASSERT_NE(nullptr, rig->form->chartFrame);
    }
    full.form->chartFrame->buildEveryRow = true;
    const int capacity = kept.Channel()->History.Capacity();
    ASSERT_GT(capacity, 2);

    // Each step changes the display (or nothing), redraws, then runs cycles;
    // the pictures are compared after the change and after the cycles.
    const struct Step {
        const char* what;
        std::function<void(Fennic3DRig&)> change; // null: cycles only
        int cycles;
    } steps[] = {
        {"the ring fills and wraps", nullptr, 3 * capacity},
        {"the amplitude scale", [](Fennic3DRig& r) { r.Channel()->AmplitudeFactor *= 4.0; }, 3},
        {"the dB form",
         [](Fennic3DRig& r) {
             r.Channel()->SetShowsDB(true);
             r.form->chartFrame->SetLogAmplitude(true);
             r.form->chartFrame->SetAmplitudeRange(-80.0, 20.0);
         },
         3},
        {"a narrower frequency range",
         [](Fennic3DRig& r) { r.form->chartFrame->ShowFrequencyRange(150.0, 650.0); },
         capacity + 2},
        {"a narrower window", [](Fennic3DRig& r) { r.form->SetBounds(0, 0, 640, 640); }, 3},
        {"the linear form again",
         [](Fennic3DRig& r) {
             r.Channel()->SetShowsDB(false);
             r.form->chartFrame->SetLogAmplitude(false);
         },
         2},
    };
    TempDirT dir("fennic3d-kept-rows");
    auto samePicture = [&](const char* when) {
        SCOPED_TRACE(when);
        TBitmap a;
        TBitmap b;
        DrawThroughPng(kept.form, dir.file("kept.png"), a);
        DrawThroughPng(full.form, dir.file("full.png"), b);
        ASSERT_EQ(a.Width(), b.Width());
        ASSERT_EQ(a.Height(), b.Height());
        ASSERT_GT(a.Width(), 0);
        int differing = 0;
        for (std::size_t i = 0; i < a.Data().size(); ++i)
            differing += a.Data()[i] != b.Data()[i] ? 1 : 0;
        EXPECT_EQ(0, differing) << "pixels differ";
        // Both series hold points: the pictures compare two waterfalls,
        // not two empty charts.
        ASSERT_GT(kept.form->chartFrame->Series->Count(), 0);
        EXPECT_EQ(kept.form->chartFrame->Series->Count(), full.form->chartFrame->Series->Count());
    };
    TFrame_Chart* frame = kept.form->chartFrame;
    int cycle = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change) {
            // Some changes redraw by themselves; the redraw here then keeps
            // every row, else it builds them all.
            for (Fennic3DRig* rig : {&kept, &full}) {
                step.change(*rig);
                rig->form->chartFrame->Redraw();
            }
            samePicture("after the change");
        }
        for (int c = 0; c < step.cycles; ++c, ++cycle)
            for (Fennic3DRig* rig : {&kept, &full}) {
                // A tone that moves every cycle, so that each row differs
                // from its neighbours and a stale one shows.
                rig->SetSine(0, 1.0 + 0.1 * (cycle % 5), 250.0 + 23.0 * cycle);
                rig->Cycle();
            }
        const int filled = KeptRowsFilledEntries(kept.Channel()->History);
        // Only the cycle's spectra (and one the 2D spectrum may have binned
        // its way) were built, while the full build took every row.
        EXPECT_GT(frame->builtRows, 0);
        EXPECT_LT(frame->builtRows, filled);
        EXPECT_EQ(filled, full.form->chartFrame->builtRows);
        samePicture("after the cycles");
    }
    EXPECT_GT(kept.Channel()->History.Received(), 2 * capacity);
}

} // namespace
