#include "platform/Encoding.h"

#include "platform/Exceptions.h"

#include <QStringDecoder>

#include <array>

namespace {

constexpr const char *CodePage = "windows-1251";
constexpr char Unmappable = '?';
constexpr int FirstUpperByte = 0x80;

//! The byte of every UTF-16 unit; "?" for a unit the code page lacks.
using TByteTable = std::array<char, 0x10000>;

void CheckConverter(bool valid)
{
    if (!valid) {
        throw Exception("The windows-1251 text converter is not available");
    }
}

// ICU's encoder is not used: it silently drops default-ignorable characters (U+200B, U+FE0F, ...)
// and writes the control byte 0x1A for the others it cannot map. The code page is one byte per
// character, so its own decoding of the upper 128 bytes gives the whole table.
TByteTable BuildByteTable()
{
    QStringDecoder decoder(CodePage);
    CheckConverter(decoder.isValid());
    TByteTable table;
    table.fill(Unmappable);
    for (int byte = 0; byte < FirstUpperByte; ++byte) {
        table[static_cast<size_t>(byte)] = static_cast<char>(byte);
    }
    for (int byte = FirstUpperByte; byte < 0x100; ++byte) {
        const char c = static_cast<char>(byte);
        const QString decoded = decoder.decode(QByteArrayView(&c, 1));
        if (decoded.size() == 1 && decoded.at(0) != QChar::ReplacementCharacter) {
            table[decoded.at(0).unicode()] = c;
        }
    }
    return table;
}

} // namespace

std::string EncodeCp1251(const QString &text)
{
    static const TByteTable byteOf = BuildByteTable();
    const qsizetype size = text.size();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        bytes += byteOf[unit];
        // A pair of surrogates is one character outside the code page: one "?".
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
        }
    }
    return bytes;
}

QString DecodeCp1251(const std::string &bytes)
{
    QStringDecoder decoder(CodePage);
    CheckConverter(decoder.isValid());
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
