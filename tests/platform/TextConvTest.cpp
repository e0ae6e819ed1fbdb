/*
 * Compares the conversions between numbers and texts, and the change of a file extension, with
 * tables of inputs and exact results. Val, ValDouble and ChangeFileExt have parameterized suites,
 * the others plain loops. The readers report bad input in different ways, which the tables pin
 * down: Val gives a position and a partial value, ValDouble returns false, and StrToInt throws.
 */
#include "platform/TextConv.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Turns a path into a permitted GoogleTest name by replacing every character other than an ASCII
// letter or digit: "/x/name..ini" becomes "_x_name__ini". Two paths that differ only in such
// characters would collide.
std::string CaseName(std::string text)
{
    std::string name;
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += c;
        } else {
            name += '_';
        }
    }
    return name;
}

// ---- Val

struct ValCase
{
    const char *name;
    std::string text;
    int32_t value;
    // 0 if the whole text was read, otherwise the position, counted from 1, at which reading
    // stopped. "12.5" gives 3, and a text that ends too early gives its length plus one, as "-"
    // gives 2.
    int errorPos;
};

// The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const ValCase &c, std::ostream *os)
{
    *os << '\'' << c.text << '\'';
}

class ValTest : public testing::TestWithParam<ValCase>
{ };

TEST_P(ValTest, ReadsTheWholeNumberAtTheStart)
{
    const ValCase &c = GetParam();
    // A value that no case expects, so the comparison fails if Val leaves the variable unset.
    int errorPos = -7;
    EXPECT_EQ(Val(c.text, errorPos), c.value);
    EXPECT_EQ(errorPos, c.errorPos);
}

// The sign takes effect only if the text is read to its end: "-12.5" gives 12 with position 4.
// Overflow clamps and reports the digit that went too far, so "2147483648" gives INT32_MAX and 10.
// In "-2147483648." the point at position 12 stops the reading, the sign is dropped, and the bare
// 2147483648 is clamped to INT32_MAX. Hexadecimal digits form a 32-bit pattern that the sign then
// negates, so -$FFFFFFFF is 1 and -$80000000 wraps back to INT32_MIN.
INSTANTIATE_TEST_SUITE_P(TextConv, ValTest,
    testing::Values(ValCase { "Empty", "", 0, 1 }, ValCase { "Plain", "123", 123, 0 },
        ValCase { "LeadingSpaces", "   42", 42, 0 }, ValCase { "LeadingTabIsNoSpace", "\t5", 0, 1 },
        ValCase { "Minus", "-300", -300, 0 }, ValCase { "Plus", "+7", 7, 0 },
        ValCase { "LeadingZeros", "0012", 12, 0 }, ValCase { "Zero", "0", 0, 0 },
        ValCase { "Dollar", "$2BC", 700, 0 }, ValCase { "LowerX", "x1f", 31, 0 },
        ValCase { "UpperX", "X1F", 31, 0 }, ValCase { "ZeroX", "0x10", 16, 0 },
        ValCase { "ZeroUpperX", "0X10", 16, 0 }, ValCase { "SignThenHex", "-$10", -16, 0 },
        ValCase { "EightFsAreMinusOne", "$FFFFFFFF", -1, 0 },
        ValCase { "SignAppliesToThePattern", "-$FFFFFFFF", 1, 0 },
        ValCase { "NegatedMinimumWraps", "-$80000000", INT32_MIN, 0 },
        ValCase { "HexLeadingZerosDoNotCount", "$000000001", 1, 0 },
        ValCase { "Maximum", "2147483647", INT32_MAX, 0 },
        ValCase { "Minimum", "-2147483648", INT32_MIN, 0 }, ValCase { "Fraction", "12.5", 12, 3 },
        ValCase { "NegativeFractionLosesSign", "-12.5", 12, 4 },
        ValCase { "CommittedMinimum", "750.5", 750, 4 },
        ValCase { "TrailingBlank", "250 ", 250, 4 }, ValCase { "Letters", "abc", 0, 1 },
        ValCase { "LoneMinus", "-", 0, 2 }, ValCase { "LoneDollar", "$", 0, 2 },
        ValCase { "PrefixWithoutDigits", "0x", 0, 3 }, ValCase { "Exponent", "1e3", 1, 2 },
        ValCase { "SecondSign", "--5", 0, 2 },
        ValCase { "HexStopsAtNonDigit", "$FFFFFFFFg", -1, 10 },
        ValCase { "AboveMaximumClamps", "2147483648", INT32_MAX, 10 },
        ValCase { "BelowMinimumClamps", "-2147483649", INT32_MIN, 11 },
        ValCase { "ManyDigitsClamp", "99999999999", INT32_MAX, 10 },
        ValCase { "NineHexDigitsClamp", "$100000000", INT32_MAX, 10 },
        ValCase { "NineHexDigitsNegativeClamp", "-$100000000", INT32_MIN, 11 },
        ValCase { "StoppedEarlyAboveMaximum", "-2147483648.", INT32_MAX, 12 }),
    [](const testing::TestParamInfo<ValCase> &info) { return std::string(info.param.name); });

