#include "SoftwareNumbers.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct RowT {
    std::uint16_t number;
    const char16_t* name;
};

// Read column by column: the meters and the calibrator, then the other
// instruments, then the modules that are no instruments.
constexpr RowT kRows[] = {
    {500, u"Calibrator"},
    {110, u"Pellam®"},
    {111, u"Pellam® SE"},
    {120, u"Pellam® Pro"},
    {160, u"Pellam® 2631:1997"},
    {161, u"Pellam® 2631:1997 Pro"},
    {162, u"Pellam® 2631:1997 Light"},
    {170, u"Pellam® 3834:2009"},
    {171, u"Pellam® 3834:2009 Pro"},
    {172, u"Pellam® 3834:2015"},
    {173, u"Pellam® 3834:2015 Pro"},
    {140, u"Pellam® 5349:2001"},
    {141, u"Pellam® 5349:2001 Pro"},
    {129, u"Pellam® 4150-2:1999"},
    {130, u"Pellam® 4150-2:1999 Pro"},
    {131, u"Pellam® 4150-3:1999"},
    {132, u"Pellam® 4150-3:1999 Pro"},
    {133, u"Pellam® 4150-3:2016"},
    {134, u"Pellam® 4150-3:2016 Pro"},
    {150, u"Pellam® 6954:1984"},
    {151, u"Pellam® 6954:2001"},
    {152, u"Pellam® 6954:2001 Pro"},
    {153, u"Pellam® 20283:2016"},
    {154, u"Pellam® 20283:2016 Pro"},
    {200, u"Tabrin®"},
    {210, u"Tabrin® Pro"},
    {600, u"Rivlo®"},
    {601, u"Rivlo® SE"},
    {610, u"Rivlo® Pro"},
    {300, u"Oskel®"},
    {301, u"Oskel® SE"},
    {310, u"Oskel® Pro"},
    {320, u"Oskel® Orbit"},
    {321, u"Oskel® Orbit Pro"},
    {400, u"Fennic®"},
    {401, u"Fennic® SE"},
    {410, u"Fennic® Pro"},
    {420, u"Fennic® Speed"},
    {430, u"Fennic® Speed Pro"},
    {440, u"Fennic® 3D"},
    {450, u"Fennic® 3D Pro"},
    {455, u"Fennic® Octave"},
    {456, u"Fennic® Octave Pro"},
    {700, u"Equon®"},
    {710, u"Equon® Pro"},
    {720, u"Equon® Light"},
    {4001, u"Zondar DLL (alt)"},
    {800, u"Brannok® Data Stream Controller"},
    {4002, u"Korvel® Free Replay"},
    {4003, u"Korvel® Ascii Export"},
    {4004, u"Korvel® Binary Export"},
    {4005, u"Brannok® Data Stream Import DLL"},
    {4010, u"E-Mail"},
    {4011, u"FS20"},
    {4012, u"ADAM DO"},
    {4013, u"ADAM AO"},
};

constexpr std::uint16_t kNone = 0xFFFF;
// Characters compared when a name is looked up: the buffer's size.
constexpr int kCompared = SoftwareNumbers::NameLength + 1;

// Equal up to the first difference, the end of both, or n characters.
bool EqualPrefix(const char16_t* a, const char16_t* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

} // namespace

SoftwareNumbers::SoftwareNumbers()
    : Numbers(std::make_unique<std::uint16_t[]>(std::size(kRows))),
      Names(std::make_unique<std::unique_ptr<char16_t[]>[]>(std::size(kRows))),
      Count(static_cast<int>(std::size(kRows))) {
    for (int i = 0; i < Count; ++i) {
        Numbers[i] = kRows[i].number;
        Names[i] = std::make_unique<char16_t[]>(NameLength + 1);
        const char16_t* src = kRows[i].name;
        int n = 0;
        for (; n < NameLength && src[n] != 0; ++n)
            Names[i][n] = src[n];
        Names[i][n] = 0;
    }
}

SoftwareNumbers::~SoftwareNumbers() = default;

const char16_t* SoftwareNumbers::GetSoftwareName(std::uint16_t number) {
    for (int i = 0; i < Count; ++i)
        if (Numbers[i] == number)
            return Names[i].get();
    char digits[8];
    const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(number));
    for (int i = 0; i < n; ++i)
        NumberText[i] = static_cast<char16_t>(digits[i]);
    NumberText[n] = 0;
    return NumberText;
}

const char16_t* SoftwareNumbers::GetSoftwareName(std::uint32_t number) {
    return GetSoftwareName(static_cast<std::uint16_t>(number & 0xFFFFu));
}

