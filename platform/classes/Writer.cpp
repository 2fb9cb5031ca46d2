/*
 * Turns a component tree into indented text by appending to one growing string, FOut.
 * WriteRootComponent starts a recursion: WriteComponent marks a component and calls its
 * WriteState, WriteData puts out the header, properties and children, and each child goes back
 * through WriteComponent. A value has to lie between BeginProperty and EndProperty, and the
 * methods that write one call BeginValue before appending, which keeps the value count and list
 * depth in FProp. FLevel and FPrefix are shared by the whole recursion too, so code that writes
 * objects inside a value must save and restore all three.
 */
#include "platform/classes/Writer.h"

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

namespace {

constexpr size_t LineChunk = 64;  // characters of a string, or bytes of binary / 2, per line

class TStateGuard {
public:
    // FHad is read before the body sets the flag, so a guard inside another on the same state
    // leaves the flag for the outer one to clear. The destructor also runs when writing throws, so
    // the flag doesn't stay behind.
    TStateGuard(TComponentState& state, TComponentStateFlag flag) : FState(state), FFlag(flag), FHad(state.Contains(flag))
    {
        FState.Include(flag);
    }
    ~TStateGuard()
    {
        if (!FHad)
            FState.Exclude(FFlag);
    }

private:
    TComponentState& FState;
    TComponentStateFlag FFlag;
    bool FHad;
};

}  // namespace

String TWriter::Indent(int extra) const
{
    return String(static_cast<size_t>(2 * (FLevel + extra)), u' ');
}

void TWriter::WriteRootComponent(TComponent* root)
{
    // ReferenceName measures paths from FLookupRoot and GetChildren is given FRoot, so both must
    // be set before anything is written.
    FRoot = FLookupRoot = root;
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component)
{
    TStateGuard writing(component->FComponentState, csWriting);
    component->WriteState(this);
}

void TWriter::WriteData(TComponent* component)
{
    // FLevel is 0 for the root, so 64 levels (0 to 63) can be written and the next one throws
    // before adding any text.
    if (FLevel >= MaxObjectDepth)
        throw EWriteError("Objects nested too deeply");
    // The order of the tests decides: a component with both csInline and csAncestor is written as
    // inline.
    String keyword = component->ComponentState().Contains(csInline)     ? u"inline"
                     : component->ComponentState().Contains(csAncestor) ? u"inherited"
                                                                        : u"object";
    FOut += Indent() + keyword + u" ";
    if (!component->Name().empty())
        FOut += component->Name() + u": ";
    FOut += component->ClassName() + u"\n";
    // Properties and children are indented one step deeper than the header; the level must be back
    // down before "end" so that the two line up.
    ++FLevel;
    WriteProperties(component, String(), 0);
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
    --FLevel;
    FOut += Indent() + u"end\n";
}

void TWriter::WriteProperties(TObject* object, const String& prefix, int nesting)
{
    // A component's own properties have nesting 0. Sixteen objects within each other pass and the
    // seventeenth throws, which also stops objects that refer to each other in a circle.
    if (nesting > MaxNestedObjects)
        throw EWriteError("Objects nested too deeply");
    for (const TPropInfo* info : GetPropList(object->ClassType()))
        WriteProperty(object, *info, prefix, nesting);
    if (auto* persistent = dynamic_cast<TPersistent*>(object)) {
        // DefineProperties has no parameter for the path, so DefineProperty and
        // DefineBinaryProperty take it from FPrefix. The old value comes back because this call
        // may itself run inside another object's writer.
        String oldPrefix = FPrefix;
        FPrefix = prefix;
        persistent->DefineProperties(this);
        FPrefix = oldPrefix;
    }
}

