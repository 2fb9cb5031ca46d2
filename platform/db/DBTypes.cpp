/*
 * Holds the name tables of two enumerations and the common way to raise data-layer errors. The
 * tables are function-local statics, built on the first call and shared by later ones.
 */
#include "platform/db/DBTypes.h"

#include "platform/classes/Component.h"

const TEnumInfo& FieldTypeInfo()
{
    // Names are tied to TFieldType by position alone, so a type added to the enumeration needs its
    // name at the same place here; otherwise the names after it shift.
    static const TEnumInfo info{
        u"TFieldType",
        {u"ftUnknown", u"ftString", u"ftSmallint", u"ftInteger", u"ftWord", u"ftBoolean", u"ftFloat",
         u"ftCurrency", u"ftBCD", u"ftDate", u"ftTime", u"ftDateTime", u"ftBytes", u"ftVarBytes",
         u"ftAutoInc", u"ftBlob", u"ftMemo", u"ftGraphic", u"ftFmtMemo", u"ftParadoxOle", u"ftDBaseOle",
         u"ftTypedBinary", u"ftCursor", u"ftFixedChar", u"ftWideString", u"ftLargeint", u"ftADT",
         u"ftArray", u"ftReference", u"ftDataSet", u"ftOraBlob", u"ftOraClob", u"ftVariant",
         u"ftInterface", u"ftIDispatch", u"ftGuid", u"ftTimeStamp", u"ftFMTBcd", u"ftFixedWideChar",
         u"ftWideMemo", u"ftOraTimeStamp", u"ftOraInterval", u"ftLongWord", u"ftShortint", u"ftByte",
         u"ftExtended", u"ftConnection", u"ftParams", u"ftStream", u"ftTimeStampOffset", u"ftObject",
         u"ftSingle"}};
    return info;
}

String FieldTypeName(TFieldType type)
{
    return GetEnumName(FieldTypeInfo(), type);
}

const TEnumInfo& AlignmentInfo()
{
    static const TEnumInfo info{u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"}};
    return info;
}

void DatabaseError(const String& message, const TComponent* component)
{
    // A component named Query1 gives "Query1: <message>"; without a component or a name the
    // message stands alone.
    if (component && !component->Name().empty())
        throw EDatabaseError(component->Name() + u": " + message);
    throw EDatabaseError(message);
}
