// The word-wrapping multi-line edit: its Lines are the visual lines that the
// text wraps into at the control's font and width, as the platform's
// multi-line edit shows them. Loading the lines from a stream follows the
// string-list rules (a byte-order mark selects the encoding, else ANSI).
#pragma once

#include <memory>

#include "platform/controls/StdCtrls.h"
#include "platform/textctl/MemoLines.h"
#include "platform/textctl/WordWrap.h"

class TWordWrapMemo : public TCustomEdit {
public:
    KIV_CLASS_INFO
    explicit TWordWrapMemo(TComponent* owner);
    ~TWordWrapMemo() override;

    // The visual lines; deleting one takes its text and its break.
    TStrings* Lines() const { return FLines.get(); }
    // Copies the text of value.
    void SetLines(TStrings* value);
    bool WordWrap() const { return FWrapper.Settings().WordWrap; }
    void SetWordWrap(bool value);
    // Pixels between tab stops; 0 for the control's default of eight average characters.
    int TabInterval() const { return FWrapper.Settings().TabInterval; }
    void SetTabInterval(int value);
    // Height of one line of the font, in pixels.
    int LineHeight() const { return FWrapper.LineHeight(); }

    String GetText() const override;
    void SetText(const String& value) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;

private:
    // The font and the text width into the wrapper, then the lines wrapped again.
    void Rewrap();

    TWordWrapper FWrapper;
    std::unique_ptr<TMemoLines> FLines;
};
