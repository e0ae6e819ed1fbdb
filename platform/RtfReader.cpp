/*
 * Turns the bytes of an RTF text into formatted paragraphs of a QTextDocument in a single pass.
 * The reader's loop handles braces, control words and text bytes as they come, while a stack of
 * group states holds the formatting in force. Shown text moves through two buffers, first as
 * undecoded bytes and then as decoded characters, and reaches the document through a cursor in the
 * format of the current group. The buffers therefore have to be flushed before a brace or a
 * formatting word changes that state. Font and colour tables fill lookup maps on the way, which
 * later text uses to choose its code page and colours.
 */
#include "platform/RtfReader.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int DefaultCodePage = 1252;
// Deeper groups share the state of the deepest one kept, so that a flood of braces cannot eat
// memory; real documents stay far below this.
constexpr std::size_t MaxGroupDepth = 1000;
// In half-points: 1638 pt, the largest size word processors offer.
constexpr int MaxFontSize = 3276;
// Keeps the digits of a parameter within int: a value at this limit times ten plus nine still fits
// in 64 bits, and its negative still fits in an int.
constexpr int64_t MaxParameter = std::numeric_limits<int32_t>::max();
// Spacing and indents beyond 22 inches (the widest page word processors offer) are cut there.
constexpr int MaxTwips = 31680;
// The document's layout counts pixels at 96 per inch: 1440 twips make 96 pixels.
constexpr double TwipsPerPixel = 15.0;

// Decides what becomes of a group's words and text: formatting and output, nothing at all, or
// entries for the font or colour table. A nested group starts with the destination of the group
// around it, so whatever lies inside a skipped group is skipped too.
enum class TDestination { Text, Skip, FontTable, ColorTable };

//! What a group carries: braces save it, and the closing brace brings the saved one back.
struct TGroupState
{
    TDestination Destination = TDestination::Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool Hidden = false;
    int FontSize = 0; // half-points; 0 leaves the document's default size
    int Color = 0; // indexes into the colour table; 0 or a missing entry is "automatic"
    int Highlight = 0;
    int Font = -1; // -1: the default font (\deff)
    int UnicodeSkip = 1; // \uc: characters that follow \uN for readers without Unicode
    Qt::Alignment Alignment = Qt::AlignLeft;
    // Paragraph spacing and indents in twips (1/20 pt)
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    int FirstIndent = 0;

    void ResetParagraph()
    {
        Alignment = Qt::AlignLeft;
        SpaceBefore = SpaceAfter = LeftIndent = RightIndent = FirstIndent = 0;
    }

