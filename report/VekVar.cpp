/*
 * Implements report variables, whose values are worked out on demand and kept in typed value
 * objects, and the page levels they refer to. Initialize has to run first: it creates a current
 * and a saved value of the kind that GetDataType reports. A read passes through Current to
 * GetDataNow, which calls UpdateData when the mode is umNeedUpdate; field variables then read
 * their field, expression variables call their event and page variables count up. UpdateLast and
 * ReverseUpdate copy between the two values. Levels and variables enter and leave their page's
 * lists through SetParent and their destructors.
 */
#include "report/VekVar.h"

#include <limits>

#include "output/KivMemoU.h"
#include "output/KivStartup.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/db/DBMemo.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringTable.h"
#include "report/VekBand.h"
#include "report/VekDSource.h"
#include "report/VekPage.h"

// Read at each call of GetKivDataType. A variable that is already initialized keeps its kind of
// value until its next Initialize.
bool vekvarFmtBCDUseCurrency = false;

namespace {

constexpr int kCircularReference = 56413;
constexpr int kBadDatatype = 56414;

// The names stand in the order of TVekVarId, because the position found is cast straight to the
// enumeration. They are also written to the stream as the ID, so renaming one makes stored reports
// unreadable.
const TEnumInfo& VarIdNames()
{
    static const TEnumInfo info{u"TVekVarId",
                                {u"vidAbstract", u"vidDBVar", u"vidExprVar", u"vidTotalVar", u"vidAutoDataVar",
                                 u"vidDateTimeVar", u"vidPageVar"}};
    return info;
}

[[noreturn]] void RaiseVarError(int id, const TVekVar& var)
{
    throw Exception(Format(LoadStr(id), {var.Name()}));
}

// The result is never null: a type without a case of its own gives a TVekUnknown, which lets
// Initialize use the object without a test.
std::unique_ptr<TVekData> MakeValue(TVekDataTypes type)
{
    switch (type) {
    case dtypeString: return std::make_unique<TVekString>();
    case dtypeFloat: return std::make_unique<TVekFloat>();
    case dtypeInteger: return std::make_unique<TVekInteger>();
    case dtypeBoolean: return std::make_unique<TVekBoolean>();
    case dtypeDateTime: return std::make_unique<TVekDateTime>();
    case dtypeBlob: return std::make_unique<TVekBlob>();
    case dtypeMemo: return std::make_unique<TVekMemo>();
    case dtypeGraphic: return std::make_unique<TVekGraphic>();
    case dtypeCurrency: return std::make_unique<TVekCurrency>();
    case dtypeUnknown: break;
    }
    return std::make_unique<TVekUnknown>();
}

// The update level of a band of the page, or null.
TVekLevel* LevelOf(TVekBand* band) { return band ? band->Updatelevel() : nullptr; }

// A data set of the framework's table class (or one derived from it).
bool IsTableClass(const TDataSet& dataSet)
{
    for (TClass cls = dataSet.ClassType(); cls; cls = cls->ClassParent())
        if (SameText(cls->ClassName(), u"TTable"))
            return true;
    return false;
}

// Ends an update in the mode it names, whatever way the update leaves.
class TUpdateModeScope {
public:
    TUpdateModeScope(TVekUpdateMode& mode, TVekUpdateMode after) : FMode(mode), FAfter(after) {}
    ~TUpdateModeScope() { FMode = FAfter; }
    TUpdateModeScope(const TUpdateModeScope&) = delete;
    TUpdateModeScope& operator=(const TUpdateModeScope&) = delete;

private:
    // Refers to the variable's own field, so the scope has to end before the variable does.
    TVekUpdateMode& FMode;
    TVekUpdateMode FAfter;
};

}  // namespace

const TEnumInfo& VekDataTypeNames()
{
    static const TEnumInfo info{u"TVekDataTypes",
                                {u"dtypeUnknown", u"dtypeString", u"dtypeFloat", u"dtypeInteger", u"dtypeBoolean",
                                 u"dtypeDateTime", u"dtypeBlob", u"dtypeMemo", u"dtypeGraphic", u"dtypeCurrency"}};
    return info;
}