void TWriter::WriteProperty(TObject* object, const TPropInfo& info, const String& prefix, int nesting)
{
    // The predicate can only suppress a property: when it answers true, the tests for defaults and
    // empty values below still apply.
    if (info.IsStored && !info.IsStored(object))
        return;
    String name = prefix + info.Name;
    switch (info.Kind) {
    case tkInteger:
    case tkEnumeration:
    case tkBoolean:
    case tkSet: {
        if (!info.SetOrd)
            return;  // read-only values cannot be read back
        int64_t value = info.GetOrd(object);
        // A property without a declared default is written whatever its value, zero included.
        if (info.HasDefault && value == info.Default)
            return;
        BeginProperty(name);
        if (info.Kind == tkSet) {
            WriteSet(*info.EnumType, static_cast<uint64_t>(value));
        } else if (info.Kind == tkInteger) {
            std::optional<String> ident;
            // A named constant is preferred to the bare number. The number is the fallback for
            // values without a name, here and for enumerations below.
            if (info.Idents && info.Idents->IntToIdent)
                ident = info.Idents->IntToIdent(value);
            if (ident)
                WriteIdent(*ident);
            else
                WriteInteger(value);
        } else {
            String ident = GetEnumName(*info.EnumType, value);
            if (ident.empty())
                WriteInteger(value);
            else
                WriteIdent(ident);
        }
        EndProperty();
        return;
    }
    case tkFloat: {
        if (!info.SetFloat)
            return;
        double value = info.GetFloat(object);
        // Floats are not compared with info.Default; zero is the value left out.
        if (value == 0.0)
            return;
        BeginProperty(name);
        WriteFloat(value);
        EndProperty();
        return;
    }
    case tkString: {
        if (!info.SetStr)
            return;
        String value = info.GetStr(object);
        if (value.empty())
            return;
        BeginProperty(name);
        WriteString(value);
        EndProperty();
        return;
    }
    case tkStrings: {
        TStrings* strings = info.GetStrings(object);
        if (!strings || strings->Count() == 0)
            return;
        BeginProperty(name + u".Strings");
        WriteListBegin();
        for (int i = 0; i < strings->Count(); ++i)
            WriteString(strings->Strings(i));
        WriteListEnd();
        EndProperty();
        return;
    }
    case tkClass: {
        TObject* nested = info.GetObject(object);
        if (!nested)
            return;
        // Collections must be caught before the general case, because their items need a bracketed
        // list of their own and can't be expressed as dotted names.
        if (auto* collection = dynamic_cast<TCollection*>(nested)) {
            if (collection->Count() == 0)
                return;
            BeginProperty(name);
            WriteCollection(collection);
            EndProperty();
            return;
        }
        // A nested object gets no line itself. Its properties are written at the same indentation
        // with a longer prefix, so Color inside Font becomes "Font.Color = ...".
        WriteProperties(nested, name + u".", nesting + 1);
        return;
    }
    case tkComponent: {
        if (!info.SetObject)
            return;
        auto* target = dynamic_cast<TComponent*>(info.GetObject(object));
        if (!target)
            return;
        // The name is worked out before BeginProperty, so a target that can't be named leaves no
        // trace in the output.
        String reference = ReferenceName(target);
        if (reference.empty())
            return;
        BeginProperty(name);
        BeginValue();
        FOut += reference;  // may be dotted, so not through WriteIdent
        EndProperty();
        return;
    }
    case tkMethod: {
        TMethodBase* method = info.GetMethod(object);
        if (!method || method->MethodName().empty())
            return;
        BeginProperty(name);
        WriteIdent(method->MethodName());
        EndProperty();
        return;
    }
    }
}

String TWriter::ReferenceName(TComponent* component) const
{
    if (component == FLookupRoot)
        return component->Name();
    String path = component->Name();
    // Builds the path from the inside out and stops below the root being written. With Edit1 owned
    // by Frame1 and Frame1 owned by the root, the result is "Frame1.Edit1". An unnamed owner on
    // the way makes the path unusable, so the result is empty and the caller leaves the property
    // out.
    for (TComponent* owner = component->Owner(); owner && owner != FLookupRoot; owner = owner->Owner()) {
        if (owner->Name().empty())
            return {};
        path = owner->Name() + u"." + path;
        // Another loaded root: the reader finds it by name, whatever owns it.
        if (IsRootRegistered(owner))
            break;
    }
    return component->Name().empty() ? String() : path;
}

