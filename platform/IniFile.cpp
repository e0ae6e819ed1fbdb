/*
 * Reads and writes single 32-bit integers in an INI text file, leaving the other lines' text as it
 * was. Both operations read the whole file anew, cut it into lines and look up the key; no
 * contents are kept between calls. The lookup yields offsets into that text, so a read parses the
 * value in place and a write makes its edit there and saves the result atomically. The offsets
 * hold only until the text is edited.
 */
#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/TextConv.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr size_t None = std::string::npos;
constexpr size_t MaxHexDigits = 8;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c)
{
    // Only ASCII letters are folded, so other characters in a name must match byte for byte.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

//! 0 when the file was read, otherwise the errno of the failure (ENOENT: no such file).
int ReadFileBytes(const std::string &path, std::string &bytes)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the check after fstat
    // then refuses anything but a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    }
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno != EINTR) {
                error = errno;
            }
        } else if (got == 0) {
            break;
        } else {
            bytes.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return error;
}

//! One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its line ending.
struct TLine
{
    size_t begin;
    size_t contentEnd;
    size_t end;
};

std::vector<TLine> SplitLines(const std::string &text)
{
    std::vector<TLine> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t newline = text.find('\n', begin);
        const size_t end = newline == None ? text.size() : newline + 1;
        size_t contentEnd = newline == None ? end : newline;
        // The "\r" counts as part of the line ending: "a\r\nb" gives { 0, 1, 3 } and { 3, 4, 4 }.
        // Each line begins where the one before it ends.
        if (contentEnd > begin && text[contentEnd - 1] == '\r') {
            --contentEnd;
        }
        lines.push_back({ begin, contentEnd, end });
        begin = end;
    }
    return lines;
}

//! Where a section and its key stand in the file, as line indexes (None when absent).
struct TKeyPlace
{
    size_t header = None;
    size_t lastKeyLine = None;
    size_t keyLine = None;
    size_t equalsSign = None; //!< offset in the file of the key line's "="
};

TKeyPlace FindKey(const std::string &text, const std::vector<TLine> &lines,
    std::string_view section, std::string_view key)
{
    TKeyPlace place;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view content(
            text.data() + lines[i].begin, lines[i].contentEnd - lines[i].begin);
        const std::string_view trimmed = Trim(content);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            // A line with "[" but no "]" is no header and is treated below as a possible key line.
            if (close != None) {
                if (place.header != None) {
                    break; // the first section of that name ends here
                }
                if (SameName(Trim(trimmed.substr(1, close - 1)), section)) {
                    place.header = i;
                }
                continue;
            }
        }
        if (place.header == None || trimmed.empty() || trimmed.front() == ';'
            || trimmed.front() == '#') {
            continue;
        }
        // Searched in the untrimmed content, so that adding lines[i].begin gives the true offset
        // in the file.
        const size_t equals = content.find('=');
        if (equals == None || Trim(content.substr(0, equals)).empty()) {
            continue;
        }
        // WriteInteger adds a new key after this line, ahead of any blank lines and comments that
        // close the section.
        place.lastKeyLine = i;
        // When a key is repeated, its first line wins for reading and writing alike.
        if (place.keyLine == None && SameName(Trim(content.substr(0, equals)), key)) {
            place.keyLine = i;
            place.equalsSign = lines[i].begin + equals;
        }
    }
    return place;
}