TVekDataTypes GetKivDataType(TFieldType fieldType)
{
    switch (fieldType) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftWideMemo:
        return dtypeString;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
        return dtypeInteger;
    case ftBoolean:
        return dtypeBoolean;
    case ftFloat: case ftBCD: case ftSingle:
        return dtypeFloat;
    case ftFMTBcd:
        return vekvarFmtBCDUseCurrency ? dtypeCurrency : dtypeFloat;
    case ftCurrency:
        return dtypeCurrency;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        return dtypeDateTime;
    case ftMemo:
        return dtypeMemo;
    case ftGraphic:
        return dtypeGraphic;
    // Listed by name so that the order test at the end does not decide them.
    case ftUnknown: case ftOraInterval: case ftExtended: case ftTimeStampOffset:
        return dtypeUnknown;
    default:
        break;
    }
    // Relies on the declaration order of TFieldType: a type not listed above counts as a blob up
    // to ftSingle and as unknown after it. ReadField draws the same border, and the two have to
    // stay in step.
    return fieldType > ftSingle ? dtypeUnknown : dtypeBlob;
}

// --- TVekLevel -----------------------------------------------------------------------

TClass TVekLevel::StaticClass() { return DefineClass<TVekLevel, TControl>(u"TVekLevel"); }

TVekLevel::TVekLevel(TComponent* AOwner) : TControl(AOwner) {}

TVekLevel::~TVekLevel()
{
    // A level freed on its own leaves its page's list; a page that is
    // going away drops its lists itself.
    if (TVekPage* page = GetPage(); page && !page->IsDestroying())
        page->RemoveLevel(this);
}

TVekPage* TVekLevel::GetPage() const { return dynamic_cast<TVekPage*>(Parent()); }

// A level is entered in the new page's list before the parent changes and leaves the old page's
// list only after that has worked. A failure on the way therefore leaves it where it was.
void TVekLevel::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    TVekPage* newPage = nullptr;
    if (AParent) {
        newPage = dynamic_cast<TVekPage*>(AParent);
        // A level accepts only a page or null as its parent. The silent exception comes before
        // anything has changed.
        if (!newPage)
            Abort();
    }
    // Has to be read before the parent changes, since GetPage derives the page from Parent.
    TVekPage* oldPage = GetPage();
    if (newPage)
        newPage->InsertLevel(this);
    try {
        TControl::SetParent(AParent);
    } catch (...) {
        if (newPage)
            newPage->RemoveLevel(this);
        throw;
    }
    if (oldPage)
        oldPage->RemoveLevel(this);
}

void TVekLevel::DefineProperties(TFiler* Filer)
{
    TControl::DefineProperties(Filer);
    // The last argument makes the flag go to the stream only when it is true. Totals skip levels
    // that carry it.
    Filer->DefineProperty(
        u"IsHeader", [this](TReader& reader) { FIsHeader = reader.ReadBoolean(); },
        [this](TWriter& writer) { writer.WriteBoolean(FIsHeader); }, FIsHeader);
}

// --- TVekVar -------------------------------------------------------------------------

TClass TVekVar::StaticClass() { return DefineClass<TVekVar, TControl>(u"TVekVar"); }

TVekVar::TVekVar(TComponent* AOwner) : TControl(AOwner) { SetVisible(false); }

TVekVar::~TVekVar()
{
    if (TVekPage* page = Page(); page && !page->IsDestroying())
        page->RemoveVar(this);
}

TVekPage* TVekVar::Page() const { return dynamic_cast<TVekPage*>(Parent()); }

// The typed getters and setters all pass through here, so using a variable that has no value
// object yet raises an error with its name instead of following a null pointer.
TVekData& TVekVar::Current()
{
    TVekData* data = GetData();
    if (!data)
        RaiseVarError(kBadDatatype, *this);
    return *data;
}

void TVekVar::NotifyVarChanged()
{
    if (TVekPage* page = Page(); page && !page->IsDestroying())
        page->VarChanged();
}

// Changes the level without telling the page, which suits Loaded; SetUpdateLevel adds that notice.
// The free notification lets Notification clear the pointer when the level is destroyed.
void TVekVar::TakeUpdateLevel(TVekLevel* Level)
{
    if (FUpdateLevel == Level)
        return;
    if (FUpdateLevel)
        FUpdateLevel->RemoveFreeNotification(this);
    FUpdateLevel = Level;
    if (FUpdateLevel)
        FUpdateLevel->FreeNotification(this);
}

