#include "HVKCryptoBox.h"
#include "R5TestDeviceT.h"
#include "ZDR5Base.h"
#include "ZDUSB.h"
#include "ZDUSBPipeStream.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Image = std::vector<std::uint8_t>;
using T = R5TestDeviceT;

template <class V> void Put(Image& b, std::uint32_t at, V v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}
template <class V> V GetAt(const Image& b, std::uint32_t at) {
    V v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// An intact image: identity, per-channel calibration and (from version 2)
// the corner blocks.
Image GoodImage(std::uint32_t version = 2) {
    Image b(T::Length, 0);
    Put<std::uint32_t>(b, 0, version);
    Put<std::uint32_t>(b, 4, 4711);
    b[8] = 1;  // company
    b[9] = 24; // year
    b[10] = 3; // layout
    b[11] = 1; // ADC type
    for (std::uint32_t ch = 0; ch < 2; ++ch) {
        for (std::uint32_t g = 0; g < 4; ++g) {
            Put<std::int16_t>(b, T::OffsetsAt + (ch * 4 + g) * 2,
                              static_cast<std::int16_t>(ch ? -4 * (g + 1) : 2 * (g + 1)));
            Put<float>(b, T::MultipliersAt + (ch * 4 + g) * 4, 1.0f + 0.5f * g);
        }
        Put<double>(b, T::CalDatesAt + ch * 8, 45000.5 + ch);
        b[T::CouplingAt + ch * 4] = static_cast<std::uint8_t>(ch == 1 ? 0xF1 : 0xF0);
        std::uint32_t base = T::CornersAt + ch * 48;
        for (std::uint32_t k = 0; k < 3; ++k) {
            for (std::uint32_t s = 0; s < 2; ++s)
                Put<float>(b, base + (k * 2 + s) * 4, 0.1f * (k + 1) + 10.0f * s + ch);
            Put<float>(b, base + 24 + k * 4, 1000.0f * (k + 1) + ch);
        }
        b[base + 36] = 2; // setting count
        b[base + 37] = 1; // setting
        b[base + 38] = 2; // gain
        Put<std::uint32_t>(b, base + 40, 777);
    }
    R5DeviceModelT::SealImage(b);
    return b;
}

bool HalvesIntact(const Image& b) {
    const std::uint32_t half = static_cast<std::uint32_t>(b.size() / 2);
    std::uint32_t crc = HVKCryptoBox::CalculateCRC32(b.data(), half - 4);
    return GetAt<std::uint32_t>(b, half - 4) == crc &&
           std::equal(b.begin(), b.begin() + half, b.begin() + half);
}

class R5Test : public ::testing::Test {
protected:
    R5Test() {
        static int n = 0;
        path = AnsiString("\\\\?\\usb#vid_1234&pid_5252#r5-" + std::to_string(++n));
        model->SetEEProm(GoodImage());
        ZDUSB::AttachDriverLink(path, model);
    }
    ~R5Test() override {
        dev.reset();
        ZDUSB::AttachDriverLink(path, nullptr);
    }
    // A second device on the same model, opened anew.
    std::unique_ptr<T> Reopen() {
        dev.reset();
        auto d = std::make_unique<T>();
        EXPECT_EQ(d->OpenDevice(path), 0);
        return d;
    }
    // Starts channels at rate with a buffer of bufferSeconds.
    void Start(std::initializer_list<unsigned char> chs, double rate = 1000.0,
               double bufferSeconds = 1.0) {
        ASSERT_EQ(dev->SetBufferSize(bufferSeconds), 0);
        for (unsigned char ch : chs)
            ASSERT_EQ(dev->StartDAQ(ch, rate, false), 0);
    }
    std::vector<short> Read(unsigned char ch, unsigned int want, int expect = 0) {
        std::vector<short> v(want);
        unsigned int n = want;
        EXPECT_EQ(dev->GetData(ch, v.data(), n), expect);
        v.resize(n);
        return v;
    }

    ScopedManualClock clock;
    std::shared_ptr<R5DeviceModelT> model = std::make_shared<R5DeviceModelT>();
    AnsiString path;
    std::unique_ptr<T> dev = std::make_unique<T>();
};

// What the converter value becomes in a channel: bit 0 kept, the rest offset.
short Corrected(std::uint16_t raw, int offset) {
    int v = std::clamp(static_cast<std::int16_t>(raw) + offset, -32768, 32767);
    return static_cast<short>((v & ~1) | (raw & 1));
}

// ---------------------------------------------------------------- CRC-32 ----

TEST(HVKCryptoBoxTest, StandardCrc32) {
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(HVKCryptoBox::CalculateCRC32(text, 0), 0u);
    EXPECT_EQ(HVKCryptoBox::CalculateCRC32(text, 9), 0xCBF43926u);
    EXPECT_EQ(HVKCryptoBox::UpdateCRC32(text + 4, 5, HVKCryptoBox::CalculateCRC32(text, 4)),
              0xCBF43926u);
    EXPECT_EQ(HVKCryptoBox::TableEntry(1), 0x77073096u);
    std::uint32_t crc = 0;
    EXPECT_TRUE(HVKCryptoBox::CheckCRC32(text, 9, 0xCBF43926u, crc));
    EXPECT_FALSE(HVKCryptoBox::CheckCRC32(text, 8, 0xCBF43926u, crc));
    EXPECT_NE(crc, 0xCBF43926u);
}

// ------------------------------------------------------------ USB access ----

TEST_F(R5Test, DriverOpensOncePerDeviceAndReadsVersions) {
    ZDUSB usb;
    EXPECT_EQ(usb.DoOpenDriver("\\\\?\\x"), -100);
    EXPECT_EQ(usb.DoOpenDriver("\\\\?\\usb#nothing-here"), -106);
    EXPECT_FALSE(usb.IsDriverOpen());
    EXPECT_EQ(usb.DoCloseDriver(), -200);

    ASSERT_EQ(usb.DoOpenDevice(path), 0);
    EXPECT_EQ(usb.GetName(), UnicodeString("ZDUSB ") + UnicodeString(path));
    EXPECT_EQ(usb.GetDriverVersion(), AnsiString("2.1.4007"));
    EXPECT_EQ(usb.GetDriverDate(), AnsiString("19.01.11"));
    EXPECT_EQ(usb.GetFWInfo(), AnsiString("R5 test firmware"));
    EXPECT_TRUE(usb.FW_IsAtLeast(1, 4, 12345));
    EXPECT_FALSE(usb.FW_IsAtLeast(1, 4, 12346));
    int product = 0, release = 0;
    EXPECT_EQ(usb.ReadProductID(&product, &release), 0);
    EXPECT_EQ(product, 0x5252);
    EXPECT_EQ(release, 0x0100);

    // A short path leaves the open handle open; one handle per device.
    EXPECT_EQ(usb.DoOpenDriver("short"), -100);
    EXPECT_TRUE(usb.IsDriverOpen());
    ZDUSB other;
    EXPECT_EQ(other.DoOpenDriver(path), -106);
    // Opening again closes the old handle first.
    EXPECT_EQ(usb.DoOpenDriver(path), 0);
    EXPECT_EQ(usb.DoCloseDriver(), 0);
    EXPECT_EQ(other.DoOpenDriver(path), 0);
}

TEST_F(R5Test, ThirdFailureWithTextClosesTheHandle) {
    ZDUSB usb;
    std::vector<UnicodeString> shown;
    DebugLogger::MessageSink = [&](const UnicodeString& caption, const UnicodeString&) {
        shown.push_back(caption);
    };
    usb.SetVerbosity(3);
    ASSERT_EQ(usb.DoOpenDriver(path), 0);
    // Two failed attempts are retried.
    model->FailVendorRequest(213, 2);
    EXPECT_EQ(usb.InVendorRequest(213, 0, 0), 0);
    model->FailVendorRequest(213, 3);
    EXPECT_EQ(usb.InVendorRequest(213, 0, 0), -106);
    EXPECT_FALSE(usb.IsDriverOpen());
    EXPECT_EQ(usb.InVendorRequest(213, 0, 0), -200);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], UnicodeString("GetLastError"));
    DebugLogger::MessageSink = nullptr;

    // A request without failure text leaves the handle open.
    ASSERT_EQ(usb.DoOpenDriver(path), 0);
    ZDUSB_PipeStream s(&usb, 0, 640, 6400);
    ASSERT_EQ(s.Start(), 0);
    model->FailAttempts(IOCTL_ZDUSB_STREAM_DATA_COUNT, 3);
    EXPECT_EQ(s.CurrentDataCount(), -106);
    EXPECT_TRUE(usb.IsDriverOpen());
}

