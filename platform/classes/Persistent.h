// TPersistent: objects that can copy themselves from one another (Assign)
// and take part in form streaming beyond their published properties.
#pragma once

#include "platform/classes/Object.h"

class TFiler;
class TReader;
class TWriter;

class TPersistent : public TObject {
public:
    KIV_CLASS_INFO

    // Copies source; when this class does not know the source, the source is
    // asked (AssignTo). When neither knows the other: EConvertError
    // "Cannot assign a <source class> to a <this class>" (source null: "nil").
    virtual void Assign(TPersistent* source);
    // The dotted path that names this object to a designer ("Form1.Band1.Font").
    virtual String GetNamePath() const;
    // The object this one belongs to, for GetNamePath; none here.
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* dest);
    // Declares the properties a class streams beyond its published ones,
    // through filer->DefineProperty; called by both reader and writer.
    virtual void DefineProperties(TFiler* filer) {}
    [[noreturn]] void AssignError(TPersistent* source);

    friend class TReader;
    friend class TWriter;
};
