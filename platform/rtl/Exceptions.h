// The exception family of the run-time layer: every error the library raises
// is an Exception carrying a user-readable message.
#pragma once

#include <exception>
#include <string>

#include "platform/rtl/Strings.h"

class Exception : public std::exception {
public:
    explicit Exception(String message);
    explicit Exception(const char* utf8Message);
    ~Exception() override = default;

    const String& Message() const { return FMessage; }
    void SetMessage(String message);
    // UTF-8 form of the message, kept in step for what().
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    String FMessage;
    std::string FUtf8;
};

#define KIV_DECLARE_EXCEPTION(Name, Base)           \
    class Name : public Base {                      \
    public:                                         \
        using Base::Base;                           \
    }

// The silent abort: callers that catch exceptions to show them ignore this one.
KIV_DECLARE_EXCEPTION(EAbort, Exception);
KIV_DECLARE_EXCEPTION(EConvertError, Exception);
KIV_DECLARE_EXCEPTION(EAbstractError, Exception);
KIV_DECLARE_EXCEPTION(EListError, Exception);
KIV_DECLARE_EXCEPTION(EStringListError, EListError);
KIV_DECLARE_EXCEPTION(EStreamError, Exception);
KIV_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KIV_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KIV_DECLARE_EXCEPTION(EReadError, EStreamError);
KIV_DECLARE_EXCEPTION(EWriteError, EStreamError);
KIV_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KIV_DECLARE_EXCEPTION(EOverflow, Exception);
KIV_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KIV_DECLARE_EXCEPTION(EInvalidArgument, Exception);

// Raises the silent abort.
[[noreturn]] void Abort();
// Raises EAbstractError for a virtual operation a class leaves unimplemented.
[[noreturn]] void AbstractError();
