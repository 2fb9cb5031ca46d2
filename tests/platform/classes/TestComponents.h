// Small component classes for the component-model tests: a root form with
// methods, bands with every kind of published property, nested persistent
// objects and a collection, and controls with a parent for nested writing.
#pragma once

#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/StringList.h"

enum TBandKind { bkHeader, bkDetail, bkFooter };
enum TBandOption { boStretch, boNewPage, boRepeat };
using TBandOptions = TSet<TBandOption>;

const TEnumInfo& BandKindNames();
const TEnumInfo& BandOptionNames();

// What Loaded calls saw, in order.
std::vector<String>& LoadLog();

class TTestFont : public TPersistent {
public:
    KIV_CLASS_INFO
    String Name = u"Arial";
    int Size = 10;
    int Color = 0;
    bool IsNameStored() const { return Name != u"Arial"; }
    void Assign(TPersistent* source) override;
};

class TTestColumn : public TCollectionItem {
public:
    KIV_CLASS_INFO
    explicit TTestColumn(TCollection* collection) : TCollectionItem(collection) {}
    String Title;
    int Width = 50;
    void Assign(TPersistent* source) override;
};

class TTestBand : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TTestBand(TComponent* owner);
    ~TTestBand() override;

    static int Live;

    int Height = 40;
    TBandKind Kind = bkDetail;
    TBandOptions Options{boStretch};
    bool Visible = true;
    double Ratio = 0;
    String Caption;
    int16_t Small = 0;
    TStringList* Lines;
    TTestFont* Font;
    TCollection* Columns;
    TMethod<void(TObject* Sender, bool& PrintIt)> OnPrintWhen;
    int Order = 0;              // streamed as a defined property, always
    bool AllowDelete = true;    // false: refuses to be freed while designing
    bool DesigningInConstructor = false;
    bool SawDestroyingOnFree = false;

    TTestBand* Next() const { return FNext; }
    void SetNext(TTestBand* band);
    TTestFont* GetFont() const { return Font; }
    TStringList* GetLines() const { return Lines; }
    TCollection* GetColumns() const { return Columns; }

    void BeforeDestruction() override;
    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void DefineProperties(TFiler* filer) override;

private:
    TTestBand* FNext = nullptr;
};

class TTestRoot : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TTestRoot(TComponent* owner);

    std::vector<uint8_t> Blob;  // a defined binary property
    int PrintWhenCalls = 0;
    std::vector<std::pair<TComponent*, TOperation>> Notifications;

    TTestBand* MainBand() const { return FMainBand; }
    void SetMainBand(TTestBand* band);
    void Band1PrintWhen(TObject* sender, bool& printIt);
    void WrongSignature(TObject* sender) {}
    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void DefineProperties(TFiler* filer) override;

private:
    TTestBand* FMainBand = nullptr;
};

// Refuses every Free(), even from its owner.
class TStubborn : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TStubborn(TComponent* owner) : TComponent(owner) { ++Live; }
    ~TStubborn() override { --Live; }
    static int Live;
    void BeforeDestruction() override { throw EComponentError(u"Never"); }
};

// A control with a parent: written inside its parent's "object ... end".
class TTestControl : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TTestControl(TComponent* owner) : TComponent(owner) {}
    ~TTestControl() override;

    int Left = 0;
    TTestControl* Parent() const { return FParent; }
    void SetParent(TTestControl* parent);
    const std::vector<TTestControl*>& Children() const { return FChildren; }

    bool HasParent() const override { return FParent != nullptr; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

private:
    TTestControl* FParent = nullptr;
    std::vector<TTestControl*> FChildren;
};

// Registers the classes above with the class registry.
void RegisterTestClasses();
