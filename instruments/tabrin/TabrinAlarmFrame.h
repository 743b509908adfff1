// The limit panel of one data logger channel: alarm logic, lower and upper
// limit, alarm delay and how far the level bar reaches beyond the limits.
// It tells its channel when one of them changes and stores them with the
// channel's key suffix; the channel computes the alarm state from them.
#pragma once

#include "ListCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <memory>

class ConfigIOT;
class RangeInputT;
class TabrinChannel;
class TStringList;
class VAzNumEdit;

class TAlarmFrame : public TFrame {
public:
    explicit TAlarmFrame(TComponent* AOwner);
    ~TAlarmFrame() override;
    UnicodeString ClassName() const override { return "TAlarmFrame"; }

    TLabel* Label_AlarmLogic = nullptr;
    // Item 0 alarm outside the limits, item 1 alarm inside.
    TComboBox* ComboBoxEx_AlarmLogic = nullptr;
    TLabel* Label_LimitMin = nullptr;
    VAzNumEdit* VrNumEdit_LimitMin = nullptr;
    TLabel* Label_UnitMin = nullptr;
    TLabel* Label_LimitMax = nullptr;
    VAzNumEdit* VrNumEdit_LimitMax = nullptr;
    TLabel* Label_UnitMax = nullptr;
    TLabel* Label_Delay = nullptr;
    VAzNumEdit* VrNumEdit_Delay = nullptr;
    TLabel* Label_Extend = nullptr;
    VAzNumEdit* VrNumEdit_ExtendMin = nullptr;
    VAzNumEdit* VrNumEdit_ExtendMax = nullptr;
    TLabel* Label_ExtendPercent = nullptr;
    // The three stretches of a drawn bar: below, between, above the limits.
    TLabel* Label_OuterMin = nullptr;
    TLabel* Label_Inner = nullptr;
    TLabel* Label_OuterMax = nullptr;

    // Limits -10000..99.9 (0) and 0.1..10000 (100) bound with a smallest
    // distance of 0.1; logic "outside".
    void InitRanges();
    void SetChannel(TabrinChannel* channel) { Channel = channel; }
    TabrinChannel* GetChannel() const { return Channel; }
    bool AlarmOutside() const { return alarmOutside; }
    RangeInputT* GetRange() const { return Range.get(); }
    // Suffix: a blank and the channel index.
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    void SetConfiguration(ConfigIOT& config, const UnicodeString& suffix);
    void Localize(const char* domain);

    void ComboBoxEx_AlarmLogicChange(TObject* Sender);
    void VrNumEdit_LimitMinExit(TObject* Sender);
    void VrNumEdit_LimitMaxExit(TObject* Sender);
    void VrNumEdit_ExtendExit(TObject* Sender);
    void VrNumEdit_DelayExit(TObject* Sender);

private:
    void NotifyLimits();
    TabrinChannel* Channel = nullptr;
    std::unique_ptr<RangeInputT> Range;
    bool alarmOutside = true;
};
