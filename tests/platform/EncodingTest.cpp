/*
 * Checks the conversion between Qt strings and Windows-1251 bytes in both directions. One table
 * lists the characters of the upper half of the code page, and EncodeCases joins it with
 * hand-written awkward inputs into a single list of text and expected bytes. The last test runs
 * that list through the encoder and compares the results as hex, so that unprintable bytes can be
 * read in a failure. The rule being pinned is one byte per character, with a question mark for a
 * character the page lacks.
 */
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(Encoding, CyrillicGoesToCodePage1251AndBack)
{
    // Eight letters, a space and eight letters make 17 characters, so 17 bytes, although the UTF-8
    // literal is longer. The first eight bytes are the first word.
    const QString text = QString::fromUtf8("Покрытие началось");
    const std::string bytes = EncodeCp1251(text);
    EXPECT_EQ(bytes.substr(0, 8), "\xcf\xee\xea\xf0\xfb\xf2\xe8\xe5");
    EXPECT_EQ(bytes.size(), 17u);
    EXPECT_EQ(DecodeCp1251(bytes), text);
}

TEST(Encoding, EveryByteRoundTrips)
{
    // Holds the zero byte as well, which std::string keeps as ordinary content.
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    EXPECT_EQ(EncodeCp1251(DecodeCp1251(all)), all);
}

// The characters of bytes 0x80 to 0xFF; the lower half is ASCII. 0x98 has no character of its
// own and stands for the control character U+0098.
constexpr char16_t UpperHalf[128] = { 0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020,
    0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019,
    0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B,
    0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404,
    0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412,
    0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442,
    0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E,
    0x044F };

// Takes raw UTF-16 units, so a text can hold a lone surrogate or a zero, which a UTF-8 literal
// cannot express.
QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units) {
        text += QChar(unit);
    }
    return text;
}

// Both ends are included: 0x200B to 0x200F gives five units. The last unit must be below 0xFFFF,
// or the counter would wrap to zero and the loop would not end.
QString Range(char16_t first, char16_t last)
{
    QString text;
    for (char16_t unit = first; unit <= last; ++unit) {
        text += QChar(unit);
    }
    return text;
}

struct EncodeCase
{
    std::string name;
    QString text;
    std::string bytes;
};

std::vector<EncodeCase> EncodeCases()
{
    // A real 0x1A must stay 0x1A even beside characters that turn into question marks, so it
    // cannot serve as a mark for a failed conversion. A valid surrogate pair gives one question
    // mark, while each unpaired half gives its own.
    std::vector<EncodeCase> cases = {
        { "Empty", QString(), "" },
        { "ControlSubstituteBesideUnmappable", Units({ 0x1A, 0x200B, 0x4E00, 0x0416 }),
            "\x1a??\xc6" },
        { "ControlSubstituteAlone", Units({ 0x1A, 0x1A }), "\x1a\x1a" },
        { "ZeroWidthSpace", Units({ 'a', 0x200B, 'b' }), "a?b" },
        { "ZeroWidthJoinersAndMarks", Range(0x200B, 0x200F), "?????" },
        { "WordJoinerAndInvisibleOperators", Range(0x2060, 0x206F), std::string(16, '?') },
        { "VariationSelectors", Range(0xFE00, 0xFE0F), std::string(16, '?') },
        { "ByteOrderMark", Units({ 0xFEFF, 'x' }), "?x" },
        { "SoftHyphenIsInTheCodePage", Units({ 0x00AD }), "\xad" },
        { "LoneHighSurrogate", Units({ 'a', 0xD83D, 'b' }), "a?b" },
        { "LoneLowSurrogate", Units({ 'a', 0xDE00, 'b' }), "a?b" },
        { "LoneHighSurrogateAtTheEnd", Units({ 'a', 0xD83D }), "a?" },
        { "SurrogatesInTheWrongOrder", Units({ 0xDE00, 0xD83D }), "??" },
        { "PairIsOneCharacter", QString::fromUtf8("a😀b"), "a?b" },
        { "PairAfterLoneHighSurrogate", Units({ 0xD83D, 0xD83D, 0xDE00 }), "??" },
        { "Mixed", QString::fromUtf8("a中€😀b"), "a?\x88?b" },
        { "EmojiWithVariationSelector", QString::fromUtf8("Ж❤️"), "\xc6??" },
    };
    QString wholePage;
    std::string wholePageBytes;
    for (int byte = 0; byte < 256; ++byte) {
        // Byte 0xC6 reads entry 0x46 of the table, which is 0x0416; bytes below 0x80 are their own
        // character.
        const char16_t unit = byte < 0x80 ? static_cast<char16_t>(byte) : UpperHalf[byte - 0x80];
        char name[16];
        std::snprintf(name, sizeof name, "Byte%02X", byte);
        // The length is given explicitly, so byte 0 becomes a string of one zero byte and not an
        // empty one.
        cases.push_back({ name, Units({ unit }), std::string(1, static_cast<char>(byte)) });
        wholePage += QChar(unit);
        wholePageBytes += static_cast<char>(byte);
    }
    cases.push_back({ "WholeCodePage", wholePage, wholePageBytes });
    return cases;
}

std::string Hex(const std::string &bytes)
{
    std::string text;
    for (const char c : bytes) {
        char hex[4];
        // Without the cast a byte such as 0xC6 could be sign-extended and print as ffffffc6,
        // overrunning the four characters that hold two digits, a space and the terminator.
        std::snprintf(hex, sizeof hex, "%02x ", static_cast<unsigned char>(c));
        text += hex;
    }
    return text;
}

TEST(Encoding, EveryCharacterGivesItsOwnByteOrOneQuestionMark)
{
    for (const EncodeCase &c : EncodeCases()) {
        EXPECT_EQ(Hex(EncodeCp1251(c.text)), Hex(c.bytes)) << c.name;
    }
}

} // namespace
