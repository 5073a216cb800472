#include "engine/DecimalRounding.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace tarvilo {
namespace {

struct RoundingCase {
    const char* Text;
    int Places;
    const char* Result;      // null when a conversion error is expected
    const char* FailingText; // the text the error names
};

std::ostream& operator<<(std::ostream& os, const RoundingCase& c) {
    return os << "'" << c.Text << "' at " << c.Places;
}

class RoundDecimalTextTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundDecimalTextTest, RoundsOrNamesTheFailingText) {
    const RoundingCase& c = GetParam();
    if (c.Result != nullptr) {
        EXPECT_EQ(RoundDecimalText(c.Text, c.Places), c.Result);
        return;
    }
    try {
        std::string got = RoundDecimalText(c.Text, c.Places);
        ADD_FAILURE() << "expected a conversion error, got '" << got << "'";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message,
                  std::string("'") + c.FailingText + "' is not a valid integer value");
    }
}

// The reference table: halves up on the digits, carry into the integer part,
// the integer part otherwise copied as written.
INSTANTIATE_TEST_SUITE_P(
    ReferenceTable, RoundDecimalTextTest,
    ::testing::Values(
        RoundingCase{"12.3456", 2, "12.35", nullptr}, RoundingCase{"12.344", 2, "12.34", nullptr},
        RoundingCase{"12.345", 2, "12.35", nullptr}, RoundingCase{"1.25", 1, "1.3", nullptr},
        RoundingCase{"2.675", 2, "2.68", nullptr}, RoundingCase{"1.23456789", 3, "1.235", nullptr},
        RoundingCase{"12.3", 3, "12.300", nullptr}, RoundingCase{"1.5", 2, "1.50", nullptr},
        RoundingCase{"100.0", 3, "100.000", nullptr}, RoundingCase{"0.04", 1, "0.0", nullptr},
        RoundingCase{"0.05", 1, "0.1", nullptr}, RoundingCase{"1.005", 2, "1.01", nullptr},
        RoundingCase{"0.0005", 3, "0.001", nullptr}, RoundingCase{"12.95", 1, "13.0", nullptr},
        RoundingCase{"9.9994", 3, "9.999", nullptr}, RoundingCase{"9.9995", 3, "10.000", nullptr},
        RoundingCase{"99.996", 2, "100.00", nullptr}, RoundingCase{"-5.94", 1, "-5.9", nullptr},
        RoundingCase{"-5.25", 1, "-5.3", nullptr}, RoundingCase{"-5.96", 1, "-6.0", nullptr},
        RoundingCase{"-12.995", 2, "-13.00", nullptr}, RoundingCase{"-0.96", 1, "-1.0", nullptr},
        RoundingCase{"-0.04", 1, "-0.0", nullptr}, RoundingCase{"007.94", 1, "007.9", nullptr},
        RoundingCase{"007.96", 1, "8.0", nullptr}, RoundingCase{" 7.94", 1, " 7.9", nullptr},
        RoundingCase{" 7.96", 1, "8.0", nullptr}, RoundingCase{"+4.99", 2, "+4.99", nullptr},
        RoundingCase{"+4.99", 1, "5.0", nullptr}, RoundingCase{".5", 2, ".50", nullptr},
        RoundingCase{"2147483647.96", 1, "2147483648.0", nullptr},
        RoundingCase{"12.3456", 0, "12.3456", nullptr},
        RoundingCase{"12.3456", 4, "12.3456", nullptr}, RoundingCase{"12.", 1, nullptr, ""},
        RoundingCase{".96", 1, nullptr, ""}, RoundingCase{"-.96", 1, nullptr, "-"},
        RoundingCase{"1.2.3", 1, nullptr, "2."},
        RoundingCase{"2147483648.96", 1, "2147483649.0", nullptr},
        RoundingCase{"1.5 ", 2, nullptr, "5 0"}));

// A carry adds one to the whole part exactly, whatever its length; sign and
// spaces are understood.
INSTANTIATE_TEST_SUITE_P(
    Carry, RoundDecimalTextTest,
    ::testing::Values(RoundingCase{"-0.99", 1, "-1.0", nullptr},
                      RoundingCase{"+0.99", 1, "1.0", nullptr},
                      RoundingCase{"-2147483648.99", 1, "-2147483649.0", nullptr},
                      RoundingCase{"  -3.999", 2, "-4.00", nullptr},
                      RoundingCase{"-2147483649.99", 1, "-2147483650.0", nullptr},
                      RoundingCase{"2147483648.9999", 3, "2147483649.000", nullptr},
                      RoundingCase{"99999999999999999999.96", 1, "100000000000000000000.0",
                                   nullptr},
                      RoundingCase{"1 .99", 1, nullptr, "1 "}));

