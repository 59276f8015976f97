#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class DatabaseFiles;

namespace Ui {
class StartDialog;
}

// Shown at start-up when there is no database file to open (none given, none remembered, no
// DataBase.mdb in the current folder) or the one tried could not be opened: open a file, create
// an empty one or one with the demo data set, connect to a database on a server (ServerDialog),
// or quit. Accepted with the chosen file or server location; "Выход", Esc and closing the window
// reject it, and start-up then ends with status 1.
class StartDialog : public QDialog
{
    Q_OBJECT

public:
    // The file prompts must outlive the dialog.
    explicit StartDialog(DatabaseFiles &files, QWidget *parent = nullptr);
    ~StartDialog() override;

    // The file opened or created, or the server's connection string; empty unless accepted.
    QString chosenFile() const { return m_chosenFile; }

    void openFile();
    void createEmptyFile();
    void createDemoFile();
    void connectToServer();

private:
    void choose(const QString &fileName);

    std::unique_ptr<Ui::StartDialog> ui;
    DatabaseFiles &m_files;
    QString m_chosenFile;
};
