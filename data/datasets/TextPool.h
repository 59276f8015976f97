#pragma once

#include <QString>
#include <QStringView>

// The texts read from databases, kept for the life of the program: each distinct text once, its
// characters (followed by a terminating zero) never moved or freed. The row stores hold their
// texts as QStrings over these characters (QString::fromRawData), so a text handed out by a
// dataset, or any copy of it, carries no reference count: copying one costs no atomic operation,
// and the copy stays valid however long a caller keeps it, after its dataset, row store and
// connection are gone.
//
// What it costs: every distinct text read stays in memory until the program ends. Reading the same
// data again adds nothing; a department's database holds a few megabytes of distinct text.
// Safe to use from several threads.
namespace TextPool {

// A text equal to text whose characters are the pool's. A null text stays null; an empty one is
// empty and not null.
QString keep(QStringView text);

// Whether characters lie in the pool (a text keep() gave, or a part of one).
bool holds(const QChar *characters);

// What the pool takes in memory: its characters and its index.
qint64 bytesHeld();

} // namespace TextPool
