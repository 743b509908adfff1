// Modal windows on the desktop (DesktopModal.h).
#include "DesktopModal.h"

#include "Desktop.h"
#include "Dialogs.h"
#include "StdCtrls.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

// Desktop.cpp: the window of a shown form, the windows open now, and
// letting go of the mouse.
SDL_Window* DesktopSdlWindow(const TForm* form);
std::vector<Uint32> DesktopWindowIds();
void DesktopReleaseCapture();

namespace {

// One modal window that is up, and the windows it disabled.
struct ModalLevelT {
    TForm* form = nullptr;
    std::set<Uint32> disabled;
};

// Innermost last.
std::vector<ModalLevelT> g_levels;

} // namespace

bool DesktopInputRefused(Uint32 windowId) {
    return !g_levels.empty() && g_levels.back().disabled.count(windowId) != 0;
}

void DesktopRaiseModal() {
    if (g_levels.empty())
        return;
    if (SDL_Window* window = DesktopSdlWindow(g_levels.back().form))
        SDL_RaiseWindow(window);
}

bool DesktopFormDisabled(const TForm& form) {
    SDL_Window* window = DesktopSdlWindow(&form);
    return window && DesktopInputRefused(SDL_GetWindowID(window));
}

TModalResult RunDesktopModal(TForm& form) {
    if (!TDesktop::Running() || Application->Terminated())
        return mrNone;
    TForm* owner = Screen->ActiveForm();
    const std::vector<Uint32> before = DesktopWindowIds();
    form.SetModalResult(mrNone);
    if (!form.Visible())
        form.Show();
    SDL_Window* window = DesktopSdlWindow(&form);
    if (!window)
        return TDesktop::Running() && !form.Visible() ? mrCancel : mrNone;
    const Uint32 id = SDL_GetWindowID(window);
    ModalLevelT level;
    level.form = &form;
    for (Uint32 other : before)
        if (other != id)
            level.disabled.insert(other);
    if (owner && owner != &form)
        if (SDL_Window* ownerWindow = DesktopSdlWindow(owner))
            SDL_SetWindowModalFor(window, ownerWindow);
    DesktopReleaseCapture();
    g_levels.push_back(std::move(level));
    // The windows take input again however the loop ends (a handler's
    // exception too).
    struct PopT {
        size_t depth = g_levels.size();
        ~PopT() { g_levels.resize(std::min(g_levels.size(), depth - 1)); }
    } pop;

    TModalResult result = mrNone;
    while (true) {
        if (form.ModalResult() != mrNone) {
            result = form.ModalResult();
            break;
        }
        if (!TDesktop::Running() || Application->Terminated())
            break;
        if (!form.Visible() || !DesktopSdlWindow(&form)) {
            result = mrCancel;
            break;
        }
        ProcessMessages();
        if (form.ModalResult() != mrNone || !form.Visible())
            continue;
        if (!WaitMessage()) {
            // A WM_QUIT on its way to the outer loop, or nothing that could
            // ever come: the form is cancelled.
            result = Application->Terminated() ? mrNone : mrCancel;
            break;
        }
    }
    return result;
}

