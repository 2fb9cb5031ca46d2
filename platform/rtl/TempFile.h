// Temporary files: the temporary folder, new unique files made safely with
// mkstemp (mode 0600), and an owner that deletes its file when it ends.
#pragma once

#include <memory>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

// The folder for temporary files with a trailing '/': $TMPDIR when it is set
// and not empty, else /tmp. Tests point TMPDIR elsewhere to move it.
String GetTempDirectory();

// Makes a new, empty, unique file "<directory><prefix>XXXXXX" (mode 0600) and
// answers its full name; the caller deletes it. directory defaults to
// GetTempDirectory(). Raises EFCreateError when the file cannot be made.
// The prefix is a file name part: a '/' in it is refused with EFCreateError.
String CreateTempFile(StringView prefix, StringView directory = {});

// Removes a file; false when it could not be removed.
bool DeleteFile(const String& fileName);
bool FileExists(const String& fileName);

// A new temporary file held open for reading and writing, deleted (and its
// descriptor closed) by the destructor. Not copyable or movable: the stream
// refers to the descriptor.
class TTempFile {
public:
    // Raises EFCreateError when the file cannot be made.
    explicit TTempFile(StringView prefix, StringView directory = {});
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    const String& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }
    // Reads and writes the file through its descriptor.
    TStream& Stream() { return *FStream; }

private:
    String FFileName;
    int FHandle = -1;
    std::unique_ptr<THandleStream> FStream;
};
