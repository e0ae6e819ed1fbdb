/*
 * Turns text into numbers and numbers into text with functions that keep no state between calls.
 * The integer readers build a 64-bit magnitude digit by digit, test it against a 32-bit limit and
 * apply the sign last. The floating-point reader checks the whole syntax itself and then lets
 * from_chars compute the value. The floating-point writers produce text with a point and swap in
 * the caller's separator as their last step.
 */
#include "platform/TextConv.h"

#include "platform/Exceptions.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace {

// Held in 64 bits so that a magnitude one digit too long can still be compared before it is
// narrowed.
constexpr uint64_t MaxPositive = std::numeric_limits<int32_t>::max();
// The negative side reaches one further: 2147483648 is valid only after a minus.
constexpr uint64_t MaxNegative = MaxPositive + 1;
constexpr uint64_t MaxPattern = std::numeric_limits<uint32_t>::max();

// Gives -1 for a character that is no digit of the chosen base; Val ends its loop on that.
int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Negation of a 32-bit pattern wraps, as the machine word does: -$80000000 stays INT32_MIN.
int32_t ApplySign(uint32_t pattern, bool negative)
{
    // Subtracting in unsigned arithmetic is defined for every pattern, where negating INT32_MIN as
    // a signed number is not. For example, -$FFFFFFFF gives 1.
    return static_cast<int32_t>(negative ? 0u - pattern : pattern);
}

void ReplacePoint(std::string &text, char decimalSeparator)
{
    for (char &c : text) {
        if (c == '.') {
            c = decimalSeparator;
        }
    }
}

// A double carries 15 significant decimal digits for sure; the digits beyond are noise of the
// binary form (0.125 is exact, but 1.005 is stored as 1.00499999999999989...).
constexpr int SignificantDigits = 15;

//! When value, written with 15 significant digits, ends in a half at the given decimals: true,
//! with text the value rounded away from zero at them. False for every other value.
bool RoundHalfAwayFromZero(double value, int decimals, std::string &text)
{
    // Infinities and NaN have no digits to round, and zero has no half.
    if (!std::isfinite(value) || value == 0.0) {
        return false;
    }
    // d.dddddddddddddde±x
    char buffer[32];
    // One digit stands before the point, so 14 decimals make 15 significant digits. The sign is
    // left out here and put back when the text is built.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
        std::chars_format::scientific, SignificantDigits - 1);
    const std::string_view form(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = form.find('e');
    std::string digits = std::string(form.substr(0, 1)) + std::string(form.substr(2, e - 2));
    int exponent = 0;
    // from_chars rejects a leading plus, so the one in "e+00" is stepped over.
    std::from_chars(
        form.data() + e + 1 + (form[e + 1] == '+'), form.data() + form.size(), exponent);

    // The digit at index i stands for 10^(exponent - i); the first digit not shown is the one
    // for 10^-(decimals + 1).
    const long long firstDropped = static_cast<long long>(exponent) + decimals + 1;
    // Below 0, the value is under a tenth of the last unit shown, so the first dropped digit is 0.
    // From 15 on, that digit lies beyond those printed.
    if (firstDropped < 0 || firstDropped >= SignificantDigits) {
        return false;
    }
    const auto dropped = static_cast<size_t>(firstDropped);
    // Only a 5 followed by nothing but zeros is a half. For 1.005 at two decimals the digits are
    // 1005000..., the exponent is 0 and the digit tested is at index 3.
    if (digits[dropped] != '5' || digits.find_first_not_of('0', dropped + 1) != std::string::npos) {
        return false;
    }

    // The shown digits as one number of units of the last decimal, plus one unit.
    digits.resize(dropped);
    // Trailing nines turn to zeros and carry to the left. With no digit left to raise, a 1 goes in
    // front: 9.5 at no decimals becomes "10", and 0.5, which keeps no digits at all, becomes "1".
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') {
        digits[--i] = '0';
    }
    if (i == 0) {
        digits.insert(digits.begin(), '1');
    } else {
        ++digits[i - 1];
    }
    const auto fraction = static_cast<size_t>(decimals);
    // Pads with zeros until one digit stands before the point: 0.05 at one decimal leaves "1",
    // which becomes "01" and then "0.1".
    if (digits.size() <= fraction) {
        digits.insert(0, fraction + 1 - digits.size(), '0');
    }
    text = value < 0 ? "-" : "";
    text += digits.substr(0, digits.size() - fraction);
    if (fraction > 0) {
        text += '.';
        text += digits.substr(digits.size() - fraction);
    }
    return true;
}

} // namespace

