// Registration of a class next to its definition: its class reference, its
// factory and its published properties, in declaration order.
//
//   TClass TMyBand::StaticClass()
//   {
//       return DefineClass<TMyBand, TComponent>(u"TMyBand", [](TPropertyBuilder<TMyBand>& p) {
//           p.Integer(u"Height", &TMyBand::Height, &TMyBand::SetHeight).Default(40);
//           p.Enum(u"Kind", &TMyBand::FKind, BandKindNames());
//           p.Event(u"OnPrintWhen", &TMyBand::FOnPrintWhen);
//       });
//   }
//
// An accessor is either a data member or a member function; a property with
// no setter (nullptr) is read-only. The class reference is made on first use, so no
// unit depends on the order of static initialisation.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

#include "platform/classes/Method.h"
#include "platform/classes/Object.h"
#include "platform/classes/Sets.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/StringList.h"

namespace classdef_detail {

// Lets ToOrd and FromOrd tell a TSet from a plain ordinal at compile time; the specialisation
// below is the one case that answers true.
template <typename V>
struct IsSet : std::false_type {};
template <typename E>
struct IsSet<TSet<E>> : std::true_type {};

// Ordinal properties of different C++ types share one int64_t form, so a single pair of accessors
// in TPropInfo serves integers, booleans, enumerations and sets. A set goes through as the value
// of Bits(); true becomes 1 and an int of -1 stays -1.
template <typename V>
int64_t ToOrd(const V& value)
{
    // The branch not taken is discarded for a given V, so a plain integer type needs no Bits()
    // member.
    if constexpr (IsSet<V>::value)
        return static_cast<int64_t>(value.Bits());
    else
        return static_cast<int64_t>(value);
}

// The inverse of ToOrd. The range is not checked here: the cast keeps the low bits, so 300 put
// into an 8-bit unsigned value gives 44. The limits that Ordinal stores in the property
// information are there for callers to check first.
template <typename V>
V FromOrd(int64_t value)
{
    if constexpr (IsSet<V>::value)
        return V::FromBits(static_cast<uint64_t>(value));
    else if constexpr (std::is_same_v<V, bool>)
        return value != 0;
    else
        return static_cast<V>(value);
}

// The plain value type behind an accessor. A data member read through a pointer gives a reference,
// and a getter may return a const reference; both are stripped so that V can be used in casts and
// type tests.
template <typename T, typename Getter>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<Getter, T*>>;

// Stores a value through either kind of accessor. A data member needs the assignment, because
// std::invoke on a member object pointer takes the object alone and has no place for a value.
template <typename T, typename Setter, typename V>
void Put(Setter setter, T* object, V&& value)
{
    if constexpr (std::is_member_object_pointer_v<Setter>)
        object->*setter = std::forward<V>(value);
    else
        std::invoke(setter, object, std::forward<V>(value));
}

// The setter left out: a data member accessor is then both getter and setter.
struct SameAsGetter {};

// Settles what the setter argument means: left out, the getter's data member is written directly;
// given, it is passed on unchanged. That includes nullptr, which the callers test for themselves
// in order to leave the write accessor unset.
template <typename Getter, typename Setter>
auto ResolveSetter(Getter getter, Setter setter)
{
    if constexpr (std::is_same_v<Setter, SameAsGetter>) {
        // A getter function cannot be assigned through, so leaving out its setter stops the build
        // here with a readable message.
        static_assert(std::is_member_object_pointer_v<Getter>,
                      "a property read through a member function needs a setter, or nullptr for read-only");
        return getter;
    } else {
        return setter;
    }
}

// The factories a class reference gets: components are made with an owner,
// collection items with their collection, other classes not by reference.
template <typename T>
TMetaClass::TComponentFactory ComponentFactory()
{
    // All three tests are made at compile time, and "new T(owner)" is compiled only when they
    // hold. An abstract component, or one without a constructor taking a TComponent*, still gets a
    // class reference, but with a null factory.
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>)
        return [](TComponent* owner) -> TComponent* { return new T(owner); };
    else
        return nullptr;
}

