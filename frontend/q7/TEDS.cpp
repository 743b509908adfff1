#include "TEDS.h"

#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kFamilyDS2430 = 0x14;
constexpr std::uint8_t kFamilyDS2431 = 0x2D;

// DS2430 layout in the hardware buffer.
constexpr std::uint32_t kRegisterAt = 8;
constexpr std::uint32_t kEepromAt = 16;
constexpr std::uint32_t kEepromEnd = 48; // one past the last EEPROM byte
constexpr std::uint32_t kStatusAt = 48;

// DS2431 layout.
constexpr std::uint32_t kPagesAt = 8;
constexpr std::uint32_t kPageSize = 32;
constexpr std::uint32_t kPageCount = 4;

constexpr std::uint32_t kBasicBits = 64;
constexpr std::uint32_t kDateNone = 0xFFFF;
constexpr std::uint32_t kPeriodNone = 4095;
// TDateTime of 1 January 1998, the epoch of TEDS calibration dates.
constexpr double kTedsEpoch = 35796.0;

constexpr char kChr5[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ,./_@";

// Sensitivity codings of the templates.
struct ConRelResT {
    double start;
    double tolerance;
};
constexpr ConRelResT kSensAccel{5e-7, 0.00015};
constexpr ConRelResT kSensTemplate0{0.0001, 0.0001};
constexpr ConRelResT kSensMicrophone{0.00001, 0.0001};

constexpr std::array<std::uint8_t, 256> MakeCrc8Table() {
    std::array<std::uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i;
        for (int k = 0; k < 8; ++k)
            r = (r & 1u) ? (r >> 1) ^ 0x8Cu : r >> 1;
        t[i] = static_cast<std::uint8_t>(r);
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kCrc8Table = MakeCrc8Table();

std::uint8_t SumOf(const std::vector<std::uint8_t>& b, std::uint32_t from, std::uint32_t to) {
    unsigned s = 0;
    for (std::uint32_t i = from; i < to; ++i)
        s += b[i];
    return static_cast<std::uint8_t>(s);
}

std::uint32_t AllOnes(unsigned bits) {
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

} // namespace

// ---------------------------------------------------------------- chips ----

std::uint8_t TEDS_MaximHardwareT::crc8(const std::uint8_t* data, std::uint32_t count) {
    std::uint8_t crc = 0;
    for (std::uint32_t i = 0; data && i < count; ++i)
        crc = kCrc8Table[crc ^ data[i]];
    return crc;
}

std::unique_ptr<TEDS_MaximHardwareT> TEDS_MaximHardwareT::create(const std::uint8_t* buffer,
                                                                 std::uint32_t count) {
    if (!buffer || count < 8)
        return nullptr;
    std::unique_ptr<TEDS_MaximHardwareT> chip;
    if (buffer[0] == kFamilyDS2430) {
        if (count > kStatusAt && buffer[kStatusAt] == 0xFF)
            chip = std::make_unique<TEDS_DS2430_NoAR_T>();
        else
            chip = std::make_unique<TEDS_DS2430_T>();
    } else if (buffer[0] == kFamilyDS2431) {
        chip = std::make_unique<TEDS_DS2431_T>();
    } else {
        chip = std::make_unique<TEDS_MaximHardwareT>();
    }
    chip->hardwareBuffer.assign(buffer, buffer + count);
    chip->initialize_from_hardware_buffer();
    return chip;
}

bool TEDS_MaximHardwareT::data_is_ok() const {
    return romPresent && romCrcCorrect;
}

bool TEDS_MaximHardwareT::initialize_from_hardware_buffer() {
    romPresent = romCrcCorrect = tedsChecksumCorrect = false;
    rawTeds.clear();
    if (hardwareBuffer.size() < 8)
        return false;
    const std::uint8_t* b = hardwareBuffer.data();
    familyCode = b[0];
    serialLow = static_cast<std::uint32_t>(b[1]) | static_cast<std::uint32_t>(b[2]) << 8 |
                static_cast<std::uint32_t>(b[3]) << 16 | static_cast<std::uint32_t>(b[4]) << 24;
    serialHigh = static_cast<std::uint16_t>(b[5] | b[6] << 8);
    romCrc = b[7];
    romPresent = true;
    romCrcCorrect = crc8(b, 8) == 0;
    return romCrcCorrect;
}

bool TEDS_MaximHardwareT::initialize_from_teds_buffer() {
    // Only the ROM is known: there is no memory to write the TEDS into.
    rawTeds.clear();
    return false;
}

bool TEDS_DS2430_T::initialize_from_hardware_buffer() {
    bool ok = TEDS_MaximHardwareT::initialize_from_hardware_buffer();
    statusByteRead = false;
    statusByte = 0xFF;
    if (hardwareBuffer.size() <= kStatusAt)
        return false;
    statusByte = hardwareBuffer[kStatusAt];
    statusByteRead = true;
    extract_raw_teds();
    return ok;
}

void TEDS_DS2430_T::extract_raw_teds() {
    rawTeds.clear();
    tedsChecksumCorrect = false;
    if (!statusByteRead || hardwareBuffer.size() < kEepromEnd)
        return;
    const auto& b = hardwareBuffer;
    bool programmed = register_programmed();
    std::uint32_t first = programmed ? kRegisterAt : kEepromAt;
    bool eepromBlank = std::all_of(b.begin() + kEepromAt, b.begin() + kEepromEnd,
                                   [](auto v) { return v == 0xFF; });
    // Sized once, then filled: two appends to the cleared vector make GCC 12
    // warn of an overflow that cannot happen.
    const std::size_t registerBytes = programmed ? kEepromAt - kRegisterAt : 0;
    const std::size_t eepromBytes = eepromBlank ? 0 : kEepromEnd - kEepromAt - 1;
    rawTeds.resize(registerBytes + eepromBytes);
    std::copy_n(b.begin() + kRegisterAt, registerBytes, rawTeds.begin());
    std::copy_n(b.begin() + kEepromAt + 1, eepromBytes, rawTeds.begin() + registerBytes);
    tedsChecksumCorrect = SumOf(b, first, kEepromEnd) == 0;
}

bool TEDS_DS2430_T::initialize_from_teds_buffer() {
    if (!statusByteRead || hardwareBuffer.size() < kEepromEnd)
        return false;
    bool programmed = register_programmed();
    std::uint32_t skip = programmed ? kEepromAt - kRegisterAt : 0;
    // Raw TEDS that end inside the register have nothing for the EEPROM (the
    // register is read-only here), so a blank EEPROM stays blank.
    if (rawTeds.size() <= skip)
        return false;
    std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(rawTeds.size()) - skip,
                                              kEepromEnd - kEepromAt - 1);
    std::copy_n(rawTeds.begin() + skip, n, hardwareBuffer.begin() + kEepromAt + 1);
    std::uint32_t first = programmed ? kRegisterAt : kEepromAt;
    hardwareBuffer[kEepromAt] = 0;
    hardwareBuffer[kEepromAt] =
        static_cast<std::uint8_t>(-SumOf(hardwareBuffer, first, kEepromEnd));
    tedsChecksumCorrect = true;
    return true;
}

bool TEDS_DS2431_T::initialize_from_hardware_buffer() {
    bool ok = TEDS_MaximHardwareT::initialize_from_hardware_buffer();
    if (hardwareBuffer.size() < kPagesAt + kPageCount * kPageSize)
        return false;
    extract_raw_teds();
    return ok;
}

void TEDS_DS2431_T::extract_raw_teds() {
    rawTeds.clear();
    tedsChecksumCorrect = false;
    if (hardwareBuffer.size() < kPagesAt + kPageCount * kPageSize)
        return;
    bool good = true;
    for (std::uint32_t p = 0; p < kPageCount; ++p) {
        std::uint32_t at = kPagesAt + p * kPageSize;
        rawTeds.insert(rawTeds.end(), hardwareBuffer.begin() + at + 1,
                       hardwareBuffer.begin() + at + kPageSize);
        good = good && SumOf(hardwareBuffer, at, at + kPageSize) == 0;
    }
    tedsChecksumCorrect = good;
}

bool TEDS_DS2431_T::initialize_from_teds_buffer() {
    if (!tedsChecksumCorrect || hardwareBuffer.size() < kPagesAt + kPageCount * kPageSize)
        return false;
    for (std::uint32_t p = 0; p < kPageCount; ++p) {
        std::uint32_t at = kPagesAt + p * kPageSize;
        std::uint32_t from = p * (kPageSize - 1);
        for (std::uint32_t i = 0; i + 1 < kPageSize && from + i < rawTeds.size(); ++i)
            hardwareBuffer[at + 1 + i] = rawTeds[from + i];
        hardwareBuffer[at] = 0;
        hardwareBuffer[at] = static_cast<std::uint8_t>(-SumOf(hardwareBuffer, at, at + kPageSize));
    }
    return true;
}

// ------------------------------------------------------------ bit access ----

std::uint32_t BasicTEDSDataT::extract_bits(const std::uint8_t* raw, std::uint32_t count,
                                           std::uint32_t start, std::uint32_t n) {
    std::uint32_t v = 0;
    n = std::min<std::uint32_t>(n, 32);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint64_t bit = static_cast<std::uint64_t>(start) + i;
        if (!raw || bit >= static_cast<std::uint64_t>(count) * 8)
            break;
        if ((raw[bit / 8] >> (bit % 8)) & 1u)
            v |= 1u << i;
    }
    return v;
}

