// Events as named method closures: the code to call, the name of the method
// it came from and the object (usually a root form) that method belongs to.
// Form files store the name; the root's method table turns it back into code.
#pragma once

#include <any>
#include <functional>
#include <utility>

#include "platform/rtl/Strings.h"

class TObject;

// The shared part every event property exposes to streaming and designers.
class TMethodBase {
public:
    virtual ~TMethodBase() = default;

    // The designer's name of the method; may be set while no code is bound
    // (a form opened for design keeps its handler names without code).
    const String& MethodName() const { return FName; }
    // The object the method belongs to.
    TObject* Data() const { return FData; }
    virtual bool HasCode() const = 0;
    // Unassigned means neither code nor name.
    bool IsAssigned() const { return HasCode() || !FName.empty(); }
    virtual void Clear() = 0;
    // Takes the code out of a method-table entry (a std::function of the
    // event's signature held in a std::any); false when the signature differs.
    virtual bool BindCode(const std::any& callable) = 0;
    void SetName(String name, TObject* data) { FName = std::move(name); FData = data; }

protected:
    String FName;
    TObject* FData = nullptr;
};

template <typename Signature>
class TMethod;

template <typename R, typename... Args>
class TMethod<R(Args...)> : public TMethodBase {
public:
    using TFunction = std::function<R(Args...)>;

    TMethod() = default;
    TMethod(TFunction code, String name = {}, TObject* data = nullptr) : FCode(std::move(code))
    {
        SetName(std::move(name), data);
    }
    TMethod(const TMethod& other) : TMethodBase(other), FCode(other.FCode) {}
    TMethod& operator=(const TMethod& other)
    {
        FCode = other.FCode;
        SetName(other.FName, other.FData);
        return *this;
    }
    TMethod& operator=(TFunction code)
    {
        FCode = std::move(code);
        SetName({}, nullptr);
        return *this;
    }

    // An unassigned event is never called: "if (OnX) OnX(...)" reads plainly,
    // and a call without code does nothing (answering R()).
    explicit operator bool() const { return static_cast<bool>(FCode); }
    R operator()(Args... args) const
    {
        if (!FCode) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return FCode(std::forward<Args>(args)...);
    }

    bool HasCode() const override { return static_cast<bool>(FCode); }
    void Clear() override
    {
        FCode = nullptr;
        SetName({}, nullptr);
    }
    bool BindCode(const std::any& callable) override
    {
        const TFunction* code = std::any_cast<TFunction>(&callable);
        if (!code)
            return false;
        FCode = *code;
        return true;
    }
    const TFunction& Code() const { return FCode; }

private:
    TFunction FCode;
};

using TNotifyEvent = TMethod<void(TObject* Sender)>;