TEST_F(R5Test, PipeStreamStates) {
    ZDUSB usb;
    ZDUSB_PipeStream s(&usb, 0, 640, 6400);
    std::uint8_t buf[16];
    std::uint32_t got = 99;
    EXPECT_EQ(s.Start(), -200);
    EXPECT_EQ(s.Read(buf, 16, &got), -200);
    ASSERT_EQ(usb.DoOpenDriver(path), 0);
    EXPECT_EQ(s.BufferOverflow(), -105);
    EXPECT_EQ(s.CurrentDataCount(), -105);
    EXPECT_EQ(s.Read(buf, 16, &got), -105);
    EXPECT_EQ(s.Stop(), -105);
    EXPECT_EQ(s.Stop(true), 0); // forced: sent anyway

    ASSERT_EQ(s.Start(), 0);
    EXPECT_EQ(s.Start(), -105);
    EXPECT_EQ(model->StreamStarts(), 1);
    EXPECT_EQ(model->StreamRingSize(), 6400u);
    EXPECT_EQ(s.Read(buf, 0, &got), -100);
    EXPECT_EQ(s.Read(nullptr, 16, &got), -100);
    EXPECT_EQ(s.Read(buf, 16, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(s.BufferOverflow(), 0);
    EXPECT_EQ(s.Stop(), 0);
    EXPECT_FALSE(s.IsRunning());
}

// ------------------------------------------------------------------ open ----

TEST_F(R5Test, OpenLoadsTheMirrorIntoTheDevice) {
    model->AddI2CDevice(64);
    ASSERT_EQ(dev->OpenDevice(path), 0);
    EXPECT_EQ(dev->GetInternalName(), path);
    EXPECT_EQ(dev->GetName(), UnicodeString("ZDR5 ") + UnicodeString(path));
    EXPECT_EQ(model->SelectedInterface(), std::make_pair(0, 1));
    EXPECT_EQ(model->ADCState(), 0);
    EXPECT_EQ(model->EETypeAddr(), std::make_pair(std::uint8_t{1}, std::uint8_t{0x50}));
    EXPECT_EQ(model->ADCType(), 1);
    EXPECT_EQ(model->SyncMode(), 1);
    EXPECT_EQ(dev->PortAddressOffset(), 48);
    EXPECT_EQ(dev->GetMirror(), GoodImage());

    EXPECT_EQ(dev->GetVersion(), 2u);
    EXPECT_EQ(dev->GetSN(), 4711u);
    EXPECT_EQ(dev->GetCompany(), 1);
    EXPECT_EQ(dev->GetYear(), 24);
    EXPECT_EQ(dev->GetMemLayoutVersion(), 3);
    EXPECT_EQ(dev->GetADCType(), 1);

    std::int16_t off = 0;
    EXPECT_EQ(dev->GetChOffset(1, 2, off), 0);
    EXPECT_EQ(off, -12);
    float m = 0;
    EXPECT_EQ(dev->GetChMultiplier(0, 3, m), 0);
    EXPECT_FLOAT_EQ(m, 2.5f * 0.30517578125f);
    double date = 0;
    EXPECT_EQ(dev->GetChCalDate(1, date), 0);
    EXPECT_EQ(date, 45001.5);
    bool dc = true;
    EXPECT_EQ(dev->GetChDCCoupling(0, dc), 0);
    EXPECT_FALSE(dc);
    EXPECT_EQ(dev->GetChDCCoupling(1, dc), 0);
    EXPECT_TRUE(dc);

    // The corner block of version 2: setting 1 of 2, gain 2.
    unsigned int setting = 0;
    EXPECT_EQ(dev->GetChf_HP_3db_Current(1, setting), 0);
    EXPECT_EQ(setting, 1u);
    float f = 0;
    EXPECT_EQ(dev->GetChf_HP(1, 2, f), 0);
    EXPECT_FLOAT_EQ(f, 0.3f + 10.0f + 1.0f);
    EXPECT_EQ(dev->GetChf_LP(0, 1, f), 0);
    EXPECT_FLOAT_EQ(f, 2000.0f);
    unsigned char gain = 0;
    std::uint32_t position = 0;
    EXPECT_EQ(dev->GetGain(0, gain, position), 0);
    EXPECT_EQ(gain, 2);
    EXPECT_EQ(position, 777u);
}

TEST_F(R5Test, CornerBlocksAreTakenOnlyFromVersion2AndWhenPlausible) {
    struct Case {
        const char* what;
        std::uint32_t version;
        std::uint8_t count, setting, gain;
        bool taken;
    };
    const Case cases[] = {
        {"version 2", 2, 2, 1, 3, true},
        {"version 1 has no block", 1, 2, 1, 3, false},
        {"three settings", 2, 3, 1, 0, false},
        {"no setting", 2, 0, 0, 0, false},
        {"setting beyond count", 2, 1, 1, 0, false},
        {"gain beyond the gains", 2, 2, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img = GoodImage(c.version);
        img[T::CornersAt + 36] = c.count;
        img[T::CornersAt + 37] = c.setting;
        img[T::CornersAt + 38] = c.gain;
        R5DeviceModelT::SealImage(img);
        model->SetEEProm(img);
        dev = std::make_unique<T>();
        ASSERT_EQ(dev->OpenDevice(path), 0);
        float lp = 0;
        dev->GetChf_LP(0, 0, lp);
        unsigned char gain = 9;
        dev->GetGain(0, gain);
        EXPECT_EQ(lp, c.taken ? 1000.0f : 2000.0f);
        EXPECT_EQ(gain, c.taken ? c.gain : 0);
    }
}

TEST_F(R5Test, OpenFailuresGiveTheirCodes) {
    struct Case {
        const char* what;
        std::function<void(R5DeviceModelT&)> breakIt;
        int code;
    };
    const Case cases[] = {
        {"descriptor",
         [](R5DeviceModelT& m) { m.FailAttempts(IOCTL_ZDUSB_GET_DEVICE_DESCRIPTOR, 3); }, -132},
        {"firmware", [](R5DeviceModelT& m) { m.FailVendorRequest(0xDF, 3); }, -123},
        {"interface", [](R5DeviceModelT& m) { m.FailAttempts(IOCTL_ZDUSB_SELECT_INTERFACE, 3); },
         -121},
        {"stop", [](R5DeviceModelT& m) { m.FailVendorRequest(209, 3); }, -122},
        {"EEPROM type", [](R5DeviceModelT& m) { m.FailVendorRequest(164, 3); }, -124},
        {"EEPROM read", [](R5DeviceModelT& m) { m.FailVendorRequest(162, 3); }, -130},
        {"both halves",
         [](R5DeviceModelT& m) {
             Image img = GoodImage();
             img[5] ^= 1;
             img[256 + 5] ^= 1;
             m.SetEEProm(img);
         },
         -130},
        {"ADC type 2",
         [](R5DeviceModelT& m) {
             Image img = GoodImage();
             img[11] = 2;
             R5DeviceModelT::SealImage(img);
             m.SetEEProm(img);
         },
         -131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model = std::make_shared<R5DeviceModelT>();
        model->SetEEProm(GoodImage());
        ZDUSB::AttachDriverLink(path, model);
        c.breakIt(*model);
        dev = std::make_unique<T>();
        EXPECT_EQ(dev->OpenDevice(path), c.code);
    }
    dev = std::make_unique<T>();
    EXPECT_EQ(dev->OpenDevice("\\\\?\\usb#nobody"), -120);
}

TEST_F(R5Test, DamagedHalfIsRepairedPageByPage) {
    for (int damaged : {0, 1}) {
        SCOPED_TRACE(damaged);
        Image img = GoodImage();
        // Two words in different pages of the damaged half; a damaged second
        // half is noticed by its CRC word.
        img[damaged * 256 + 100] ^= 0x01;
        img[damaged * 256 + (damaged ? 255 : 17)] ^= 0xFF;
        model->SetEEProm(img);
        dev = std::make_unique<T>();
        int before = model->PageWrites();
        ASSERT_EQ(dev->OpenDevice(path), 0);
        EXPECT_EQ(model->PageWrites() - before, 2);
        EXPECT_EQ(model->EEProm(), GoodImage());
        EXPECT_EQ(dev->GetMirror(), GoodImage());
        EXPECT_EQ(dev->GetSN(), 4711u);
    }
}

TEST_F(R5Test, FailedRepairStillLoadsTheIntactHalf) {
    Image img = GoodImage();
    img[20] ^= 0xFF; // first half damaged
    model->SetEEProm(img);
    model->SetBusyPolls(100); // page writes are never acknowledged
    std::vector<UnicodeString> shown;
    DebugLogger::MessageSink = [&](const UnicodeString&, const UnicodeString& text) {
        shown.push_back(text);
    };
    dev->SetVerbosity(3);
    EXPECT_EQ(dev->OpenDevice(path), 0);
    DebugLogger::MessageSink = nullptr;
    EXPECT_EQ(dev->GetMirror(), GoodImage());
    EXPECT_EQ(dev->GetSN(), 4711u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], UnicodeString("EEPROM repair failed: -102"));
}

// ---------------------------------------------------------------- EEPROM ----

TEST_F(R5Test, ChannelDataIsWrittenToBothHalvesAndReadBack) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    EXPECT_EQ(dev->SetChOffset(1, 3, -321), 0);
    EXPECT_EQ(dev->SetChMultiplier(0, 1, 1.25f), 0);
    EXPECT_EQ(dev->SetChCalDate(1, 46000.25), 0);
    EXPECT_EQ(dev->SetChDCCoupling(0, true), 0);
    EXPECT_EQ(dev->SetChf_HP(1, 1, 4.5f), 0); // current setting 1
    EXPECT_EQ(dev->SetChf_LP(0, 2, 123.0f), 0);
    EXPECT_EQ(dev->SetSN(99), 0);
    EXPECT_EQ(dev->SetYear(26), 0);
    EXPECT_EQ(dev->SetCompany(2), 0);
    EXPECT_EQ(dev->SetCompany(3), -100);
    EXPECT_EQ(dev->SetADCType(0), 0);
    EXPECT_EQ(dev->SetMemLayoutVersion(7), 0);

    Image img = model->EEProm();
    EXPECT_TRUE(HalvesIntact(img));
    EXPECT_EQ(img, dev->GetMirror());
    EXPECT_EQ(GetAt<std::int16_t>(img, T::OffsetsAt + (1 * 4 + 3) * 2), -321);
    EXPECT_EQ(GetAt<float>(img, T::MultipliersAt + 1 * 4), 1.25f);
    EXPECT_EQ(GetAt<double>(img, T::CalDatesAt + 8), 46000.25);
    EXPECT_EQ(img[T::CouplingAt], 0xF1); // other bits kept
    EXPECT_EQ(GetAt<float>(img, T::CornersAt + 48 + (1 * 2 + 1) * 4), 4.5f);
    EXPECT_EQ(GetAt<float>(img, T::CornersAt + 24 + 2 * 4), 123.0f);
    EXPECT_EQ(img[8], 2);

    auto again = Reopen();
    std::int16_t off = 0;
    again->GetChOffset(1, 3, off);
    EXPECT_EQ(off, -321);
    float f = 0;
    again->GetChMultiplier(0, 1, f);
    EXPECT_FLOAT_EQ(f, 1.25f * 0.30517578125f);
    again->GetChf_HP(1, 1, f);
    EXPECT_EQ(f, 4.5f);
    again->GetChf_LP(0, 2, f);
    EXPECT_EQ(f, 123.0f);
    bool dc = false;
    again->GetChDCCoupling(0, dc);
    EXPECT_TRUE(dc);
    EXPECT_EQ(again->GetSN(), 99u);
    EXPECT_EQ(again->GetYear(), 26);
    EXPECT_EQ(again->GetCompany(), 2);
    EXPECT_EQ(again->GetADCType(), 0);
    EXPECT_EQ(again->GetMemLayoutVersion(), 7);
}

TEST_F(R5Test, ChannelDataArgumentsAndVersion1Corners) {
    Image v1 = GoodImage(1);
    model->SetEEProm(v1);
    ASSERT_EQ(dev->OpenDevice(path), 0);
    std::int16_t off = 0;
    EXPECT_EQ(dev->SetChOffset(0, 4, 1), -100);
    EXPECT_EQ(dev->GetChOffset(0, 4, off), -100);
    EXPECT_EQ(dev->SetChOffset(2, 0, 1), -100);
    EXPECT_EQ(dev->SetChMultiplier(0, 4, 1.0f), -100);
    EXPECT_EQ(dev->SetChf_HP(0, 3, 1.0f), -100);
    EXPECT_EQ(dev->SetChf_LP(2, 0, 1.0f), -100);
    EXPECT_EQ(dev->SetChCalDate(2, 1.0), -100);
    EXPECT_EQ(dev->SetADCType(4), -100);
    EXPECT_EQ(model->EEProm(), v1);

    // Version 1 images have no corner block: only the memory copy changes.
    EXPECT_EQ(dev->SetChf_HP(0, 0, 7.0f), 0);
    EXPECT_EQ(dev->SetChf_LP(0, 0, 8.0f), 0);
    EXPECT_EQ(model->EEProm(), v1);
    float f = 0;
    dev->GetChf_HP(0, 0, f);
    EXPECT_EQ(f, 7.0f);
}

TEST_F(R5Test, EraseNeedsTheConfirmation) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    EXPECT_EQ(dev->EraseEEProm(0x12345678), -100);
    EXPECT_EQ(model->EEProm(), GoodImage());
    EXPECT_EQ(dev->EraseEEProm(ZDR5Base::EraseConfirmation), 0);
    Image img = model->EEProm();
    EXPECT_TRUE(HalvesIntact(img));
    EXPECT_TRUE(std::all_of(img.begin(), img.begin() + 252, [](auto b) { return b == 0; }));
}

TEST_F(R5Test, EEPromAccessLimits) {
    std::uint8_t buf[300] = {};
    EXPECT_EQ(dev->ReadEEPromBlock(0, buf, 16), -103); // driver closed
    EXPECT_EQ(dev->WriteEEPromBlock(0, buf, 16), -102);
    EXPECT_EQ(dev->WriteEEPromFast(0, buf, 16), -102);
    EXPECT_EQ(dev->InitEEPromMirror(), -103);
    ASSERT_EQ(dev->OpenDevice(path), 0);
    EXPECT_EQ(dev->ReadEEPromBlock(0, buf, 257), -100);
    EXPECT_EQ(dev->ReadEEPromBlock(500, buf, 13), -100);
    EXPECT_EQ(dev->ReadEEPromBlock(0, buf, 0), 0);
    EXPECT_EQ(dev->WriteEEPromFast(8, buf, 16), -100); // not on a page
    EXPECT_EQ(dev->WriteEEPromFast(0, buf, 20), -100); // not whole pages
    EXPECT_EQ(dev->WriteEEPromFast(512, buf, 16), -100);
    EXPECT_EQ(dev->WriteEEPromFast(0, buf, 0), 0);

    // 50 bytes from 10: 6 up to the page boundary, two pages, 12 more.
    std::uint8_t data[50];
    for (int i = 0; i < 50; ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    model->ClearCalls();
    int pages = model->PageWrites();
    EXPECT_EQ(dev->WriteEEProm(10, data, 50, true), 0);
    EXPECT_EQ(model->PageWrites() - pages, 2);
    EXPECT_EQ(model->Count(162), 2);
    Image img = model->EEProm();
    EXPECT_TRUE(std::equal(data, data + 50, img.begin() + 10));

    // Acknowledge polling gives up after 16 tries.
    model->SetBusyPolls(16);
    EXPECT_EQ(dev->WriteEEPromFast(16, data, 16), -102);
    model->SetBusyPolls(15);
    EXPECT_EQ(dev->WriteEEPromFast(16, data, 16), 0);
}

// -------------------------------------------------------------- requests ----

TEST_F(R5Test, DeviceRequests) {
    EXPECT_EQ(dev->SetLED(true), -103); // reads first
    EXPECT_EQ(dev->StopADC(), -102);
    std::uint8_t mode = 0;
    EXPECT_EQ(dev->GetTestMode(mode), -103);
    ASSERT_EQ(dev->OpenDevice(path), 0);

    EXPECT_EQ(dev->SetSampleRate(1000.0), 0);
    EXPECT_EQ(model->SampleRateCode(), -2000);
    double rate = 0;
    EXPECT_EQ(dev->GetSampleRate(rate), 0);
    EXPECT_EQ(rate, 1000.0);
    EXPECT_EQ(dev->SetSampleRate(0.0), -100);

    EXPECT_EQ(dev->StartADCSynchronized(2048), -100);
    EXPECT_EQ(dev->StartADCSynchronized(2047), 0);
    EXPECT_EQ(model->SyncFrame(), 2047);
    EXPECT_EQ(dev->SetADC(2), -100);

    EXPECT_EQ(dev->SetPortBit(0, 8, true), -100);
    EXPECT_EQ(dev->SetLED(true), 0);
    EXPECT_EQ(model->RAM(150), 0x10);
    std::uint8_t bit = 0;
    EXPECT_EQ(dev->GetRAMBit(150, 4, bit), 0);
    EXPECT_EQ(bit, 1);
    EXPECT_EQ(dev->SetLED(false), 0);
    EXPECT_EQ(model->RAM(150), 0);

    // Ports sit at their number plus the offset found at open (0 here).
    model->AddI2CDevice(3, 0x81);
    EXPECT_EQ(dev->SetPortBit(3, 1, true), 1); // the acknowledge status
    EXPECT_EQ(model->I2CByte(3), 0x83);
    EXPECT_EQ(dev->GetPortBit(3, 7, bit), 0);
    EXPECT_EQ(bit, 1);
    EXPECT_EQ(dev->WriteI2C(77, nullptr, 0), 0); // nobody there

    model->SetTestMode(5);
    EXPECT_EQ(dev->GetTestMode(mode), 0);
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(dev->GetEETypeAddr(), 0);
}

// ----------------------------------------------------------- acquisition ----

TEST_F(R5Test, StartChecksAndStreamSetup) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    ASSERT_EQ(dev->SetBufferSize(1.0), 0);
    model->SetFrameNumber(1800);
    EXPECT_EQ(dev->StartDAQ(0, 0.05, false), -100);
    EXPECT_EQ(dev->StartDAQ(0, T::MaxRate + 1, false), -100);
    EXPECT_EQ(dev->StartDAQ(2, 1000, false), -100);
    ASSERT_EQ(dev->StartDAQ(0, 1000.5, false), 0);
    EXPECT_TRUE(dev->IsDeviceActive());
    // 2 channels x 2 bytes x 1000.5 Hz x 10 s = 40020, up to a multiple of 640.
    EXPECT_EQ(model->StreamRingSize(), 40320u);
    EXPECT_EQ(model->SampleRateCode(), static_cast<std::int16_t>(-1999));
    EXPECT_EQ(dev->GetStartFrame(), 2300u);
    EXPECT_EQ(model->ADCState(), 2);
    EXPECT_EQ(model->SyncFrame(), 2300 % 2048);
    EXPECT_EQ(dev->Record(0).ring.Size(), 1000u);

    EXPECT_EQ(dev->StartDAQ(1, 2000, false), -104);
    EXPECT_FALSE(dev->Record(1).active);
    ASSERT_EQ(dev->StartDAQ(1, 1000.5, false), 0);
    EXPECT_TRUE(dev->Record(1).active);
    EXPECT_EQ(model->StreamStarts(), 1);
}

TEST_F(R5Test, FailedStartLeavesTheChannelStopped) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    ASSERT_EQ(dev->SetBufferSize(1.0), 0);
    model->FailVendorRequest(210, 3);
    EXPECT_EQ(dev->StartDAQ(0, 1000, false), -106);
    EXPECT_FALSE(dev->Record(0).active);
    EXPECT_FALSE(dev->IsDeviceActive());
    unsigned int n = 4;
    short v[4];
    EXPECT_EQ(dev->GetData(0, v, n), -110);
}

