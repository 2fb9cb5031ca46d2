/*
 * Implements the class records from which objects answer questions about their type, and the
 * registry that finds a record by name. Each TMetaClass points to its parent, and inheritance
 * tests and property lookups follow that chain until the parent is null. RegisterClass files a
 * record under its name, after which FindClass can lead from a name to CreateComponent. The
 * registry keeps plain pointers and frees no record, so a registered one must stay alive.
 */
#include "platform/classes/Object.h"

#include <map>

#include "platform/classes/ClassDef.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"

TClass TObject::StaticClass()
{
    // One static record per class lets InheritsFrom compare addresses. Both factories are null, so
    // creating an instance through this record throws.
    static const TMetaClass meta(u"TObject", nullptr, nullptr, nullptr);
    return &meta;
}

TClass TObject::ClassType() const
{
    return StaticClass();
}

String TObject::ClassName() const
{
    return ClassType()->ClassName();
}

bool TObject::InheritsFrom(TClass cls) const
{
    return ClassType()->InheritsFrom(cls);
}

void TObject::Free()
{
    // An exception thrown here skips Dispose.
    BeforeDestruction();
    Dispose();
}

// --- TMetaClass -------------------------------------------------------------

TMetaClass::TMetaClass(StringView name, TClass parent, TComponentFactory componentFactory, TItemFactory itemFactory)
    : FName(name), FParent(parent), FComponentFactory(std::move(componentFactory)), FItemFactory(std::move(itemFactory))
{
}

TMetaClass::~TMetaClass() = default;

bool TMetaClass::InheritsFrom(TClass cls) const
{
    for (TClass c = this; c; c = c->FParent)
        if (c == cls)
            return true;
    return false;
}

TComponent* TMetaClass::CreateComponent(TComponent* owner) const
{
    if (!FComponentFactory)
        throw EInvalidOperation(u"Cannot create an instance of " + FName);
    return FComponentFactory(owner);
}

TCollectionItem* TMetaClass::CreateItem(TCollection* collection) const
{
    if (!FItemFactory)
        throw EInvalidOperation(u"Cannot create an instance of " + FName);
    return FItemFactory(collection);
}

std::vector<const TPropInfo*> TMetaClass::Properties() const
{
    std::vector<const TPropInfo*> result;
    if (FParent)
        result = FParent->Properties();
    for (const auto& own : FProperties) {
        bool replaced = false;
        for (auto& inherited : result) {
            if (SameText(inherited->Name, own->Name)) {
                // A redeclared property takes the inherited one's place in the order: a parent
                // with A, B and a class with B, C give A, B, C, with B from the class.
                inherited = own.get();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result.push_back(own.get());
    }
    return result;
}

const TPropInfo* TMetaClass::FindProperty(StringView name) const
{
    for (TClass c = this; c; c = c->FParent)
        for (const auto& info : c->FProperties)
            if (SameText(info->Name, name))
                return info.get();
    return nullptr;
}

TPropInfo& TMetaClass::AddProperty(std::unique_ptr<TPropInfo> info)
{
    FProperties.push_back(std::move(info));
    // The list holds pointers to separately allocated entries, so this reference stays valid when
    // later additions make the list grow.
    return *FProperties.back();
}

// --- Registry ---------------------------------------------------------------

namespace {

struct CaseInsensitiveLess {
    bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
};

std::map<String, TClass, CaseInsensitiveLess>& Registry()
{
    // Built on first use, so classes can register during static initialization, whatever order the
    // source files start in.
    static std::map<String, TClass, CaseInsensitiveLess> registry;
    return registry;
}

}  // namespace

void RegisterClass(TClass cls)
{
    if (!cls)
        return;
    auto& registry = Registry();
    auto it = registry.find(cls->ClassName());
    if (it != registry.end()) {
        // Registering the same record twice is harmless; a different record under the same name,
        // ignoring case, throws.
        if (it->second == cls)
            return;
        throw EFilerError(u"A class named " + cls->ClassName() + u" already exists");
    }
    registry.emplace(cls->ClassName(), cls);
}

void RegisterClasses(std::initializer_list<TClass> classes)
{
    for (TClass cls : classes)
        RegisterClass(cls);
}

void UnRegisterClass(TClass cls)
{
    if (!cls)
        return;
    auto& registry = Registry();
    auto it = registry.find(cls->ClassName());
    // Compares the record too, so a class that merely shares the name cannot remove the registered
    // one.
    if (it != registry.end() && it->second == cls)
        registry.erase(it);
}

TClass GetClass(StringView name)
{
    auto& registry = Registry();
    auto it = registry.find(String(name));
    return it == registry.end() ? nullptr : it->second;
}

TClass FindClass(StringView name)
{
    TClass cls = GetClass(name);
    if (!cls)
        throw EClassNotFound(u"Class " + String(name) + u" not found");
    return cls;
}
