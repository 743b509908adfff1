#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UiCoreTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using FormTest = UiCoreTest;

// A form built as the system's forms are: controls owned by the form.
class TestForm : public TForm {
public:
    explicit TestForm(TComponent* owner, bool* destroyed = nullptr) : TForm(owner) {
        SetCaption("Test");
        SetBounds(0, 0, 300, 200);
        Button = new TButton(this);
        Button->SetName("Button1");
        Button->SetParent(this);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetTop(40);
        if (destroyed)
            OnDestroy = [destroyed, this](TObject*) { *destroyed = Button != nullptr; };
        DoCreate();
    }
    TButton* Button;
    TEdit* Edit;
};

struct CloseCase {
    TCloseAction action;
    bool visibleAfter;
    bool freed;
    TWindowState state;
};

TEST_F(FormTest, CloseActionsDecideWhatHappensToTheForm) {
    const CloseCase cases[] = {
        {caNone, true, false, wsNormal},
        {caHide, false, false, wsNormal},
        {caMinimize, true, false, wsMinimized},
        {caFree, true, true, wsNormal},
    };
    for (const CloseCase& c : cases) {
        bool destroyed = false;
        auto* form = new TestForm(nullptr, &destroyed);
        form->Show();
        form->OnClose = [&](TObject*, TCloseAction& action) {
            EXPECT_EQ(action, caHide);
            action = c.action;
        };
        form->Close();
        EXPECT_FALSE(destroyed) << "freed only from the loop";
        ::ProcessMessages();
        EXPECT_EQ(destroyed, c.freed) << c.action;
        if (!c.freed) {
            EXPECT_EQ(form->Visible(), c.visibleAfter) << c.action;
            EXPECT_EQ(form->WindowState(), c.state) << c.action;
            form->Free();
        }
    }
}

TEST_F(FormTest, FormFreedFromItsOwnClickHandlerOutlivesTheHandler) {
    bool destroyed = false;
    auto* form = new TestForm(nullptr, &destroyed);
    form->Show();
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    UnicodeString seen;
    form->Button->OnClick = [form, &seen](TObject*) {
        form->Close();
        form->Release(); // a second release is harmless
        // Still whole until the handler returns to the loop.
        seen = form->Caption() + form->Button->Caption();
    };
    form->Button->Click();
    EXPECT_EQ(seen, "Test");
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(Screen->FormCount(), 1);
    ::ProcessMessages();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Screen->FormCount(), 0);
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST_F(FormTest, CloseQueryCanRefuseAndMainFormEndsTheApplication) {
    TestForm form(nullptr);
    form.Show();
    bool allow = false;
    int closes = 0;
    form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form.Close();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(form.Visible());

    allow = true;
    Application->SetMainForm(&form);
    form.Close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(form.Visible()); // the main form is not hidden, the program ends
}

