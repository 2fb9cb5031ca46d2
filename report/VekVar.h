// Update levels and report variables. A variable holds a current and a last
// value and belongs to one update level; the engine moves a level to the next
// record by marking its variables, and each variable computes its value on the
// first read after that (lazy update). Total variables keep one accumulator
// pair per level of their page.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/db/DBTypes.h"
#include "report/VekData.h"
#include "report/VekTypes.h"

class TDataSource;
class TDataSet;
class TField;
class TFieldDataLink;

// The data type a field of the data-access layer gives a variable.
TVekDataTypes GetKivDataType(TFieldType fieldType);

// Formatted BCD fields become currency variables when set (off at start-up).
extern bool vekvarFmtBCDUseCurrency;

// The names of TVekDataTypes, for the published DataType.
const TEnumInfo& VekDataTypeNames();

// Registers the level, variable and data-source guide classes for form files.
void RegisterVekVarClasses();

// --- Update level ---------------------------------------------------------------------

class TVekLevel : public TControl {
public:
    KIV_CLASS_INFO
    explicit TVekLevel(TComponent* AOwner);
    ~TVekLevel() override;

    // The level's index in its page's level list; numbered at every run start.
    int Level() const { return FLevel; }
    void SetLevel(int Value) { FLevel = Value; }
    bool IsHeader() const { return FIsHeader; }
    void SetIsHeader(bool Value) { FIsHeader = Value; }
    // The level's parent page, or null.
    virtual TVekPage* GetPage() const;
    TVekPage* Page() const { return GetPage(); }

    // Only a page (or none); anything else is refused with the silent abort.
    void SetParent(TWinControl* AParent) override;

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    int FLevel = 0;
    bool FIsHeader = false;
};

// --- Variable base ----------------------------------------------------------------------

class TVekVar : public TControl {
public:
    KIV_CLASS_INFO
    explicit TVekVar(TComponent* AOwner);
    ~TVekVar() override;

    TVekData* DataLast() const { return FDataLast.get(); }
    // The current value, brought up to date first when it is marked.
    TVekData* DataNow() { return GetDataNow(); }
    TVekData* Data() { return GetData(); }

    bool AutoVar() const { return FAutovar; }
    void SetAutoVar(bool Value) { FAutovar = Value; }
    TVekDataTypes DataType() { return GetDataType(); }
    void SetDataType(TVekDataTypes Value);
    TVekUpdateMode UpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(TVekUpdateMode Value) { FUpdateMode = Value; }
    TVekLevel* UpdateLevel() const { return FUpdateLevel; }
    void SetUpdateLevel(TVekLevel* Value);
    TVekVarId Id() const { return FId; }
    void SetId(TVekVarId Value) { FId = Value; }
    bool Active() { return GetActive(); }
    void SetActive(bool Value) { FActive = Value; }
    bool Initialized() const { return FInitialized; }
    void SetInitialized(bool Value) { FInitialized = Value; }
    bool Running() const { return FRunning; }
    // Switching off initializes the variable again.
    void SetRunning(bool Value);

    // The page that is the variable's parent, or null.
    TVekPage* Page() const;
    // The data type the variable will have once initialized; a database
    // variable that is not bound yet answers from its field definition.
    virtual TVekDataTypes ExpectedDataType() { return GetDataType(); }

    String AsString() { return GetAsString(); }
    int32_t AsInteger() { return GetAsInteger(); }
    double AsFloat() { return GetAsFloat(); }
    Currency AsCurrency() { return GetAsCurrency(); }
    double AsDateTime() { return GetAsDateTime(); }
    bool AsBoolean() { return GetAsBoolean(); }
    TStream& AsStream() { return GetAsStream(); }
    TStrings& AsStrings() { return GetAsStrings(); }
    bool IsNull() { return GetIsNull(); }
    void SetIsNull(bool Value);

    virtual String GetAsString();
    virtual int32_t GetAsInteger();
    virtual double GetAsFloat();
    virtual Currency GetAsCurrency();
    virtual double GetAsDateTime();
    virtual bool GetAsBoolean();
    virtual TStream& GetAsStream();
    virtual TStrings& GetAsStrings();
    virtual void SetAsString(const String& Value);
    virtual void SetAsInteger(int32_t Value);
    virtual void SetAsFloat(double Value);
    virtual void SetAsCurrency(Currency Value);
    virtual void SetAsDateTime(double Value);
    virtual void SetAsBoolean(bool Value);
    virtual void SetAsStream(TStream& Value);
    virtual void SetAsStrings(TStrings& Value);
    virtual TVekDataTypes GetDataType();
    virtual TVekData* GetDataNow();
    virtual TVekData* GetData();
    virtual bool GetActive();
    bool GetIsNull();

    // The lazy-update protocol the engine drives.
    virtual void UpdateData();
    virtual void UpdateLast();
    virtual void ReverseUpdate();
    virtual void Initialize();
    virtual void Reset();
    virtual void ResetData();

    void SetName(const String& NewName) override;
    // Any parent is accepted; a page lists the variable.
    void SetParent(TWinControl* AParent) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    void DefineProperties(TFiler* Filer) override;

