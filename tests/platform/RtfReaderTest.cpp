/*
 * Tests ReadRtf, which fills a QTextDocument from RTF bytes. The first table compares only the
 * characters, read back block by block, and includes malformed input; the second looks up words in
 * one shared sample and compares their character and paragraph formats. The remaining tests cover
 * spacing, replacing old content, and whole documents in the form other programs write. The last
 * one encodes the program's own About text in code page 1251 before reading it, so it covers both
 * that file and the reader.
 */
#include "platform/RtfReader.h"

#include <QColor>
#include <QFile>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// Taken from the path the compiler recorded for this source, so the source tree must still be
// there when the tests run.
const std::filesystem::path SourceDir = std::filesystem::path(__FILE__).parent_path();

// A file that cannot be opened is recorded as a failure without ending the test; the caller goes
// on with an empty array.
QByteArray ReadFile(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path;
    return file.readAll();
}

//! The blocks joined by "\n", with their characters as they are (line separators, no-break
//! spaces), unlike toPlainText.
QString BlocksText(const QTextDocument &document)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << block.text();
    // The join adds nothing after the last block, so a stray empty paragraph at the end shows up
    // as a trailing "\n".
    return blocks.join(u'\n');
}

QString Read(const QByteArray &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    return BlocksText(document);
}

