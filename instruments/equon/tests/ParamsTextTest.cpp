// The text forms of values in key=value lines, written under German and
// English number settings and read back through the configuration reader.
#include "ParamText.h"

#include "Inihelper.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

namespace params_text_test {

// A reader over one line "Key=text"; its number format is the one set when
// it is built.
struct OneLine {
    // The key is fixed, so callers read "Key" and choose the value type through the default they
    // pass to Read.
    explicit OneLine(const UnicodeString& text) {
        lines.Add("Key=" + text);
        config = std::make_unique<ConfigIOT>(&lines);
    }
    // Declared before config, which is built from its address: members are destroyed in reverse
    // order, so the list outlives the reader.
    TStringList lines;
    std::unique_ptr<ConfigIOT> config;
};

// The other separator than the one the text was written with.
TFormatSettings Other(bool german) {
    return german ? TFormatSettings::English() : TFormatSettings::German();
}

} // namespace params_text_test

// Each test runs twice, with parameter true for German and false for English settings. A test may
// switch the settings on its way, because TearDown puts back those saved before it.
class ParamsText : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        saved_ = UserFormatSettings();
        SetUserFormatSettings(GetParam() ? TFormatSettings::German() : TFormatSettings::English());
    }
    void TearDown() override { SetUserFormatSettings(saved_); }

    // The decimal separator the texts must carry.
    std::string Sep() const { return GetParam() ? "," : "."; }

private:
    TFormatSettings saved_;
};

// Fields are separated by spaces and the two parts of a complex number by a semicolon, which
// leaves the comma free as the German decimal separator: 1,5;-2,25 is one value.
TEST_P(ParamsText, RecordsHaveTheFileLayoutAndReadBack) {
    const std::string d = Sep();

    MeanSigmaValueT<std::complex<double>> ms;
    ms.Mean = {1.5, -2.25};
    ms.Spread1 = 3.0;
    ms.Spread2 = -0.125;
    ms.Spread3 = 1e-20;
    // Above 2147483647, so a count passed through a signed 32-bit integer would come out wrong.
    ms.Count = 4000000000u;
    const UnicodeString msText = MeanSigmaToString(ms);
    EXPECT_EQ("1" + d + "5;-2" + d + "25 3 -0" + d + "125 1E-20 4000000000", msText.ToUtf8());

    MaxValueT<std::complex<double>> mx;
    mx.First = {-0.5, 7.0};
    mx.Second = {123456.789, 0.0};
    mx.Count = 12;
    const UnicodeString mxText = MaxValueToString(mx);
    EXPECT_EQ("-0" + d + "5;7 123456" + d + "789;0 12", mxText.ToUtf8());

    MinMaxMeanValueT<double> mm;
    mm.Min = -1.75;
    // Large enough for the exponent form, which is written without a plus sign: 2.5E15.
    mm.Max = 2.5e15;
    mm.Mean.Mean = 0.1;
    mm.Mean.Count = 3;
    const UnicodeString mmText = MinMaxMeanToString(mm);
    EXPECT_EQ("-1" + d + "75 2" + d + "5E15 0" + d + "1 3", mmText.ToUtf8());

    MeanValueT<double> mean;
    mean.Mean = 299792.458;
    mean.Count = 7;
    const UnicodeString meanText = ValueToString(mean);
    EXPECT_EQ("299792" + d + "458 7", meanText.ToUtf8());

    // Read back with the writer's settings and with the other ones.
    for (const bool sameSettings : {true, false}) {
        // Must come before the OneLine objects below, since a reader takes its number format when
        // it is built. The second pass thus reads, for example, 1,5 with a reader that starts out
        // expecting a point.
        if (!sameSettings)
            SetUserFormatSettings(params_text_test::Other(GetParam()));
        // The temporary OneLine lives until the end of the full statement, so its reader is still
        // valid during Read.
        const auto ms2 = params_text_test::OneLine(msText).config->Read(
            "Key", MeanSigmaValueT<std::complex<double>>{});
        EXPECT_EQ(ms.Mean, ms2.Mean);
        EXPECT_EQ(ms.Spread1, ms2.Spread1);
        EXPECT_EQ(ms.Spread2, ms2.Spread2);
        EXPECT_EQ(ms.Spread3, ms2.Spread3);
        EXPECT_EQ(ms.Count, ms2.Count);

        const auto mx2 = params_text_test::OneLine(mxText).config->Read(
            "Key", MaxValueT<std::complex<double>>{});
        EXPECT_EQ(mx.First, mx2.First);
        EXPECT_EQ(mx.Second, mx2.Second);
        EXPECT_EQ(mx.Count, mx2.Count);

        const auto mm2 =
            params_text_test::OneLine(mmText).config->Read("Key", MinMaxMeanValueT<double>{});
        EXPECT_EQ(mm.Min, mm2.Min);
        EXPECT_EQ(mm.Max, mm2.Max);
        EXPECT_EQ(mm.Mean.Mean, mm2.Mean.Mean);
        EXPECT_EQ(mm.Mean.Count, mm2.Mean.Count);

        const auto mean2 =
            params_text_test::OneLine(meanText).config->Read("Key", MeanValueT<double>{});
        EXPECT_EQ(mean.Mean, mean2.Mean);
        EXPECT_EQ(mean.Count, mean2.Count);
    }
}

