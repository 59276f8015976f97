#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;
class Field;
class StoredValue;

enum class FieldKind {
    Data, // a stored column
    Lookup, // a column of another table found through a key of this row
    Calculated, // filled by the dataset's calculated-fields hook
};

enum class FieldType { AutoNumber, Integer, Text, Date, Boolean, Float };

// The record a field reads and writes: its dataset's active record, the current row or the
// pending row while one is edited or inserted (Dataset implements it).
class FieldRecord
{
public:
    // The name of the dataset, for the field's name and messages.
    virtual QString name() const = 0;
    // The value a field reads in the active record.
    virtual QVariant activeValue(const Field *field) const = 0;
    // Stored values of the active record read without a QVariant; false when the active record
    // is a pending row (the caller then reads activeValue()). A null reads as 0 / nullptr.
    virtual bool activeStoredInteger(const Field *field, qint64 *value) const = 0;
    virtual bool activeStoredText(const Field *field, const QString **text) const = 0;
    // Writes a value of the field's type; throws DataError when the field or the state does not
    // allow it.
    virtual void setActiveValue(Field *field, const QVariant &value) = 0;

protected:
    ~FieldRecord() = default;
};

// One field object of a dataset. It reads and writes the dataset's active record: the current
// row, or the pending row while one is edited or inserted. Values travel as QVariant: qint64 for
// AutoNumber and Integer, QString, QDate, bool, double; an invalid QVariant is null.
//
// An integer field holds the integers of its range: any 64-bit integer for an AutoNumber (SQLite
// assigns keys of 64 bits) and for a column that refers to a key, a 32-bit signed integer for the
// other Integer columns, as the columns are declared (data/schema/Schema.h).
//
// Conversions follow the default QLocale (the system locale unless a test sets another one):
// dates show in the long date format without the weekday and are edited in the order of the short
// date format; floats show as general numbers with up to 15 significant digits.
class Field
{
public:
    // Made by the dataset as the field is declared, over its record: index among all its
    // fields, slot among its fields of the same kind.
    Field(Dataset *dataset, FieldRecord &record, int index, int slot, QString fieldName,
          FieldKind kind, FieldType type, int size = 0);

    Dataset *dataset() const { return m_dataset; }
    const QString &fieldName() const { return m_fieldName; }
    // The object name, dataset name followed by the field name: "PrepodsFIO".
    QString name() const;
    FieldKind kind() const { return m_kind; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; } // maximum characters of a text field, else 0
    int index() const { return m_index; } // position among the dataset's fields
    // Position among the dataset's fields of the same kind: a data field's column in the stored
    // rows, a lookup's or a calculated field's place among those.
    int slot() const { return m_slot; }

    // Attributes that grids, editors and reports use.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    int displayWidth() const;
    void setDisplayWidth(int characters) { m_displayWidth = characters; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &format) { m_editFormat = format; }
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }
    // "Да;Нет": texts of true and false for a Boolean field.
    QString displayValues() const { return m_displayValues; }
    void setDisplayValues(const QString &values);
    // A Boolean value as asString gives it: its display value, else "True" or "False".
    const QString &booleanText(bool value) const;
    bool isReadOnly() const
    {
        return m_readOnly || m_type == FieldType::AutoNumber || m_kind != FieldKind::Data;
    }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isNumeric() const;
    // The integers an AutoNumber or Integer field holds, both ends included.
    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }
    void setRange(qint64 minimum, qint64 maximum);

    // Lookup definition: this row's keyFields, searched for in lookupKeyFields of the table that
    // lookupDataset reads, gives lookupResultField. Null while lookupDataset is closed.
    void setLookup(Dataset *lookupDataset, const QString &keyFields, const QString &lookupKeyFields,
                   const QString &lookupResultField);
    Dataset *lookupDataset() const { return m_lookupDataset; }
    QString keyFields() const { return m_keyFields; }
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }

    // The value of the active record.
    QVariant value() const;
    bool isNull() const { return !value().isValid(); }
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    bool asBoolean() const;
    QDate asDate() const;
    QString displayText() const { return displayTextOf(value()); }
    QString editText() const { return editTextOf(value()); }

    // Writes into the active record. A data field must be in a row being edited or inserted; a
    // calculated field is never written here (the calculated-fields hook sets it through its
    // CalculatedValues). Throws DataError otherwise or when the value cannot be converted to the
    // field's type.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    void setAsString(const QString &text);
    void setAsInteger(qint64 value) { setValue(value); }
    void setAsFloat(double value);
    void setAsBoolean(bool value) { setValue(value); }
    // Text typed into an editor: parsed by type and, for dates, by the edit mask's date order.
    // An empty text (or a mask holding only its separators) clears the field.
    void setText(const QString &text);

    // The same conversions for any value of this field, so grids and reports can show rows other
    // than the active one.
    QString asStringOf(const QVariant &value) const;
    QString displayTextOf(const QVariant &value) const;
    QString editTextOf(const QVariant &value) const;
    // Converts a value to the field's type (qint64, QString, QDate, bool, double); throws
    // DataError.
    QVariant coerce(const QVariant &value) const;

    // A value as the database stored it, read as this field's value: exactly, or not at all. An
    // integer field reads an integer of its range (or a whole float within it); a Boolean 0 or
    // 1; a text valid UTF-8 text; a date 'YYYY-MM-DD' text, with nothing or a midnight time
    // after it; a float a float or an integer that a double holds exactly. Anything else reads
    // as null with *readable set to false; a stored null reads as null and is readable.
    QVariant fromStored(const StoredValue &stored, bool *readable) const;
    // The same for a value of a lookup table (data/datasets/LookupTable.h), which holds stored
    // values as qint64, double or QString: null when this field cannot read it exactly.
    QVariant fromLookupTable(const QVariant &value) const;
    // Why a stored value that fromStored refuses cannot be read, in the user's words: "«двадцать»
    // — не целое число".
    QString unreadableReason(const StoredValue &stored) const;

    // A date as the program stores it, exactly 'YYYY-MM-DD': its Julian day, or false.
    static bool parseStoredDate(const char *text, qsizetype bytes, qint64 *julianDay);

    // Date helpers that follow the default locale.
    static QString longDateFormat(const QLocale &locale = QLocale());
    static QString shortDateEditFormat(const QLocale &locale = QLocale()); // "dd.MM.yyyy"
    static QString formatFloat(double value, const QLocale &locale = QLocale());

private:
    Dataset *m_dataset;
    FieldRecord &m_record;
    QString m_fieldName;
    FieldKind m_kind;
    FieldType m_type;
    int m_size;
    int m_index;
    int m_slot;
    qint64 m_minimum = 0;
    qint64 m_maximum = 0;
    QString m_displayLabel;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_editMask;
    QString m_displayValues;
    QStringList m_booleanTexts; // the display values split once: true, false
    Dataset *m_lookupDataset = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};