void BasicTEDSDataT::insert_bits(std::uint8_t* raw, std::uint32_t count, std::uint32_t start,
                                 std::uint32_t n, std::uint32_t value) {
    n = std::min<std::uint32_t>(n, 32);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint64_t bit = static_cast<std::uint64_t>(start) + i;
        if (!raw || bit >= static_cast<std::uint64_t>(count) * 8)
            break;
        auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
        if ((value >> i) & 1u)
            raw[bit / 8] |= mask;
        else
            raw[bit / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

char BasicTEDSDataT::char5_to_char(std::uint8_t code) {
    return kChr5[code & 31u];
}

std::uint8_t BasicTEDSDataT::char_to_char5(char c) {
    for (std::uint8_t i = 0; i < 32; ++i)
        if (kChr5[i] == c)
            return i;
    return 0;
}

double BasicTEDSDataT::conRelRes_decode(std::uint32_t code, unsigned bits, double start,
                                        double tolerance) {
    if (code == AllOnes(bits))
        return 0.0;
    return start * std::pow(1.0 + 2.0 * tolerance, static_cast<double>(code));
}

std::int64_t BasicTEDSDataT::conRelRes_encode(double value, unsigned bits, double start,
                                              double tolerance) {
    if (!(value > 0.0) || !(start > 0.0) || !(tolerance > 0.0))
        return -1;
    double n = std::log(value / start) / std::log(1.0 + 2.0 * tolerance) + 0.5;
    if (!(n >= 0.0) || n >= static_cast<double>(AllOnes(bits)) + 1.0)
        return -1;
    return static_cast<std::int64_t>(n);
}

double BasicTEDSDataT::conRes_decode(std::uint32_t code, unsigned bits, double start, double step) {
    if (code == AllOnes(bits))
        return 0.0;
    return start + static_cast<double>(code) * step;
}

AnsiString BasicTEDSDataT::conRelRes_to_str(std::uint32_t code, unsigned bits, double start,
                                            double tolerance, const AnsiString& unit) {
    if (code == AllOnes(bits))
        return "unspecified";
    return AnsiString(FloatToStr(conRelRes_decode(code, bits, start, tolerance))) + " " + unit;
}

AnsiString BasicTEDSDataT::conRes_to_str(std::uint32_t code, unsigned bits, double start,
                                         double step, const AnsiString& unit) {
    if (code == AllOnes(bits))
        return "unspecified";
    return AnsiString(FloatToStr(conRes_decode(code, bits, start, step))) + " " + unit;
}

// -------------------------------------------------------------- decoding ----

// Reads the template fields in order; when writing, puts the kept fields at
// their places instead of reading them.
struct BasicTEDSDataT::Walker {
    const std::uint8_t* raw;
    std::uint8_t* out; // null while decoding
    std::uint32_t count;
    std::uint32_t pos = kBasicBits;
    bool overrun = false;
    // Codes to write, prepared before the walk.
    std::uint32_t sensitivityCode = 0;
    std::uint32_t dateCode = 0;
    std::uint32_t periodCode = 0;
    std::uint8_t initialCodes[3] = {0, 0, 0};

    std::uint64_t bits() const { return static_cast<std::uint64_t>(count) * 8; }
    bool writing() const { return out != nullptr; }
    std::uint32_t take(std::uint32_t n) {
        if (pos + static_cast<std::uint64_t>(n) > bits()) {
            overrun = true;
            pos = static_cast<std::uint32_t>(bits());
            return 0;
        }
        std::uint32_t v = extract_bits(raw, count, pos, n);
        pos += n;
        return v;
    }
    void skip(std::initializer_list<std::uint32_t> widths) {
        for (auto n : widths)
            take(n);
    }
    // A kept field: written when writing, else read.
    std::uint32_t keep(std::uint32_t n, std::uint32_t value, bool write) {
        if (writing() && write && pos + static_cast<std::uint64_t>(n) <= bits())
            insert_bits(out, count, pos, n, value);
        return take(n);
    }
};

bool BasicTEDSDataT::assign(const TEDS_MaximHardwareT* chip) {
    if (!chip) {
        rawLength = 0;
        hasBasicTeds = basicTedsDecoded = hasTemplate = templateDecoded = false;
        return false;
    }
    checksumCorrect = chip->teds_checksum_correct();
    const auto& raw = chip->raw_teds();
    return decode(raw.data(), static_cast<std::uint32_t>(raw.size()));
}

bool BasicTEDSDataT::assign(const std::uint8_t* raw, std::uint32_t count) {
    if (!raw)
        count = 0;
    return decode(raw, count);
}

bool BasicTEDSDataT::decode(const std::uint8_t* raw, std::uint32_t count) {
    rawLength = count;
    hasBasicTeds = basicTedsDecoded = hasTemplate = templateDecoded = false;
    templateID = 0;
    sensitivity = 0.0;
    calibrationDate = kDateNone;
    calibrationPeriod = kPeriodNone;
    directionCode = 3;
    quantityID = 0;
    std::fill(std::begin(initials), std::end(initials), '\0');
    if (count < 8)
        return false;

    // The early layout belongs to templates up to 24 behind selector 0; with
    // no template behind the basic TEDS the standard layout applies.
    std::uint64_t bits = static_cast<std::uint64_t>(count) * 8;
    bool early = bits >= kBasicBits + 10 && extract_bits(raw, count, 64, 2) == 0 &&
                 extract_bits(raw, count, 66, 8) <= 24;
    const std::uint32_t* widths = nullptr;
    static constexpr std::uint32_t kStandard[5] = {14, 15, 5, 6, 24};
    static constexpr std::uint32_t kEarly[5] = {12, 16, 5, 6, 25};
    widths = early ? kEarly : kStandard;
    std::uint32_t pos = 0;
    std::uint32_t f[5];
    for (int i = 0; i < 5; ++i) {
        f[i] = extract_bits(raw, count, pos, widths[i]);
        pos += widths[i];
    }
    manufacturerID = static_cast<std::uint16_t>(f[0]);
    modelNumber = static_cast<std::uint16_t>(f[1]);
    versionLetter = static_cast<std::uint8_t>(f[2]);
    versionNumber = static_cast<std::uint8_t>(f[3]);
    serialNumber = f[4];
    hasBasicTeds = basicTedsDecoded = true;
    if (bits <= kBasicBits)
        return true;

    hasTemplate = true;
    Walker w{raw, nullptr, count};
    return walk_template(w);
}

bool BasicTEDSDataT::walk_template(Walker& w) {
    const bool reading = !w.writing();
    std::uint32_t selector = w.take(2);
    std::uint32_t id = w.take(8);
    if (w.overrun || selector != 0)
        return false;
    if (reading)
        templateID = static_cast<std::uint8_t>(id);
    else if (id != templateID)
        return false;

    bool sensitivityOk = true;
    // The sensitivity field; when reading, also the quantity it measures.
    auto sens = [&](ConRelResT c, std::uint32_t quantity, bool write) {
        std::uint32_t code = w.keep(16, w.sensitivityCode, write);
        if (reading) {
            sensitivity = conRelRes_decode(code, 16, c.start, c.tolerance);
            quantityID = quantity;
            sensitivityOk = sensitivity > 0.0;
        }
    };
    auto date = [&](bool write) {
        std::uint32_t v = w.keep(16, w.dateCode, write);
        if (reading)
            calibrationDate = v;
    };
    auto period = [&](bool write) {
        std::uint32_t v = w.keep(12, w.periodCode, write);
        if (reading)
            calibrationPeriod = v;
    };
    auto initialsField = [&](bool write) {
        for (int i = 0; i < 3; ++i) {
            std::uint32_t v = w.keep(5, w.initialCodes[i], write);
            if (reading)
                initials[i] = char5_to_char(static_cast<std::uint8_t>(v));
        }
        if (reading)
            initials[3] = '\0';
    };
    auto direction = [&] {
        std::uint32_t v = w.take(2);
        if (reading)
            directionCode = static_cast<std::uint8_t>(v);
    };
    // A one-bit select followed by fields read when it is 1.
    auto ifOne = [&](std::initializer_list<std::uint32_t> widths) {
        if (w.take(1) == 1)
            w.skip(widths);
    };

    switch (id) {
    case 25: {
        bool force = w.take(1) == 1;
        if (w.take(1) != 0)
            return false;
        sens(kSensAccel, force ? 4 : 1, true);
        w.skip({8});
        if (force)
            w.skip({6, 6});
        direction();
        w.skip({6, 1});
        ifOne({7, 9, 9, 7, 6});
        w.skip({8, 5});
        date(true);
        initialsField(true);
        period(true);
        w.skip({11, 2, 1});
        break;
    }
    case 24:
        date(true);
        if (reading)
            calibrationPeriod = kPeriodNone;
        sens(kSensAccel, 1, true);
        w.skip({8, 1, 12, 12, 9, 7, 7, 9, 5});
        direction();
        w.skip({11, 2, 1});
        break;
    case 0:
        date(true);
        if (reading)
            calibrationPeriod = kPeriodNone;
        sens(kSensTemplate0, 1, true);
        w.skip({8, 12, 1});
        direction();
        w.skip({9});
        w.pos =
            static_cast<std::uint32_t>(std::min<std::uint64_t>((w.pos + 7u) / 8u * 8u, w.bits()));
        w.skip({2, 1});
        break;
    case 27:
        if (w.take(1) != 0)
            return false;
        sens(kSensMicrophone, 6, false);
        w.skip({8, 2});
        ifOne({10});
        w.skip({2, 2, 8});
        ifOne({1, 7, 8, 7, 8, 8, 8, 6, 7});
        w.skip({1});
        date(false);
        initialsField(false);
        period(false);
        w.skip({11, 2, 1});
        break;
    case 28: {
        // Only the microphone preamplifier case with a microphone sensitivity
        // is supported; the other cases are refused.
        if (w.take(2) != 1 || w.take(1) != 0)
            return false;
        sens(kSensMicrophone, 6, false);
        // The microphone's identification is there in either case.
        w.take(1);
        w.skip({14, 15, 5, 6, 24, 2});
        ifOne({10});
        w.skip({2, 2, 8});
        ifOne({1, 7, 8, 7, 8, 8, 8, 6, 7});
        w.skip({1, 5, 6, 8});
        date(false);
        period(false);
        w.skip({11, 2, 1});
        break;
    }
    default:
        return false;
    }
    if (w.overrun || !sensitivityOk)
        return false;
    // User data as 7-bit characters, not kept.
    while (w.bits() - w.pos >= 7)
        w.take(7);
    if (reading)
        templateDecoded = true;
    return true;
}

// ------------------------------------------------------------ write-back ----

bool BasicTEDSDataT::apply_changes(TEDS_MaximHardwareT* chip) {
    if (!chip) {
        checksumCorrect = false;
        return false;
    }
    std::vector<std::uint8_t> raw = chip->raw_teds();
    if (!apply_changes(raw.data(), static_cast<std::uint32_t>(raw.size())))
        return false;
    chip->raw_teds() = std::move(raw);
    return chip->initialize_from_teds_buffer();
}

bool BasicTEDSDataT::apply_changes(std::uint8_t* raw, std::uint32_t count) {
    if (!raw || count != rawLength || !basicTedsDecoded)
        return false;
    if (!hasTemplate)
        return true; // nothing behind the basic TEDS to write
    if (!templateDecoded)
        return false;

    Walker w{raw, nullptr, count};
    // Every value is encoded before anything is written.
    if (templateID == 0 || templateID == 24 || templateID == 25) {
        ConRelResT c = templateID == 0 ? kSensTemplate0 : kSensAccel;
        std::int64_t code = conRelRes_encode(sensitivity, 16, c.start, c.tolerance);
        if (code < 0 || code >= 0xFFFF)
            return false;
        w.sensitivityCode = static_cast<std::uint32_t>(code);
    }
    w.dateCode = std::min(calibrationDate, kDateNone);
    w.periodCode = std::min(calibrationPeriod, kPeriodNone);
    for (int i = 0; i < 3; ++i)
        w.initialCodes[i] = char_to_char5(initials[i]);

    std::vector<std::uint8_t> copy(raw, raw + count);
    w.raw = copy.data();
    w.out = copy.data();
    if (!walk_template(w))
        return false;
    std::copy(copy.begin(), copy.end(), raw);
    return true;
}

// --------------------------------------------------------------- values ----

TDateTime BasicTEDSDataT::get_calibration_date() const {
    if (calibrationDate >= kDateNone)
        return TDateTime(-1.0);
    return TDateTime(kTedsEpoch + calibrationDate);
}

void BasicTEDSDataT::set_calibration_date(TDateTime date) {
    double days = static_cast<double>(date) - kTedsEpoch;
    if (!(days >= 0.0) || days >= kDateNone)
        calibrationDate = kDateNone;
    else
        calibrationDate = static_cast<std::uint32_t>(days);
}

int BasicTEDSDataT::get_calibration_interval() const {
    if (calibrationPeriod >= kPeriodNone)
        return -1;
    return static_cast<int>(calibrationPeriod / 30);
}

void BasicTEDSDataT::set_calibration_period(std::uint32_t days) {
    calibrationPeriod = std::min(days, kPeriodNone);
}

void BasicTEDSDataT::set_calibration_initials(const char* text) {
    std::fill(std::begin(initials), std::end(initials), '\0');
    for (int i = 0; text && i < 3 && text[i]; ++i)
        initials[i] = text[i];
}

AnsiString BasicTEDSDataT::get_manufacturer_string() const {
    // No names are built in for 17 to 108; they read as unknown.
    AnsiString name = manufacturerID <= 16 || manufacturerID > 16381 ? "invalid" : "unknown";
    return name + " (0x" + AnsiString(IntToHex(static_cast<int>(manufacturerID), 4)) + ", " +
           AnsiString(IntToStr(manufacturerID)) + ")";
}

AnsiString BasicTEDSDataT::get_model_string() const {
    AnsiString s = AnsiString(IntToStr(modelNumber));
    if (versionLetter != 0 || versionNumber != 0)
        s += AnsiString(std::string(1, char5_to_char(versionLetter)));
    if (versionNumber != 0)
        s += AnsiString(IntToStr(versionNumber));
    return s;
}

AnsiString BasicTEDSDataT::get_pretty_model_string() const {
    // No maker's own model names are built in.
    return get_model_string();
}

AnsiString BasicTEDSDataT::get_serial_number_string() const {
    AnsiString s = AnsiString(IntToStr(serialNumber));
    if (templateDecoded && directionCode <= 2)
        s += AnsiString(std::string("-") + "XYZ"[directionCode]);
    return s;
}
