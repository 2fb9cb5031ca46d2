// Typed values of report variables, the running aggregates of the numeric
// kinds, and the display formats that turn a value into the text of a label.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "platform/classes/Persistent.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

// The ordinals are stored in forms through the variables' DataType. The
// enumerations here have a fixed underlying type, so that an ordinal outside
// them (from a form, say) is a value the code can answer, not undefined.
enum TVekDataTypes : int {
    dtypeUnknown,
    dtypeString,
    dtypeFloat,
    dtypeInteger,
    dtypeBoolean,
    dtypeDateTime,
    dtypeBlob,
    dtypeMemo,
    dtypeGraphic,
    dtypeCurrency
};

// Which aggregate a numeric value reports.
enum TVekTotalType : int { ttSum, ttCount, ttMax, ttMin, ttAverage, ttValue };

// The raw payload SetValue stores. A kind takes exactly its own payload type:
// text, a 32-bit integer, a double (floats and date-times), a currency amount,
// a truth value, or a stream whose whole content a blob kind copies.
using TVekPayload = std::variant<String, int32_t, double, Currency, bool, TStream*>;

class TVekRootFormat;

// The base of every kind. Conversions a kind does not support raise
// EAbstractError and change nothing.
class TVekData {
public:
    TVekData();
    virtual ~TVekData();
    TVekData(const TVekData&) = delete;
    TVekData& operator=(const TVekData&) = delete;

    TVekDataTypes DataType() const { return FDataType; }
    void SetDataType(TVekDataTypes value) { FDataType = value; }
    bool IsNull() const { return FIsNull; }
    void SetIsNull(bool value) { FIsNull = value; }

    String AsString() { return GetAsString(); }
    int32_t AsInteger() { return GetAsInteger(); }
    double AsFloat() { return GetAsFloat(); }
    Currency AsCurrency() { return GetAsCurrency(); }
    double AsDateTime() { return GetAsDateTime(); }
    bool AsBoolean() { return GetAsBoolean(); }
    // Owned by the value, positioned at 0; the next call may overwrite it.
    TStream& AsStream() { return GetAsStream(); }
    // Owned by the value and refilled at each call.
    TStrings& AsStrings() { return GetAsStrings(); }

    virtual void SetAsString(const String& value);
    virtual void SetAsInteger(int32_t value);
    virtual void SetAsFloat(double value);
    virtual void SetAsCurrency(Currency value);
    virtual void SetAsDateTime(double value);
    virtual void SetAsBoolean(bool value);
    virtual void SetAsStream(TStream& value);
    virtual void SetAsStrings(TStrings& value);

    // Stores a payload of the kind's own type; another type raises
    // EConvertError. The base ignores it.
    virtual void SetValue(const TVekPayload& value);
    // Takes over another value of the same kind, IsNull included.
    virtual void SetData(TVekData& data);
    // Clears the payload and IsNull.
    virtual void Reset();
    virtual String AsFormat(TVekRootFormat& format);

protected:
    virtual String GetAsString();
    virtual int32_t GetAsInteger();
    virtual double GetAsFloat();
    virtual Currency GetAsCurrency();
    virtual double GetAsDateTime();
    virtual bool GetAsBoolean();
    virtual TStream& GetAsStream();
    virtual TStrings& GetAsStrings();

    TStringList& LineBuffer() { return *FStrings; }

    TVekDataTypes FDataType = dtypeUnknown;

private:
    std::unique_ptr<TMemoryStream> FReturnStream;
    std::unique_ptr<TStringList> FStrings;
    bool FIsNull = false;
};

class TVekString : public TVekData {
public:
    TVekString();

    const String& ValueString() const { return FValueString; }
    void SetValueString(const String& value) { FValueString = value; }

    void SetAsString(const String& value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsFloat(double value) override;
    void SetAsDateTime(double value) override;
    void SetAsBoolean(bool value) override;
    void SetValue(const TVekPayload& value) override;
    void SetData(TVekData& data) override;
    void Reset() override;

protected:
    String GetAsString() override;
    int32_t GetAsInteger() override;
    double GetAsFloat() override;
    double GetAsDateTime() override;
    bool GetAsBoolean() override;

private:
    String FValueString;
};

class TVekInteger : public TVekData {
public:
    TVekInteger();

    int32_t ValueInteger() const { return FValueInteger; }
    void SetValueInteger(int32_t value) { FValueInteger = value; }