String TVekVar::GetAsString() { return Current().AsString(); }
int32_t TVekVar::GetAsInteger() { return Current().AsInteger(); }
double TVekVar::GetAsFloat() { return Current().AsFloat(); }
Currency TVekVar::GetAsCurrency() { return Current().AsCurrency(); }
double TVekVar::GetAsDateTime() { return Current().AsDateTime(); }
bool TVekVar::GetAsBoolean() { return Current().AsBoolean(); }
TStream& TVekVar::GetAsStream() { return Current().AsStream(); }
TStrings& TVekVar::GetAsStrings() { return Current().AsStrings(); }

// The setters write the current value as it stands: a value that is marked
// for update is brought up to date first, like any read.
void TVekVar::SetAsString(const String& Value) { Current().SetAsString(Value); }
void TVekVar::SetAsInteger(int32_t Value) { Current().SetAsInteger(Value); }
void TVekVar::SetAsFloat(double Value) { Current().SetAsFloat(Value); }
void TVekVar::SetAsCurrency(Currency Value) { Current().SetAsCurrency(Value); }
void TVekVar::SetAsDateTime(double Value) { Current().SetAsDateTime(Value); }
void TVekVar::SetAsBoolean(bool Value) { Current().SetAsBoolean(Value); }
void TVekVar::SetAsStream(TStream& Value) { Current().SetAsStream(Value); }
void TVekVar::SetAsStrings(TStrings& Value) { Current().SetAsStrings(Value); }

TVekDataTypes TVekVar::GetDataType() { return FDataType; }

// While an update runs, the mode is umUpdating and the value is handed out as it stands. That is
// what lets an OnGetData handler use the setters without starting the update again.
TVekData* TVekVar::GetDataNow()
{
    if (FUpdateMode == umNeedUpdate)
        UpdateData();
    return FDataNow.get();
}

TVekData* TVekVar::GetData() { return GetDataNow(); }
bool TVekVar::GetActive() { return FActive; }
bool TVekVar::GetIsNull() { return Current().IsNull(); }
void TVekVar::SetIsNull(bool Value) { Current().SetIsNull(Value); }

void TVekVar::SetDataType(TVekDataTypes Value)
{
    if (Value == FDataType)
        return;
    // Only the type is recorded here: existing value objects keep their old kind until Initialize
    // runs.
    FDataType = Value;
    NotifyVarChanged();
}

void TVekVar::SetUpdateLevel(TVekLevel* Value)
{
    if (Value == FUpdateLevel)
        return;
    TakeUpdateLevel(Value);
    NotifyVarChanged();
}

void TVekVar::SetRunning(bool Value)
{
    if (Value == FRunning)
        return;
    // Set before Initialize, which tests it to decide whether the value is to be marked for update
    // in the designer. Ending a run thus replaces the run's values with fresh ones.
    FRunning = Value;
    if (!Value)
        Initialize();
}

void TVekVar::SetName(const String& NewName)
{
    TControl::SetName(NewName);
    if (TVekPage* page = Page(); page && !page->IsDestroying())
        page->UpdatePageManager();
}

// Follows the same order as TVekLevel::SetParent, but accepts a parent that is not a page; the
// variable then stands in no page's list.
void TVekVar::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    TVekPage* oldPage = Page();
    TVekPage* newPage = dynamic_cast<TVekPage*>(AParent);
    if (newPage)
        newPage->InsertVar(this);
    try {
        TControl::SetParent(AParent);
    } catch (...) {
        if (newPage)
            newPage->RemoveVar(this);
        throw;
    }
    if (oldPage)
        oldPage->RemoveVar(this);
}

void TVekVar::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    // Cleared directly, without the notice to the page that SetUpdateLevel would send.
    if (Operation == opRemove && AComponent == FUpdateLevel)
        FUpdateLevel = nullptr;
}

// A variable stored without a level takes that of the detail band. Derived classes that prefer
// another band set it before calling this, so the test finds it filled.
void TVekVar::Loaded()
{
    if (!FUpdateLevel)
        if (auto* page = dynamic_cast<TVekGrouppage*>(Parent()))
            TakeUpdateLevel(LevelOf(page->Detail()));
    TControl::Loaded();
}

