// KorvelRT as its main runs it, on a front end of the USB stand-in: before
// the program starts, the kernel stand-in's system takes the driver (its bus
// worker follows the real clock) and a model of the USB front end is plugged
// into its first port, so that the channel manager finds it as it finds a
// connected front end. For the tests that run the real-time program as a
// process of its own; with a display it shows its windows on the desktop.
#include "Desktop.h"
#include "KernelSystem.h"
#include "UsbFrontEndModel.h"
#include "ZDUSB.h"
#include "korvelmain.h"

#include <cstdio>
#include <memory>

extern "C" std::int32_t DriverEntry(_DRIVER_OBJECT* driver, _UNICODE_STRING* registryPath);

int main(int argc, char** argv) {
    int rc = 0;
    {
        KernelSystemT system(KernelRunModeT::Worker);
        if (system.LoadDriver("zondarq7", &DriverEntry, {"USB\\VID_FD51&PID_0003"}) != 0) {
            std::fputs("KorvelRTOnModels: the driver did not load\n", stderr);
            return 2;
        }
        auto model = std::make_shared<UsbFrontEndModelT>(3);
        UsbFrontEndModelT::IdentityT identity;
        identity.serialNumber = 41001;
        model->SetIdentity(identity);
        model->SetSignal(0, {2.0, 100.0, 0.0, 0.0});
        model->SetSignal(1, {1.0, 250.0, 0.0, 0.0});
        if (system.Port(1).Plug(model) != 0) {
            std::fputs("KorvelRTOnModels: the front end could not be plugged\n", stderr);
            return 2;
        }
        system.WaitIdle();

        KorvelStartT start;
        for (int i = 1; i < argc; ++i)
            start.Args.push_back(UnicodeString(argv[i]));
        start.StartDisplay = TDesktop::Start;
        rc = RunKorvelProgram(start);
        // What the front end sent of its last sampling and what found no
        // room in it (the bus worker came too late for it): a test tells a
        // loss of the rig from one of the program by it.
        std::fprintf(
            stderr,
            "KorvelRTOnModels: the front end sent %llu blocks (%.3f s) of channel 0; "
            "%llu blocks found no room\n",
            static_cast<unsigned long long>(model->BlocksSent(0)),
            static_cast<double>(model->BlocksSent(0)) * (UsbFrontEndModelT::kBlockBytes / 4) /
                model->SampleRate(),
            static_cast<unsigned long long>(model->BlocksDropped(0) + model->BlocksDropped(1)));
        ZDUSB::ClearDeviceChangeCallbacks();
        ZDUSB::UnregisterDeviceNotification();
    }
    return rc;
}
