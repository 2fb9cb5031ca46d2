// The design-time environment: the registrations of the loaded design
// libraries and the form designers open at the same time (the modules whose
// components other forms may link to).
#pragma once

#include <functional>
#include <vector>

#include "platform/ide/DesignRegistry.h"

class TFormDesigner;

class TDesignEnvironment {
public:
    TDesignEnvironment() = default;
    TDesignEnvironment(const TDesignEnvironment&) = delete;
    TDesignEnvironment& operator=(const TDesignEnvironment&) = delete;
    ~TDesignEnvironment();

    TDesignRegistry& Registry() { return FRegistry; }
    const TDesignRegistry& Registry() const { return FRegistry; }
    // Loading a design library runs its registration routine once.
    void LoadPackage(const std::function<void(TDesignRegistry& registry)>& registerProc);

    // The designers with a form open, in the order they opened it.
    const std::vector<TFormDesigner*>& Designers() const { return FDesigners; }

private:
    friend class TFormDesigner;
    void AddDesigner(TFormDesigner* designer);
    void RemoveDesigner(TFormDesigner* designer);

    TDesignRegistry FRegistry;
    std::vector<TFormDesigner*> FDesigners;
    std::vector<TFormDesigner*> FMembers;  // every designer made on this environment
};
