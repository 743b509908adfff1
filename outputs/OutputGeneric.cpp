#include "OutputGeneric.h"

#include "Classes.h"
#include "Controls.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "Windows.h"

using namespace OutputResult;
using namespace OutputUi;

namespace {

constexpr int kNotInitialised = -111;
constexpr int kNotInUse = -112;

// wParam of the on/off notification to the owner window.
constexpr WPARAM kOnOffNotification = 3;

} // namespace

OutputGenericT::OutputGenericT(TForm* owner)
    : Name(Tr("Standardmelder")), FullName(Tr("Standardmelder")), KindName(Tr("Standardmelder")),
      OwnerWindow(owner) {}

OutputGenericT::~OutputGenericT() = default;

UnicodeString OutputGenericT::GetID() {
    return IntToStr(Kind) + "_" + IntToStr(EnumIndex);
}

int OutputGenericT::Init() {
    InitStatus = 0;
    return 0;
}

int OutputGenericT::Activate() {
    if (InitStatus != 0)
        return kNotInitialised;
    if (!InUse)
        return kNotInUse;
    Active = true;
    return 0;
}

int OutputGenericT::Deactivate() {
    if (InitStatus != 0)
        return kNotReady;
    ValueText = AnsiString();
    LastState = -1;
    Active = false;
    return 0;
}

int OutputGenericT::SetEnumIndex(int index) {
    if (index < 0)
        return kBadArgument;
    EnumIndex = index;
    return 0;
}

void OutputGenericT::GetConfiguration(TStringList* lines) {
    if (lines == nullptr)
        return;
    lines->Add("Type=" + IntToStr(Kind));
    lines->Add("Active=" + Flag(Active));
}

void OutputGenericT::SetConfiguration(ConfigIOT& config, unsigned int) {
    Active = config.Read("Active", false);
}

int OutputGenericT::ShowSettings() {
    return kNotReady;
}

int OutputGenericT::SetAppCapabilities(bool values, bool states, bool third) {
    ValueCapability = values;
    StateCapability = states;
    ThirdCapability = third;
    return 0;
}

int OutputGenericT::OutputState(int state) {
    if (!IsRunning())
        return kNotReady;
    if (state < OutputAlarmState::OK || state > OutputAlarmState::Alarm)
        return kBadArgument;
    if (state == LastState)
        return 1;
    LastState = state;
    return 0;
}

int OutputGenericT::OutputValue(UnicodeString& text) {
    if (!IsRunning())
        return kNotReady;
    ValueText = AnsiString(text);
    return 0;
}

int OutputGenericT::OutputFiles(TStringList*) {
    return kNotReady;
}

bool OutputGenericT::CheckValidity() {
    return IsValid();
}

void OutputGenericT::CreateFullName() {
    FullName = Name + " " + IntToStr(EnumIndex);
}

int OutputGenericT::SetInUse(bool inUse) {
    InUse = inUse;
    return 0;
}

int OutputGenericT::GlobalActivate() {
    GloballyOn = true;
    if (!Active)
        return 0;
    LastState = -1;
    ValueText = "--";
    const int result = Activate();
    if (result != 0)
        return result;
    if (ValueCapability) {
        UnicodeString text(ValueText);
        OutputValue(text);
    }
    if (StateCapability)
        OutputState(LastState);
    return 0;
}

int OutputGenericT::GlobalDeactivate() {
    GloballyOn = false;
    const bool wasActive = Active;
    Deactivate();
    Active = wasActive;
    return 0;
}

int OutputGenericT::SendOnOffNotification() {
    SendRequest(OwnerWindow, kOnOffNotification, reinterpret_cast<LPARAM>(this));
    return 0;
}

void OutputSetLanguage(const UnicodeString& language) {
    if (!language.IsEmpty())
        UseLanguage(language);
}
