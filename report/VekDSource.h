// Data sources of a run and data-source guides. The manager opens each data
// source a run needs at most once and closes exactly the data sets the run
// activated itself; a guide ties a data source to an update level for the
// design tools.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/controls/Controls.h"
#include "platform/db/DataSource.h"
#include "report/VekTypes.h"

class TDataSource;
class TDataSet;

// One data source a run has met.
class TKivDataSource : public TObject {
public:
    explicit TKivDataSource(TDataSource* DS);
    ~TKivDataSource() override;

    // Opens the data set when it is closed; answers whether it is open.
    bool OpenSource();
    // Closes the data set when this entry opened it.
    void CloseSource();

    TDataSource* DataSource = nullptr;
    bool CloseDataSource = false;
    bool UnableToActivate = false;
    // Why the last attempt to open failed; empty when it did not.
    String OpenError;

private:
    // Whether the data set was open before this entry first met it; such a
    // data set is never closed by the entry, even after it reopened it.
    bool FFoundActive = false;
    bool FMet = false;
};

class TKivDataSourceWatch;

class TKivDataSourceManager : public TObject {
public:
    TKivDataSourceManager();
    ~TKivDataSourceManager() override;

    // Whether DS's data set is open after this call; opens it on first
    // meeting, and again whenever it was closed since.
    bool ActivateDataSource(TDataSource* DS);
    // Why DS's data set could not be opened in this run; empty when it could.
    String OpenError(TDataSource* DS) const;
    void CloseDataSources();

    std::vector<std::unique_ptr<TKivDataSource>> DSList;

private:
    friend class TKivDataSourceWatch;
    // A data source being freed: its entry closes what it opened and goes.
    void DataSourceFreed(TDataSource* DS);

    // Hears of freed data sources for the manager (a plain object cannot).
    std::unique_ptr<TKivDataSourceWatch> FWatch;
};

class TVekDSGuide;

// The guide's link to its data source.
class TKivDataLink : public TDataLink {
public:
    TVekDSGuide* DSG = nullptr;

protected:
    void ActiveChanged() override;
};

class TVekDSGuide : public TControl {
public:
    KIV_CLASS_INFO
    explicit TVekDSGuide(TComponent* AOwner);
    ~TVekDSGuide() override;

    bool CreateVariables() const { return FCreateVariables; }
    virtual void SetCreateVariables(bool Value);
    // Null means the page's detail level.
    TVekLevel* UpdateLevel() const { return FUpdateLevel; }
    virtual void SetUpdateLevel(TVekLevel* Value);
    virtual TDataSource* GetDataSource() const;
    TDataSource* DataSource() const { return GetDataSource(); }
    virtual void SetDataSource(TDataSource* Value);

    // The group page the guide sits on, or null.
    TVekPage* Page() const;

    // Only a group page (or none).
    void SetParent(TWinControl* AParent) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FCreateVariables = true;
    TVekLevel* FUpdateLevel = nullptr;
    std::unique_ptr<TKivDataLink> FDataLink;
};

class TVekDataSourceGuide : public TVekDSGuide {
public:
    KIV_CLASS_INFO
    explicit TVekDataSourceGuide(TComponent* AOwner) : TVekDSGuide(AOwner) {}
};
