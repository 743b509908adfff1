// The library's process-wide device objects and its exported functions.
//
// Each device object is created on its first request and destroyed when the
// library is unloaded: the e-mail sender, then the radio transmitter, then the
// ADAM bus, each only when it was created.
#pragma once

#include "UnicodeString.h"

class ADAM4000T;
class FHZ1000T;
class TStringList;

// Hands out the one ADAM bus, creating it on the first call; 0.
int GetADAM(ADAM4000T*& adam);
// Hands out the radio transmitter the same way; 0. (The e-mail sender's
// accessor GetEmailSender lives with the sender, EmailSender.h.)
int GetFHZ(FHZ1000T*& fhz);

// -100 for null; else appends the e-mail settings lines (the sender is
// created when there is none).
int GetOutputConfig(TStringList* lines);
// -100 for null; 0 without effect for an empty list; else the sender (made
// when missing) reads the lines.
int SetOutputConfig(TStringList* lines);

// Whether each device object exists (tests and shut-down).
bool OutputDeviceExists(int which);
namespace OutputDevice {
constexpr int EmailSender = 0;
constexpr int Transmitter = 1;
constexpr int Bus = 2;
} // namespace OutputDevice

// What unloading the library does: destroys the device objects that exist,
// in the order above. Tests call it to start from nothing.
void DestroyOutputDevices();