void TVekVar::DefineProperties(TFiler* Filer)
{
    TControl::DefineProperties(Filer);
    // Both entries are written in every case, as the final true says.
    Filer->DefineProperty(
        u"AutoVar", [this](TReader& reader) { FAutovar = reader.ReadBoolean(); },
        [this](TWriter& writer) { writer.WriteBoolean(FAutovar); }, true);
    Filer->DefineProperty(
        u"ID",
        [this](TReader& reader) {
            String ident = reader.ReadIdent();
            int value = GetEnumValue(VarIdNames(), ident);
            if (value < 0)
                throw Exception(u"Cannot find " + ident + u" in TVekVarId");
            FId = static_cast<TVekVarId>(value);
        },
        [this](TWriter& writer) { writer.WriteIdent(GetEnumName(VarIdNames(), FId)); }, true);
}

// Reading through GetDataNow finishes a pending update first, so the saved copy is not a stale
// one.
void TVekVar::UpdateLast()
{
    TVekData* now = GetDataNow();
    if (now && FDataLast)
        FDataLast->SetData(*now);
}

// A pending update runs here too, and its result is then overwritten. This order leaves nothing
// pending that could replace the restored value at the next read.
void TVekVar::ReverseUpdate()
{
    TVekData* now = GetDataNow();
    if (now && FDataLast)
        now->SetData(*FDataLast);
}

// The base class has nothing to compute and only takes the mark away.
void TVekVar::UpdateData()
{
    if (FUpdateMode != umNeedUpdate)
        return;
    FUpdateMode = umNoUpdate;
}

void TVekVar::ResetData()
{
    if (FUpdateMode != umNeedUpdate)
        return;
    FUpdateMode = umUpdating;
    TUpdateModeScope done(FUpdateMode, umNoUpdate);
    if (FDataNow) {
        FDataNow->Reset();
        // Follows the reset so that the reset cannot clear the null mark. The pending update
        // counts as done, with an empty result.
        FDataNow->SetIsNull(true);
    }
}

// Finishing a pending update first keeps a later read from undoing the reset.
void TVekVar::Reset()
{
    if (TVekData* now = GetDataNow())
        now->Reset();
}

// Replaces both value objects, so a pointer taken from GetData earlier is no longer valid
// afterwards.
void TVekVar::Initialize()
{
    FDataNow.reset();
    FDataLast.reset();
    FInitialized = true;
    TVekDataTypes type = GetDataType();
    FDataNow = MakeValue(type);
    FDataLast = MakeValue(type);
    // An unknown type still gets its objects, but the variable counts as uninitialized, so a total
    // watching it in the designer tries Initialize again at its next update.
    if (FDataNow->DataType() == dtypeUnknown)
        FInitialized = false;
    // In the designer the first read after this computes the value. During a run the mode is left
    // alone here.
    if (IsDesigning() && !FRunning)
        FUpdateMode = umNeedUpdate;
}

// --- TVekDBVar -----------------------------------------------------------------------

TClass TVekDBVar::StaticClass()
{
    return DefineClass<TVekDBVar, TVekVar>(u"TVekDBVar", [](TPropertyBuilder<TVekDBVar>& p) {
        p.Component(u"UpdateLevel", &TVekDBVar::UpdateLevel, &TVekDBVar::SetUpdateLevel);
        p.Str(u"DataField", &TVekDBVar::DataField, &TVekDBVar::SetDataField);
        p.Component(u"DataSource", &TVekDBVar::DataSource, &TVekDBVar::SetDataSource);
    });
}

TVekDBVar::TVekDBVar(TComponent* AOwner) : TVekVar(AOwner), FDataLink(std::make_unique<TFieldDataLink>())
{
    FDataLink->OnActiveChange = [this](TObject* Sender) { ActiveChange(Sender); };
    FId = vidDBVar;
    FActive = false;
}

TVekDBVar::~TVekDBVar()
{
    // Leaving the data source makes the link inactive: nothing may answer that now.
    FDataLink->OnActiveChange.Clear();
    FDataLink.reset();
}

TDataSource* TVekDBVar::DataSource() const { return FDataLink->DataSource(); }

void TVekDBVar::SetDataSource(TDataSource* Value)
{
    TDataSource* old = FDataLink->DataSource();
    if (Value == old)
        return;
    if (old)
        old->RemoveFreeNotification(this);
    // Attaching the link can itself report a change of state, so ActiveChange and Initialize may
    // run before this returns.
    FDataLink->SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
}

// The name is kept twice: the link finds the live field by it, while FDataField serves the lookups
// in Initialize and GetFieldDataType and the memo in ReadMemo.
void TVekDBVar::SetDataField(const String& Value)
{
    FDataField = Value;
    FDataLink->SetFieldName(Value);
}

