// Hints: the framed text that comes below the pointer after it rested over a
// control (or a menu item) with a hint, drawn over its form in the form's
// picture, and the ways it goes.
#include "Menus.h"
#include "StdCtrls.h"
#include "UiCoreTestSupport.h"

#include <functional>
#include <memory>

namespace {

class HintWindowTest : public UiCoreTest {
protected:
    void SetUp() override {
        UiCoreTest::SetUp();
        savedPause = Application->HintPause;
        savedHidePause = Application->HintHidePause;
        Application->HintPause = 500;
        Application->HintHidePause = 2500;
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 50, 400, 300);
        button = new TButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(20, 30, 120, 25);
        button->Hint = "Datei laden";
        button->ShowHint = true;
        edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(20, 200, 120, 21);
        form->Show();
    }
    void TearDown() override {
        form.reset();
        Application->HintPause = savedPause;
        Application->HintHidePause = savedHidePause;
        Application->ShowHint = true;
        Screen->SetSize(1920, 1080);
        UiCoreTest::TearDown();
    }
    // Lets the loop run its timers for ms of the manual clock.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock->AdvanceMs(10);
            ::ProcessMessages();
        }
    }
    const THintWindow& Hint() const { return Application->HintWindow(); }
    // The hint's rectangle in the form's picture.
    TRect InForm(const TRect& r) const {
        return TRect{r.Left - form->Left(), r.Top - form->Top(), r.Right - form->Left(),
                     r.Bottom - form->Top()};
    }

    std::unique_ptr<TForm> form;
    TButton* button = nullptr;
    TEdit* edit = nullptr;
    int savedPause = 0;
    int savedHidePause = 0;
};

// Pixels of the picture inside r (frame left out) that are not the hint's
// background: the text's bounding box.
TRect HintInkBox(const TBitmap& picture, const TRect& r) {
    const TColor background = ColorToRGB(clInfoBk);
    TRect box{r.Right, r.Bottom, r.Left, r.Top};
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            if (picture.Pixel(x, y) != background) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

TEST_F(HintWindowTest, ComesAfterThePointerRestedAndShowsFramedBelowIt) {
    // Pointer at (10, 5) in the button: (130, 85) on the screen.
    button->MouseMove(TShiftState{}, 10, 5);
    Run(480);
    EXPECT_FALSE(Hint().Visible());
    // A move starts the pause anew.
    button->MouseMove(TShiftState{}, 12, 6);
    Run(480);
    EXPECT_FALSE(Hint().Visible());
    Run(30);
    ASSERT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().Text(), UnicodeString("Datei laden"));

    const TRect r = Hint().BoundsRect();
    EXPECT_EQ(r.Left, 100 + 20 + 12);
    EXPECT_GT(r.Top, 50 + 30 + 6);
    EXPECT_LE(r.Top, 50 + 30 + 6 + 24);
    const int textWidth = TextMeasurer::Instance().TextWidth(TFont{}, "Datei laden");
    EXPECT_GT(r.Width(), textWidth);
    EXPECT_LT(r.Width(), textWidth + 16);

    TBitmap picture;
    form->PaintTo(picture);
    const TRect f = InForm(r);
    for (int x = f.Left; x < f.Right; ++x) {
        ASSERT_EQ(picture.Pixel(x, f.Top), ColorToRGB(clBlack)) << x;
        ASSERT_EQ(picture.Pixel(x, f.Bottom - 1), ColorToRGB(clBlack)) << x;
    }
    for (int y = f.Top; y < f.Bottom; ++y) {
        ASSERT_EQ(picture.Pixel(f.Left, y), ColorToRGB(clBlack)) << y;
        ASSERT_EQ(picture.Pixel(f.Right - 1, y), ColorToRGB(clBlack)) << y;
    }
    EXPECT_EQ(picture.Pixel(f.Left + 1, f.Top + 1), ColorToRGB(clInfoBk));
    // The text inside: as wide as the measurer says, within the frame.
    const TRect ink = HintInkBox(picture, f);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_NEAR(ink.Width(), textWidth, 2);
    EXPECT_GT(ink.Left, f.Left);
    EXPECT_LT(ink.Right, f.Right);

    // Leaving takes it away, from the picture as well.
    button->MouseLeave();
    EXPECT_FALSE(Hint().Visible());
    TBitmap after;
    form->PaintTo(after);
    int notForm = 0;
    for (int y = f.Top; y < f.Bottom; ++y)
        for (int x = f.Left; x < f.Right; ++x)
            notForm += after.Pixel(x, y) != ColorToRGB(clBtnFace);
    EXPECT_EQ(notForm, 0);
}

