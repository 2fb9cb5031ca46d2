// The framework's field classes: text, the integer family, large integers,
// floating point with currency, single and extended, BCD, boolean, date and
// time, and the blob family with memo, wide memo and graphic fields.
#pragma once

#include "platform/db/Field.h"

class TStringField : public TField {
public:
    KIV_CLASS_INFO
    explicit TStringField(TComponent* owner);

protected:
    String GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    bool GetAsBoolean() const override;
    TDateTime GetAsDateTime() const override;
    // With an edit mask the display text is laid out in it.
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return Size(); }
};

class TWideStringField : public TStringField {
public:
    KIV_CLASS_INFO
    explicit TWideStringField(TComponent* owner);
};

// Numbers: right-aligned, shown through DisplayFormat when one is set.
class TNumericField : public TField {
public:
    KIV_CLASS_INFO
    explicit TNumericField(TComponent* owner);

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& format) { FDisplayFormat = format; }
    const String& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& format) { FEditFormat = format; }

private:
    String FDisplayFormat;
    String FEditFormat;
};

// Integers as stored (64 bits wide); AsInteger refuses a value that does not
// fit 32 bits instead of handing on a wrapped number.
class TIntegerField : public TNumericField {
public:
    KIV_CLASS_INFO
    explicit TIntegerField(TComponent* owner);

protected:
    String GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Currency GetAsCurrency() const override;
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return 11; }
};

class TSmallintField : public TIntegerField {
public:
    KIV_CLASS_INFO
    explicit TSmallintField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
public:
    KIV_CLASS_INFO
    explicit TWordField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 6; }
};

class TAutoIncField : public TIntegerField {
public:
    KIV_CLASS_INFO
    explicit TAutoIncField(TComponent* owner);
};

class TShortintField : public TIntegerField {
public:
    KIV_CLASS_INFO
    explicit TShortintField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 4; }
};

class TByteField : public TIntegerField {
public:
    KIV_CLASS_INFO
    explicit TByteField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 3; }
};

class TLongWordField : public TIntegerField {
public:
    KIV_CLASS_INFO
    explicit TLongWordField(TComponent* owner);
};

// Stands beside the integer field, as in the framework's class tree.
class TLargeintField : public TNumericField {
public:
    KIV_CLASS_INFO
    explicit TLargeintField(TComponent* owner);

protected:
    String GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Currency GetAsCurrency() const override;
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return 15; }
};

// Doubles. Precision is the significant digits shown (15 unless set);
// with Currency the display text is a currency amount.
class TFloatField : public TNumericField {
public:
    KIV_CLASS_INFO
    explicit TFloatField(TComponent* owner);

    bool Currency() const { return FCurrency; }
    void SetCurrency(bool value) { FCurrency = value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value);

protected:
    String GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    ::Currency GetAsCurrency() const override;
    String GetText(bool displayText) const override;

private:
    bool FCurrency = false;
    int FPrecision = 15;
};

class TCurrencyField : public TFloatField {
public:
    KIV_CLASS_INFO
    explicit TCurrencyField(TComponent* owner);
};

// Single and extended precision stand beside the float field, as in the
// framework's class tree; their values are kept as doubles.
class TSingleField : public TNumericField {
public:
    KIV_CLASS_INFO
    explicit TSingleField(TComponent* owner);

    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }

protected:
    String GetAsString() const override;
    double GetAsFloat() const override;
    ::Currency GetAsCurrency() const override;
    String GetText(bool displayText) const override;

private:
    int FPrecision = 7;
};

class TExtendedField : public TSingleField {
public:
    KIV_CLASS_INFO
    explicit TExtendedField(TComponent* owner);
};

// Fixed-point decimals: Precision digits in all, Size of them after the point.
// The BCD field holds exact currency amounts, the FMT-BCD field doubles.
class TBCDField : public TNumericField {
public:
    KIV_CLASS_INFO
    explicit TBCDField(TComponent* owner);

    bool Currency() const { return FCurrency; }
    void SetCurrency(bool value) { FCurrency = value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }

protected:
    String GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    ::Currency GetAsCurrency() const override;
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return FPrecision > 0 ? FPrecision + 2 : 10; }

private:
    bool FCurrency = false;
    int FPrecision = 0;
};

class TFMTBCDField : public TBCDField {
public:
    KIV_CLASS_INFO
    explicit TFMTBCDField(TComponent* owner);
};

class TBooleanField : public TField {
public:
    KIV_CLASS_INFO
    explicit TBooleanField(TComponent* owner);

    // "True;False" unless set: the texts for true and for false.
    const String& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const String& values) { FDisplayValues = values; }

protected:
    String GetAsString() const override;
    bool GetAsBoolean() const override;
    int GetAsInteger() const override;
    int DefaultWidth() const override { return 5; }

private:
    String FDisplayValues = u"True;False";
};

class TDateTimeField : public TField {
public:
    KIV_CLASS_INFO
    explicit TDateTimeField(TComponent* owner);

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& format) { FDisplayFormat = format; }

protected:
    String GetAsString() const override;
    double GetAsFloat() const override;
    TDateTime GetAsDateTime() const override;
    String GetText(bool displayText) const override;
    int DefaultWidth() const override { return 18; }

private:
    String FDisplayFormat;
};

class TDateField : public TDateTimeField {
public:
    KIV_CLASS_INFO
    explicit TDateField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
public:
    KIV_CLASS_INFO
    explicit TTimeField(TComponent* owner);

protected:
    int DefaultWidth() const override { return 10; }
};

// Binary content. The display text names the kind in capitals, or in lower
// case when the field is null, as the framework's grids show blobs.
class TBlobField : public TField {
public:
    KIV_CLASS_INFO
    explicit TBlobField(TComponent* owner);

    bool IsBlob() const override { return true; }
    // The field's bytes as a blob stream holds them.
    virtual TBytes BlobBytes() const;
    int64_t BlobSize() const { return static_cast<int64_t>(BlobBytes().size()); }
    void SaveToStream(TStream& stream) const;

protected:
    String GetAsString() const override;
    String GetText(bool displayText) const override;
    virtual String BlobKindName() const { return u"BLOB"; }
};

// Text kept in a blob: the blob bytes are the text in the ANSI code page.
class TMemoField : public TBlobField {
public:
    KIV_CLASS_INFO
    explicit TMemoField(TComponent* owner);

    TBytes BlobBytes() const override;

protected:
    String GetAsString() const override;
    String BlobKindName() const override { return u"MEMO"; }
};

// Text kept in a blob as UTF-16 (little-endian) bytes.
class TWideMemoField : public TBlobField {
public:
    KIV_CLASS_INFO
    explicit TWideMemoField(TComponent* owner);

    TBytes BlobBytes() const override;

protected:
    String GetAsString() const override;
    String BlobKindName() const override { return u"WIDEMEMO"; }
};

// A picture. Its blob bytes begin with the framework's 8-byte graphic
// header (count 1, type 0x0100, the picture's length) before the picture.
class TGraphicField : public TBlobField {
public:
    KIV_CLASS_INFO
    explicit TGraphicField(TComponent* owner);

    TBytes BlobBytes() const override;

protected:
    String BlobKindName() const override { return u"GRAPHIC"; }
};

// The class a field definition of the type makes; null for types no class
// here stands for.
TClass DefaultFieldClass(TFieldType type);