// ---- ValDouble

struct ValDoubleCase
{
    const char *name;
    std::string text;
    bool ok;
    double value;
};

void PrintTo(const ValDoubleCase &c, std::ostream *os)
{
    *os << '\'' << c.text << '\'';
}

class ValDoubleTest : public testing::TestWithParam<ValDoubleCase>
{ };

TEST_P(ValDoubleTest, ReadsADecimalWithAPointOrFails)
{
    const ValDoubleCase &c = GetParam();
    double value = -999.0;
    EXPECT_EQ(ValDouble(c.text, value), c.ok);
    // On failure the caller's variable has to keep its old value. On success the comparison is
    // exact, so the result must be the very double that the compiler makes of the literal.
    EXPECT_EQ(value, c.ok ? c.value : -999.0);
}

// Leading blanks are accepted, trailing ones are not. Infinity, nan and hexadecimal texts are
// refused although strtod would take them, and so is 1e400, which exceeds the largest double of
// about 1.8e308.
INSTANTIATE_TEST_SUITE_P(TextConv, ValDoubleTest,
    testing::Values(ValDoubleCase { "Delay", "00.30", true, 0.3 },
        ValDoubleCase { "Negative", "-00.50", true, -0.5 },
        ValDoubleCase { "Plus", "+1.5", true, 1.5 },
        ValDoubleCase { "LeadingBlanks", "  2.5", true, 2.5 },
        ValDoubleCase { "Whole", "7", true, 7.0 },
        ValDoubleCase { "Exponent", "1e3", true, 1000.0 },
        ValDoubleCase { "SignedExponent", "1.5E-2", true, 0.015 },
        ValDoubleCase { "NoIntegerPart", ".5", true, 0.5 },
        ValDoubleCase { "NoFraction", "5.", true, 5.0 }, ValDoubleCase { "Empty", "", false, 0 },
        ValDoubleCase { "OnlyBlanks", "  ", false, 0 }, ValDoubleCase { "Comma", "1,5", false, 0 },
        ValDoubleCase { "MinutesAndSeconds", "01:05.30", false, 0 },
        ValDoubleCase { "TrailingBlank", "1.5 ", false, 0 },
        ValDoubleCase { "Letters", "abc", false, 0 },
        ValDoubleCase { "ExponentWithoutDigits", "1e", false, 0 },
        ValDoubleCase { "LoneSign", "-", false, 0 }, ValDoubleCase { "LonePoint", ".", false, 0 },
        ValDoubleCase { "Infinity", "inf", false, 0 },
        ValDoubleCase { "NotANumber", "nan", false, 0 },
        ValDoubleCase { "Hexadecimal", "0x10", false, 0 },
        ValDoubleCase { "OutOfRange", "1e400", false, 0 },
        ValDoubleCase { "TwoSigns", "+-1", false, 0 }),
    [](const testing::TestParamInfo<ValDoubleCase> &info) { return std::string(info.param.name); });

// ---- StrToInt

TEST(TextConv, StrToIntReadsSignedDecimalTexts)
{
    // "09" is there because a reader that took a leading zero for octal would reject the 9.
    const std::pair<std::string, int32_t> cases[] = { { "0", 0 }, { "09", 9 }, { "-12", -12 },
        { "+5", 5 }, { "2147483647", INT32_MAX }, { "-2147483648", INT32_MIN } };
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(StrToInt(text), value) << text;
    }
}

TEST(TextConv, StrToIntRejectsEverythingElseNamingTheText)
{
    // Stricter than Val: a leading blank and the hexadecimal prefixes are errors here, and the two
    // numbers just outside the 32-bit range throw instead of being clamped.
    for (const std::string text :
        { "", "-", " 5", "5 ", "1.5", "$10", "0x10", "2147483648", "-2147483649", "12a" }) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
        }
    }
}

// ---- Number texts

TEST(TextConv, FloatToStrWritesWholeNumbersAsPlainDigits)
{
    // Whole numbers are written out in digits up to 1e20, while 1e21 takes an exponent. Negative
    // zero loses its sign. One third needs 16 digits, the fewest that read back as the same
    // double.
    const std::pair<double, std::string> cases[] = { { 500, "500" }, { 5000, "5000" },
        { -300, "-300" }, { 0.0, "0" }, { -0.0, "0" }, { 2147483647.0, "2147483647" },
        { -2147483648.0, "-2147483648" }, { 1e20, "100000000000000000000" }, { 1e21, "1e+21" },
        { 750.5, "750.5" }, { 0.1, "0.1" }, { -0.25, "-0.25" }, { 1.0 / 3, "0.3333333333333333" } };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(FloatToStr(value), text) << text;
    }
    // The second argument replaces the decimal point only, so a whole number looks the same with
    // any separator.
    EXPECT_EQ(FloatToStr(750.5, ','), "750,5");
    EXPECT_EQ(FloatToStr(5000, ','), "5000");
}

struct FixedCase
{
    double value;
    int decimals;
    std::string text;
};

