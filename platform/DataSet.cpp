// The dataset: its rows, the current one, moving through them and editing them.
// Field types, definitions and the field list are in FieldList.cpp; reading and
// writing one field in Field.cpp.
#include "platform/DataSet.h"

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::RaiseError(const QString& message) const
{
    throw EDatabaseError(name_.isEmpty() ? message : name_ + QStringLiteral(": ") + message);
}

void TDataSet::SetActive(bool value)
{
    if (value == Active())
        return;
    if (!value) {
        if (state_ == dsInsert || state_ == dsEdit)
            Cancel();
        state_ = dsInactive;
        closedFields_ = fields_.Release();
        rows_.clear();
        // A large result gives its list back; a small one keeps it for the
        // next opening.
        if (rows_.capacity() > 4096)
            rows_.shrink_to_fit();
        rowCount_ = rowsRead_ = 0;
        current_ = -1;
        eof_ = bof_ = true;
        InternalClose();
        return;
    }
    uniDirectional_ = false;
    sourceDone_ = false;
    try {
        InternalOpen();
        CreateFields();
        state_ = dsBrowse;
        if (!uniDirectional_)
            FetchAll();
        StartRows();
    } catch (...) {
        state_ = dsInactive;
        fields_.Clear();
        rows_.clear();
        rowCount_ = rowsRead_ = 0;
        current_ = -1;
        InternalClose();
        throw;
    }
}

// The fields of the definitions; those of the last opening serve again when the
// definitions are the same.
void TDataSet::CreateFields()
{
    if (FieldsMatchDefs(closedFields_)) {
        fields_.Adopt(std::move(closedFields_));
        closedFields_.clear();
        return;
    }
    closedFields_.clear();
    fields_.Clear();
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        const TFieldDef* def = fieldDefs_[i];
        fields_.Add(std::make_unique<TField>(this, i, def->Name(), def->DataType(), def->Size()));
    }
}

bool TDataSet::FieldsMatchDefs(const std::vector<std::unique_ptr<TField>>& fields) const
{
    if (int(fields.size()) != fieldDefs_.Count())
        return false;
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        const TFieldDef* def = fieldDefs_[i];
        const TField& field = *fields[i];
        if (field.FieldName() != def->Name() || field.DataType() != def->DataType() || field.Size() != def->Size())
            return false;
    }
    return true;
}

// Puts the dataset on its first row: for a source of rows, the first row read.
void TDataSet::StartRows()
{
    current_ = -1;
    if (rowCount_ == 0 && !sourceDone_)
        FetchInto(0);
    current_ = rowCount_ > 0 ? 0 : -1;
    eof_ = rowCount_ == 0;
    bof_ = true;
}

std::unique_ptr<TFieldValue[]> TDataSet::NewRow() const
{
    return std::make_unique<TFieldValue[]>(size_t(FieldCount()));
}

// Reads one row of the source into row index row (appending it); false at the end.
// A row already there (a forward-only set's spare one) is emptied and reused.
bool TDataSet::FetchInto(qsizetype row)
{
    if (sourceDone_)
        return false;
    if (qsizetype(rows_.size()) <= row)
        rows_.resize(row + 1);
    if (!rows_[row])
        rows_[row] = NewRow();
    else
        std::fill_n(rows_[row].get(), FieldCount(), TFieldValue());
    if (!FetchRow(rows_[row].get())) {
        sourceDone_ = true;
        SourceExhausted();
        return false;
    }
    ++rowsRead_;
    rowCount_ = qMax(rowCount_, row + 1);
    return true;
}

void TDataSet::FetchAll()
{
    // Reads row after row; the list grows geometrically, so this stays linear.
    while (FetchInto(rowCount_)) {
    }
    rows_.resize(rowCount_);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        RaiseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ == dsInsert || state_ == dsEdit)
        Post();
}

bool TDataSet::Eof() const
{
    return !Active() || eof_;
}

bool TDataSet::Bof() const
{
    return !Active() || bof_;
}

bool TDataSet::IsEmpty() const
{
    return !Active() || rowCount_ == 0;
}