TEST_F(FormTest, OwnerFreesFormsAndClearsTheMainForm) {
    bool destroyed = false;
    auto* form = Application->CreateForm<TestForm>(&destroyed);
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_EQ(Application->FindComponent("Button1"), nullptr); // owned by the form
    EXPECT_EQ(form->FindComponent("Button1"), form->Button);
    form->Free();
    EXPECT_TRUE(destroyed); // OnDestroy ran while the form was whole
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(FormTest, ShowingRunsOnShowAndActivates) {
    TestForm a(nullptr), b(nullptr);
    std::vector<std::string> events;
    a.OnShow = [&](TObject*) { events.push_back("a show"); };
    a.OnActivate = [&](TObject*) { events.push_back("a activate"); };
    a.OnDeactivate = [&](TObject*) { events.push_back("a deactivate"); };
    a.OnHide = [&](TObject*) { events.push_back("a hide"); };
    b.OnActivate = [&](TObject*) { events.push_back("b activate"); };
    EXPECT_FALSE(a.Visible());
    a.Show();
    b.Show();
    EXPECT_EQ(Screen->ActiveForm(), &b);
    b.Hide();
    EXPECT_EQ(Screen->ActiveForm(), &a);
    a.Hide();
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
    std::vector<std::string> expected = {"a show",     "a activate", "a deactivate", "b activate",
                                         "a activate", "a hide",     "a deactivate"};
    EXPECT_EQ(events, expected);
}

// A size change asks OnCanResize with the new size: it may alter it or
// refuse it; a refused change still moves the form, a pure move asks
// nothing, and an aligned child follows only the size that was taken.
TEST_F(FormTest, CanResizeMayChangeOrRefuseANewSize) {
    TestForm form(nullptr);
    auto* top = PlaceControl<TPanel>(&form, &form, "Top", 0, 0, 300, 20);
    top->SetAlign(alTop);
    std::vector<std::string> asked;
    form.OnCanResize = [&](TObject* sender, int& width, int& height, bool& resize) {
        EXPECT_EQ(sender, &form);
        asked.push_back(std::to_string(width) + "x" + std::to_string(height));
        if (height < 150)
            resize = false;
        else
            width = 300;
    };
    const struct {
        int left, width, height;
        int wantLeft, wantWidth, wantHeight;
        const char* asked;
    } cases[] = {
        {0, 400, 250, 0, 300, 250, "400x250"},
        {10, 500, 100, 10, 300, 250, "500x100"},
        {20, 300, 250, 20, 300, 250, nullptr},
        {20, 300, 150, 20, 300, 150, "300x150"},
    };
    for (const auto& c : cases) {
        asked.clear();
        form.SetBounds(c.left, 0, c.width, c.height);
        EXPECT_EQ(form.Left(), c.wantLeft) << c.width << "x" << c.height;
        EXPECT_EQ(form.Width(), c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(form.Height(), c.wantHeight) << c.width << "x" << c.height;
        EXPECT_EQ(top->Width(), c.wantWidth);
        EXPECT_EQ(asked, c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
    }
    // The client size goes through the same question.
    form.SetClientHeight(10);
    EXPECT_EQ(form.Height(), 150);
}
TEST_F(FormTest, ShowModalEndsWithTheClickedButtonsResult) {
    TestForm form(nullptr);
    form.Button->ModalResult = mrOk;
    DialogService().PushModal([](TForm& f) {
        static_cast<TestForm&>(f).Edit->SetText("typed");
        static_cast<TestForm&>(f).Button->Click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Modal());
    EXPECT_EQ(form.Edit->Text(), "typed");
    EXPECT_TRUE(unanswered.empty());
    EXPECT_EQ(DialogService().PendingAnswers(), 0);
}

TEST_F(FormTest, UnansweredModalFormIsCancelledAndLogged) {
    TestForm form(nullptr);
    DialogService().PushAnswer(IDYES); // meant for a later message box
    EXPECT_EQ(form.ShowModal(), mrCancel);
    ASSERT_EQ(unanswered.size(), 1u);
    EXPECT_NE(unanswered[0].Pos("ShowModal"), 0);
    EXPECT_EQ(DialogService().PendingAnswers(), 1);
    EXPECT_THROW(
        {
            form.Show();
            form.ShowModal();
        },
        EInvalidOperation);
}

TEST_F(FormTest, ModalCloseRefusedWaitsForTheNextStep) {
    TestForm form(nullptr);
    int refusals = 1;
    form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = refusals-- <= 0; };
    DialogService().PushModal([](TForm& f) { f.SetModalResult(mrYes); });
    DialogService().PushModal([](TForm& f) { f.Close(); }); // Close on a modal form cancels
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_TRUE(unanswered.empty());
}

TEST_F(FormTest, ModalFormFreedOnCloseIsGoneAfterTheLoop) {
    bool destroyed = false;
    auto* form = new TestForm(nullptr, &destroyed);
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    DialogService().PushModal([](TForm& f) { f.SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(destroyed);
    ::ProcessMessages();
    EXPECT_TRUE(destroyed);
}

TEST_F(FormTest, FocusMovesWithEnterAndExit) {
    TestForm form(nullptr);
    std::vector<std::string> events;
    form.Edit->OnEnter = [&](TObject*) { events.push_back("edit enter"); };
    form.Edit->OnExit = [&](TObject*) { events.push_back("edit exit"); };
    form.Button->OnEnter = [&](TObject*) { events.push_back("button enter"); };
    form.Edit->SetFocus();
    form.Button->SetFocus();
    EXPECT_EQ(form.ActiveControl(), form.Button);
    EXPECT_TRUE(form.Button->Focused());
    EXPECT_EQ((std::vector<std::string>{"edit enter", "edit exit", "button enter"}), events);

    form.Edit->SetEnabled(false);
    form.Edit->SetFocus(); // cannot take the focus: ignored
    EXPECT_EQ(form.ActiveControl(), form.Button);

    delete form.Button;
    form.Button = nullptr;
    EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST_F(FormTest, KeyPreviewLetsTheFormSeeKeysFirst) {
    TestForm form(nullptr);
    form.KeyPreview = true;
    std::vector<std::string> events;
    form.OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        events.push_back("form");
        if (key == VK_ESCAPE)
            key = 0;
    };
    form.Edit->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { events.push_back("edit"); };
    std::uint16_t key = VK_RETURN;
    form.Edit->KeyDown(key, {});
    key = VK_ESCAPE;
    form.Edit->KeyDown(key, {});
    EXPECT_EQ((std::vector<std::string>{"form", "edit", "form"}), events);
}

TEST_F(FormTest, FormWithControlsRendersToAPngOfItsSize) {
    TestForm form(nullptr);
    form.Button->SetCaption("OK");
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alBottom);
    panel->SetCaption("Status");
    auto* check = new TCheckBox(&form);
    check->SetParent(panel);
    check->SetCaption("Aktiv");
    check->SetChecked(true);
    auto* speed = new TSpeedButton(&form);
    speed->SetParent(&form);
    speed->SetLeft(200);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(100, 80, 0, 0);
    label->SetCaption("Überschrift");
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    group->SetBounds(100, 100, 150, 50);
    group->SetCaption(" Ziel ");
    auto* radio = new TRadioButton(&form);
    radio->SetParent(group);
    radio->SetAlign(alTop);
    radio->SetCaption("Datei");
    radio->SetChecked(true);

    auto file = TempDir() / "form.png";
    ASSERT_TRUE(form.DrawToPng(file.string()));
    TBitmap back;
    ASSERT_TRUE(LoadBitmapFromPng(back, file.string()));
    EXPECT_EQ(back.Width(), 300);
    EXPECT_EQ(back.Height(), 200);
    EXPECT_FALSE(form.DrawToPng((TempDir() / "missing" / "x.png").string()));
}

// A graphic control that writes its caption with TextOut at its corner,
// trusting the canvas's default alignment as most self-drawn texts do.
class TCornerText : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void Paint(TCanvas& canvas) override {
        canvas.Font = Font();
        canvas.TextOut(2, 2, Caption());
    }
};

// A graphic control whose painting leaves the canvas changed behind it.
class TCanvasChanger : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::function<void(TCanvas&)> Change;
    void Paint(TCanvas& canvas) override { Change(canvas); }
};

struct LeftoverCase {
    const char* what;
    std::function<void(TCanvas&)> change;
};

// A form with, in this order: a status bar whose owner-drawn panel changes
// the canvas, a graphic control that does the same, and a panel holding a
// text drawn with TextOut. The text's pixels are compared with those of the
// same form whose changers leave the canvas as they found it.
TEST_F(FormTest, WhatOneControlsPaintingLeavesOnTheCanvasReachesNoControlAfterIt) {
    const LeftoverCase cases[] = {
        {"centred text", [](TCanvas& c) { c.TextAlign = TA_CENTER; }},
        {"right-aligned text", [](TCanvas& c) { c.TextAlign = TA_RIGHT; }},
    };
    auto textPixels = [](const std::function<void(TCanvas&)>& change, bool inBar) {
        TForm form(nullptr);
        form.SetBounds(0, 0, 300, 120);
        auto* bar = new TStatusBar(&form);
        bar->SetParent(&form);
        bar->SetAlign(alNone);
        bar->SetBounds(0, 0, 300, 20);
        TStatusPanel* panel = bar->Panels()->Add();
        panel->SetWidth(100);
        panel->Style = psOwnerDraw;
        bar->OnDrawPanel = [&](TStatusBar* b, TStatusPanel*, const TRect&) {
            if (inBar)
                change(b->Canvas());
        };
        auto* changer = new TCanvasChanger(&form);
        changer->SetParent(&form);
        changer->SetBounds(0, 24, 50, 10);
        changer->Change = [&](TCanvas& c) {
            if (!inBar)
                change(c);
        };
        auto* holder = new TPanel(&form);
        holder->SetParent(&form);
        holder->BevelOuter = bvNone;
        holder->SetBounds(0, 40, 300, 40);
        auto* text = new TCornerText(&form);
        text->SetParent(holder);
        text->SetBounds(10, 5, 200, 20);
        text->SetCaption("www.example.com/de");
        auto* sibling = new TCornerText(&form);
        sibling->SetParent(&form);
        sibling->SetBounds(10, 90, 200, 20);
        sibling->SetCaption("DemoAcc 1001");
        TBitmap picture;
        form.PaintTo(picture);
        std::vector<TColor> pixels;
        for (const TRect r : {TRect{10, 45, 210, 65}, TRect{10, 90, 210, 110}})
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    pixels.push_back(picture.Pixel(x, y));
        return pixels;
    };
    const std::vector<TColor> clean = textPixels([](TCanvas&) {}, true);
    ASSERT_NE(std::count(clean.begin(), clean.end(), clean.front()),
              static_cast<std::ptrdiff_t>(clean.size()));
    for (const LeftoverCase& c : cases)
        for (const bool inBar : {true, false}) {
            SCOPED_TRACE(std::string(c.what) +
                         (inBar ? " by a windowed control" : " by a graphic control"));
            const std::vector<TColor> seen = textPixels(c.change, inBar);
            ASSERT_EQ(seen.size(), clean.size());
            int differing = 0;
            for (std::size_t i = 0; i < seen.size(); ++i)
                differing += seen[i] != clean[i] ? 1 : 0;
            EXPECT_EQ(differing, 0);
        }
}

} // namespace

namespace painttotest {

// A panel drawn on its own looks as it does inside its form: its size, its
// visible children at their places, the hidden ones left out.
TEST_F(FormTest, AnyControlPaintsItselfIntoABitmapOfItsSize) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->BevelOuter = bvNone;
    panel->SetColor(clYellow);
    panel->SetBounds(50, 30, 120, 80);
    auto* shown = new TPanel(&form);
    shown->SetParent(panel);
    shown->BevelOuter = bvNone;
    shown->SetColor(clRed);
    shown->SetBounds(10, 10, 40, 20);
    auto* hidden = new TPanel(&form);
    hidden->SetParent(panel);
    hidden->BevelOuter = bvNone;
    hidden->SetColor(clBlue);
    hidden->SetBounds(60, 10, 40, 20);
    hidden->SetVisible(false);
    auto* label = new TLabel(&form);
    label->SetParent(panel);
    label->SetBounds(10, 50, 100, 20);
    label->SetCaption("Verlauf");

    TBitmap alone;
    panel->PaintTo(alone);
    ASSERT_EQ(alone.Width(), 120);
    ASSERT_EQ(alone.Height(), 80);
    EXPECT_EQ(alone.Pixel(20, 15), clRed);
    EXPECT_EQ(alone.Pixel(70, 15), clYellow);
    EXPECT_EQ(alone.Pixel(115, 5), clYellow);

    TBitmap whole;
    form.PaintTo(whole);
    int differing = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            differing += alone.Pixel(x, y) != whole.Pixel(50 + x, 30 + y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The label's text is part of the picture.
    int dark = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 10; x < 110; ++x)
            dark += alone.Pixel(x, y) != clYellow ? 1 : 0;
    EXPECT_GT(dark, 0);

    TBitmap empty;
    hidden->SetBounds(0, 0, 0, 0);
    hidden->PaintTo(empty);
    EXPECT_EQ(empty.Width(), 0);
}

} // namespace painttotest
