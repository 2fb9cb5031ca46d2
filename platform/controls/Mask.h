// The masked edit: an edit whose typing follows an edit mask ("999999;0"
// takes up to six digits), whose Text is the value as the mask saves it and
// whose EditText is the value laid out in the mask.
#pragma once

#include "platform/controls/StdCtrls.h"

class TMaskEdit : public TCustomEdit {
public:
    KIV_CLASS_INFO
    explicit TMaskEdit(TComponent* owner);

    const String& EditMask() const { return FEditMask; }
    // A mask limits the length to its number of positions.
    void SetEditMask(const String& value);
    // The value in the mask's layout, unentered positions shown as the blank character.
    String EditText() const;

protected:
    bool AcceptChar(WideChar ch, int position) const override;

private:
    // The mask characters that take input, in order.
    String InputPositions() const;
    String FEditMask;
};