    void SetAsString(const String& value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsFloat(double value) override;
    void SetAsBoolean(bool value) override;
    void SetValue(const TVekPayload& value) override;
    void SetData(TVekData& data) override;
    void Reset() override;

protected:
    String GetAsString() override;
    int32_t GetAsInteger() override;
    double GetAsFloat() override;
    bool GetAsBoolean() override;

private:
    int32_t FValueInteger = 0;
};

// Days since the platform's date origin plus the fraction of the day.
class TVekDateTime : public TVekData {
public:
    TVekDateTime();

    double ValueDateTime() const { return FValueDateTime; }
    void SetValueDateTime(double value) { FValueDateTime = value; }

    void SetAsString(const String& value) override;
    void SetAsFloat(double value) override;
    void SetAsDateTime(double value) override;
    void SetValue(const TVekPayload& value) override;
    void SetData(TVekData& data) override;
    void Reset() override;

protected:
    String GetAsString() override;
    double GetAsFloat() override;
    double GetAsDateTime() override;

private:
    double FValueDateTime = 0;
};

class TVekBoolean : public TVekData {
public:
    TVekBoolean();

    bool ValueBoolean() const { return FValueBoolean; }
    void SetValueBoolean(bool value) { FValueBoolean = value; }

    void SetAsString(const String& value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsFloat(double value) override;
    void SetAsBoolean(bool value) override;
    void SetValue(const TVekPayload& value) override;
    void SetData(TVekData& data) override;
    void Reset() override;

protected:
    String GetAsString() override;
    int32_t GetAsInteger() override;
    double GetAsFloat() override;
    bool GetAsBoolean() override;

private:
    bool FValueBoolean = false;
};

// Binary content held as bytes; the base of memo text, pictures and values of
// a type the system cannot show.
class TVekBlob : public TVekData {
public:
    TVekBlob();

    TMemoryStream& ValueStream() { return FValueStream; }

    void SetAsString(const String& value) override;
    void SetAsStream(TStream& value) override;
    void SetValue(const TVekPayload& value) override;
    void SetData(TVekData& data) override;
    void Reset() override;

protected:
    String GetAsString() override;
    TStream& GetAsStream() override;

private:
    TMemoryStream FValueStream;
};

class TVekMemo : public TVekBlob {
public:
    TVekMemo();

    void SetAsStrings(TStrings& value) override;

protected:
    String GetAsString() override;
    TStrings& GetAsStrings() override;
};

class TVekGraphic : public TVekBlob {
public:
    TVekGraphic();
};

class TVekUnknown : public TVekBlob {
public:
    TVekUnknown();

protected:
    String GetAsString() override;
};

// Running aggregate of doubles: every value stored is added to it.
class TVekCalc {
public:
    TVekCalc();
    virtual ~TVekCalc() = default;

    virtual void Update();
    void Reset();
    void NewVal(double value);

    double Value() const { return FValue; }
    double Sum() const { return FSum; }
    void SetSum(double value) { FSum = value; }
    double Min() const { return FMin; }
    void SetMin(double value) { FMin = value; }
    double Max() const { return FMax; }
    void SetMax(double value) { FMax = value; }
    int32_t Count() const { return FCount; }
    void SetCount(int32_t value) { FCount = value; }
    double Average() const;

private:
    double FValue = 0;
    double FSum = 0;
    double FMin = 0;
    double FMax = 0;
    int32_t FCount = 0;
};

// Running aggregate of currency amounts. A sum that would leave the currency
// range raises EConvertError and leaves the aggregate as it was.
class TVekCurrCalc {
public:
    TVekCurrCalc();
    virtual ~TVekCurrCalc() = default;

    virtual void Update();
    void Reset();
    void NewVal(Currency value);

    Currency Value() const { return FValue; }
    Currency Sum() const { return FSum; }
    void SetSum(Currency value) { FSum = value; }
    Currency Min() const { return FMin; }
    void SetMin(Currency value) { FMin = value; }
    Currency Max() const { return FMax; }
    void SetMax(Currency value) { FMax = value; }
    int32_t Count() const { return FCount; }
    void SetCount(int32_t value) { FCount = value; }
    // The mean rounded to a whole ten-thousandth, ties to even.
    Currency Average() const;

private:
    Currency FValue;
    Currency FSum;
    Currency FMin;
    Currency FMax;
    int32_t FCount = 0;
};

class TVekFloat : public TVekData {
public:
    TVekFloat();