// FFieldNo acts as a gate: -1 hides the link's field, so later reads treat the variable as having
// none.
TField* TVekDBVar::Field() const { return FFieldNo == -1 ? nullptr : FDataLink->Field(); }

TVekDataTypes TVekDBVar::GetDataType()
{
    TField* field = Field();
    return field ? GetKivDataType(field->DataType()) : dtypeUnknown;
}

// Also answers while no field is at hand, from the field definitions. A total uses this to choose
// between currency and float accumulators before the variable is initialized.
TVekDataTypes TVekDBVar::ExpectedDataType()
{
    if (Field())
        return GetDataType();
    return GetKivDataType(GetFieldDataType());
}

TFieldType TVekDBVar::GetFieldDataType()
{
    if (TField* field = Field())
        return field->DataType();
    TDataSource* source = DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (FDataField.empty() || !dataSet)
        return ftUnknown;
    try {
        TFieldDefs& defs = dataSet->FieldDefs();
        // Updating the definitions is how a data set that is still closed can tell its field
        // types. It may have to ask the database, which is why failure is expected here.
        defs.Update();
        int index = defs.IndexOf(FDataField);
        if (index >= 0)
            return defs[index]->DataType();
    } catch (...) {
        // A data set that cannot tell its definitions has no such field.
    }
    return ftUnknown;
}

void TVekDBVar::Notification(TComponent* AComponent, TOperation Operation)
{
    TVekVar::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource())
        FDataLink->SetDataSource(nullptr);
}

void TVekDBVar::ActiveChange(TObject*)
{
    if (IsDestroying())
        return;
    // The link's own state, not a toggle: a source switched off and on
    // again while its data set stays open must not leave the two apart.
    FActive = FDataLink->Active();
    if (FActive) {
        Initialize();
    } else {
        // Comes before Reset, which may run a pending update: with -1 that update finds no field
        // and does not touch the closed data set.
        FFieldNo = -1;
        Reset();
    }
}

// Activity and field are settled before the inherited Initialize, because that one asks
// GetDataType, which depends on the field.
void TVekDBVar::Initialize()
{
    FActive = false;
    TDataSource* source = DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (dataSet) {
        try {
            TVekPage* page = Page();
            // During a run the page's manager is asked to activate the source. Otherwise the data
            // set's present state is taken and nothing gets opened.
            if (FRunning && page && page->DataSourceManager())
                FActive = page->DataSourceManager()->ActivateDataSource(source);
            else
                FActive = dataSet->Active();
            if (GetActive()) {
                // Cleared first, so that a name that is not found leaves no field. With the fields
                // ID, NAME and CITY, the name CITY gives 2.
                FFieldNo = -1;
                if (TField* field = dataSet->FindField(FDataField))
                    FFieldNo = dataSet->Fields().IndexOf(field);
            }
        } catch (...) {
            // Opening the data set or finding the field failed: the variable
            // stays inactive or without a field, with an unknown value.
        }
    }
    TVekVar::Initialize();
}

void TVekDBVar::UpdateData()
{
    if (FUpdateMode != umNeedUpdate)
        return;
    FUpdateMode = umUpdating;
    // Each way out ends in umNoUpdate, even a failed read, so the same record is not read again
    // until the variable is marked once more. Expression variables differ: they stay pending after
    // an error.
    TUpdateModeScope done(FUpdateMode, umNoUpdate);
    if (!FDataNow)
        return;
    TField* field = Field();
    if (!field) {
        FDataNow->Reset();
        return;
    }
    try {
        // Taken before the null test, so a null field refreshes its text as well.
        FDisplayText = field->DisplayText();
        if (field->IsNull()) {
            TDataSet* dataSet = field->DataSet();
            bool readAnyway = false;
            if (dataSet && IsTableClass(*dataSet)) {
                try {
                    // A null field of an ASCII table is read all the same. If the property cannot
                    // be read, the inner handler keeps the flag false and the null is respected.
                    readAnyway = GetOrdProp(dataSet, u"TableType") == ttASCII;
                } catch (...) {
                }
            }
            if (!readAnyway) {
                FDataNow->Reset();
                FDataNow->SetIsNull(true);
                return;
            }
        }
        // Has to precede ReadField, which may set the null mark again for an integer out of range.
        FDataNow->SetIsNull(false);
        ReadField(*field);
    } catch (...) {
        // A field that cannot be read gives an empty value, not a null one.
        FDataNow->Reset();
    }
}

