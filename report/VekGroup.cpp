// Groups: the break test on a variable, the header and footer bands a group
// makes and deletes as a pair with their update levels, naming, the delete
// guard; and the reserve space a band asks for below itself.
#include "report/VekGroup.h"

#include "platform/classes/ClassDef.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringTable.h"
#include "report/VekBand.h"
#include "report/VekNaming.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

namespace {

constexpr int kStrGroupDelete = 56401;
constexpr int kGroupBandHeight = 20;

// Holds a reference that clears itself when the target goes.
template <typename T>
void Refer(TComponent* holder, T*& field, T* value)
{
    // Assigning the same target again must not register a second time. An earlier target keeps its
    // registration, but Notification compares addresses, so its late notice clears nothing once
    // the field holds another target.
    if (field == value)
        return;
    field = value;
    if (value)
        value->FreeNotification(holder);
}

}  // namespace

// --- Group -----------------------------------------------------------------------------------

TClass TVekGroup::StaticClass()
{
    return DefineClass<TVekGroup, TControl>(u"TVekGroup", [](TPropertyBuilder<TVekGroup>& p) {
        p.Component(u"Variable", &TVekGroup::Variable, &TVekGroup::SetVariable);
        p.Component(u"Header", &TVekGroup::Header, &TVekGroup::SetHeader);
        p.Component(u"Footer", &TVekGroup::Footer, &TVekGroup::SetFooter);
        p.Event(u"OnCheckBroken", &TVekGroup::OnCheckBroken);
    });
}

TVekGroup::TVekGroup(TComponent* AOwner) : TControl(AOwner) { TControl::SetBounds(0, 0, 0, 0); }

TVekGroup::~TVekGroup()
{
    // The bands go with the group only when deletion was allowed explicitly, as SafeDelete does. A
    // group that goes along with its form leaves them to their owner.
    if (FAllowDelete)
        DeleteBands();
    // A page that is going away drops its lists itself.
    if (TVekPage* page = Page(); page && !page->IsDestroying())
        page->RemoveGroup(this);
}

void TVekGroup::BeforeDestruction()
{
    if (!GetAllowDelete())
        throw Exception(LoadStr(kStrGroupDelete));
    TControl::BeforeDestruction();
}

bool TVekGroup::GetAllowDelete() const
{
    // One true condition is enough. A run-time group passes at the first test; a group in the
    // designer that sits on a page, is not inherited and has no FAllowDelete is refused.
    return !IsDesigning() || FAllowDelete || IsDestroying() || !Parent() || ComponentState().Contains(csAncestor);
}

void TVekGroup::SafeDelete()
{
    // The flag must be set before Free, because BeforeDestruction and the destructor both read it.
    // If the deletion is refused, the object still exists, so the catch puts the guard back; the
    // exception does not reach the caller.
    FAllowDelete = true;
    try {
        Free();
    } catch (...) {
        FAllowDelete = false;
    }
}

TVekPage* TVekGroup::Page() const { return dynamic_cast<TVekPage*>(Parent()); }

void TVekGroup::SetVariable(TVekVar* Value)
{
    if (FVariable == Value)
        return;
    Refer(this, FVariable, Value);
    if (TVekPage* page = Page())
        page->UpdatePageManager();
}

void TVekGroup::SetHeader(TVekBand* Value) { Refer(this, FHeader, Value); }
void TVekGroup::SetFooter(TVekBand* Value) { Refer(this, FFooter, Value); }

void TVekGroup::SetLevel(int Pos)
{
    // SetLevel(3) gives the group name "Group: 3".
    FLevel = Pos;
    SetGroupName(u"Group: " + IntToStr(Pos));
}

void TVekGroup::SetGroupName(const String& Name) { FGroupName = Name; }

void TVekGroup::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    auto* page = dynamic_cast<TVekGrouppage*>(AParent);
    // Null is accepted and takes the group off its page. Abort leaves by exception before either
    // page's list has changed.
    if (AParent && !page)
        Abort();
    if (TVekPage* old = Page())
        old->RemoveGroup(this);
    // The group is listed on the new page before the base class takes the parent, so a failure
    // there has to take it off that list again.
    if (page)
        page->InsertGroup(this);
    try {
        TControl::SetParent(AParent);
    } catch (...) {
        if (page)
            page->RemoveGroup(this);
        throw;
    }
}

void TVekGroup::SetName(const String& NewName)
{
    // The base call comes first because it throws on a refused name; the band names follow only an
    // accepted one. "Group1" gives "Group1 Header" and "Group1 Footer".
    TControl::SetName(NewName);
    if (FHeader)
        FHeader->SetBandName(Name() + u" Header");
    if (FFooter)
        FFooter->SetBandName(Name() + u" Footer");
    if (TVekPage* page = Page())
        page->UpdatePageManager();
}

void TVekGroup::SetBounds(int, int, int, int) { TControl::SetBounds(0, 0, 0, 0); }

void TVekGroup::DefineProperties(TFiler* Filer)
{
    TControl::DefineProperties(Filer);
    // Level is written even when it is 0. Reading it stores the field directly and does not go
    // through SetLevel, so the group name is not rebuilt here.
    Filer->DefineProperty(
        u"Level", [this](TReader& reader) { FLevel = reader.ReadInteger(); },
        [this](TWriter& writer) { writer.WriteInteger(FLevel); }, true);
}

void TVekGroup::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove) {
        // The three tests are independent rather than chained, so a band used as both header and
        // footer is cleared from both fields.
        if (AComponent == FVariable)
            FVariable = nullptr;
        if (AComponent == FHeader)
            FHeader = nullptr;
        if (AComponent == FFooter)
            FFooter = nullptr;
    }
    TControl::Notification(AComponent, Operation);
}

