// The windows the stream reader reports recorded setting changes to: the
// channel manager, the instrument manager, the sensor manager and the
// timeline. Injected into the reader; without a host these calls are left out.
#pragma once

#include "UnicodeString.h"

#include <cstdint>

class Sensor;
class VAZInput;

class ReplayHostT {
public:
    virtual ~ReplayHostT() = default;

    // The recorded device's tables must be brought up to date.
    virtual void MarkDeviceChanged(std::uint32_t deviceType, std::uint32_t serialNumber) = 0;
    // The input's entries in the channel tree.
    virtual void UpdateInputNodes(VAZInput* input) = 0;
    // A notification code for every instrument that uses the input.
    virtual void SendToInstrumentsOfInput(int code, VAZInput* input) = 0;
    // The timeline's row label of the input.
    virtual void UpdateChannelLabel(VAZInput* input) = 0;
    // The database sensor with this description ("type serial"), or none.
    virtual Sensor* FindSensor(const UnicodeString& description) = 0;
    // A new sensor in the given group of the database (1: recorded sensors);
    // none when it cannot be made.
    virtual Sensor* AddRecordedSensor(int group, const UnicodeString& type,
                                      const UnicodeString& serial) = 0;
};
