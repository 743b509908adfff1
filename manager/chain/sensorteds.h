// The TEDS import in two steps: reading the values a sensor's TEDS memory
// gives, and bringing a sensor with those values into the database.
#pragma once

#include "UnicodeString.h"

class Sensor;
class TForm_SManager;
class VAZInput;

// What the import takes over from a decoded TEDS.
struct TEDSSensorValuesT {
    UnicodeString Model;
    UnicodeString Serial;
    // Millivolts per unit of the quantity.
    double Sensitivity = 0.0;
    // A date-time in days; below 0 when the TEDS holds none.
    double CalDate = -1.0;
    // Months; 0 or below when the TEDS holds none.
    double CalInterval = -1.0;
    int QuantityID = 0;
};

// The TEDS values of the sensor on the input's channel; false when the input
// is no channel of a USB front end, or its TEDS memory cannot be read and
// decoded completely (checksum, basic TEDS and a decoded standard template).
bool ReadTEDSValues(VAZInput* input, TEDSSensorValuesT& values);

// The database sensor named by the values, found (moved into the group
// "TEDS" and updated) or created there; none when the group "TEDS" cannot
// be had or a value is refused by the sensor (logged, nothing changed).
Sensor* ImportTEDSValues(TForm_SManager& manager, VAZInput* input, const TEDSSensorValuesT& values);