//! The cursor that selects the whole word in the document; fails the test when it is missing.
QTextCursor Find(const QTextDocument &document, const QString &word)
{
    // The search starts at position 0 and gives the first match, so a word that is looked up
    // should occur once. Matching whole words keeps "Red" from being found inside "Red2".
    const QTextCursor cursor = document.find(
        word, 0, QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(cursor.isNull()) << word.toStdString();
    return cursor;
}

// ---------------------------------------------------------------------------------------------
// Text: what comes out of a document as characters.

struct TextCase
{
    // Used as the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char *name;
    // Bytes rather than a QString, because some cases hold raw code page bytes that are not valid
    // UTF-8.
    QByteArray rtf;
    QString text;
};

// googletest finds this by argument-dependent lookup and shows the name in its messages instead of
// the raw contents of the case.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfTextTest : public testing::TestWithParam<TextCase>
{ };

// The \bin case shows how lengths count: in \bin5 }}}}}}A}B} the space ends the control word, five
// braces are data, the sixth closes the picture group, A is text, and the next brace ends the
// document, so B is dropped. A length beyond the end of the input skips all that is left.
TEST_P(RtfTextTest, GivesTheText)
{
    // Both sides become UTF-8 strings so that a mismatch is printed as readable text.
    EXPECT_EQ(Read(GetParam().rtf).toStdString(), GetParam().text.toStdString());
}

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

INSTANTIATE_TEST_SUITE_P(Rtf, RtfTextTest,
    testing::Values(
        TextCase { "ParagraphsWithoutATrailingEmptyOne", R"({\rtf1 One\par Two\par})", "One\nTwo" },
        TextCase { "EmptyParagraphsAreKept", R"({\rtf1 A\par\par B\par})", "A\n\nB" },
        TextCase { "LastParagraphWithoutPar", R"({\rtf1 A\par B})", "A\nB" },
        TextCase { "BackslashNewlineIsAParagraph", "{\\rtf1 A\\\nB}", "A\nB" },
        TextCase { "RawLineBreaksAreIgnored", "{\\rtf1 A\r\nB\nC}", "ABC" },
        TextCase { "LineAndTab", R"({\rtf1 A\line B\tab C})", U(u"A\u2028B\tC") },
        TextCase { "EscapedBracesAndBackslash", R"({\rtf1 \{a\} \\b})", R"({a} \b)" },
        TextCase { "NoBreakSpaceSoftAndNoBreakHyphen", R"({\rtf1 a\~b\-c\_d})",
            U(u"a\u00A0b\u00ADc\u2011d") },
        TextCase { "NamedPunctuation",
            R"({\rtf1 \ldblquote a\rdblquote\emdash\lquote b\rquote\endash\bullet})",
            U(u"\u201Ca\u201D\u2014\u2018b\u2019\u2013\u2022") },
        TextCase { "HexInCodePage1251",
            R"({\rtf1\ansi\ansicpg1251 \'cf\'ee\'ea\'f0\'fb\'f2\'e8\'e5})", U(u"Покрытие") },
        TextCase { "RawBytesInCodePage1251",
            "{\\rtf1\\ansi\\ansicpg1251 \xcf\xee\xea\xf0\xfb\xf2\xe8\xe5}", U(u"Покрытие") },
        TextCase {
            "DoubleByteCodePage", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2})", U(u"あい") },
        TextCase { "HexInCodePage1252ByDefault", R"({\rtf1\ansi caf\'e9 \'80})", U(u"café €") },
        TextCase { "FontCharsetGivesTheCodePage",
            R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fcharset204 )"
            R"(Arial CYR;}}\f1\'cf\'ee\f0\'e9\plain\'e9})",
            U(u"Поéé") },
        TextCase { "UnicodeWithQuestionMarkFallback", R"({\rtf1 \u1055?\u1086?})", U(u"По") },
        TextCase { "UnicodeWithHexFallback", R"({\rtf1 \u1055\'3f\u1086\'3fx})", U(u"Поx") },
        TextCase {
            "UnicodeSkipsAsManyAsUcSays", R"({\rtf1\uc2 \u1055 ab.\uc0 \u1086 c})", U(u"П.оc") },
        TextCase {
            "UnicodeSkipCountIsPerGroup", R"({\rtf1 {\uc2 \u1055 ab}\u1086 cd})", U(u"Поd") },
        TextCase { "UnicodeFallbackEndsAtTheGroup", R"({\rtf1 {\uc3 \u1055 a}x})", U(u"Пx") },
        TextCase { "UnicodeFallbackCountsAControlWord", R"({\rtf1 \u1055\par x})", U(u"Пx") },
        TextCase { "NegativeUnicodeSurrogates", R"({\rtf1 \u-10180?\u-8417?})", U(u"\U0001F31F") },
        TextCase { "UnicodeWithoutNumberIsIgnored", R"({\rtf1 \u A})", "A" },
        TextCase { "UnicodeOutOfRangeIsDropped", R"({\rtf1 \u99999999999?A})", "A" },
        TextCase { "SkippedDestinations",
            R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;})"
            R"({\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}{\*\generator G;})"
            R"({\pict\pngblip 89504e}{\header H}{\footer F}{\*\anything U}{\listtable L})"
            R"({\*\bkmkstart M}Body{\*\bkmkend M}})",
            "Body" },
        TextCase { "FieldShowsItsResult",
            R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link" },
        TextCase { "HiddenText", R"({\rtf1 A{\v hidden}B\v C\v0 D})", "ABD" },
        TextCase { "UnknownControlWordsAreIgnored", R"({\rtf1 \foo12 A\bar-3 B\zz\yy C})", "ABC" },
        TextCase { "BinaryDataIsSkippedWithItsBraces", "{\\rtf1 {\\pict\\bin5 }}}}}}A}B}", "A" },
        TextCase { "TextAfterTheDocumentIsIgnored", R"({\rtf1 A}B)", "A" },
        // Malformed input: the reader keeps what it can and always ends.
        TextCase { "EmptyInput", "", "" },
        TextCase { "MissingClosingBraces", R"({\rtf1 {\b A)", "A" },
        TextCase { "ExtraClosingBraces", R"(}}{\rtf1 A}}})", "A" },
        TextCase { "TruncatedHexEscape", R"({\rtf1 A\'4)", "A" },
        TextCase { "HexEscapeWithoutDigits", R"({\rtf1 A\'zz})", "Azz" },
        TextCase { "TrailingBackslash", "{\\rtf1 A\\", "A" },
        TextCase { "HugeUnicodeSkipCount", R"({\rtf1 {\uc99999999999\u1055 AAAA}B})", U(u"ПB") },
        TextCase { "HugeBinaryLength", R"({\rtf1 A\bin9999999999 xyz})", "A" },
        TextCase { "DeepNesting", QByteArray(200000, '{') + "A" + QByteArray(100, '}'), "A" }),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Formatting: character and paragraph properties.

