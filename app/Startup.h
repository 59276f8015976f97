#pragma once

#include <QString>

#include <functional>

// Which database start-up opens, and what it does when that fails. A database is named as the user
// names it: a file, or a server database (DatabaseLocation::parse).
namespace Startup {

// The name start-up looks for in the current folder.
inline constexpr char16_t DefaultDatabase[] = u"DataBase.mdb";

// The database start-up tries first: the one given on the command line, else the one of the last
// run when it is a server's or a file that still exists, else DataBase.mdb in the current folder
// when it exists; empty when there is none of them.
QString firstDatabase(const QString &argument, const QString &remembered);

// Tries to open the program over a file; throws DataError when it cannot.
using OpenAttempt = std::function<void(const QString &fileName)>;
// The start dialog: the file the user opened or created or the server database chosen, empty
// when the user quit.
using AskForFile = std::function<QString()>;
// Asked about each file before it is opened, when interactive: the file to open in its place (a
// new file its data were moved into: AccessConversion::convert), the file itself, or empty when
// it is not to be opened (the start dialog is then offered, as after a file that cannot be
// opened, without a further message).
using ConvertFile = std::function<QString(const QString &fileName)>;

// Opens `first` (from firstDatabase()). A file that cannot be opened is refused with its message
// in the error box; then, when interactive, the start dialog offers another file, as it does at
// once when `first` is empty, until one opens or the user quits. Not interactive, nothing is
// asked: an empty `first` means DataBase.mdb in the current folder, and its failure ends
// start-up in the fatal error box. Returns the file opened, or empty when start-up must end.
QString openDatabase(const QString &first, bool interactive, const OpenAttempt &open,
                     const AskForFile &ask, const ConvertFile &convert = {});

} // namespace Startup
