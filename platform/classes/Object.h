// The root of the class tree: TObject with its class reference (TClass), the
// free protocol, and the registry that lets a form file make a class by name.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

class TObject;
class TMetaClass;
class TComponent;
class TCollection;
class TCollectionItem;
struct TPropInfo;

// A class reference: one TMetaClass per class, compared by address.
using TClass = const TMetaClass*;

KIV_DECLARE_EXCEPTION(EFilerError, EStreamError);
KIV_DECLARE_EXCEPTION(EClassNotFound, EFilerError);

// Declares the class reference of a class; put it in the public part.
// StaticClass() is defined in the class's source file with DefineClass.
#define KIV_CLASS_INFO           \
    static TClass StaticClass(); \
    TClass ClassType() const override { return StaticClass(); }

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    static TClass StaticClass();
    virtual TClass ClassType() const;
    String ClassName() const;
    bool InheritsFrom(TClass cls) const;
    template <typename T>
    bool Is() const { return InheritsFrom(T::StaticClass()); }

    // Ends a heap object: BeforeDestruction may refuse by raising, and then
    // nothing at all has changed; otherwise Dispose tears the object down.
    void Free();
    // The refusal point of the free protocol. Raise to keep the object alive.
    virtual void BeforeDestruction() {}

protected:
    // What Free does once BeforeDestruction has agreed.
    virtual void Dispose() { delete this; }
};

// Free for a pointer that may be null; the pointer is cleared once the
// object is gone (a refusal leaves it pointing at the whole object).
template <typename T>
void FreeAndNil(T*& object)
{
    if (object) {
        object->Free();
        object = nullptr;
    }
}

inline void FreeObject(TObject* object)
{
    if (object)
        object->Free();
}

class TMetaClass {
public:
    using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
    using TItemFactory = std::function<TCollectionItem*(TCollection* collection)>;

    TMetaClass(StringView name, TClass parent, TComponentFactory componentFactory, TItemFactory itemFactory);
    ~TMetaClass();
    TMetaClass(const TMetaClass&) = delete;
    TMetaClass& operator=(const TMetaClass&) = delete;

    const String& ClassName() const { return FName; }
    TClass ClassParent() const { return FParent; }
    bool InheritsFrom(TClass cls) const;

    // Creation by reference; EInvalidOperation for a class that cannot be made so.
    bool CanCreateComponent() const { return static_cast<bool>(FComponentFactory); }
    TComponent* CreateComponent(TComponent* owner) const;
    bool CanCreateItem() const { return static_cast<bool>(FItemFactory); }
    TCollectionItem* CreateItem(TCollection* collection) const;

    // Published properties declared by this class itself, in declaration order.
    const std::vector<std::unique_ptr<TPropInfo>>& OwnProperties() const { return FProperties; }
    // All published properties, inherited first; a property redeclared by a
    // descendant keeps its ancestor's place.
    std::vector<const TPropInfo*> Properties() const;
    // Case-insensitive, nearest declaration first; null when absent.
    const TPropInfo* FindProperty(StringView name) const;

    TPropInfo& AddProperty(std::unique_ptr<TPropInfo> info);

private:
    String FName;
    TClass FParent;
    TComponentFactory FComponentFactory;
    TItemFactory FItemFactory;
    std::vector<std::unique_ptr<TPropInfo>> FProperties;
};

// --- Registry of classes a form file may name ---------------------------
// Registering the same class twice is harmless; another class under a
// registered name raises EFilerError "A class named <name> already exists".
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
// Case-insensitive. FindClass raises EClassNotFound "Class <name> not found".
TClass FindClass(StringView name);
TClass GetClass(StringView name);
