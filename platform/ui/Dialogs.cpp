/*
 * Turns dialog calls into TDialogQuestion records and has one shared TDialogService find the
 * answers. The message box functions, the folder chooser and the Execute methods fill in kind,
 * texts, offered buttons and default, call Ask, and act on the code that comes back. Ask tries the
 * head of its queue, then DesktopDialogHandler, then falls back to the default, which it reports
 * and can draw as a PNG. The queue lives in the service and outlasts a question, so an answer must
 * be queued before the call that asks for it.
 */
#include "Dialogs.h"

#include "Classes.h"
#include "ScreenWatch.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

UnicodeString DialogButtonCaption(int code, bool modalResult) {
    static const char* const common[] = {
        "", "OK", "Abbrechen", "Abbrechen", "Wiederholen", "Ignorieren", "Ja", "Nein"};
    // Codes 1 to 7 mean the same button in both code sets, so one table serves both; entry 0 only
    // fills the index. Above 7 the sets part, and modalResult decides how a code is read. A code
    // that neither branch knows shows as its number.
    if (code >= 1 && code <= 7)
        return common[code];
    if (modalResult) {
        switch (code) {
        case mrAll:
            return "Alle";
        case mrNoToAll:
            return "Nein für alle";
        case mrYesToAll:
            return "Ja für alle";
        case mrClose:
            return "Schließen";
        }
    } else if (code == IDTRYAGAIN) {
        return "Wiederholen";
    } else if (code == IDCONTINUE) {
        return "Weiter";
    }
    return IntToStr(code);
}