// Rounding reads only a few digits, yet the value as a whole must be a
// number: what is not fails with its whole text named. Texts that failed
// before still fail with the same name.
INSTANTIATE_TEST_SUITE_P(NotANumber, RoundDecimalTextTest,
                         ::testing::Values(RoundingCase{"abc.5", 3, nullptr, "abc.5"},
                                           RoundingCase{"0x10.9999", 3, nullptr, "0x10.9999"},
                                           RoundingCase{"$FF.9999", 3, nullptr, "$FF.9999"},
                                           RoundingCase{"$1F.1", 1, nullptr, "$1F.1"},
                                           RoundingCase{"1.234abc", 2, nullptr, "1.234abc"},
                                           RoundingCase{"1.25 ", 1, nullptr, "1.25 "},
                                           RoundingCase{"1.-5", 1, nullptr, "1.-5"},
                                           RoundingCase{"- 1.5", 2, nullptr, "- 1.5"},
                                           RoundingCase{"1.2.3", 1, nullptr, "2."},
                                           RoundingCase{"1.2x", 1, nullptr, "2x"},
                                           RoundingCase{"x.99", 1, nullptr, "x"}));

// Values without a point are whole numbers; exponents are applied before
// rounding so that the value is never silently changed.
INSTANTIATE_TEST_SUITE_P(
    WholeAndExponent, RoundDecimalTextTest,
    ::testing::Values(
        RoundingCase{"5", 1, "5.0", nullptr}, RoundingCase{" -12", 3, " -12.000", nullptr},
        RoundingCase{"+0", 2, "+0.00", nullptr},
        RoundingCase{"123456789012345678901", 1, "123456789012345678901.0", nullptr},
        RoundingCase{"", 1, nullptr, ""}, RoundingCase{"abc", 2, nullptr, "abc"},
        RoundingCase{"12 ", 2, nullptr, "12 "}, RoundingCase{"1.5E+02", 2, "150.00", nullptr},
        RoundingCase{"-1.234E-05", 3, "-0.000", nullptr}, RoundingCase{"1e-05", 2, "0.00", nullptr},
        RoundingCase{"2.5E-1", 1, "0.3", nullptr}, RoundingCase{" +.5e1", 1, " +5.0", nullptr},
        RoundingCase{"0012.5e1", 1, "125.0", nullptr},
        RoundingCase{"9.9996E+00", 3, "10.000", nullptr},
        RoundingCase{"4.440892098500626E-17", 3, "0.000", nullptr},
        RoundingCase{"1E+20", 1, "100000000000000000000.0", nullptr},
        RoundingCase{"1E+100", 1, nullptr, "1E+100"},
        RoundingCase{"1.5E-100", 2, nullptr, "1.5E-100"}, RoundingCase{"1.5E", 2, nullptr, "5E0"},
        RoundingCase{"E5", 2, nullptr, "E5"}));

TEST(ReadWholeNumberTest, AcceptsDecimalAndHexadecimalForms) {
    struct Case {
        const char* Text;
        std::optional<std::int32_t> Value;
    } cases[] = {
        {"0", 0},
        {"  +42", 42},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"0007", 7},
        {"$ff", 255},
        {"x1A", 26},
        {"0X7fffffff", INT32_MAX},
        {"$FFFFFFFF", -1},
        {"$000000001", 1},
        {"$123456789", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1 ", std::nullopt},
        {"\t1", std::nullopt},
        {"-$1", std::nullopt},
        {"0x", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        std::int32_t value = 12345;
        bool ok = ReadWholeNumber(c.Text, value);
        EXPECT_EQ(ok, c.Value.has_value()) << "'" << c.Text << "'";
        if (ok && c.Value) {
            EXPECT_EQ(value, *c.Value) << "'" << c.Text << "'";
        }
    }
}

TEST(RoundDecimalTextTest, ReusesTheCallersBuffer) {
    std::string out = "left over from an earlier, much longer value";
    RoundDecimalText("1.25", 1, out);
    EXPECT_EQ(out, "1.3");
    RoundDecimalText("-7.5", 3, out);
    EXPECT_EQ(out, "-7.500");
}

} // namespace
} // namespace tarvilo