// --- Break test ---------------------------------------------------------------------------------

bool TVekGroup::CheckBroken()
{
    // The comparison sets the default answer and OnCheckBroken runs after it, so a handler can
    // read Broken and overrule it with SetBroken. If the handler throws, the error is shown and
    // the value reached so far is returned.
    FBroken = false;
    if (FVariable) {
        TVekData* now = FVariable->DataNow();
        TVekData* last = FVariable->DataLast();
        // Values are compared as text: "10" followed by "10.0" counts as a break. If either record
        // is absent, the variable causes no break.
        if (now && last)
            FBroken = now->AsString() != last->AsString();
    }
    if (OnCheckBroken) {
        try {
            OnCheckBroken(this);
        } catch (...) {
            Application()->HandleException(this);
        }
    }
    return FBroken;
}

void TVekGroup::CheckRunnable()
{
    // A group without a variable is accepted, since OnCheckBroken can still decide its breaks.
    if (!FVariable)
        return;
    const TVekDataTypes type = FVariable->ExpectedDataType();
    if (type == dtypeBlob || type == dtypeGraphic)
        throw Exception(u"The group " + Name() + u" cannot break on the variable " + FVariable->Name() + u": its " +
                        (type == dtypeBlob ? u"blob" : u"graphic") +
                        u" values have no text to compare. Choose another variable for the group.");
}

void TVekGroup::PrintHead(TVekPage* oPage)
{
    if (FShowHead && FHeader)
        FHeader->Print(oPage);
    // The break counts as handled even when the head is hidden or absent.
    FBroken = false;
}

void TVekGroup::PrintFoot(TVekPage* oPage)
{
    if (FShowFoot && FFooter)
        FFooter->Print(oPage);
}

// --- The group's bands ---------------------------------------------------------------------------

namespace {

TVekBand* MakeGroupBand(TVekGroup* group, TVekPage* page, const String& suffix, bool isHeader)
{
    auto* band = new TVekBand(group->Owner());
    try {
        band->SetParent(page);
        band->SetHeight(kGroupBandHeight);
        // With Strip false a leading "T" survives; otherwise "TotalsHeader" would become
        // "otalsHeader". If "Group1Header" is taken, "Group1Header1" is tried next.
        VekAutoSetComponentName(band, group->Name() + suffix, false);
        band->SetCaption(u" ");
        auto* level = new TVekLevel(band->Owner());
        try {
            level->SetParent(page);
            VekAutoSetComponentName(level, band->Name() + u"Level", false);
            level->SetIsHeader(isHeader);
        } catch (...) {
            // Until SetUpdatelevel runs, the band does not know the level, so the level is freed
            // here and the outer catch then deletes the band.
            level->Free();
            throw;
        }
        band->SetUpdatelevel(level);
    } catch (...) {
        band->SafeDelete();
        throw;
    }
    return band;
}

void DeleteGroupBand(TVekBand*& band)
{
    if (!band)
        return;
    TVekBand* doomed = band;
    band = nullptr;
    // The level is reached only through its band, so it has to go first.
    if (TVekLevel* level = doomed->Updatelevel()) {
        level->SetParent(nullptr);
        level->Free();
    }
    doomed->SetParent(nullptr);
    doomed->SafeDelete();
}

}  // namespace

void TVekGroup::AddBands(TVekPage* BandParent)
{
    SetHeader(MakeGroupBand(this, BandParent, u"Header", true));
    SetFooter(MakeGroupBand(this, BandParent, u"Footer", false));
    // Setting the unchanged name again makes SetName pass the group's name on to the two new
    // bands. AddBands does not delete bands the group already has; DeleteBands does that.
    SetName(Name());
}

void TVekGroup::DeleteBands()
{
    // The group lets go of each band before deleting it, so the removal notice finds no reference
    // left to clear.
    TVekBand* header = FHeader;
    SetHeader(nullptr);
    DeleteGroupBand(header);
    TVekBand* footer = FFooter;
    SetFooter(nullptr);
    DeleteGroupBand(footer);
}

// --- Reserve space ---------------------------------------------------------------------------------

TClass TVekReserveSpace::StaticClass()
{
    return DefineClass<TVekReserveSpace, TPersistent>(u"TVekReserveSpace", [](TPropertyBuilder<TVekReserveSpace>& p) {
        p.Component(u"Band", &TVekReserveSpace::Band, &TVekReserveSpace::SetBand);
        // The defaults must match the initial field values, 1 and 0, because a property equal to
        // its default is not streamed.
        p.Integer(u"BandCount", &TVekReserveSpace::BandCount, &TVekReserveSpace::SetBandCount).Default(1);
        p.Integer(u"Space", &TVekReserveSpace::Space, &TVekReserveSpace::SetSpace).Default(0);
    });
}

TVekReserveSpace::TVekReserveSpace(TVekBand* AOwner) : FOwner(AOwner) {}

void TVekReserveSpace::SetBand(TVekBand* Value)
{
    if (FBand == Value)
        return;
    FBand = Value;
    // The owning band clears the reference when that band goes.
    if (Value && FOwner)
        Value->FreeNotification(FOwner);
}

// A band 20 high with BandCount 3 and Space 5 reserves 20 * 3 + 5 = 65.
int TVekReserveSpace::GetReserve() const { return FBand ? FBand->Height() * FBandCount + FSpace : FSpace; }

void TVekReserveSpace::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TVekReserveSpace*>(Source)) {
        // Going through SetBand registers this object's own owner for the band's removal notice.
        // FOwner is not copied.
        SetBand(other->FBand);
        FBandCount = other->FBandCount;
        FSpace = other->FSpace;
        return;
    }
    TPersistent::Assign(Source);
}

TPersistent* TVekReserveSpace::GetOwner() const { return FOwner; }