// --- Property lines -------------------------------------------------------------------

void TWriter::BeginProperty(const String& name)
{
    // Overwrites the state of any property still open, so callers that may be inside one keep a
    // copy of FProp. Start is taken before the name goes out, which lets EndProperty cut the whole
    // line off again.
    FProp = TPropState();
    FProp.Name = name;
    FProp.Open = true;
    FProp.Start = FOut.size();
    FOut += Indent() + name + u" = ";
    FProp.ValueStart = FOut.size();
}

void TWriter::EndProperty()
{
    if (FProp.ListDepth != 0)
        throw EWriteError(u"Property " + FProp.Name + u" left a list open");
    if (FProp.Values == 0)
        FOut.resize(FProp.Start);  // a defined property that wrote nothing is left out
    else
        FOut += u"\n";
    FProp.Open = false;
}

void TWriter::BeginValue()
{
    if (!FProp.Open)
        throw EWriteError("A value was written outside a property");
    // Inside a list any number of values may follow, so the limit of one value applies at depth 0
    // only. For a property at level 1, the items of its outermost list are indented by four
    // spaces.
    if (FProp.ListDepth > 0) {
        // Each list item on a line of its own.
        FOut += u"\n" + Indent(FProp.ListDepth);
        ++FProp.Values;
        return;
    }
    if (FProp.Values++ > 0)
        throw EWriteError(u"Property " + FProp.Name + u" wrote more than one value");
}

void TWriter::WriteInteger(int64_t value)
{
    BeginValue();
    FOut += IntToStr(value);
}

void TWriter::WriteBoolean(bool value)
{
    BeginValue();
    FOut += value ? u"True" : u"False";
}

void TWriter::WriteFloat(double value)
{
    BeginValue();
    FOut += FloatToFormText(value);
}

void TWriter::WriteIdent(StringView ident)
{
    // Checked before BeginValue, so a rejected identifier is not counted as a value.
    if (!IsValidIdent(ident))
        throw EWriteError(u"\"" + String(ident) + u"\" is not an identifier");
    BeginValue();
    FOut += ident;
}

void TWriter::WriteString(StringView value)
{
    BeginValue();
    if (value.empty()) {
        FOut += u"''";
        return;
    }
    // The pieces of a long string are joined with " +" and stand one step deeper than the value
    // itself.
    String continuation = u" +\n" + Indent(FProp.ListDepth + 1);
    bool quoted = false;
    size_t lineStart = FOut.size();
    for (size_t i = 0; i < value.size(); ++i) {
        // The length is that of the output, so quotes and # codes count as well. It is tested
        // before a character is added, so a piece can run past 64: with 63 characters inside an
        // open quote, code 8364 adds '#8364 and ends at 69. An open quote has to be closed before
        // the line is broken.
        if (FOut.size() - lineStart >= LineChunk) {
            if (quoted)
                FOut += u'\'';
            quoted = false;
            FOut += continuation;
            lineStart = FOut.size();
        }
        WideChar c = value[i];
        // Printable ASCII goes inside quotes with the quote itself doubled, and anything else
        // becomes a decimal code outside them. It's followed by a line feed comes out as
        // 'It''s'#10.
        if (c >= u' ' && c < 127) {
            if (!quoted)
                FOut += u'\'';
            quoted = true;
            FOut += c;
            if (c == u'\'')
                FOut += c;
        } else {
            if (quoted)
                FOut += u'\'';
            quoted = false;
            FOut += u"#" + IntToStr(c);
        }
    }
    if (quoted)
        FOut += u'\'';
}

