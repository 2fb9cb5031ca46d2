/*
 * Looks up environment variables through one shared, replaceable reader, and falls back to the
 * process environment while that reader is empty. Both public lookups go through Read, which takes
 * the reader under the mutex that SetEnvironmentReader holds while swapping it.
 * TEnvironmentOverride swaps on construction and puts the saved reader back on destruction, so
 * nested overrides must end in reverse order.
 */
#include "platform/rtl/Environment.h"

#include <cstdlib>
#include <mutex>

namespace {

std::optional<String> ReadProcessEnvironment(StringView name)
{
    std::string key = StringToUtf8(name);
    // A name with '=' or NUL can never be set; getenv would misread it.
    if (key.empty() || key.find('=') != std::string::npos || key.find('\0') != std::string::npos)
        return std::nullopt;
    const char* value = std::getenv(key.c_str());
    if (value == nullptr)
        return std::nullopt;
    return Utf8ToString(value);
}

std::mutex& ReaderLock()
{
    static std::mutex lock;
    return lock;
}

TEnvironmentReader& CurrentReader()
{
    static TEnvironmentReader reader;
    return reader;
}

std::optional<String> Read(StringView name)
{
    TEnvironmentReader reader;
    {
        std::lock_guard<std::mutex> guard(ReaderLock());
        // Copies the reader so that it runs after the lock is released; a reader that looks up
        // another variable would otherwise lock the mutex twice.
        reader = CurrentReader();
    }
    return reader ? reader(name) : ReadProcessEnvironment(name);
}

}  // namespace

String GetEnvironmentVariable(StringView name) { return Read(name).value_or(String()); }

bool EnvironmentVariableExists(StringView name) { return Read(name).has_value(); }

TEnvironmentReader SetEnvironmentReader(TEnvironmentReader reader)
{
    std::lock_guard<std::mutex> guard(ReaderLock());
    TEnvironmentReader previous = std::move(CurrentReader());
    CurrentReader() = std::move(reader);
    return previous;
}

TEnvironmentOverride::TEnvironmentOverride(TEnvironmentReader reader) : FSaved(SetEnvironmentReader(std::move(reader)))
{
}

TEnvironmentOverride::~TEnvironmentOverride() { SetEnvironmentReader(std::move(FSaved)); }
