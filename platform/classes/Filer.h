// TFiler: what the form reader and writer share, chiefly DefineProperty,
// through which a class streams properties that are not published.
#pragma once

#include <functional>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

class TComponent;
class TReader;
class TWriter;
class TStream;

class TFiler {
public:
    using TReaderProc = std::function<void(TReader& reader)>;
    using TWriterProc = std::function<void(TWriter& writer)>;
    using TStreamProc = std::function<void(TStream& stream)>;

    TFiler() = default;
    virtual ~TFiler() = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    // The component at the top of the form being read or written.
    TComponent* Root() const { return FRoot; }
    // Where component references and method names are looked up.
    TComponent* LookupRoot() const { return FLookupRoot; }

    // Reading calls readData (exactly one value must be read) when the form
    // holds the property; writing calls writeData when hasData is true.
    // Either procedure may be empty: a property only read from older forms
    // has no writer, and one without a reader is skipped when read.
    virtual void DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // The same for binary data ({ hex } in the form), handed over as a stream.
    virtual void DefineBinaryProperty(StringView name, const TStreamProc& readData, const TStreamProc& writeData,
                                      bool hasData) = 0;

protected:
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
};