// Fills the value object that Initialize made for this field's kind, so a new case here needs a
// matching one in GetKivDataType.
void TVekDBVar::ReadField(TField& Field)
{
    TVekData& now = *FDataNow;
    TFieldType type = Field.DataType();
    switch (type) {
    case ftUnknown:
        now.Reset();
        return;
    case ftString: case ftFixedChar: case ftWideString:
        now.SetValue(Field.AsString());
        return;
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftLongWord: case ftShortint:
    case ftByte: case ftAutoInc: {
        // Read through 64 bits so that the range is ours to judge: the
        // integer value holds 32 bits, and a number it cannot hold is no
        // value at all rather than a wrong one.
        int64_t value = Field.AsLargeInt();
        // For example, 2147483647 is kept, while 2147483648 gives a null value.
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            now.Reset();
            now.SetIsNull(true);
            return;
        }
        now.SetValue(static_cast<int32_t>(value));
        return;
    }
    case ftBoolean:
        now.SetValue(Field.AsBoolean());
        return;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftSingle:
        // SetAsFloat serves both float and currency values, since GetKivDataType maps these field
        // types to either. The field can be null here only through the ASCII table case, and then
        // counts as 0.
        now.SetAsFloat(Field.IsNull() ? 0.0 : Field.AsFloat());
        return;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        now.SetAsDateTime(Field.IsNull() ? 0.0 : Field.AsDateTime());
        return;
    case ftMemo:
        now.Reset();
        ReadMemo();
        return;
    case ftFixedWideChar: case ftWideMemo:
        now.SetValue(VarToStr(Field.Value()));
        return;
    // The value is left as it stands, without a reset.
    case ftOraInterval: case ftExtended: case ftTimeStampOffset:
        return;
    default:
        break;
    }
    if (type > ftSingle)
        return;
    // Reset first, so that a blob field without a data set gives an empty value rather than the
    // previous record's.
    now.Reset();
    TDataSet* dataSet = Field.DataSet();
    if (!dataSet)
        return;
    // The stream belongs to this method and is freed when it returns.
    std::unique_ptr<TStream> blob = dataSet->CreateBlobStream(&Field, bmRead);
    now.SetValue(blob.get());
}

// Memo text goes through a data-aware memo on the hidden form, so that it
// is read as such a control shows it.
void TVekDBVar::ReadMemo()
{
    // The hidden form is made at the first memo read if nothing has created it yet.
    if (!GForm)
        KivOutputStartup();
    TDBMemo* memo = new TDBMemo(nullptr);
    // The memo has no owner, so this guard frees it on every way out, exceptions included. It is
    // taken off the form first.
    struct TFreeMemo {
        TDBMemo* Memo;
        ~TFreeMemo()
        {
            Memo->SetParent(nullptr);
            Memo->Free();
        }
    } freeMemo{memo};
    memo->SetVisible(false);
    if (GForm)
        memo->SetParent(GForm);
    // The field first: the memo fills its lines when it meets its source.
    memo->SetDataField(FDataField);
    memo->SetDataSource(DataSource());
    TMemoryStream lines;
    memo->Lines()->SaveToStream(lines);
    // Saving leaves the position at the end; without the rewind a reader that starts at the
    // current position would find nothing.
    lines.SetPosition(0);
    FDataNow->SetValue(static_cast<TStream*>(&lines));
}

// --- TVekExprVar ---------------------------------------------------------------------

TClass TVekExprVar::StaticClass()
{
    return DefineClass<TVekExprVar, TVekVar>(u"TVekExprVar", [](TPropertyBuilder<TVekExprVar>& p) {
        p.Component(u"UpdateLevel", &TVekExprVar::UpdateLevel, &TVekExprVar::SetUpdateLevel);
        p.Enum(u"DataType", &TVekExprVar::DataType, &TVekExprVar::SetDataType, VekDataTypeNames());
        p.Event(u"OnGetData", &TVekExprVar::OnGetData);
    });
}

TVekExprVar::TVekExprVar(TComponent* AOwner) : TVekVar(AOwner)
{
    FId = vidExprVar;
    // Inactive in the designer, so a total watching this variable there takes in zero without
    // reading it.
    FActive = !IsDesigning();
}

