#include "Sensor.h"

#include "Classes.h"
#include "Inihelper.h"
#include "Logger.h"
#include "SysUtils.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double MinSensitivity = 1e-12;
// Bounds of counts read from a record; a sensor has five quantity positions.
constexpr int MaxQuantityCount = 5;
constexpr int MaxUnitCount = 100;

bool ValidIndex(int index) {
    return index >= -2 && index <= 2;
}

bool UsableSensitivity(double s) {
    return std::isfinite(s) && s >= MinSensitivity;
}

UnicodeString Key(const char* word, int position) {
    return UnicodeString(word) + " " + IntToStr(position);
}

UnicodeString UnitKey(const char* word, int unit, int position) {
    return UnicodeString(word) + " " + IntToStr(unit) + " " + IntToStr(position);
}

void LogWarning(const UnicodeString& text) {
    MsgToLogger(1, 1, text);
}

} // namespace

Sensor::Sensor() : quantities_(QuantityCount) {}

Sensor::Sensor(const Sensor& other)
    : type_(other.type_), serial_(other.serial_), sensitivitySI_(other.sensitivitySI_),
      offset_(other.offset_), lastCalTime_(other.lastCalTime_), calInterval_(other.calInterval_),
      overloadLevel_(other.overloadLevel_), quantityID_(other.quantityID_),
      quantities_(other.quantities_), quantityDB_(other.quantityDB_),
      // The input keeps pointing at the original; a copy connects on its own.
      input_(nullptr), node_(other.node_), teds_(other.teds_) {}

Sensor::~Sensor() = default;

int Sensor::SetQuantityDB(QuantityDBT* db) {
    if (db == nullptr) {
        return -100;
    }
    quantityDB_ = db;
    SetQuantityID(quantityID_, true);
    return 0;
}

QuantityDBT* Sensor::GetQuantityDB() const {
    return quantityDB_;
}

int Sensor::SetQuantityID(int id, bool force) {
    if (id < 0 || (id > 8 && id != UserQuantityID)) {
        return -100;
    }
    if (!force && id == quantityID_) {
        return 0;
    }
    quantityID_ = id;
    if (id != UserQuantityID) {
        ClearQuantities();
        if (quantityDB_ != nullptr) {
            quantityDB_->LoadQuantities(id, quantities_);
        }
    }
    return 0;
}

int Sensor::GetQuantityID() const {
    return quantityID_;
}

int Sensor::ClearQuantities() {
    quantities_.resize(QuantityCount);
    for (QuantityT& q : quantities_) {
        q.Init();
    }
    return 0;
}

int Sensor::SetQuantity(int index, const QuantityT& q) {
    if (!ValidIndex(index)) {
        return -100;
    }
    if (q.Units.size() != q.Multipliers.size()) {
        return -105;
    }
    quantities_[static_cast<size_t>(index + 2)] = q;
    return 0;
}

QuantityT* Sensor::GetQuantity(int index) {
    return &quantities_[ValidIndex(index) ? static_cast<size_t>(index + 2) : 0];
}

const QuantityT* Sensor::GetQuantity(int index) const {
    return &quantities_[ValidIndex(index) ? static_cast<size_t>(index + 2) : 0];
}

const QuantityT* Sensor::QuantityAt(int index) const {
    return ValidIndex(index) ? &quantities_[static_cast<size_t>(index + 2)] : nullptr;
}

UnicodeString Sensor::GetQuantityFullName(int index) const {
    const QuantityT* q = QuantityAt(index);
    return q ? q->FullName : UnicodeString();
}

UnicodeString Sensor::GetQuantityShortName(int index) const {
    const QuantityT* q = QuantityAt(index);
    return q ? q->ShortName : UnicodeString();
}

UnicodeString Sensor::GetQuantitySign(int index) const {
    const QuantityT* q = QuantityAt(index);
    return q ? q->Sign : UnicodeString();
}

int Sensor::GetUnitCount(int index) const {
    const QuantityT* q = QuantityAt(index);
    return q ? static_cast<int>(q->Units.size()) : -100;
}