// The same scheme for collection items. The constructor receives the collection, so one that hands
// it on to TCollectionItem has joined the list by the time the factory returns.
template <typename T>
TMetaClass::TItemFactory ItemFactory()
{
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TCollectionItem, T> && std::is_constructible_v<T, TCollection*>)
        return [](TCollection* collection) -> TCollectionItem* { return new T(collection); };
    else
        return nullptr;
}

}  // namespace classdef_detail

// Chained settings of one property: .Default(v), .NoDefault(), .Stored(pred), .Idents(map).
template <typename T>
class TPropSettings {
public:
    // Holds a reference to information that the class reference owns, not a copy. Copies of this
    // object made while chaining therefore change the same property.
    explicit TPropSettings(TPropInfo& info) : FInfo(info) {}

    // Stored in the form GetOrd returns, so the two can be compared directly: Default(40) keeps
    // 40, and a set default keeps its bits.
    template <typename V>
    TPropSettings& Default(V value)
    {
        FInfo.SetDefault(classdef_detail::ToOrd(value));
        return *this;
    }
    TPropSettings& NoDefault()
    {
        FInfo.NoDefault();
        return *this;
    }
    // A predicate member (bool () const), or a constant.
    template <typename Predicate>
    TPropSettings& Stored(Predicate predicate)
    {
        // A constant is captured and the object ignored, as with Stored(false). A member predicate
        // is asked per object, and the unchecked cast requires that object to be a T.
        if constexpr (std::is_same_v<Predicate, bool>)
            FInfo.IsStored = [predicate](TObject*) { return predicate; };
        else
            FInfo.IsStored = [predicate](TObject* object) { return std::invoke(predicate, static_cast<T*>(object)); };
        return *this;
    }
    TPropSettings& Idents(TIdentMap map)
    {
        FInfo.SetIdents(std::move(map));
        return *this;
    }
    TPropInfo& Info() { return FInfo; }

private:
    TPropInfo& FInfo;
};

// Describes the published properties of T. Each call adds one TPropInfo to the class reference and
// fills it with lambdas that take a bare TObject*. The accessors are captured by value, so the
// lambdas outlive this builder. The casts to T* are unchecked: property information may be used
// only with objects of T or a descendant.
template <typename T>
class TPropertyBuilder {
public:
    explicit TPropertyBuilder(TMetaClass& meta) : FMeta(meta) {}

    template <typename Getter, typename Setter = classdef_detail::SameAsGetter>
    TPropSettings<T> Integer(StringView name, Getter getter, Setter setter = {})
    {
        return Ordinal(name, tkInteger, nullptr, getter, setter);
    }
    template <typename Getter, typename Setter = classdef_detail::SameAsGetter>
    TPropSettings<T> Boolean(StringView name, Getter getter, Setter setter = {})
    {
        // The boolean names belong to BooleanEnumInfo(), so the shared pointer gets a deleter that
        // does nothing; the default one would delete an object it does not own.
        return Ordinal(name, tkBoolean, std::shared_ptr<const TEnumInfo>(&BooleanEnumInfo(), [](const TEnumInfo*) {}), getter, setter);
    }
    template <typename Getter, typename Setter>
    TPropSettings<T> Enum(StringView name, Getter getter, Setter setter, const TEnumInfo& names)
    {
        // The names are copied, so the table passed in need not outlive this call.
        return Ordinal(name, tkEnumeration, std::make_shared<TEnumInfo>(names), getter, setter);
    }
    // The accessor serves as getter and setter, so it has to be a data member. A getter function
    // would not compile, since Put would call it with a value.
    template <typename Getter>
    TPropSettings<T> Enum(StringView name, Getter getter, const TEnumInfo& names)
    {
        return Enum(name, getter, getter, names);
    }
    // The set's element names.
    template <typename Getter, typename Setter>
    TPropSettings<T> Set(StringView name, Getter getter, Setter setter, const TEnumInfo& names)
    {
        return Ordinal(name, tkSet, std::make_shared<TEnumInfo>(names), getter, setter);
    }
    template <typename Getter>
    TPropSettings<T> Set(StringView name, Getter getter, const TEnumInfo& names)
    {
        return Set(name, getter, getter, names);
    }