TEST_F(R5Test, FramesAreDeinterleavedBitReversedAndZeroCorrected) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    Start({0, 1});
    const std::uint16_t raw[][2] = {{0x1235, 0x8001}, {0x7FFF, 0x8000}, {0xFFFF, 0x0002}};
    model->SetSamples([&](int ch, std::int64_t i) { return raw[i % 3][ch]; });
    model->Produce(3);
    ASSERT_EQ(dev->AcquireData(), 0);
    EXPECT_EQ(model->StreamBytes(), 0u);

    // Offsets of gain 2 (the gain loaded from the image): +6 and -12.
    auto a = Read(0, 10);
    auto b = Read(1, 10);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i], Corrected(raw[i][0], 6)) << i;
        EXPECT_EQ(b[i], Corrected(raw[i][1], -12)) << i;
    }
    EXPECT_EQ(a[1], 32767); // saturated, bit 0 kept
    EXPECT_EQ(b[1], -32768);

    // The float form: the pattern without sign, bit 0 cleared.
    model->SetSamples([](int, std::int64_t) { return std::uint16_t{0xFFFF}; });
    dev->SetChOffset(0, 2, 0);
    model->Produce(1);
    ASSERT_EQ(dev->AcquireData(), 0);
    float f[4] = {};
    unsigned int n = 4;
    FrameDataPropertiesT props;
    EXPECT_EQ(dev->GetData(0, f, n, props), 0);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(f[0], 65534.0f);

    n = 4;
    EXPECT_EQ(dev->GetData(0, static_cast<short*>(nullptr), n), -112);
    EXPECT_EQ(n, 0u);
    n = 0;
    short s[1];
    EXPECT_EQ(dev->GetData(1, s, n), 0);
}

