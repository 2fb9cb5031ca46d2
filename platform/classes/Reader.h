// Reading a component tree from the text form syntax:
//
//   object Report1: TMyReport
//     Caption = 'Sales'#13#10'by region'
//     Font.Name = 'Arial'
//     Options = [roA, roB]
//     OnPrintWhen = Report1PrintWhen
//     object Band1: TMyBand
//       Next = Band2
//     end
//   end
//
// Component references are resolved by name once the whole form is read,
// then every read component gets Loaded. A reference qualified with the name
// of another root ("DataModule1.Table1") is resolved among the loaded roots;
// while that root is not loaded it stays pending and is resolved when it is. A bad form raises EReadError naming
// the line and the fault, and whatever the reader made is freed again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classes/Filer.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"

class TCollection;
class TFormParser;
class TStrings;
struct TEnumInfo;
struct TPropInfo;
class TComponentReaderWatch;

enum TValueType { vaNull, vaList, vaInt, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary, vaSet, vaCollection, vaNil };

class TReader : public TFiler {
public:
    static constexpr int MaxObjectDepth = 64;
    static constexpr int MaxValueDepth = 32;

    explicit TReader(StringView text);
    ~TReader() override;

    // Reads the whole form into root, or into a new component of the form's
    // class (made with owner) when root is null. Answers the root.
    TComponent* ReadRootComponent(TComponent* root, TComponent* owner);
    // The properties, children and closing "end" of one component; what
    // TComponent::ReadState calls.
    void ReadData(TComponent* instance);

    // The owner and parent that components read now are given.
    TComponent* Owner() const { return FOwner; }
    TComponent* Parent() const { return FParent; }
    int Line() const;

    // --- Values, for DefineProperty readers ------------------------------
    TValueType NextValue() const;
    int ReadInteger();
    int64_t ReadInt64();
    bool ReadBoolean();
    double ReadFloat();
    String ReadString();  // with #nnn characters and + continuations
    String ReadIdent();
    void ReadListBegin();
    bool EndOfList() const;  // also true at the end of the text, so loops end
    void ReadListEnd();
    std::vector<uint8_t> ReadBinary();
    uint64_t ReadSet(const TEnumInfo& elements);
    void ReadCollection(TCollection* collection);
    void SkipValue();

    void DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(StringView name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

private:
    struct THeader {
        String Keyword;  // object, inherited or inline
        String Name;
        String ClassName;
        int Line = 0;
    };
    struct TFixup {
        TComponent* Component;  // the component whose property this is
        TObject* Instance;      // that component or an object nested in it
        const TPropInfo* Prop;
        String Target;
        String Context;
        int Line;
    };

    THeader ReadHeader();
    bool AtObjectStart() const;
    void ReadComponent();
    void ReadProperty(TComponent* instance);
    std::vector<String> ReadPath();
    void ReadPropertyPath(TObject* object, const std::vector<String>& path);
    void ReadPropValue(TObject* object, const TPropInfo& info);
    void ReadStrings(TStrings* strings);
    void SkipValueAt(int depth);
    void Expect(WideChar c);
    TClass FindComponentClass(const String& name, int line);
    TComponent* ResolveReference(const String& path) const;
    void FixupReferences();
    void ApplyFixup(const TFixup& fixup, TComponent* target);
    void AddLoaded(TComponent* component);
    void Track(TComponent* component);
    void Cleanup();
    // At the current token, or at a given line for a token already passed.
    [[noreturn]] void Fail(const String& what, int line = 0) const;

    std::unique_ptr<TFormParser> FParser;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    TComponent* FCurrent = nullptr;
    String FCurrentPath;
    String FPropName;
    bool FPropFound = false;
    int FObjectDepth = 0;
    int FValueDepth = 0;
    std::vector<TFixup> FFixups;
    std::vector<TFixup> FPending;  // references to roots not loaded yet
    std::vector<TComponent*> FLoaded;
    std::vector<TComponent*> FCreated;
    TComponentReaderWatch* FWatch = nullptr;

    friend class TComponentReaderWatch;
    friend class TLoadedRoots;
};

// root may be null: then a component of the form's class is made with owner.
TComponent* ReadComponentFromText(StringView text, TComponent* root, TComponent* owner = nullptr);
// UTF-8 text (a UTF-8 or UTF-16 byte-order mark is honoured), from the
// stream's position to its end.
TComponent* ReadComponentFromStream(TStream& stream, TComponent* root, TComponent* owner = nullptr);

// --- Loaded roots -------------------------------------------------------------
// The roots (forms, data modules) whose components other forms may name as
// "Root.Name". A root joins once a form has been read into it, or through
// RegisterRoot when it is made in code; it leaves when it is freed.
// Registering resolves the pending references that name it.
void RegisterRoot(TComponent* root);
void UnregisterRoot(TComponent* root);
// Case-insensitive; the earliest registered root of that name that is not
// being destroyed; null when none.
TComponent* FindGlobalRoot(StringView name);
bool IsRootRegistered(const TComponent* root);
// Resolves the pending references whose root is loaded now.
void GlobalFixupReferences();
// References read but still waiting for their root to load.
int PendingReferenceCount();
