#pragma once

#include <string>

//! Where the trial thread's protocol lines go (the protocol memo). Called on the user-interface
//! thread only.
class TLogTarget
{
public:
    virtual ~TLogTarget() = default;
    //! Appends one line (UTF-8) as the new last line and puts the caret at its start.
    virtual void AppendLine(const std::string &line) = 0;

protected:
    TLogTarget() = default;
    TLogTarget(const TLogTarget &) = default;
    TLogTarget &operator=(const TLogTarget &) = default;
};
