// The dialog service: message boxes, modal forms, the folder chooser and the
// colour and font dialogs all ask it their question. Tests queue the answers
// in the order the questions come; a question nobody answered takes its
// default button and is reported through the log hook.
#pragma once

#include "Controls.h"
#include "Printers.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Message box styles and answers of the window system.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// One question put to the user.
struct TDialogQuestion {
    // "MessageBox", "MessageDlg", "ShowModal", "FolderBrowser", "ColorDialog",
    // "FontDialog".
    UnicodeString Kind;
    UnicodeString Caption;
    UnicodeString Text;
    // Button codes offered (ID* or mr*), in display order; empty: any.
    std::vector<int> Buttons;
    int DefaultAnswer = 0;
    // What the dialog starts with (folder, colour as decimal text ...).
    UnicodeString Initial;
    // The form shown modally (ShowModal); null for the other kinds.
    TForm* Form = nullptr;
    // The dialog component that asks (file, colour and font dialogs).
    TComponent* Dialog = nullptr;
    // Where a placed box's top left corner stands on the screen; none when
    // the box is centred.
    std::optional<TPoint> Position;
};

// A scripted answer: a button code, with a text (folder), a colour or a font
// for the dialogs that return one, or a step that acts on a modal form.
struct TDialogAnswer {
    int Code = 0;
    UnicodeString Text;
    std::optional<TColor> Color;
    std::optional<TFont> Font;
    std::function<void(TForm&)> Step;
};

class TDialogService {
public:
    // Answers in the order the questions will come.
    void PushAnswer(int code);
    void PushFolder(const UnicodeString& folder);
    void PushColor(TColor color);
    void PushFont(const TFont& font);
    // A file chosen in an open or save dialog.
    void PushFile(const UnicodeString& file) { PushFolder(file); }
    // A cancel for the folder, colour or font dialog.
    void PushCancel();
    // A step that acts on the next modal form (sets controls, clicks a
    // button, sets ModalResult ...).
    void PushModal(std::function<void(TForm&)> step);
    int PendingAnswers() const { return static_cast<int>(answers_.size()); }

    // Every question asked since the last Reset, in order.
    const std::vector<TDialogQuestion>& Asked() const { return asked_; }
    // Drops the queued answers and the record of questions.
    void Reset();

    // Gets the line that reports an unanswered question; prints nothing when
    // empty. While PX_SCREEN_DIR is set, the line also goes to standard
    // error and the question is drawn in that folder as a user would have
    // seen it ("Dialog_<nnn>_<caption>.png": the modal form itself, or the
    // box with its text and buttons), so a headless run leaves a trace of
    // every question nobody answered.
    std::function<void(const UnicodeString&)> OnUnanswered;

    // Records the question and returns the next queued answer when it fits
    // (a step for a modal form, an offered button otherwise); else the
    // default, reporting the question.
    TDialogAnswer Ask(const TDialogQuestion& question);

private:
    void ShowUnanswered(const TDialogQuestion& question, const UnicodeString& line);

    std::deque<TDialogAnswer> answers_;
    std::vector<TDialogQuestion> asked_;
    int drawn_ = 0;
};

TDialogService& DialogService();

// Shows a question that no queued answer fits as a window of the desktop
// and gives the user's answer; false leaves it to the default. Set by the
// desktop unit (Desktop.h); unset headless.
extern bool (*DesktopDialogHandler)(const TDialogQuestion& question, TDialogAnswer& answer);

// The window system's message box: answers IDOK, IDYES ... The buttons come
// from the low bits of type, the default button from MB_DEFBUTTONn.
int MessageBox(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type);
inline int MessageBoxW(HWND owner, const UnicodeString& text, const UnicodeString& caption,
                       UINT type) {
    return MessageBox(owner, text, caption, type);
}

// A button's caption in a message box or dialog: message boxes answer ID*
// codes (modalResult false), the class library's dialogs mr* codes, which
// differ above 7.
UnicodeString DialogButtonCaption(int code, bool modalResult);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = TUiSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The class library's message dialog: answers mrYes, mrOk ... Without a
// default button, OK is the default, else Yes, else Retry, else the first
// button. No buttons at all count as OK.
int MessageDlg(const UnicodeString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
int MessageDlg(const UnicodeString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
               TMsgDlgBtn defaultButton);
// MessageDlg with the box's top left corner at (x, y) on the screen.
int MessageDlgPos(const UnicodeString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                  int x, int y);
// An OK box with the application title as caption.
void ShowMessage(const UnicodeString& msg);

// The shell's folder chooser. onInitialized may set the selection the
// chooser opens on. true with the chosen folder, false when cancelled
// (folder unchanged). Unanswered, OK is taken with the opening selection, or
// cancel when there is none.
bool BrowseForFolder(HWND owner, const UnicodeString& title, bool allowNewFolder,
                     const std::function<void(UnicodeString& selection)>& onInitialized,
                     UnicodeString& folder);

// The colour dialog: Execute asks; true when confirmed, with Color set.
class TColorDialog : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString ClassName() const override { return "TColorDialog"; }
    bool Execute();
    TColor Color = clBlack;
};

// The font dialog: Execute asks; true when confirmed, with Font set.
class TFontDialog : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString ClassName() const override { return "TFontDialog"; }
    bool Execute();
    TFont Font;
};

enum TOpenOption { ofOverwritePrompt };
using TOpenOptions = TUiSet<TOpenOption>;

// Open and save dialogs: Execute asks the dialog service (Caption the title,
// Text the filter, Initial the file name or else the initial folder). An OK
// answer with a text chooses that file: a relative name is taken in
// InitialDir, a name without extension gets DefaultExt. OK without a text
// keeps FileName (and fails when that is empty). Unanswered: cancel.
class TOpenDialog : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString ClassName() const override { return "TOpenDialog"; }
    bool Execute();

    UnicodeString Title;
    UnicodeString Filter;
    int FilterIndex = 1;
    UnicodeString DefaultExt;
    UnicodeString InitialDir;
    UnicodeString FileName;
    // ofOverwritePrompt: a save dialog on the desktop asks before it
    // chooses a file that exists.
    TOpenOptions Options;

protected:
    // The question's kind: "OpenDialog", "SaveDialog", "OpenPictureDialog".
    virtual UnicodeString DialogKind() const { return "OpenDialog"; }
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    UnicodeString ClassName() const override { return "TSaveDialog"; }

protected:
    UnicodeString DialogKind() const override { return "SaveDialog"; }
};

class TOpenPictureDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    UnicodeString ClassName() const override { return "TOpenPictureDialog"; }

protected:
    UnicodeString DialogKind() const override { return "OpenPictureDialog"; }
};

// The printer set-up dialog of the process's printer (Printer()). Execute
// runs OnShow, then asks the dialog service ("PrinterSetupDialog", Initial
// the chosen printer): an OK answer whose text names a printer of the list
// chooses it. A handler of OnShow that calls UserConfirm (the user pressing
// Enter) closes the dialog as confirmed without a question. Without any
// printer nothing is asked and the answer is false.
class TPrinterSetupDialog : public TComponent {
public:
    using TComponent::TComponent;
    UnicodeString ClassName() const override { return "TPrinterSetupDialog"; }
    bool Execute();
    void UserConfirm() { confirmed_ = true; }

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

private:
    bool confirmed_ = false;
};
