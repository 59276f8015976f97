#pragma once

#include "data/schema/UnreadableCells.h"

#include <QString>

#include <functional>
#include <memory>

class DerivedCells;
class FieldList;
class Query;
class RowStore;
struct RowBlocks;
class StoredValue;

// Reads the rows of a query into a new row store, a cell for each field of the field list: the
// data fields' from the result's columns of the same names, the lookup and calculated fields'
// left to the derived cells.
//
// Contract of read():
//  - the query is prepared and its parameters bound, not run yet; it must have a column for every
//    data field (else DataError, nothing read), and there are at most RowStore::MaxColumns
//    fields. Its rows are read once, as the engine hands them over (Query::streamRows).
//  - each cell in the form the program writes it is taken as it is. A cell in another form holds
//    its value if its field reads it exactly (Field::fromStored), else a null and a note; either
//    way the store keeps what was stored, for the unchanged-row condition of an update.
//  - with every looked-into dataset open, each row's derived cells are made as soon as it is read
//    (DerivedCells::prepareForReading); a row whose derivation fails is left for its first read.
class RowReader
{
public:
    using NoteUnreadable = std::function<void(const UnreadableCell &cell)>;

    // source: the name of the dataset, for messages; table: what a note of an unreadable cell
    // names.
    RowReader(const FieldList &fields, QString source, QString table, NoteUnreadable note);

    // spare: blocks of rows let go before, to fill first (nullptr: none).
    std::unique_ptr<RowStore> read(Query &query, DerivedCells &derived,
                                   std::unique_ptr<RowBlocks> spare);

private:
    void readOtherCell(RowStore &store, int row, int column, StoredValue stored,
                       const QVariant &key) const;

    const FieldList &m_fields;
    QString m_source;
    QString m_table;
    NoteUnreadable m_note;
};