    // The current value; raises the bad-datatype error while there is none.
    TVekData& Current();
    // Tells the page that its variables changed, unless it is going away.
    void NotifyVarChanged();
    // Takes Level without page notice, watching it for removal.
    void TakeUpdateLevel(TVekLevel* Level);

    std::unique_ptr<TVekData> FDataLast;
    std::unique_ptr<TVekData> FDataNow;
    bool FAutovar = false;
    TVekDataTypes FDataType = dtypeUnknown;
    TVekUpdateMode FUpdateMode = umNoUpdate;
    TVekLevel* FUpdateLevel = nullptr;
    TVekVarId FId = vidAbstract;
    bool FActive = true;
    bool FInitialized = false;
    bool FRunning = false;
};

// --- Kinds ----------------------------------------------------------------------------------

// Reads a field of a data set.
class TVekDBVar : public TVekVar {
public:
    KIV_CLASS_INFO
    explicit TVekDBVar(TComponent* AOwner);
    ~TVekDBVar() override;

    const String& DataField() const { return FDataField; }
    void SetDataField(const String& Value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    // The field's display text at the last update.
    const String& DisplayText() const { return FDisplayText; }
    // The bound field, or null.
    TField* Field() const;
    TFieldType FieldDataType() { return GetFieldDataType(); }

    TVekDataTypes GetDataType() override;
    TVekDataTypes ExpectedDataType() override;
    void UpdateData() override;
    void Initialize() override;
    virtual TFieldType GetFieldDataType();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ActiveChange(TObject* Sender);
    // Reads the bound field into the current value by the field's type.
    void ReadField(TField& Field);
    void ReadMemo();

    int FFieldNo = -1;
    String FDataField;
    std::unique_ptr<TFieldDataLink> FDataLink;
    String FDisplayText;
};

// Gets its value from an application event.
class TVekExprVar : public TVekVar {
public:
    KIV_CLASS_INFO
    explicit TVekExprVar(TComponent* AOwner);

    TGetDataEvent OnGetData;

    void UpdateData() override;
};

// The moment the run started.
class TVekDateTimeVar : public TVekVar {
public:
    KIV_CLASS_INFO
    explicit TVekDateTimeVar(TComponent* AOwner);

    void Initialize() override;

protected:
    void Loaded() override;
};

// Counts the updates of its level: the pages, at the page header's level.
class TVekPageVar : public TVekVar {
public:
    KIV_CLASS_INFO
    explicit TVekPageVar(TComponent* AOwner);

    void UpdateData() override;

protected:
    void Loaded() override;
};

// --- Total variable ---------------------------------------------------------------------------

// Accumulates its watched variable once per update level of its page. It has
// no value of its own: it is read level by level through Getlevel.
class TVekTotalvar : public TVekVar {
public:
    KIV_CLASS_INFO
    explicit TVekTotalvar(TComponent* AOwner);
    ~TVekTotalvar() override;

    TVekVar* Variable() const { return FVariable; }
    void SetVariable(TVekVar* Value);
    bool IgnoreNulls() const { return FIgnoreNulls; }
    void SetIgnoreNulls(bool Value) { FIgnoreNulls = Value; }
    bool IsCurrency() const { return FIsCurrency; }

    // Indexed by a level's Level; null before the first Initialize.
    const std::vector<std::unique_ptr<TVekData>>* DataNowList() const { return FDataNowList.get(); }
    const std::vector<std::unique_ptr<TVekData>>* DataLastList() const { return FDataLastList.get(); }
    const std::vector<bool>* ResetNowList() const { return FResetNowList.get(); }
    const std::vector<bool>* ResetLastList() const { return FResetLastList.get(); }

    void AddLevels();
    void DeleteLevels();
    void ResetLevel(TVekLevel* Level);
    void ResetMarkedLevel(TVekLevel* Level);
    void ResetAtlevel(TVekLevel* Level);
    void UpdateAtlevel(TVekLevel* Level);
    TVekData* GetLevelNow(TVekLevel* Level, TVekTotalType TotalType);
    TVekData* Getlevel(TVekLevel* Level, TVekTotalType TotalType) { return GetLevelNow(Level, TotalType); }
    TVekData* GetLevelLast(TVekLevel* Level, TVekTotalType TotalType);

    TVekDataTypes GetDataType() override;
    // Raises: a total is read only level by level.
    TVekData* GetDataNow() override;
    bool GetActive() override;
    void UpdateData() override;
    void UpdateLast() override;
    void ReverseUpdate() override;
    void Initialize() override;
    void Reset() override;
    void ResetData() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The accumulator of Level, checked against the lists.
    int LevelIndex(TVekLevel* Level) const;
    bool WatchedIsCurrency() const;
    // Adds one value to every level that accumulates, applying pending
    // resets; all levels change or, when one refuses, none.
    void Accumulate(double x, Currency c, bool n);

    TVekVar* FVariable = nullptr;
    std::unique_ptr<std::vector<std::unique_ptr<TVekData>>> FDataNowList;
    std::unique_ptr<std::vector<std::unique_ptr<TVekData>>> FDataLastList;
    std::unique_ptr<std::vector<bool>> FResetNowList;
    std::unique_ptr<std::vector<bool>> FResetLastList;
    bool FIgnoreNulls = false;
    bool FIsCurrency = false;
};
