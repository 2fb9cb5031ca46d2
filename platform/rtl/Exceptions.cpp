/*
 * Keeps each message as a String and as UTF-8, converted up front so that what() only returns a
 * pointer.
 */
#include "platform/rtl/Exceptions.h"

// FUtf8 converts the member, not the parameter, which has already been moved from; this relies on
// FMessage being declared first.
Exception::Exception(String message) : FMessage(std::move(message)), FUtf8(StringToUtf8(FMessage)) {}

Exception::Exception(const char* utf8Message) : Exception(Utf8ToString(utf8Message)) {}

void Exception::SetMessage(String message)
{
    FMessage = std::move(message);
    FUtf8 = StringToUtf8(FMessage);
}

void Abort() { throw EAbort("Operation aborted"); }

void AbstractError() { throw EAbstractError("Abstract Error"); }