std::uint16_t SoftwareNumbers::GetSoftwareNumber(const char16_t* name) const {
    if (name == nullptr)
        return kNone;
    for (int i = 0; i < Count; ++i)
        if (EqualPrefix(Names[i].get(), name, kCompared))
            return Numbers[i];
    return kNone;
}

std::uint16_t SoftwareNumbers::GetSoftwareNumber(const UnicodeString& name) const {
    return GetSoftwareNumber(name.c_str());
}

std::uint16_t SoftwareNumbers::GetSoftwareNumber(std::uint32_t position) const {
    if (position >= static_cast<std::uint32_t>(Count))
        return kNone;
    return Numbers[position];
}

std::uint16_t SoftwareNumbers::GetSoftwareNumber(std::uint16_t position) const {
    return GetSoftwareNumber(static_cast<std::uint32_t>(position));
}

int SoftwareNumbers::GetSoftwareCount() const {
    return Count;
}

// ---------------------------------------------------------------------------
// Brand data: neutral placeholders of our own.

namespace {

struct BrandT {
    const char* company;
    const char* urlGerman;
    const char* urlEnglish;
    // Brand 0: German form; brand 2: long form; others: the only form.
    const char* webAddress;
    // Brand 0: international form; brand 2: short form; others: unused.
    const char* webAddressAlt;
    TColor color;
    // Text of the placeholder logo.
    const char* logoText;
};

const BrandT kBrands[CompanyBrand::Count] = {
    {"Beispiel Messtechnik GmbH", "https://www.example.com/de/produkte/",
     "https://www.example.com/en/products/", "www.example.com/de", "www.example.com", 0x00804000,
     "BEISPIEL"},
    {"Partner Eins Vertrieb", "https://partner-one.example.net/produkte/",
     "https://partner-one.example.net/products/", "partner-one.example.net", "", 0x00306000,
     "PARTNER 1"},
    {"Partner Zwei Systeme", "https://partner-two.example.org/de/",
     "https://partner-two.example.org/en/", "www.partner-two-systems.example.org",
     "partner-two.example.org", 0x00202090, "PARTNER 2"},
    {"Partner Drei Service", "https://partner-three.example.net/produkte/",
     "https://partner-three.example.net/products/", "partner-three.example.net", "", 0x00602060,
     "PARTNER 3"},
};

const BrandT& Brand(unsigned int brand) {
    return kBrands[brand < CompanyBrand::Count ? brand : CompanyBrand::Own];
}

bool IsGerman(const UnicodeString& language) {
    return language.IsEmpty() || language == UnicodeString("de");
}

// Small enough for the windows' brand footers: one text row high, and narrow
// enough that the longest web address and notice still fit beside it in a
// window of 500 pixels.
constexpr int kLogoWidth = 56;
constexpr int kLogoHeight = 16;
constexpr int kLogoFontSize = 6;

} // namespace

UnicodeString CompanyURL(unsigned int brand, const UnicodeString& language) {
    const BrandT& b = Brand(brand);
    return IsGerman(language) ? b.urlGerman : b.urlEnglish;
}

UnicodeString CompanyWebAddress(unsigned int brand, const UnicodeString& language,
                                int windowWidth) {
    const unsigned int index = brand < CompanyBrand::Count ? brand : CompanyBrand::Own;
    const BrandT& b = kBrands[index];
    if (index == 0)
        return IsGerman(language) ? b.webAddress : b.webAddressAlt;
    if (index == 2)
        return windowWidth >= CompanyBrand::LongAddressWidth ? b.webAddress : b.webAddressAlt;
    return b.webAddress;
}

UnicodeString CompanyCopyright(unsigned int brand, int firstYear) {
    UnicodeString years = IntToStr(CompanyBrand::CopyrightYear);
    if (firstYear < CompanyBrand::CopyrightYear)
        years = IntToStr(firstYear) + "-" + years;
    return "© " + years + " " + Brand(brand).company;
}

TColor CompanyColor(unsigned int brand) {
    return Brand(brand).color;
}

void DrawCompanyLogo(unsigned int brand, TBitmap& bitmap) {
    const BrandT& b = Brand(brand);
    bitmap.SetSize(kLogoWidth, kLogoHeight);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = b.color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect{0, 0, kLogoWidth, kLogoHeight});
    canvas.Font.Color = clWhite;
    canvas.Font.Size = kLogoFontSize;
    canvas.Font.Style = TFontStyles{fsBold};
    canvas.Brush.Style = bsClear;
    const UnicodeString text(b.logoText);
    const int x = std::max(0, (kLogoWidth - canvas.TextWidth(text)) / 2);
    const int y = std::max(0, (kLogoHeight - canvas.TextHeight(text)) / 2);
    canvas.TextOut(x, y, text);
}
