// The class library's exception family, as far as the system lets platform
// errors reach its callers.
#pragma once

#include "UnicodeString.h"

#include <stdexcept>

class Exception : public std::runtime_error {
public:
    explicit Exception(const UnicodeString& message)
        : std::runtime_error(message.ToUtf8()), Message(message) {}
    UnicodeString Message;
};

class EConvertError : public Exception {
    using Exception::Exception;
};
// A file that cannot be opened, read or written.
class EFOpenError : public Exception {
    using Exception::Exception;
};
class EReadError : public Exception {
    using Exception::Exception;
};
class EWriteError : public Exception {
    using Exception::Exception;
};
// A string list index out of range, or a duplicate that the list refuses.
class EStringListError : public Exception {
    using Exception::Exception;
};
