/*
 * Takes device and channel texts apart and decides whether two of them mean the same device or
 * channel. Type names go through one fixed table in which the row number is the device type, so
 * different names from one row compare equal. The channel split cuts off the input part and hands
 * the rest to the device split, while the template form has its own parser. ChannelDescriptionT
 * keeps the result of one split, and the text comparison of channels is built on it.
 */
#include "Devicenames.h"

#include "Classes.h"
#include "SysUtils.h"

#include <array>

namespace {

constexpr int kNone = -100;
constexpr int kDevTypes = 6;
constexpr int kNamesPerType = 7;

using DevTypeTableT = std::array<std::array<UnicodeString, kNamesPerType>, kDevTypes>;

// Row = device type. Filled once, on first use, and only read afterwards.
const DevTypeTableT& DevTypeTable() {
    // The row order must follow DevTypeT, as GetDevType returns the row index itself. The SRX row
    // repeats a name to fill its seven places; the search stops at the first match, so the repeats
    // change nothing.
    static const DevTypeTableT table = {{
        {"ZDR5", "ZDR5D", "U702", "U702D", "R5", "MRBR5", "MRBR5D"},
        {"ZDQ7", "ZDQ7D", "U712", "U712D", "Q7", "MRBQ7", "MRBQ7D"},
        {"ZDK6", "ZDK6D", "U722", "U722D", "K6", "MRBK6", "MRBK6D"},
        {"SRX", "MRKX", "YV", "SRX", "SRX", "SRX", "SRX"},
        {"ZDP3", "ZDP3D", "U723", "U723D", "P3", "MRBP3", "MRBP3D"},
        {"ZDW8", "ZDW8D", "U724", "U724D", "W8", "MRBW8", "MRBW8D"},
    }};
    return table;
}

// Decimal integer as a whole (leading blanks and a sign allowed); the
// hexadecimal forms of the integer conversion are not serials or channels.
bool ToDecimalInt(const UnicodeString& text, int& value) {
    // UnicodeString counts from 1. This loop only filters characters: "$1F" and "0x1F" fail here,
    // while "1-2" passes and is left to the conversion.
    for (int i = 1; i <= text.Length(); ++i) {
        const char16_t c = text[i];
        if (!(c <= u' ' || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    return TryStrToInt(text, value);
}

bool IsAnalogInputName(const UnicodeString& name) {
    return name == "K" || name == "Ch";
}

} // namespace

int GetDevType(UnicodeString name) {
    if (name.IsEmpty()) {
        return kNone;
    }
    const DevTypeTableT& table = DevTypeTable();
    for (int row = 0; row < kDevTypes; ++row) {
        for (const UnicodeString& entry : table[row]) {
            if (entry == name) {
                return row;
            }
        }
    }
    return kNone;
}

int GetInputType(UnicodeString name) {
    if (name == "Ch" || name == "K" || name == "In24") {
        return itIn24;
    }
    if (name == "Sys" || name == "Trig" || name == "In1") {
        return itIn1;
    }
    return kNone;
}

// In "ZDQ7 #1234" the separator is at 5, so the type name is the first 4 characters and the serial
// starts at 7. The serial is handed back as text; the number serves only to check that it is at
// least 1.
int SplitDeviceDescription(UnicodeString text, UnicodeString& typeName, UnicodeString& serial) {
    const int p = text.Pos(" #");
    if (p == 0) {
        return kNone;
    }
    typeName = text.SubString(1, p - 1);
    // Devices of types 4 and 5 are not named by device descriptions.
    const int devType = GetDevType(typeName);
    if (devType < dtR5 || devType > dtSRX) {
        return kNone;
    }
    serial = text.SubString(p + 2, text.Length());
    int number = 0;
    if (!ToDecimalInt(serial, number) || number < 1) {
        return kNone;
    }
    return 0;
}

int SplitChannelDescription(UnicodeString text, UnicodeString& typeName, UnicodeString& serial,
                            UnicodeString& inputType, UnicodeString& channel) {
    int p = text.Pos(" - ");
    int separatorLength = 3;
    // Without " - " the first blank separates: in "K1 ZDQ7 #1234" it is at 3 and the device text
    // starts at 4.
    if (p == 0) {
        p = text.Pos(" ");
        separatorLength = 1;
    }
    if (p < 2) {
        return kNone;
    }
    inputType = text.SubString(1, p - 2);
    if (inputType != "K" && inputType != "Ch" && inputType != "Sys") {
        return kNone;
    }
    // Here p is at least 3, because p = 2 gives an empty input type, which was rejected above. So
    // channel[1] exists.
    channel = text.SubString(p - 1, 1);
    // Eight-channel devices write the digits up to 8.
    const char16_t digit = channel[1];
    if (digit < u'1' || digit > u'8') {
        return kNone;
    }
    return SplitDeviceDescription(text.SubString(p + separatorLength, text.Length()), typeName,
                                  serial);
}

int SplitTemplateChannelDescription(UnicodeString text, DevTypeT& devType, int& number,
                                    InputTypeT& inputType, int& channel) {
    TStringList fields;
    fields.Delimiter = u'-';
    fields.QuoteChar = u'"';
    fields.StrictDelimiter = false;
    fields.SetDelimitedText(text);
    if (fields.Count() != 4) {
        return kNone;
    }
    // The enum's underlying type is int, so it can hold -100 and the test for a negative value
    // works.
    devType = static_cast<DevTypeT>(GetDevType(fields.Strings(0)));
    if (devType < 0) {
        return kNone;
    }
    number = -1;
    if (!ToDecimalInt(fields.Strings(1), number) || number < 0) {
        return kNone;
    }
    inputType = static_cast<InputTypeT>(GetInputType(fields.Strings(2)));
    if (inputType < 0) {
        return kNone;
    }
    channel = -1;
    // Channels count from 0 to 7 here, while channel descriptions write 1 to 8.
    if (!ToDecimalInt(fields.Strings(3), channel) || channel < 0 || channel > 7) {
        return kNone;
    }
    return 0;
}

bool IsDeviceDescriptionEqual(UnicodeString a, UnicodeString b) {
    if (a == b) {
        return true;
    }
    UnicodeString typeA, serialA, typeB, serialB;
    if (SplitDeviceDescription(a, typeA, serialA) != 0 ||
        SplitDeviceDescription(b, typeB, serialB) != 0) {
        return false;
    }
    // Serials compare as written: "5" and "05" are different devices.
    if (serialA != serialB) {
        return false;
    }
    // "ZDQ7 #5" and "MRBQ7 #5" are equal, as both names are in row 1.
    return GetDevType(typeA) == GetDevType(typeB);
}

bool IsChannelDescriptionEqual(UnicodeString a, UnicodeString b) {
    if (a == b) {
        return true;
    }
    const ChannelDescriptionT first(a);
    return first.Split && IsChannelDescriptionEqual(first, ChannelDescriptionT(b));
}

ChannelDescriptionT::ChannelDescriptionT(const UnicodeString& text) : Text(text) {
    UnicodeString typeName;
    Split = SplitChannelDescription(text, typeName, Serial, InputType, Channel) == 0;
    DevType = Split ? GetDevType(typeName) : -100;
}

// With "K1 - Q7 #5" as a, "Ch1 - ZDQ7 #5" matches and "Sys1 - Q7 #5" does not. Equal texts match
// even when they do not follow the form.
bool IsChannelDescriptionEqual(const ChannelDescriptionT& a, const ChannelDescriptionT& b) {
    if (a.Text == b.Text) {
        return true;
    }
    if (!a.Split || !b.Split) {
        return false;
    }
    if (a.Serial != b.Serial || a.Channel != b.Channel) {
        return false;
    }
    if (a.DevType != b.DevType) {
        return false;
    }
    // "K" and "Ch" name the same analog input; a "Sys" on the left side
    // accepts any input type on the right.
    if (IsAnalogInputName(a.InputType) && !IsAnalogInputName(b.InputType)) {
        return false;
    }
    return true;
}
