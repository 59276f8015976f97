/*
 * Offers several ways to name a database and leads them all to choose(), which keeps the name and
 * accepts the dialog. The file prompts belong to the DatabaseFiles object passed in, and the
 * server form is a dialog run on top of this one. An empty answer from a prompt leaves this dialog
 * open for another try.
 */
#include "app/StartDialog.h"
#include "ui_StartDialog.h"

#include "app/DatabaseFiles.h"
#include "app/ServerDialog.h"

#include <QDir>

StartDialog::StartDialog(DatabaseFiles &files, QWidget *parent)
    : QDialog(parent), ui(new Ui::StartDialog), m_files(files)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);

    QFont heading = ui->headingLabel->font();
    // The size is read from a property set on the label in the form, so setupUi() must have run
    // before this.
    heading.setPixelSize(ui->headingLabel->property("pixelSize").toInt());
    heading.setBold(true);
    ui->headingLabel->setFont(heading);
    ui->folderLabel->setText(
            QStringLiteral("Папка: %1").arg(QDir::toNativeSeparators(m_files.startFolder())));

    ui->openButton->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    ui->createEmptyButton->setIcon(QIcon::fromTheme(QStringLiteral("document-new")));
    ui->createDemoButton->setIcon(QIcon::fromTheme(QStringLiteral("document-new")));
    connect(ui->openButton, &QPushButton::clicked, this, &StartDialog::openFile);
    connect(ui->createEmptyButton, &QPushButton::clicked, this, &StartDialog::createEmptyFile);
    connect(ui->createDemoButton, &QPushButton::clicked, this, &StartDialog::createDemoFile);
    ui->serverButton->setIcon(QIcon::fromTheme(QStringLiteral("network-server")));
    connect(ui->serverButton, &QPushButton::clicked, this, &StartDialog::connectToServer);
    connect(ui->quitButton, &QPushButton::clicked, this, &StartDialog::reject);
    ui->openButton->setFocus();
    // Keeps the form's width and fits the height to the contents, whose fonts and folder text were
    // set above.
    resize(width(), sizeHint().height());
}

StartDialog::~StartDialog() = default;

void StartDialog::openFile()
{
    choose(m_files.askToOpen(this));
}

void StartDialog::createEmptyFile()
{
    choose(m_files.askToCreate(this, false));
}

void StartDialog::createDemoFile()
{
    choose(m_files.askToCreate(this, true));
}

void StartDialog::connectToServer()
{
    // The string is read before the local dialog goes out of scope; a rejected one changes nothing
    // here.
    ServerDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        choose(dialog.connectionString());
}

void StartDialog::choose(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    // Stored before accept(), so the name is in place when exec() returns to the caller.
    m_chosenFile = fileName;
    accept();
}