namespace {

// Draws a question as its box: caption, text lines, buttons.
void DrawQuestionBox(const TDialogQuestion& question, const UnicodeString& file) {
    TForm box(nullptr);
    box.SetCaption(question.Caption.IsEmpty() ? question.Kind : question.Caption);
    // The text, else what the dialog starts with, one label per line.
    TStringList lines;
    // Initial stands in when there is no text, so a folder or colour question still shows its
    // starting value.
    lines.SetText(question.Text.IsEmpty() ? question.Initial : question.Text);
    constexpr int Margin = 12;
    int top = Margin;
    int width = 240;
    // Pictures of windows have no title bar: the caption heads the box.
    auto* title = new TLabel(&box);
    title->SetParent(&box);
    title->Font().Style << fsBold;
    title->SetCaption(box.Caption());
    title->SetLeft(Margin);
    title->SetTop(top);
    // Counts at least 13 for the height, so the text starts below the caption even if the label
    // measures less.
    top += std::max(title->Height(), 13) + Margin;
    width = std::max(width, title->Width() + 2 * Margin);
    for (int i = 0; i < lines.Count(); ++i) {
        auto* label = new TLabel(&box);
        label->SetParent(&box);
        // A blank line of the text gets a space as its caption and still takes up at least 15 in
        // height (13 plus the gap of 2).
        label->SetCaption(lines.Strings(i).IsEmpty() ? UnicodeString(" ") : lines.Strings(i));
        label->SetLeft(Margin);
        label->SetTop(top);
        top += std::max(label->Height(), 13) + 2;
        width = std::max(width, label->Width() + 2 * Margin);
    }
    std::vector<int> buttons = question.Buttons;
    if (buttons.empty())
        buttons.push_back(question.DefaultAnswer);
    constexpr int ButtonWidth = 88;
    constexpr int ButtonGap = 8;
    // The last button has no gap after it: three buttons take 3 * 96 - 8 = 280. With margins that
    // asks for a width of 304, and left becomes 12; a single button in the minimum width of 240
    // starts at (240 - 88) / 2 = 76.
    const int row = static_cast<int>(buttons.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
    width = std::min(std::max(width, row + 2 * Margin), 1600);
    int left = (width - row) / 2;
    top += Margin;
    for (const int code : buttons) {
        auto* button = new TButton(&box);
        button->SetParent(&box);
        // Only MessageBox questions carry ID* codes; the other kinds are captioned as mr* codes.
        button->SetCaption(DialogButtonCaption(code, question.Kind != "MessageBox"));
        button->SetBounds(left, top, ButtonWidth, 25);
        left += ButtonWidth + ButtonGap;
    }
    box.SetBounds(0, 0, width, std::min(top + 25 + Margin + 30, 1200));
    box.DrawToPng(file);
}

} // namespace

void TDialogService::PushAnswer(int code) {
    TDialogAnswer a;
    a.Code = code;
    answers_.push_back(std::move(a));
}

void TDialogService::PushFolder(const UnicodeString& folder) {
    TDialogAnswer a;
    a.Code = IDOK;
    a.Text = folder;
    answers_.push_back(std::move(a));
}

void TDialogService::PushColor(TColor color) {
    TDialogAnswer a;
    a.Code = IDOK;
    a.Color = color;
    answers_.push_back(std::move(a));
}

void TDialogService::PushFont(const TFont& font) {
    TDialogAnswer a;
    a.Code = IDOK;
    a.Font = font;
    answers_.push_back(std::move(a));
}

void TDialogService::PushCancel() {
    PushAnswer(IDCANCEL);
}

// The step itself marks the answer as one for a modal form; Code stays 0. An empty function would
// count as a plain answer with code 0 in Ask.
void TDialogService::PushModal(std::function<void(TForm&)> step) {
    TDialogAnswer a;
    a.Step = std::move(step);
    answers_.push_back(std::move(a));
}

// The picture counter runs on, so pictures drawn after a Reset don't reuse the numbers of earlier
// ones.
void TDialogService::Reset() {
    answers_.clear();
    asked_.clear();
}

TDialogAnswer TDialogService::Ask(const TDialogQuestion& question) {
    // Recorded before an answer is sought, so Asked() also holds the questions that end with the
    // default.
    asked_.push_back(question);
    bool modal = question.Kind == "ShowModal";
    if (!answers_.empty()) {
        // Only the head of the queue is looked at. An answer that doesn't fit stays there and
        // holds back those behind it: with IDYES at the head, an OK/Cancel box goes on to the
        // handler or the default, and IDYES waits for a question that offers it.
        const TDialogAnswer& next = answers_.front();
        bool fits = modal
                        ? static_cast<bool>(next.Step)
                        : !next.Step && (question.Buttons.empty() ||
                                         std::find(question.Buttons.begin(), question.Buttons.end(),
                                                   next.Code) != question.Buttons.end());
        if (fits) {
            // Moved out before the pop, because next refers to the element that pop_front
            // destroys.
            TDialogAnswer a = std::move(answers_.front());
            answers_.pop_front();
            return a;
        }
    }
    if (TDialogAnswer shown; DesktopDialogHandler && DesktopDialogHandler(question, shown))
        return shown;
    UnicodeString line = "Unanswered " + question.Kind + " \"" + question.Caption + "\"";
    if (!question.Text.IsEmpty())
        line += ": " + question.Text;
    line += " -> " + IntToStr(question.DefaultAnswer);
    if (OnUnanswered)
        OnUnanswered(line);
    ShowUnanswered(question, line);
    // Carries the code alone. Text, Color and Font stay empty, which is why the callers check them
    // before taking them over.
    TDialogAnswer a;
    a.Code = question.DefaultAnswer;
    return a;
}

void TDialogService::ShowUnanswered(const TDialogQuestion& question, const UnicodeString& line) {
    const char* dir = std::getenv("PX_SCREEN_DIR");
    if (!dir || !*dir)
        return;
    // One line, whatever line breaks the text has.
    std::string text = line.ToUtf8();
    // Breaks are replaced one for one, so a CR LF pair leaves two spaces.
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);

    const UnicodeString folder = ExcludeTrailingPathDelimiter(UnicodeString(dir));
    ForceDirectories(folder);
    char number[16];
    // Counts up before printing, so the first picture is 001; past 999 the number simply grows
    // longer.
    std::snprintf(number, sizeof(number), "%03d", ++drawn_);
    const UnicodeString file =
        folder + "/Dialog_" + UnicodeString(number) + "_" +
        SafeScreenFileName(question.Caption.IsEmpty() ? question.Kind : question.Caption) + ".png";
    if (question.Form) {
        question.Form->DrawToPng(file);
        return;
    }
    DrawQuestionBox(question, file);
}

bool (*DesktopDialogHandler)(const TDialogQuestion&, TDialogAnswer&) = nullptr;