namespace {

// Message boxes answer ID* codes, the class library's dialogs mr* codes.
bool IsMessageBox(const TDialogQuestion& q) {
    return q.Kind == "MessageBox";
}

// The button that Escape and the window's close press; 0 for none (the box
// must then be answered with one of its buttons).
int CancelAnswer(const TDialogQuestion& q) {
    auto has = [&q](int code) {
        return std::find(q.Buttons.begin(), q.Buttons.end(), code) != q.Buttons.end();
    };
    if (IsMessageBox(q)) {
        if (has(IDCANCEL))
            return IDCANCEL;
        return q.Buttons.size() == 1 && has(IDOK) ? IDOK : 0;
    }
    if (has(mrCancel))
        return mrCancel;
    if (has(mrNo))
        return mrNo;
    return has(mrOk) ? mrOk : 0;
}

// The box of a message: its caption in the title, the text wrapped to at
// most kTextWidth, a row of buttons centred below it. Its answer, 0 when
// the desktop could not give one.
int ShowMessageWindow(const TDialogQuestion& q) {
    constexpr int kMargin = 16;
    constexpr int kTextWidth = 420;
    constexpr int kButtonWidth = 88;
    constexpr int kButtonHeight = 25;
    constexpr int kButtonGap = 8;

    auto box = std::make_unique<TForm>(nullptr);
    box->SetName("MessageWindow");
    box->SetCaption(q.Caption.IsEmpty() ? Application->Title : q.Caption);
    box->BorderStyle = bsDialog;
    box->Position = poMainFormCenter;

    auto* label = new TLabel(box.get());
    label->SetName("MessageText");
    label->SetParent(box.get());
    label->SetAutoSize(false);
    label->WordWrap = true;
    label->SetCaption(q.Text);
    // The wrapped lines decide the text's size.
    TBitmap probe;
    probe.SetSize(1, 1);
    TCanvas& canvas = probe.Canvas();
    canvas.Font = label->Font();
    int textWidth = 0;
    int lines = 0;
    TStringList paragraphs;
    paragraphs.SetText(q.Text);
    for (int i = 0; i < std::max(paragraphs.Count(), 1); ++i) {
        const UnicodeString paragraph =
            i < paragraphs.Count() ? paragraphs.Strings(i) : UnicodeString();
        if (paragraph.IsEmpty()) {
            ++lines;
            continue;
        }
        for (const UnicodeString& line : WrapWords(canvas, paragraph, kTextWidth)) {
            textWidth = std::max(textWidth, canvas.TextWidth(line));
            ++lines;
        }
    }
    textWidth = std::min(textWidth, kTextWidth);
    const int textHeight = std::max(lines, 1) * canvas.TextHeight("Ag");

    std::vector<int> codes = q.Buttons;
    if (codes.empty())
        codes.push_back(q.DefaultAnswer != 0 ? q.DefaultAnswer : (IsMessageBox(q) ? IDOK : mrOk));
    const int count = static_cast<int>(codes.size());
    const int row = count * kButtonWidth + (count - 1) * kButtonGap;
    const int width = std::max({textWidth + 2 * kMargin, row + 2 * kMargin, 240});
    const int buttonsTop = kMargin + textHeight + kMargin;
    label->SetBounds(kMargin, kMargin, width - 2 * kMargin, textHeight);

    const int cancel = CancelAnswer(q);
    TButton* focus = nullptr;
    int left = (width - row) / 2;
    for (size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        auto* button = new TButton(box.get());
        button->SetName("Button" + IntToStr(static_cast<int>(i) + 1));
        button->SetParent(box.get());
        button->SetCaption(DialogButtonCaption(code, !IsMessageBox(q)));
        button->SetBounds(left, buttonsTop, kButtonWidth, kButtonHeight);
        button->TabOrder = static_cast<int>(i);
        button->ModalResult = code;
        button->Default = code == q.DefaultAnswer;
        button->Cancel = code == cancel;
        if (button->Default || !focus)
            focus = button;
        left += kButtonWidth + kButtonGap;
    }
    box->SetBounds(0, 0, width, buttonsTop + kButtonHeight + kMargin);
    box->SetActiveControl(focus);
    // The window's close presses the cancel button; without one the box
    // stays until a button answers it.
    TForm* form = box.get();
    box->OnCloseQuery = [form, cancel](TObject*, bool& canClose) {
        canClose = false;
        if (cancel != 0)
            form->SetModalResult(cancel);
    };

    const TModalResult result = RunDesktopModal(*box);
    box->OnCloseQuery = nullptr;
    box->Hide();
    return result == mrNone ? 0 : result;
}

// A question that no queued answer fits, put as a window; false leaves it
// to the next handler or the default.
bool (*g_next)(const TDialogQuestion&, TDialogAnswer&) = nullptr;

bool AnswerOnDesktop(const TDialogQuestion& q, TDialogAnswer& answer) {
    if (TDesktop::Running() && !Application->Terminated()) {
        if (q.Kind == "ShowModal" && q.Form && DesktopSdlWindow(q.Form)) {
            answer = TDialogAnswer{};
            answer.Step = [](TForm& form) {
                const TModalResult result = RunDesktopModal(form);
                if (result != mrNone && form.ModalResult() == mrNone)
                    form.SetModalResult(result);
            };
            return true;
        }
        if (q.Kind == "MessageBox" || q.Kind == "MessageDlg") {
            if (const int code = ShowMessageWindow(q); code != 0) {
                answer = TDialogAnswer{};
                answer.Code = code;
                return true;
            }
            return false;
        }
    }
    return g_next && g_next(q, answer);
}

const bool g_modalRegistered = [] {
    g_next = DesktopDialogHandler;
    DesktopDialogHandler = AnswerOnDesktop;
    return true;
}();

} // namespace