namespace tarvilo {
namespace {

// The block-at-a-time rounding of short lines must agree with the general
// rule wherever it answers, and must answer for the usual coordinates.
TEST(RoundShortDecimalTextTest, AgreesWithTheGeneralRule) {
    struct Case {
        const char* Text;
        bool MustAnswer; // at every number of places
    } cases[] = {
        {"12.3456", true},
        {"-0.04", true},
        {" 7.25", false},
        {"1.5", true},
        {"0.0005", true},
        {"1234567890123.45", true},
        {"12345678901234.5", true},
        {"-12345678901234.5", true},
        {"1234567890.1234567890123", true},
        {"-1234567890.12345678901234567890", true},   // 32 bytes
        {"-1234567890.123456789012345678901", false}, // 33
        {"9.9995", false},
        {"+4.999", false},
        {"12.", false},
        {"1.2.3", false},
        {"1.5E+02", false},
        {"5", false},
        {"1.5 ", false},
        {"", false},
        {"12345678901234567.5", true},
    };
    for (const Case& c : cases) {
        for (int places = 1; places <= 3; ++places) {
            std::string_view text = c.Text;
            // The text at the start of a larger block, as lines stand in the
            // reader's buffer, with noise after it.
            char block[64];
            std::memset(block, '7', sizeof block);
            std::memcpy(block, text.data(), text.size());
            char out[35];
            RoundingEffect effect;
            std::size_t length =
                RoundShortDecimalText(std::string_view(block, text.size()), places, out, effect);
            if (c.MustAnswer) {
                EXPECT_NE(length, 0u) << c.Text << " at " << places;
            }
            if (length != 0) {
                EXPECT_EQ(std::string(out, length), RoundDecimalText(text, places))
                    << c.Text << " at " << places;
            }
        }
    }
}

} // namespace
} // namespace tarvilo

namespace tarvilo {
namespace {

TEST(ChangeOfRoundingTest, IsTheExactDifference) {
    struct Case {
        const char* Text;
        int Places;
        const char* Digits; // after "0."
    } cases[] = {
        {"1.2349", 2, "0049"},
        {"2.675", 2, "005"},
        {"-2.675", 2, "005"},
        {"1.2351", 2, "0049"},
        {"9.9995", 3, "0005"},
        {"0.04", 1, "04"},
        {"1.5", 2, ""},
        {"1.2300", 2, ""},
        {"5", 1, ""},
        {"1.5E-3", 2, "0015"},
        {"12.3456", 0, ""},
        {"1E+999", 4, ""}, // other places look at nothing, not even the exponent
        {"1.00000000000000000001", 1, "00000000000000000001"},
        {"0.99999999999999999999", 3, "00000000000000000001"},
    };
    std::string digits;
    for (const Case& c : cases) {
        ChangeOfRounding(c.Text, c.Places, digits);
        EXPECT_EQ(digits, c.Digits) << c.Text << " at " << c.Places;
    }
}

// The fast roundings tell whether the number changed and bound the change;
// the bound must never be below the exact change, or the report could miss
// its largest one. Checked on many generated coordinates.
TEST(RoundingEffectTest, MatchesTheExactChange) {
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::string digits;
    for (int i = 0; i < 20000; ++i) {
        std::string text = (next() & 1) ? "-" : "";
        text += std::to_string(next() % 1000) + ".";
        for (unsigned n = 1 + next() % 9; n > 0; --n)
            text += static_cast<char>('0' + (next() % 4 == 0 ? 0 : next() % 10));
        int places = 1 + static_cast<int>(next() % 3);
        char block[64];
        std::memset(block, '0', sizeof block);
        std::memcpy(block, text.data(), text.size());
        char out[64];
        RoundingEffect shortEffect, commonEffect;
        std::size_t shortLength =
            RoundShortDecimalText(std::string_view(block, text.size()), places, out, shortEffect);
        std::size_t commonLength = RoundCommonDecimalText(text, places, out, commonEffect);
        ChangeOfRounding(text, places, digits);
        for (auto [length, effect] :
             {std::pair{shortLength, shortEffect}, std::pair{commonLength, commonEffect}}) {
            if (length == 0) continue; // a carry: the general road counts it exactly
            EXPECT_EQ(effect.Changed, !digits.empty()) << text << " at " << places;
            // The change is below 0.01 here, so its first five digits are all
            // that can pass a bound counted in 0.00001 units.
            std::string padded = digits + std::string(5, '0');
            std::uint32_t floor5 = static_cast<std::uint32_t>(std::stoul(padded.substr(0, 5)));
            bool exactlyFive = digits.size() <= 5;
            EXPECT_TRUE(effect.Bound > floor5 || (exactlyFive && effect.Bound == floor5))
                << text << " at " << places << ": bound " << effect.Bound << ", change 0."
                << digits;
        }
    }
}

} // namespace
} // namespace tarvilo
