// Instrument type numbers and their names, and the brand data the instrument
// windows show (product pages, web addresses, logo, colour, copyright).
#pragma once

#include "Graphics.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>

// The fixed table of type numbers and names. Every instrument window holds
// its own copy.
class SoftwareNumbers {
public:
    // Longest name kept; longer ones are cut.
    static constexpr int NameLength = 44;

    SoftwareNumbers();
    ~SoftwareNumbers();
    SoftwareNumbers(const SoftwareNumbers&) = delete;
    SoftwareNumbers& operator=(const SoftwareNumbers&) = delete;

    // The name of the first row with the number. An unknown number gives its
    // decimal text, written into the table's one number buffer: the next
    // unknown number overwrites the text a former call returned.
    const char16_t* GetSoftwareName(std::uint16_t number);
    // Uses the low 16 bits.
    const char16_t* GetSoftwareName(std::uint32_t number);
    // The number of the first row whose name equals the text in its first 45
    // characters; 0xFFFF (-1) when none. A null text matches none.
    std::uint16_t GetSoftwareNumber(const char16_t* name) const;
    std::uint16_t GetSoftwareNumber(const UnicodeString& name) const;
    // The number of the row at a position; 0xFFFF (-1) beyond the last row.
    std::uint16_t GetSoftwareNumber(std::uint32_t position) const;
    std::uint16_t GetSoftwareNumber(std::uint16_t position) const;
    int GetSoftwareCount() const;

private:
    std::unique_ptr<std::uint16_t[]> Numbers;
    std::unique_ptr<std::unique_ptr<char16_t[]>[]> Names;
    char16_t NumberText[NameLength + 2] = {};
    int Count = 0;
};

// ---- Brand data ----
// Brand index 0 is the maker's own brand (also for any unknown index), 1 to 3
// partners that sell the system.
namespace CompanyBrand {
constexpr unsigned int Own = 0;
constexpr unsigned int Count = 4;
// The year the copyright notices run to.
constexpr int CopyrightYear = 2022;
// Window width from which brand 2 shows its long web address.
constexpr int LongAddressWidth = 250;
// Added to a logo's width for the image control that shows it.
constexpr int LogoMargin = 17;
} // namespace CompanyBrand

// The product page: German when the language code is empty or "de", else
// English.
UnicodeString CompanyURL(unsigned int brand, const UnicodeString& language);
// The short web address: brand 0 German or international by language as
// above; brand 2 long from LongAddressWidth pixels of window width, else
// short.
UnicodeString CompanyWebAddress(unsigned int brand, const UnicodeString& language, int windowWidth);
// The notice with "first-2022", or "2022" alone when the first year is 2022
// or later.
UnicodeString CompanyCopyright(unsigned int brand, int firstYear);
TColor CompanyColor(unsigned int brand);
// Draws the brand's logo (our own neutral placeholder) into the bitmap: 56 x
// 16 pixels, the height of a footer's text row.
void DrawCompanyLogo(unsigned int brand, TBitmap& bitmap);