// Takes an optional sign, then decimal digits, or hexadecimal ones after "$" or "0x"; one pair of
// quotes may enclose it all. Anything left over, such as a trailing comment, makes it fail, and
// value is then untouched.
bool ParseInteger(std::string_view text, int32_t &value)
{
    text = Trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = Trim(text.substr(1, text.size() - 2));
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool hex = false;
    if (!text.empty() && text.front() == '$') {
        hex = true;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    // Applies to decimal numbers: -2147483648 is accepted, 2147483648 is not. Testing after each
    // digit also keeps magnitude from overflowing.
    const uint64_t limit = negative ? uint64_t { 1 } << 31 : (uint64_t { 1 } << 31) - 1;
    uint64_t magnitude = 0;
    size_t significant = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        if (hex) {
            // Leading zeros are not counted: $00000000FF is accepted, while $100000000 has nine
            // significant digits and fails.
            if (magnitude != 0 || digit != 0) {
                if (++significant > MaxHexDigits) {
                    return false;
                }
            }
            magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
        } else {
            magnitude = magnitude * 10 + static_cast<uint64_t>(digit);
            if (magnitude > limit) {
                return false;
            }
        }
    }
    // A hexadecimal number is a 32-bit pattern; negation wraps like the machine word.
    const auto pattern = static_cast<uint32_t>(magnitude);
    // $FFFFFFFF gives -1 and -$FFFFFFFF gives 1. For -2147483648 the subtraction yields 0x80000000
    // again, the pattern of the lowest int32_t.
    value = static_cast<int32_t>(negative ? 0u - pattern : pattern);
    return true;
}

std::string LineEndingOf(const std::string &text)
{
    // The first line break decides for the whole file; a text without one gets "\n".
    const size_t newline = text.find('\n');
    if (newline != None && newline > 0 && text[newline - 1] == '\r') {
        return "\r\n";
    }
    return "\n";
}

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{ }

int32_t TIniFile::ReadInteger(const std::string &section, const std::string &key, int32_t def) const
{
    std::string text;
    // A file that is missing or cannot be read gives def, just like an absent key or a value that
    // does not parse.
    if (ReadFileBytes(FFileName, text) != 0) {
        return def;
    }
    const std::vector<TLine> lines = SplitLines(text);
    const TKeyPlace place = FindKey(text, lines, section, key);
    if (place.keyLine == None) {
        return def;
    }
    const size_t valueBegin = place.equalsSign + 1;
    const std::string_view valueText(
        text.data() + valueBegin, lines[place.keyLine].contentEnd - valueBegin);
    int32_t value = 0;
    return ParseInteger(valueText, value) ? value : def;
}

void TIniFile::WriteInteger(const std::string &section, const std::string &key, int32_t value)
{
    const auto failure = [this]() { return EIniFileException("Unable to write to " + FFileName); };
    std::string text;
    // A missing file counts as empty text, so the section and key start a new file.
    if (const int error = ReadFileBytes(FFileName, text); error != 0 && error != ENOENT) {
        // Without the old text the other lines could not be kept.
        throw failure();
    }
    const std::string eol = LineEndingOf(text);
    const std::string number = IntToStr(value);
    const std::vector<TLine> lines = SplitLines(text);
    const TKeyPlace place = FindKey(text, lines, section, key);

    if (place.keyLine != None) {
        const TLine &line = lines[place.keyLine];
        size_t valueBegin = place.equalsSign + 1;
        size_t valueEnd = line.contentEnd;
        // Blanks around the old value are kept: writing 42 turns "Size = 10" into "Size = 42".
        while (valueBegin < valueEnd && IsBlank(text[valueBegin])) {
            ++valueBegin;
        }
        while (valueEnd > valueBegin && IsBlank(text[valueEnd - 1])) {
            --valueEnd;
        }
        // In a value of blanks only, the number goes right after "=" and the blanks stay behind
        // it.
        if (valueBegin == valueEnd) {
            valueBegin = valueEnd = place.equalsSign + 1;
        }
        text.replace(valueBegin, valueEnd - valueBegin, number);
    } else if (place.header != None) {
        // A section without keys gets the new line directly below its header.
        const TLine &after = lines[place.lastKeyLine != None ? place.lastKeyLine : place.header];
        std::string inserted = key + "=" + number + eol;
        if (text[after.end - 1] != '\n') {
            inserted.insert(0, eol); // the last line of the file had no line ending
        }
        text.insert(after.end, inserted);
    } else {
        // Without this the new header would be glued to an unfinished last line.
        if (!text.empty() && text.back() != '\n') {
            text += eol;
        }
        text += "[" + section + "]" + eol + key + "=" + number + eol;
    }

    try {
        // The save replaces the file only when complete, so a failure leaves the old settings in
        // place and is reported with the same exception as a failed read.
        SaveBytesToFileAtomic(FFileName, text);
    } catch (const Exception &) {
        throw failure();
    }
}
