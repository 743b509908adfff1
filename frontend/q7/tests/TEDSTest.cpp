#include "TEDS.h"
#include "TedsImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using namespace teds_image;

std::vector<std::uint8_t> Template24(std::uint32_t sens, std::uint32_t date) {
    // Early layout: 12, 16, 5, 6, 25.
    Bits b;
    b.put(12, 300).put(16, 40000).put(5, 1).put(6, 2).put(25, 20000000);
    b.put(2, 0).put(8, 24).put(16, date).put(16, sens);
    for (std::uint32_t w : {8, 1, 12, 12, 9, 7, 7, 9, 5})
        b.put(w, 0);
    b.put(2, 2).put(11, 0).put(2, 0).put(1, 0);
    return b.bytes();
}

std::vector<std::uint8_t> Template0(std::uint32_t sens, std::uint32_t date) {
    Bits b;
    b.put(12, 300).put(16, 41).put(5, 0).put(6, 0).put(25, 77);
    b.put(2, 0).put(8, 0).put(16, date).put(16, sens);
    b.put(8, 0).put(12, 0).put(1, 0).put(2, 0).put(9, 0);
    while (b.pos() % 8)
        b.put(1, 1); // skipped up to the byte boundary
    b.put(2, 0).put(1, 0);
    return b.bytes();
}

std::vector<std::uint8_t> Template27(std::uint32_t sens) {
    Bits b = Basic(500, 4000, 0, 0, 99, 27);
    b.put(1, 0).put(16, sens).put(8, 0).put(2, 0).put(1, 1).put(10, 0);
    b.put(2, 0).put(2, 0).put(8, 0).put(1, 0).put(1, 0);
    b.put(16, 100);
    for (char c : {'X', 'Y', 'Z'})
        b.put(5, BasicTEDSDataT::char_to_char5(c));
    b.put(12, 720).put(11, 0).put(2, 0).put(1, 0);
    return b.bytes();
}

std::vector<std::uint8_t> Template28(std::uint32_t caseBits, std::uint32_t further,
                                     std::uint32_t sens) {
    Bits b = Basic(500, 4001, 0, 0, 98, 28);
    b.put(2, caseBits).put(1, further).put(16, sens);
    b.put(1, 1).put(14, 1).put(15, 2).put(5, 3).put(6, 4).put(24, 5);
    b.put(2, 0).put(1, 0).put(2, 0).put(2, 0).put(8, 0);
    b.put(1, 1);
    for (std::uint32_t w : {1, 7, 8, 7, 8, 8, 8, 6, 7})
        b.put(w, 0);
    b.put(1, 0).put(5, 0).put(6, 0).put(8, 0).put(16, 3000).put(12, 60);
    b.put(11, 0).put(2, 0).put(1, 0);
    return b.bytes();
}

// A DS2430 image: raw TEDS from EEPROM byte 17, register unprogrammed.
std::vector<std::uint8_t> DS2430NoAR(const std::vector<std::uint8_t>& raw) {
    auto b = Rom(0x14);
    b.resize(49, 0);
    b[48] = 0xFF;
    for (std::size_t i = 0; i < 31 && i < raw.size(); ++i)
        b[17 + i] = raw[i];
    b[16] = static_cast<std::uint8_t>(-Sum(b, 17, 48));
    return b;
}

std::unique_ptr<TEDS_MaximHardwareT> Chip(const std::vector<std::uint8_t>& b) {
    return TEDS_MaximHardwareT::create(b.data(), static_cast<std::uint32_t>(b.size()));
}

// ------------------------------------------------------------------ chips ----

TEST(TEDSChipTest, RomCrcOfTheOneWireExample) {
    const std::uint8_t rom[8] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};
    EXPECT_EQ(TEDS_MaximHardwareT::crc8(rom, 7), 0xA2);
    EXPECT_EQ(TEDS_MaximHardwareT::crc8(rom, 8), 0);
}

