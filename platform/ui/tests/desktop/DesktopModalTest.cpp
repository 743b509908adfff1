// Modal forms and message boxes as windows on a real X server (Xvfb of the
// test's own). While a modal window's loop runs, a timer of the message loop
// drives it from outside with xdotool and reads it back with xwininfo and
// xwd.
#include "DesktopFixture.h"
#include "DesktopModal.h"
#include "Dialogs.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Named: the test sources are built as one unit with the other desktop
// tests.
namespace modal_test {

using Clock = std::chrono::steady_clock;

// Steps run one after the other from a timer of the message loop, so they
// act while a modal window's own loop runs; a step returns true when it is
// done. After five seconds the script gives up and ends whatever is modal
// with mrAbort, so a fault fails the test instead of hanging it.
class ScriptT {
public:
    using StepT = std::function<bool()>;
    explicit ScriptT(std::vector<StepT> steps) : steps_(std::move(steps)), start_(Clock::now()) {
        timer_.OnTimer = [this](TWindowTimer*) { Tick(); };
        timer_.SetInterval(20);
        timer_.SetEnabled(true);
    }
    bool Finished() const { return next_ == steps_.size(); }
    bool TimedOut() const { return timedOut_; }

    // A step that lets the given time pass (events arrive and are handled).
    static StepT Pause(int ms) {
        auto since = std::make_shared<Clock::time_point>();
        return [since, ms] {
            if (*since == Clock::time_point{})
                *since = Clock::now();
            return Clock::now() - *since >= std::chrono::milliseconds(ms);
        };
    }

private:
    void Tick() {
        if (Finished())
            return;
        if (Clock::now() - start_ > std::chrono::seconds(5)) {
            timedOut_ = true;
            next_ = steps_.size();
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (TForm* f = Screen->Forms(i); f && f->Visible())
                    f->SetModalResult(mrAbort);
            return;
        }
        if (steps_[next_]())
            ++next_;
    }

    std::vector<StepT> steps_;
    size_t next_ = 0;
    bool timedOut_ = false;
    Clock::time_point start_;
    TWindowTimer timer_;
};

// The shown form with this caption, nullptr when none.
TForm* ShownForm(const UnicodeString& caption) {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (TForm* f = Screen->Forms(i); f && f->Visible() && f->Caption() == caption)
            return f;
    return nullptr;
}

// Whether the form's window is there and holds its picture.
bool Drawn(const TForm* form) {
    return form && TDesktop::WindowId(form) != 0 && TDesktop::DrawCount(form) > 0;
}

// A click in the middle of the control, from outside.
void ClickOn(const TForm* form, const TControl* control) {
    ClickInWindow(form, control, control->Width() / 2, control->Height() / 2);
}

// Gives the form's window the keyboard and presses the keys there.
void KeysTo(const TForm* form, const std::string& keys) {
    RunXCommand("xdotool windowfocus --sync " + WindowIdOf(form) + " key " + keys);
}

class DesktopModalTest : public DesktopFormTestT {
protected:
    DesktopModalTest() : DesktopFormTestT("", "Messplatz", 20, 20, 400, 300) {}
    void SetUp() override {
        DesktopFormTestT::SetUp();
        if (HasFatalFailure())
            return;
        DialogService().Reset();
        DialogService().OnUnanswered = [this](const UnicodeString& line) {
            unanswered_.push_back(line.ToUtf8());
        };
        mainButton_ = PlaceControl<TButton>(form_, form_, "MainButton", 40, 40, 120, 30, "Start");
        mainButton_->OnClick = [this](TObject*) { ++mainClicks_; };
        form_->Show();
        ASSERT_TRUE(PumpUntil([this] { return Drawn(form_); }));
    }
    void TearDown() override {
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
        DesktopFormTestT::TearDown();
    }

    // Runs the message loop's rounds until the condition holds (at most
    // about six seconds, past the script's own limit).
    static bool PumpUntil(const std::function<bool()>& done) { return ::PumpUntil(done, 6000); }

    // A dialog beside the main window, with OK (the default) and Cancel.
    struct DialogT {
        TForm form{nullptr};
        TButton* ok = nullptr;
        TButton* cancel = nullptr;
        DialogT() {
            form.SetCaption("Kanal wählen");
            form.SetBounds(500, 60, 300, 160);
            form.BorderStyle = bsDialog;
            ok = PlaceControl<TButton>(&form, &form, "Ok", 30, 100, 100, 30, "OK");
            ok->ModalResult = mrOk;
            ok->Default = true;
            cancel = PlaceControl<TButton>(&form, &form, "Cancel", 160, 100, 100, 30, "Abbrechen");
            cancel->ModalResult = mrCancel;
            cancel->Cancel = true;
        }
    };

