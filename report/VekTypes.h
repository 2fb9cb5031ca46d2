// The enumerations, events, messages and small list helpers that the report
// components share: the report, its page, bands, groups, labels and variables.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/classes/Method.h"
#include "platform/classes/Sets.h"
#include "platform/controls/Messages.h"

class TObject;
class TKivOutput;
class TVekReport;
class TVekPage;
class TVekGrouppage;
class TVekBand;
class TVekSubBand;
class TVekOverlayBand;
class TVekSubDataBand;
class TVekDataHeadBand;
class TVekDataFootBand;
class TVekGroup;
class TVekLabel;
class TVekLevel;
class TVekVar;
class TVekTotalvar;
class TVekDSGuide;
class TVekDataSourceGuide;
class TVekPageSetup;
class TVekRtfFile;
class TKivDataSourceManager;

// --- Generation state ---------------------------------------------------------------

// Which part of a report the group page is generating; bands and labels read it.
enum TVekGroupPageStates : int {
    gpsPrintHead,
    gpsPrintPageHead,
    gpsPrintDetail,
    gpsPrintPageFoot,
    gpsPrintFoot,
    gpsPrintRepeats,
    gpsPrintGroupHead,
    gpsPrintGroupFoot,
    gpsPrintOverLays
};
using TVekGroupPageState = TSet<TVekGroupPageStates>;

// The stages passed to the page's OnUpdateStatus and to the status windows.
enum TVekStatus : int { vsBegin, vsEnd, vsPrinting, vsNoWhere, vsGenerating };

// Re-entry guards of the page.
enum TVekPageStates : int { psArrangeBands, psUpdateVarList, psInsertBand };
using TVekPageState = TSet<TVekPageStates>;

enum TVekBandStates : int { bsPrinting };
using TVekBandState = TSet<TVekBandStates>;

// --- Settings -----------------------------------------------------------------------

enum TVekBorderType : int { btNone, btSingle, btUnderLine, btSmall };
enum TVekOutputType : int { otNormal, otRichText };
enum TVekDataRange : int { drAllRecords, drSingleRecord };
enum TVekVersion : int { vKIV1_0 };

enum TVekClipTypes : int { ctDefault, ctClip, ctNoClip };
enum TVekVerticalAlign : int { laTop, laMiddle, laBottom, laCenterVert };
enum TVekHorizontalAlign : int { laLeft, laCenter, laRight };

// Lazy update of a variable's value.
enum TVekUpdateMode : int { umNeedUpdate, umUpdating, umNoUpdate };
// The kind tag stored with each variable.
enum TVekVarId : int { vidAbstract, vidDBVar, vidExprVar, vidTotalVar, vidAutoDataVar, vidDateTimeVar, vidPageVar };

// --- Events -------------------------------------------------------------------------

using TVekPromptPrintEvent = TMethod<void(TVekPage* Page, bool& Result)>;
using TVekReportPrintEvent = TMethod<void(TVekReport* Report)>;
using TVekOnUpdateStatus = TMethod<void(TVekPage* Page, TVekStatus Status)>;
using TVekDataFilterEvent = TMethod<void(TObject* Sender, bool& Result)>;
using TVekPageAfterSkipEvent = TMethod<void(TVekPage* Page)>;
// The page, its output job and the number of the page that begins.
using TVekOnNewPage = TMethod<void(TVekPage* Page, TKivOutput* PrintTo, int PageNumber)>;
// DoNewPage counts only when the handler also moved the page's YPos up.
using TVekOnBeforeNewPage = TMethod<void(TVekPage* Page, bool& DoNewPage)>;

using TVekPrintWhenEvent = TMethod<void(TVekBand* Band, bool& Result)>;
using TVekBandPrintEvent = TMethod<void(TVekBand* Band)>;
using TVekBandAfterSkipEvent = TMethod<void(TVekSubDataBand* Band)>;

using TVekLabelPrintWhenEvent = TMethod<void(TVekLabel* lb, bool& Result)>;
using TVekLabelPrintEvent = TMethod<void(TVekLabel* lb)>;

// Sets the variable's value through its setters.
using TGetDataEvent = TMethod<void(TVekVar* oVar)>;

// Plain routines that an application installs in place of the built-in
// viewer, destination dialog and status window.
using TVekOverrideEvent = void (*)(TVekPage* Page);
using TVekOverridePromptEvent = void (*)(TVekPage* Page, bool& Result);
using TVekDesignCreate = void (*)(TVekReport* Report);

// --- Design-time messages -------------------------------------------------------------

constexpr UINT UM_UPDATEVARLIST = WM_USER + 0;
constexpr UINT UM_REFRESHVARLISTS = WM_USER + 0;
constexpr UINT UM_UPDATEFORM = WM_USER + 1;
constexpr UINT UM_SETDATALISTS = WM_USER + 2;
constexpr UINT UM_CREATEPAGE = WM_USER + 3;
constexpr UINT UM_ADDBANDS = WM_USER + 4;
constexpr UINT UM_SELECTGROUPPAGE = WM_USER + 5;
constexpr UINT UM_DATACONTROL = WM_USER + 8;
constexpr UINT UM_DATAUPDATEVARS = WM_USER + 9;
constexpr UINT UM_VARCHANGED = WM_USER + 10;
constexpr UINT UM_RUNOVERREPORT = WM_USER + 11;
constexpr UINT UM_RUNDIAGREPORT = WM_USER + 12;
constexpr UINT UM_MODIFYLABEL = WM_USER + 13;
constexpr UINT UM_NOCOPYREPORT = WM_USER + 14;

// --- Component lists ------------------------------------------------------------------

// A list of components that exists only while it holds something: made on
// the first insert, holding each component once, freed when its last entry
// leaves. Readers get null for a list that is not there.
template <typename T>
using TVekList = std::unique_ptr<std::vector<T*>>;

template <typename T>
void ListAddOnce(TVekList<T>& list, T* item)
{
    if (!item)
        return;
    if (!list)
        list = std::make_unique<std::vector<T*>>();
    if (std::find(list->begin(), list->end(), item) == list->end())
        list->push_back(item);
}

// Removing from a missing list does nothing.
template <typename T>
void ListRemoveFree(TVekList<T>& list, const void* item)
{
    if (!list)
        return;
    auto it = std::find(list->begin(), list->end(), item);
    if (it != list->end())
        list->erase(it);
    if (list->empty())
        list.reset();
}

template <typename T>
bool ListContains(const TVekList<T>& list, const void* item)
{
    return list && std::find(list->begin(), list->end(), item) != list->end();
}

template <typename T>
int ListCount(const TVekList<T>& list)
{
    return list ? static_cast<int>(list->size()) : 0;
}
