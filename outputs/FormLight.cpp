/*
 * Paints one panel as a signal light: background, font and caption follow one of three alarm
 * states, and a value text can take the place of the state's own text. Three records, indexed by
 * the state number, tie the settings controls to a font, and both the painting and the handlers
 * work from them. A handler finds its record through StateOf and repaints the sign if the edited
 * state is the one on show. States and values are refused until SwitchOn has run. The window size
 * and the records travel to and from settings lines.
 */
#include "FormLight.h"

#include "Classes.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Formhelper.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "OutputGeneric.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "StdCtrls.h"
#include "Translate.h"

using namespace OutputResult;
using namespace OutputUi;

namespace {

// Tells the caller that the value was stored although the caption did not change.
constexpr int kTextHasPriority = -111;

// Joins word, one blank and index, so Key("FontSize", 2) gives "FontSize 2". Saving and loading
// both build their names here, which keeps them equal.
UnicodeString Key(const char* word, int state) {
    return UnicodeString(word) + " " + IntToStr(state);
}

} // namespace

TForm_Light::TForm_Light(TComponent* AOwner) : TFormGenericOutput(AOwner) {
    SetName("Form_Light");
    SetCaption("Lichtsignal");
    SetClientWidth(220);
    SetClientHeight(173);
    Constraints.MinWidth = 200;
    Constraints.MinHeight = 200;

    Panel_Settings = Make<TPanel>(this, this, "Panel_Settings", 0, 137, 220, 36);
    Panel_Settings->SetAlign(alBottom);
    Panel_Settings->BevelOuter = bvNone;
    Panel_Settings->Constraints.MaxHeight = 350;
    Panel_State = Make<TPanel>(this, this, "Panel_State", 0, 0, 220, 137, "Aus");
    Panel_State->SetAlign(alClient);
    Panel_State->BevelInner = bvLowered;
    Panel_State->Constraints.MinHeight = 100;
    Panel_State->Font().Name = "Arial";
    Panel_State->Font().SetHeight(-64);
    Panel_State->Font().Style = TFontStyles{fsBold};
    Panel_State->Font().Color = clGray;

    Button_Settings =
        Make<TButton>(this, Panel_Settings, "Button_Settings", 8, 6, 120, 25, "Einstellungen >>");
    GroupBox_Alarm =
        Make<TGroupBox>(this, Panel_Settings, "GroupBox_Alarm", 5, 38, 210, 66, " Zustand Alarm ");
    GroupBox_Warning = Make<TGroupBox>(this, Panel_Settings, "GroupBox_Warning", 5, 108, 210, 66,
                                       " Zustand Warnung ");
    GroupBox_OK =
        Make<TGroupBox>(this, Panel_Settings, "GroupBox_OK", 5, 178, 210, 66, " Zustand OK ");
    CheckBox_Freeze = Make<TCheckBox>(this, Panel_Settings, "CheckBox_Freeze", 8, 250, 204, 17,
                                      "Anzeige nach Ausschalten halten");
    ColorDialog1 = new TColorDialog(this);
    ColorDialog1->SetName("ColorDialog1");
    FontDialog1 = new TFontDialog(this);
    FontDialog1->SetName("FontDialog1");

    struct Design {
        TGroupBox* box;
        const char* suffix;
        TColor colour;
        const char* text;
    };
    // The row number becomes the index into States, and ShowState indexes States with the state
    // number. The order must therefore stay 0 Good, 1 Warn, 2 Alarm.
    const Design design[3] = {{GroupBox_OK, "Good", clLime, "OK"},
                              {GroupBox_Warning, "Warn", clYellow, "Warnung"},
                              {GroupBox_Alarm, "Alarm", clRed, "Alarm"}};
    for (int s = 0; s < 3; ++s) {
        const Design& d = design[s];
        StateRecordT& r = States[s];
        const std::string suffix = d.suffix;
        r.priority = Make<TCheckBox>(this, d.box, ("CheckBox_" + suffix).c_str(), 8, 16, 100, 17,
                                     "Text ausgeben");
        r.label = Make<TLabel>(this, d.box, ("Label_" + suffix).c_str(), 120, 18, 80, 13,
                               "Einstellungen");
        r.edit = Make<TEdit>(this, d.box, ("Edit_" + suffix).c_str(), 8, 38, 130, 21);
        r.edit->SetText(d.text);
        r.edit->Font().SetHeight(-13);
        r.edit->Font().Style = TFontStyles{fsBold};
        r.edit->SetColor(d.colour);
        r.fontButton = Make<TButton>(this, d.box, ("VrDemoButton_" + suffix + "Text").c_str(), 144,
                                     36, 28, 25, "T");
        r.colorButton = Make<TButton>(this, d.box, ("VrDemoButton_" + suffix + "Color").c_str(),
                                      176, 36, 28, 25);
        for (TButton* b : {r.fontButton, r.colorButton}) {
            b->Font().Name = "Arial";
            b->Font().SetHeight(-16);
            b->Font().Style = TFontStyles{fsBold};
        }
        r.colorButton->SetColor(d.colour);
        // This font has no owner component; the record holds it until the destructor deletes it.
        r.font = new TFont();
        r.font->Name = "Arial";
        r.font->Style = TFontStyles{fsBold};
        r.font->Size = 48;
        r.font->Color = clBlack;
        r.edit->Font().Color = r.font->Color;

        // The three states share these handlers. Inside the lambdas s is the sender and hides the
        // loop index, so the handler works out the state again through StateOf.
        r.priority->OnClick = [this](TObject* s) { CheckBox_PriorityClick(s); };
        r.fontButton->OnClick = [this](TObject* s) { VrDemoButton_TextClick(s); };
        r.colorButton->OnClick = [this](TObject* s) { VrDemoButton_StateColorClick(s); };
        r.edit->OnKeyUp = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
            Edit_KeyUp(s, k, sh);
        };
        r.edit->OnExit = [this](TObject* s) { Edit_Exit(s); };
    }
    // These members are second pointers to the controls in the records. Replacing a control means
    // changing both, or StateOf no longer recognises the sender.
    CheckBox_Good = States[0].priority;
    CheckBox_Warn = States[1].priority;
    CheckBox_Alarm = States[2].priority;
    Label_Good = States[0].label;
    Label_Warn = States[1].label;
    Label_Alarm = States[2].label;
    Edit_Good = States[0].edit;
    Edit_Warn = States[1].edit;
    Edit_Alarm = States[2].edit;
    VrDemoButton_GoodText = States[0].fontButton;
    VrDemoButton_WarnText = States[1].fontButton;
    VrDemoButton_AlarmText = States[2].fontButton;
    VrDemoButton_GoodColor = States[0].colorButton;
    VrDemoButton_WarnColor = States[1].colorButton;
    VrDemoButton_AlarmColor = States[2].colorButton;

    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };
    CheckBox_Freeze->OnClick = [this](TObject* s) { CheckBox_FreezeClick(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    TranslateComponent(this, OutputTextDomain);
    // The box is 210 wide, so the client becomes 220; two lines further down the resulting window
    // width is made the minimum.
    SetClientWidth(GroupBox_Alarm->Width() + 10);
    SetHeight(200);
    Constraints.MinWidth = Width();
    // Assigning the font also copies its black colour, so SwitchOff has to follow: it turns the
    // text grey and sets the "Aus" caption.
    Panel_State->Font() = *States[0].font;
    SwitchOff();
    DoCreate();
}

// Deletes just the fonts, because the controls and dialogs were created with this form as their
// owner.
TForm_Light::~TForm_Light() {
    for (StateRecordT& r : States)
        delete r.font;
}

// Finds the record by comparing pointers with its check box, edit field and two buttons. The label
// is not compared, so a label gives -1 like an unknown control.
int TForm_Light::StateOf(TObject* control) const {
    for (int s = 0; s < 3; ++s) {
        const StateRecordT& r = States[s];
        if (control == r.priority || control == r.edit || control == r.fontButton ||
            control == r.colorButton)
            return s;
    }
    return -1;
}

// A refused state leaves CurrentState and the sign untouched. Otherwise the colour comes from the
// edit field and the whole font from the record. The caption has three cases: with the box ticked
// it is the state's text; unticked with ShowValues off it is cleared; unticked with ShowValues on
// the old caption stays until ShowValue replaces it.
int TForm_Light::ShowState(int state) {
    if (const int refused = AcceptState(state); refused != 0)
        return refused;
    CurrentState = state;
    const StateRecordT& r = States[state];
    Panel_State->SetColor(r.edit->Color());
    Panel_State->Font() = *r.font;
    if (r.priority->Checked())
        Panel_State->SetCaption(r.edit->Text());
    else if (!ShowValues)
        Panel_State->SetCaption("");
    return 0;
}

int TForm_Light::ShowValue(const UnicodeString& text) {
    if (!SwitchedOn)
        return kNotReady;
    // Kept before the priority test, so that CheckBox_PriorityClick can bring the value up when
    // the box is unticked later.
    ValueText = text;
    if (States[CurrentState].priority->Checked())
        return kTextHasPriority;
    // With ShowValues off the caption is blanked, yet the call still counts as a success and
    // returns 0.
    Panel_State->SetCaption(ShowValues ? text : UnicodeString());
    return 0;
}

// Clears the caption and makes the text black, but leaves the background alone; the colour of a
// state arrives with the next ShowState.
void TForm_Light::SwitchOn() {
    Panel_State->Font().Color = clBlack;
    Panel_State->SetCaption("");
    SwitchedOn = true;
}

void TForm_Light::SwitchOff() {
    // A ticked Freeze box keeps the last picture. The flag below is cleared in both cases, so new
    // states and values are refused even while the old picture stays.
    if (!CheckBox_Freeze->Checked()) {
        Panel_State->Font().Color = clGray;
        Panel_State->SetColor(clBtnFace);
        Panel_State->SetCaption(Tr("Aus"));
    }
    SwitchedOn = false;
}

// Resizes the window so that the settings panel gets exactly contentBottom + 5, without changing
// the height of the sign. Docking the sign at the top fixes its height and lets the settings panel
// absorb the change; afterwards the normal docking returns, where the sign takes up later
// resizing. Expanded, contentBottom is 250 + 17 = 267: a sign 137 high gives a client height of
// 137 + 267 + 5 = 409, of which 272 go to the settings.
void TForm_Light::Arrange(int contentBottom) {
    Panel_State->SetAlign(alTop);
    Panel_Settings->SetAlign(alClient);
    SetClientHeight(Panel_Settings->Top() + contentBottom + 5);
    Panel_Settings->SetAlign(alBottom);
    Panel_State->SetAlign(alClient);
}

void TForm_Light::ExpandView() {
    Arrange(CheckBox_Freeze->Top() + CheckBox_Freeze->Height());
    // Needs the panel height that Arrange has just set. The sum is settings panel plus window
    // frame plus the sign's own minimum of 100, so the user cannot squeeze the sign away.
    Constraints.MinHeight =
        Panel_Settings->Height() + (Height() - ClientHeight()) + Panel_State->Constraints.MinHeight;
    Button_Settings->SetCaption(Tr("<< Nur Anzeige"));
    Expanded = true;
}

void TForm_Light::CompressView() {
    // The minimum left by ExpandView would stop the window from shrinking, so it is lifted before
    // Arrange runs.
    Constraints.MinHeight = 0;
    // The button ends at 6 + 25 = 31, so the settings panel becomes 36 high, as built in the
    // constructor.
    Arrange(Button_Settings->Top() + Button_Settings->Height());
    Button_Settings->SetCaption(Tr("Einstellungen >>"));
    Expanded = false;
}

void TForm_Light::GetConfiguration(TStringList* lines) {
    if (lines == nullptr)
        return;
    TFormGenericOutput::GetConfiguration(lines);
    // Height and width include the window frame; SetConfiguration takes the frame off again.
    lines->Add("Height=" + IntToStr(Height()));
    lines->Add("Width=" + IntToStr(Width()));
    for (int s = 0; s < 3; ++s) {
        const StateRecordT& r = States[s];
        lines->Add(Key("TextPrimacy", s) + "=" + Flag(r.priority->Checked()));
        lines->Add(Key("Text", s) + "=" + r.edit->Text());
        lines->Add(Key("FontName", s) + "=" + r.font->Name);
        lines->Add(Key("FontSize", s) + "=" + IntToStr(r.font->Size));
        lines->Add(Key("FontColor", s) + "=" + IntToStr(r.font->Color));
        lines->Add(Key("FontBold", s) + "=" + Flag(r.font->Style.Contains(fsBold)));
        lines->Add(Key("FontItalic", s) + "=" + Flag(r.font->Style.Contains(fsItalic)));
        lines->Add(Key("FontUnderline", s) + "=" + Flag(r.font->Style.Contains(fsUnderline)));
        lines->Add(Key("BGColor", s) + "=" + IntToStr(r.colorButton->Color()));
    }
    lines->Add("ReadOnly=" + Flag(ReadOnly));
    lines->Add("Freeze=" + Flag(CheckBox_Freeze->Checked()));
}

void TForm_Light::SetConfiguration(ConfigIOT& config, unsigned int version) {
    if (version != 1)
        return;
    // Has to run before the size is read: it picks the view, and the view sets
    // Constraints.MinHeight, the fallback for a missing "Height". In the compressed view that is
    // 0, which keeps the present height.
    TFormGenericOutput::SetConfiguration(config, version);
    // The whole window's size is stored; cut to the desktop through the
    // client with this window's frame. Not above 0 keeps the present size.
    const int height = config.Read("Height", Constraints.MinHeight);
    const int width = config.Read("Width", Constraints.MinWidth);
    SetStoredClientSize(this, width > 0 ? width - (Width() - ClientWidth()) : 0,
                        height > 0 ? height - (Height() - ClientHeight()) : 0);
    // A missing entry does not keep the constructor's value: the text becomes empty, the font
    // Arial 12 in black and the background clBtnFace.
    for (int s = 0; s < 3; ++s) {
        StateRecordT& r = States[s];
        r.priority->SetChecked(config.Read(Key("TextPrimacy", s), false));
        r.edit->SetText(config.Read(Key("Text", s), UnicodeString()));
        r.font->Name = config.Read(Key("FontName", s), UnicodeString("Arial"));
        r.font->Size = config.Read(Key("FontSize", s), 12);
        r.font->Color = config.Read(Key("FontColor", s), static_cast<int>(clBlack));
        r.edit->Font().Color = r.font->Color;
        r.colorButton->SetColor(config.Read(Key("BGColor", s), static_cast<int>(clBtnFace)));
        // The colour is held twice: ShowState paints from the edit field, while saving reads the
        // button. Both must change together.
        r.edit->SetColor(r.colorButton->Color());
    }
    // Overrides a stored "Expanded=1": the window is compressed again, and the disabled button
    // keeps the user from opening the settings.
    if (config.Read("ReadOnly", 0) == 1) {
        Button_Settings->SetEnabled(false);
        CompressView();
        ReadOnly = true;
    }
    CheckBox_Freeze->SetChecked(config.Read("Freeze", false));
}

// Hiding instead of freeing keeps the form object and its settings alive after the user closes the
// window.
void TForm_Light::FormClose(TObject*, TCloseAction& action) {
    action = caHide;
}

void TForm_Light::VrDemoButton_StateColorClick(TObject* sender) {
    const int s = StateOf(sender);
    if (s < 0)
        return;
    ColorDialog1->Color = States[s].colorButton->Color();
    if (!ColorDialog1->Execute())
        return;
    States[s].edit->SetColor(ColorDialog1->Color);
    States[s].colorButton->SetColor(ColorDialog1->Color);
    // While the light is off ShowState refuses, so the new colour is stored but the sign keeps its
    // look.
    if (s == CurrentState)
        ShowState(s);
}

// Copies the chosen font into the record's own font object, so the pointer stays the same. A
// cancelled dialog changes nothing.
void TForm_Light::VrDemoButton_TextClick(TObject* sender) {
    const int s = StateOf(sender);
    if (s < 0)
        return;
    FontDialog1->Font = *States[s].font;
    if (!FontDialog1->Execute())
        return;
    *States[s].font = FontDialog1->Font;
    States[s].edit->Font().Color = States[s].font->Color;
    if (s != CurrentState)
        return;
    // When off, just the size is taken over, so the sign keeps the grey text of the off state.
    if (SwitchedOn)
        ShowState(s);
    else
        Panel_State->Font().Size = FontDialog1->Font.Size;
}

// Runs after the box has changed. Ticked, ShowState puts up the state's text; unticked, ShowValue
// passes its priority test and shows the stored value.
void TForm_Light::CheckBox_PriorityClick(TObject* sender) {
    const int s = StateOf(sender);
    if (s < 0 || s != CurrentState)
        return;
    if (States[s].priority->Checked())
        ShowState(s);
    else
        ShowValue(ValueText);
}

// Lets the Enter key apply the text: focus moves to the settings button and straight back, so the
// user can go on typing.
void TForm_Light::Edit_KeyUp(TObject* sender, std::uint16_t& key, TShiftState) {
    if (key != VK_RETURN)
        return;
    const int s = StateOf(sender);
    if (s < 0)
        return;
    // Leaving the field runs its exit handler.
    Button_Settings->SetFocus();
    States[s].edit->SetFocus();
}

// An unknown sender gives -1, which cannot equal CurrentState, so States is not indexed with it.
void TForm_Light::Edit_Exit(TObject* sender) {
    const int s = StateOf(sender);
    if (s == CurrentState && States[s].priority->Checked())
        Panel_State->SetCaption(States[s].edit->Text());
}

// Unticking Freeze while the light is off makes up for the greying that SwitchOff left out.
void TForm_Light::CheckBox_FreezeClick(TObject*) {
    if (!CheckBox_Freeze->Checked() && !SwitchedOn)
        SwitchOff();
}
