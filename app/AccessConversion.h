#pragma once

#include "importing/AccessImport.h"

#include <QString>

#include <functional>
#include <memory>

class AccessReader;

// Start-up meeting a database file in the Access format of the older program: it offers to move
// the data into a new file of ours beside it (importing/AccessImport), never writing to the old
// file, and then opens the new one.
//
// The offer, in order: a question that says what the file is; the save dialog for the new file,
// proposed as "<name> (перенесено).mdb" in the old file's folder; then the move. Rows whose
// references find nothing are told, and the user chooses, as orventa-cli import-access
// --keep-dangling lets one choose, to move them as they are or to write nothing. The rows each
// table received are told at the end. Every message box is owned by no window (start-up has
// none yet).
class AccessConversion
{
public:
    // Opens the old file for reading: IsolatedAccessReader in the program. Throws DataError.
    using OpenReader = std::function<std::unique_ptr<AccessReader>(const QString &fileName)>;
    // The save dialog: the new file's name, starting from the proposal; empty when cancelled.
    using AskNewFile = std::function<QString(const QString &proposal)>;

    AccessConversion(OpenReader openReader, AccessImport::CreateDatabase createDatabase,
                     AskNewFile askNewFile);

    // Whether the file's first bytes are those of a Jet or ACE database.
    static bool isAccessFile(const QString &fileName);
    // "<folder>/<name> (перенесено).mdb", or with " 2", " 3"... when that file is there.
    static QString proposedName(const QString &oldFile);

    // For start-up, before a file is opened: the file itself when it is not an Access file; the
    // new file when its data were moved; empty when the user declined or the move failed (told
    // in the error box), nothing then written.
    QString convert(const QString &fileName);

private:
    OpenReader m_openReader;
    AccessImport::CreateDatabase m_createDatabase;
    AskNewFile m_askNewFile;
};
