/*
 * Table-driven tests for turning device and input names into codes and for splitting and comparing
 * descriptions. Each test loops over a local array of cases and streams the text into its
 * expectations, so a failure names its row. The name lookups give a code, the splitters return 0,
 * and both report failure as -100. The splitters also fill output arguments step by step, so the
 * failing rows pin how far the parsing got before it stopped.
 */
#include "Devicenames.h"

#include <gtest/gtest.h>

namespace {

// Several names share one row: "ZDQ7", "U712" and "MRBQ7D" give 1. The comparison is exact, so
// lower case, a trailing blank or a mere beginning such as "ZDQ" gives -100.
TEST(DevicenamesTest, EveryNameOfATypeGivesItsRow) {
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"ZDR5", 0}, {"MRBR5D", 0}, {"ZDQ7", 1},    {"ZDQ7D", 1},  {"U712", 1},  {"U712D", 1},
        {"Q7", 1},   {"MRBQ7", 1},  {"MRBQ7D", 1},  {"U722", 2},   {"SRX", 3},   {"MRKX", 3},
        {"YV", 3},   {"P3", 4},     {"ZDP3D", 4},   {"U724", 5},   {"MRBW8", 5}, {"zdq7", -100},
        {"", -100},  {"Q7 ", -100}, {"In24", -100}, {"ZDQ", -100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDevType(c.name), c.expected) << '"' << c.name << '"';
    }
}

// "In10" must fail although it begins with "In1": the whole name is compared, not a prefix.
TEST(DevicenamesTest, InputTypeNames) {
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"Ch", itIn24}, {"K", itIn24},  {"In24", itIn24}, {"Sys", itIn1}, {"Trig", itIn1},
        {"In1", itIn1}, {"In10", -100}, {"k", -100},      {"", -100},     {"Ch ", -100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetInputType(c.name), c.expected) << '"' << c.name << '"';
    }
}

