// The variable model of the data control centre: the rows it shows for a
// page's guides and variables, and every operation that keeps the automatic
// database variables in step with the guides' data sets or makes, changes and
// deletes variables and guides. The window (VekVOpt) and the printed listing
// (VekVReport) build on it; the model itself knows no controls.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/Sets.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Strings.h"
#include "report/VekData.h"

class IDesigner;
class TStrings;
class TVekPage;
class TVekDSGuide;
class TVekVar;
class TVekDBVar;
class TVekExprVar;
class TVekTotalvar;

// --- Rows ------------------------------------------------------------------------------

// One data-source guide of the page.
class TDsgItem : public TObject {
public:
    bool CreateVariables = false;
    // The data source as the page lists it (FullDSNames).
    String DataSourceName;
    // Empty for a guide without an update level.
    String UpdateLevelName;
    // Where the row's check box was last drawn in the guide grid.
    TRect CheckRect{0, 0, 0, 0};
};

class TExprItem : public TObject {
public:
    String ExprName;
    String ExprLevelName;
    String ExprEventName;
    String ExprTypeName;
    bool Used = false;
};

class TTotalItem : public TObject {
public:
    String TotalName;
    String TotalLevelName;
    String TotalVarName;
    bool Used = false;
    // False only when the total and its variable sit at two different levels.
    bool LevelMatch = true;
};

// A manual (persistent) database variable.
class TDBItem : public TObject {
public:
    String DBName;
    String DataSourceName;
    String DataField;
    String LevelName;
    bool Used = false;
    // False only when its guide sits at another level than the variable.
    bool LevelMatch = true;
};

// A row list owns its rows.
template <typename T>
using TVekRowList = std::vector<std::unique_ptr<T>>;
using TDsgList = TVekRowList<TDsgItem>;
using TExprList = TVekRowList<TExprItem>;
using TTotalList = TVekRowList<TTotalItem>;
using TDBList = TVekRowList<TDBItem>;

// --- Shared routines --------------------------------------------------------------------

// The field names of the guide's data set, in the data set's order; empty
// without a guide, data source or data set. A data set that fails while it
// lists leaves what it listed so far.
void FillDsgFieldList(TVekDSGuide* Guide, TStrings& Names);
// The automatic database variables of the guide's page that read the guide's
// data source, in the page's variable order.
void FillDsgVarList(TVekDSGuide* Guide, std::vector<TVekDBVar*>& Vars);
// "Unknown", "String", ... "Currency".
String VekDataTypeText(TVekDataTypes Type);

// The texts of a row whose setting is missing.
inline constexpr StringView SFillInLevel = u"Fill in UpdateLevel.";
inline constexpr StringView SFillInEvent = u"Fill in OnGetData event.";
inline constexpr StringView SFillInVariable = u"Fill in Variable.";
inline constexpr StringView SFillInDataSource = u"Fill in DataSource.";
inline constexpr StringView SFillInField = u"Fill in Field.";

// More automatic variables than this are never made in one update.
inline constexpr int VekAutoVarLimit = 99;

// --- The model ----------------------------------------------------------------------------

enum TKivDSOptionsStates : int { dsoUpdatingVars, dsoRefreshLists };
using TKivDSOptionsState = TSet<TKivDSOptionsStates>;

class TVekVarModel {
public:
    TVekVarModel() = default;
    virtual ~TVekVarModel() = default;
    TVekVarModel(const TVekVarModel&) = delete;
    TVekVarModel& operator=(const TVekVarModel&) = delete;

    // The page being designed and the designer of its form; null while the
    // model has none (every operation then does nothing).
    virtual TVekPage* GetGroupPage() const = 0;
    virtual IDesigner* PageDesigner() const = 0;

    TDsgList DsgList;
    TExprList ExprList;
    TTotalList TotalList;
    TDBList DBList;
    TKivDSOptionsState FDSOptionsState;

    // --- Automatic database variables ----------------------------------------------------
    // Brings every guide's automatic variables up to date; false when the
    // number of variables to make was over the limit and nothing was made.
    bool UpdateVars();
    // Removes the guide's variables whose fields are gone, makes those that
    // are missing (when the guide creates variables) and gives all of them
    // the guide's creation switch and level.
    void UpdateDSG(TVekDSGuide* Guide);
    // The guide's variable for the field, made unless it exists.
    void AddDbVar(TVekDSGuide* Guide, const String& FieldName);
    // Field names compare without regard to case, as everywhere in the model.
    TVekDBVar* GetDbVar(TVekDSGuide* Guide, const String& FieldName) const;
    // The number of the guide's fields that have no variable.
    int MissingVarCount(TVekDSGuide* Guide) const;

    // --- Lookups ---------------------------------------------------------------------------
    TVekVar* GetVar(const String& Name) const;
    // Detaches and frees the variable; one an ancestor form introduced is
    // left in place (false).
    bool DeleteVar(TVekVar* Var);
    bool VarUsed(TVekVar* Var) const;
    TVekDSGuide* GetDataSourceGuide(const String& FullName) const;
    // The guide's data source as the page lists it; empty when not listed.
    String FullNameOf(TVekDSGuide* Guide) const;

    // --- Rows ------------------------------------------------------------------------------
    void BuildDsgRows();
    void BuildExprRows();
    void BuildTotalRows();
    void BuildDBRows();
    // The fields of the guide that have a variable (by the variables' order)
    // and those that have none (by the data set's order).
    void GuideFields(TVekDSGuide* Guide, TStrings& Defined, TStrings& Available) const;

    // --- Commands ----------------------------------------------------------------------------
    // Each changes the developer's form, rebuilds the lists and tells the designer.
    void DefineFields(TVekDSGuide* Guide, const std::vector<String>& Fields);
    void UndefineFields(TVekDSGuide* Guide, const std::vector<String>& Fields);
    // A total for each variable; answers how many were made.
    int AddTotals(const std::vector<TVekVar*>& Vars);
    int AddManualDBVars(TVekDSGuide* Guide, const std::vector<String>& Fields);
    TVekDBVar* AddBlankDBVar();
    TVekExprVar* AddExprVar(TVekDataTypes Type);
    void DeleteVars(const std::vector<String>& Names);
    void Optimize();
    void DeleteGuide(TVekDSGuide* Guide);
    // Lets the data source named by the menu caption have a guide again.
    void AddGuide(const String& Caption);
    void RevertGuide(TVekDSGuide* Guide);
    // The check box of a guide's row.
    void ToggleCreateVariables(TVekDSGuide* Guide);

    // Rebuilds the rows (the window rebuilds its lists too).
    virtual void RefreshLists();

protected:
    // The refusal of UpdateVars lets the developer switch creation on guide by guide.
    virtual void ShowRefusal() {}
    void SelectPage() const;
    void Modified() const;
    void ClearRows();

private:
    // A new component of Cls's kind for the page: owned by the page's owner,
    // named after Base, parented to the page.
    template <typename T>
    T* NewPageVar(TVekPage* Page, const String& Base);
    // Keeps the data source out of the page's automatic guides.
    void ExcludeDataSource(TVekPage* Page, TVekDSGuide* Guide);
};