struct FormatCase
{
    // Must be a whole word that occurs once in FormattedDocument; it also serves as the test's
    // name, so only letters and digits fit.
    const char *word;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double pointSize = 0; // 0: the document's default size
    // No colour means that the text must carry no foreground property at all; explicit black would
    // not pass.
    std::optional<QColor> color = std::nullopt; // none: the default text colour
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Entry 0 of the colour table is the empty one before the first semicolon, so \cf1 is red and \cf2
// green; \cf9 has no entry and leaves the default. \fs counts half points: 40 gives 20 points.
// Where two spaces follow a control word, the first ends it and the second is text, without which
// "Under" and "Plain1" would run together and not be found as whole words. The line breaks in the
// literal add nothing to the text.
const char FormattedDocument[]
    = R"({\rtf1\ansi{\colortbl;\red255\green0\blue0;\red0\green128\blue0;}
\pard\qc{\b Bold} After\par
\pard\qr{\i Italic}\par
\pard\qj{\ul Under}\ul0  Plain1 {\ul Two\ulnone  Plain2}\par
\pard{\fs40 Big} {\cf1 Red} {\cf2 Green} \cf1 Red2\cf0  Auto {\cf9 Missing}\par
\pard\qc\b\i\fs30\cf2 Mixed\plain  Reset\par
\pard Left {\fs99999 Huge} {\fs-8 Negative}\par})";

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.word;
}

class RtfFormatTest : public testing::TestWithParam<FormatCase>
{ };

TEST_P(RtfFormatTest, GivesTheFormat)
{
    const FormatCase &c = GetParam();
    QTextDocument document;
    ReadRtf(FormattedDocument, document);
    const QTextCursor cursor = Find(document, c.word);
    // Find has already recorded the failure, and a null cursor has no format worth comparing.
    if (cursor.isNull())
        return;
    // The cursor's position is the end of the found word, and charFormat describes the character
    // before it, so this is the format of the word's last letter.
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold);
    EXPECT_EQ(format.fontItalic(), c.italic);
    EXPECT_EQ(format.fontUnderline(), c.underline);
    EXPECT_EQ(format.fontPointSize(), c.pointSize);
    if (c.color)
        EXPECT_EQ(format.foreground().color(), *c.color);
    else
        EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(cursor.blockFormat().alignment(), c.alignment);
}

// "Mixed" and "Reset" show what \plain covers: bold, italic, size and colour go, but the centring
// set by \qc stays, since only \pard resets the paragraph. Sizes out of range are handled in two
// ways: \fs99999 is capped at 1638 points, while \fs-8 leaves the default size.
INSTANTIATE_TEST_SUITE_P(Rtf, RtfFormatTest,
    testing::Values(FormatCase { .word = "Bold", .bold = true, .alignment = Qt::AlignHCenter },
        FormatCase { .word = "After", .alignment = Qt::AlignHCenter },
        FormatCase { .word = "Italic", .italic = true, .alignment = Qt::AlignRight },
        FormatCase { .word = "Under", .underline = true, .alignment = Qt::AlignJustify },
        FormatCase { .word = "Plain1", .alignment = Qt::AlignJustify },
        FormatCase { .word = "Two", .underline = true, .alignment = Qt::AlignJustify },
        FormatCase { .word = "Plain2", .alignment = Qt::AlignJustify },
        FormatCase { .word = "Big", .pointSize = 20 },
        FormatCase { .word = "Red", .color = QColor(255, 0, 0) },
        FormatCase { .word = "Green", .color = QColor(0, 128, 0) },
        FormatCase { .word = "Red2", .color = QColor(255, 0, 0) }, FormatCase { .word = "Auto" },
        FormatCase { .word = "Missing" },
        FormatCase { .word = "Mixed",
            .bold = true,
            .italic = true,
            .pointSize = 15,
            .color = QColor(0, 128, 0),
            .alignment = Qt::AlignHCenter },
        FormatCase { .word = "Reset", .alignment = Qt::AlignHCenter },
        FormatCase { .word = "Left" }, FormatCase { .word = "Huge", .pointSize = 1638 },
        FormatCase { .word = "Negative" }),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.word); });