TEST_F(R5Test, AcquisitionWrapsTheRingAndReportsLostSamplesOnce) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    Start({0}, 1000.0, 0.01); // 10 samples per ring
    // Reading limits each pass to the free room; a wrap crosses the end.
    model->Produce(7);
    ASSERT_EQ(dev->AcquireData(), 0);
    EXPECT_EQ(Read(0, 5).size(), 5u);
    model->Produce(20);
    ASSERT_EQ(dev->AcquireData(), 0);
    EXPECT_EQ(model->StreamBytes(), 12u * 4);
    auto v = Read(0, 20);
    ASSERT_EQ(v.size(), 10u);
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i], Corrected(R5DeviceModelT::Ramp(0, 5 + static_cast<std::int64_t>(i)), 6));

    // A full ring: samples are waiting but there is no room.
    ASSERT_EQ(dev->AcquireData(), 0);
    EXPECT_EQ(dev->AcquireData(), -201);
    EXPECT_TRUE(dev->Record(0).overrun);
    EXPECT_EQ(Read(0, 4, -201).size(), 4u);
    EXPECT_EQ(Read(0, 4, 0).size(), 4u);
}

TEST_F(R5Test, AcquisitionFailuresAndRestart) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    EXPECT_EQ(dev->AcquireData(), 0); // not running
    Start({0});

    model->FailVendorRequest(213, 3);
    EXPECT_EQ(dev->AcquireData(), -200);
    ASSERT_EQ(dev->OpenDevice(path), 0); // the failure closed the driver
    EXPECT_EQ(dev->AcquireData(), 0);

    // Before the start frame, a stream that cannot be counted starts over.
    model->SetFrameNumber(100);
    model->FailAttempts(IOCTL_ZDUSB_STREAM_DATA_COUNT, 3);
    model->ClearCalls();
    int starts = model->StreamStarts();
    EXPECT_EQ(dev->AcquireData(), -106);
    EXPECT_EQ(model->StreamStarts(), starts + 1);
    EXPECT_EQ(model->ADCState(), 2);
    EXPECT_EQ(model->SyncFrame(), dev->GetStartFrame() % 2048);
    // After it, nothing is restarted.
    model->SetFrameNumber(dev->GetStartFrame() + 1);
    model->FailAttempts(IOCTL_ZDUSB_STREAM_DATA_COUNT, 3);
    EXPECT_EQ(dev->AcquireData(), -106);
    EXPECT_EQ(model->StreamStarts(), starts + 1);

    // An overflowing driver ring.
    model->Produce(100000);
    EXPECT_EQ(dev->AcquireData(), -201);
}

