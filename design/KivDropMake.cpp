// Label making of the label-dropping tool: which label class a variable
// gets, how its field is consulted for type, display format and width, how
// the labels are formatted and sized, the dividers between the labels of a
// row, and the new components' selection in the form designer.
#include <algorithm>
#include <cmath>

#include "design/KivDropLabels.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldClasses.h"
#include "platform/graphics/Canvas.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekNaming.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

namespace {

// The short date and time formats of the locale: a date field shows its
// date, a time field its time, never the weekday's name.
constexpr const char16_t* DateDisplayFormat = u"ddddd";
constexpr const char16_t* TimeDisplayFormat = u"t";
// Used for date-and-time fields only; a variable without a field gets just the date from
// FormatVarLabel.
constexpr const char16_t* DateTimeDisplayFormat = u"ddddd t";

// Anything but right or centre counts as left.
TVekHorizontalAlign AlignmentOf(TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify: return laRight;
    case taCenter: return laCenter;
    default: return laLeft;
    }
}

// The format of a label that has one: variable and total labels.
TVekRootFormat* FormatOf(TVekLabel* Label)
{
    if (auto* varLabel = dynamic_cast<TVekTVLabel*>(Label))
        return varLabel->DataFormat();
    if (auto* totalLabel = dynamic_cast<TVekTotalvarLabel*>(Label))
        return totalLabel->DataFormat();
    return nullptr;
}

// Currency takes its number of decimals from the currency settings; other numbers get two digits.
void SetNumber(TVekRootFormat* Format, bool IsCurrency)
{
    if (IsCurrency) {
        Format->SetFloatFormat(ffCurrency);
        Format->SetUseCurrencyDecimals(true);
    } else {
        Format->SetFloatFormat(ffNumber);
        Format->SetDigits(2);
    }
}

// The wrapping set here is also what FormatLabelHW tests to give the label a fixed width, so it
// must be set before sizing.
void SetMemo(TVekLabel* Label)
{
    Label->SetWrapText(true);
    Label->SetStretch(true);
}

// The database variable whose field a label of Variable shows: the variable
// itself, or the one a total watches; null for any other variable.
TVekDBVar* FieldVariable(TVekVar* Variable)
{
    // A total that watches nothing, or something other than a database variable, ends up as null
    // too, because the cast passes null through.
    if (auto* dbVar = dynamic_cast<TVekDBVar*>(Variable))
        return dbVar;
    if (auto* total = dynamic_cast<TVekTotalvar*>(Variable))
        return dynamic_cast<TVekDBVar*>(total->Variable());
    return nullptr;
}

TDataSet* DataSetOf(TVekDBVar* Variable)
{
    TDataSource* source = Variable->DataSource();
    return source ? source->DataSet() : nullptr;
}

// The font goes onto the canvas first; otherwise the text would be measured in whatever font was
// used there last.
int TextWidthIn(TCanvas* Canvas, TFont* Font, const String& Text)
{
    Canvas->SetFont(Font);
    return Canvas->TextWidth(Text);
}

// A font height may be negative, which counts the character height, hence the absolute value. A
// font of -11 gives 11 + 6 = 17, the same as the fallback without a band.
int FontLineHeight(TVekBand* Band) { return Band ? std::abs(Band->Font()->Height()) + 6 : 17; }

}  // namespace

// --- The field of a database variable ----------------------------------------------------------

TMyField::TMyField(const String& AFieldName, TDataSet* ADataSet) : FieldName(AFieldName), DataSet(ADataSet)
{
    if (!DataSet)
        return;
    // Refreshing the definitions may have to reach the database and can fail. The failure is
    // swallowed so that the label is still made, only without help from its field.
    try {
        DataSet->FieldDefs().Update();
        FieldDef = DataSet->FieldDefs().Find(FieldName);
    } catch (const Exception&) {
        FieldDef = nullptr;
    }
    if (!FieldDef)
        return;
    // A field the data set already has is used as it is; DeleteField stays false, so the
    // destructor leaves it alone.
    Field = GetField();
    // An open data set refuses new fields; what it has must do.
    if (Field || DataSet->Active())
        return;
    try {
        Field = FieldDef->CreateField(DataSet);
        // Set only once creation has succeeded, so the destructor frees nothing it did not make.
        DeleteField = true;
    } catch (const Exception&) {
        Field = nullptr;
    }
}

