// The channel manager window as the manager shell sees it: an empty device
// map until the front-end management joins. It owns the acquisition wall
// clock and takes the main window's display rate, throttle and loop lock.
#pragma once

#include "Controls.h"
#include "DeviceMapT.h"
#include "channelressource.h"
#include "WallClockMemory.h"

#include <cstdint>

class TMemIniFile;
class TSpeedButton;
class TStringList;
class VAZInput;

class TForm_DAQManager : public TForm {
public:
    explicit TForm_DAQManager(TComponent* AOwner);
    ~TForm_DAQManager() override;
    UnicodeString ClassName() const override { return "TForm_DAQManager"; }

    // Registers for device arrival and removal, finds and opens the front
    // ends. Nothing to open here.
    void StartDevices();
    void TranslateForm();
    void SetStayOnTop(TFormStyle style);
    void CloseDialogWhenDisabled();

    // Takes the main window's display rate: frame rate of every channel
    // input and the acquisition timer's interval trunc(1000 / rate) ms.
    void ApplyDisplayRate();
    // Takes the main window's throttle box.
    void ApplyThrottle();
    // true: the acquisition timer runs no cycle.
    void SetLoopLock(bool locked) { loopLock_ = locked; }
    bool LoopLocked() const { return loopLock_; }

    // The first channel input whose channel ID names the same channel; null.
    VAZInput* FindInputByChannelID(const UnicodeString& channelID);
    // Appends the channel ID of every channel input; 0.
    int ListChannelIDs(TStringList* list);
    // Brings the channel's tree nodes up to date after its sensor changed
    // (no channel tree yet).
    void UpdateInputNodes(VAZInput* input);
    // The number of front ends in the device map.
    int GetState() const { return static_cast<int>(DeviceMap.size()); }

    // ---- workspace sections ----
    // Two entries per channel input in the manager's order: the analog one,
    // then the digital one.
    void GetChannelResources(ChannelRessourceListT& list);
    // "Sensors": channel full name = sensor description, for inputs with a
    // sensor; with a list only inputs whose analog entry is marked used.
    void SaveSensorAssignments(TMemIniFile* ini, const ChannelRessourceListT* list);
    // The channel settings sections keyed by channel full name; with a list
    // only the inputs marked used in it.
    void SaveChannelSettings(TMemIniFile* ini, const ChannelRessourceListT* list);
    // Connects the named sensors to the present channels; keys naming no
    // channel and values naming no sensor are skipped. 0.
    int LoadSensorAssignments(TMemIniFile* ini);
    void LoadChannelSettings(TMemIniFile* ini);
    void DisconnectAllSensors();

    // Tree filter buttons (one group) and the digital-channel button.
    TSpeedButton* SpeedButton_AllOn = nullptr;
    TSpeedButton* SpeedButton_OnlineOnly = nullptr;
    TSpeedButton* SpeedButton_ActiveOnly = nullptr;
    TSpeedButton* SpeedButton_DigChannel = nullptr;

    DeviceMapT DeviceMap;
    WallClockT WallClock;

    // What the last ApplyDisplayRate and ApplyThrottle took.
    int DisplayRate = 0;
    unsigned TimerInterval = 0;
    bool Throttle = false;
    bool Throttled = false;
    int StartCount = 0;
    TForm* OpenDialog = nullptr;

private:
    bool loopLock_ = false;
};

extern TForm_DAQManager* Form_DAQManager;
