/*
 * Implements the component classes the tests stream, own and free. Each StaticClass builds the
 * class description that the reader and writer work from, pairing property names with members and
 * with defaults that match the member initializers. Bands and roots hold plain pointers to other
 * bands: the setters subscribe with FreeNotification, and Notification clears the pointer when
 * opRemove arrives. Live counters and LoadLog are shared by all instances, so tests compare counts
 * before and after. RegisterTestClasses has to run before a form is read, as forms name their
 * classes by text.
 */
#include "TestComponents.h"

#include <algorithm>

const TEnumInfo& BandKindNames()
{
    // The names follow the order of the enumerators, so a name's position is its value: bkFooter
    // is 2 and is the third entry.
    static const TEnumInfo info{u"TBandKind", {u"bkHeader", u"bkDetail", u"bkFooter"}};
    return info;
}

const TEnumInfo& BandOptionNames()
{
    static const TEnumInfo info{u"TBandOption", {u"boStretch", u"boNewPage", u"boRepeat"}};
    return info;
}

std::vector<String>& LoadLog()
{
    // One log serves every component, and entries pile up across loads until a caller clears it.
    static std::vector<String> log;
    return log;
}

namespace {

TIdentMap ColorIdents()
{
    // The two functions must mirror each other: 0xFF gives clRed and clRed gives 0xFF. A value or
    // name outside the pair yields nullopt, so 1 has no identifier.
    return {[](int64_t v) -> std::optional<String> {
                if (v == 0)
                    return String(u"clBlack");
                if (v == 0xFF)
                    return String(u"clRed");
                return std::nullopt;
            },
            [](StringView s) -> std::optional<int64_t> {
                if (SameText(s, u"clBlack"))
                    return 0;
                if (SameText(s, u"clRed"))
                    return 0xFF;
                return std::nullopt;
            }};
}

}  // namespace

// --- TTestFont -------------------------------------------------------------------

TClass TTestFont::StaticClass()
{
    return DefineClass<TTestFont, TPersistent>(u"TTestFont", [](TPropertyBuilder<TTestFont>& p) {
        // IsNameStored is false while the name is still Arial, the value a new font starts with,
        // so leaving it out loses nothing.
        p.Str(u"Name", &TTestFont::Name).Stored(&TTestFont::IsNameStored);
        p.Integer(u"Size", &TTestFont::Size).Default(10);
        p.Integer(u"Color", &TTestFont::Color).Default(0).Idents(ColorIdents());
    });
}

void TTestFont::Assign(TPersistent* source)
{
    if (auto* font = dynamic_cast<TTestFont*>(source)) {
        Name = font->Name;
        Size = font->Size;
        Color = font->Color;
        return;
    }
    // Reached for a source of another class and also for null, since dynamic_cast of null is null.
    // The base then raises EConvertError.
    TPersistent::Assign(source);
}

TClass TTestColumn::StaticClass()
{
    return DefineClass<TTestColumn, TCollectionItem>(u"TTestColumn", [](TPropertyBuilder<TTestColumn>& p) {
        p.Str(u"Title", &TTestColumn::Title);
        p.Integer(u"Width", &TTestColumn::Width).Default(50);
    });
}

void TTestColumn::Assign(TPersistent* source)
{
    if (auto* column = dynamic_cast<TTestColumn*>(source)) {
        Title = column->Title;
        Width = column->Width;
        return;
    }
    TCollectionItem::Assign(source);
}

// --- TTestBand -------------------------------------------------------------------

int TTestBand::Live = 0;

TClass TTestBand::StaticClass()
{
    return DefineClass<TTestBand, TComponent>(u"TTestBand", [](TPropertyBuilder<TTestBand>& p) {
        p.Integer(u"Height", &TTestBand::Height).Default(40);
        p.Enum(u"Kind", &TTestBand::Kind, BandKindNames()).Default(bkDetail);
        p.Set(u"Options", &TTestBand::Options, BandOptionNames()).Default(TBandOptions{boStretch});
        p.Boolean(u"Visible", &TTestBand::Visible).Default(true);
        p.Float(u"Ratio", &TTestBand::Ratio);
        p.Str(u"Caption", &TTestBand::Caption);
        p.Integer(u"Small", &TTestBand::Small).Default(0);
        p.Strings(u"Lines", &TTestBand::GetLines);
        p.Object(u"Font", &TTestBand::GetFont);
        p.Object(u"Columns", &TTestBand::GetColumns);
        p.Component(u"Next", &TTestBand::Next, &TTestBand::SetNext);
        p.Event(u"OnPrintWhen", &TTestBand::OnPrintWhen);
    });
}

// The collection gets the band as its owner, which lets an item build a path such as
// Band1.Columns[1].
TTestBand::TTestBand(TComponent* owner)
    : TComponent(owner), Lines(new TStringList), Font(new TTestFont), Columns(new TCollection(TTestColumn::StaticClass(), this))
{
    ++Live;
    // Records whether the owner's designing state has arrived by the time the derived constructor
    // body runs.
    DesigningInConstructor = IsDesigning();
}

TTestBand::~TTestBand()
{
    delete Columns;
    delete Font;
    delete Lines;
    --Live;
}

void TTestBand::SetNext(TTestBand* band)
{
    // An earlier band is not unsubscribed. Its later removal changes nothing, because Notification
    // compares the component with the current FNext.
    FNext = band;
    if (band)
        band->FreeNotification(this);
}

