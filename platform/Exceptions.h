#pragma once
// The run-time library's exceptions. Messages are UTF-8; the user interface shows them in the
// error box as they are.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string &message) : std::runtime_error(message) { }
    std::string Message() const { return what(); }
};

//! A text that is not a number ("'%s' is not a valid integer value").
class EConvertError : public Exception
{
    using Exception::Exception;
};

//! A settings file that cannot be written ("Unable to write to %s").
class EIniFileException : public Exception
{
    using Exception::Exception;
};

//! A file that cannot be created ("Cannot create file "%s". %s").
class EFCreateError : public Exception
{
    using Exception::Exception;
};

//! A file that cannot be opened ("Cannot open file "%s". %s").
class EFOpenError : public Exception
{
    using Exception::Exception;
};

//! A file that was created but could not be written to the end.
class EWriteError : public Exception
{
    using Exception::Exception;
};