TEST_P(ParamsText, ScalarsAndPairs) {
    const std::string d = Sep();
    // Written as a subtraction because 2147483648 does not fit an int; negating that literal would
    // give a wider type and test another conversion.
    EXPECT_EQ("-2147483648", ValueToString(-2147483647 - 1).ToUtf8());
    EXPECT_EQ("-17", ValueToString(-17L).ToUtf8());
    // Must come out as a number, not as the character with code 255.
    EXPECT_EQ("255", ValueToString(static_cast<unsigned char>(255)).ToUtf8());
    EXPECT_EQ("1", ValueToString(true).ToUtf8());
    EXPECT_EQ("0", ValueToString(false).ToUtf8());
    EXPECT_EQ("0", ValueToString(0.0).ToUtf8());
    EXPECT_EQ("-12" + d + "5", ValueToString(-12.5).ToUtf8());
    // Fifteen significant digits are written, so a value such as 1/3 is cut and does not read back
    // exactly.
    EXPECT_EQ("0" + d + "333333333333333", ValueToString(1.0 / 3.0).ToUtf8());
    EXPECT_EQ("3" + d + "5;-0" + d + "001", PairToString(3.5, -0.001).ToUtf8());
    EXPECT_EQ(PairToString(3.5, -0.001), PairToString(std::complex<double>(3.5, -0.001)));

    // Every double of at most 15 significant digits reads back exactly,
    // whichever separator the reader starts with.
    const double values[] = {6.283185307179586 / 2, 1e-300, -9.87654321012345e200, 1e15, 1e-5,
                             123456789012345.0};
    for (const double v : values) {
        const UnicodeString text = ValueToString(v);
        // The expected value goes through the same fifteen-digit text, so the first entry is
        // compared with 3.14159265358979 and not with its full double.
        const double expected = std::stod(FloatToStr(v, TFormatSettings::English()).ToUtf8());
        SetUserFormatSettings(params_text_test::Other(GetParam()));
        EXPECT_EQ(expected, params_text_test::OneLine(text).config->Read("Key", 0.0))
            << text.ToUtf8();
        // The negated second part checks that the sign and the decimal separator are also read
        // after the semicolon.
        const auto pair = params_text_test::OneLine(PairToString(v, -v))
                              .config->Read("Key", std::complex<double>{});
        EXPECT_EQ(std::complex<double>(expected, -expected), pair);
        // Back to the settings under test, or the next value would be written with the other
        // separator.
        SetUserFormatSettings(GetParam() ? TFormatSettings::German() : TFormatSettings::English());
    }
}

// The lambda makes the setting part of the test name, so a failure report says German or English
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Settings, ParamsText, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "German" : "English"; });
