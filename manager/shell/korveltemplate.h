// Workspace templates: channels named by device type, device position, input
// type and channel index instead of serial numbers, sensors by numbered
// placeholders with a description of their type and properties.
#pragma once

#include "UnicodeString.h"
#include "channelressource.h"

#include <list>

class Sensor;
class TMemIniFile;

// One sensor of a template being saved.
struct SensorRessourceT {
    Sensor* sensor = nullptr; // not owned
    int index = -1;
};

// A real of a workspace or template line in either decimal separator; def
// when the key is missing or the value malformed.
double ReadRealEitherSeparator(TMemIniFile* ini, const UnicodeString& section,
                               const UnicodeString& key, double def);

// "R5-", "Q7-" ... device index, "-", "In24-" ... channel index; empty for a
// device type or input type without a tag.
UnicodeString MakeTemplateChannelDescription(const ChannelRessourceT& channel);
// "Sensor-" and the index.
UnicodeString MakeSensorPlaceholder(const SensorRessourceT& sensor);

// Replaces serial numbers by device indexes (0, 1, ... in the order the front
// ends stand in the list). Returns the last digital entry of an input with a
// used entry, or the end when no input has one.
ChannelRessourceListT::iterator NumberChannelDevices(ChannelRessourceListT& list);

// The first sensor whose type equals the text (case-sensitive).
struct FindSensorByType {
    UnicodeString type;
    bool operator()(const Sensor* sensor) const;
};

// The first sensor of the quantity whose sensitivity lies strictly between
// sensitivity / factor and sensitivity * factor; for the user's own quantity
// (255) also name and unit must be equal.
struct FindSensorByProperties {
    FindSensorByProperties(int quantityID, double sensitivity, double factor,
                           const UnicodeString& quantityName, const UnicodeString& unit);
    bool operator()(const Sensor* sensor) const;

    int quantityID;
    double sensitivity;
    double factor;
    UnicodeString quantityName;
    UnicodeString unit;
};

// Replaces oldText by newText wherever it is a whole key or a whole value of
// a line (case-sensitive), in every section before "Description". An empty
// oldText changes nothing.
void ReplaceInDocument(TMemIniFile* ini, const UnicodeString& oldText,
                       const UnicodeString& newText);
