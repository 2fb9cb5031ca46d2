// Groups break the detail records of a page into runs that share the value
// of one variable; the reserve space asks for room below a band before it
// prints.
#pragma once

#include "platform/classes/Persistent.h"
#include "platform/controls/Controls.h"
#include "report/VekTypes.h"

class TVekGroup : public TControl {
public:
    KIV_CLASS_INFO
    explicit TVekGroup(TComponent* AOwner);
    ~TVekGroup() override;
    // The delete guard: refuses before anything changes.
    void BeforeDestruction() override;

    TVekVar* Variable() const { return FVariable; }
    void SetVariable(TVekVar* Value);
    TVekBand* Header() const { return FHeader; }
    void SetHeader(TVekBand* Value);
    TVekBand* Footer() const { return FFooter; }
    void SetFooter(TVekBand* Value);
    bool ShowHead() const { return FShowHead; }
    void SetShowHead(bool Value) { FShowHead = Value; }
    bool ShowFoot() const { return FShowFoot; }
    void SetShowFoot(bool Value) { FShowFoot = Value; }
    bool Broken() const { return FBroken; }
    void SetBroken(bool Value) { FBroken = Value; }
    int Level() const { return FLevel; }
    virtual void SetLevel(int Pos);
    const String& GroupName() const { return FGroupName; }
    virtual void SetGroupName(const String& Name);
    bool AllowDelete() const { return FAllowDelete; }
    void SetAllowDelete(bool Value) { FAllowDelete = Value; }
    // The group's parent page, or null.
    TVekPage* Page() const;
    void SetPage(TVekPage* Value) { FPage = Value; }

    TNotifyEvent OnCheckBroken;

    // The break test.
    bool CheckBroken();
    // Refuses, before a run starts, a group whose break test cannot work: one
    // keyed on a variable whose values have no text (blob or graphic).
    void CheckRunnable();
    bool IsBroken() { return CheckBroken(); }
    bool GetAllowDelete() const;
    bool OkDelete() const { return GetAllowDelete(); }
    void PrintHead(TVekPage* oPage);
    void PrintFoot(TVekPage* oPage);
    void AddBands(TVekPage* BandParent);
    void DeleteBands();
    void SafeDelete();

    // Only a group page (or none).
    void SetParent(TWinControl* AParent) override;
    void SetName(const String& NewName) override;
    // A group keeps its bounds at zero.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TVekVar* FVariable = nullptr;
    TVekBand* FHeader = nullptr;
    TVekBand* FFooter = nullptr;
    bool FShowHead = true;
    bool FShowFoot = true;
    bool FBroken = false;
    int FLevel = 0;
    String FGroupName;
    bool FAllowDelete = false;
    TVekPage* FPage = nullptr;
};

class TVekReserveSpace : public TPersistent {
public:
    KIV_CLASS_INFO
    explicit TVekReserveSpace(TVekBand* AOwner);

    TVekBand* Band() const { return FBand; }
    void SetBand(TVekBand* Value);
    int BandCount() const { return FBandCount; }
    void SetBandCount(int Value) { FBandCount = Value; }
    int Space() const { return FSpace; }
    void SetSpace(int Value) { FSpace = Value; }
    TVekBand* Owner() const { return FOwner; }

    // Band height times BandCount plus Space; Space alone without a band.
    int GetReserve() const;
    int Reserve() const { return GetReserve(); }

    void Assign(TPersistent* Source) override;

protected:
    TPersistent* GetOwner() const override;

private:
    TVekBand* FBand = nullptr;
    int FBandCount = 1;
    int FSpace = 0;
    TVekBand* FOwner = nullptr;
};