    // Serves \plain. Destination, UnicodeSkip and the paragraph properties are left alone, since
    // they are not character formatting.
    void ResetCharacter()
    {
        Bold = Italic = Underline = StrikeOut = Hidden = false;
        FontSize = 0;
        Color = Highlight = 0;
        Font = -1;
    }
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The -1 for a character that is no hexadecimal digit is what ends the digit loop in ReadHexByte.
int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template<std::size_t N> bool IsOneOf(std::string_view word, const std::string_view (&words)[N])
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// Groups whose text is never shown; destinations marked with \* are skipped as well.
constexpr std::string_view SkippedDestinations[]
    = { "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
          "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable", "revtbl",
          "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore",
          "latentstyles", "pgdsctbl", "filetbl", "fldinst", "nonshppict", "bkmkstart", "bkmkend",
          "pn", "xe", "tc", "txe", "annotation", "atnid", "atnauthor", "userprops", "template" };

struct TSpecialCharacter
{
    std::string_view Word;
    char16_t Character;
};

// U+2028 breaks the line without starting a new paragraph. A table has no structure of its own
// here: each \cell gives a tab and \row ends a paragraph, so a row reads as one tab-separated
// line.
constexpr TSpecialCharacter SpecialCharacters[] = { { "line", u'\u2028' }, { "tab", u'\t' },
    { "cell", u'\t' }, { "emdash", u'\u2014' }, { "endash", u'\u2013' }, { "bullet", u'\u2022' },
    { "lquote", u'\u2018' }, { "rquote", u'\u2019' }, { "ldblquote", u'\u201C' },
    { "rdblquote", u'\u201D' }, { "emspace", u'\u2003' }, { "enspace", u'\u2002' } };

// Every underline style listed is shown as the same plain underline.
constexpr std::string_view UnderlineWords[]
    = { "ul", "uld", "uldb", "ulw", "uldash", "ulwave", "ulth" };
constexpr std::string_view ParagraphBreaks[] = { "par", "sect", "page", "row" };

struct TCharsetCodePage
{
    int Charset;
    int CodePage;
};

// Charset 204, for example, gives code page 1251. A charset without an entry must stay out of the
// table to fall back to the document's code page; 0 is listed, so such a font uses 1252 even when
// \ansicpg names another page.
constexpr TCharsetCodePage CharsetCodePages[]
    = { { 0, 1252 }, { 77, 10000 }, { 128, 932 }, { 129, 949 }, { 130, 1361 }, { 134, 936 },
          { 136, 950 }, { 161, 1253 }, { 162, 1254 }, { 163, 1258 }, { 177, 1255 }, { 178, 1256 },
          { 186, 1257 }, { 204, 1251 }, { 222, 874 }, { 238, 1250 }, { 255, 437 } };

//! The code page of a font's \fcharset; 0 when the font uses the document's code page (the
//! default and the symbol character sets, and any the reader does not know).
int CodePageOfCharset(int charset)
{
    const auto found = std::find_if(std::begin(CharsetCodePages), std::end(CharsetCodePages),
        [charset](const TCharsetCodePage &entry) { return entry.Charset == charset; });
    return found != std::end(CharsetCodePages) ? found->CodePage : 0;
}

class TRtfReader
{
public:
    // Keeps a pointer into rtf instead of a copy, so the byte array must outlive the reader and
    // stay unchanged meanwhile. The position and the done flag are not reset, so one reader serves
    // one Read.
    TRtfReader(const QByteArray &rtf, QTextDocument &document)
        : FData(rtf.constData()), FSize(rtf.size()), FCursor(&document)
    { }

    void Read()
    {
        // This bottom state belongs to no group and is never popped, so State() has an element to
        // return even for text before the first brace or after a stray closing one. The outermost
        // group then makes the stack two deep.
        FStack.emplace_back();
        // Groups the many small insertions into one edit, so that the document does not have to
        // react to each of them.
        FCursor.beginEditBlock();
        while (FPos < FSize && !FDone) {
            const char c = FData[FPos++];
            switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                CloseGroup();
                break;
            case '\\':
                ReadControl();
                break;
            // Bare line breaks in the source are only layout of the file. One right after a
            // backslash is different and is consumed in ReadControl.
            case '\r':
            case '\n':
                break;
            default:
                TextByte(c);
                break;
            }
        }
        // Input that breaks off before the outermost closing brace still gets its buffered text
        // written and its last paragraph formatted.
        if (!FDone)
            EndDocument();
        FCursor.endEditBlock();
    }

private:
    TGroupState &State() { return FStack.back(); }

    void OpenGroup()
    {
        Flush();
        FSkipCount = 0;
        // The bottom state and 1000 groups fit. The 1001st nested brace only raises the counter,
        // and from then on each further opening brace must be counted as well, so that the closing
        // ones pair up.
        if (FOverflowDepth > 0 || FStack.size() > MaxGroupDepth)
            ++FOverflowDepth;
        else
            FStack.push_back(State());
    }

    void CloseGroup()
    {
        Flush();
        FSkipCount = 0;
        // Counted groups are the innermost ones, so they have to be closed before a real state is
        // popped.
        if (FOverflowDepth > 0) {
            --FOverflowDepth;
        } else if (FStack.size() > 2) {
            FStack.pop_back();
        } else if (FStack.size() == 2) {
            // The document ends with its outermost group; what follows is not part of it.
            EndDocument();
            // Popped after EndDocument, which still needs the outermost group's state for the last
            // text and the paragraph format.
            FStack.pop_back();
        }
    }

    // Flush comes first because it may create the paragraph that an earlier \par left pending.
    // With "a\par b}" it starts the block for b, which then gets its format. With "a\par}" the
    // break is still pending and the cursor stands in a's block, whose format was already set at
    // the \par and must not be overwritten.
    void EndDocument()
    {
        Flush();
        // The last paragraph takes the paragraph properties in force at the end.
        if (!FBreakPending)
            FCursor.setBlockFormat(BlockFormat());
        FDone = true;
    }