TEST_F(R5Test, BusyChannelKeepsItsFramesForTheNextPass) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    Start({0, 1});
    model->Produce(4);

    // Another thread holds channel 1's ring during the pass.
    std::promise<void> held, release;
    std::thread holder([&] {
        WaitForSingleObject(dev->Record(1).ring.mutex, INFINITE);
        held.set_value();
        release.get_future().wait();
        ReleaseMutex(dev->Record(1).ring.mutex);
    });
    held.get_future().wait();
    EXPECT_EQ(dev->AcquireData(), -102);
    release.set_value();
    holder.join();

    EXPECT_EQ(Read(0, 10).size(), 4u);
    EXPECT_TRUE(Read(1, 10).empty());
    model->Produce(2);
    ASSERT_EQ(dev->AcquireData(), 0);
    auto v = Read(1, 10);
    ASSERT_EQ(v.size(), 6u);
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i], Corrected(R5DeviceModelT::Ramp(1, static_cast<std::int64_t>(i)), -12)) << i;
}

TEST_F(R5Test, StopAndSync) {
    ASSERT_EQ(dev->OpenDevice(path), 0);
    Start({0, 1});
    model->Produce(8);
    ASSERT_EQ(dev->AcquireData(), 0);
    EXPECT_EQ(Read(0, 3).size(), 3u);

    EXPECT_EQ(dev->SyncChannel(1, 0), 5);
    EXPECT_EQ(dev->Record(1).ring.readPos, dev->Record(0).ring.readPos);
    EXPECT_EQ(dev->SyncChannel(2, 0), -100);

    model->ClearCalls();
    ASSERT_EQ(dev->StopDAQ(1), 0);
    EXPECT_EQ(dev->SyncChannel(1, 0), -110);
    EXPECT_EQ(dev->Record(1).ring.Size(), 0u);
    EXPECT_TRUE(dev->IsDeviceActive());
    EXPECT_EQ(model->Count(208), 1); // gain back to 0
    EXPECT_TRUE(model->StreamRunning());

    ASSERT_EQ(dev->StopDAQ(0), 0);
    EXPECT_FALSE(dev->IsDeviceActive());
    EXPECT_FALSE(model->StreamRunning());
    EXPECT_EQ(model->ADCState(), 0);
    EXPECT_EQ(Read(0, 4, -110).size(), 0u);
    EXPECT_EQ(dev->StopDAQ(0), 0); // already stopped
    EXPECT_EQ(dev->StopDAQ(2), -100);
}

