/*
 * Exercises temporary files on the real file system: their folder, name, permission bits, removal
 * and error reports. The fixture makes a fresh folder and answers TMPDIR with it through an
 * override, so files created without an explicit folder land there and an emptiness check can
 * reveal leftovers. The directory lookup test stands outside the fixture and installs an override
 * of its own for each row.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/Environment.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a fresh folder for the test, through the environment
// accessor, and removes the folder afterwards.
class TempFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the six X characters, so it needs a writable buffer,
        // and pattern holds the final path afterwards.
        std::string pattern = (fs::temp_directory_path() / "kivtempXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
        FFolderName = Utf8ToString(pattern);
        String folder = FFolderName;
        // The lambda keeps its own copy of the folder name. Names other than TMPDIR are answered
        // as unset.
        FOverride.emplace([folder](StringView name) -> std::optional<String> {
            if (name == u"TMPDIR")
                return folder;
            return std::nullopt;
        });
    }
    void TearDown() override
    {
        FOverride.reset();
        fs::remove_all(FFolder);
    }

    static unsigned ModeOf(const String& fileName)
    {
        // Zeroed first, so a failed stat yields mode 0 instead of garbage. The mask below drops
        // the file type bits and keeps the permissions.
        struct stat info {};
        EXPECT_EQ(::stat(StringToUtf8(fileName).c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    fs::path FFolder;
    String FFolderName;
    // Optional so that the override can begin in SetUp and end in TearDown, before the folder is
    // removed.
    std::optional<TEnvironmentOverride> FOverride;
};

TEST(TempFileDirectory, FollowsTmpdir)
{
    struct Case {
        std::optional<String> tmpdir;
        String expected;
    };
    const Case cases[] = {
        {std::nullopt, u"/tmp/"},
        {String(), u"/tmp/"},  // set but empty counts as unset
        {String(u"/var/spool"), u"/var/spool/"},
        {String(u"/var/spool/"), u"/var/spool/"},
    };
    for (const Case& c : cases) {
        // Capturing by reference is fine because env ends with each pass of the loop, before c
        // does.
        TEnvironmentOverride env([&](StringView name) -> std::optional<String> {
            return name == u"TMPDIR" ? c.tmpdir : std::nullopt;
        });
        EXPECT_EQ(GetTempDirectory(), c.expected);
    }
}

TEST_F(TempFileTest, CreateTempFileMakesAPrivateEmptyFileInTmpdir)
{
    String first = CreateTempFile(u"Kiv");
    String second = CreateTempFile(u"Kiv");
    EXPECT_NE(first, second);
    for (const String& name : {first, second}) {
        // The 4 is the length of "/Kiv"; the 6 in the next check is the random part that replaces
        // XXXXXX.
        EXPECT_EQ(name.substr(0, FFolderName.size() + 4), FFolderName + u"/Kiv");
        EXPECT_EQ(name.size(), FFolderName.size() + 4 + 6);
        EXPECT_TRUE(FileExists(name));
        EXPECT_EQ(fs::file_size(StringToUtf8(name)), 0u);
        EXPECT_EQ(ModeOf(name), 0600u);
    }
    EXPECT_TRUE(DeleteFile(first));
    EXPECT_FALSE(FileExists(first));
    // Deleting a file that is already gone returns false and does not throw.
    EXPECT_FALSE(DeleteFile(first));
}

TEST_F(TempFileTest, AGivenFolderWinsOverTmpdir)
{
    fs::create_directory(FFolder / "other");
    String folder = FFolderName + u"/other";
    String name = CreateTempFile(u"p", folder);
    EXPECT_EQ(name.substr(0, folder.size() + 2), folder + u"/p");
}

TEST_F(TempFileTest, FailuresRaiseTheCreateError)
{
    String missing = FFolderName + u"/missing";
    try {
        CreateTempFile(u"Kiv", missing);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        // The message shows the unfilled pattern, XXXXXX included, because no file name was ever
        // generated.
        EXPECT_EQ(e.Message(),
                  u"Cannot create file \"" + missing + u"/KivXXXXXX\". No such file or directory");
    }
    EXPECT_THROW(TTempFile(u"Kiv", missing), EFCreateError);
    // A prefix is part of a name; it never reaches into another folder.
    EXPECT_THROW(CreateTempFile(u"../Kiv"), EFCreateError);
    // The explicit length keeps the nul inside the prefix; a plain literal would pass just K.
    EXPECT_THROW(CreateTempFile(String(u"K\0v", 3)), EFCreateError);
    EXPECT_TRUE(fs::is_empty(FFolder));
}

TEST_F(TempFileTest, OwnerStreamsThroughItsDescriptorAndDeletesTheFile)
{
    String name;
    {
        TTempFile temp(u"Kiv");
        name = temp.FileName();
        EXPECT_EQ(name.substr(0, FFolderName.size() + 4), FFolderName + u"/Kiv");
        EXPECT_EQ(ModeOf(name), 0600u);
        EXPECT_GE(temp.Handle(), 0);

        temp.Stream().WriteBuffer("spill", 5);
        EXPECT_EQ(temp.Stream().Size(), 5);
        // Positions count from 0, so three bytes from 1 in "spill" are p, i, l.
        temp.Stream().SetPosition(1);
        EXPECT_EQ(temp.Stream().ReadBytes(3), (std::vector<uint8_t>{'p', 'i', 'l'}));

        // Opened while temp is still alive: the five bytes must be visible through a second
        // descriptor without closing the first. Leaving the block destroys byName before temp,
        // whose destructor deletes the file.
        TFileStream byName(name, fmOpenRead);  // the same file, seen by its name
        EXPECT_EQ(byName.Size(), 5);
    }
    EXPECT_FALSE(FileExists(name));
    EXPECT_TRUE(fs::is_empty(FFolder));
}

}  // namespace
