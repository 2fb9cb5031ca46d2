#include "platform/ide/DesignEnvironment.h"

#include <algorithm>

#include "platform/ide/FormDesigner.h"

TDesignEnvironment::~TDesignEnvironment()
{
    // A designer that outlives its environment closes its form and no longer
    // reaches back into it.
    std::vector<TFormDesigner*> members = FMembers;
    for (TFormDesigner* designer : members)
        designer->EnvironmentGone();
}

void TDesignEnvironment::LoadPackage(const std::function<void(TDesignRegistry& registry)>& registerProc)
{
    if (registerProc)
        registerProc(FRegistry);
}

void TDesignEnvironment::AddDesigner(TFormDesigner* designer)
{
    if (std::find(FDesigners.begin(), FDesigners.end(), designer) == FDesigners.end())
        FDesigners.push_back(designer);
}

void TDesignEnvironment::RemoveDesigner(TFormDesigner* designer) { std::erase(FDesigners, designer); }