void TTestBand::BeforeDestruction()
{
    // Stored before the possible throw, so a refused attempt is recorded too and a later one
    // overwrites it.
    SawDestroyingOnFree = IsDestroying();
    if (IsDesigning() && !AllowDelete && !IsDestroying())
        throw EComponentError(u"You are not allowed to delete a band");
}

void TTestBand::Loaded()
{
    // Built before the base Loaded runs, so it shows the state on arrival. Band2 pointing at Band1
    // logs "Band2:Band1", with "+loading" added while IsLoading holds.
    String entry = Name() + u":" + (FNext ? FNext->Name() : String()) + (IsLoading() ? u"+loading" : u"");
    LoadLog().push_back(entry);
    TComponent::Loaded();
}

void TTestBand::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FNext)
        FNext = nullptr;
    TComponent::Notification(component, operation);
}

void TTestBand::DefineProperties(TFiler* filer)
{
    // The final true writes Order even when it is 0. AutoSize has no writer, but its reader must
    // still consume the boolean, or the next read would start in the wrong place.
    filer->DefineProperty(
        u"Order", [this](TReader& r) { Order = r.ReadInteger(); }, [this](TWriter& w) { w.WriteInteger(Order); }, true);
    // Older forms carried this; it is read and dropped.
    filer->DefineProperty(u"AutoSize", [](TReader& r) { r.ReadBoolean(); }, nullptr, false);
}

// --- TTestRoot -------------------------------------------------------------------

TClass TTestRoot::StaticClass()
{
    return DefineClass<TTestRoot, TComponent>(u"TTestRoot", [](TPropertyBuilder<TTestRoot>& p) {
        p.Component(u"MainBand", &TTestRoot::MainBand, &TTestRoot::SetMainBand);
    });
}

TTestRoot::TTestRoot(TComponent* owner) : TComponent(owner)
{
    // Makes the methods findable by name. WrongSignature lacks the bool& parameter that
    // OnPrintWhen needs.
    DefineMethod(u"Band1PrintWhen", &TTestRoot::Band1PrintWhen);
    DefineMethod(u"WrongSignature", &TTestRoot::WrongSignature);
}

void TTestRoot::SetMainBand(TTestBand* band)
{
    FMainBand = band;
    if (band)
        band->FreeNotification(this);
}

void TTestRoot::Band1PrintWhen(TObject* sender, bool& printIt)
{
    ++PrintWhenCalls;
    printIt = true;
}

void TTestRoot::Loaded()
{
    LoadLog().push_back(Name() + u":" + (FMainBand ? FMainBand->Name() : String()));
    TComponent::Loaded();
}

void TTestRoot::Notification(TComponent* component, TOperation operation)
{
    // Keeps every notice, inserts included. An entry may outlive its component, so use the pointer
    // for comparison only.
    Notifications.emplace_back(component, operation);
    if (operation == opRemove && component == FMainBand)
        FMainBand = nullptr;
    TComponent::Notification(component, operation);
}

void TTestRoot::DefineProperties(TFiler* filer)
{
    filer->DefineBinaryProperty(
        u"Blob",
        [this](TStream& s) {
            // The buffer must have its full size before ReadBuffer writes into it. An empty blob
            // is not written at all.
            Blob.resize(static_cast<size_t>(s.Size()));
            s.ReadBuffer(Blob.data(), s.Size());
        },
        [this](TStream& s) { s.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); }, !Blob.empty());
}

// --- TStubborn, TTestControl ------------------------------------------------------

int TStubborn::Live = 0;

TClass TStubborn::StaticClass()
{
    return DefineClass<TStubborn, TComponent>(u"TStubborn");
}

TClass TTestControl::StaticClass()
{
    return DefineClass<TTestControl, TComponent>(u"TTestControl", [](TPropertyBuilder<TTestControl>& p) {
        p.Integer(u"Left", &TTestControl::Left).Default(0);
    });
}

TTestControl::~TTestControl()
{
    // Children outlive their parent and merely lose it. FParent is cleared directly because
    // SetParent would erase from FChildren while this loop walks it.
    for (TTestControl* child : FChildren)
        child->FParent = nullptr;
    SetParent(nullptr);
}

void TTestControl::SetParent(TTestControl* parent)
{
    // Setting the same parent again keeps the child's place in the list and avoids a second entry.
    if (parent == FParent)
        return;
    if (FParent)
        std::erase(FParent->FChildren, this);
    FParent = parent;
    if (parent)
        parent->FChildren.push_back(this);
}

void TTestControl::SetParentComponent(TComponent* parent)
{
    // Like a control refusing a parent of the wrong kind; other containers
    // (the root) are not parents at all.
    if (dynamic_cast<TTestBand*>(parent))
        Abort();
    // Null or a component that is not a TTestControl casts to null, which leaves the control
    // without a parent.
    SetParent(dynamic_cast<TTestControl*>(parent));
}

void TTestControl::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // A child with another owner is skipped, even though it sits in this parent.
    for (TTestControl* child : FChildren)
        if (child->Owner() == root)
            proc(child);
}

void RegisterTestClasses()
{
    // Registering the same class twice is harmless, so each test may call this again.
    RegisterClasses({TTestRoot::StaticClass(), TTestBand::StaticClass(), TTestFont::StaticClass(),
                     TTestControl::StaticClass(), TStubborn::StaticClass()});
}
