#include "OutputExports.h"

#include "ADAM4000.h"
#include "Classes.h"
#include "EmailSender.h"
#include "FHZ1000.h"

#include <memory>

namespace {

// The e-mail sender keeps its own slot (EmailSender.cpp); the order of
// destruction is kept here.
struct DevicesT {
    std::unique_ptr<FHZ1000T> fhz;
    std::unique_ptr<ADAM4000T> adam;

    // The sender's slot is made first, so it outlives this object at unload.
    DevicesT() { EmailSenderExists(); }
    void DestroyAll() {
        DestroyEmailSender();
        fhz.reset();
        adam.reset();
    }
    ~DevicesT() { DestroyAll(); }
};

DevicesT& Devices() {
    // Destroyed when the library is unloaded.
    static DevicesT devices;
    return devices;
}

// The device in slot, made on the first request.
template <class T> T* MadeOnce(std::unique_ptr<T>& slot) {
    if (!slot)
        slot = std::make_unique<T>();
    return slot.get();
}

} // namespace

int GetADAM(ADAM4000T*& adam) {
    adam = MadeOnce(Devices().adam);
    return 0;
}

int GetFHZ(FHZ1000T*& fhz) {
    fhz = MadeOnce(Devices().fhz);
    return 0;
}

int GetOutputConfig(TStringList* lines) {
    return EmailGetOutputConfig(lines);
}

int SetOutputConfig(TStringList* lines) {
    return EmailSetOutputConfig(lines);
}

bool OutputDeviceExists(int which) {
    auto& d = Devices();
    switch (which) {
    case OutputDevice::EmailSender:
        return EmailSenderExists();
    case OutputDevice::Transmitter:
        return static_cast<bool>(d.fhz);
    case OutputDevice::Bus:
        return static_cast<bool>(d.adam);
    default:
        return false;
    }
}

void DestroyOutputDevices() {
    Devices().DestroyAll();
}
