// A person at the program's windows on a real X server with a window
// manager, as the walkthrough tests drive them: the program runs in the
// test's process on a manual clock, and the walker moves the mouse and
// types with xdotool, then runs the message loop until the state it waits
// for holds. The clock stands still while the windows answer input and runs
// only while a value is measured, so a step never waits for a time and
// costs no more measuring than its value needs.
#pragma once

#include "Clock.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "DesktopFixture.h"
#include "ListCtrls.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "Windows.h"
#include "korvelmain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

class DesktopWalkT {
public:
    explicit DesktopWalkT(ManualClockT& clock) : clock_(clock) {}

    // Runs the message loop until done holds, the clock going a
    // millisecond a round (timers that answer input run, measuring all but
    // stands still); false when it still does not after the seconds (a
    // generous limit, not a time the step takes).
    bool Until(const std::function<bool()>& done, double seconds = 30) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(seconds));
        while (std::chrono::steady_clock::now() < until) {
            ProcessMessages();
            if (done())
                return true;
            clock_.AdvanceMs(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ProcessMessages();
        return done();
    }

    // Measures until done holds: each round of the message loop advances the
    // clock by a step, at most simulatedMs in all; false when done still
    // does not hold then.
    bool Measure(const std::function<bool()>& done, int simulatedMs, int stepMs = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (int ms = 0; ms <= simulatedMs && std::chrono::steady_clock::now() < until;
             ms += stepMs) {
            ProcessMessages();
            if (done())
                return true;
            clock_.AdvanceMs(stepMs);
        }
        ProcessMessages();
        return done();
    }

    static std::string Id(const TForm* form) { return WindowIdOf(form); }

    // Brings the form's window to the front with the keyboard, as a click
    // on its title bar does under the window manager; true once the form is
    // the active one.
    bool Raise(TForm* form) {
        if (TDesktop::WindowId(form) == 0)
            return false;
        RunXCommand("xdotool windowactivate --sync " + Id(form) + " 2>/dev/null");
        return Until([form] { return Screen->ActiveForm() == form; });
    }

    // A press of the button at the control's client point.
    static void Click(const TForm* form, const TControl* control, int x, int y, int button = 1) {
        const TPoint p = InWindow(form, control, x, y);
        RunXCommand("xdotool mousemove --window " + Id(form) + " " + std::to_string(p.X) + " " +
                    std::to_string(p.Y) + " click " + std::to_string(button));
    }
    static void ClickMiddle(const TForm* form, const TControl* control) {
        Click(form, control, control->Width() / 2, control->Height() / 2);
    }

    // Drops the combo box's list with a click and clicks the item's row in
    // it; true once it is the chosen item and the list has closed.
    bool Choose(const TForm* form, TComboBox* combo, int index) {
        Click(form, combo, combo->Width() - 8, combo->Height() / 2);
        if (!Until([] { return TDesktop::PopupWindowId() != 0; }))
            return false;
        // The list shows up to eight rows of 18 pixels inside a 1-pixel
        // frame, ending with the chosen item.
        const int count = combo->Items()->Count();
        const int rows = std::clamp(count, 1, 8);
        const int first = std::clamp(combo->ItemIndex() - rows + 1, 0, std::max(0, count - rows));
        if (index < first || index >= first + rows)
            return false;
        RunXCommand("xdotool mousemove --window " + std::to_string(TDesktop::PopupWindowId()) +
                    " 20 " + std::to_string(1 + 18 * (index - first) + 9) + " click 1");
        return Until([&] { return TDesktop::PopupWindowId() == 0 && combo->ItemIndex() == index; });
    }

    // Clicks into the field and types the text, then the keys (Tab leaves
    // the field, Return applies where the form takes it); true once the
    // field had the keyboard.
    bool Type(const TForm* form, TWinControl* field, const std::string& text,
              const std::string& keys = "Tab") {
        ClickMiddle(form, field);
        if (!Until([field] { return field->Focused(); }))
            return false;
        RunXCommand("xdotool key ctrl+a");
        RunXCommand("xdotool type --delay 15 '" + text + "'");
        if (!keys.empty())
            RunXCommand("xdotool key " + keys);
        return true;
    }

    static void Keys(const std::string& keys) { RunXCommand("xdotool key --delay 15 " + keys); }

    // Turns the wheel over the control: positive notches towards the user
    // (down a list).
    static void Wheel(const TForm* form, const TControl* control, int notches) {
        const TPoint p = InWindow(form, control, control->Width() / 2, control->Height() / 2);
        RunXCommand("xdotool mousemove --window " + Id(form) + " " + std::to_string(p.X) + " " +
                    std::to_string(p.Y) + " click --repeat " + std::to_string(std::abs(notches)) +
                    " --delay 30 " + (notches > 0 ? "5" : "4"));
    }

    // Drags the slider's thumb to the position; true once the slider is
    // there.
    bool Slide(const TForm* form, TTrackBar* bar, int position) {
        const TRect thumb = bar->ThumbRect();
        int x = -1;
        for (int i = 0; i < bar->Width() && x < 0; ++i)
            if (bar->PositionAt(i) == position)
                x = i;
        if (x < 0)
            return false;
        // The middle of the run of points nearest to the position.
        int last = x;
        while (last + 1 < bar->Width() && bar->PositionAt(last + 1) == position)
            ++last;
        x = (x + last) / 2;
        const TPoint from =
            InWindow(form, bar, (thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2);
        const TPoint to = InWindow(form, bar, x, (thumb.Top + thumb.Bottom) / 2);
        const std::string id = Id(form);
        RunXCommand("xdotool mousemove --window " + id + " " + std::to_string(from.X) + " " +
                    std::to_string(from.Y) + " mousedown 1 mousemove --window " + id + " " +
                    std::to_string((from.X + to.X) / 2) + " " + std::to_string(to.Y) +
                    " mousemove --window " + id + " " + std::to_string(to.X) + " " +
                    std::to_string(to.Y) + " mouseup 1");
        return Until([&] { return bar->Position() == position; });
    }

    // A click on the page's tab; true once it is the active page.
    bool Tab(const TForm* form, TPageControl* pages, TTabSheet* page) {
        const TRect tab = pages->TabRect(page->TabIndex());
        Click(form, pages, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
        return Until([&] { return pages->ActivePage() == page; });
    }

    // Asks the window to close as its title bar's close button does; true
    // once the form's window is gone.
    bool Close(const TForm* form) {
        const std::uint64_t id = TDesktop::WindowId(form);
        if (id == 0 || !CloseXWindow(id))
            return false;
        return Until([id] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (TDesktop::WindowId(Screen->Forms(i)) == id)
                    return false;
            return true;
        });
    }

private:
    ManualClockT& clock_;
};

// Whether a shown value lies within the relative tolerance of the expected.
inline ::testing::AssertionResult Near(double shown, double expected, double tolerance) {
    if (std::isfinite(shown) && std::fabs(shown - expected) <= tolerance * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << shown << ", expected " << expected
                                         << " within " << tolerance * 100 << " %";
}

// The control that the names lead to: the first of the first name below
// root (depth first), then of the next name below it; nullptr when none.
inline TControl* FindControl(TControl* root, std::initializer_list<const char*> path) {
    TControl* at = root;
    for (const char* name : path) {
        std::function<TControl*(TControl*)> search = [&](TControl* c) -> TControl* {
            auto* w = dynamic_cast<TWinControl*>(c);
            for (int i = 0; w && i < w->ControlCount(); ++i) {
                TControl* child = w->Controls(i);
                if (child->Name() == name)
                    return child;
                if (TControl* inner = search(child))
                    return inner;
            }
            return nullptr;
        };
        at = at ? search(at) : nullptr;
    }
    return at;
}
template <class T> T* Control(TControl* root, std::initializer_list<const char*> path) {
    return dynamic_cast<T*>(FindControl(root, path));
}

// A number as a label shows it ("1.531", "1,531", "-0.25"); NaN when the
// text holds none.
inline double ShownNumber(const UnicodeString& text) {
    std::string s = text.ToUtf8();
    std::replace(s.begin(), s.end(), ',', '.');
    const size_t start = s.find_first_of("-0123456789");
    if (start == std::string::npos)
        return std::nan("");
    try {
        return std::stod(s.substr(start));
    } catch (const std::exception&) {
        return std::nan("");
    }
}

// The main window's settings as every build has them, walked with the mouse
// and the keyboard: opened by their button, the update rate's slider dragged
// a place to the left (8 pictures and 2 values a second) and back with the
// arrow key, the page of the signal processing brought by its check box,
// the list of the built-in placeholders scrolled by the wheel, closed again.
inline void WalkMainWindowSettings(DesktopWalkT& walk, TForm_Korvel_RT* main) {
    walk.ClickMiddle(main, main->Button_Settings);
    ASSERT_TRUE(walk.Until([&] { return main->PageControl_Settings->Showing(); }));
    EXPECT_EQ(main->Button_Settings->Caption(), "<< Einstellungen");
    TTrackBar* rate = main->TrackBar_ActSpeed;
    ASSERT_TRUE(walk.Slide(main, rate, 1));
    EXPECT_EQ(main->Label_fpsNumeric->Caption(), "2 fps");
    EXPECT_EQ(main->Label_fpsGrafic->Caption(), "8 fps");
    ASSERT_TRUE(walk.Until([&] { return rate->Focused(); }));
    walk.Keys("Right");
    ASSERT_TRUE(walk.Until([&] { return rate->Position() == 2; }));
    EXPECT_EQ(main->Label_fpsNumeric->Caption(), "4 fps");
    EXPECT_EQ(main->Label_fpsGrafic->Caption(), "16 fps");
    // The check box brings the page of the signal processing.
    TTabSheet* processing = main->TabSheet_SignalProcess;
    EXPECT_FALSE(processing->TabVisible());
    walk.Click(main, main->CheckBox_ShowSignalProcess, 6, 8);
    ASSERT_TRUE(walk.Until([&] { return processing->TabVisible(); }));
    ASSERT_TRUE(walk.Tab(main, main->PageControl_Settings, processing));
    EXPECT_EQ(main->Label_Filterorder->Caption(), "3");

    // The list of the built-in placeholders is longer than its grid: each
    // notch of the wheel moves the current row one down, and the rows
    // scroll to keep it in view.
    ASSERT_TRUE(walk.Tab(main, main->PageControl_Settings, main->TabSheet_Placeholders));
    TStringGrid* placeholders = main->StringGrid_DefaultFileVars;
    const int shown = placeholders->VisibleRowCount();
    ASSERT_GT(placeholders->RowCount(), shown + 2);
    ASSERT_EQ(placeholders->TopRow(), 0);
    const int row = placeholders->Row() + shown + 2;
    walk.Wheel(main, placeholders, shown + 2);
    ASSERT_TRUE(walk.Until([&] { return placeholders->Row() == row; }))
        << placeholders->Row() << " of " << shown;
    EXPECT_EQ(placeholders->TopRow(), row - shown + 1);

    walk.ClickMiddle(main, main->Button_Settings);
    ASSERT_TRUE(walk.Until([&] { return !main->PageControl_Settings->Showing(); }));
}