TEST(TEDSChipTest, ShortBufferGivesNoChipOtherFamiliesOnlyTheRom) {
    auto rom = Rom(0x28);
    EXPECT_EQ(TEDS_MaximHardwareT::create(rom.data(), 7), nullptr);
    EXPECT_EQ(TEDS_MaximHardwareT::create(nullptr, 8), nullptr);

    auto chip = Chip(rom);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(typeid(*chip), typeid(TEDS_MaximHardwareT));
    EXPECT_TRUE(chip->data_is_ok());
    EXPECT_EQ(chip->family_code(), 0x28);
    EXPECT_EQ(chip->serial_number(), 0x01B81CULL);
    EXPECT_TRUE(chip->raw_teds().empty());
    EXPECT_FALSE(chip->teds_checksum_correct());
    EXPECT_FALSE(chip->initialize_from_teds_buffer());

    rom[3] ^= 0x10;
    auto broken = Chip(rom);
    EXPECT_TRUE(broken->rom_present());
    EXPECT_FALSE(broken->rom_crc_correct());
    EXPECT_FALSE(broken->data_is_ok());
}

TEST(TEDSChipTest, DS2430ClassesAndTheirRawTeds) {
    std::vector<std::uint8_t> teds(31);
    std::iota(teds.begin(), teds.end(), 1);

    // Register unprogrammed: raw TEDS from EEPROM byte 17.
    auto noAR = Chip(DS2430NoAR(teds));
    ASSERT_NE(dynamic_cast<TEDS_DS2430_NoAR_T*>(noAR.get()), nullptr);
    EXPECT_EQ(noAR->raw_teds(), teds);
    EXPECT_TRUE(noAR->teds_checksum_correct());

    // Register programmed: its 8 bytes come first and count in the sum.
    auto img = DS2430NoAR(teds);
    img[48] = 0x00;
    for (int i = 0; i < 8; ++i)
        img[8 + i] = static_cast<std::uint8_t>(0xA0 + i);
    img[16] = 0;
    img[16] = static_cast<std::uint8_t>(-Sum(img, 8, 48));
    auto ar = Chip(img);
    ASSERT_NE(dynamic_cast<TEDS_DS2430_T*>(ar.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TEDS_DS2430_NoAR_T*>(ar.get()), nullptr);
    ASSERT_EQ(ar->raw_teds().size(), 39u);
    EXPECT_EQ(ar->raw_teds()[0], 0xA0);
    EXPECT_EQ(ar->raw_teds()[8], 1);
    EXPECT_TRUE(ar->teds_checksum_correct());
    img[20] ^= 1;
    EXPECT_FALSE(Chip(img)->teds_checksum_correct());

    // A blank EEPROM leaves only the register bytes.
    std::fill(img.begin() + 16, img.begin() + 48, 0xFF);
    auto blank = Chip(img);
    ASSERT_EQ(blank->raw_teds().size(), 8u);
    EXPECT_EQ(blank->raw_teds()[7], 0xA7);

    // Too short for the status byte: ROM only, reported as failed.
    img.resize(48);
    auto shortChip = Chip(img);
    EXPECT_TRUE(shortChip->rom_crc_correct());
    EXPECT_FALSE(shortChip->initialize_from_hardware_buffer());
    EXPECT_TRUE(shortChip->raw_teds().empty());
}

TEST(TEDSChipTest, DS2431PagesAndChecksums) {
    std::vector<std::uint8_t> teds(124);
    std::iota(teds.begin(), teds.end(), 3);
    auto img = DS2431(teds);
    auto chip = Chip(img);
    ASSERT_NE(dynamic_cast<TEDS_DS2431_T*>(chip.get()), nullptr);
    EXPECT_EQ(chip->raw_teds(), teds);
    EXPECT_TRUE(chip->teds_checksum_correct());

    img[8 + 3 * 32 + 5] ^= 0x40; // last page damaged
    EXPECT_FALSE(Chip(img)->teds_checksum_correct());
    img.resize(135);
    auto shortChip = Chip(img);
    EXPECT_TRUE(shortChip->raw_teds().empty());
    EXPECT_FALSE(shortChip->initialize_from_teds_buffer());
}

// --------------------------------------------------------------- decoding ----

TEST(BasicTEDSTest, BitAccessCrossesBytesAndWords) {
    std::vector<std::uint8_t> raw = {0x00, 0xF0, 0xFF, 0x0F, 0xAA};
    EXPECT_EQ(BasicTEDSDataT::extract_bits(raw.data(), 5, 12, 16), 0xFFFFu);
    EXPECT_EQ(BasicTEDSDataT::extract_bits(raw.data(), 5, 28, 8), 0xA0u);
    EXPECT_EQ(BasicTEDSDataT::extract_bits(raw.data(), 5, 36, 8), 0x0Au); // past the end
    BasicTEDSDataT::insert_bits(raw.data(), 5, 30, 5, 0x15);
    EXPECT_EQ(BasicTEDSDataT::extract_bits(raw.data(), 5, 30, 5), 0x15u);
    EXPECT_EQ(raw[1], 0xF0);
    BasicTEDSDataT::insert_bits(raw.data(), 5, 38, 8, 0xFF); // stops at the end
    EXPECT_EQ(raw[4] >> 6, 3);
}

TEST(BasicTEDSTest, Characters) {
    EXPECT_EQ(BasicTEDSDataT::char5_to_char(0), ' ');
    EXPECT_EQ(BasicTEDSDataT::char5_to_char(1), 'A');
    EXPECT_EQ(BasicTEDSDataT::char5_to_char(26), 'Z');
    EXPECT_EQ(BasicTEDSDataT::char5_to_char(31), '@');
    EXPECT_EQ(BasicTEDSDataT::char_to_char5('.'), 28);
    EXPECT_EQ(BasicTEDSDataT::char_to_char5('a'), 0);
}

TEST(BasicTEDSTest, NumberCodings) {
    EXPECT_EQ(BasicTEDSDataT::conRelRes_decode(0xFFFF, 16, 5e-7, 0.00015), 0.0);
    EXPECT_DOUBLE_EQ(BasicTEDSDataT::conRelRes_decode(2, 16, 1.0, 0.5), 4.0);
    EXPECT_EQ(BasicTEDSDataT::conRelRes_encode(4.0, 16, 1.0, 0.5), 2);
    EXPECT_EQ(BasicTEDSDataT::conRelRes_encode(0.0, 16, 1.0, 0.5), -1);
    EXPECT_EQ(BasicTEDSDataT::conRelRes_encode(0.5, 16, 1.0, 0.5), -1); // below the start
    EXPECT_EQ(BasicTEDSDataT::conRelRes_encode(1e30, 4, 1.0, 0.5), -1); // beyond the code range
    EXPECT_EQ(BasicTEDSDataT::conRes_decode(3, 12, 1.0, 2.0), 7.0);
    EXPECT_EQ(BasicTEDSDataT::conRes_decode(4095, 12, 1.0, 2.0), 0.0);
    EXPECT_EQ(BasicTEDSDataT::conRelRes_to_str(0xFFFF, 16, 1.0, 0.5, "V"),
              AnsiString("unspecified"));
    EXPECT_EQ(BasicTEDSDataT::conRelRes_to_str(2, 16, 1.0, 0.5, "V"), AnsiString("4 V"));
    EXPECT_EQ(BasicTEDSDataT::conRes_to_str(4095, 12, 0.0, 1.0, "d"), AnsiString("unspecified"));
    EXPECT_EQ(BasicTEDSDataT::conRes_to_str(3, 12, 1.0, 0.5, "d"), AnsiString("2.5 d"));
}

TEST(BasicTEDSTest, Template25AccelerometerDecoded) {
    auto raw = Template25({});
    BasicTEDSDataT t;
    ASSERT_TRUE(t.assign(raw.data(), static_cast<std::uint32_t>(raw.size())));
    EXPECT_TRUE(t.has_basic_teds());
    EXPECT_TRUE(t.has_template());
    EXPECT_TRUE(t.template_decoded());
    EXPECT_EQ(t.template_ID(), 25);
    EXPECT_EQ(t.manufacturer_ID(), 200);
    EXPECT_EQ(t.model_number(), 352);
    EXPECT_EQ(t.get_model_string(), AnsiString("352C4"));
    EXPECT_EQ(t.get_pretty_model_string(), AnsiString("352C4"));
    EXPECT_EQ(t.get_manufacturer_string(), AnsiString("unknown (0x00C8, 200)"));
    EXPECT_EQ(t.get_serial_number_string(), AnsiString("1234-Y"));
    EXPECT_EQ(t.get_quantity_ID(), 1u);
    EXPECT_NEAR(t.get_sensitivity(), 100.0, 100.0 * 0.0003);
    EXPECT_DOUBLE_EQ(static_cast<double>(t.get_calibration_date()), 35796.0 + 8000);
    EXPECT_EQ(t.get_calibration_interval(), 12);
    EXPECT_STREQ(t.get_calibration_initials(), "ABC");
}

TEST(BasicTEDSTest, Template25VariantsAndRefusals) {
    struct Case {
        const char* what;
        Accelerometer t;
        bool ok;
        std::uint32_t quantity;
        const char* serial;
        int interval;
    };
    Accelerometer force;
    force.force = true;
    force.direction = 3;
    Accelerometer tf;
    tf.transferFunction = true;
    tf.period = 4095;
    Accelerometer noSens;
    noSens.sens = 0xFFFF;
    Accelerometer z;
    z.direction = 2;
    z.period = 60;
    const Case cases[] = {
        {"force, no direction", force, true, 4, "1234", 12},
        {"transfer function, no period", tf, true, 1, "1234-Y", -1},
        {"direction Z, 60 days", z, true, 1, "1234-Z", 2},
        {"sensitivity unspecified", noSens, false, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto raw = Template25(c.t);
        BasicTEDSDataT d;
        EXPECT_EQ(d.assign(raw.data(), static_cast<std::uint32_t>(raw.size())), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(d.get_quantity_ID(), c.quantity);
        EXPECT_EQ(d.get_serial_number_string(), AnsiString(c.serial));
        EXPECT_EQ(d.get_calibration_interval(), c.interval);
    }

    // The bit after the kind must be 0.
    auto raw = Template25({});
    BasicTEDSDataT::insert_bits(raw.data(), static_cast<std::uint32_t>(raw.size()), 75, 1, 1);
    BasicTEDSDataT d;
    EXPECT_FALSE(d.assign(raw.data(), static_cast<std::uint32_t>(raw.size())));
    EXPECT_TRUE(d.basic_teds_decoded());
    EXPECT_FALSE(d.template_decoded());
    EXPECT_EQ(d.get_serial_number_string(), AnsiString("1234"));

    // Cut short inside the template.
    raw = Template25({});
    EXPECT_FALSE(d.assign(raw.data(), 15));
}

TEST(BasicTEDSTest, BasicTedsOnlyAndUnknownTemplates) {
    BasicTEDSDataT d;
    auto basic = Basic(16, 7, 0, 5, 42, -1).bytes();
    ASSERT_EQ(basic.size(), 8u);
    EXPECT_FALSE(d.assign(basic.data(), 7));
    EXPECT_FALSE(d.has_basic_teds());
    EXPECT_TRUE(d.assign(basic.data(), 8));
    EXPECT_FALSE(d.has_template());
    EXPECT_EQ(d.get_manufacturer_string(), AnsiString("invalid (0x0010, 16)"));
    EXPECT_EQ(d.get_model_string(), AnsiString("7 5"));
    EXPECT_EQ(d.get_serial_number_string(), AnsiString("42"));
    EXPECT_EQ(d.get_calibration_date(), TDateTime(-1.0));

    auto other = Basic(16382, 7, 1, 0, 42, 30).bytes(20);
    EXPECT_FALSE(d.assign(other.data(), 20));
    EXPECT_TRUE(d.has_template());
    EXPECT_EQ(d.template_ID(), 30);
    EXPECT_EQ(d.get_manufacturer_string(), AnsiString("invalid (0x3FFE, 16382)"));
    EXPECT_EQ(d.get_model_string(), AnsiString("7A"));

    Bits sel = Basic(17, 1, 0, 0, 1, -1);
    sel.put(2, 1).put(8, 25);
    auto selected = sel.bytes(30);
    EXPECT_FALSE(d.assign(selected.data(), 30));
    EXPECT_FALSE(d.assign(static_cast<const TEDS_MaximHardwareT*>(nullptr)));
    EXPECT_EQ(d.raw_length(), 0u);
}

TEST(BasicTEDSTest, EarlyLayoutTemplates24And0) {
    BasicTEDSDataT d;
    auto t24 = Template24(SensitivityCode(0.01, 5e-7, 0.00015), 5000);
    ASSERT_TRUE(d.assign(t24.data(), static_cast<std::uint32_t>(t24.size())));
    EXPECT_EQ(d.manufacturer_ID(), 300); // 12 bits
    EXPECT_EQ(d.model_number(), 40000);  // 16 bits
    EXPECT_EQ(d.serial_number(), 20000000u);
    EXPECT_EQ(d.template_ID(), 24);
    EXPECT_NEAR(d.get_sensitivity(), 10.0, 0.01);
    EXPECT_EQ(d.get_calibration_interval(), -1);
    EXPECT_EQ(d.get_serial_number_string(), AnsiString("20000000-Z"));
    EXPECT_DOUBLE_EQ(static_cast<double>(d.get_calibration_date()), 35796.0 + 5000);

    auto t0 = Template0(SensitivityCode(0.05, 0.0001, 0.0001), 100);
    ASSERT_TRUE(d.assign(t0.data(), static_cast<std::uint32_t>(t0.size())));
    EXPECT_EQ(d.template_ID(), 0);
    EXPECT_NEAR(d.get_sensitivity(), 50.0, 0.05);
    EXPECT_EQ(d.get_serial_number_string(), AnsiString("77-X"));
}

TEST(BasicTEDSTest, MicrophoneTemplates27And28) {
    BasicTEDSDataT d;
    auto t27 = Template27(SensitivityCode(0.05, 0.00001, 0.0001));
    ASSERT_TRUE(d.assign(t27.data(), static_cast<std::uint32_t>(t27.size())));
    EXPECT_EQ(d.get_quantity_ID(), 6u);
    EXPECT_NEAR(d.get_sensitivity(), 50.0, 0.05);
    EXPECT_STREQ(d.get_calibration_initials(), "XYZ");
    EXPECT_EQ(d.get_calibration_interval(), 24);
    EXPECT_EQ(d.get_serial_number_string(), AnsiString("99")); // no direction

    auto t28 = Template28(1, 0, SensitivityCode(0.012, 0.00001, 0.0001));
    ASSERT_TRUE(d.assign(t28.data(), static_cast<std::uint32_t>(t28.size())));
    EXPECT_EQ(d.get_quantity_ID(), 6u);
    EXPECT_NEAR(d.get_sensitivity(), 12.0, 0.01);
    EXPECT_EQ(d.get_calibration_interval(), 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(d.get_calibration_date()), 35796.0 + 3000);

    for (auto [c, f] : {std::pair{1u, 1u}, {0u, 0u}, {2u, 0u}, {3u, 0u}}) {
        auto refused = Template28(c, f, 100);
        EXPECT_FALSE(d.assign(refused.data(), static_cast<std::uint32_t>(refused.size())))
            << c << "/" << f;
    }
}

// ------------------------------------------------------------- write-back ----

TEST(BasicTEDSWriteTest, Template25ThroughADS2431) {
    auto chip = Chip(DS2431(Template25({})));
    BasicTEDSDataT d;
    ASSERT_TRUE(d.assign(chip.get()));
    EXPECT_TRUE(d.checksum_correct());

    d.set_sensitivity(10.0);
    d.set_calibration_date(TDateTime(35796.0 + 9000.7));
    d.set_calibration_initials("XY.");
    d.set_calibration_period(720);
    ASSERT_TRUE(d.apply_changes(chip.get()));

    const auto& img = chip->hardware_buffer();
    for (std::size_t p = 0; p < 4; ++p)
        EXPECT_EQ(Sum(img, 8 + p * 32, 8 + p * 32 + 32), 0) << p;

    auto reread = Chip(img);
    BasicTEDSDataT r;
    ASSERT_TRUE(r.assign(reread.get()));
    EXPECT_TRUE(r.checksum_correct());
    EXPECT_NEAR(r.get_sensitivity(), 10.0, 10.0 * 0.0003);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.get_calibration_date()), 35796.0 + 9000);
    EXPECT_STREQ(r.get_calibration_initials(), "XY.");
    EXPECT_EQ(r.get_calibration_interval(), 24);
    // Untouched fields survive.
    EXPECT_EQ(r.get_serial_number_string(), AnsiString("1234-Y"));
    EXPECT_EQ(r.get_model_string(), AnsiString("352C4"));
}

TEST(BasicTEDSWriteTest, Templates24And0ThroughADS2430) {
    struct Case {
        std::vector<std::uint8_t> raw;
        double newSensitivity;
    };
    const Case cases[] = {
        {Template24(SensitivityCode(0.01, 5e-7, 0.00015), 5000), 20.0},
        {Template0(SensitivityCode(0.05, 0.0001, 0.0001), 100), 80.0},
    };
    for (const Case& c : cases) {
        auto chip = Chip(DS2430NoAR(c.raw));
        BasicTEDSDataT d;
        ASSERT_TRUE(d.assign(chip.get()));
        d.set_sensitivity(c.newSensitivity);
        d.set_calibration_date(TDateTime(35796.0 + 6000));
        d.set_calibration_period(30); // not kept by these templates
        ASSERT_TRUE(d.apply_changes(chip.get()));
        EXPECT_EQ(Sum(chip->hardware_buffer(), 16, 48), 0);
        BasicTEDSDataT r;
        ASSERT_TRUE(r.assign(Chip(chip->hardware_buffer()).get()));
        EXPECT_TRUE(r.checksum_correct());
        EXPECT_NEAR(r.get_sensitivity(), c.newSensitivity, c.newSensitivity * 0.0003);
        EXPECT_DOUBLE_EQ(static_cast<double>(r.get_calibration_date()), 35796.0 + 6000);
        EXPECT_EQ(r.get_calibration_interval(), -1);
    }
}

TEST(BasicTEDSWriteTest, RefusedChangesLeaveTheImageAlone) {
    auto raw = Template25({});
    const auto original = raw;
    auto n = static_cast<std::uint32_t>(raw.size());
    BasicTEDSDataT d;
    ASSERT_TRUE(d.assign(raw.data(), n));

    d.set_sensitivity(1e-4); // below the start value: no code for it
    EXPECT_FALSE(d.apply_changes(raw.data(), n));
    EXPECT_EQ(raw, original);
    d.set_sensitivity(1e6); // beyond the code range
    EXPECT_FALSE(d.apply_changes(raw.data(), n));
    EXPECT_EQ(raw, original);

    d.set_sensitivity(50.0);
    EXPECT_FALSE(d.apply_changes(raw.data(), n - 1)); // other length
    auto t24 = Template24(100, 1);
    t24.resize(n);
    EXPECT_FALSE(d.apply_changes(t24.data(), n)); // other template
    EXPECT_FALSE(d.apply_changes(static_cast<TEDS_MaximHardwareT*>(nullptr)));
    EXPECT_FALSE(d.checksum_correct());
    EXPECT_TRUE(d.apply_changes(raw.data(), n));
    EXPECT_NE(raw, original);

    // A DS2431 whose pages were damaged is not rewritten.
    auto img = DS2431(original);
    img[8 + 2 * 32 + 3] ^= 1;
    auto chip = Chip(img);
    BasicTEDSDataT c;
    ASSERT_TRUE(c.assign(chip.get()));
    EXPECT_FALSE(c.checksum_correct());
    EXPECT_FALSE(c.apply_changes(chip.get()));
    EXPECT_EQ(chip->hardware_buffer(), img);
}

} // namespace