TEST_F(HintWindowTest, NoHintWithoutTextShowHintOrAShowingControl) {
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"ShowHint off", [&] { button->ShowHint = false; }},
        {"empty hint", [&] { button->Hint = UnicodeString(); }},
        {"hints off in the application", [&] { Application->ShowHint = false; }},
        {"form hidden", [&] { form->Hide(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->Hint = "Datei laden";
        button->ShowHint = true;
        Application->ShowHint = true;
        form->Show();
        button->MouseLeave();
        c.set();
        button->MouseMove(TShiftState{}, 10, 5);
        Run(600);
        EXPECT_FALSE(Hint().Visible());
    }
}

TEST_F(HintWindowTest, GoesOnClickKeyHidePauseLeavingHidingOrFreeing) {
    TButton* other = nullptr;
    struct Case {
        const char* what;
        std::function<void()> end;
        // Whether resting on with the same text brings it back.
        bool comesBack;
    };
    const Case cases[] = {
        {"click", [&] { button->MouseDown(mbLeft, TShiftState{}, 10, 5); }, false},
        {"key",
         [&] {
             std::uint16_t key = 'A';
             edit->KeyDown(key, TShiftState{});
         },
         false},
        {"hide pause", [&] { Run(2500); }, false},
        {"another control", [&] { other->MouseMove(TShiftState{}, 1, 1); }, true},
        {"control hidden", [&] { button->Hide(); }, true},
        {"control freed",
         [&] {
             delete button;
             button = nullptr;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!button) {
            button = new TButton(form.get());
            button->SetParent(form.get());
            button->SetBounds(20, 30, 120, 25);
            button->Hint = "Datei laden";
            button->ShowHint = true;
        }
        button->Show();
        button->MouseLeave();
        other = new TButton(form.get());
        other->SetParent(form.get());
        other->SetBounds(200, 30, 50, 25);
        button->MouseMove(TShiftState{}, 10, 5);
        Run(510);
        ASSERT_TRUE(Hint().Visible());
        c.end();
        EXPECT_FALSE(Hint().Visible());
        TBitmap picture;
        form->PaintTo(picture);
        EXPECT_NE(picture.Pixel(InForm(Hint().BoundsRect()).Left, InForm(Hint().BoundsRect()).Top),
                  ColorToRGB(clBlack));
        if (button && button->Visible()) {
            button->MouseMove(TShiftState{}, 11, 5);
            Run(600);
            EXPECT_EQ(Hint().Visible(), c.comesBack);
        }
        delete other;
    }
}

TEST_F(HintWindowTest, AnotherTextUnderThePointerWaitsForItsOwnPause) {
    // A grid-like control: the hint is the text of the cell under the
    // pointer, set from the mouse handler.
    button->OnMouseMove = [this](TObject*, TShiftState, int x, int) {
        button->Hint = x < 60 ? "linke Zelle" : "rechte Zelle";
    };
    button->MouseMove(TShiftState{}, 10, 5);
    Run(510);
    ASSERT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().Text(), UnicodeString("linke Zelle"));
    const TRect first = Hint().BoundsRect();
    // Moving within the same text leaves the hint where it came up.
    button->MouseMove(TShiftState{}, 30, 5);
    EXPECT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().BoundsRect(), first);
    button->MouseMove(TShiftState{}, 80, 5);
    EXPECT_FALSE(Hint().Visible());
    Run(510);
    ASSERT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().Text(), UnicodeString("rechte Zelle"));
    EXPECT_EQ(Hint().BoundsRect().Left, 100 + 20 + 80);
}

TEST_F(HintWindowTest, ActivateHintShowsAtOnceFromTheMouseHandler) {
    // How the grids show a text they cut off: hint switched on in the mouse
    // handler and shown at once at the pointer.
    button->ShowHint = false;
    button->OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
        button->Hint = "ein langer Kommentar";
        button->ShowHint = true;
        Application->ActivateHint(button->ClientToScreen(TPoint{x, y}));
    };
    button->MouseMove(TShiftState{}, 40, 10);
    ASSERT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().Text(), UnicodeString("ein langer Kommentar"));
    EXPECT_EQ(Hint().BoundsRect().Left, 100 + 20 + 40);

    // The control is the one at the point, whatever the pointer was over.
    Application->ActivateHint(edit->ClientToScreen(TPoint{5, 5}));
    EXPECT_FALSE(Hint().Visible()); // the edit has no hint
    edit->Hint = "Eingabe";
    edit->ShowHint = true;
    Application->ActivateHint(edit->ClientToScreen(TPoint{5, 5}));
    ASSERT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().Text(), UnicodeString("Eingabe"));
    // Off every showing form: nothing changes.
    Application->ActivateHint(TPoint{1500, 900});
    EXPECT_EQ(Hint().Text(), UnicodeString("Eingabe"));
}

TEST_F(HintWindowTest, KeptOnTheScreenNearItsEdges) {
    Screen->SetSize(400, 300);
    form->SetBounds(0, 0, 400, 300);
    button->SetBounds(300, 270, 100, 30);
    button->MouseMove(TShiftState{}, 95, 25); // (395, 295) on the screen
    Run(510);
    ASSERT_TRUE(Hint().Visible());
    const TRect r = Hint().BoundsRect();
    EXPECT_LE(r.Right, 400);
    EXPECT_GE(r.Left, 0);
    // No room below: above the pointer.
    EXPECT_LE(r.Bottom, 295);
    EXPECT_GE(r.Top, 0);
}

TEST_F(HintWindowTest, MenuItemHintShowsOverTheFormOwningTheMenu) {
    auto* menu = new TPopupMenu(form.get());
    auto* item = new TMenuItem(form.get());
    item->SetCaption("Export Text (ACh)");
    item->Hint = "Exportiert die Daten in eine Textdatei.";
    menu->Items()->Add(item);
    auto* plain = new TMenuItem(form.get());
    plain->SetCaption("Ohne Hinweis");
    menu->Items()->Add(plain);

    menu->Popup(150, 120);
    plain->UserHover(TPoint{160, 140});
    Run(600);
    EXPECT_FALSE(Hint().Visible());

    item->UserHover(TPoint{160, 125});
    Run(510);
    ASSERT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().Text(), item->Hint);
    EXPECT_EQ(Hint().BoundsRect().Left, 160);
    TBitmap picture;
    form->PaintTo(picture);
    const TRect f = InForm(Hint().BoundsRect());
    EXPECT_EQ(picture.Pixel(f.Left, f.Top), ColorToRGB(clBlack));
    EXPECT_NEAR(HintInkBox(picture, f).Width(),
                TextMeasurer::Instance().TextWidth(TFont{}, item->Hint), 2);

    // Choosing the item closes the menu and its hint.
    item->Click();
    EXPECT_FALSE(Hint().Visible());
}

} // namespace