TEST(Rtf, ParagraphSpacingAndIndentsInTwips)
{
    QTextDocument document;
    ReadRtf(R"({\rtf1\pard\sb240\sa120\li720\ri360\fi-360 A\par\pard B\par\sb-5\li99999999 C})",
        document);
    // Margins are in pixels at 96 per inch and an inch has 1440 twips, so 15 twips make one pixel:
    // \sb240 gives 16, \li720 gives 48 and \fi-360 gives -24, a hanging first line.
    const QTextBlockFormat a = document.findBlockByNumber(0).blockFormat();
    EXPECT_EQ(a.topMargin(), 16);
    EXPECT_EQ(a.bottomMargin(), 8);
    EXPECT_EQ(a.leftMargin(), 48);
    EXPECT_EQ(a.rightMargin(), 24);
    EXPECT_EQ(a.textIndent(), -24);
    // \pard before B clears the spacing and indents that A had set; without it they would carry
    // over to this paragraph.
    const QTextBlockFormat b = document.findBlockByNumber(1).blockFormat();
    EXPECT_EQ(b.topMargin(), 0);
    EXPECT_EQ(b.leftMargin(), 0);
    EXPECT_EQ(b.textIndent(), 0);
    // A negative \sb counts as 0, and the huge \li is capped: 2112 pixels are 31680 twips, or 22
    // inches.
    const QTextBlockFormat c = document.findBlockByNumber(2).blockFormat();
    EXPECT_EQ(c.topMargin(), 0);
    EXPECT_EQ(c.leftMargin(), 2112);
}

TEST(Rtf, ReplacesWhatTheDocumentHeld)
{
    QTextDocument document;
    // Two old paragraphs, so that a leftover of either text or of an extra block would change the
    // result.
    document.setPlainText("old\ntext");
    ReadRtf(R"({\rtf1 new})", document);
    EXPECT_EQ(BlocksText(document), "new");
}

// ---------------------------------------------------------------------------------------------
// Documents as other programs write them.

