// The calibrator on the instrument rig: two inputs of a scripted device at
// 4 kHz and 8 frames per second, each with an acceleration sensor.
#pragma once

#include "CalibratorForm.h"
#include "InstrumentRig.h"
#include "VAZDetectors.h"
#include "VAZFFT.h"
#include "VAZIIR.h"
#include "VAZSpectra.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calibrator_rig {

struct Options {
    unsigned type = CalibratorType;
    int inputs = 2;
    double sampleRate = 4000.0;
    double frameRate = 8.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    int exportArea = 0;
};

using Rig = instrument_rig::InstrumentRigT<TForm_Calibrator, Options>;

// Gives the sensor of input i a new sensitivity and tells the window, as
// the manager does after a change of the sensor database.
inline void SetSensorSensitivity(Rig& rig, int i, double sensitivity) {
    Sensor* sensor = rig.sensors.at(static_cast<std::size_t>(i)).get();
    sensor->SetSensitivity(sensitivity, true);
    VAZInput* input = rig.inputs.at(static_cast<std::size_t>(i)).get();
    input->ConnectSensor(sensor);
    rig.form->VirtF(304, input);
}

} // namespace calibrator_rig
