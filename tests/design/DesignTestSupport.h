// Small builders the design test programs share: the groups, in-memory data
// sources and data source guides a page under design is given; the scratch
// folder and PDF printer helpers come from the report tests' support.
#pragma once

#include "../report/ReportTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"

namespace designtest {

// A group at level over all of page's bands, owned by owner.
inline TVekGroup* NewGroup(TComponent* owner, TVekPage* page, const String& name, int level)
{
    auto* group = new TVekGroup(owner);
    group->SetName(name);
    group->SetParent(page);
    group->AddBands(page);
    group->SetLevel(level);
    return group;
}

// A data source called name over an empty in-memory data set called name + "Data".
inline TDataSource* NewMemorySource(TComponent* owner, const String& name)
{
    auto* data = new TMemoryDataSet(owner);
    data->SetName(name + u"Data");
    auto* source = new TDataSource(owner);
    source->SetName(name);
    source->SetDataSet(data);
    return source;
}

// A guide on page that moves source on at level, named after the source.
inline TVekDSGuide* NewGuide(TComponent* owner, TVekPage* page, TDataSource* source, TVekLevel* level)
{
    auto* guide = new TVekDataSourceGuide(owner);
    guide->SetName(source->Name() + u"Guide");
    guide->SetParent(page);
    guide->SetDataSource(source);
    guide->SetUpdateLevel(level);
    return guide;
}

} // namespace designtest
