/*
 * Keeps one program-wide list of export filters and ties a filter's Active flag to its place in
 * it. SetActive adds or removes the filter; the constructor goes through it, and the destructor
 * takes the filter out directly. The list holds plain pointers and owns none of them.
 */
#include "output/KivExport.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"

TClass TKivExportFilter::StaticClass()
{
    return DefineClass<TKivExportFilter, TComponent>(u"TKivExportFilter", [](TPropertyBuilder<TKivExportFilter>& p) {
        p.Boolean(u"Active", &TKivExportFilter::Active, &TKivExportFilter::SetActive).Default(true);
        p.Str(u"DisplayName", &TKivExportFilter::DisplayName, &TKivExportFilter::SetDisplayName);
        p.Str(u"FileExtension", &TKivExportFilter::FileExtension, &TKivExportFilter::SetFileExtension);
    });
}

TKivExportFilter::TKivExportFilter(TComponent* AOwner) : TComponent(AOwner)
{
    SetActive(true);
}

TKivExportFilter::~TKivExportFilter()
{
    UnRegisterKivFilter(this);
}

void TKivExportFilter::SetActive(bool Value)
{
    if (Value)
        RegisterKivFilter(this);
    else
        UnRegisterKivFilter(this);
    FActive = Value;
}

std::vector<TKivExportFilter*>& ExportFiltersList()
{
    // Built at the first call, so a filter created while other statics are still being set up
    // finds it ready.
    static std::vector<TKivExportFilter*> list;
    return list;
}

void RegisterKivFilter(TKivExportFilter* Filter)
{
    if (!Filter)
        return;
    auto& list = ExportFiltersList();
    if (std::find(list.begin(), list.end(), Filter) == list.end())
        list.push_back(Filter);
}

void UnRegisterKivFilter(TKivExportFilter* Filter)
{
    auto& list = ExportFiltersList();
    std::erase(list, Filter);
}