// The type name is stored even when it is refused, the serial only after the type was accepted:
// "Foo #5" leaves the serial empty, while "ZDQ7 #0" stores "0" and then fails on its value.
// Without the blank before "#" neither part is filled.
TEST(DevicenamesTest, SplitDeviceDescription) {
    const struct {
        const char* text;
        int result;
        const char* typeName;
        const char* serial;
    } cases[] = {
        {"ZDQ7 #1234", 0, "ZDQ7", "1234"},
        {"SRX #1", 0, "SRX", "1"},
        {"MRBK6D #05", 0, "MRBK6D", "05"}, // the serial is kept as written
        {"ZDP3 #5", -100, "ZDP3", ""},     // in the table, yet not a device description
        {"ZDW8 #5", -100, "ZDW8", ""},
        {"Foo #5", -100, "Foo", ""},
        {"ZDQ7 #0", -100, "ZDQ7", "0"},
        {"ZDQ7 #-5", -100, "ZDQ7", "-5"},
        {"ZDQ7 #12x", -100, "ZDQ7", "12x"},
        {"ZDQ7 #$10", -100, "ZDQ7", "$10"},
        {"ZDQ7 #", -100, "ZDQ7", ""},
        {"ZDQ7#5", -100, "", ""},
        {"", -100, "", ""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a value left from the previous row cannot satisfy this
        // one.
        UnicodeString typeName, serial;
        EXPECT_EQ(SplitDeviceDescription(c.text, typeName, serial), c.result) << c.text;
        EXPECT_EQ(typeName, UnicodeString(c.typeName)) << c.text;
        EXPECT_EQ(serial, UnicodeString(c.serial)) << c.text;
    }
}

// In these rows the last character before the first blank is the channel and the rest the input
// name. The channel is stored once the name is accepted, so "K9" yields "9" and fails on the range
// 1 to 8, but "In241" stops at "In24" with no channel. The device part comes last and follows the
// rules of SplitDeviceDescription.
TEST(DevicenamesTest, SplitChannelDescription) {
    const struct {
        const char* text;
        int result;
        const char* inputType;
        const char* channel;
        const char* typeName;
        const char* serial;
    } cases[] = {
        {"K1 - ZDQ7 #5", 0, "K", "1", "ZDQ7", "5"},
        {"Ch2 - Q7 #17", 0, "Ch", "2", "Q7", "17"},
        {"Sys1 - U712 #7", 0, "Sys", "1", "U712", "7"},
        {"K1 ZDQ7 #5", 0, "K", "1", "ZDQ7", "5"}, // a single blank also separates
        {"K3 - ZDQ7 #5", 0, "K", "3", "ZDQ7", "5"},
        {"K8 - ZDQ7 #5", 0, "K", "8", "ZDQ7", "5"},
        {"K9 - ZDQ7 #5", -100, "K", "9", "", ""},
        {"K0 - ZDQ7 #5", -100, "K", "0", "", ""},
        {"In241 - ZDQ7 #5", -100, "In24", "", "", ""},
        {"KX - ZDQ7 #5", -100, "K", "X", "", ""},
        {"1 - ZDQ7 #5", -100, "", "", "", ""},
        {" - ZDQ7 #5", -100, "", "", "", ""},
        {"K1 - ZDP3 #5", -100, "K", "1", "ZDP3", ""},
        {"K1 - ZDQ7 #0", -100, "K", "1", "ZDQ7", "0"},
        {"K1-ZDQ7 #5", -100, "K1-ZDQ", "", "", ""},
        {"K1", -100, "", "", "", ""},
        {"", -100, "", "", "", ""},
    };
    for (const auto& c : cases) {
        UnicodeString typeName, serial, inputType, channel;
        EXPECT_EQ(SplitChannelDescription(c.text, typeName, serial, inputType, channel), c.result)
            << c.text;
        EXPECT_EQ(inputType, UnicodeString(c.inputType)) << c.text;
        EXPECT_EQ(channel, UnicodeString(c.channel)) << c.text;
        EXPECT_EQ(typeName, UnicodeString(c.typeName)) << c.text;
        EXPECT_EQ(serial, UnicodeString(c.serial)) << c.text;
    }
}

// Four fields joined by "-", with channels counted from 0 to 7 here, not from 1 to 8. Fields are
// stored from left to right until one fails: "Q7-7-In10-0" stores -100 as input type and never
// reaches the channel. A number that cannot be read is stored as -1, and a wrong count of fields
// stores nothing.
TEST(DevicenamesTest, SplitTemplateChannelDescription) {
    const struct {
        const char* text;
        int result;
        int devType;
        int number;
        // "In24" and "K" give 0, "In1" and "Trig" give 2, the same grouping as in InputTypeNames.
        int inputType;
        int channel;
    } cases[] = {
        {"Q7-1234-In24-0", 0, 1, 1234, 0, 0},
        {"Q7-7-In1-7", 0, 1, 7, 2, 7},
        {"P3-0-Trig-3", 0, 4, 0, 2, 3}, // all six device types are accepted here
        {"MRBW8-2-K-1", 0, 5, 2, 0, 1},
        {"Q7-7-In10-0", -100, 1, 7, -100, 99},
        {"Q7-7-In24-8", -100, 1, 7, 0, 8},
        {"Q7-7-In24-x", -100, 1, 7, 0, -1},
        {"Q7-x-In24-0", -100, 1, -1, 99, 99},
        {"Q7-7-In24", -100, 99, 99, 99, 99},
        {"Q7-12 34-In24-0", -100, 99, 99, 99, 99}, // the blank makes a fifth field
        {"Q7--1-In24-0", -100, 99, 99, 99, 99},
        {"Foo-1-In24-0", -100, -100, 99, 99, 99},
        {"", -100, 99, 99, 99, 99},
    };
    for (const auto& c : cases) {
        // 99 marks an argument the parser did not touch. Zero would not do, as it is a valid
        // number, input type and channel.
        DevTypeT devType = static_cast<DevTypeT>(99);
        InputTypeT inputType = static_cast<InputTypeT>(99);
        int number = 99;
        int channel = 99;
        EXPECT_EQ(SplitTemplateChannelDescription(c.text, devType, number, inputType, channel),
                  c.result)
            << c.text;
        EXPECT_EQ(devType, c.devType) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(inputType, c.inputType) << c.text;
        EXPECT_EQ(channel, c.channel) << c.text;
    }
}

// Types are compared by table row and serials as text: "ZDQ7" and "Q7" match, "5" and "05" do not.
// "ZDP3" shares a row with "P3" but is no valid description, so that pair differs, while identical
// texts match even when unreadable.
TEST(DevicenamesTest, DeviceEquality) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"ZDQ7 #5", "MRBQ7 #5", true}, {"ZDQ7 #5", "Q7 #5", true},
        {"SRX #3", "YV #3", true},     {"ZDQ7 #5", "ZDQ7 #05", false},
        {"ZDQ7 #5", "ZDQ7 #6", false}, {"ZDQ7 #5", "ZDK6 #5", false},
        {"P3 #5", "ZDP3 #5", false},   {"junk", "junk", true},
        {"junk", "ZDQ7 #5", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDeviceDescriptionEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // Swapping the arguments must not change the answer, unlike for channels below.
        EXPECT_EQ(IsDeviceDescriptionEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

// This comparison has a direction: "Sys1" against "K1" is true, "K1" against "Sys1" false. The
// pairs are therefore tested only in the order written.
TEST(DevicenamesTest, ChannelEquality) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"K1 - ZDQ7 #5", "Ch1 - Q7 #5", true},       {"K1 ZDQ7 #5", "K1 - ZDQ7 #5", true},
        {"Sys1 - ZDQ7 #5", "K1 - ZDQ7 #5", true}, // "Sys" on the left matches any input
        {"Sys1 - ZDQ7 #5", "Sys1 - MRBQ7 #5", true}, {"K1 - ZDQ7 #5", "Sys1 - ZDQ7 #5", false},
        {"Ch1 - ZDQ7 #5", "Sys1 - ZDQ7 #5", false},  {"K1 - ZDQ7 #5", "K2 - ZDQ7 #5", false},
        {"K1 - ZDQ7 #5", "K1 - ZDQ7 #6", false},     {"K1 - ZDQ7 #5", "K1 - ZDK6 #5", false},
        {"K1 - ZDP3 #5", "K1 - ZDP3 #5", true}, // identical texts need no parsing
        {"K1 - ZDP3 #5", "K1 - P3 #5", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsChannelDescriptionEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // Taken apart once, for one key against many channels: the same answer.
        EXPECT_EQ(IsChannelDescriptionEqual(ChannelDescriptionT(c.a), ChannelDescriptionT(c.b)),
                  c.equal)
            << c.a << " / " << c.b;
    }
}

} // namespace
