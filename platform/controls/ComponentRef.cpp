#include "platform/controls/ComponentRef.h"

#include <unordered_map>

namespace {

// Hears of every referenced component's end and forgets its number.
class TRefSink : public TComponent {
public:
    TRefSink() : TComponent(nullptr) {}

    LPARAM Find(TComponent* component)
    {
        auto it = FNumbers.find(component);
        if (it != FNumbers.end()) {
            component->FreeNotification(this);
            return it->second;
        }
        LPARAM number = FNext++;
        FNumbers[component] = number;
        FComponents[number] = component;
        component->FreeNotification(this);
        return number;
    }
    TComponent* Lookup(LPARAM number) const
    {
        auto it = FComponents.find(number);
        return it == FComponents.end() ? nullptr : it->second;
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == opRemove) {
            auto it = FNumbers.find(component);
            if (it != FNumbers.end()) {
                FComponents.erase(it->second);
                FNumbers.erase(it);
            }
        }
        TComponent::Notification(component, operation);
    }

private:
    std::unordered_map<TComponent*, LPARAM> FNumbers;
    std::unordered_map<LPARAM, TComponent*> FComponents;
    LPARAM FNext = 1;
};

TRefSink& Sink()
{
    // Lives to the end of the process: components freed during shut-down still tell it.
    static TRefSink* sink = new TRefSink();
    return *sink;
}

}  // namespace

LPARAM ComponentToParam(TComponent* component)
{
    // A component on its way out has already told everyone; it would never be forgotten.
    if (!component || component->IsDestroying())
        return 0;
    return Sink().Find(component);
}

TComponent* ParamToComponent(LPARAM param)
{
    return param ? Sink().Lookup(param) : nullptr;
}