UnicodeString Sensor::GetQuantityUnit(int index, unsigned unit) const {
    const QuantityT* q = QuantityAt(index);
    if (q == nullptr || unit >= q->Units.size()) {
        return UnicodeString();
    }
    return q->Units[unit];
}

double Sensor::GetQuantityMultiplier(int index, unsigned unit) const {
    const QuantityT* q = QuantityAt(index);
    if (q == nullptr || unit >= q->Multipliers.size()) {
        return 1.0;
    }
    return q->Multipliers[unit];
}

int Sensor::GetCalUnitIndex(int index) const {
    const QuantityT* q = QuantityAt(index);
    return q ? q->CalIndex : 0;
}

bool Sensor::IsInitialized() const {
    return std::any_of(quantities_.begin(), quantities_.end(),
                       [](const QuantityT& q) { return q.IsValid(); });
}

int Sensor::SetdBReference(double ref, int index) {
    if (!ValidIndex(index)) {
        return -100;
    }
    QuantityT& q = quantities_[static_cast<size_t>(index + 2)];
    if (q.Multipliers.empty()) {
        return -100;
    }
    q.Set_dB_reference(ref);
    return 0;
}

int Sensor::SetType(UnicodeString type) {
    type_ = std::move(type);
    return 0;
}

int Sensor::SetSerial(UnicodeString serial) {
    serial_ = std::move(serial);
    return 0;
}

UnicodeString Sensor::GetType() const {
    return type_;
}

UnicodeString Sensor::GetSerial() const {
    return serial_;
}

UnicodeString Sensor::GetDescription() const {
    return (type_ + " " + serial_).Trim();
}

double Sensor::CalUnitMultiplier() const {
    const QuantityT& q = quantities_[2];
    if (q.CalIndex < 0 || static_cast<size_t>(q.CalIndex) >= q.Multipliers.size()) {
        return 1.0;
    }
    const double m = q.Multipliers[static_cast<size_t>(q.CalIndex)];
    return std::isfinite(m) && m > 0.0 ? m : 1.0;
}

int Sensor::SetSensitivity(double s, bool force) {
    if (!force && teds_) {
        return -105;
    }
    if (!UsableSensitivity(s)) {
        return -100;
    }
    // The input divides by the SI value, so it must stay usable too.
    const double si = s * CalUnitMultiplier();
    if (!UsableSensitivity(si)) {
        return -100;
    }
    sensitivitySI_ = si;
    if (input_ != nullptr) {
        input_->DistributeSIMultiplier();
    }
    return 0;
}

double Sensor::GetSensitivity() const {
    return sensitivitySI_ / CalUnitMultiplier();
}

double Sensor::GetSensitivitySI() const {
    return sensitivitySI_;
}

int Sensor::SetOffset(double offset) {
    offset_ = offset;
    return 0;
}

double Sensor::GetOffset() const {
    return offset_;
}

int Sensor::SetLastCalTime(double time) {
    if (!std::isfinite(time) || time < 0.0) {
        return -100;
    }
    lastCalTime_ = time;
    return 0;
}

double Sensor::GetLastCalTime() const {
    return lastCalTime_;
}

int Sensor::SetCalInterval(double interval) {
    if (!std::isfinite(interval) || interval < 0.0) {
        return -100;
    }
    calInterval_ = interval;
    return 0;
}

double Sensor::GetCalInterval() const {
    return calInterval_;
}

int Sensor::SetOverloadLevel(double level) {
    if (std::fabs(level - overloadLevel_) <= 1e-6 * level) {
        return 0;
    }
    if (!std::isfinite(level) || level <= 0.0) {
        return -100;
    }
    overloadLevel_ = level;
    if (input_ != nullptr) {
        // Reconnecting makes the input recompute its overload count.
        input_->ConnectSensor(this);
    }
    return 0;
}

double Sensor::GetOverloadLevel() const {
    return overloadLevel_;
}

int Sensor::SetInput(VAZInput* input) {
    input_ = input;
    return 0;
}

VAZInput* Sensor::GetInput() const {
    return input_;
}