TMyField::~TMyField()
{
    // A field made here would otherwise stay on in the data set and be found by the next lookup as
    // one of its own.
    if (DeleteField && Field)
        ForceFreeComponent(Field);
}

TField* TMyField::GetField() const
{
    if (FieldName.empty() || !DataSet)
        return nullptr;
    for (TField* field : DataSet->Fields())
        if (field->FieldName() == FieldName)
            return field;
    return nullptr;
}

// Comes from the definition rather than from Field, so the type is known even when no field could
// be made.
TVekDataTypes TMyField::GetDataType() const { return FieldDef ? GetKivDataType(FieldDef->DataType()) : dtypeUnknown; }

void TMyField::FormatFieldLabel(TVekLabel* Label) const
{
    auto* varLabel = dynamic_cast<TVekvarlabel*>(Label);
    if (!varLabel)
        return;
    TVekFormat* format = varLabel->DataFormat();
    // A real field carries the developer's own settings, so it is preferred; the definition below
    // offers only a type.
    if (Field) {
        // A string field has no display format, so its edit mask serves as one.
        if (Field->Is<TStringField>()) {
            format->SetDisplayFormat(Field->EditMask());
        } else if (auto* integer = dynamic_cast<TIntegerField*>(Field)) {
            format->SetDisplayFormat(integer->DisplayFormat());
        } else if (auto* number = dynamic_cast<TFloatField*>(Field)) {
            format->SetDisplayFormat(number->DisplayFormat());
            // The field's precision becomes the width of the number format, not the width of the
            // label.
            format->SetWidth(number->Precision());
            SetNumber(format, number->Currency());
        } else if (auto* moment = dynamic_cast<TDateTimeField*>(Field)) {
            format->SetDisplayFormat(moment->DisplayFormat());
        } else if (Field->Is<TMemoField>() || Field->Is<TWideMemoField>()) {
            SetMemo(varLabel);
        }
        // Applies to whatever kind of field it is, including those no branch above handles.
        varLabel->SetAlignHorizontal(AlignmentOf(Field->Alignment()));
        return;
    }
    if (!FieldDef)
        return;
    // Reached when the definition is known but there is no field, as with an open data set that
    // lacks it. Numbers are set to the right here because no field gives an alignment; types not
    // listed keep the label's defaults.
    switch (FieldDef->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        varLabel->SetAlignHorizontal(laRight);
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftSingle:
        varLabel->SetAlignHorizontal(laRight);
        SetNumber(format, FieldDef->DataType() == ftCurrency);
        break;
    case ftDate: format->SetDisplayFormat(DateDisplayFormat); break;
    case ftTime: format->SetDisplayFormat(TimeDisplayFormat); break;
    case ftDateTime: format->SetDisplayFormat(DateTimeDisplayFormat); break;
    case ftMemo: SetMemo(varLabel); break;
    default: break;
    }
}

// --- Making the labels --------------------------------------------------------------------------

template <typename T>
T* TKivDropLabels::NewComponent(TVekBand* Band)
{
    // Owned by the form the page belongs to, not by the tool, so the component remains when the
    // window closes.
    T* component = new T(FPage->Owner());
    Watch(component);
    VekAutoSetComponentName(component, component->ClassName(), true);
    component->SetParent(Band);
    return component;
}

void TKivDropLabels::CreateLabels()
{
    // Only the references are dropped. Labels of the previous drop stay on the page, and from here
    // on undo no longer reaches them.
    VarLabelList.clear();
    TextLabelList.clear();
    VarDivList.clear();
    TextDivList.clear();
    if (!FPage || !VarLabelBand || !KivVariableList)
        return;
    TStrings* entries = KivVariableList->Items();
    // Walks the order of selection, not the order of the list, so the labels follow the sequence
    // in which the variables were picked.
    for (int i = 0; i < FSelectedList->Count(); ++i) {
        const int index = StrToIntDef(FSelectedList->Strings(i), -1);
        if (index < 0 || index >= entries->Count())
            continue;
        auto* variable = static_cast<TVekVar*>(entries->Objects(index));
        // The variable was freed after the list was filled. Skipping it before either label is
        // made keeps the two label lists in step.
        if (!variable)
            continue;
        // With a text band, each variable adds one entry to both lists, so the same index means
        // the same variable in both. CreateDividers counts on this pairing.
        if (TextLabelBand) {
            auto* text = NewComponent<TVekvarlabel>(TextLabelBand);
            TextLabelList.push_back(text);
            FormatTextLabel(text, variable);
        }
        VarLabelList.push_back(CreateVarLabel(variable, VarLabelBand));
    }
}