void TVekExprVar::UpdateData()
{
    // Reached when UpdateData is called directly while the handler is still running, that is, when
    // the value depends on itself.
    if (FUpdateMode == umUpdating)
        RaiseVarError(kCircularReference, *this);
    if (FUpdateMode != umNeedUpdate)
        return;
    // A failed computation leaves the value still to be computed, so that
    // the next read meets the real error again instead of a circular one.
    FUpdateMode = umUpdating;
    try {
        if (!FDataNow)
            RaiseVarError(kBadDatatype, *this);
        if (OnGetData) {
            // Emptied before the event, so a handler that sets nothing leaves an empty value, not
            // the last one. Without a handler the value stays as it is, and what the setters
            // stored is kept.
            FDataNow->Reset();
            OnGetData(this);
        }
    } catch (...) {
        FUpdateMode = umNeedUpdate;
        throw;
    }
    FUpdateMode = umNoUpdate;
}

// --- TVekDateTimeVar ---------------------------------------------------------------------

TClass TVekDateTimeVar::StaticClass()
{
    return DefineClass<TVekDateTimeVar, TVekVar>(u"TVekDateTimeVar", [](TPropertyBuilder<TVekDateTimeVar>& p) {
        p.Component(u"UpdateLevel", &TVekDateTimeVar::UpdateLevel, &TVekDateTimeVar::SetUpdateLevel);
    });
}

TVekDateTimeVar::TVekDateTimeVar(TComponent* AOwner) : TVekVar(AOwner)
{
    FId = vidDateTimeVar;
    FDataType = dtypeDateTime;
    FActive = true;
}

// The time is taken once, here, and saved as the last value too. The inherited UpdateData does not
// compute it again, so one run shows the same moment throughout.
void TVekDateTimeVar::Initialize()
{
    TVekVar::Initialize();
    if (FDataNow) {
        FDataNow->SetValue(static_cast<double>(Now()));
        UpdateLast();
    }
}

// Takes the level of the page's Head band. This has to happen before the inherited Loaded, which
// would otherwise fill in the detail band's level.
void TVekDateTimeVar::Loaded()
{
    if (!FUpdateLevel)
        if (auto* page = dynamic_cast<TVekGrouppage*>(Parent()))
            TakeUpdateLevel(LevelOf(page->Head()));
    TVekVar::Loaded();
}

// --- TVekPageVar -------------------------------------------------------------------------

TClass TVekPageVar::StaticClass()
{
    return DefineClass<TVekPageVar, TVekVar>(u"TVekPageVar", [](TPropertyBuilder<TVekPageVar>& p) {
        p.Component(u"UpdateLevel", &TVekPageVar::UpdateLevel, &TVekPageVar::SetUpdateLevel);
    });
}

TVekPageVar::TVekPageVar(TComponent* AOwner) : TVekVar(AOwner)
{
    FId = vidPageVar;
    FDataType = dtypeInteger;
    FActive = true;
}

// Counts pending updates, not reads: a value of 4 becomes 5 at the first read after the variable
// is marked, and further reads leave it at 5 until it is marked again.
void TVekPageVar::UpdateData()
{
    if (FUpdateMode != umNeedUpdate)
        return;
    FUpdateMode = umUpdating;
    TUpdateModeScope done(FUpdateMode, umNoUpdate);
    if (!FDataNow)
        return;
    int32_t count = FDataNow->AsInteger();
    // At 2147483647 the count stays put instead of overflowing.
    if (count < std::numeric_limits<int32_t>::max())
        FDataNow->SetValue(static_cast<int32_t>(count + 1));
}

// As with the date variable, its own choice comes before the inherited default, here the level of
// the PageHead band.
void TVekPageVar::Loaded()
{
    if (!FUpdateLevel)
        if (auto* page = dynamic_cast<TVekGrouppage*>(Parent()))
            TakeUpdateLevel(LevelOf(page->PageHead()));
    TVekVar::Loaded();
}

// --- Registration -------------------------------------------------------------------------

void RegisterVekVarClasses()
{
    // Reading a stored report finds its classes by name, so this has to run before the first one
    // is loaded, and a new variable class has to be added to the list.
    RegisterClasses({TVekLevel::StaticClass(), TVekVar::StaticClass(), TVekDBVar::StaticClass(),
                     TVekExprVar::StaticClass(), TVekDateTimeVar::StaticClass(), TVekPageVar::StaticClass(),
                     TVekTotalvar::StaticClass(), TVekDSGuide::StaticClass(), TVekDataSourceGuide::StaticClass()});
}