void TWriter::WriteListBegin()
{
    // Called before the depth goes up, so the whole list counts as one value of the property, and
    // even an empty list keeps its line.
    BeginValue();
    FOut += u"(";
    ++FProp.ListDepth;
}

void TWriter::WriteListEnd()
{
    if (FProp.ListDepth == 0)
        throw EWriteError("List end without a list");
    --FProp.ListDepth;
    FOut += u")";
}

void TWriter::WriteBinary(const std::vector<uint8_t>& bytes)
{
    BeginValue();
    FOut += u"{";
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Each byte takes two digits, so 32 bytes fill a line of 64. Empty data gives {}, which
        // still counts as a value.
        if (i % (LineChunk / 2) == 0)
            FOut += u"\n" + Indent(FProp.ListDepth + 1);
        FOut += digits[bytes[i] >> 4];
        FOut += digits[bytes[i] & 15];
    }
    FOut += u"}";
}

void TWriter::WriteSet(const TEnumInfo& elements, uint64_t bits)
{
    BeginValue();
    FOut += u"[";
    bool first = true;
    // Stops at 64 because a shift by the full width of uint64_t is undefined. Bits without a name
    // are dropped; bits 5 with the names a, b, c gives [a, c].
    for (size_t i = 0; i < elements.Names.size() && i < 64; ++i) {
        if (bits & (uint64_t(1) << i)) {
            if (!first)
                FOut += u", ";
            FOut += elements.Names[i];
            first = false;
        }
    }
    FOut += u"]";
}

void TWriter::WriteCollection(TCollection* collection)
{
    BeginValue();
    FOut += u"<";
    // The items' own properties overwrite FProp, so it is copied here, after BeginValue has
    // counted the collection as the outer property's value.
    TPropState outer = FProp;
    int outerLevel = FLevel;
    String outerPrefix = FPrefix;
    // For a property at level 1 outside any list this gives level 2: "item" is indented by four
    // spaces and its properties by six.
    FLevel += outer.ListDepth + 1;
    try {
        for (int i = 0; i < collection->Count(); ++i) {
            FOut += u"\n" + Indent() + u"item\n";
            ++FLevel;
            WriteProperties(collection->Items(i), String(), 1);
            --FLevel;
            FOut += Indent() + u"end";
        }
    } catch (...) {
        // WriteProperties and the loop above don't undo their changes when something throws, so
        // the shared state is put back here. Text already added to FOut stays.
        FLevel = outerLevel;
        FProp = outer;
        FPrefix = outerPrefix;
        throw;
    }
    FLevel = outerLevel;
    FProp = outer;
    FPrefix = outerPrefix;
    FOut += u">";
}

// --- Defined properties -------------------------------------------------------------------

void TWriter::DefineProperty(StringView name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    // writeData may write values through this same writer, and FProp belongs to whoever was
    // writing before, so it is put back afterwards.
    TPropState outer = FProp;
    BeginProperty(FPrefix + String(name));
    writeData(*this);
    EndProperty();
    FProp = outer;
}

void TWriter::DefineBinaryProperty(StringView name, const TStreamProc&, const TStreamProc& writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    TMemoryStream stream;
    // The data is collected before the property is begun, so the callback can fail without leaving
    // a half-written line.
    writeData(stream);
    TPropState outer = FProp;
    BeginProperty(FPrefix + String(name));
    WriteBinary(stream.Bytes());
    EndProperty();
    FProp = outer;
}

// --- Entry points ---------------------------------------------------------------------------

String WriteComponentToText(TComponent* root)
{
    TWriter writer;
    writer.WriteRootComponent(root);
    return writer.Text();
}

void WriteComponentToStream(TStream& stream, TComponent* root)
{
    // The whole text is built before the first byte goes out, so an error while writing the
    // components leaves the stream untouched.
    std::string utf8 = StringToUtf8(WriteComponentToText(root));
    stream.WriteBuffer(utf8.data(), static_cast<int64_t>(utf8.size()));
}
