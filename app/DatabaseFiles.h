#pragma once

#include <QString>

#include <functional>

class QWidget;
class Settings;

// Asks the user for a database file: one to open, or a new one to create, empty or with the demo
// data set. The file dialogs start in the folder of the last database file opened, else the
// current folder; a new file is proposed as DataBase.mdb there. An existing file is never
// overwritten.
class DatabaseFiles
{
public:
    // Writes a new database file, with the demo data set when asked. Throws DataError, leaving no
    // file behind, when it cannot.
    using Creator = std::function<void(const QString &fileName, bool withDemoData)>;

    // The settings must outlive this object.
    DatabaseFiles(Settings &settings, Creator creator);

    // The file chosen in the open dialog; empty when the user cancelled.
    QString askToOpen(QWidget *owner);
    // Asks for the new file's name (".mdb" added when none is typed) and writes it. Empty when
    // the user cancelled or the file could not be written: a warning then says why.
    QString askToCreate(QWidget *owner, bool withDemoData);

    // The folder the dialogs start in.
    QString startFolder() const;

private:
    Settings &m_settings;
    Creator m_creator;
};
