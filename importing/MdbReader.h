#pragma once

#include "importing/AccessReader.h"

#include <QByteArray>
#include <QDateTime>

// The AccessReader of real files, through mdbtools' library (libmdb, Debian mdbtools-dev). The
// file is opened read-only and never written.
//
// Texts come decoded: Jet 4 and ACE store them as UTF-16 (mdbtools undoes their compression);
// Jet 3 keeps them in the code page of the system that wrote them, read here as Windows-1251
// unless MDB_JET3_CHARSET names another. Dates and times are read from the stored number of days
// since 30.12.1899 (dateTimeOf): mdbtools' own date texts are wrong before 1900 and far ahead.
class MdbReader : public AccessReader
{
public:
    enum class Format { NotAccess, Jet3, Jet4, Ace };

    // Opens the file; throws DataError when it cannot be read, is not an Access file (naming
    // what it is when it is an SQLite database) or is damaged.
    explicit MdbReader(const QString &fileName);
    ~MdbReader() override;
    MdbReader(const MdbReader &) = delete;
    MdbReader &operator=(const MdbReader &) = delete;

    // What the first bytes of a file say it is.
    static Format formatOf(const QByteArray &head);
    static QString formatName(Format format); // "Jet 4 (Access 2000–2003)"
    // An Access date/time: days since 1899-12-30 with the time of day as the fraction, which
    // counts forwards from midnight also before that day (-1.25 is 29.12.1899 6:00). Rounded to
    // the millisecond; invalid outside 1.1.100 to 31.12.9999.
    static QDateTime dateTimeOf(double days);

    Format format() const { return m_format; }

    QStringList tables() override;
    QList<AccessColumn> columns(const QString &table) override;
    void readRows(const QString &table,
                  const std::function<void(const QVariantList &values)> &row) override;

private:
    struct Table;
    Table openTable(const QString &table);

    QString m_fileName;
    Format m_format = Format::NotAccess;
    void *m_handle = nullptr; // MdbHandle
};
