// The window of the signal light: the whole area is a sign painted in the
// colour of the current alarm state, showing the state's text or the latest
// value text; below it, when expanded, the per-state settings.
#pragma once

#include "FormOutputGeneric.h"

class TButton;
class TCheckBox;
class TColorDialog;
class TEdit;
class TFontDialog;
class TGroupBox;
class TLabel;
class TPanel;

class TForm_Light : public TFormGenericOutput {
public:
    explicit TForm_Light(TComponent* AOwner);
    ~TForm_Light() override;
    UnicodeString ClassName() const override { return "TForm_Light"; }

    // -105 unless switched on, -100 outside 0..2; else paints the state.
    int ShowState(int state);
    // -105 unless switched on; -111 while the state's text has priority
    // (the text is kept); else the caption shows it when values are shown.
    int ShowValue(const UnicodeString& text);

    void SwitchOn() override;
    void SwitchOff() override;
    void ExpandView() override;
    void CompressView() override;
    void GetConfiguration(TStringList* lines) override;
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;

    void SetShowValues(bool show) { ShowValues = show; }
    bool GetShowValues() const { return ShowValues; }
    bool IsReadOnly() const { return ReadOnly; }
    int GetCurrentState() const { return CurrentState; }
    const TFont& StateFont(int state) const { return *States[state].font; }

    // Handlers.
    void FormClose(TObject* sender, TCloseAction& action);
    void VrDemoButton_StateColorClick(TObject* sender);
    void VrDemoButton_TextClick(TObject* sender);
    void CheckBox_PriorityClick(TObject* sender);
    void Edit_KeyUp(TObject* sender, std::uint16_t& key, TShiftState shift);
    void Edit_Exit(TObject* sender);
    void CheckBox_FreezeClick(TObject* sender);

    TPanel* Panel_State;
    TPanel* Panel_Settings;
    TButton* Button_Settings;
    TGroupBox* GroupBox_Alarm;
    TGroupBox* GroupBox_Warning;
    TGroupBox* GroupBox_OK;
    TCheckBox* CheckBox_Good;
    TCheckBox* CheckBox_Warn;
    TCheckBox* CheckBox_Alarm;
    TLabel* Label_Good;
    TLabel* Label_Warn;
    TLabel* Label_Alarm;
    TEdit* Edit_Good;
    TEdit* Edit_Warn;
    TEdit* Edit_Alarm;
    // Font and colour buttons; the colour of a state lives in its colour
    // button.
    TButton* VrDemoButton_GoodText;
    TButton* VrDemoButton_WarnText;
    TButton* VrDemoButton_AlarmText;
    TButton* VrDemoButton_GoodColor;
    TButton* VrDemoButton_WarnColor;
    TButton* VrDemoButton_AlarmColor;
    TCheckBox* CheckBox_Freeze;
    TColorDialog* ColorDialog1;
    TFontDialog* FontDialog1;

private:
    struct StateRecordT {
        TCheckBox* priority = nullptr;
        TLabel* label = nullptr;
        TEdit* edit = nullptr;
        TButton* fontButton = nullptr;
        TButton* colorButton = nullptr;
        TFont* font = nullptr;
    };
    // The state a control belongs to, or -1.
    int StateOf(TObject* control) const;
    void Arrange(int contentBottom);

    int CurrentState = 0;
    UnicodeString ValueText;
    StateRecordT States[3];
    bool ShowValues = false;
    bool ReadOnly = false;
};
