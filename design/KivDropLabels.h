// The label-dropping tool: a window listing the report variables of a page,
// from which the developer drags a chosen set onto a band in the form
// designer. For each variable it makes the label that shows it (by the
// variable's kind and its field's type, formatted and sized from the field)
// and, when asked, a text label that names it, lays them out in a row or a
// column, asks what to do with a row that passes the printable width, and
// can take the last drop back.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/ide/DesignIntf.h"
#include "platform/rtl/StringList.h"
#include "report/VekData.h"
#include "report/VekTypes.h"

class TDataSet;
class TField;
class TFieldDef;
class TKivDropLabels;
class TVekVerticalDivider;

// Opens the tool for a page: makes the window the first time (DropForm
// null; owned by the application object), points it at Page, refills its
// two boxes and shows it. The caller keeps the window it answers and hands
// it back next time.
TKivDropLabels* KivShowDropLabels(TKivDropLabels* DropForm, TVekPage* Page);

// The field of one name of a data set, found, or made for as long as one
// label is being made when the data set has none of that name yet.
class TMyField {
public:
    // No data set, no definition of that name, or a failing lookup leave
    // the object without a field; a field is made only on a closed data set.
    TMyField(const String& FieldName, TDataSet* DataSet);
    ~TMyField();
    TMyField(const TMyField&) = delete;
    TMyField& operator=(const TMyField&) = delete;

    TField* Field = nullptr;
    // Field was made here and goes with this object.
    bool DeleteField = false;
    String FieldName;
    TFieldDef* FieldDef = nullptr;
    TDataSet* DataSet = nullptr;

    // The data set's first field whose name is FieldName exactly, or null.
    TField* GetField() const;
    // The definition's type mapped as variables map it; unknown without one.
    TVekDataTypes GetDataType() const;
    // Display format, alignment, wrapping of a variable label from the
    // field, else from the definition; other label classes stay as they are.
    void FormatFieldLabel(TVekLabel* Label) const;
};

class TKivDropLabels : public TForm {
public:
    KIV_CLASS_INFO
    explicit TKivDropLabels(TComponent* AOwner);
    ~TKivDropLabels() override;

    // --- Where the tool works ------------------------------------------------------------
    TVekPage* Page() const { return FPage; }
    void SetPage(TVekPage* Value);
    // Taken from the page's band manager at each drop.
    IDesigner* PageDesigner = nullptr;
    // The drag source a band accepts: the variable list.
    TListBox* SList = nullptr;

    // --- The last drop ------------------------------------------------------------------------
    // Entries leave these lists when their component is freed, by anyone.
    std::vector<TVekLabel*> TextLabelList;
    std::vector<TVekLabel*> VarLabelList;
    std::vector<TVekVerticalDivider*> TextDivList;
    std::vector<TVekVerticalDivider*> VarDivList;
    TVekBand* TextLabelBand = nullptr;
    TVekBand* VarLabelBand = nullptr;
    bool DropHorz = false;
    bool TextAbove = false;
    bool Dividers = false;
    int xDrop = 0;
    int yDrop = 0;
    // The indexes of the selected entries of the variable list, as decimal
    // text, in the order they were first selected.
    TStringList* SelectedList() const { return FSelectedList.get(); }

    // --- Operations ------------------------------------------------------------------------------
    void FillComboBoxes();
    // Makes, lays out and selects labels for the selected variables at X, Y
    // of Band; nothing when no variable is selected.
    void DropLabels(TVekBand* Band, int X, int Y);
    TVekBand* GetTextBand() const;
    // True when the labels were wrapped into further rows.
    bool ArrangeLabels();
    bool CheckWidth();
    void ShrinkLabels();
    void DeleteRest(std::vector<TVekLabel*>& List, int From);
    void AdjustBandHeight();
    // Frees what the last drop made and is still there.
    void UndoLastDrop();

    void CreateLabels();
    TVekLabel* CreateVarLabel(TVekVar* Variable, TVekBand* Band);
    TVekLabel* CreateLabel(TVekVar* Variable, TVekDataTypes DataType);
    void FormatTextLabel(TVekLabel* Label, TVekVar* Variable);
    void FormatVarLabel(TVekLabel* Label, TVekVar* Variable, TVekDataTypes DataType);
    void FormatLabelHW(TVekLabel* Label, TVekVar* Variable, const TMyField* Field);
    // Only after a row with dividers that was not wrapped.
    void CreateDividers();
    void SelectComponents();

    // The arrangements; with Wrap a label that passes the printable width
    // starts a new row unless it is the first of its row.
    void ArrangeHorzNoText(bool Wrap);
    void ArrangeHorzTextBand(bool Wrap);
    void ArrangeHorzTextAbove(bool Wrap);
    void ArrangeHorzTextLeft(bool Wrap);
    void ArrangeVertNoText();
    void ArrangeVertTextBand();
    void ArrangeVertTextAbove();
    void ArrangeVertTextLeft();

    // --- Handlers ----------------------------------------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void VariableSelectionChange(TObject* Sender);
    void KivVariableListClick(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);

    // --- Controls ----------------------------------------------------------------------------------
    TPanel* ToolPanel;
    TPanel* Panel2;
    TSpeedButton* sbHoriz;
    TSpeedButton* sbHorizdiv;
    TSpeedButton* sbVert;
    TComboBox* VariableSelection;
    TPanel* Panel1;
    TSpeedButton* sbTop;
    TSpeedButton* sbLeft;
    TComboBox* TextBand;
    TPanel* UndoPanel;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TListBox* KivVariableList;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // A new label or divider of the developer's form on Band, named after its class.
    template <typename T>
    T* NewComponent(TVekBand* Band);
    // Watches a component the tool refers to, so the reference goes when it does.
    void Watch(TComponent* Component);
    // The variable list's entries for the chosen category.
    void FillVariableList();
    void AddVariable(const String& Text, TVekVar* Variable);
    // Lays the labels out by the chosen arrangement.
    void Arrange(bool Wrap);
    // The page's printable width in pixels.
    int PrintableWidth() const;
    // The form designer: the band manager's, else the one of the page's form.
    IDesigner* DropDesigner() const;
    // Tells the form designer that the form changed.
    void DesignerModified();

    // A band's height before and after the last drop, so that undo can give
    // back what the drop added.
    struct TBandHeight {
        TVekBand* Band;
        int Before;
        int After;
    };

    TVekPage* FPage = nullptr;
    std::unique_ptr<TStringList> FSelectedList;
    std::vector<TBandHeight> FBandHeights;
};
