// Field types, field definitions and the list of a dataset's fields.
#include "platform/DataSet.h"

// Any type not listed, such as strings, memos, bytes, blobs and ftGuid, falls to Text, so every
// TField reader and writer treats it as text.
TValueKind ValueKindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        return TValueKind::Integer;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TValueKind::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TValueKind::DateTime;
    case ftBoolean:
        return TValueKind::Boolean;
    default:
        return TValueKind::Text;
    }
}

QString FieldTypeName(TFieldType type)
{
    // The names are indexed by the enum value itself, so they must follow the enum's order; the
    // assertion only ties their count to ftGuid.
    static const char* const names[] = {
        "ftUnknown", "ftString", "ftWideString", "ftFixedChar", "ftMemo", "ftWideMemo",
        "ftSmallint", "ftInteger", "ftWord", "ftLargeint", "ftAutoInc", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftFMTBcd", "ftDate", "ftTime", "ftDateTime", "ftTimeStamp",
        "ftBytes", "ftVarBytes", "ftBlob", "ftGuid"};
    static_assert(std::size(names) == ftGuid + 1);
    return QLatin1String(names[type]);
}

// ---------------------------------------------------------------- field definitions

TFieldDef::TFieldDef(TFieldDefs* owner, const QString& name, TFieldType type, int size)
    : owner_(owner), name_(name), type_(type), size_(size)
{
}

void TFieldDef::SetName(const QString& name)
{
    const int existing = owner_->IndexOf(name);
    // Names match without regard to case, and a name found on this very definition is allowed, so
    // a rename to the same name in another case passes.
    if (existing >= 0 && owner_->Items(existing) != this)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    name_ = name;
}

TFieldDef* TFieldDefs::Add(const QString& name, TFieldType type, int size)
{
    TFieldDef* def = AddFieldDef();
    // When the name is a duplicate, the blank definition just pushed is removed so the list is as
    // before, and the error goes on to the caller.
    try {
        def->SetName(name);
    } catch (...) {
        defs_.pop_back();
        throw;
    }
    // Type and size are set only once the name is accepted.
    def->SetDataType(type);
    def->SetSize(size);
    return def;
}

TFieldDef* TFieldDefs::AddFieldDef()
{
    defs_.push_back(std::make_unique<TFieldDef>(this, QString(), ftUnknown, 0));
    return defs_.back().get();
}

void TFieldDefs::Clear()
{
    defs_.clear();
}

TFieldDef* TFieldDefs::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return defs_[index].get();
}

int TFieldDefs::IndexOf(const QString& name) const
{
    // The first name that matches without regard to case wins; -1 when none does, where Find
    // raises instead.
    for (int i = 0; i < Count(); ++i)
        if (defs_[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return defs_[index].get();
}

// ---------------------------------------------------------------- fields

TField* TFields::Fields(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fields_[index].get();
}

TField* TFields::FindField(const QString& name) const
{
    // Null for an unknown name; FieldByName raises instead.
    for (const auto& field : fields_)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (!field)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return field;
}

TField* TFields::Add(std::unique_ptr<TField> field)
{
    // The list takes ownership and the returned pointer stays owned by it.
    fields_.push_back(std::move(field));
    return fields_.back().get();
}
