// The vocabulary the data-access layer shares: field types in the framework's
// ordinal order, data-set states, data events and the error class.
#pragma once

#include "platform/classes/TypeInfo.h"
#include "platform/controls/Controls.h"  // TAlignment
#include "platform/rtl/Exceptions.h"

KIV_DECLARE_EXCEPTION(EDatabaseError, Exception);

// The order is the framework's: code elsewhere compares ordinals ("every type
// after ftSingle") and forms store them.
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
    ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection,
    ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};

const TEnumInfo& FieldTypeInfo();
// "ftString" and so on; empty outside the enumeration.
String FieldTypeName(TFieldType type);

// The names of the controls layer's TAlignment, for the fields' published Alignment.
const TEnumInfo& AlignmentInfo();

enum TDataSetState { dsInactive, dsBrowse };

// What a data set tells its data sources, and they their links.
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode, deFocusControl, deParentScroll,
    deConnectChange, deReconcileError, deDisabledStateChange
};

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Raises EDatabaseError; with a named component the message is prefixed
// "<Name>: " as the framework does.
[[noreturn]] void DatabaseError(const String& message, const class TComponent* component = nullptr);