TDialogService& DialogService() {
    // Built at the first call, so code that runs during static initialisation can already use it.
    static TDialogService service;
    return service;
}

int MessageBox(HWND, const UnicodeString& text, const UnicodeString& caption, UINT type) {
    // Indexed by the low four bits of type, in the order of MB_OK to MB_CANCELTRYCONTINUE.
    static const std::vector<int> kButtons[] = {{IDOK},
                                                {IDOK, IDCANCEL},
                                                {IDABORT, IDRETRY, IDIGNORE},
                                                {IDYES, IDNO, IDCANCEL},
                                                {IDYES, IDNO},
                                                {IDRETRY, IDCANCEL},
                                                {IDCANCEL, IDTRYAGAIN, IDCONTINUE}};
    UINT kind = type & 0xF;
    // An unknown button set shows OK, as the window system does.
    const std::vector<int>& buttons = kind < 7 ? kButtons[kind] : kButtons[0];
    // MB_DEFBUTTON2 (0x100) gives index 1. MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 is
    // 0x123: set 3, index 1, so the default is IDNO. An index past the last button falls back to
    // the first.
    size_t def = (type & 0xF00) >> 8;
    if (def >= buttons.size())
        def = 0;
    TDialogQuestion q;
    q.Kind = "MessageBox";
    q.Caption = caption;
    q.Text = text;
    q.Buttons = buttons;
    q.DefaultAnswer = buttons[def];
    return DialogService().Ask(q).Code;
}

namespace {

// Indexed by TMsgDlgBtn, so the order must follow that enum; mbHelp maps to mrNone.
const TModalResult kDlgResults[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                    mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,  mrClose};

int AskDlg(const UnicodeString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
           std::optional<TMsgDlgBtn> defaultButton, std::optional<TPoint> position = std::nullopt) {
    static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
    if (buttons.Empty())
        buttons << mbOK;
    TDialogQuestion q;
    q.Kind = "MessageDlg";
    // kCaptions covers the types before mtCustom; mtCustom, which ShowMessage passes, takes the
    // application title.
    q.Caption =
        type >= mtWarning && type < mtCustom ? UnicodeString(kCaptions[type]) : Application->Title;
    q.Text = msg;
    q.Position = position;
    // Buttons are offered in enum order, whatever order the caller put them into the set.
    for (int b = mbYes; b <= mbClose; ++b)
        if (buttons.Contains(static_cast<TMsgDlgBtn>(b)))
            q.Buttons.push_back(kDlgResults[b]);
    TMsgDlgBtn def;
    // A default button that isn't among the offered ones is ignored and the usual choice applies,
    // so DefaultAnswer is a code from q.Buttons.
    if (defaultButton && buttons.Contains(*defaultButton))
        def = *defaultButton;
    else if (buttons.Contains(mbOK))
        def = mbOK;
    else if (buttons.Contains(mbYes))
        def = mbYes;
    else if (buttons.Contains(mbRetry))
        def = mbRetry;
    else {
        def = mbYes;
        for (int b = mbYes; b <= mbClose; ++b)
            if (buttons.Contains(static_cast<TMsgDlgBtn>(b))) {
                def = static_cast<TMsgDlgBtn>(b);
                break;
            }
    }
    q.DefaultAnswer = kDlgResults[def];
    return DialogService().Ask(q).Code;
}

} // namespace

int MessageDlg(const UnicodeString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    return AskDlg(msg, type, buttons, std::nullopt);
}

int MessageDlg(const UnicodeString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int,
               TMsgDlgBtn defaultButton) {
    return AskDlg(msg, type, buttons, defaultButton);
}

int MessageDlgPos(const UnicodeString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int, int x,
                  int y) {
    return AskDlg(msg, type, buttons, std::nullopt, TPoint{x, y});
}

void ShowMessage(const UnicodeString& msg) {
    AskDlg(msg, mtCustom, TMsgDlgButtons{mbOK}, mbOK);
}