int32_t Val(const std::string &text, int &errorPos)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    // The "0x" form needs both characters, so a plain leading zero stays a decimal digit.
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    const uint64_t limit = hex ? MaxPattern : (negative ? MaxNegative : MaxPositive);
    uint64_t magnitude = 0;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const int digit = DigitValue(text[i], hex);
        if (digit < 0) {
            break;
        }
        anyDigit = true;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Testing after every digit keeps the magnitude far below 64 bits however long the text
        // is. "2147483648" stops at its tenth digit with errorPos 10 and gives INT32_MAX.
        if (magnitude > limit) {
            errorPos = static_cast<int>(i + 1);
            return negative ? std::numeric_limits<int32_t>::min()
                            : std::numeric_limits<int32_t>::max();
        }
    }

    if (!anyDigit) {
        errorPos = static_cast<int>(i + 1);
        return 0;
    }
    if (i < n) {
        // Stopped early: the digits so far count, their sign does not.
        errorPos = static_cast<int>(i + 1);
        if (hex) {
            return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        }
        // The limit for a negative number lets 2147483648 through, which does not fit once the
        // sign is dropped: "-2147483648x" gives 2147483647.
        return static_cast<int32_t>(std::min(magnitude, MaxPositive));
    }
    errorPos = 0;
    return ApplySign(static_cast<uint32_t>(magnitude), negative);
}

bool ValDouble(const std::string &text, double &value)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') {
        ++i;
    }
    // from_chars takes a minus but no plus.
    if (i < n && text[i] == '+') {
        ++i;
        // Without this test "+-5" would pass, because the minus is accepted just below.
        if (i < n && text[i] == '-') {
            return false;
        }
    }
    const size_t numberStart = i;
    if (i < n && text[i] == '-') {
        ++i;
    }
    // Digits on both sides of the point count together, so "5." and ".5" are numbers and "." is
    // not. Requiring a digit also keeps out "inf" and "nan", which from_chars would accept.
    size_t mantissaDigits = 0;
    for (; i < n && IsDecimalDigit(text[i]); ++i) {
        ++mantissaDigits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        for (; i < n && IsDecimalDigit(text[i]); ++i) {
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        size_t exponentDigits = 0;
        for (; i < n && IsDecimalDigit(text[i]); ++i) {
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    if (i != n) {
        return false;
    }
    double result = 0;
    const char *first = text.data() + numberStart;
    const char *last = text.data() + n;
    const auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
    // The syntax is already checked, so this mainly catches numbers outside the double range, such
    // as 1e999. Parsing into a local leaves the caller's value untouched on failure.
    if (ec != std::errc() || ptr != last) {
        return false;
    }
    value = result;
    return true;
}

int32_t StrToInt(const std::string &text)
{
    const auto fail
        = [&text]() { return EConvertError("'" + text + "' is not a valid integer value"); };
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    // Catches the empty text and a sign standing alone. Blanks are not skipped, so " 5" fails at
    // its first character.
    if (i == text.size()) {
        throw fail();
    }
    const uint64_t limit = negative ? MaxNegative : MaxPositive;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDecimalDigit(text[i])) {
            throw fail();
        }
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked inside the loop, since a long run of digits could otherwise wrap the 64-bit
        // magnitude back into range.
        if (magnitude > limit) {
            throw fail();
        }
    }
    return ApplySign(static_cast<uint32_t>(magnitude), negative);
}

std::string IntToStr(int64_t value)
{
    return std::to_string(value);
}

std::string FloatToStr(double value, char decimalSeparator)
{
    // Up to 1e21 a whole double prints as plain digits; beyond that the exponent reads better.
    constexpr double PlainWholeLimit = 1e21;
    char buffer[64];
    std::to_chars_result result {};
    // Negative zero compares equal to zero, so it also prints as "0" rather than "-0".
    if (value == 0.0) {
        return "0";
    }
    // The general form may write a whole number such as 1000000 with an exponent; the fixed form
    // does not. Below the limit it needs at most 21 digits and a sign, which fits the buffer.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < PlainWholeLimit) {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    }
    std::string text(buffer, result.ptr);
    ReplacePoint(text, decimalSeparator);
    return text;
}

std::string FormatFixed(double value, int decimals, char decimalSeparator)
{
    // Must come before the rounding, which converts decimals to an unsigned size.
    decimals = std::max(decimals, 0);
    std::string text;
    // Only decimal halves take the helper's text. to_chars rounds the exact binary value, so it
    // would give "1.00" for 1.005, and "0.12" for 0.125, where an exact tie goes to the even
    // digit.
    if (!RoundHalfAwayFromZero(value, decimals, text)) {
        // The largest double has 309 integer digits.
        text.assign(static_cast<size_t>(decimals) + 330, '\0');
        const auto result = std::to_chars(
            text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
        text.resize(static_cast<size_t>(result.ptr - text.data()));
    }
    ReplacePoint(text, decimalSeparator);
    return text;
}

char LocaleDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) {
        return static_cast<char>(point.at(0).unicode());
    }
    return '.';
}

std::string ChangeFileExt(const std::string &path, const std::string &ext)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // One comparison covers two cases: a dot in a directory name lies before nameStart, and the
    // leading dot of a hidden file lies on it. "a.b/c" with ".txt" therefore becomes "a.b/c.txt".
    // The new extension must bring its own dot.
    if (dot != std::string::npos && dot > nameStart) {
        return path.substr(0, dot) + ext;
    }
    return path + ext;
}

void FillTwoDigits(TTwoDigits &table)
{
    for (int i = 0; i < 100; ++i) {
        // Tens first, then units, so 7 gives "07".
        table[static_cast<size_t>(i)]
            = std::string { static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10) };
    }
}
