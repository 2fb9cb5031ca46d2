// Environment variables, read through an accessor that tests can replace.
#pragma once

#include <functional>
#include <optional>

#include "platform/rtl/Strings.h"

// Answers the value of a variable, or nothing when it is not set.
using TEnvironmentReader = std::function<std::optional<String>(StringView name)>;

// The value of the variable; an empty string when it is not set.
String GetEnvironmentVariable(StringView name);
// Whether the variable is set at all (an empty value counts as set).
bool EnvironmentVariableExists(StringView name);

// Installs a reader in place of the process environment; an empty function
// puts the process environment back. Answers the reader it replaced.
TEnvironmentReader SetEnvironmentReader(TEnvironmentReader reader);

// Installs a reader for its lifetime and restores the previous one.
class TEnvironmentOverride {
public:
    explicit TEnvironmentOverride(TEnvironmentReader reader);
    ~TEnvironmentOverride();
    TEnvironmentOverride(const TEnvironmentOverride&) = delete;
    TEnvironmentOverride& operator=(const TEnvironmentOverride&) = delete;

private:
    TEnvironmentReader FSaved;
};