TVekLabel* TKivDropLabels::CreateVarLabel(TVekVar* Variable, TVekBand* Band)
{
    // Does what NewComponent does for a class known only at run time: ClassName gives the class
    // CreateLabel picked.
    auto place = [Band](TVekLabel* label) {
        VekAutoSetComponentName(label, label->ClassName(), true);
        label->SetParent(Band);
    };
    if (TVekDBVar* dbVar = FieldVariable(Variable)) {
        // Lives to the end of this block, because a field made for the occasion must still exist
        // when FormatLabelHW asks for its display width.
        TMyField field(dbVar->DataField(), DataSetOf(dbVar));
        TVekLabel* label = CreateLabel(Variable, field.GetDataType());
        place(label);
        // Formatting comes before sizing, since a memo is recognised by the wrapping set here.
        field.FormatFieldLabel(label);
        FormatLabelHW(label, Variable, &field);
        return label;
    }
    // No field stands behind the variable, so its own data type decides both the class and the
    // format.
    const TVekDataTypes type = Variable->DataType();
    TVekLabel* label = CreateLabel(Variable, type);
    place(label);
    FormatVarLabel(label, Variable, type);
    FormatLabelHW(label, Variable, nullptr);
    return label;
}

TVekLabel* TKivDropLabels::CreateLabel(TVekVar* Variable, TVekDataTypes DataType)
{
    TComponent* owner = FPage->Owner();
    TVekLabel* label = nullptr;
    // Tested before the data type, so a total gets a total label whatever type the field it
    // watches has.
    if (auto* total = dynamic_cast<TVekTotalvar*>(Variable)) {
        auto* made = new TVekTotalvarLabel(owner);
        made->SetTotalVariable(total);
        label = made;
    } else if (DataType == dtypeBoolean) {
        auto* made = new TVekCheckLabel(owner);
        made->SetVariable(Variable);
        made->SetBorderType(btSingle);
        label = made;
    } else if (DataType == dtypeBlob || DataType == dtypeGraphic) {
        auto* made = new TVekImageLabel(owner);
        made->SetVariable(Variable);
        // Blob and graphic share this class; FormatLabelHW gives it a square.
        label = made;
    } else {
        // The fallback, which also takes variables of unknown type, for instance when the field's
        // definition was not found.
        auto* made = new TVekvarlabel(owner);
        made->SetVariable(Variable);
        label = made;
    }
    // Whoever frees the label later, Notification takes it off the lists of the last drop.
    Watch(label);
    return label;
}

// The caption is the first of these that is not empty: the field's display label, the field's
// name, the variable's name. A field CUSTNO with the display label Customer gives Customer; an
// expression variable goes by its own name.
void TKivDropLabels::FormatTextLabel(TVekLabel* Label, TVekVar* Variable)
{
    if (auto* dbVar = dynamic_cast<TVekDBVar*>(Variable)) {
        TMyField field(dbVar->DataField(), DataSetOf(dbVar));
        if (field.Field)
            Label->SetCaption(field.Field->DisplayLabel());
        if (Label->Caption().empty())
            Label->SetCaption(dbVar->DataField());
    }
    TVekBand* band = Label->Band();
    // The font must be set before the width is measured below.
    if (band)
        Label->SetFont(band->Font());
    Label->SetHeight(FontLineHeight(band));
    if (Label->Caption().empty())
        Label->SetCaption(Variable->Name());
    // Fifteen pixels of room beyond the text: a caption 40 pixels wide gives a label of 55.
    Label->SetWidth(TextWidthIn(Label->Canvas(), Label->Font(), Label->Caption()) + 15);
}

