/*
 * Decides what a windowless root puts in its form: which owned components are written, and its
 * four designer coordinates. GetChildren feeds the caller's callback, while DefineProperties hands
 * each coordinate to the filer.
 */
#include "platform/classes/DataModule.h"

#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"

TClass TDataModule::StaticClass() { return DefineClass<TDataModule, TComponent>(u"TDataModule"); }

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {}

void TDataModule::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Inside another root's form the module yields no children.
    if (root != this)
        return;
    // Copied: a writer callback must not see the list change under it.
    std::vector<TComponent*> owned;
    for (int i = 0; i < ComponentCount(); ++i)
        owned.push_back(Components(i));
    for (TComponent* component : owned)
        if (!component->GetParentComponent())
            proc(component);
}

void TDataModule::DefineProperties(TFiler* filer)
{
    TComponent::DefineProperties(filer);
    auto integer = [filer](const char16_t* name, int& field) {
        // Zero counts as no data, so a writer omits it and a new module reading that form keeps
        // its initial 0.
        filer->DefineProperty(
            name, [&field](TReader& r) { field = r.ReadInteger(); }, [&field](TWriter& w) { w.WriteInteger(field); },
            field != 0);
    };
    integer(u"Height", FHeight);
    integer(u"HorizontalOffset", FHorizontalOffset);
    integer(u"VerticalOffset", FVerticalOffset);
    integer(u"Width", FWidth);
}