    template <typename Getter, typename Setter = classdef_detail::SameAsGetter>
    TPropSettings<T> Float(StringView name, Getter getter, Setter setter = {})
    {
        auto put = classdef_detail::ResolveSetter(getter, setter);
        TPropInfo& info = Add(name, tkFloat);
        info.GetFloat = [getter](TObject* o) { return static_cast<double>(std::invoke(getter, static_cast<T*>(o))); };
        // With nullptr as the setter no write accessor is assigned, which is what makes the
        // property read-only.
        if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
            using V = classdef_detail::ValueOf<T, Getter>;
            // Values travel as double and are cast back to the member's own type, so a float
            // member keeps only single precision.
            info.SetFloat = [put](TObject* o, double v) { classdef_detail::Put(put, static_cast<T*>(o), static_cast<V>(v)); };
        }
        return TPropSettings<T>(info);
    }

    template <typename Getter, typename Setter = classdef_detail::SameAsGetter>
    TPropSettings<T> Str(StringView name, Getter getter, Setter setter = {})
    {
        auto put = classdef_detail::ResolveSetter(getter, setter);
        TPropInfo& info = Add(name, tkString);
        // The explicit String lets the getter return a reference, a value or something
        // convertible, and hands the caller its own copy.
        info.GetStr = [getter](TObject* o) { return String(std::invoke(getter, static_cast<T*>(o))); };
        if constexpr (!std::is_same_v<Setter, std::nullptr_t>)
            info.SetStr = [put](TObject* o, const String& v) { classdef_detail::Put(put, static_cast<T*>(o), v); };
        return TPropSettings<T>(info);
    }

    // A TStrings the object owns; reading replaces its lines.
    template <typename Getter>
    TPropSettings<T> Strings(StringView name, Getter getter)
    {
        TPropInfo& info = Add(name, tkStrings);
        // There is no write accessor: a caller changes the lines inside the list returned here,
        // and the object keeps the same list.
        info.GetStrings = [getter](TObject* o) -> TStrings* { return std::invoke(getter, static_cast<T*>(o)); };
        return TPropSettings<T>(info);
    }

    // A nested persistent object the object owns (Font, Pen, PageSetup, a
    // collection); streamed as its own properties. A setter is optional.
    template <typename Getter, typename Setter = std::nullptr_t>
    TPropSettings<T> Object(StringView name, Getter getter, Setter setter = nullptr)
    {
        using P = std::remove_pointer_t<classdef_detail::ValueOf<T, Getter>>;
        TPropInfo& info = Add(name, tkClass);
        // The function's address is kept, not its result. Calling it here could re-enter a class
        // reference that is still being made, for instance when a class has a property of its own
        // type.
        info.PropClassRef = &P::StaticClass;
        info.GetObject = [getter](TObject* o) -> TObject* { return std::invoke(getter, static_cast<T*>(o)); };
        // Without a setter the nested object cannot be replaced, only changed through GetObject.
        // With one, a value of the wrong class raises before the setter runs.
        if constexpr (!std::is_same_v<Setter, std::nullptr_t>)
            info.SetObject = [setter](TObject* o, TObject* v) { classdef_detail::Put(setter, static_cast<T*>(o), CastOrRaise<P>(v)); };
        return TPropSettings<T>(info);
    }

    // A reference to a component of class C (or a descendant), streamed by name.
    template <typename Getter, typename Setter = classdef_detail::SameAsGetter>
    TPropSettings<T> Component(StringView name, Getter getter, Setter setter = {})
    {
        using C = std::remove_pointer_t<classdef_detail::ValueOf<T, Getter>>;
        auto put = classdef_detail::ResolveSetter(getter, setter);
        TPropInfo& info = Add(name, tkComponent);
        info.PropClassRef = &C::StaticClass;
        info.GetObject = [getter](TObject* o) -> TObject* { return std::invoke(getter, static_cast<T*>(o)); };
        // Unlike Object, a data member is writable by default, because a reference is meant to be
        // pointed elsewhere. Null passes the cast and clears it.
        if constexpr (!std::is_same_v<Setter, std::nullptr_t>)
            info.SetObject = [put](TObject* o, TObject* v) { classdef_detail::Put(put, static_cast<T*>(o), CastOrRaise<C>(v)); };
        return TPropSettings<T>(info);
    }

    // An event: a TMethod<...> data member, or a member function answering a reference to one.
    template <typename Accessor>
    TPropSettings<T> Event(StringView name, Accessor accessor)
    {
        TPropInfo& info = Add(name, tkMethod);
        // Gives the address of the event inside the object, so reading and assigning both go
        // through this pointer. The accessor must therefore yield a reference; the address of a
        // returned copy cannot be taken.
        info.GetMethod = [accessor](TObject* o) -> TMethodBase* { return &std::invoke(accessor, static_cast<T*>(o)); };
        return TPropSettings<T>(info);
    }

