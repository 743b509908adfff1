/*
 * Gives the reporters' forms their shared behaviour: messages to the owner window, settings lines
 * for the switch boxes and an owner-drawn status bar. For the bar, AddStatusPanels creates the
 * panels, CounterStatusLook turns a state and an index into text and colours, ShowStatusTexts
 * stores the texts, and DrawStatusPanel paints one panel from its look. None of these functions
 * keeps state of its own, so the caller supplies the look again for each paint.
 */
#include "OutputUi.h"

#include "Classes.h"
#include "ComCtrls.h"
#include "Inihelper.h"
#include "Logger.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Windows.h"

namespace OutputUi {

namespace {

UnicodeString SwitchKey(int state) {
    return "SwitchAtState_" + IntToStr(state);
}

} // namespace

void LogMessage(int level, const UnicodeString& text) {
    constexpr int kSourceMaster = 3;
    MsgToLogger(kSourceMaster, level, text);
}

void SendRequest(TComponent* window, WPARAM request, LPARAM argument) {
    // The cast gives null for a null window and for a component that is not a control; nothing is
    // sent then.
    if (auto* control = dynamic_cast<TControl*>(window))
        SendMessage(control->Handle(), WM_USER + 1, request, argument);
}

void CloseDialog(TForm* dialog, TCloseAction& action) {
    constexpr WPARAM kRequestDialogClosed = 2;
    if (auto* window = dynamic_cast<TControl*>(dialog->Owner()))
        window->SetEnabled(true);
    SendRequest(dialog->Owner(), kRequestDialogClosed, reinterpret_cast<LPARAM>(dialog));
    // caFree takes effect only after the close handler returns, so the dialog still exists while
    // the owner handles the request.
    action = caFree;
}

void ShowConnectButton(TButton* button, bool connected, const UnicodeString& caption) {
    button->SetCaption(connected ? UnicodeString() : caption);
    button->SetWidth(connected ? 33 : 313);
    button->SetLeft(connected ? 288 : 8);
}

void AddSwitchStates(TStringList* lines, TCheckBox* const (&boxes)[3]) {
    for (int s = 0; s < 3; ++s)
        lines->Add(SwitchKey(s) + "=" + Flag(boxes[s]->Checked()));
}

void ReadSwitchStates(ConfigIOT& config, TCheckBox* const (&boxes)[3]) {
    for (int s = 0; s < 3; ++s)
        boxes[s]->SetChecked(config.Read(SwitchKey(s), false));
}

StatusLookT CounterStatusLook(const CounterStatusT& status, int index) {
    StatusLookT look;
    // This colour holds for each index except an invalid panel 1, which is white on red even while
    // switched off.
    look.colour = status.switchedOn ? clBlack : status.offColour;
    switch (index) {
    case 0:
        look.text = status.switchedOn ? Tr("An") : Tr("Aus");
        if (status.switchedOn)
            look.brush = clLime;
        break;
    case 1:
        if (status.valid) {
            look.text = status.detail;
        } else {
            look.text = Tr("Störung!");
            look.brush = clRed;
            look.colour = clWhite;
        }
        break;
    case 2:
        look.text = Tr("Gesendet: ") + IntToStr(status.sent);
        break;
    case 3:
        look.text = Tr("Fehler: ") + IntToStr(status.errors);
        break;
    default:
        break;
    }
    return look;
}

UnicodeString LastSentText(int last) {
    return Tr("Zuletzt gesendet: ") +
           (last < 0 ? UnicodeString("--") : (last == 0 ? Tr("Aus") : Tr("An")));
}

void AddStatusPanels(TStatusBar* bar, std::initializer_list<int> widths,
                     std::initializer_list<const char*> texts) {
    auto text = texts.begin();
    for (int width : widths) {
        TStatusPanel* panel = bar->Panels()->Add();
        panel->SetWidth(width);
        // The texts may run out before the widths: with three widths and one text, the last two
        // panels start empty.
        if (text != texts.end())
            panel->SetText(*text++);
        panel->Style = psOwnerDraw;
    }
}

void ShowStatusTexts(TStatusBar* bar, const std::function<StatusLookT(int)>& look) {
    TStatusPanels* panels = bar->Panels();
    for (int i = 0; i < panels->Count(); ++i)
        panels->Items(i)->SetText(look(i).text);
    // The panels store no brush or text colour, so the repaint is needed even when the texts stay
    // the same.
    bar->Invalidate();
}

void DrawStatusPanel(TStatusBar* bar, const TRect& rect, const StatusLookT& look) {
    TCanvas& canvas = bar->Canvas();
    canvas.Brush.Color = look.brush;
    canvas.FillRect(rect);
    canvas.Font.Name = bar->Font().Name;
    canvas.Font.SetHeight(bar->Font().Height());
    canvas.Font.Color = look.colour;
    const int width = canvas.TextWidth(look.text);
    // A text 40 wide in a rectangle of 100 starts 30 from the left edge; one of 120 starts at the
    // edge, which keeps its beginning visible.
    const int x = width < rect.Width() ? rect.Left + (rect.Width() - width) / 2 : rect.Left;
    canvas.TextOut(x, rect.Top, look.text);
}

} // namespace OutputUi
