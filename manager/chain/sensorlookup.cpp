// Look-ups and services over the sensor database: finding sensors and groups
// by name, creating them by name, handing out the sensor list and spreading a
// dB reference. Searches go through the groups and their sensors in list
// order; the first exact match wins.
#include "sensormanager.h"

#include "ComCtrls.h"
#include "Quantity.h"
#include "Sensor.h"

namespace {

// Empties the container, then a pointer to every sensor in database order.
template <class Container> void ListSensors(std::list<SensorGroup>& groups, Container& sensors) {
    sensors.clear();
    for (SensorGroup& group : groups) {
        for (Sensor& sensor : group.Sensors) {
            sensors.push_back(&sensor);
        }
    }
}

} // namespace

Sensor* TForm_SManager::FindSensor(const UnicodeString& name) {
    SensorGroup* group = nullptr;
    return FindSensorAndGroup(name, group);
}

Sensor* TForm_SManager::FindSensorAndGroup(const UnicodeString& name, SensorGroup*& group) {
    for (SensorGroup& g : Groups) {
        for (Sensor& sensor : g.Sensors) {
            if (sensor.GetDescription() == name) {
                group = &g;
                return &sensor;
            }
        }
    }
    return nullptr;
}

bool TForm_SManager::IsNameFree(const UnicodeString& name) {
    return FindSensor(name) == nullptr;
}

SensorGroup* TForm_SManager::FindGroup(const UnicodeString& name) {
    for (SensorGroup& group : Groups) {
        if (group.Name == name) {
            return &group;
        }
    }
    return nullptr;
}

bool TForm_SManager::IsGroupNameFree(const UnicodeString& name) {
    for (const SensorGroup& group : Groups) {
        if (group.Name.Trim() == name) {
            return false;
        }
    }
    return true;
}

SensorGroup* TForm_SManager::FindOrCreateGroup(const UnicodeString& name) {
    if (SensorGroup* group = FindGroup(name)) {
        return group;
    }
    if (static_cast<int>(Groups.size()) >= MaxGroups) {
        return nullptr;
    }
    SensorGroup& group = Groups.emplace_back();
    group.Name = name;
    if (TreeView_Sens) {
        AddGroupNode(group);
    }
    return &group;
}

Sensor* TForm_SManager::AddSensorToGroup(const UnicodeString& groupName, const UnicodeString& type,
                                         const UnicodeString& serial) {
    SensorGroup* group = FindOrCreateGroup(groupName);
    if (!group) {
        return nullptr;
    }
    // No limit per group here: the TEDS import may grow its group further.
    Sensor& sensor = group->Sensors.emplace_back();
    ++group->Count;
    sensor.SetType(type);
    sensor.SetSerial(serial);
    sensor.SetQuantityDB(Quantities.get());
    sensor.SetQuantityID(1, false);
    SaveSensorDatabase();
    FillSensorTree();
    return &sensor;
}

int TForm_SManager::GetAllSensors(std::vector<Sensor*>& sensors) {
    ListSensors(Groups, sensors);
    return 0;
}

int TForm_SManager::GetAllSensorPointers(std::list<Sensor*>& sensors) {
    ListSensors(Groups, sensors);
    return 0;
}

int TForm_SManager::SetdBReference(double reference, int quantityID) {
    for (SensorGroup& group : Groups) {
        for (Sensor& sensor : group.Sensors) {
            // A quantity and its integrals and derivatives are separate slots.
            for (int slot = -2; slot <= 2; ++slot) {
                if (sensor.GetQuantity(slot)->ID == quantityID) {
                    sensor.SetdBReference(reference, slot);
                }
            }
        }
    }
    return 0;
}
