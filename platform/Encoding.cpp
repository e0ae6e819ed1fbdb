#include "platform/Encoding.h"

#include "platform/Exceptions.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr const char *CodePage = "windows-1251";
// ICU's substitute for a character the code page lacks; one byte per code point.
constexpr char IcuSubstitute = '\x1a';
constexpr char Unmappable = '?';

void CheckConverter(bool valid)
{
    if (!valid) {
        throw Exception("The windows-1251 text converter is not available");
    }
}

} // namespace

std::string EncodeCp1251(const QString &text)
{
    QStringEncoder encoder(CodePage);
    CheckConverter(encoder.isValid());
    const QByteArray encoded = encoder.encode(text);
    std::string bytes(encoded.constData(), static_cast<size_t>(encoded.size()));

    if (!text.contains(QChar(IcuSubstitute))) {
        for (char &c : bytes) {
            if (c == IcuSubstitute) {
                c = Unmappable;
            }
        }
        return bytes;
    }
    // The text holds the control character itself: only substitutes become "?". A single-byte
    // code page gives one byte per code point, so the two line up.
    const QList<uint> codePoints = text.toUcs4();
    if (static_cast<size_t>(codePoints.size()) == bytes.size()) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == IcuSubstitute && codePoints[static_cast<qsizetype>(i)] != 0x1a) {
                bytes[i] = Unmappable;
            }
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