void TKivDropLabels::FormatVarLabel(TVekLabel* Label, TVekVar* Variable, TVekDataTypes DataType)
{
    TVekRootFormat* format = FormatOf(Label);
    // A total is shown as a number with two decimals whatever its data type; its alignment is left
    // as it was.
    if (dynamic_cast<TVekTotalvar*>(Variable)) {
        if (format) {
            format->SetFloatFormat(ffNumber);
            format->SetDigits(2);
        }
        return;
    }
    switch (DataType) {
    case dtypeFloat:
        // FormatOf answers null for labels without a format; such a label is still aligned.
        if (format) {
            format->SetFloatFormat(ffNumber);
            format->SetDigits(2);
        }
        Label->SetAlignHorizontal(laRight);
        break;
    case dtypeInteger:
        if (format)
            format->SetFloatFormat(ffNumber);
        Label->SetAlignHorizontal(laRight);
        break;
    case dtypeDateTime:
        if (format)
            format->SetDisplayFormat(u"ddddd");
        break;
    case dtypeMemo: SetMemo(Label); break;
    default: break;
    }
}

void TKivDropLabels::FormatLabelHW(TVekLabel* Label, TVekVar* Variable, const TMyField* Field)
{
    // Sizes given in inches are turned into pixels with this: at 96 pixels per inch a memo becomes
    // 192 wide and a picture 96 by 96.
    const int P = PixelsPerInch();
    Label->SetHeight(FontLineHeight(Label->Band()));
    auto* varLabel = dynamic_cast<TVekvarlabel*>(Label);
    // The order of the tests matters. Memos, pictures and check boxes may have a field too, but
    // its display width in characters would not suit them, so they are dealt with first.
    if (varLabel && varLabel->WrapText()) {
        Label->SetWidth(2 * P);
    } else if (dynamic_cast<TVekImageLabel*>(Label)) {
        Label->SetBounds(Label->Left(), Label->Top(), P, P);
    } else if (dynamic_cast<TVekCheckLabel*>(Label)) {
        Label->SetBounds(Label->Left(), Label->Top(), 12, 12);
    } else if (Field && Field->Field) {
        // The width of one X times the number of characters the field wants to show: 7 pixels and
        // a display width of 10 give 70.
        Label->SetWidth(TextWidthIn(Label->Canvas(), Label->Font(), u"X") * Field->Field->DisplayWidth());
    } else if (varLabel) {
        const TVekDataTypes type = Variable ? Variable->DataType() : dtypeUnknown;
        // The label only grows here, and the other data types keep the width they came with.
        if (type == dtypeString || type == dtypeFloat || type == dtypeInteger || type == dtypeBoolean)
            Label->SetWidth(std::max(Label->Width(), TextWidthIn(Canvas(), Font(), Label->DisplayText())));
    } else {
        Label->SetWidth(P);
    }
}

// --- Dividers and selection ------------------------------------------------------------------------

void TKivDropLabels::CreateDividers()
{
    if (!DropHorz || !Dividers || !VarLabelBand)
        return;
    // Starts at the second label, so a row of n labels gets n - 1 dividers and a single label
    // none. Each stands 4 pixels left of its label: labels at 10, 80 and 150 give dividers at 76
    // and 146.
    for (size_t k = 1; k < VarLabelList.size(); ++k) {
        const int left = VarLabelList[k]->Left() - 4;
        auto* divider = NewComponent<TVekVerticalDivider>(VarLabelBand);
        VarDivList.push_back(divider);
        divider->SetLeft(left);
        if (!TextLabelBand)
            continue;
        if (TextLabelBand == VarLabelBand) {
            // With both labels on one band a single divider serves the pair, placed before the
            // text label.
            if (k < TextLabelList.size())
                divider->SetLeft(TextLabelList[k]->Left() - 4);
        } else {
            // The text band gets a divider of its own at the same position, so the columns line up
            // across the two bands.
            auto* textDivider = NewComponent<TVekVerticalDivider>(TextLabelBand);
            TextDivList.push_back(textDivider);
            textDivider->SetLeft(left);
        }
    }
}

void TKivDropLabels::SelectComponents()
{
    // Without a designer there is nothing to select in, but the labels made stay where they are.
    if (!PageDesigner)
        return;
    TDesignerSelections selection;
    for (TVekLabel* label : VarLabelList)
        selection.Add(label);
    for (TVekVerticalDivider* divider : VarDivList)
        selection.Add(divider);
    // Text labels on a different band are left out, which keeps the selection within the band the
    // drop was made on.
    if (TextLabelBand && TextLabelBand == VarLabelBand) {
        for (TVekLabel* label : TextLabelList)
            selection.Add(label);
        for (TVekVerticalDivider* divider : TextDivList)
            selection.Add(divider);
    }
    PageDesigner->SetSelections(selection);
}
