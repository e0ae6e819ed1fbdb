#pragma once
// A settings file in the INI form: "[section]" lines, then "key=value" lines.

#include <cstdint>
#include <string>

//! Reads and writes whole numbers in an INI file. Every call goes to the file itself; nothing is
//! cached. Section and key names compare without regard to ASCII letter case; where a section or
//! a key occurs twice, the first one counts.
class TIniFile
{
public:
    //! Touches no file.
    explicit TIniFile(std::string fileName);

    //! The value of the key: decimal with an optional sign, or hexadecimal after "$", "0x" or "0X"
    //! (a 32-bit pattern, at most eight significant digits), blanks and one pair of double quotes
    //! around it ignored. Anything else, a number outside 32 bits, or a missing file, section or
    //! key gives def.
    int32_t ReadInteger(const std::string &section, const std::string &key, int32_t def) const;

    //! Writes the value in decimal. Only the key's own line changes; a missing key is added after
    //! the section's last key line, a missing section at the end of the file, a missing file is
    //! created; every other byte of the file stays as it was. Throws EIniFileException
    //! "Unable to write to <file name>" when the file cannot be read or written, leaving it as it
    //! was.
    void WriteInteger(const std::string &section, const std::string &key, int32_t value);

    const std::string &FileName() const { return FFileName; }

private:
    std::string FFileName;
};
