// Transducer electronic data sheets: the 1-Wire memory chips that sensors
// carry, and the IEEE 1451.4 basic TEDS with the standard templates the
// system reads (0, 24, 25, 27, 28).
#pragma once

#include "DateUtils.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>
#include <vector>

// One 1-Wire memory chip as read by the front end: the 8-byte ROM identifier
// followed by the chip's memory image. The base class decodes the ROM only;
// the chip classes also take the raw TEDS out of the memory and put changed
// raw TEDS back.
class TEDS_MaximHardwareT {
public:
    // A chip object for the bytes read (family code picks the class), or null
    // for fewer than 8 bytes.
    static std::unique_ptr<TEDS_MaximHardwareT> create(const std::uint8_t* buffer,
                                                       std::uint32_t count);

    // The 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1); 0 over an intact ROM with its CRC.
    static std::uint8_t crc8(const std::uint8_t* data, std::uint32_t count);

    TEDS_MaximHardwareT() = default;
    virtual ~TEDS_MaximHardwareT() = default;
    TEDS_MaximHardwareT(const TEDS_MaximHardwareT&) = delete;
    TEDS_MaximHardwareT& operator=(const TEDS_MaximHardwareT&) = delete;

    // ROM present and its CRC correct.
    virtual bool data_is_ok() const;
    // Decodes the hardware buffer; returns whether the ROM CRC is correct
    // (false also for a buffer too short for the chip's memory).
    virtual bool initialize_from_hardware_buffer();
    // Puts the raw TEDS back into the memory image with fresh checksums;
    // false when nothing was written.
    virtual bool initialize_from_teds_buffer();

    std::uint8_t family_code() const { return familyCode; }
    // The 48-bit chip serial number.
    std::uint64_t serial_number() const {
        return (static_cast<std::uint64_t>(serialHigh) << 32) | serialLow;
    }
    std::uint8_t rom_crc() const { return romCrc; }
    bool rom_present() const { return romPresent; }
    bool rom_crc_correct() const { return romCrcCorrect; }
    bool teds_checksum_correct() const { return tedsChecksumCorrect; }
    const std::vector<std::uint8_t>& raw_teds() const { return rawTeds; }
    std::vector<std::uint8_t>& raw_teds() { return rawTeds; }
    // The bytes as read, or as rebuilt by initialize_from_teds_buffer.
    const std::vector<std::uint8_t>& hardware_buffer() const { return hardwareBuffer; }

protected:
    std::uint8_t familyCode = 0;
    std::uint32_t serialLow = 0;
    std::uint16_t serialHigh = 0;
    std::uint8_t romCrc = 0;
    bool romPresent = false;
    bool romCrcCorrect = false;
    bool tedsChecksumCorrect = false;
    std::vector<std::uint8_t> rawTeds;
    std::vector<std::uint8_t> hardwareBuffer;
};

// DS2430: an 8-byte application register (bytes 8 to 15, status byte 48) and a
// 32-byte EEPROM (bytes 16 to 47) whose byte 16 is the checksum.
class TEDS_DS2430_T : public TEDS_MaximHardwareT {
public:
    bool initialize_from_hardware_buffer() override;
    bool initialize_from_teds_buffer() override;
    virtual void extract_raw_teds();

    std::uint8_t status_byte() const { return statusByte; }
    bool status_byte_read() const { return statusByteRead; }
    // The register holds data unless its status byte is 0xFF.
    bool register_programmed() const { return statusByteRead && statusByte != 0xFF; }

protected:
    std::uint8_t statusByte = 0xFF;
    bool statusByteRead = false;
};

// A DS2430 whose application register was never programmed.
class TEDS_DS2430_NoAR_T : public TEDS_DS2430_T {};

// DS2431: 128 bytes of EEPROM (bytes 8 to 135) in four 32-byte pages, each
// page's first byte its checksum.
class TEDS_DS2431_T : public TEDS_MaximHardwareT {
public:
    bool initialize_from_hardware_buffer() override;
    bool initialize_from_teds_buffer() override;
    virtual void extract_raw_teds();
};

// The basic TEDS and one standard template, decoded from the raw TEDS bits.
class BasicTEDSDataT {
public:
    // Decodes the chip's raw TEDS; false with no chip (nothing assigned), too
    // few bytes, or a template that is unknown or refused.
    bool assign(const TEDS_MaximHardwareT* chip);
    bool assign(const std::uint8_t* raw, std::uint32_t count);