    // Runs with FPos just after the backslash; a backslash that ends the input is ignored. While
    // fallback characters are being skipped, a control symbol or a control word counts as one
    // character.
    void ReadControl()
    {
        if (FPos >= FSize)
            return;
        if (IsLetter(FData[FPos])) {
            ReadControlWord();
            return;
        }
        const char symbol = FData[FPos++];
        // Handled before the skip check because its hexadecimal digits must be consumed even when
        // the byte is skipped; otherwise they would show up as text.
        if (symbol == '\'') {
            ReadHexByte();
            return;
        }
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        // Text before the symbol must be in the document first, since \* changes the destination
        // and an escaped line break formats the paragraph the cursor is in.
        Flush();
        ControlSymbol(symbol);
    }

    // Reads the longest run of letters, an optional signed number and one delimiting space. In
    // "\fs24 Hi" the word is "fs", the parameter 24 and the text "Hi"; a second space would be
    // text.
    void ReadControlWord()
    {
        const std::size_t start = FPos;
        while (FPos < FSize && IsLetter(FData[FPos]))
            ++FPos;
        const std::string_view word(FData + start, FPos - start);

        bool hasParam = false;
        bool negative = false;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input as text.
        if (FPos + 1 < FSize && FData[FPos] == '-' && IsDigit(FData[FPos + 1])) {
            negative = true;
            ++FPos;
        }
        int64_t value = 0;
        while (FPos < FSize && IsDigit(FData[FPos])) {
            hasParam = true;
            // Limiting after each digit prevents overflow however long the number is:
            // "99999999999" ends as 2147483647.
            value = std::min(value * 10 + (FData[FPos] - '0'), MaxParameter);
            ++FPos;
        }
        if (FPos < FSize && FData[FPos] == ' ')
            ++FPos;
        const int param = static_cast<int>(negative ? -value : value);

        // Comes before the skip check and the destination check, because the raw bytes must be
        // jumped over in any case; a brace among them would upset the group stack. The jump stops
        // at the end of the input.
        if (word == "bin") {
            // Raw bytes follow; they may hold anything, braces included.
            if (param > 0)
                FPos += std::min<std::size_t>(static_cast<std::size_t>(param), FSize - FPos);
            if (FSkipCount > 0)
                --FSkipCount;
            return;
        }
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        if (word == "u" && hasParam) {
            UnicodeCharacter(param);
            return;
        }
        Flush();
        ControlWord(word, hasParam, param);
    }

