// TMasterDataLink: the link a detail data set keeps on its master's data
// source. It tells its owner whenever the master's current record may have
// changed: the master opened or closed, moved, changed as a whole, or the
// source went away or was disabled.
#pragma once

#include <functional>

#include "platform/db/DataSource.h"

class TMasterDataLink : public TDataLink {
public:
    KIV_CLASS_INFO

    explicit TMasterDataLink(std::function<void()> onMasterChange) : FOnMasterChange(std::move(onMasterChange)) {}

protected:
    void ActiveChanged() override { FOnMasterChange(); }
    // Moves, whole changes and layout changes all arrive here.
    void RecordChanged(TField*) override { FOnMasterChange(); }

private:
    std::function<void()> FOnMasterChange;
};