    TVekCalc& Calc() { return FCalc; }
    TVekTotalType TotalType() const { return FTotalType; }
    void SetTotalType(TVekTotalType value) { FTotalType = value; }
    double ValueFloat() { return GetValueFloat(); }

    virtual double GetValueFloat();
    virtual void SetValueFloat(double value);

    void SetAsString(const String& value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsFloat(double value) override;
    void SetAsBoolean(bool value) override;
    void SetValue(const TVekPayload& value) override;
    void SetData(TVekData& data) override;
    void Reset() override;

protected:
    String GetAsString() override;
    int32_t GetAsInteger() override;
    double GetAsFloat() override;
    bool GetAsBoolean() override;

private:
    TVekCalc FCalc;
    TVekTotalType FTotalType = ttValue;
};

class TVekCurrency : public TVekData {
public:
    TVekCurrency();

    TVekCurrCalc& Calc() { return FCalc; }
    TVekTotalType TotalType() const { return FTotalType; }
    void SetTotalType(TVekTotalType value) { FTotalType = value; }
    double ValueFloat() { return GetValueFloat(); }
    Currency ValueCurrency() { return GetValueCurrency(); }

    virtual double GetValueFloat();
    virtual void SetValueFloat(double value);
    virtual Currency GetValueCurrency();
    virtual void SetValueCurrency(Currency value);

    void SetAsString(const String& value) override;
    void SetAsInteger(int32_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;
    void SetAsBoolean(bool value) override;
    void SetValue(const TVekPayload& value) override;
    void SetData(TVekData& data) override;
    void Reset() override;

protected:
    String GetAsString() override;
    int32_t GetAsInteger() override;
    double GetAsFloat() override;
    Currency GetAsCurrency() override;
    bool GetAsBoolean() override;

private:
    TVekCurrCalc FCalc;
    TVekTotalType FTotalType = ttValue;
};

// --- Display formats ---------------------------------------------------------

enum TVekTextCase : int { tcNone, tcUpper, tcLower };

// What a format needs of the label that owns it: a way to have it repainted
// when a setting changes.
class IVekFormatOwner {
public:
    virtual void FormatChanged() = 0;

protected:
    ~IVekFormatOwner() = default;
};

// Turns a typed value into label text by the value's data type: an edit mask
// for text, number and currency pictures, a pair of texts for truth values, a
// date-time format, and "HH:MM" for a count of days.
class TVekRootFormat : public TPersistent {
public:
    KIV_CLASS_INFO

    TVekRootFormat();
    ~TVekRootFormat() override;

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& value);
    TVekTextCase TextCase() const { return FTextCase; }
    void SetTextCase(TVekTextCase value);
    TFloatFormat FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(TFloatFormat value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Digits() const { return FDigits; }
    void SetDigits(int value);
    bool SuppressNulls() const { return FSuppressNulls; }
    void SetSuppressNulls(bool value);
    bool UseCurrencyDecimals() const { return FUseCurrencyDecimals; }
    void SetUseCurrencyDecimals(bool value);

    // Not owned; told of every change of a setting.
    IVekFormatOwner* VekLabel() const { return FVekLabel; }
    void SetVekLabel(IVekFormatOwner* value) { FVekLabel = value; }

    String FormatAsString(TVekData& Data);
    // The format's own stream: FF FE and the UTF-16 code units of the text,
    // positioned at 0; the next call overwrites it.
    TStream& FormatAsStream(TVekData& Data);

private:
    void Changed();
    // Decimals of numbers written without a display format.
    int DecimalDigits() const;

    String FDisplayFormat;
    TVekTextCase FTextCase = tcNone;
    TFloatFormat FFloatFormat = ffGeneral;
    int FWidth = 15;
    int FDigits = 0;
    IVekFormatOwner* FVekLabel = nullptr;
    std::unique_ptr<TMemoryStream> FReturnStream;
    bool FSuppressNulls = false;
    bool FUseCurrencyDecimals = false;
};

// The format of variable labels.
class TVekFormat : public TVekRootFormat {
public:
    KIV_CLASS_INFO

    TVekFormat();
};

// The format of total labels: numbers with thousands separators and two
// decimals unless set otherwise.
class TVekFloatFormat : public TVekRootFormat {
public:
    KIV_CLASS_INFO

    TVekFloatFormat();
};