    // Does not flush either, so a double-byte character written as two escapes is decoded as one:
    // \'82\'a0 in code page 932 gives U+3042. One digit is accepted; with none, nothing is added.
    void ReadHexByte()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && FPos < FSize && HexValue(FData[FPos]) >= 0) {
            value = value * 16 + HexValue(FData[FPos]);
            ++FPos;
            ++digits;
        }
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        if (digits > 0 && (value >= 0x20 || value == '\t'))
            AppendByte(static_cast<char>(value));
    }

    void TextByte(char c)
    {
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        // A semicolon closes a colour entry here; any other text in the table is dropped by
        // AppendByte.
        if (State().Destination == TDestination::ColorTable && c == ';') {
            EndColor();
            return;
        }
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return;
        AppendByte(c);
    }

    // Tested when a character arrives, not when it is written, so the buffers hold nothing but
    // text meant to be shown.
    bool ShowsText() { return State().Destination == TDestination::Text && !State().Hidden; }

    void AppendByte(char c)
    {
        if (ShowsText())
            FBytes.append(c);
    }

    void AppendChar(char16_t c)
    {
        if (!ShowsText())
            return;
        // Bytes received earlier must be decoded first, or this character would overtake them.
        FlushBytes();
        FText.append(QChar(c));
    }

    void UnicodeCharacter(int value)
    {
        // Values above 32767 are written negative; characters beyond the 16-bit range come as
        // two surrogates, each with its own \u.
        int64_t code = value < 0 ? int64_t(value) + 65536 : value;
        if (code > 0 && ShowsText()) {
            FlushBytes();
            if (code <= 0xFFFF)
                FText.append(QChar(static_cast<char16_t>(code)));
            else if (code <= 0x10FFFF) {
                const char32_t character = static_cast<char32_t>(code);
                FText.append(QString::fromUcs4(&character, 1));
            }
        }
        // Set even when the character was dropped or hidden, so that its fallback is passed over
        // just the same.
        FSkipCount = State().UnicodeSkip;
    }

    void ControlSymbol(char symbol)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            AppendByte(symbol);
            break;
        case '~':
            AppendChar(u'\u00A0');
            break;
        case '-':
            AppendChar(u'\u00AD');
            break;
        case '_':
            AppendChar(u'\u2011');
            break;
        case '*':
            // Takes effect before the destination's own word is read, so ControlWord ignores that
            // word, known or not. The state popped at the closing brace ends the skipping.
            State().Destination = TDestination::Skip;
            break;
        case '\r':
        case '\n':
            // With a backslash before CR LF, the CR makes the paragraph and the main loop drops
            // the LF, so one break results.
            Paragraph();
            break;
        default:
            break;
        }
    }

    void ControlWord(std::string_view word, bool hasParam, int param)
    {
        switch (State().Destination) {
        case TDestination::Skip:
            return;
        case TDestination::FontTable:
            FontTableWord(word, param);
            return;
        case TDestination::ColorTable:
            ColorTableWord(word, param);
            return;
        case TDestination::Text:
            break;
        }
        // A switch without a number turns the property on, as does any number but zero: \b and \b1
        // start bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        // Each function returns true when it has claimed the word, which stops the chain; a word
        // that none claims has no effect.
        DocumentWord(word, param) || CharacterWord(word, on, param) || ParagraphWord(word, param)
            || SpecialCharacter(word);
    }

    // Code page and default font are kept per document, so a closing brace does not undo them. The
    // last word counts: after \ansi\ansicpg1251 the page is 1251. The destination, in contrast,
    // belongs to the group.
    bool DocumentWord(std::string_view word, int param)
    {
        TGroupState &state = State();
        if (word == "ansicpg")
            FCodePage = param;
        else if (word == "ansi")
            FCodePage = DefaultCodePage;
        else if (word == "mac")
            FCodePage = 10000;
        else if (word == "pc")
            FCodePage = 437;
        else if (word == "pca")
            FCodePage = 850;
        else if (word == "deff")
            FDefaultFont = param;
        else if (word == "fonttbl")
            state.Destination = TDestination::FontTable;
        else if (word == "colortbl")
            state.Destination = TDestination::ColorTable;
        else if (IsOneOf(word, SkippedDestinations))
            state.Destination = TDestination::Skip;
        else
            return false;
        return true;
    }

    bool CharacterWord(std::string_view word, bool on, int param)
    {
        TGroupState &state = State();
        if (word == "plain")
            state.ResetCharacter();
        else if (word == "b")
            state.Bold = on;
        else if (word == "i")
            state.Italic = on;
        else if (IsOneOf(word, UnderlineWords))
            state.Underline = on;
        else if (word == "ulnone")
            state.Underline = false;
        else if (word == "strike")
            state.StrikeOut = on;
        else if (word == "v")
            state.Hidden = on;
        else if (word == "fs")
            state.FontSize = param > 0 ? std::min(param, MaxFontSize) : 0;
        else if (word == "cf")
            state.Color = param;
        else if (word == "highlight" || word == "cb")
            state.Highlight = param;
        else if (word == "f")
            state.Font = param;
        else if (word == "uc")
            state.UnicodeSkip = std::max(param, 0);
        else
            return false;
        return true;
    }

    bool ParagraphWord(std::string_view word, int param)
    {
        TGroupState &state = State();
        // The limit keeps sizes reasonable. Of these measures only the first-line indent may stay
        // negative, which makes a hanging indent.
        const int twips = std::clamp(param, -MaxTwips, MaxTwips);
        if (word == "pard")
            state.ResetParagraph();
        else if (word == "ql")
            state.Alignment = Qt::AlignLeft;
        else if (word == "qc")
            state.Alignment = Qt::AlignHCenter;
        else if (word == "qr")
            state.Alignment = Qt::AlignRight;
        else if (word == "qj" || word == "qd")
            state.Alignment = Qt::AlignJustify;
        else if (word == "sb")
            state.SpaceBefore = std::max(twips, 0);
        else if (word == "sa")
            state.SpaceAfter = std::max(twips, 0);
        else if (word == "li")
            state.LeftIndent = std::max(twips, 0);
        else if (word == "ri")
            state.RightIndent = std::max(twips, 0);
        else if (word == "fi")
            state.FirstIndent = twips;
        else if (IsOneOf(word, ParagraphBreaks))
            Paragraph();
        else
            return false;
        return true;
    }

    bool SpecialCharacter(std::string_view word)
    {
        const auto found = std::find_if(std::begin(SpecialCharacters), std::end(SpecialCharacters),
            [word](const auto &special) { return special.Word == word; });
        if (found == std::end(SpecialCharacters))
            return false;
        AppendChar(found->Character);
        return true;
    }

    // The Font field of the group state serves as the number of the entry being defined. After
    // \f1\fcharset204, text in font 1 is decoded with code page 1251, so byte 0xCF becomes U+041F.
    void FontTableWord(std::string_view word, int param)
    {
        TGroupState &state = State();
        if (word == "f") {
            state.Font = param;
        } else if (word == "fcharset" && state.Font >= 0) {
            if (const int codePage = CodePageOfCharset(param); codePage != 0)
                FFontCodePages[state.Font] = codePage;
            else
                FFontCodePages.erase(state.Font);
        } else if (word == "cpg" && state.Font >= 0 && param > 0) {
            FFontCodePages[state.Font] = param;
        }
    }

    void ColorTableWord(std::string_view word, int param)
    {
        const int component = std::clamp(param, 0, 255);
        if (word == "red")
            FRed = component;
        else if (word == "green")
            FGreen = component;
        else if (word == "blue")
            FBlue = component;
        else
            return;
        FColorGiven = true;
    }

    // Each semicolon adds an entry, even an empty one, so that positions match the indexes in \cf.
    // For ";\red255\green0\blue0;" entry 0 is an invalid QColor, meaning automatic, and entry 1 is
    // red. The components are reset, so one that the next entry omits counts as 0.
    void EndColor()
    {
        FColors.push_back(FColorGiven ? QColor(FRed, FGreen, FBlue) : QColor());
        FRed = FGreen = FBlue = 0;
        FColorGiven = false;
    }

    void Paragraph()
    {
        // ControlSymbol calls this without looking at the destination, so a line break escaped
        // inside a table or a skipped group is stopped here.
        if (State().Destination != TDestination::Text)
            return;
        // A break still pending means that nothing was written since the last one, so this
        // paragraph is empty and needs its block now. "a\par\par b" thus gives three blocks, the
        // middle one empty.
        if (FBreakPending)
            FCursor.insertBlock();
        // A paragraph takes the properties in force at its end, so words such as \qc still count
        // when they come after its text.
        FCursor.setBlockFormat(BlockFormat());
        // The block is made when something follows, so the document's closing \par leaves no
        // empty paragraph behind.
        FBreakPending = true;
    }

    QColor ColorAt(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < FColors.size() ? FColors[index]
                                                                              : QColor();
    }

    // Weight, italics, underline and strike-out are set explicitly, whereas size and colours are
    // left unset when the state names none, so the document's defaults apply. The division keeps
    // half points: \fs23 gives 11.5.
    QTextCharFormat CharFormat()
    {
        const TGroupState &state = State();
        QTextCharFormat format;
        format.setFontWeight(state.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state.Italic);
        format.setFontUnderline(state.Underline);
        format.setFontStrikeOut(state.StrikeOut);
        if (state.FontSize > 0)
            format.setFontPointSize(state.FontSize / 2.0);
        if (const QColor color = ColorAt(state.Color); color.isValid())
            format.setForeground(color);
        if (const QColor color = ColorAt(state.Highlight); color.isValid())
            format.setBackground(color);
        return format;
    }

    // An indent of 720 twips, half an inch, becomes 48 pixels.
    QTextBlockFormat BlockFormat()
    {
        const TGroupState &state = State();
        QTextBlockFormat format;
        format.setAlignment(state.Alignment);
        format.setTopMargin(state.SpaceBefore / TwipsPerPixel);
        format.setBottomMargin(state.SpaceAfter / TwipsPerPixel);
        format.setLeftMargin(state.LeftIndent / TwipsPerPixel);
        format.setRightMargin(state.RightIndent / TwipsPerPixel);
        format.setTextIndent(state.FirstIndent / TwipsPerPixel);
        return format;
    }

    //! The decoder of a code page, or nullptr when there is none for it.
    QStringDecoder *Decoder(int codePage)
    {
        auto found = FDecoders.find(codePage);
        if (found == FDecoders.end()) {
            std::unique_ptr<QStringDecoder> decoder;
            // Code page 1251 is tried as "windows-1251" and then as "cp1251". Which names are
            // known depends on the Qt build.
            for (const char *prefix : { "windows-", "cp" }) {
                decoder = std::make_unique<QStringDecoder>(
                    (prefix + QByteArray::number(codePage)).constData(),
                    QStringConverter::Flag::Stateless);
                if (decoder->isValid())
                    break;
                decoder.reset();
            }
            // A failure is stored as nullptr too, so the names are not tried again for each run of
            // text.
            found = FDecoders.emplace(codePage, std::move(decoder)).first;
        }
        return found->second.get();
    }

    // Tries the font's code page, then the document's, then 1252, and ends with Latin-1, which
    // needs no lookup, so there is a decoder in every case. The font is read from the current
    // state, so buffered bytes must be decoded before the font changes.
    QStringDecoder &CurrentDecoder()
    {
        const int font = State().Font >= 0 ? State().Font : FDefaultFont;
        if (const auto found = FFontCodePages.find(font); found != FFontCodePages.end()) {
            if (QStringDecoder *decoder = Decoder(found->second))
                return *decoder;
        }
        if (QStringDecoder *decoder = Decoder(FCodePage))
            return *decoder;
        if (QStringDecoder *decoder = Decoder(DefaultCodePage))
            return *decoder;
        return FLatin1;
    }

    // Decodes the collected bytes in one call, which keeps multi-byte characters whole. FText
    // always holds the earlier text, hence the append.
    void FlushBytes()
    {
        if (FBytes.isEmpty())
            return;
        FText.append(CurrentDecoder().decode(FBytes));
        FBytes.clear();
    }

    void Flush()
    {
        FlushBytes();
        if (FText.isEmpty())
            return;
        // A pending break becomes a block here, when real text follows it; formatting words alone
        // do not create one. The new block gets its final format later, in Paragraph or
        // EndDocument.
        if (FBreakPending) {
            FCursor.insertBlock();
            FBreakPending = false;
        }
        FCursor.insertText(FText, CharFormat());
        FText.clear();
    }

    const char *FData;
    std::size_t FSize;
    std::size_t FPos = 0;
    bool FDone = false;

    // The bottom state, then one per open group. References from State() become invalid when a
    // group opens.
    std::vector<TGroupState> FStack;
    std::size_t FOverflowDepth = 0;
    int FSkipCount = 0; // fallback characters of \uN still to skip

    int FCodePage = DefaultCodePage;
    int FDefaultFont = 0;
    std::map<int, int> FFontCodePages;
    std::map<int, std::unique_ptr<QStringDecoder>> FDecoders; // nullptr: no such code page
    QStringDecoder FLatin1 { QStringConverter::Latin1 };

    std::vector<QColor> FColors;
    int FRed = 0;
    int FGreen = 0;
    int FBlue = 0;
    // Tells an entry that names a colour, black included, from an empty one.
    bool FColorGiven = false;

    QTextCursor FCursor;
    QByteArray FBytes; // text bytes in the current code page, not yet decoded
    QString FText; // decoded text in the current format, not yet in the document
    bool FBreakPending = false;
};

} // namespace

// Replaces the whole content of the document. No RTF signature is checked: input without groups or
// control words is taken as text in the default code page, and empty input leaves an empty
// document.
void ReadRtf(const QByteArray &rtf, QTextDocument &document)
{
    document.clear();
    TRtfReader(rtf, document).Read();
}