// Rounding goes by the decimal form of the number rather than by its binary value. The double for
// 1.005 lies slightly below it, so printf would give 1.00, but 1.01 is expected; 0.125 is exact,
// and printf would round it to the even 0.12 instead of 0.13. A negative number that rounds to
// zero keeps its sign, unlike negative zero in FloatToStr.
TEST(TextConv, FormatFixedRoundsDecimalHalvesAwayFromZero)
{
    const FixedCase cases[] = {
        // A half in the decimal form, whether the double lies on it, below it or above it.
        { 0.125, 2, "0.13" },
        { -0.125, 2, "-0.13" },
        { (0.10 + 0.15) / 2, 2, "0.13" },
        { 0.625, 2, "0.63" },
        { 0.015, 2, "0.02" },
        { 1.005, 2, "1.01" },
        { 2.675, 2, "2.68" },
        { 0.35, 1, "0.4" },
        { 0.45, 1, "0.5" },
        { 0.0045, 3, "0.005" },
        { 0.0055, 3, "0.006" },
        { 1.0005, 3, "1.001" },
        { -0.0005, 3, "-0.001" },
        { 0.05, 1, "0.1" },
        { 0.5, 0, "1" },
        { 1.5, 0, "2" },
        { 2.5, 0, "3" },
        { -2.5, 0, "-3" },
        { 12345.5, 0, "12346" },
        { 9.995, 2, "10.00" },
        { -99.95, 1, "-100.0" },
        // Not a half at the decimals shown: the nearest text, as printf gives it.
        { 0.125, 3, "0.125" },
        { 0.125, 1, "0.1" },
        { 0.1249, 2, "0.12" },
        { 0.124999999999, 2, "0.12" },
        { 0.12500000000001, 2, "0.13" },
        { 0.0707106, 3, "0.071" },
        { 2.75, 2, "2.75" },
        { 0.25, 2, "0.25" },
        { 0, 2, "0.00" },
        { 0, 0, "0" },
        { -0.0, 2, "-0.00" },
        { -0.001, 2, "-0.00" },
        { -2.345, 3, "-2.345" },
        { 123456.789, 2, "123456.79" },
        { 1e15, 2, "1000000000000000.00" },
        // A half beyond the 15th digit is the binary value's own.
        { 1e15 + 0.5, 0, "1000000000000000" },
        { 1e15 + 1.5, 0, "1000000000000002" },
    };
    for (const FixedCase &c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals, '.'), c.text) << c.value << " " << c.decimals;
    }
    EXPECT_EQ(FormatFixed(0.0707106, 3, ','), "0,071");
    EXPECT_EQ(FormatFixed(2.75, 2, ','), "2,75");
    EXPECT_EQ(FormatFixed(-0.125, 2, ','), "-0,13");
    // 1e300 has 301 digits before the point; the point and two decimals make 304, so a small fixed
    // buffer would not do.
    EXPECT_EQ(FormatFixed(1e300, 2, '.').size(), 304u);
}

TEST(TextConv, IntToStr)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-100), "-100");
    // The magnitude of INT64_MIN does not fit into int64_t, so a conversion that negated first
    // would overflow.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

// ---- ChangeFileExt

struct ExtCase
{
    // ext includes its leading dot.
    std::string path, ext, expected;
};

void PrintTo(const ExtCase &c, std::ostream *os)
{
    *os << c.path << " " << c.ext;
}

class ChangeFileExtTest : public testing::TestWithParam<ExtCase>
{ };

TEST_P(ChangeFileExtTest, ReplacesOrAppendsTheExtensionOfTheName)
{
    EXPECT_EQ(ChangeFileExt(GetParam().path, GetParam().ext), GetParam().expected);
}

// Only the last dot after the last slash starts an extension: the dot in /opt/v1.2/velnara belongs
// to a folder, and a.tar.gz loses just .gz. A dot that begins the name, as in .hidden, does not
// count, so the new extension is appended. A final dot with nothing after it is replaced, so name.
// becomes name.ini.
INSTANTIATE_TEST_SUITE_P(TextConv, ChangeFileExtTest,
    testing::Values(ExtCase { "/opt/velnara/bin/velnara", ".ini", "/opt/velnara/bin/velnara.ini" },
        ExtCase { "/opt/v1.2/velnara", ".ini", "/opt/v1.2/velnara.ini" },
        ExtCase { "/opt/velnara/velnara.exe", ".ini", "/opt/velnara/velnara.ini" },
        ExtCase { "/x/velnara.ini", ".chm", "/x/velnara.chm" },
        ExtCase { "a.tar.gz", ".ini", "a.tar.ini" }, ExtCase { "velnara", ".ini", "velnara.ini" },
        ExtCase { "/home/u/.hidden", ".ini", "/home/u/.hidden.ini" },
        ExtCase { "/x/name.", ".ini", "/x/name.ini" }),
    [](const testing::TestParamInfo<ExtCase> &info) {
        // The cases carry no name of their own, so path and extension together have to be distinct
        // for each.
        return CaseName(info.param.path + info.param.ext);
    });

} // namespace
