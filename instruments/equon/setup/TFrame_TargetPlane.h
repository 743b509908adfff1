// The target switch and the resulting target unbalance of one plane.
#pragma once

#include "ExtCtrls.h"
#include "Params.h"
#include "StdCtrls.h"

#include <complex>

class ConfigIOT;
class TStringList;
class TFrame_Target;
class EquonChannel;
class TForm_Equon;
class TcxTreeListColumn;

class TFrame_TargetPlane : public TFrame {
public:
    explicit TFrame_TargetPlane(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_TargetPlane"; }

    // Binds the frame to its plane: channel, window, target table, colour
    // and caption.
    void SetChannel(EquonChannel* channel);
    // Target := minus the sum of the rows assigned to the plane; shown in
    // the label and handed to the channel whatever the switch says.
    void UpdateTarget();
    bool IsTargetOn() const { return TargetOn.Value; }

    // The plane's assignments as its channel keeps them: "UAddOn" + row +
    // suffix = the row's cell of the plane column. Reading keeps a cell
    // whose key is missing or no number, then recomputes the target.
    void WriteAssignments(TStringList* lines, const UnicodeString& suffix) const;
    void ReadAssignments(ConfigIOT* config, const UnicodeString& suffix);

    void CheckBoxClick(TObject* Sender);
    void GroupBoxClick(TObject* Sender);

    // Not stored: every instrument starts with the switch off.
    StandaloneGUIParamT<bool> TargetOn;
    std::complex<double> Target;

    EquonChannel* Channel = nullptr;
    TForm_Equon* Window = nullptr;
    TFrame_Target* Frame_Target = nullptr;

    TGroupBox* GroupBox = nullptr;
    TCheckBox* CheckBox = nullptr;
    TLabel* Label = nullptr;

private:
    TcxTreeListColumn* Column() const;
};
