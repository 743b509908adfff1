// One transducer: identification, sensitivity, calibration data and the five
// quantity variants in which its signal can be shown. Read from and written to
// key=value records of the sensor database.
#pragma once

#include "Quantity.h"
#include "UnicodeString.h"

#include <vector>

class ConfigIOT;
class QuantityDBT;
class TStringList;
class VAZInput;

class Sensor {
public:
    Sensor();
    // Copies every field, the quantities deeply; the copy starts disconnected
    // from any input.
    Sensor(const Sensor& other);
    Sensor& operator=(const Sensor&) = delete;
    ~Sensor();

    // The catalogue stays the caller's and must outlive later quantity
    // changes. Reloads the quantities of the current quantity ID.
    int SetQuantityDB(QuantityDBT* db);
    QuantityDBT* GetQuantityDB() const;
    // 0 to 8 load the catalogue's variants; 255 keeps the own quantities.
    int SetQuantityID(int id, bool force);
    int GetQuantityID() const;
    int ClearQuantities();
    int SetQuantity(int index, const QuantityT& q);
    // Index -2 ... 2; any other index gives the quantity of index -2.
    QuantityT* GetQuantity(int index);
    const QuantityT* GetQuantity(int index) const;
    UnicodeString GetQuantityFullName(int index) const;
    UnicodeString GetQuantityShortName(int index) const;
    UnicodeString GetQuantitySign(int index) const;
    int GetUnitCount(int index) const;
    UnicodeString GetQuantityUnit(int index, unsigned unit) const;
    double GetQuantityMultiplier(int index, unsigned unit) const;
    int GetCalUnitIndex(int index) const;
    bool IsInitialized() const;
    int SetdBReference(double ref, int index);

    int SetType(UnicodeString type);
    int SetSerial(UnicodeString serial);
    UnicodeString GetType() const;
    UnicodeString GetSerial() const;
    // Type and serial separated by a blank, trimmed.
    UnicodeString GetDescription() const;

    // s is given per calibration unit of index 0 and stored in SI form.
    int SetSensitivity(double s, bool force);
    double GetSensitivity() const;
    double GetSensitivitySI() const;
    int SetOffset(double offset);
    double GetOffset() const;
    int SetLastCalTime(double time);
    double GetLastCalTime() const;
    int SetCalInterval(double interval);
    double GetCalInterval() const;
    // Volts at the sensor output.
    int SetOverloadLevel(double level);
    double GetOverloadLevel() const;

    // The back pointer, kept current by VAZInput::ConnectSensor and
    // DisconnectSensor.
    int SetInput(VAZInput* input);
    VAZInput* GetInput() const;
    int SetNode(void* node);
    void* GetNode() const;
    int SetTEDS(bool teds);
    bool IsTEDS() const;

    // version applies when the record has no MajorVersion key.
    int SetConfig(ConfigIOT* record, int version);
    int GetConfig(TStringList* lines, bool withVersion) const;

private:
    static constexpr int QuantityCount = 5;

    // Multiplier of the calibration unit of index 0, or 1.0 when unusable.
    double CalUnitMultiplier() const;
    const QuantityT* QuantityAt(int index) const;

    UnicodeString type_;
    UnicodeString serial_;
    double sensitivitySI_ = 1.0;
    double offset_ = 0.0;
    double lastCalTime_ = 0.0;
    double calInterval_ = 12.0;
    double overloadLevel_ = 8.0;
    int quantityID_ = 0;
    std::vector<QuantityT> quantities_;
    QuantityDBT* quantityDB_ = nullptr;
    VAZInput* input_ = nullptr;
    void* node_ = nullptr;
    bool teds_ = false;
};