    TButton* mainButton_ = nullptr;
    int mainClicks_ = 0;
    std::vector<std::string> unanswered_;
};

TEST_F(DesktopModalTest, ShowModalBlocksTheOtherWindowsAndReturnsTheButtonClicked) {
    DialogT dialog;
    int okClicks = 0;
    dialog.ok->OnClick = [&](TObject*) { ++okClicks; };
    int mainClicksWhileModal = -1;
    bool disabledWhileModal = false;
    // The first click on the main window's button opens the dialog, as a
    // program does; the script clicks and types into the main window while
    // the dialog is up, then clicks the dialog's OK.
    std::unique_ptr<ScriptT> script;
    TModalResult result = mrNone;
    bool returned = false;
    mainButton_->OnClick = [&](TObject*) {
        if (++mainClicks_ > 1)
            return;
        script.reset(new ScriptT({[&] { return Drawn(&dialog.form); },
                                  [&] {
                                      disabledWhileModal = DesktopFormDisabled(*form_);
                                      ClickOn(form_, mainButton_);
                                      KeysTo(form_, "Return");
                                      return true;
                                  },
                                  ScriptT::Pause(250),
                                  [&] {
                                      mainClicksWhileModal = mainClicks_;
                                      ClickOn(&dialog.form, dialog.ok);
                                      return true;
                                  }}));
        result = dialog.form.ShowModal();
        returned = true;
    };
    ClickOn(form_, mainButton_);
    ASSERT_TRUE(PumpUntil([&] { return returned; })) << "ShowModal did not return";
    EXPECT_FALSE(script->TimedOut());
    EXPECT_TRUE(script->Finished());
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(okClicks, 1);
    EXPECT_TRUE(disabledWhileModal);
    EXPECT_EQ(mainClicksWhileModal, 1) << "the main window took input while the dialog was up";
    EXPECT_EQ(TDesktop::WindowId(&dialog.form), 0u) << "the dialog's window stays after ShowModal";
    EXPECT_TRUE(unanswered_.empty()) << unanswered_.front();

    // Afterwards the main window takes its clicks again.
    EXPECT_FALSE(DesktopFormDisabled(*form_));
    ClickOn(form_, mainButton_);
    EXPECT_TRUE(PumpUntil([&] { return mainClicks_ == 2; })) << mainClicks_;
}

TEST_F(DesktopModalTest, ClosingTheModalWindowGivesCancelAndAsksTheForm) {
    DialogT dialog;
    int closes = 0;
    dialog.form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    ScriptT script({[&] { return Drawn(&dialog.form); },
                    [&] { return CloseXWindow(TDesktop::WindowId(&dialog.form)); }});
    const TModalResult result = dialog.form.ShowModal();
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(unanswered_.empty()) << unanswered_.front();
}

TEST_F(DesktopModalTest, AMessageBoxShowsItsCaptionAndWrappedTextAndAnswersTheButtonClicked) {
    const UnicodeString text =
        "Die Messung auf Kanal 3 läuft noch. Soll sie beendet und die Aufzeichnung geschlossen "
        "werden, bevor die Einstellungen neu geladen werden?";
    int status = -1;
    int width = 0;
    int lineHeight = 0;
    std::vector<bool> inkRows; // rows of the window with text pixels
    TRect textRect;
    std::vector<std::pair<int, UnicodeString>> buttons; // left edge, caption
    ScriptT script({[&] { return Drawn(ShownForm("Messung beenden")); },
                    [&] {
                        TForm* box = ShownForm("Messung beenden");
                        RunXCommand("xwininfo -name 'Messung beenden' >/dev/null 2>&1", &status);
                        width = box->Width();
                        auto* label = dynamic_cast<TLabel*>(box->FindChildControl("MessageText"));
                        if (!label)
                            return true;
                        textRect = label->BoundsRect();
                        lineHeight = TextMeasurer::Instance().TextHeight(label->Font(), "Ag");
                        if (auto image = ReadXWindow(TDesktop::WindowId(box))) {
                            const std::uint32_t ground = image->At(2, 2);
                            inkRows.assign(static_cast<size_t>(image->Height), false);
                            for (int y = 0; y < image->Height; ++y)
                                for (int x = 0; x < image->Width; ++x)
                                    if (image->At(x, y) != ground && y < textRect.Bottom + 4)
                                        inkRows[static_cast<size_t>(y)] = true;
                        }
                        for (int i = 1; i <= 3; ++i)
                            if (TControl* b = box->FindChildControl("Button" + IntToStr(i)))
                                buttons.emplace_back(b->Left(), b->Caption());
                        ClickOn(box, box->FindChildControl("Button2"));
                        return true;
                    }});
    const int answer =
        Application->MessageBox(text, "Messung beenden", MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(status, 0) << "xwininfo finds no window named by the caption";
    // Wrapped: the box keeps its width, the text takes more than one line,
    // and text pixels lie on each of its first two lines, nowhere above.
    EXPECT_LE(width, 460);
    ASSERT_GT(lineHeight, 0);
    EXPECT_GE(textRect.Bottom - textRect.Top, 2 * lineHeight);
    ASSERT_FALSE(inkRows.empty()) << "xwd read no image";
    auto inkBetween = [&](int from, int to) {
        for (int y = std::max(from, 0); y < to && y < static_cast<int>(inkRows.size()); ++y)
            if (inkRows[static_cast<size_t>(y)])
                return true;
        return false;
    };
    EXPECT_FALSE(inkBetween(0, textRect.Top)) << "pixels above the text differ";
    EXPECT_TRUE(inkBetween(textRect.Top, textRect.Top + lineHeight));
    EXPECT_TRUE(inkBetween(textRect.Top + lineHeight, textRect.Top + 2 * lineHeight));
    // The buttons in the order the style gives them, left to right.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].second, "Ja");
    EXPECT_EQ(buttons[1].second, "Nein");
    EXPECT_EQ(buttons[2].second, "Abbrechen");
    EXPECT_LT(buttons[0].first, buttons[1].first);
    EXPECT_LT(buttons[1].first, buttons[2].first);
    EXPECT_EQ(ShownForm("Messung beenden"), nullptr) << "the box stays after its answer";
    EXPECT_TRUE(unanswered_.empty()) << unanswered_.front();
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Kind, "MessageBox");
}

TEST_F(DesktopModalTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButtonOfABox) {
    // Yes/No has no cancel button: Escape does nothing, Enter takes the
    // second button, the default.
    bool upAfterEscape = false;
    ScriptT yesNo({[&] { return Drawn(ShownForm("Kalibrierung")); },
                   [&] {
                       KeysTo(ShownForm("Kalibrierung"), "Escape");
                       return true;
                   },
                   ScriptT::Pause(200),
                   [&] {
                       upAfterEscape = ShownForm("Kalibrierung") != nullptr;
                       if (upAfterEscape)
                           KeysTo(ShownForm("Kalibrierung"), "Return");
                       return true;
                   }});
    EXPECT_EQ(MessageBox(0, "Kalibrierung übernehmen?", "Kalibrierung", MB_YESNO | MB_DEFBUTTON2),
              IDNO);
    EXPECT_FALSE(yesNo.TimedOut());
    EXPECT_TRUE(upAfterEscape) << "Escape answered a box without a cancel button";

    ScriptT escape({[&] { return Drawn(ShownForm("Confirm")); },
                    [&] {
                        KeysTo(ShownForm("Confirm"), "Escape");
                        return true;
                    }});
    EXPECT_EQ(MessageDlg("Änderungen speichern?", mtConfirmation, mbYesNoCancel, 0), mrCancel);
    EXPECT_FALSE(escape.TimedOut());

    // Tab moves the focus from OK to Cancel; Enter presses the focused one.
    ScriptT tab({[&] { return Drawn(ShownForm("Export")); },
                 [&] {
                     KeysTo(ShownForm("Export"), "Tab Return");
                     return true;
                 }});
    EXPECT_EQ(MessageBox(0, "Datei überschreiben?", "Export", MB_OKCANCEL), IDCANCEL);
    EXPECT_FALSE(tab.TimedOut());
    EXPECT_TRUE(unanswered_.empty()) << unanswered_.front();
}

TEST_F(DesktopModalTest, AQueuedAnswerStillWinsOverTheWindow) {
    bool boxShown = false;
    ScriptT watch({[&] {
        boxShown = boxShown || ShownForm("Verbindung") != nullptr;
        return false;
    }});
    DialogService().PushAnswer(IDRETRY);
    EXPECT_EQ(MessageBox(0, "Gerät antwortet nicht.", "Verbindung", MB_RETRYCANCEL), IDRETRY);
    DialogService().PushModal([](TForm& form) { form.SetModalResult(mrYes); });
    DialogT dialog;
    EXPECT_EQ(dialog.form.ShowModal(), mrYes);
    EXPECT_FALSE(boxShown);
    EXPECT_FALSE(watch.TimedOut());
    EXPECT_EQ(DialogService().PendingAnswers(), 0);

    // An answer that fits no button of the box stays queued; the window
    // answers.
    DialogService().PushAnswer(IDYES);
    ScriptT click({[&] { return Drawn(ShownForm("Hinweis")); },
                   [&] {
                       TForm* box = ShownForm("Hinweis");
                       ClickOn(box, box->FindChildControl("Button1"));
                       return true;
                   }});
    EXPECT_EQ(MessageBox(0, "Aufzeichnung beendet.", "Hinweis", MB_OK), IDOK);
    EXPECT_FALSE(click.TimedOut());
    EXPECT_EQ(DialogService().PendingAnswers(), 1);
    EXPECT_TRUE(unanswered_.empty()) << unanswered_.front();
}

} // namespace modal_test