int Sensor::SetNode(void* node) {
    node_ = node;
    return 0;
}

void* Sensor::GetNode() const {
    return node_;
}

int Sensor::SetTEDS(bool teds) {
    teds_ = teds;
    return 0;
}

bool Sensor::IsTEDS() const {
    return teds_;
}

int Sensor::SetConfig(ConfigIOT* record, int version) {
    if (record == nullptr) {
        return -100;
    }
    ClearQuantities();
    const int v = record->Read("MajorVersion", version);

    type_ = record->Read("Type", type_);
    serial_ = record->Read("Serial", serial_);
    const double s = record->Read("Sensitivity", sensitivitySI_);
    if (UsableSensitivity(s)) {
        sensitivitySI_ = s;
    } else {
        LogWarning("Sensor " + GetDescription() + ": unusable sensitivity " + FloatToStr(s) +
                   " ignored, keeping " + FloatToStr(sensitivitySI_));
    }
    offset_ = record->Read("Offset", offset_);
    lastCalTime_ = record->Read("LastCalTime", lastCalTime_);
    calInterval_ = record->Read("CalInterval", calInterval_);

    if (v == 1) {
        if (!record->Read("Standard", false)) {
            return -105;
        }
        SetQuantityID(1, true);
        return 0;
    }
    if (v == 2) {
        quantityID_ = record->Read("QuantityID", 0);
        if (quantityID_ != UserQuantityID) {
            SetQuantityID(quantityID_, true);
            return 0;
        }
    }

    const int count = std::clamp(record->Read("QuantityCount", 0), 0, MaxQuantityCount);
    for (int i = 0; i < count; ++i) {
        QuantityT& q = quantities_[static_cast<size_t>(i)];
        q.FullName = record->Read(Key("FullName", i), UnicodeString());
        q.ShortName = record->Read(Key("ShortName", i), UnicodeString());
        q.Sign = record->Read(Key("Sign", i), UnicodeString());
        if (v == 2) {
            q.CalIndex = record->Read(Key("CalIndex", i), 0);
        }
        const int units = std::clamp(record->Read(Key("UnitCount", i), 0), 0, MaxUnitCount);
        for (int j = 0; j < units; ++j) {
            q.Units.push_back(record->Read(UnitKey("Unit", j, i), UnicodeString()));
            q.Multipliers.push_back(record->Read(UnitKey("Multiplier", j, i), 1.0));
        }
    }
    return 0;
}

int Sensor::GetConfig(TStringList* lines, bool withVersion) const {
    if (lines == nullptr) {
        return -100;
    }
    const auto add = [lines](const UnicodeString& key, const UnicodeString& value) {
        lines->Add(key + "=" + value);
    };
    if (withVersion) {
        add("MajorVersion", "2");
    }
    add("Type", type_);
    add("Serial", serial_);
    add("Sensitivity", FloatToStr(sensitivitySI_));
    add("Offset", FloatToStr(offset_));
    add("LastCalTime", FloatToStr(lastCalTime_));
    add("CalInterval", FloatToStr(calInterval_));
    add("QuantityID", IntToStr(quantityID_));
    if (quantityID_ != UserQuantityID) {
        return 0;
    }
    add("QuantityCount", IntToStr(QuantityCount));
    for (int i = 0; i < QuantityCount; ++i) {
        const QuantityT& q = quantities_[static_cast<size_t>(i)];
        add(Key("FullName", i), q.FullName);
        add(Key("ShortName", i), q.ShortName);
        add(Key("Sign", i), q.Sign);
        add(Key("CalIndex", i), IntToStr(q.CalIndex));
        // Units and multipliers are written in pairs only.
        const size_t units = std::min(q.Units.size(), q.Multipliers.size());
        add(Key("UnitCount", i), IntToStr(static_cast<long long>(units)));
        for (size_t j = 0; j < units; ++j) {
            const int unit = static_cast<int>(j);
            add(UnitKey("Unit", unit, i), q.Units[j]);
            add(UnitKey("Multiplier", unit, i), FloatToStr(q.Multipliers[j]));
        }
    }
    return 0;
}
