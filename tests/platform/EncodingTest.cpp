/*
 * Checks conversion between QString and the single-byte code page 1251, including the replacement
 * of characters it cannot hold.
 */
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Encoding, CyrillicGoesToCodePage1251AndBack)
{
    const QString text = QString::fromUtf8("Покрытие началось");
    const std::string bytes = EncodeCp1251(text);
    EXPECT_EQ(bytes.substr(0, 8), "\xcf\xee\xea\xf0\xfb\xf2\xe8\xe5");
    EXPECT_EQ(bytes.size(), 17u);
    EXPECT_EQ(DecodeCp1251(bytes), text);
}

TEST(Encoding, EveryByteRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    EXPECT_EQ(EncodeCp1251(DecodeCp1251(all)), all);
}

TEST(Encoding, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    // The euro sign exists in the code page as 0x88. The emoji is two UTF-16 units in the QString
    // but must give one question mark.
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("a中€😀b")), "a?\x88?b");
    // The control character that ICU uses as its substitute survives where the text has it.
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("\x1a中\x1a")), "\x1a?\x1a");
}

} // namespace
