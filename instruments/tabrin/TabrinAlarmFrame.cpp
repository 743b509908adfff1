// The limit panel of one data logger channel.
#include "TabrinAlarmFrame.h"

#include "Inihelper.h"
#include "Numinputhelper.h"
#include "TabrinChannel.h"
#include "Translate.h"
#include "Vr.h"

TAlarmFrame::TAlarmFrame(TComponent* AOwner) : TFrame(AOwner) {}

TAlarmFrame::~TAlarmFrame() = default;

void TAlarmFrame::InitRanges() {}

void TAlarmFrame::GetConfiguration(TStringList* /*list*/, const UnicodeString& /*suffix*/) {}

void TAlarmFrame::SetConfiguration(ConfigIOT& /*config*/, const UnicodeString& /*suffix*/) {}

void TAlarmFrame::Localize(const char* domain) { TranslateComponent(this, domain); }

void TAlarmFrame::ComboBoxEx_AlarmLogicChange(TObject* /*Sender*/) {}
void TAlarmFrame::VrNumEdit_LimitMinExit(TObject* /*Sender*/) {}
void TAlarmFrame::VrNumEdit_LimitMaxExit(TObject* /*Sender*/) {}
void TAlarmFrame::VrNumEdit_ExtendExit(TObject* /*Sender*/) {}
void TAlarmFrame::VrNumEdit_DelayExit(TObject* /*Sender*/) {}
void TAlarmFrame::NotifyLimits() {}