    // Writes sensitivity and calibration data back into the raw TEDS of
    // templates 0, 24 and 25 (initials and period for 25 only). False, with
    // the bytes unchanged, when the length or template differs from the
    // assigned one or a value cannot be encoded. With a chip, the chip's memory
    // image is rebuilt afterwards.
    bool apply_changes(TEDS_MaximHardwareT* chip);
    bool apply_changes(std::uint8_t* raw, std::uint32_t count);

    // Bits from start upward, least significant first (n at most 32); bits
    // beyond the data read as 0 and are not written.
    static std::uint32_t extract_bits(const std::uint8_t* raw, std::uint32_t count,
                                      std::uint32_t start, std::uint32_t n);
    static void insert_bits(std::uint8_t* raw, std::uint32_t count, std::uint32_t start,
                            std::uint32_t n, std::uint32_t value);

    // IEEE 1451.4 5-bit characters.
    static char char5_to_char(std::uint8_t code);
    static std::uint8_t char_to_char5(char c);

    // Number codings: the all-ones code means not specified and decodes to 0.
    static double conRelRes_decode(std::uint32_t code, unsigned bits, double start,
                                   double tolerance);
    // The code for value, or -1 when it cannot be encoded.
    static std::int64_t conRelRes_encode(double value, unsigned bits, double start,
                                         double tolerance);
    static double conRes_decode(std::uint32_t code, unsigned bits, double start, double step);
    static AnsiString conRelRes_to_str(std::uint32_t code, unsigned bits, double start,
                                       double tolerance, const AnsiString& unit);
    static AnsiString conRes_to_str(std::uint32_t code, unsigned bits, double start, double step,
                                    const AnsiString& unit);

    // Millivolts per unit of the quantity.
    double get_sensitivity() const { return sensitivity * 1000.0; }
    void set_sensitivity(double millivoltsPerUnit) { sensitivity = millivoltsPerUnit / 1000.0; }
    // 1 January 1998 plus the stored days; -1 when none.
    TDateTime get_calibration_date() const;
    // A date before 1 January 1998 (or negative) stores none.
    void set_calibration_date(TDateTime date);
    // Months (days / 30); -1 when none.
    int get_calibration_interval() const;
    // Days; 4095 or more stores none.
    void set_calibration_period(std::uint32_t days);
    const char* get_calibration_initials() const { return initials; }
    void set_calibration_initials(const char* text);
    std::uint32_t get_quantity_ID() const { return quantityID; }

    AnsiString get_manufacturer_string() const;
    AnsiString get_model_string() const;
    AnsiString get_pretty_model_string() const;
    AnsiString get_serial_number_string() const;

    std::uint32_t raw_length() const { return rawLength; }
    bool has_basic_teds() const { return hasBasicTeds; }
    bool basic_teds_decoded() const { return basicTedsDecoded; }
    bool has_template() const { return hasTemplate; }
    bool template_decoded() const { return templateDecoded; }
    bool checksum_correct() const { return checksumCorrect; }
    std::uint16_t manufacturer_ID() const { return manufacturerID; }
    std::uint16_t model_number() const { return modelNumber; }
    std::uint8_t version_letter() const { return versionLetter; }
    std::uint8_t version_number() const { return versionNumber; }
    std::uint32_t serial_number() const { return serialNumber; }
    std::uint8_t template_ID() const { return templateID; }
    // 0 = X, 1 = Y, 2 = Z, 3 = none.
    std::uint8_t direction() const { return directionCode; }

private:
    struct Walker;
    bool decode(const std::uint8_t* raw, std::uint32_t count);
    // Walks the template from bit 64; writes the kept fields when raw is writable.
    bool walk_template(Walker& w);

    std::uint32_t rawLength = 0;
    bool hasBasicTeds = false;
    bool basicTedsDecoded = false;
    bool hasTemplate = false;
    bool templateDecoded = false;
    bool checksumCorrect = false;
    std::uint16_t manufacturerID = 0;
    std::uint16_t modelNumber = 0;
    std::uint8_t versionLetter = 0;
    std::uint8_t versionNumber = 0;
    std::uint32_t serialNumber = 0;
    std::uint8_t templateID = 0;
    double sensitivity = 0.0;               // volts per unit
    std::uint32_t calibrationDate = 0xFFFF; // days since 1 January 1998
    std::uint32_t calibrationPeriod = 4095; // days
    std::uint8_t directionCode = 3;
    std::uint32_t quantityID = 0;
    char initials[4] = {0, 0, 0, 0};
};
