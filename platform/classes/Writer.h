// Writing a component tree in the text form syntax: published properties in
// declaration order and only when they differ from their default (or their
// stored predicate asks for them), defined properties after them, then the
// children the component yields through GetChildren.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classes/Filer.h"
#include "platform/classes/Object.h"

class TCollection;
class TPersistent;
struct TEnumInfo;
struct TPropInfo;

class TWriter : public TFiler {
public:
    static constexpr int MaxObjectDepth = 64;
    static constexpr int MaxNestedObjects = 16;

    TWriter() = default;

    void WriteRootComponent(TComponent* root);
    // One component with its "object ... end"; what WriteState leads to.
    void WriteComponent(TComponent* component);
    // The header, properties, children and "end" of one component.
    void WriteData(TComponent* component);
    const String& Text() const { return FOut; }

    // --- Values, for DefineProperty writers ------------------------------
    void WriteInteger(int64_t value);
    void WriteBoolean(bool value);
    void WriteFloat(double value);
    void WriteString(StringView value);
    void WriteIdent(StringView ident);
    void WriteListBegin();
    void WriteListEnd();
    void WriteBinary(const std::vector<uint8_t>& bytes);
    void WriteSet(const TEnumInfo& elements, uint64_t bits);
    void WriteCollection(TCollection* collection);

    void DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(StringView name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

private:
    struct TPropState {
        String Name;
        size_t Start = 0;       // where the property's line begins in FOut
        size_t ValueStart = 0;  // where its value begins
        int Values = 0;
        int ListDepth = 0;
        bool Open = false;
    };

    void WriteProperties(TObject* object, const String& prefix, int nesting);
    void WriteProperty(TObject* object, const TPropInfo& info, const String& prefix, int nesting);
    void BeginProperty(const String& name);
    void EndProperty();
    void BeginValue();
    String Indent(int extra = 0) const;
    String ReferenceName(TComponent* component) const;

    String FOut;
    int FLevel = 0;       // depth of the object being written
    String FPrefix;       // path of the nested object whose DefineProperties runs
    TPropState FProp;
};

String WriteComponentToText(TComponent* root);
// UTF-8 without a byte-order mark.
void WriteComponentToStream(TStream& stream, TComponent* root);