private:
    // Null is a valid "no object" and passes. An object of another class raises, so a setter never
    // receives a pointer of the wrong type.
    template <typename P>
    static P* CastOrRaise(TObject* value)
    {
        if (!value)
            return nullptr;
        P* typed = dynamic_cast<P*>(value);
        if (!typed)
            throw EPropertyError(u"Invalid property value");
        return typed;
    }

    // Registers the property before its accessors are filled in. The local pointer is empty after
    // the move, so callers must go on with the returned reference.
    TPropInfo& Add(StringView name, TTypeKind kind)
    {
        auto info = std::make_unique<TPropInfo>();
        info->Name = String(name);
        info->Kind = kind;
        return FMeta.AddProperty(std::move(info));
    }

    // The common path for integers, booleans, enumerations and sets; they differ in kind, in names
    // and in how ToOrd and FromOrd convert. V comes from the getter, so a setter is handed the
    // getter's value type.
    template <typename Getter, typename Setter>
    TPropSettings<T> Ordinal(StringView name, TTypeKind kind, std::shared_ptr<const TEnumInfo> names, Getter getter, Setter setter)
    {
        using V = classdef_detail::ValueOf<T, Getter>;
        auto put = classdef_detail::ResolveSetter(getter, setter);
        TPropInfo& info = Add(name, kind);
        info.EnumType = std::move(names);
        // Limits come from the member's type: an unsigned char gives 0 to 255. Booleans,
        // enumerations and sets keep whatever limits TPropInfo starts with.
        if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
            info.MinValue = static_cast<int64_t>(std::numeric_limits<V>::min());
            // The largest 64-bit unsigned value does not fit in int64_t and would turn into -1,
            // below the minimum of 0, so the limit stops at INT64_MAX.
            if constexpr (std::is_unsigned_v<V> && sizeof(V) >= sizeof(int64_t))
                info.MaxValue = INT64_MAX;
            else
                info.MaxValue = static_cast<int64_t>(std::numeric_limits<V>::max());
        }
        info.GetOrd = [getter](TObject* o) { return classdef_detail::ToOrd(std::invoke(getter, static_cast<T*>(o))); };
        if constexpr (!std::is_same_v<Setter, std::nullptr_t>)
            info.SetOrd = [put](TObject* o, int64_t v) { classdef_detail::Put(put, static_cast<T*>(o), classdef_detail::FromOrd<V>(v)); };
        return TPropSettings<T>(info);
    }

    TMetaClass& FMeta;
};

// The class reference of T, made once, on first use.
template <typename T, typename Parent>
TClass DefineClass(StringView name)
{
    // Parent::StaticClass() runs inside this initialiser, so the parent's reference exists before
    // the child's. The static is initialised once even when several threads arrive together.
    static const TMetaClass meta(name, Parent::StaticClass(), classdef_detail::ComponentFactory<T>(),
                                 classdef_detail::ItemFactory<T>());
    return &meta;
}

// For classes with properties; meta is not const because the builder adds to it. Each lambda
// passed as describe has its own type and so its own meta, which is why T must be defined from a
// single place, its StaticClass.
template <typename T, typename Parent, typename Describe>
TClass DefineClass(StringView name, Describe describe)
{
    static TMetaClass meta(name, Parent::StaticClass(), classdef_detail::ComponentFactory<T>(),
                           classdef_detail::ItemFactory<T>());
    // A second static makes the description run once, after meta is built. Without it each
    // StaticClass call would add the properties again.
    static const bool described = [&] {
        TPropertyBuilder<T> builder(meta);
        describe(builder);
        return true;
    }();
    (void)described;
    return &meta;
}
