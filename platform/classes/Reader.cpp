/*
 * Builds a component tree from form text. The entry points decode the text and pass it to
 * ReadRootComponent, which makes or takes the root; ReadData and ReadComponent then work through
 * properties and child objects. References to components are queued as fixups and applied once the
 * whole text is read. Those naming a root that is not loaded move to a process-wide list, retried
 * whenever a root is registered. Loaded runs after the fixups, and a failure up to that point
 * frees what was made. Two helper components listen for free notifications and drop departed
 * components from these lists.
 */
#include "platform/classes/Reader.h"

#include <algorithm>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/FormParser.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

namespace {

// A fault found at a known line, before the property it belongs to is known.
class EFormValueError : public EReadError {
public:
    // Carries the line as a number because the message is finished further up, where ReadProperty
    // adds the property's path or ReadRootComponent adds just the line.
    EFormValueError(const String& what, int line) : EReadError(what), FLine(line) {}
    int Line() const { return FLine; }

private:
    int FLine;
};

// A fault whose message is complete: what, where and on which line.
class EFormError : public EReadError {
public:
    using EReadError::EReadError;
};

String OnLine(const String& what, int line)
{
    return what + u" on line " + IntToStr(line);
}

String JoinPath(const std::vector<String>& path)
{
    String result;
    for (const String& segment : path) {
        if (!result.empty())
            result += u'.';
        result += segment;
    }
    return result;
}

// An unnamed component appears in messages under its class name, so the text before the first dot
// is not left empty.
String DisplayName(const TComponent* component)
{
    return component->Name().empty() ? component->ClassName() : component->Name();
}

// Splits at each dot: "Form1.Panel1.Edit1" gives three segments and "Edit1" gives one. An empty
// path gives one empty segment, so callers may read segments[0] without a check.
std::vector<String> SplitPath(const String& path)
{
    std::vector<String> segments;
    size_t start = 0;
    while (true) {
        size_t dot = path.find(u'.', start);
        segments.push_back(path.substr(start, dot == String::npos ? String::npos : dot - start));
        if (dot == String::npos)
            break;
        start = dot + 1;
    }
    return segments;
}

// The rest of a dotted path below the component that its first step named.
TComponent* FindBelow(TComponent* found, const std::vector<String>& segments)
{
    // Starts at 1 because the caller has already resolved segments[0]. A null start or a failed
    // step ends the loop, and null is returned.
    for (size_t i = 1; found && i < segments.size(); ++i)
        found = found->FindComponent(segments[i]);
    return found;
}

// Whether target is still among the objects that from holds through its
// published object properties and collections. Compares addresses only, so
// an object that is gone is never touched.
bool Holds(TObject* from, const TObject* target, int depth)
{
    if (from == target)
        return true;
    // Bounds the recursion, since objects that refer to one another through their properties could
    // otherwise be followed round for ever. A target deeper than this counts as not held.
    if (depth > 16)
        return false;
    for (const TPropInfo* info : GetPropList(from->ClassType())) {
        // Nested objects (tkClass) are followed; references to other components (tkComponent) are
        // not, as they do not show that the object still belongs to this holder.
        if (info->Kind != tkClass || !info->GetObject)
            continue;
        TObject* nested = info->GetObject(from);
        if (!nested)
            continue;
        // The items of a collection are not published properties of it, so they are visited here
        // by index.
        if (auto* collection = dynamic_cast<TCollection*>(nested)) {
            for (int i = 0; i < collection->Count(); ++i)
                if (Holds(collection->Items(i), target, depth + 1))
                    return true;
        } else if (Holds(nested, target, depth + 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The loaded roots and the references still waiting for theirs. It asks every
// root and every holder of a pending reference for a free notification, so
// neither list keeps a component that is gone.
class TLoadedRoots : public TComponent {
public:
    TLoadedRoots() : TComponent(nullptr) {}

    static TLoadedRoots& Instance()
    {
        // Never freed: roots may outlive every static object.
        static TLoadedRoots* instance = new TLoadedRoots;
        return *instance;
    }

    std::vector<TComponent*> Roots;
    // Entries are added by ReadRootComponent after a successful read. They leave when their root
    // turns up, or when the component holding the property is freed.
    std::vector<TReader::TFixup> Pending;

    void Watch(TComponent* component) { FreeNotification(component); }
    // Stops watching a component that is neither a root nor holds a pending reference.
    void Release(TComponent* component)
    {
        // One notification request serves both reasons for watching a component, so it may be
        // withdrawn only when the component is in neither list.
        if (std::find(Roots.begin(), Roots.end(), component) != Roots.end())
            return;
        if (std::any_of(Pending.begin(), Pending.end(), [component](const TReader::TFixup& f) { return f.Component == component; }))
            return;
        RemoveFreeNotification(component);
    }

    void Resolve()
    {
        if (FResolving)
            return;  // a setter that loads or registers a root lands here again
        // The flag is cleared on both the normal and the exceptional way out below; left set, it
        // would turn later calls into no-ops and pending references would stay unresolved.
        FResolving = true;
        try {
            // By index: a setter may free a holder, and the notification then drops its entries.
            for (size_t i = 0; i < Pending.size();) {
                // A copy, because the entry is erased before the setter runs and the setter itself
                // may change the list.
                TReader::TFixup fixup = Pending[i];
                std::vector<String> segments = SplitPath(fixup.Target);
                TComponent* root = FindGlobalRoot(segments[0]);
                // The root is still not loaded, so the entry keeps its place for a later call.
                if (!root) {
                    ++i;
                    continue;
                }
                // Taken out before the setter runs, so whatever happens there, the same reference
                // is not applied twice.
                Pending.erase(Pending.begin() + static_cast<std::ptrdiff_t>(i));
                TComponent* target = FindBelow(root, segments);
                TClass expected = fixup.Prop->PropClass();
                // The root is loaded but has no such component, or the holder no longer
                // has the object the property belonged to: the reference is dropped and
                // the property stays empty.
                bool valid = target && (!expected || target->InheritsFrom(expected)) &&
                             (fixup.Instance == fixup.Component || Holds(fixup.Component, fixup.Instance, 0));
                if (valid) {
                    try {
                        fixup.Prop->SetObject(fixup.Instance, target);
                    } catch (const Exception&) {
                        // The root read now must not fail for a property of another form.
                    }
                }
                Release(fixup.Component);
                // Suppose entry 0 waits for Form2 and entry 1 for Form3, and Form3 is now
                // registered. Entry 0 is passed over, entry 1 is erased and applied, then the scan
                // restarts at 0, passes over entry 0 again and ends.
                i = 0;  // the setter may have changed the list; what stays unresolvable is passed again
            }
        } catch (...) {
            FResolving = false;
            throw;
        }
        FResolving = false;
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // A freed root leaves Roots, and references held by the freed component leave Pending.
        // References that aim at a freed root stay, as they hold its name and not its address.
        if (operation == opRemove) {
            std::erase(Roots, component);
            std::erase_if(Pending, [component](const TReader::TFixup& f) { return f.Component == component; });
        }
        TComponent::Notification(component, operation);
    }

private:
    bool FResolving = false;
};

// Keeps the reader's lists free of components that are gone: it asks every
// component the reader made or loads for a free notification.
class TComponentReaderWatch : public TComponent {
public:
    explicit TComponentReaderWatch(TReader* reader) : TComponent(nullptr), FReader(reader) {}
    void Watch(TComponent* component) { FreeNotification(component); }
    TReader* FReader;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // FReader is null once the reader has begun its destruction; from then on there are no
        // lists to update.
        if (operation == opRemove && FReader) {
            std::erase(FReader->FCreated, component);
            std::erase(FReader->FLoaded, component);
            std::erase_if(FReader->FFixups, [component](const TReader::TFixup& f) { return f.Component == component; });
            std::erase_if(FReader->FPending, [component](const TReader::TFixup& f) { return f.Component == component; });
        }
        TComponent::Notification(component, operation);
    }
};

TReader::TReader(StringView text) : FParser(std::make_unique<TFormParser>(text))
{
    // The reader owns the watch through a plain pointer and ends it with Free in the destructor.
    FWatch = new TComponentReaderWatch(this);
}

TReader::~TReader()
{
    // Detached before Free, so a notification that arrives while the watch is torn down does not
    // reach into a reader that is being destroyed.
    FWatch->FReader = nullptr;
    FWatch->Free();
}

int TReader::Line() const
{
    return FParser->Line();
}

void TReader::Fail(const String& what, int line) const
{
    // A line of zero or less means the parser's current line. Callers that have already moved past
    // the faulty token pass the line they noted beforehand.
    throw EFormValueError(what, line > 0 ? line : FParser->Line());
}

void TReader::Expect(WideChar c)
{
    if (!FParser->IsChar(c))
        Fail(u"'" + String(1, c) + u"' expected");
    FParser->Next();
}

// FCreated holds what this reader made itself, and Cleanup frees just that. A root passed in by
// the caller or an ancestor's component goes into FLoaded alone and survives a failed read.
void TReader::Track(TComponent* component)
{
    FCreated.push_back(component);
    FWatch->Watch(component);
}

void TReader::AddLoaded(TComponent* component)
{
    // A component can come up more than once, for example when it is named by two inherited
    // headers; it is listed once so that Loaded is called on it once.
    if (std::find(FLoaded.begin(), FLoaded.end(), component) != FLoaded.end())
        return;
    FLoaded.push_back(component);
    FWatch->Watch(component);
}

// --- Components -----------------------------------------------------------------

TComponent* TReader::ReadRootComponent(TComponent* root, TComponent* owner)
{
    try {
        // The header is read even when the caller supplies the root. In that case its class name
        // is not looked up; its name is still applied below.
        THeader header = ReadHeader();
        if (!root) {
            TClass cls = FindComponentClass(header.ClassName, header.Line);
            try {
                root = cls->CreateComponent(owner);
            } catch (const Exception& e) {
                throw EFormValueError(u"Error creating " + header.ClassName + u": " + e.Message(), header.Line);
            }
            // Tracked at once, so that a failure in any later step frees the new root.
            Track(root);
        }
        FRoot = FLookupRoot = root;
        root->FComponentState += TComponentState{csLoading, csReading};
        AddLoaded(root);
        // A header without a name leaves the root's present name alone, and an unchanged name is
        // not set again.
        if (!header.Name.empty() && root->Name() != header.Name) {
            try {
                root->SetName(header.Name);
            } catch (const Exception& e) {
                throw EFormValueError(e.Message(), header.Line);
            }
        }
        FOwner = root;
        FParent = nullptr;
        root->ReadState(this);
        root->FComponentState.Exclude(csReading);
        // ReadData has consumed the root's own 'end', so a further one, or any other text, means
        // that the objects and their ends do not match.
        if (FParser->IsSymbol(u"end"))
            Fail(u"Unbalanced 'end'");
        if (!FParser->AtEof())
            Fail(u"Text after the end of the form");
        // Runs after the whole text is read because a reference may name a component that appears
        // further down in the form.
        FixupReferences();
    } catch (const EFormError&) {
        // An EFormError already has its place and line in the message, so it passes unchanged; the
        // handlers below turn the other exceptions into one.
        Cleanup();
        throw;
    } catch (const EFormValueError& e) {
        Cleanup();
        throw EFormError(OnLine(e.Message(), e.Line()));
    } catch (const Exception& e) {
        Cleanup();
        // An exception from elsewhere knows no line, so the line the parser has reached stands in
        // for it.
        throw EFormError(OnLine(e.Message(), FParser->Line()));
    } catch (...) {
        Cleanup();
        throw;
    }

    try {
        // Root first, then in reading order, as the framework does.
        std::vector<TComponent*> loaded = FLoaded;
        for (TComponent* component : loaded)
            if (std::find(FLoaded.begin(), FLoaded.end(), component) != FLoaded.end())
                component->Loaded();
    } catch (...) {
        Cleanup();
        throw;
    }
    FLoaded.clear();
    FCreated.clear();
    // The references to roots not loaded yet wait for them; this root may be
    // one that earlier forms wait for.
    TLoadedRoots& roots = TLoadedRoots::Instance();
    // Handed over only now, after Loaded has succeeded for the whole form, so a failed read leaves
    // nothing in the process-wide list.
    for (const TFixup& fixup : FPending) {
        roots.Pending.push_back(fixup);
        roots.Watch(fixup.Component);
    }
    FPending.clear();
    // Comes after the hand-over, because registering runs Resolve: it serves earlier forms that
    // wait for this root and gives the new references a try as well.
    RegisterRoot(FRoot);
    return FRoot;
}

void TReader::Cleanup()
{
    // The queued references go first, since they point at objects that are about to be freed.
    FFixups.clear();
    FPending.clear();
    // Components that existed before the read stay alive, so their loading flags must be taken
    // back, or they would seem to be loading for ever.
    for (TComponent* component : FLoaded)
        component->FComponentState -= TComponentState{csLoading, csReading, csFixups};
    // Last made first: whatever a component owns was made after it.
    while (!FCreated.empty()) {
        TComponent* component = FCreated.back();
        // Removed from the list before it is freed, so the loop moves on even if freeing it
        // changes the list through the watch.
        FCreated.pop_back();
        ForceFreeComponent(component);
    }
    FLoaded.clear();
}

TReader::THeader TReader::ReadHeader()
{
    THeader header;
    // Noted before any token is consumed, so that later faults such as an unknown class are
    // reported at the header.
    header.Line = FParser->Line();
    if (!FParser->IsSymbol(u"object") && !FParser->IsSymbol(u"inherited") && !FParser->IsSymbol(u"inline"))
        Fail(u"'object' expected");
    header.Keyword = FParser->Token().Text;
    FParser->Next();
    if (FParser->Token().Kind != TFormToken::Symbol)
        Fail(u"Identifier expected");
    String first = FParser->Token().Text;
    FParser->Next();
    // "object Button1: TButton" gives name Button1 and class TButton. Without a colon, as in
    // "object TButton", the single word is the class and the name stays empty.
    if (FParser->IsChar(u':')) {
        FParser->Next();
        if (FParser->Token().Kind != TFormToken::Symbol)
            Fail(u"Class name expected");
        header.Name = first;
        header.ClassName = FParser->Token().Text;
        FParser->Next();
    } else {
        header.ClassName = first;
    }
    // An index such as "[2]" is checked for form and then dropped; it does not affect the order of
    // the children.
    if (FParser->IsChar(u'[')) {
        FParser->Next();
        if (FParser->Token().Kind != TFormToken::Integer)
            Fail(u"Integer expected");
        FParser->Next();
        Expect(u']');
    }
    return header;
}

bool TReader::AtObjectStart() const
{
    // A property may be called "object" too; a header goes on with a name.
    return (FParser->IsSymbol(u"object") || FParser->IsSymbol(u"inherited") || FParser->IsSymbol(u"inline")) &&
           FParser->Peek().Kind == TFormToken::Symbol;
}

TClass TReader::FindComponentClass(const String& name, int line)
{
    // GetClass answers null where FindClass would raise, which lets the fault be reported with the
    // line of the header.
    TClass cls = GetClass(name);
    if (!cls)
        Fail(u"Class " + name + u" not found", line);
    if (!cls->CanCreateComponent())
        Fail(u"Class " + name + u" is not a component class", line);
    return cls;
}

// Reads the body of one object up to and including its 'end'. Properties come first, then child
// objects; a property after the first child is reported as a missing 'end'.
void TReader::ReadData(TComponent* instance)
{
    TComponent* oldCurrent = FCurrent;
    // FCurrent is the component that fixups are booked under. It is put back at the end because
    // children read in between set it to themselves.
    FCurrent = instance;
    while (!FParser->IsSymbol(u"end") && !AtObjectStart()) {
        if (FParser->AtEof())
            Fail(u"Unexpected end of file: 'end' expected");
        ReadProperty(instance);
    }
    TComponent* oldOwner = FOwner;
    TComponent* oldParent = FParent;
    // Asked after the properties have been read and before the first child. ReadComponent uses
    // both values, so they are restored for the siblings of this object.
    FParent = instance->GetChildParent();
    FOwner = instance->GetChildOwner();
    // A component that names no owner for its children leaves them to the root.
    if (!FOwner)
        FOwner = FRoot;
    while (AtObjectStart())
        ReadComponent();
    FOwner = oldOwner;
    FParent = oldParent;
    // The property loop stops at 'end' or at a header, so anything else here follows a child
    // object.
    if (!FParser->IsSymbol(u"end"))
        Fail(FParser->AtEof() ? u"Unexpected end of file: 'end' expected" : u"'end' expected");
    FParser->Next();
    FCurrent = oldCurrent;
}

// Reads one child object. 'object' makes a new component, 'inherited' needs one that the owner
// already has, and 'inline' takes an existing one or makes it.
void TReader::ReadComponent()
{
    THeader header = ReadHeader();
    // The root is not counted, so MaxObjectDepth levels of children are accepted below it. The
    // limit keeps deeply nested text from exhausting the stack.
    if (++FObjectDepth > MaxObjectDepth)
        Fail(u"Objects nested too deeply");
    bool isInherited = SameText(header.Keyword, u"inherited");
    bool isInline = SameText(header.Keyword, u"inline");
    TComponent* instance = nullptr;
    if (isInherited || isInline)
        instance = FOwner->FindComponent(header.Name);
    if (isInherited && !instance)
        throw EFormValueError(u"Ancestor for '" + header.Name + u"' not found", header.Line);
    if (!instance) {
        TClass cls = FindComponentClass(header.ClassName, header.Line);
        try {
            instance = cls->CreateComponent(FOwner);
        } catch (const Exception& e) {
            throw EFormValueError(u"Error creating " + header.ClassName + u": " + e.Message(), header.Line);
        }
        // Comes right after creation, so a refused name or parent below still leads to the
        // component being freed by Cleanup.
        Track(instance);
        if (isInline)
            instance->SetInline(true);
        try {
            instance->SetName(header.Name);
        } catch (const Exception& e) {
            throw EFormValueError(e.Message(), header.Line);
        }
    }
    // Set before the parent is assigned, so that the component can tell from its state that it is
    // being loaded while it is placed.
    instance->FComponentState.Include(csLoading);
    AddLoaded(instance);
    // Applied to existing components too, so an inherited one is given the parent under which the
    // text lists it.
    if (FParent) {
        try {
            instance->SetParentComponent(FParent);
        } catch (const Exception& e) {
            throw EFormValueError(u"Error reading " + DisplayName(instance) + u": " + e.Message(), header.Line);
        }
    }
    instance->FComponentState.Include(csReading);
    instance->ReadState(this);
    instance->FComponentState.Exclude(csReading);
    --FObjectDepth;
}

// --- Properties -----------------------------------------------------------------

std::vector<String> TReader::ReadPath()
{
    std::vector<String> path;
    if (FParser->Token().Kind != TFormToken::Symbol)
        Fail(u"Property name expected");
    path.push_back(FParser->Token().Text);
    FParser->Next();
    while (FParser->IsChar(u'.')) {
        FParser->Next();
        if (FParser->Token().Kind != TFormToken::Symbol)
            Fail(u"Identifier expected");
        // Sixteen segments are accepted and the seventeenth fails, which bounds the walk through
        // nested objects.
        if (path.size() >= 16)
            Fail(u"Property path too long");
        path.push_back(FParser->Token().Text);
        FParser->Next();
    }
    return path;
}

void TReader::ReadProperty(TComponent* instance)
{
    // The value may span several lines; this start line is used for exceptions that carry none,
    // such as those raised by a setter.
    int line = FParser->Line();
    std::vector<String> path = ReadPath();
    Expect(u'=');
    String context = DisplayName(instance) + u"." + JoinPath(path);
    String oldPath = FCurrentPath;
    // Fixups queued while the value is read copy this path, so that a reference failing much later
    // still names its property.
    FCurrentPath = context;
    try {
        ReadPropertyPath(instance, path);
    } catch (const EFormError&) {
        // Already complete, so it must not get a second "Error reading" in front.
        throw;
    } catch (const EFormValueError& e) {
        throw EFormError(OnLine(u"Error reading " + context + u": " + e.Message(), e.Line()));
    } catch (const Exception& e) {
        throw EFormError(OnLine(u"Error reading " + context + u": " + e.Message(), line));
    }
    FCurrentPath = oldPath;
}

void TReader::ReadPropertyPath(TObject* object, const std::vector<String>& path)
{
    // Walks all segments but the last, replacing object by the nested object each time. For
    // "Font.Color" it moves to the Font object, and Color is then looked up there.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const TPropInfo* info = GetPropInfo(object, path[i]);
        // A string list is written as "Lines.Strings = (...)". The last segment is no property of
        // its own but marks the list, so it is handled before the class check rejects tkStrings.
        if (info && info->Kind == tkStrings && i + 2 == path.size() && SameText(path[i + 1], u"Strings")) {
            ReadStrings(info->GetStrings(object));
            return;
        }
        if (!info || info->Kind != tkClass)
            Fail(u"Property " + path[i] + u" does not exist");
        object = info->GetObject(object);
        if (!object)
            Fail(u"Property " + path[i] + u" holds no object");
    }
    const String& name = path.back();
    // Published properties take precedence; DefineProperties is asked only when none has this
    // name.
    if (const TPropInfo* info = GetPropInfo(object, name)) {
        ReadPropValue(object, *info);
        return;
    }
    if (auto* persistent = dynamic_cast<TPersistent*>(object)) {
        // The name and the found flag are how this method talks to DefineProperty. They are saved
        // because a read procedure may itself read properties and come back here.
        String oldName = FPropName;
        bool oldFound = FPropFound;
        FPropName = name;
        FPropFound = false;
        persistent->DefineProperties(this);
        bool found = FPropFound;
        FPropName = oldName;
        FPropFound = oldFound;
        if (found)
            return;
    }
    Fail(u"Property " + name + u" does not exist");
}

void TReader::ReadPropValue(TObject* object, const TPropInfo& info)
{
    int line = FParser->Line();
    // Used after the value has been parsed, so a malformed value is reported in preference to a
    // read-only property. Fail raises, so the code after a call to this is not reached.
    auto readOnly = [&] { Fail(u"Property " + info.Name + u" is read-only", line); };
    switch (info.Kind) {
    case tkInteger: {
        int64_t value = 0;
        if (FParser->Token().Kind == TFormToken::Symbol) {
            std::optional<int64_t> named;
            // A word is accepted for an integer only if the property has a table of names that
            // knows it; the number found must still pass the range check below.
            if (info.Idents && info.Idents->IdentToInt)
                named = info.Idents->IdentToInt(FParser->Token().Text);
            if (!named)
                Fail(u"Invalid property value " + FParser->Token().Text, line);
            value = *named;
            FParser->Next();
        } else {
            value = ReadInt64();
        }
        if (value < info.MinValue || value > info.MaxValue)
            Fail(u"Integer value out of range", line);
        if (!info.SetOrd)
            readOnly();
        info.SetOrd(object, value);
        return;
    }
    case tkEnumeration: {
        int64_t value = 0;
        if (FParser->Token().Kind == TFormToken::Integer || FParser->IsChar(u'-')) {
            value = ReadInt64();
            // The number must be the index of a name: with three names, 0 to 2 are accepted.
            if (value < 0 || value >= static_cast<int64_t>(info.EnumType->Names.size()))
                Fail(u"Invalid property value", line);
        } else {
            String ident = ReadIdent();
            value = GetEnumValue(*info.EnumType, ident);
            if (value < 0)
                Fail(u"Invalid property value " + ident, line);
        }
        if (!info.SetOrd)
            readOnly();
        info.SetOrd(object, value);
        return;
    }
    case tkBoolean: {
        bool value = ReadBoolean();
        if (!info.SetOrd)
            readOnly();
        info.SetOrd(object, value ? 1 : 0);
        return;
    }
    case tkSet: {
        uint64_t bits = ReadSet(*info.EnumType);
        if (!info.SetOrd)
            readOnly();
        info.SetOrd(object, static_cast<int64_t>(bits));
        return;
    }
    case tkFloat: {
        double value = ReadFloat();
        if (!info.SetFloat)
            readOnly();
        info.SetFloat(object, value);
        return;
    }
    case tkString: {
        String value = ReadString();
        if (!info.SetStr)
            readOnly();
        info.SetStr(object, value);
        return;
    }
    // Fail raises, so control does not run on into the next case. A string list has to be
    // addressed through its "Strings" segment.
    case tkStrings:
        Fail(u"Invalid property value");
    case tkClass: {
        auto* collection = dynamic_cast<TCollection*>(info.GetObject(object));
        // Of the object properties, only collections can be given a value directly; other objects
        // are filled through dotted paths.
        if (!collection || !FParser->IsChar(u'<'))
            Fail(u"Invalid property value");
        ReadCollection(collection);
        return;
    }
    case tkComponent: {
        if (!info.SetObject)
            readOnly();
        String target = ReadIdent();
        // Clearing needs no target, so it is done at once and not queued.
        if (SameText(target, u"nil")) {
            info.SetObject(object, nullptr);
            return;
        }
        while (FParser->IsChar(u'.')) {
            FParser->Next();
            target += u'.' + ReadIdent();
        }
        // Queued, as the target may not have been read yet. The holder is FCurrent and not object,
        // which may be a nested object or collection item that sends no notification to the watch.
        FFixups.push_back({FCurrent, object, &info, target, FCurrentPath, line});
        FCurrent->FComponentState.Include(csFixups);
        return;
    }
    case tkMethod: {
        String name = ReadIdent();
        TMethodBase* method = info.GetMethod(object);
        // Cleared first, so 'nil' leaves the event empty and an old handler does not outlast a
        // name without code.
        method->Clear();
        if (SameText(name, u"nil"))
            return;
        // Handlers are looked up on the root, whichever component has the event.
        const std::any* code = FRoot->FindMethod(name);
        if (code) {
            if (!method->BindCode(*code))
                Fail(u"Method " + name + u" does not match the event's parameters", line);
        } else if (!FRoot->IsDesigning()) {
            // A form opened for design keeps handler names that have no code yet.
            Fail(u"Method " + name + u" not found", line);
        }
        // The name is kept beside the bound code, along with the root it belongs to.
        method->SetName(name, FRoot);
        return;
    }
    }
}

void TReader::ReadStrings(TStrings* strings)
{
    if (!strings)
        Fail(u"Property holds no object");
    ReadListBegin();
    strings->BeginUpdate();
    try {
        // The list in the text replaces the present lines and does not add to them.
        strings->Clear();
        // For ('a' + 'b' 'c') the list gets two lines, "ab" and "c", as ReadString joins the
        // pieces linked by a plus sign. At the end of the text the loop stops too, and ReadListEnd
        // reports the missing bracket.
        while (!EndOfList())
            strings->Add(ReadString());
    } catch (...) {
        // BeginUpdate must be matched on the failing path as well, or the list would stay in its
        // updating state.
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
    ReadListEnd();
}

void TReader::ReadCollection(TCollection* collection)
{
    Expect(u'<');
    // Shares its counter with the lists of ReadListBegin, so collections and lists nested in one
    // another count against one limit.
    if (++FValueDepth > MaxValueDepth)
        Fail(u"Values nested too deeply");
    collection->BeginUpdate();
    try {
        // The items in the text replace those the collection already has, including any made by
        // the component's constructor.
        collection->Clear();
        while (FParser->IsSymbol(u"item")) {
            FParser->Next();
            if (FParser->IsChar(u'[')) {
                FParser->Next();
                if (FParser->Token().Kind != TFormToken::Integer)
                    Fail(u"Integer expected");
                FParser->Next();
                Expect(u']');
            }
            TCollectionItem* item = collection->Add();
            while (!FParser->IsSymbol(u"end")) {
                if (FParser->AtEof())
                    Fail(u"Unexpected end of file: 'end' expected");
                std::vector<String> path = ReadPath();
                Expect(u'=');
                // Goes straight to ReadPropertyPath, not through ReadProperty. Faults in an item
                // are therefore reported under the component's collection property, with the line
                // inside the item.
                ReadPropertyPath(item, path);
            }
            FParser->Next();
        }
        if (!FParser->IsChar(u'>'))
            Fail(FParser->AtEof() ? u"Unexpected end of file: '>' expected" : u"'item' or '>' expected");
        FParser->Next();
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
    --FValueDepth;
}

// --- Fixups -----------------------------------------------------------------------

TComponent* TReader::ResolveReference(const String& path) const
{
    std::vector<String> segments = SplitPath(path);
    // A name of the root's own, else the root's name as the first step ("Form1.Button1").
    TComponent* found = FRoot->FindComponent(segments[0]);
    if (!found && SameText(segments[0], FRoot->Name()))
        found = FRoot;
    return FindBelow(found, segments);
}

void TReader::ApplyFixup(const TFixup& fixup, TComponent* target)
{
    String where = u"Error reading " + fixup.Context + u": ";
    TClass expected = fixup.Prop->PropClass();
    // Checked here and not while reading, because the class of the target is known only once it
    // has been found. A property without an expected class takes any component.
    if (expected && !target->InheritsFrom(expected))
        throw EFormError(OnLine(where + u"Invalid property value " + fixup.Target + u" (a " + target->ClassName() +
                                    u" is not a " + expected->ClassName() + u")",
                                fixup.Line));
    try {
        fixup.Prop->SetObject(fixup.Instance, target);
    } catch (const Exception& e) {
        throw EFormError(OnLine(where + e.Message(), fixup.Line));
    }
}

void TReader::FixupReferences()
{
    // By index: a setter may free a component, and the watch then drops its fixups.
    for (size_t i = 0; i < FFixups.size(); ++i) {
        // A copy, since the setter called through ApplyFixup may change the vector and leave a
        // reference into it dangling.
        TFixup fixup = FFixups[i];
        TComponent* target = ResolveReference(fixup.Target);
        std::vector<String> segments = SplitPath(fixup.Target);
        bool local = FRoot->FindComponent(segments[0]) || SameText(segments[0], FRoot->Name());
        // Take "Data1.Table1" read in Form1, which has no Data1: if root Data1 is loaded, Table1
        // is sought there, otherwise the fixup waits. A single unknown name, or a path starting
        // inside this root, fails at once.
        if (!target && !local && segments.size() > 1) {
            // Qualified with another root's name: that root, once it is loaded.
            if (TComponent* other = FindGlobalRoot(segments[0])) {
                target = FindBelow(other, segments);
            } else {
                FPending.push_back(fixup);
                continue;
            }
        }
        if (!target)
            throw EFormError(OnLine(u"Error reading " + fixup.Context + u": Unresolved reference to '" + fixup.Target +
                                        u"'",
                                    fixup.Line));
        ApplyFixup(fixup, target);
    }
    FFixups.clear();
    // Applies to holders of waiting references as well: the flag covers the reading of this form,
    // not the time until another root arrives.
    for (TComponent* component : FLoaded)
        component->FComponentState.Exclude(csFixups);
}

// --- Values -----------------------------------------------------------------------

TValueType TReader::NextValue() const
{
    const TFormTokenValue& token = FParser->Token();
    switch (token.Kind) {
    case TFormToken::Integer:
        return vaInt;
    case TFormToken::Float:
        return vaExtended;
    case TFormToken::String:
        return vaString;
    case TFormToken::Binary:
        return vaBinary;
    case TFormToken::Symbol:
        if (SameText(token.Text, u"True"))
            return vaTrue;
        if (SameText(token.Text, u"False"))
            return vaFalse;
        if (SameText(token.Text, u"nil"))
            return vaNil;
        return vaIdent;
    case TFormToken::Char:
        if (FParser->IsChar(u'('))
            return vaList;
        if (FParser->IsChar(u'['))
            return vaSet;
        if (FParser->IsChar(u'<'))
            return vaCollection;
        if (FParser->IsChar(u'-'))
            return FParser->Peek().Kind == TFormToken::Float ? vaExtended : vaInt;
        return vaNull;
    case TFormToken::Eof:
        return vaNull;
    }
    return vaNull;
}

int64_t TReader::ReadInt64()
{
    bool negative = false;
    if (FParser->IsChar(u'-')) {
        negative = true;
        FParser->Next();
    }
    if (FParser->Token().Kind != TFormToken::Integer)
        Fail(u"Integer expected");
    int64_t value = FParser->Token().Integer;
    FParser->Next();
    return negative ? -value : value;
}

int TReader::ReadInteger()
{
    // Noted before reading, because the parser may already be on the next line when the range is
    // checked.
    int line = FParser->Line();
    int64_t value = ReadInt64();
    // The check is made in 64 bits, so -2147483648 passes although its digits alone exceed the
    // 32-bit maximum.
    if (value < INT32_MIN || value > INT32_MAX)
        Fail(u"Integer value out of range", line);
    return static_cast<int>(value);
}

bool TReader::ReadBoolean()
{
    if (FParser->IsSymbol(u"True")) {
        FParser->Next();
        return true;
    }
    if (FParser->IsSymbol(u"False")) {
        FParser->Next();
        return false;
    }
    Fail(u"True or False expected");
}

double TReader::ReadFloat()
{
    bool negative = false;
    if (FParser->IsChar(u'-')) {
        negative = true;
        FParser->Next();
    }
    double value = 0;
    // This refers to the parser's current token, so the value is copied out before Next is called.
    // A whole number is accepted as well: 3 gives 3.0.
    const TFormTokenValue& token = FParser->Token();
    if (token.Kind == TFormToken::Float)
        value = token.Float;
    else if (token.Kind == TFormToken::Integer)
        value = static_cast<double>(token.Integer);
    else
        Fail(u"Number expected");
    FParser->Next();
    return negative ? -value : value;
}

String TReader::ReadString()
{
    if (FParser->Token().Kind != TFormToken::String)
        Fail(u"String expected");
    String value = FParser->Token().Text;
    FParser->Next();
    // Long strings are written in pieces joined by '+'. The plus sign is consumed only if a string
    // follows; otherwise it is left for the caller.
    while (FParser->IsChar(u'+') && FParser->Peek().Kind == TFormToken::String) {
        FParser->Next();
        // The limit is applied to the joined string, so many short pieces cannot get round it.
        if (value.size() + FParser->Token().Text.size() > TFormParser::MaxStringLength)
            Fail(u"String too long");
        value += FParser->Token().Text;
        FParser->Next();
    }
    return value;
}

String TReader::ReadIdent()
{
    if (FParser->Token().Kind != TFormToken::Symbol)
        Fail(u"Identifier expected");
    String ident = FParser->Token().Text;
    FParser->Next();
    return ident;
}

void TReader::ReadListBegin()
{
    Expect(u'(');
    // Lowered again in ReadListEnd, so the two must be called in pairs, with EndOfList as the loop
    // condition in between.
    if (++FValueDepth > MaxValueDepth)
        Fail(u"Values nested too deeply");
}

bool TReader::EndOfList() const
{
    // True at the end of the text too; otherwise a loop over an unclosed list would go on asking
    // for values that are not there.
    return FParser->IsChar(u')') || FParser->AtEof();
}

void TReader::ReadListEnd()
{
    if (FParser->AtEof())
        Fail(u"Unexpected end of file: ')' expected");
    Expect(u')');
    --FValueDepth;
}

std::vector<uint8_t> TReader::ReadBinary()
{
    if (FParser->Token().Kind != TFormToken::Binary)
        Fail(u"Binary value expected");
    std::vector<uint8_t> bytes = FParser->Token().Bytes;
    FParser->Next();
    return bytes;
}

uint64_t TReader::ReadSet(const TEnumInfo& elements)
{
    Expect(u'[');
    uint64_t bits = 0;
    if (FParser->IsChar(u']')) {
        FParser->Next();
        return 0;
    }
    while (true) {
        int line = FParser->Line();
        String name = ReadIdent();
        int value = GetEnumValue(elements, name);
        // Each element is one bit of a 64-bit word, and shifting by 64 or more is undefined, so
        // higher values are refused along with unknown names.
        if (value < 0 || value >= 64)
            Fail(u"Invalid set element " + name, line);
        // The elements with values 0 and 2 give 1 + 4 = 5. Naming an element twice changes
        // nothing.
        bits |= uint64_t(1) << value;
        if (FParser->IsChar(u']')) {
            FParser->Next();
            return bits;
        }
        // After a comma the loop expects another name, so "[a,]" is rejected.
        Expect(u',');
    }
}

void TReader::SkipValue()
{
    SkipValueAt(0);
}

// Consumes one value of any kind without storing it, following the same token rules as the
// readers. The depth is passed along as a parameter, apart from FValueDepth.
void TReader::SkipValueAt(int depth)
{
    if (depth > MaxValueDepth)
        Fail(u"Values nested too deeply");
    switch (NextValue()) {
    case vaString:
        ReadString();
        return;
    case vaInt:
        ReadInt64();
        return;
    case vaExtended:
        ReadFloat();
        return;
    case vaIdent:
    case vaTrue:
    case vaFalse:
    case vaNil:
        ReadIdent();
        // References may be dotted, as in "Form1.Button1"; the whole path is one value.
        while (FParser->IsChar(u'.')) {
            FParser->Next();
            ReadIdent();
        }
        return;
    case vaBinary:
        FParser->Next();
        return;
    case vaList:
        FParser->Next();
        while (!FParser->IsChar(u')')) {
            if (FParser->AtEof())
                Fail(u"Unexpected end of file: ')' expected");
            SkipValueAt(depth + 1);
        }
        FParser->Next();
        return;
    case vaSet:
        FParser->Next();
        while (!FParser->IsChar(u']')) {
            if (FParser->AtEof())
                Fail(u"Unexpected end of file: ']' expected");
            // Commas and names are consumed in whatever order they come, which is looser than
            // ReadSet, as the elements are not used.
            if (FParser->IsChar(u','))
                FParser->Next();
            else
                ReadIdent();
        }
        FParser->Next();
        return;
    case vaCollection:
        FParser->Next();
        while (FParser->IsSymbol(u"item")) {
            FParser->Next();
            while (!FParser->IsSymbol(u"end")) {
                if (FParser->AtEof())
                    Fail(u"Unexpected end of file: 'end' expected");
                ReadPath();
                Expect(u'=');
                SkipValueAt(depth + 1);
            }
            FParser->Next();
        }
        Expect(u'>');
        return;
    case vaNull:
        Fail(u"Value expected");
    }
}

// --- Defined properties -------------------------------------------------------------

void TReader::DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc&, bool)
{
    // An object's DefineProperties offers its properties one after another; all but the one that
    // ReadPropertyPath is looking for are passed over. After a match, later offers of the same
    // name are ignored.
    if (FPropFound || FPropName.empty() || !SameText(name, FPropName))
        return;
    // Tells ReadPropertyPath that the name is known, so it does not report a missing property.
    FPropFound = true;
    if (readData)
        readData(*this);
    else
        SkipValue();
}

void TReader::DefineBinaryProperty(StringView name, const TStreamProc& readData, const TStreamProc&, bool)
{
    if (FPropFound || FPropName.empty() || !SameText(name, FPropName))
        return;
    FPropFound = true;
    // Read before readData is checked, so the parser moves past the value in either case.
    std::vector<uint8_t> bytes = ReadBinary();
    if (readData) {
        TBytesStream stream(std::move(bytes));
        readData(stream);
    }
}

// --- Loaded roots -------------------------------------------------------------------

void RegisterRoot(TComponent* root)
{
    // A root being destroyed is refused, since its name must no longer resolve references.
    if (!root || root->IsDestroying())
        return;
    TLoadedRoots& roots = TLoadedRoots::Instance();
    if (std::find(roots.Roots.begin(), roots.Roots.end(), root) == roots.Roots.end()) {
        roots.Roots.push_back(root);
        roots.Watch(root);
    }
    // Runs even for a root that was already registered, because its name or its components may
    // have changed since.
    roots.Resolve();
}

void UnregisterRoot(TComponent* root)
{
    TLoadedRoots& roots = TLoadedRoots::Instance();
    std::erase(roots.Roots, root);
    // The notification is kept if the root still holds pending references of its own; Release
    // checks this.
    if (root)
        roots.Release(root);
}

TComponent* FindGlobalRoot(StringView name)
{
    // Without this, an empty name would match any root that has no name.
    if (name.empty())
        return nullptr;
    for (TComponent* root : TLoadedRoots::Instance().Roots)
        if (!root->IsDestroying() && SameText(root->Name(), name))
            return root;
    return nullptr;
}

bool IsRootRegistered(const TComponent* root)
{
    const auto& roots = TLoadedRoots::Instance().Roots;
    return root && std::find(roots.begin(), roots.end(), root) != roots.end();
}

void GlobalFixupReferences()
{
    // For use after changes that RegisterRoot does not see, such as a root that got its name
    // later. It does nothing while a resolution is already running.
    TLoadedRoots::Instance().Resolve();
}

int PendingReferenceCount()
{
    return static_cast<int>(TLoadedRoots::Instance().Pending.size());
}

// --- Entry points ---------------------------------------------------------------------

TComponent* ReadComponentFromText(StringView text, TComponent* root, TComponent* owner)
{
    // The reader lives for this one call. The components outlast it, and references still waiting
    // have moved to the process-wide list by then.
    TReader reader(text);
    return reader.ReadRootComponent(root, owner);
}

TComponent* ReadComponentFromStream(TStream& stream, TComponent* root, TComponent* owner)
{
    int64_t remaining = stream.Remaining();
    // The limit is in bytes and allows two for each character, the size of UTF-16 text. It is
    // checked before anything is read, so an oversized stream costs no memory.
    if (remaining > static_cast<int64_t>(TFormParser::MaxTextLength) * 2)
        throw EReadError("Form text too large");
    std::vector<uint8_t> bytes = stream.ReadBytes(remaining);
    String text;
    // The first two bytes give the UTF-16 byte order. After FF FE the pair 41 00 is read as
    // 0x0041, the letter A; after FE FF the same letter is stored as 00 41.
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        bool little = bytes[0] == 0xFF;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += little ? static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8))
                           : static_cast<WideChar>((bytes[i] << 8) | bytes[i + 1]);
    } else {
        // Text without a UTF-16 mark is taken as UTF-8. The three-byte UTF-8 mark is stepped over,
        // as it would otherwise reach the parser as a character before the first word.
        size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
        text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip));
    }
    return ReadComponentFromText(text, root, owner);
}
