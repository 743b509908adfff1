// Device and channel descriptions: taking them apart and comparing them.
//   device description:    type name, " #", serial           ("ZDQ7 #1234")
//   channel description:   input type, digit, " - ", device  ("K1 - ZDQ7 #1234")
//   template channel name: type-number-input-channel         ("Q7-1234-In24-0")
// Type names compare through the device type name table, so the names a
// device type goes by (brand, D variant, partner brands, model code) match.
#pragma once

#include "UnicodeString.h"

// Device type; -100 stands for none where an int is returned.
enum DevTypeT : int { dtR5 = 0, dtQ7 = 1, dtK6 = 2, dtSRX = 3, dtP3 = 4, dtW8 = 5 };

// Kind of input; -100 stands for none where an int is returned.
enum InputTypeT : int { itIn24 = 0, itIn10 = 1, itIn1 = 2 };

// Row of the first table entry equal to name (case-sensitive); -100 when none.
int GetDevType(UnicodeString name);
// 0 for "Ch", "K", "In24"; 2 for "Sys", "Trig", "In1"; -100 otherwise.
int GetInputType(UnicodeString name);

// The split functions return 0, or -100 for a text that does not follow its
// form. Output arguments are written as far as the parse got.
int SplitDeviceDescription(UnicodeString text, UnicodeString& typeName, UnicodeString& serial);
int SplitChannelDescription(UnicodeString text, UnicodeString& typeName, UnicodeString& serial,
                            UnicodeString& inputType, UnicodeString& channel);
int SplitTemplateChannelDescription(UnicodeString text, DevTypeT& devType, int& number,
                                    InputTypeT& inputType, int& channel);

bool IsDeviceDescriptionEqual(UnicodeString a, UnicodeString b);
// Not symmetric: "Sys" in a matches any input type in b.
bool IsChannelDescriptionEqual(UnicodeString a, UnicodeString b);

// A channel description taken apart once, for comparing one with many.
struct ChannelDescriptionT {
    explicit ChannelDescriptionT(const UnicodeString& text);
    UnicodeString Text;
    bool Split = false; // whether the text follows the form
    UnicodeString InputType;
    UnicodeString Channel;
    UnicodeString Serial;
    int DevType = -100;
};
// As IsChannelDescriptionEqual(a.Text, b.Text).
bool IsChannelDescriptionEqual(const ChannelDescriptionT& a, const ChannelDescriptionT& b);