bool BrowseForFolder(HWND, const UnicodeString& title, bool,
                     const std::function<void(UnicodeString& selection)>& onInitialized,
                     UnicodeString& folder) {
    UnicodeString selection;
    if (onInitialized)
        onInitialized(selection);
    TDialogQuestion q;
    q.Kind = "FolderBrowser";
    q.Caption = title;
    q.Initial = selection;
    q.Buttons = {IDOK, IDCANCEL};
    // With an opening selection the unanswered question counts as OK without a text, and the
    // selection becomes the folder; without one it counts as cancelled.
    q.DefaultAnswer = selection.IsEmpty() ? IDCANCEL : IDOK;
    TDialogAnswer a = DialogService().Ask(q);
    if (a.Code != IDOK)
        return false;
    // A default answer keeps the opening selection.
    folder = a.Text.IsEmpty() ? selection : a.Text;
    return true;
}

bool TColorDialog::Execute() {
    TDialogQuestion q;
    q.Kind = "ColorDialog";
    q.Dialog = this;
    q.Initial = IntToStr(Color);
    q.Buttons = {IDOK, IDCANCEL};
    q.DefaultAnswer = IDCANCEL;
    TDialogAnswer a = DialogService().Ask(q);
    if (a.Code != IDOK)
        return false;
    // An OK without a colour, as PushAnswer(IDOK) queues it, confirms the dialog and keeps Color.
    if (a.Color)
        Color = *a.Color;
    return true;
}

bool TFontDialog::Execute() {
    TDialogQuestion q;
    q.Kind = "FontDialog";
    q.Dialog = this;
    q.Initial = Font.Name + "," + IntToStr(Font.Size);
    q.Buttons = {IDOK, IDCANCEL};
    q.DefaultAnswer = IDCANCEL;
    TDialogAnswer a = DialogService().Ask(q);
    if (a.Code != IDOK)
        return false;
    if (a.Font)
        Font = *a.Font;
    return true;
}

bool TOpenDialog::Execute() {
    TDialogQuestion q;
    q.Kind = DialogKind();
    q.Dialog = this;
    q.Caption = Title;
    q.Text = Filter;
    q.Initial = FileName.IsEmpty() ? InitialDir : FileName;
    q.Buttons = {IDOK, IDCANCEL};
    q.DefaultAnswer = IDCANCEL;
    TDialogAnswer a = DialogService().Ask(q);
    if (a.Code != IDOK)
        return false;
    // OK without a text confirms the name already set; the steps below are skipped, so it gets
    // neither folder nor extension.
    if (a.Text.IsEmpty())
        return !FileName.IsEmpty();
    // Slashes are unified first, because the test for an absolute path looks only for a leading
    // '/'. With InitialDir "/data" and DefaultExt "txt", the answer "list" becomes "/data/list"
    // and then "/data/list.txt". DefaultExt is given without its dot.
    UnicodeString name = SlashPath(a.Text);
    if (name[1] != u'/' && !InitialDir.IsEmpty())
        name = IncludeTrailingPathDelimiter(SlashPath(InitialDir)) + name;
    if (ExtractFileExt(name).IsEmpty() && !DefaultExt.IsEmpty())
        name += "." + DefaultExt;
    FileName = name;
    return true;
}

bool TPrinterSetupDialog::Execute() {
    TPrinter* printer = Printer();
    // Returns before OnShow, so neither event runs when there is no printer.
    if (printer->Printers().Count() == 0)
        return false;
    // Cleared before OnShow, so that only a UserConfirm made during this OnShow skips the
    // question.
    confirmed_ = false;
    if (OnShow && !Destroying())
        OnShow(this);
    bool ok = confirmed_;
    confirmed_ = false;
    if (!ok) {
        TDialogQuestion q;
        q.Kind = "PrinterSetupDialog";
        q.Initial = printer->DeviceName();
        q.Buttons = {IDOK, IDCANCEL};
        q.DefaultAnswer = IDCANCEL;
        TDialogAnswer a = DialogService().Ask(q);
        ok = a.Code == IDOK;
        // The printer isn't switched while a job is printing, and a name missing from the list
        // leaves the current one chosen; the dialog still counts as confirmed.
        if (ok && !a.Text.IsEmpty() && !printer->Printing()) {
            const int index = printer->Printers().IndexOf(a.Text);
            if (index >= 0)
                printer->SetPrinterIndex(index);
        }
    }
    // Runs after a cancel as well as after OK, once the printer has been chosen.
    if (OnClose && !Destroying())
        OnClose(this);
    return ok;
}
