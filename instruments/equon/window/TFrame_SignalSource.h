// The signal source of one correction plane: the analog input and its gain
// that the plane measures with, and the sensor on that input. The frame
// writes the choice as settings keys and reads it back without touching the
// input's gain.
#pragma once

#include "Controls.h"

class ConfigIOT;
class EquonChannel;
class TCheckBox;
class TComboBox;
class TForm_Equon;
class TGroupBox;
class TLabel;
class TStringList;
class VAZInput;

class TFrame_SignalSource : public TFrame {
public:
    // Gain box entries: the engine's gain codes 0 to 2, then automatic
    // ranging (code 4).
    static constexpr int AutoGainIndex = 3;
    static constexpr int AutoGainCode = 4;

    explicit TFrame_SignalSource(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_SignalSource"; }

    // Keeps the channel and its window; the caption and colour of the plane.
    void Bind(EquonChannel* channel);
    // "Input <plane>=" with the active input's identifier, then "Gain" +
    // suffix + "=" with the gain box's index.
    void WriteKeys(TStringList* lines, const UnicodeString& suffix) const;
    // A known input identifier is chosen as the user would; the gain box
    // takes its index (code 4: "Auto"). The input's gain stays as it is.
    void ReadKeys(ConfigIOT* config, const UnicodeString& suffix);
    // The sensor on the active input, on yellow when it does not measure
    // acceleration; "Kein Sensor" white on red without one.
    void UpdateSensorText();
    // The engine changed the gain or the ranging of the plane's input.
    void TakeGain(VAZInput* input);
    void TakeRanging(VAZInput* input);

    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);

    TGroupBox* GroupBox = nullptr;
    TLabel* Label_Input = nullptr;
    TLabel* Label_Gain = nullptr;
    TLabel* Label_Sensor = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TCheckBox* CheckBox = nullptr;
    TForm_Equon* Window = nullptr;
    EquonChannel* Channel = nullptr;

private:
    // The channel's active analog input when it is this one (any active
    // input for null); else null.
    VAZInput* ActiveInput(VAZInput* only = nullptr) const;
    void SelectGainOf(const VAZInput* input);
};
