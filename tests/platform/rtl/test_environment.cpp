/*
 * Environment lookups are tested first against the real process environment and then against
 * replacements that nest. The variables set here belong to the whole process, so each test removes
 * its own at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/rtl/Environment.h"

namespace {

TEST(Environment, ReadsTheProcessEnvironmentByDefault)
{
    ::setenv("KIV_TEST_ENV_VALUE", "caf\xC3\xA9", 1);
    ::setenv("KIV_TEST_ENV_EMPTY", "", 1);
    ::unsetenv("KIV_TEST_ENV_MISSING");
    // The two UTF-8 bytes must arrive as one UTF-16 character.
    EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_ENV_VALUE"), u"caf\u00E9");
    // A variable set to nothing and a missing one both read as an empty string; just the existence
    // check tells them apart.
    EXPECT_TRUE(EnvironmentVariableExists(u"KIV_TEST_ENV_EMPTY"));
    EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_ENV_EMPTY"), u"");
    EXPECT_FALSE(EnvironmentVariableExists(u"KIV_TEST_ENV_MISSING"));
    EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_ENV_MISSING"), u"");
    // Names that could never be set do not reach the lookup half-parsed.
    EXPECT_FALSE(EnvironmentVariableExists(u"KIV_TEST_ENV_VALUE=x"));
    // The explicit length of 20 keeps the embedded null and the x after it. Cut at the null, the
    // name would match a variable that exists.
    EXPECT_FALSE(EnvironmentVariableExists(String(u"KIV_TEST_ENV_VALUE\0x", 20)));
    EXPECT_FALSE(EnvironmentVariableExists(u""));
    ::unsetenv("KIV_TEST_ENV_VALUE");
    ::unsetenv("KIV_TEST_ENV_EMPTY");
}

TEST(Environment, OverridesNestAndRestore)
{
    ::setenv("KIV_TEST_ENV_PRINTER", "real", 1);
    {
        std::map<String, String> outer{{u"KIV_TEST_ENV_PRINTER", u"outer"}};
        // The lambda holds the map by reference, so the map is declared first and outlives the
        // override.
        TEnvironmentOverride first([&](StringView name) -> std::optional<String> {
            auto it = outer.find(String(name));
            if (it == outer.end())
                return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_ENV_PRINTER"), u"outer");
        // An override replaces the environment completely: a name it does not know is missing,
        // with no fallback to the process.
        EXPECT_FALSE(EnvironmentVariableExists(u"HOME"));
        {
            TEnvironmentOverride second([](StringView) -> std::optional<String> { return u"inner"; });
            EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_ENV_PRINTER"), u"inner");
        }
        EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_ENV_PRINTER"), u"outer");
    }
    EXPECT_EQ(GetEnvironmentVariable(u"KIV_TEST_ENV_PRINTER"), u"real");
    ::unsetenv("KIV_TEST_ENV_PRINTER");
}

}  // namespace