// ------------------------------------------------------- the DAQ thread ----

TEST(ZDDeviceDAQTest, DeviceOnlyBeforeTheStart) {
    ZDDeviceDAQ idle;
    EXPECT_EQ(idle.SetDevice(nullptr), -100);

    ZDDeviceDAQ t;
    R5TestDeviceT d;
    t.Resume(); // no device: ends at once
    EXPECT_EQ(t.SetDevice(&d), -104);
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
}

// These run on the real clock: the thread waits for its passes.
class R5ThreadTest : public ::testing::Test {
protected:
    R5ThreadTest() {
        static int n = 0;
        path = AnsiString("\\\\?\\usb#vid_1234&pid_5252#r5-thread-" + std::to_string(++n));
        model->SetEEProm(GoodImage());
        ZDUSB::AttachDriverLink(path, model);
    }
    ~R5ThreadTest() override { ZDUSB::AttachDriverLink(path, nullptr); }

    std::shared_ptr<R5DeviceModelT> model = std::make_shared<R5DeviceModelT>();
    AnsiString path;
};

TEST_F(R5ThreadTest, TheThreadMovesTheStreamIntoTheRings) {
    T dev;
    ASSERT_EQ(dev.OpenDevice(path), 0);
    ASSERT_EQ(dev.SetBufferSize(1.0), 0);
    ASSERT_EQ(dev.StartDAQ(0, 1000, true), 0);
    ASSERT_TRUE(dev.HasThread());
    model->Produce(50);
    ASSERT_TRUE(model->WaitFor([](const R5DeviceModelT& m) { return m.StreamBytesLocked() == 0; }));

    std::vector<short> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < 50 && std::chrono::steady_clock::now() < deadline) {
        short v[64];
        unsigned int n = 64;
        if (dev.GetData(0, v, n) == 0)
            got.insert(got.end(), v, v + n);
        if (got.size() < 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got.size(), 50u);
    EXPECT_EQ(got[49], Corrected(R5DeviceModelT::Ramp(0, 49), 6));
    ASSERT_EQ(dev.StopDAQ(0), 0);
    EXPECT_FALSE(dev.HasThread());
}

TEST_F(R5ThreadTest, StartedAndStoppedRepeatedly) {
    T dev;
    ASSERT_EQ(dev.OpenDevice(path), 0);
    ASSERT_EQ(dev.SetBufferSize(0.5), 0);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(dev.StartDAQ(0, 1000, true), 0);
        ASSERT_EQ(dev.StartDAQ(1, 1000, round % 2 == 0), 0);
        model->Produce(10);
        EXPECT_EQ(dev.StopDAQ(round % 2), 0);
        EXPECT_TRUE(dev.HasThread());
        EXPECT_EQ(dev.StopDAQ(1 - round % 2), 0);
        EXPECT_FALSE(dev.HasThread());
        EXPECT_FALSE(model->StreamRunning());
    }
    // Destroyed while its thread runs.
    auto running = std::make_unique<T>();
    ASSERT_EQ(dev.CloseDevice(), 0);
    ASSERT_EQ(running->OpenDevice(path), 0);
    ASSERT_EQ(running->SetBufferSize(0.5), 0);
    ASSERT_EQ(running->StartDAQ(0, 1000, true), 0);
    running.reset();
}

} // namespace