// Made by LibreOffice 7.4 (soffice --headless --convert-to rtf) from data/libreoffice.html. It
// writes every non-Latin letter as \uN with a \'3f fallback, a character beyond 16 bits as two
// surrogates, and fills the header with tables, styles, page styles and document information.
TEST(Rtf, ReadsADocumentWrittenByLibreOffice)
{
    QTextDocument document;
    ReadRtf(ReadFile(SourceDir / "data" / "libreoffice.rtf"), document);

    // Three blocks are expected. The break inside the second one is a line separator and not a new
    // paragraph, which is why the text is compared through BlocksText.
    EXPECT_EQ(BlocksText(document).toStdString(),
        U(u"Покрытие звезды\n"
          u"Обычный текст, курсив, подчёркнутый и красный.\u2028Вторая строка ★ \U0001F31F\n"
          u"Крупно — «ёлочки»")
            .toStdString());

    const QTextCursor title = Find(document, U(u"звезды"));
    EXPECT_EQ(title.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_TRUE(Find(document, U(u"курсив")).charFormat().fontItalic());
    EXPECT_TRUE(Find(document, U(u"подчёркнутый")).charFormat().fontUnderline());
    // This word stands in the same paragraph as the underlined one, so it shows that the underline
    // does not spread to its neighbours.
    EXPECT_FALSE(Find(document, U(u"текст")).charFormat().fontUnderline());
    EXPECT_EQ(Find(document, U(u"красный")).charFormat().foreground().color(), QColor(255, 0, 0));
    // Size and alignment are checked on the last paragraph, which must not keep the bold title's
    // centring.
    const QTextCursor big = Find(document, U(u"Крупно"));
    EXPECT_EQ(big.charFormat().fontPointSize(), 18);
    EXPECT_EQ(big.blockFormat().alignment(), Qt::AlignRight);
}

// In the shape WordPad writes (hand-made: no such program here): code page 1251 with \'hh
// escapes, a Cyrillic font and a Western one in the same document.
TEST(Rtf, ReadsADocumentInTheShapeWordPadWrites)
{
    // The byte e9 tells the two fonts apart: it is é in the Western font \f1 but would be й in
    // code page 1251, so \f1 must switch the decoding although the document header names 1251.
    // \fs22 gives 11 points. The second space after \lang9 is text and separates the two words.
    const char wordPad[]
        = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\nouicompat\\deflang1049{\\fonttbl{"
          "\\f0\\fnil\\fcharset204 "
          "Calibri;}{\\f1\\fnil\\fcharset0 Calibri;}}\r\n"
          "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
          "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
          "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f0\\fs22\\lang1049 "
          "\\'cf\\'ee\\'ea\\'f0\\'fb\\'f2\\'e8\\'e5\\b0\\par\r\n"
          "\\pard\\sa200\\sl276\\slmult1\\cf1\\'e7\\'e2\\'b8\\'e7\\'e4\\'fb\\cf0\\f1\\lang9  "
          "caf\\'e9\\par\r\n"
          "}\r\n";
    QTextDocument document;
    ReadRtf(wordPad, document);
    EXPECT_EQ(BlocksText(document).toStdString(), U(u"Покрытие\nзвёзды café").toStdString());
    const QTextCursor title = Find(document, U(u"Покрытие"));
    EXPECT_EQ(title.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(title.charFormat().fontPointSize(), 11);
    EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(Find(document, U(u"звёзды")).charFormat().foreground().color(), QColor(255, 0, 0));
}

// The program's own About text: a UTF-8 source whose lines are saved in code page 1251, each
// followed by CR LF, and read back from that file.
TEST(Rtf, ReadsTheAboutText)
{
    const QString source
        = QString::fromUtf8(ReadFile(SourceDir / ".." / ".." / "forms" / "About.rtf"));
    ASSERT_TRUE(source.startsWith(R"({\rtf1\ansi\ansicpg1251)"));
    // The encoding step below can only be exercised by plain letters; \' escapes are ASCII and
    // would pass through it unchanged.
    EXPECT_FALSE(source.contains(R"(\')")) << "letters are meant to be plain characters";

    QStringEncoder cp1251("windows-1251");
    // Whether a codec can be had by name depends on how Qt was built, so stop here rather than
    // encode with an invalid one.
    ASSERT_TRUE(cp1251.isValid());
    QString lines = source;
    // Expects bare LF line ends in the source; an existing CR LF would turn into CR CR LF.
    lines.replace("\n", "\r\n");
    const QByteArray saved = cp1251.encode(lines);
    ASSERT_FALSE(cp1251.hasError());
    // Covers an encoder that puts a substitute byte in place of a letter without reporting an
    // error.
    ASSERT_FALSE(saved.contains('\x1A')) << "a character that code page 1251 lacks";

    QTextDocument document;
    ReadRtf(saved, document);
    const QString text = BlocksText(document);

    const QTextBlock title = document.begin();
    EXPECT_EQ(title.text().toStdString(), U(u"Тренажёр наблюдателя покрытий звёзд").toStdString());
    EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
    // The first fragment is the title's first run of uniform format, so only its beginning is
    // tested for bold.
    EXPECT_EQ(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_GE(document.blockCount(), 5);
    // A doubled \par in the source would show up here as an empty block; the title and the
    // paragraph count alone would not reveal it.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        EXPECT_FALSE(block.text().trimmed().isEmpty()) << "empty paragraph " << block.blockNumber();

    // Raw line breaks vanish when RTF is read, so a phrase that runs over two source lines matches
    // only if a space was kept at the break.
    for (const char16_t *phrase :
        { u"покрытий звёзд астероидами", u"«Пробел»", u"секундомер", u"F9", u"Esc",
            u"личное уравнение", u"Среднее квадратическое отклонение", u"исключить из расчёта",
            u"калибровку", u"«время компьютера — показание секундомера»" })
        EXPECT_TRUE(text.contains(U(phrase))) << QString::fromUtf16(phrase).toStdString();
    // Nothing of the markup may show: no control words, braces, or undecodable bytes.
    for (const QChar markup : { u'\\', u'{', u'}', u'\uFFFD' })
        EXPECT_FALSE(text.contains(markup)) << QString(markup).toStdString();
    EXPECT_FALSE(text.contains("Sans")) << "the font table leaked into the text";
}

} // namespace