void TDataSet::First()
{
    CheckBrowseMode();
    if (uniDirectional_) {
        // A forward-only set can stand on its first row only before it moved.
        if (rowsRead_ > 1)
            RaiseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
        bof_ = true;
        eof_ = rowCount_ == 0;
        return;
    }
    current_ = rowCount_ > 0 ? 0 : -1;
    eof_ = rowCount_ == 0;
    bof_ = true;
}

void TDataSet::Next()
{
    CheckBrowseMode();
    if (eof_)
        return;
    bof_ = false;
    if (uniDirectional_) {
        // The one row held is replaced by the next one of the source; the old
        // one stays as the buffer of the next fetch.
        if (!FetchInto(1)) {
            eof_ = true;
            return;
        }
        std::swap(rows_[0], rows_[1]);
        rowCount_ = 1;
        return;
    }
    if (current_ + 1 >= rowCount_ && !FetchInto(rowCount_)) {
        eof_ = true;
        return;
    }
    ++current_;
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    if (uniDirectional_)
        RaiseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    eof_ = false;
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    --current_;
}

void TDataSet::Last()
{
    CheckBrowseMode();
    if (uniDirectional_) {
        while (!eof_)
            Next();
        eof_ = true;
        bof_ = rowsRead_ <= 1;
        return;
    }
    FetchAll();
    current_ = rowCount_ - 1;
    eof_ = true;
    bof_ = rowCount_ <= 1;
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    return static_cast<int>(uniDirectional_ ? rowsRead_ : rowCount_);
}

int TDataSet::RecNo() const
{
    if (!Active() || current_ < 0)
        return 0;
    return static_cast<int>(uniDirectional_ ? rowsRead_ : current_ + 1);
}

void TDataSet::GetFieldNames(QStringList& list) const
{
    list.clear();
    if (Active()) {
        for (int i = 0; i < fields_.Count(); ++i)
            list << fields_[i]->FieldName();
        return;
    }
    for (int i = 0; i < fieldDefs_.Count(); ++i)
        list << fieldDefs_[i]->Name();
}

void TDataSet::Append()
{
    CheckBrowseMode();
    if (uniDirectional_)
        RaiseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    FetchAll();
    rows_.push_back(NewRow());
    current_ = rowCount_++;
    state_ = dsInsert;
    eof_ = bof_ = false;
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (uniDirectional_)
        RaiseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    if (current_ < 0)
        RaiseError(QStringLiteral("Cannot edit an empty dataset"));
    const TFieldValue* row = rows_[current_].get();
    editBackup_.assign(row, row + FieldCount());
    state_ = dsEdit;
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        RaiseError(QStringLiteral("Dataset not in edit or insert mode"));
    state_ = dsBrowse;
    editBackup_.clear();
}

void TDataSet::Cancel()
{
    if (state_ == dsInsert) {
        rows_.erase(rows_.begin() + current_);
        --rowCount_;
        current_ = rowCount_ > 0 ? rowCount_ - 1 : -1;
        eof_ = rowCount_ == 0;
    } else if (state_ == dsEdit) {
        std::move(editBackup_.begin(), editBackup_.end(), rows_[current_].get());
        editBackup_.clear();
    }
    if (Active())
        state_ = dsBrowse;
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (uniDirectional_)
        RaiseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    if (current_ < 0)
        RaiseError(QStringLiteral("Cannot delete from an empty dataset"));
    state_ = dsBrowse;
    rows_.erase(rows_.begin() + current_);
    --rowCount_;
    if (current_ >= rowCount_)
        current_ = rowCount_ - 1;
    eof_ = rowCount_ == 0;
}

void TDataSet::EnableControls()
{
    if (disabledControls_ > 0)
        --disabledControls_;
}

const TFieldValue& TDataSet::CurrentValue(int field) const
{
    static const TFieldValue null;
    if (!Active() || current_ < 0)
        return null;
    return rows_[current_][field];
}

TFieldValue& TDataSet::EditableValue(int field)
{
    if (state_ != dsEdit && state_ != dsInsert)
        RaiseError(QStringLiteral("Dataset not in edit or insert mode"));
    return rows_[current_][field];
}
