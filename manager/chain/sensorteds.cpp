// The TEDS import: a sensor that describes itself through its TEDS memory is
// found in the sensor database by its name (model and serial number) and
// updated, or created, in the group "TEDS".
#include "sensorteds.h"

#include "ComCtrls.h"
#include "Logger.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "TEDS.h"
#include "VAZInput.h"
#include "ZDQ7.h"
#include "sensormanager.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

// Not translated: the group is found again by this name in every language.
const char* const TEDSGroupName = "TEDS";

constexpr double SensitivityTolerance = 1e-10; // relative to the TEDS value
constexpr double CalTolerance = 0.00001;       // days, months

void LogWarning(const UnicodeString& text) {
    MsgToLogger(3, 1, text);
}

// What taking the values did: whether the sensor changed, and the first value
// the sensor refused (empty when it took them all).
struct ApplyResult {
    bool changed = false;
    UnicodeString refused;
};

// Brings the sensor's quantity, TEDS mark, sensitivity and calibration data
// to the TEDS values, each only where it differs beyond its tolerance. A TEDS
// without calibration date or interval leaves the sensor's own.
ApplyResult ApplyTEDSValues(Sensor& sensor, const TEDSSensorValuesT& v) {
    ApplyResult r;
    auto refuse = [&r](const UnicodeString& what, double value) {
        if (r.refused.IsEmpty()) {
            r.refused = what + " " + FloatToStr(value);
        }
    };
    if (sensor.GetQuantityID() != v.QuantityID) {
        if (sensor.SetQuantityID(v.QuantityID, false) != 0) {
            refuse("quantity", v.QuantityID);
        }
        r.changed = true;
    }
    if (!sensor.IsTEDS()) {
        sensor.SetTEDS(true);
        r.changed = true;
    }
    if (std::fabs(sensor.GetSensitivity() - v.Sensitivity) > v.Sensitivity * SensitivityTolerance ||
        !std::isfinite(v.Sensitivity)) {
        // Forced: the TEDS mark keeps every other writer out.
        if (sensor.SetSensitivity(v.Sensitivity, true) != 0) {
            refuse("sensitivity", v.Sensitivity);
        }
        r.changed = true;
    }
    if (v.CalDate >= 0.0 && std::fabs(sensor.GetLastCalTime() - v.CalDate) > CalTolerance) {
        if (sensor.SetLastCalTime(v.CalDate) != 0) {
            refuse("calibration date", v.CalDate);
        }
        r.changed = true;
    }
    if (v.CalInterval > 0.0 && std::fabs(sensor.GetCalInterval() - v.CalInterval) > CalTolerance) {
        if (sensor.SetCalInterval(v.CalInterval) != 0) {
            refuse("calibration interval", v.CalInterval);
        }
        r.changed = true;
    }
    return r;
}

UnicodeString InputName(VAZInput* input) {
    return input ? input->GetChannelID() : UnicodeString("-");
}

} // namespace

bool ReadTEDSValues(VAZInput* input, TEDSSensorValuesT& values) {
    if (!input) {
        return false;
    }
    auto* frontEnd = dynamic_cast<ZDQ7*>(input->GetDevice());
    if (!frontEnd) {
        return false;
    }
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    if (frontEnd->GetTEDSData(input->GetChannel(), data, length) != 0) {
        return false;
    }
    BasicTEDSDataT teds;
    bool decoded = false;
    {
        std::unique_ptr<TEDS_MaximHardwareT> chip = TEDS_MaximHardwareT::create(data, length);
        decoded = teds.assign(chip.get());
    }
    if (!decoded || !teds.checksum_correct() || !teds.has_basic_teds() || !teds.has_template() ||
        !teds.template_decoded()) {
        return false;
    }
    values.Model = UnicodeString(teds.get_pretty_model_string());
    values.Serial = UnicodeString(teds.get_serial_number_string());
    values.Sensitivity = teds.get_sensitivity();
    values.CalDate = static_cast<double>(teds.get_calibration_date());
    values.CalInterval = teds.get_calibration_interval();
    values.QuantityID = static_cast<int>(teds.get_quantity_ID());
    return true;
}

Sensor* ImportTEDSValues(TForm_SManager& manager, VAZInput* input,
                         const TEDSSensorValuesT& values) {
    const UnicodeString name = (values.Model + " " + values.Serial).Trim();
    SensorGroup* group = nullptr;
    Sensor* sensor = manager.FindSensorAndGroup(name, group);

    // The values are tried on a copy first: a refused one must not leave a
    // read-only TEDS sensor with the old sensitivity behind.
    std::optional<Sensor> trial;
    if (sensor) {
        trial.emplace(*sensor);
    } else {
        trial.emplace();
        trial->SetQuantityDB(manager.Quantities.get());
        trial->SetQuantityID(1, false);
    }
    const ApplyResult tried = ApplyTEDSValues(*trial, values);
    if (!tried.refused.IsEmpty()) {
        LogWarning("TEDS sensor \"" + name + "\" on " + InputName(input) + ": the " +
                   tried.refused + " is refused, no sensor is connected");
        return nullptr;
    }

    bool changed = false;
    if (sensor) {
        if (group->Name != TEDSGroupName) {
            SensorGroup* teds = manager.FindOrCreateGroup(TEDSGroupName);
            if (!teds) {
                return nullptr;
            }
            // The same object moves, so every pointer to it stays valid.
            for (auto it = group->Sensors.begin(); it != group->Sensors.end(); ++it) {
                if (&*it == sensor) {
                    teds->Sensors.splice(teds->Sensors.end(), group->Sensors, it);
                    --group->Count;
                    ++teds->Count;
                    break;
                }
            }
            auto* node = static_cast<TTreeNode*>(sensor->GetNode());
            if (node && teds->Node) {
                node->MoveTo(teds->Node, naAddChild);
            }
        }
        if (VAZInput* other = sensor->GetInput(); other && other != input) {
            other->DisconnectSensor();
        }
        changed = ApplyTEDSValues(*sensor, values).changed;
    } else {
        sensor = manager.AddSensorToGroup(TEDSGroupName, values.Model, values.Serial);
        if (!sensor) {
            return nullptr;
        }
        ApplyTEDSValues(*sensor, values);
        changed = true;
    }
    if (changed) {
        manager.SaveSensorDatabase();
        manager.FillSensorTree();
    }
    return sensor;
}

Sensor* TForm_SManager::ImportTEDSSensor(VAZInput* input) {
    TEDSSensorValuesT values;
    if (!ReadTEDSValues(input, values)) {
        return nullptr;
    }
    return ImportTEDSValues(*this, input, values);
}
