#pragma once
// Conversions between numbers and text. Nothing here depends on the C locale: the decimal
// separator is always passed in or read from Qt's system locale.

#include <array>
#include <cstdint>
#include <string>

//! Reads a whole number from the start of a text: leading spaces, one sign, then decimal digits
//! or hexadecimal digits after "$", "x", "X", "0x" or "0X". A hexadecimal number is a 32-bit
//! pattern (FFFFFFFF is -1) and the sign then applies to it.
//! errorPos is 0 when the whole text is the number, otherwise the 1-based position of the
//! character where reading stopped (one past the end when a digit was missing at the end). When
//! reading stops early the result is the value of the digits read so far, without the sign; an
//! empty text or one without digits gives 0. A number outside 32 bits is clamped to
//! INT32_MIN/INT32_MAX by its sign and errorPos is the position of the digit that overflowed.
int32_t Val(const std::string &text, int &errorPos);

//! Reads a decimal number with a point as separator, whatever the locale: leading blanks, a
//! sign and an exponent are allowed, nothing may follow. False (value untouched) for an empty
//! text, anything else that is not such a number, and a number outside the double range.
bool ValDouble(const std::string &text, double &value);

//! The whole text as a decimal integer with an optional sign; throws EConvertError
//! "'<text>' is not a valid integer value" for anything else, a number outside 32 bits included.
int32_t StrToInt(const std::string &text);

std::string IntToStr(int64_t value);

//! Whole numbers as plain digits (500, -300); others in the shortest text that reads back to the
//! same double, with decimalSeparator in place of the point.
std::string FloatToStr(double value, char decimalSeparator = '.');

//! What printf's "%.<decimals>f" gives, with decimalSeparator in place of the point, except that
//! a value whose 15 significant digits end in a half at the decimals shown rounds away from zero,
//! as a person rounds the decimal number: 0.125 gives "0.13", 1.005 "1.01", -2.5 "-3".
std::string FormatFixed(double value, int decimals, char decimalSeparator);

//! The system locale's decimal separator; '.' when it is not a single ASCII character.
char LocaleDecimalSeparator();

//! Replaces the extension of the last path component (the text from its last dot, a leading dot
//! of a hidden name excepted) with ext, or appends ext when there is none.
std::string ChangeFileExt(const std::string &path, const std::string &ext);

//! The hundred two-digit texts "00" to "99", indexed by number, from which the clock texts are
//! joined. Each unit that writes clock texts keeps a table of its own.
using TTwoDigits = std::array<std::string, 100>;
void FillTwoDigits(TTwoDigits &table);
