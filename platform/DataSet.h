#pragma once
// The dataset layer: field types, field definitions, fields read by name or by
// position, and a dataset that walks rows. Each row is one array of values and
// the dataset keeps a list of pointers to them: growing that list while a large
// result is read moves pointers, not values, so the values are never held twice.
#include "platform/Exceptions.h"
#include "platform/TDateTime.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftFixedChar,
    ftMemo,
    ftWideMemo,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftBytes,
    ftVarBytes,
    ftBlob,
    ftGuid,
};

// How a value of a field type is held: text, whole number, real number,
// date-time (days since 30 December 1899) or true/false.
enum class TValueKind : quint8 { Text, Integer, Float, DateTime, Boolean };
TValueKind ValueKindOf(TFieldType type);
QString FieldTypeName(TFieldType type); // "ftString", "ftInteger", ...

// One value of one row. The kind follows the field's type; isNull wins over it.
// A number keeps its own digits in text where its value cannot hold them: an
// Integer-kind value beyond the 64-bit signed range (integer then 0), or a
// Float-kind decimal of more significant digits than real keeps. Otherwise
// text is empty for numbers.
struct TFieldValue {
    bool isNull = true;
    union {
        qint64 integer;
        double real;
        bool boolean;
    };
    QString text;
    TFieldValue() : integer(0) {}
};

class TFieldDefs;
class TDataSet;

// The definition of one column: name, type and size (characters of a text column).
class TFieldDef {
public:
    TFieldDef(TFieldDefs* owner, const QString& name, TFieldType type, int size);
    const QString& Name() const { return name_; }
    // Raises EDatabaseError when another definition of the same collection
    // already has this name (letter case aside).
    void SetName(const QString& name);
    TFieldType DataType() const { return type_; }
    void SetDataType(TFieldType type) { type_ = type; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }

private:
    TFieldDefs* owner_;
    QString name_;
    TFieldType type_;
    int size_;
};

class TFieldDefs {
public:
    TFieldDefs() = default;
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    // A new definition at the end; a name already present raises EDatabaseError.
    TFieldDef* Add(const QString& name, TFieldType type, int size = 0);
    // A new definition without a name yet; the caller names it through SetName.
    TFieldDef* AddFieldDef();
    void Clear();
    int Count() const { return static_cast<int>(defs_.size()); }
    TFieldDef* Items(int index) const; // raises EListError out of range
    TFieldDef* operator[](int index) const { return Items(index); }
    int IndexOf(const QString& name) const; // letter case aside; -1 when absent
    TFieldDef* Find(const QString& name) const; // raises EDatabaseError when absent

private:
    std::vector<std::unique_ptr<TFieldDef>> defs_;
};

// One column of the open dataset; its value is that of the dataset's current row.
// NULL reads as 0, the empty text, false or day 0. Text that does not convert to
// the number or date asked for raises EConvertError.
class TField {
public:
    TField(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size);

    const QString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    int Index() const { return index_; }
    TDataSet* DataSet() const { return dataSet_; }

    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QVariant Value() const; // invalid QVariant for NULL

    // Writers, allowed while the dataset appends or edits a row.
    void SetAsString(const QString& value);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value) { SetAsFloat(value); }
    void SetAsDateTime(TDateTime value);
    void SetAsBoolean(bool value);
    void SetValue(const QVariant& value); // invalid or null QVariant clears
    void Clear();                         // makes the value NULL

private:
    const TFieldValue& Read() const;
    TFieldValue& Write();

    TDataSet* dataSet_;
    int index_;
    QString name_;
    TFieldType type_;
    int size_;
};

class TFields {
public:
    TFields() = default;
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;

    int Count() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const; // raises EListError out of range
    TField* operator[](int index) const { return Fields(index); }
    TField* FindField(const QString& name) const; // letter case aside; nullptr when absent
    TField* FieldByName(const QString& name) const; // raises EDatabaseError naming the field

    void Clear() { fields_.clear(); }
    TField* Add(std::unique_ptr<TField> field);
    // Takes every field out (the list is left empty), or puts such a list back.
    std::vector<std::unique_ptr<TField>> Release() { return std::exchange(fields_, {}); }
    void Adopt(std::vector<std::unique_ptr<TField>> fields) { fields_ = std::move(fields); }

private:
    std::vector<std::unique_ptr<TField>> fields_;
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A dataset: a list of rows with a current row. Subclasses supply the rows: a
// buffered dataset keeps every row it has read (and those appended), a
// forward-only one keeps only the current row and fetches the next on Next.
class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }

    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    void First();
    void Next();
    void Prior();
    void Last();
    virtual int RecordCount() const; // rows held; for a forward-only set, rows read so far
    int RecNo() const;               // 1-based position; 0 when there is no row
    bool IsUniDirectional() const { return uniDirectional_; }

    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    TField* FieldByName(const QString& name) const { return fields_.FieldByName(name); }
    TField* FindField(const QString& name) const { return fields_.FindField(name); }
    void GetFieldNames(QStringList& list) const; // clears list, then one name per field

    // Row editing, for buffered datasets. Moving posts a pending row; closing drops it.
    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    void DisableControls() { ++disabledControls_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabledControls_ > 0; }

    // The values of the current row, read and written by the fields.
    const TFieldValue& CurrentValue(int field) const;
    TFieldValue& EditableValue(int field);

protected:
    // Opens the source and fills FieldDefs with its columns; raises on failure.
    // The rows then come through FetchRow: all of them right after opening, or,
    // once InternalOpen called SetUniDirectional(true), one per Next.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Reads the next row of the source into values (one per field, in order);
    // false at the end of the source.
    virtual bool FetchRow(TFieldValue* values) { Q_UNUSED(values); return false; }
    // The source has given its last row (FetchRow answered false).
    virtual void SourceExhausted() {}
    void SetUniDirectional(bool value) { uniDirectional_ = value; }
    [[noreturn]] void RaiseError(const QString& message) const;

private:
    void FetchAll();
    void CreateFields();
    bool FieldsMatchDefs(const std::vector<std::unique_ptr<TField>>& fields) const;
    void CheckActive() const;
    void CheckBrowseMode();
    void StartRows();
    bool FetchInto(qsizetype row);
    std::unique_ptr<TFieldValue[]> NewRow() const;
    int FieldCount() const { return fields_.Count(); }

    QString name_;
    TFieldDefs fieldDefs_;
    TFields fields_;
    TDataSetState state_ = dsInactive;
    bool uniDirectional_ = false;
    bool sourceDone_ = false;  // the source has no more rows
    bool eof_ = true;
    bool bof_ = true;
    qsizetype current_ = -1;   // index of the current row in rows_, -1 when none
    qsizetype rowCount_ = 0;   // rows held in rows_ (which may hold one more, unused)
    qsizetype rowsRead_ = 0;   // rows read from the source (forward-only count)
    std::vector<std::unique_ptr<TFieldValue[]>> rows_;
    std::vector<TFieldValue> editBackup_;
    std::vector<std::unique_ptr<TField>> closedFields_; // kept for a reopening with the same fields
    int disabledControls_ = 0;
};

// A data source bound to a dataset.
class TDataSource {
public:
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }

private:
    TDataSet* dataSet_ = nullptr;
};
