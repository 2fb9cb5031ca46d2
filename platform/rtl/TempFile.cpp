// Temporary files made with mkstemp, and their owner.
#include "platform/rtl/TempFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/rtl/Environment.h"
#include "platform/rtl/Exceptions.h"

namespace {

// An empty folder becomes "/", while "/var/x" becomes "/var/x/" and "/var/x/" stays as it is.
String WithTrailingSlash(String folder)
{
    if (folder.empty() || folder.back() != u'/')
        folder += u'/';
    return folder;
}

// Makes the file and answers its descriptor; the name is set even on failure
// so that the error can say which file could not be made.
int MakeTempFile(StringView prefix, StringView directory, String& fileName)
{
    // With directory "/var/x" and prefix "ab" the template is "/var/x/abXXXXXX"; mkstemp needs the
    // six X's at the very end.
    String folder = directory.empty() ? GetTempDirectory() : WithTrailingSlash(String(directory));
    fileName = folder + String(prefix) + u"XXXXXX";
    // A name refused before mkstemp runs is reported through the same exception, with this error.
    int error = EINVAL;
    int handle = -1;
    // A slash in the prefix would move the file to another folder, and a NUL would end the path
    // early in the C call.
    if (prefix.find(u'/') == StringView::npos && fileName.find(u'\0') == String::npos) {
        std::string path = StringToUtf8(fileName);
        // mkstemp writes the chosen name over the X's, so it needs a writable, NUL-terminated
        // copy.
        std::vector<char> buffer(path.begin(), path.end());
        buffer.push_back('\0');
        handle = ::mkstemp(buffer.data());
        // Saved at once, because later calls may change errno.
        error = errno;
        if (handle >= 0) {
            fileName = Utf8ToString(buffer.data());
            // mkstemp already asks for 0600; say it plainly in case the C library differs.
            ::fchmod(handle, S_IRUSR | S_IWUSR);
        }
    }
    if (handle < 0)
        throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " +
                            Utf8ToString(std::generic_category().message(error)));
    return handle;
}

bool NativePath(const String& fileName, std::string& path)
{
    // A C path ends at its first NUL, so a name holding one would reach a different file.
    if (fileName.empty() || fileName.find(u'\0') != String::npos)
        return false;
    path = StringToUtf8(fileName);
    return true;
}

}  // namespace

String GetTempDirectory()
{
    String folder = GetEnvironmentVariable(u"TMPDIR");
    if (folder.empty())
        folder = u"/tmp";
    return WithTrailingSlash(std::move(folder));
}

String CreateTempFile(StringView prefix, StringView directory)
{
    String fileName;
    int handle = MakeTempFile(prefix, directory, fileName);
    ::close(handle);
    return fileName;
}

bool DeleteFile(const String& fileName)
{
    std::string path;
    return NativePath(fileName, path) && ::unlink(path.c_str()) == 0;
}

bool FileExists(const String& fileName)
{
    std::string path;
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as absent, as does a
    // directory.
    return NativePath(fileName, path) && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// --- TTempFile -------------------------------------------------------------

TTempFile::TTempFile(StringView prefix, StringView directory)
{
    // If this throws, the destructor does not run, and there is no descriptor to close.
    FHandle = MakeTempFile(prefix, directory, FFileName);
    FStream = std::make_unique<THandleStream>(FHandle);
}

TTempFile::~TTempFile()
{
    // The stream uses the descriptor, so it goes before the descriptor is closed.
    FStream.reset();
    ::close(FHandle);
    DeleteFile(FFileName);
}
