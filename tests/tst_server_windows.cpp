// The windows over a database on a server: another client's changes reaching the open windows,
// a pending row left alone while they arrive, the reading role refused from the windows' keys and
// buttons, the start dialog's server form, the password dialog, the command line with a server
// and the recent list that never holds a password.
#include "MainWindowFixture.h"
#include "PostgresCluster.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include "app/ContextHelp.h"
#include "app/DatabaseFiles.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/PasswordPrompt.h"
#include "app/ServerDialog.h"
#include "app/StartDialog.h"
#include "app/Startup.h"
#include "app/Workspace.h"
#include "common/Messages.h"
#include "common/Settings.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/EditingWindow.h"
#include "controls/FieldEdit.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "reporting/ReportSet.h"
#include "reports/PreparedPage.h"
#include "reports/Report.h"
#include "reports/ReportPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString ChangedByOther = u"Запись была изменена или удалена другим пользователем"_s;

QString readOnlyMessage(const QString &table)
{
    return u"Изменять таблицу «%1» нельзя: вы подключены к базе данных только для чтения. "
           "Обратитесь к администратору базы данных, если вам нужно вносить изменения."_s.arg(
                   table);
}

// The grid's text in the column of a field, in the row of the cursor.
QString currentText(const DatasetGrid *grid, const QString &fieldName)
{
    const DatasetTableModel *model = grid->tableModel();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->columnFieldName(column) == fieldName)
            return model->index(grid->currentIndex().row(), column).data().toString();
    }
    return u"(no column %1)"_s.arg(fieldName);
}

// The server database's name and the cluster's socket folder, from the URI of a test database.
struct ServerParts
{
    QString database;
    QString host;
};

ServerParts partsOf(const QString &uri)
{
    const QUrl url(uri);
    return {url.path().mid(1), QUrlQuery(url).queryItemValue(u"host"_s)};
}

QString settingsText(const Settings &settings)
{
    QFile file(settings.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

const QString Password = QString::fromUtf16(PostgresCluster::Password);

} // namespace

class TestServerWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void otherClientsChangeShowsInTheOpenWindow_data();
    void otherClientsChangeShowsInTheOpenWindow();
    void pendingRowIsLeftAloneAndPostingMeetsTheConflict();
    void closedWindowReadsTheChangeWhenOpened();
    void nameSearchStaysInForce();
    void readerRoleIsRefusedInTheWindows_data();
    void readerRoleIsRefusedInTheWindows();
    void readerRolePrintsFromTheWindows();
    void serverFormGivesTheConnectionString_data();
    void serverFormGivesTheConnectionString();
    void startDialogConnectsToAServer();
    void databaseMenuSwitchesBetweenAFileAndAServer();
    void passwordIsAskedForAndNeverRemembered();
    void commandLineOpensAServer();
};

void TestServerWindows::initTestCase()
{
    // Every fixture's database on the suite's server.
    qputenv("ORVENTA_TEST_ENGINE", "postgresql");
    QCOMPARE(TestDatabase::engineUnderTest(), Database::Engine::PostgreSql);
}

void TestServerWindows::otherClientsChangeShowsInTheOpenWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sql"); // %1: the key of the cursor's row
    QTest::addColumn<QString>("shown");
    QTest::newRow("faculties") << u"FacultiesWindow"_s << u"namesGrid"_s << u"Name_fakulteta"_s
                               << u"UPDATE Fakultets SET Name_fakulteta = 'Физический факультет'"
                                  " WHERE ID_fakulteta = %1"_s
                               << u"Физический факультет"_s;
    QTest::newRow("disciplines, a row added before the cursor's")
            << u"DisciplinesWindow"_s << u"namesGrid"_s << u"Name_discip"_s
            << u"UPDATE Disciplins SET Name_discip = 'Философия' WHERE ID_discip = %1;"
               " INSERT INTO Disciplins (Name_discip) VALUES ('Алгебра')"_s
            << u"Философия"_s;
    QTest::newRow("teachers, sorted by name")
            << u"TeacherListWindow"_s << u"teachersGrid"_s << u"FIO"_s
            << u"UPDATE Prepods SET FIO = 'Яковлева Анна Сергеевна' WHERE ID_prepoda = %1"_s
            << u"Яковлева Анна Сергеевна"_s;
    QTest::newRow("groups of a specialty (a detail)")
            << u"SpecialtiesWindow"_s << u"groupsGrid"_s << u"Name_grupi"_s
            << u"UPDATE Grups SET Name_grupi = 'ИС-22к' WHERE ID_grupi = %1"_s << u"ИС-22к"_s;
}

// Another client changes the row under the cursor: once the event loop runs, the window shows the
// new text, the cursor still on that record, in the order the list had.
void TestServerWindows::otherClientsChangeShowsInTheOpenWindow()
{
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QString, sql);
    QFETCH(QString, shown);
    MainWindowFixture f;
    auto *w = child<EditingWindow>(*f.window, window);
    QVERIFY(showActive(*w));
    auto *list = child<DatasetGrid>(w, grid);
    Dataset *dataset = list->tableModel()->dataset();
    if (window == u"TeacherListWindow")
        dataset->setSort(u"FIO ASC"_s);
    dataset->last();
    QVERIFY(dataset->recordCount() >= 2);
    const qint64 key = dataset->keyField()->asInteger();
    const QString sort = dataset->sort();
    QSignalSpy rowsChanged(dataset, &Dataset::dataSetChanged);
    // The datasets over the tables no one changed are not read again.
    std::vector<std::unique_ptr<QSignalSpy>> reopened;
    for (Dataset *other :
         {f.module->faculties.dataset, f.module->disciplines.dataset, f.module->departments.dataset,
          f.module->specialties.dataset, f.module->groups.dataset, f.module->teachers.dataset,
          f.module->curriculum.dataset})
        if (other != dataset)
            reopened.push_back(std::make_unique<QSignalSpy>(other, &Dataset::activeChanged));

    f.db.exec(sql.arg(key));
    QTRY_COMPARE(currentText(list, field), shown);
    QVERIFY(rowsChanged.count() > 0);
    QCoreApplication::processEvents();
    for (const auto &spy : reopened)
        QCOMPARE(spy->count(), 0);
    QCOMPARE(dataset->keyField()->asInteger(), key);
    QCOMPARE(dataset->fieldByName(field)->asString(), shown);
    QCOMPARE(dataset->sort(), sort);
    QCOMPARE(list->currentIndex().row(), dataset->recNo());
    QCOMPARE(dataset->state(), DatasetState::Browse);
}

// The user is typing when another client changes the same row: what is typed stays, the row stays
// pending; posting it gets the conflict message and keeps it; once it is cancelled, the window
// reads the other client's text.
void TestServerWindows::pendingRowIsLeftAloneAndPostingMeetsTheConflict()
{
    MainWindowFixture f;
    auto *w = child<EditingWindow>(*f.window, "FacultiesWindow");
    QVERIFY(showActive(*w));
    auto *list = child<DatasetGrid>(w, "namesGrid");
    auto *nameEdit = child<FieldEdit>(w, "nameEdit");
    Dataset *faculties = f.module->faculties.dataset;
    QCOMPARE(faculties->keyField()->asInteger(), 1);
    nameEdit->setFocus();
    nameEdit->selectAll();
    typeText(nameEdit, u"Факультет ИТ"_s);
    QCOMPARE(faculties->state(), DatasetState::Edit);

    QSignalSpy seen(f.module->connection, &Connection::tableChangedElsewhere);
    f.db.exec(u"UPDATE Fakultets SET Name_fakulteta = 'Физический факультет'"
              " WHERE ID_fakulteta = 1"_s);
    QTRY_VERIFY(seen.count() > 0);
    QTest::qWait(50); // a reread would have run by now
    QCOMPARE(faculties->state(), DatasetState::Edit);
    QCOMPARE(nameEdit->text(), u"Факультет ИТ"_s);
    // The grid shows the row as it was read: the typed text is not written yet, nor read again.
    QCOMPARE(currentText(list, u"Name_fakulteta"_s), u"Факультет информационных технологий"_s);

    {
        MessageRecorder messages;
        QTest::mouseClick(child<QPushButton>(w, "applyButton"), Qt::LeftButton);
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.texts().constFirst().startsWith(ChangedByOther),
                 qPrintable(messages.texts().constFirst()));
    }
    QCOMPARE(faculties->state(), DatasetState::Edit);
    QCOMPARE(nameEdit->text(), u"Факультет ИТ"_s);
    QCOMPARE(f.db.scalar(u"SELECT Name_fakulteta FROM Fakultets WHERE ID_fakulteta = 1"_s),
             u"Физический факультет"_s);

    faculties->cancel();
    QTRY_COMPARE(currentText(list, u"Name_fakulteta"_s), u"Физический факультет"_s);
    QCOMPARE(faculties->keyField()->asInteger(), 1);
    QCOMPARE(nameEdit->text(), u"Физический факультет"_s);
}

// A change that arrives while the window is closed is read when it is next opened.
void TestServerWindows::closedWindowReadsTheChangeWhenOpened()
{
    MainWindowFixture f;
    auto *w = child<EditingWindow>(*f.window, "DisciplinesWindow");
    auto *list = child<DatasetGrid>(w, "namesGrid");
    QSignalSpy seen(f.module->connection, &Connection::tableChangedElsewhere);
    f.db.exec(u"INSERT INTO Disciplins (Name_discip) VALUES ('Алгебра')"_s);
    QTRY_VERIFY(seen.count() > 0);
    QCoreApplication::processEvents();
    QCOMPARE(list->model()->rowCount(), 3); // hidden: nothing read
    QVERIFY(showActive(*w));
    QTRY_COMPARE(list->model()->rowCount(), 4);
}

// The teachers list searched by name: another client's new teacher who matches joins the list,
// one who does not stays out, and the search box keeps its text.
void TestServerWindows::nameSearchStaysInForce()
{
    MainWindowFixture f;
    auto *w = child<EditingWindow>(*f.window, "TeacherListWindow");
    QVERIFY(showActive(*w));
    auto *list = child<DatasetGrid>(w, "teachersGrid");
    auto *search = child<QLineEdit>(w, "searchEdit");
    typeText(search, u"пе"_s);
    // Петрова Анна Сергеевна, Сидоров Пётр Алексеевич: ё and е are one letter.
    QTRY_COMPARE(list->model()->rowCount(), 2);
    f.db.exec(u"INSERT INTO Prepods (FIO, ID_kafedri) VALUES ('Петухов Олег Ильич', 1),"
              " ('Орлов Илья Олегович', 2)"_s);
    QTRY_COMPARE(list->model()->rowCount(), 3);
    QTest::qWait(50);
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(search->text(), u"пе"_s);
    QCOMPARE(f.module->teachers.dataset->filterPatterns(), (QStringList{u"пе%"_s, u"% пе%"_s}));
}

void TestServerWindows::readerRoleIsRefusedInTheWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key"); // empty: click the button named by focus
    QTest::addColumn<QString>("shownAs");
    const QKeySequence del(Qt::Key_Delete), ins(Qt::Key_Insert), none;
    QTest::newRow("faculties: Ins")
            << u"FacultiesWindow"_s << u"namesGrid"_s << ins << u"Факультеты"_s;
    QTest::newRow("faculties: Del")
            << u"FacultiesWindow"_s << u"namesGrid"_s << del << u"Факультеты"_s;
    QTest::newRow("disciplines: the delete button")
            << u"DisciplinesWindow"_s << u"deleteButton"_s << none << u"Дисциплины"_s;
    QTest::newRow("departments: Ins")
            << u"DepartmentsWindow"_s << u"departmentsGrid"_s << ins << u"Кафедры"_s;
    QTest::newRow("specialties: Del of a group")
            << u"SpecialtiesWindow"_s << u"groupsGrid"_s << del << u"Группы"_s;
    QTest::newRow("specialties: the add button")
            << u"SpecialtiesWindow"_s << u"addButton"_s << none << u"Специальности"_s;
    QTest::newRow("teachers: Ins")
            << u"TeacherListWindow"_s << u"teachersGrid"_s << ins << u"Преподаватели"_s;
    QTest::newRow("teachers: the edit button")
            << u"TeacherListWindow"_s << u"editButton"_s << none << u"Преподаватели"_s;
    QTest::newRow("teachers: Del")
            << u"TeacherListWindow"_s << u"teachersGrid"_s << del << u"Преподаватели"_s;
    QTest::newRow("curriculum: Ins")
            << u"CurriculumWindow"_s << u"curriculumGrid"_s << ins << u"Учебный план"_s;
    QTest::newRow("faculties: typing in the name editor")
            << u"FacultiesWindow"_s << u"nameEdit"_s << QKeySequence(Qt::Key_A) << u"Факультеты"_s;
    QTest::newRow("curriculum: typing in the lectures editor")
            << u"CurriculumWindow"_s << u"lecturesEdit"_s << QKeySequence(Qt::Key_5)
            << u"Учебный план"_s;
}

// Connected as a role that may only read, the windows open with their rows; every add, edit and
// delete from their keys and buttons is refused with the reason, asking nothing before, opening
// no card, and nothing changes.
void TestServerWindows::readerRoleIsRefusedInTheWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, shownAs);
    SettingsSandbox sandbox;
    Settings settings;
    TestDatabase db;
    db.fillReferenceData();
    DataModule module(db.uriAs(u"test_reader"_s));
    ReportSet reports(module);
    MainWindow main(settings);
    main.openWindows(module, reports);
    auto *w = child<EditingWindow>(main, window);
    QVERIFY(showActive(*w));
    if (window == u"CurriculumWindow")
        QVERIFY(module.curriculum.dataset->isActive());
    const QStringList tables{u"Fakultets"_s, u"Disciplins"_s, u"Kafedri"_s, u"Specials"_s,
                             u"Grups"_s,     u"Prepods"_s,    u"Uch_plan"_s};
    QList<qint64> counts;
    for (const QString &table : tables)
        counts.append(db.count(table));

    MessageRecorder messages({true}); // a question, if one were asked, would be answered OK
    ModalRunner card([](QWidget *modal) { modal->close(); }, 300);
    QWidget *target = child(w, focus);
    auto *editor = qobject_cast<QLineEdit *>(target);
    const QString typed = editor ? editor->text() : QString();
    if (key.isEmpty()) {
        QTest::mouseClick(target, Qt::LeftButton);
    } else {
        target->setFocus(Qt::TabFocusReason);
        QTest::keySequence(target, key);
    }
    QCOMPARE(messages.texts(), QStringList{readOnlyMessage(shownAs)});
    QVERIFY(!card.ran());
    if (editor)
        QCOMPARE(editor->text(), typed); // the key is not taken
    for (Dataset *dataset :
         {module.faculties.dataset, module.disciplines.dataset, module.departments.dataset,
          module.specialties.dataset, module.groups.dataset, module.teachers.dataset,
          module.curriculum.dataset})
        QVERIFY2(!dataset->isEditing(), qPrintable(dataset->name()));
    QList<qint64> after;
    for (const QString &table : tables)
        after.append(db.count(table));
    QCOMPARE(after, counts);
}

// The reading role prints: the teachers list's report names every teacher, and nothing is asked.
void TestServerWindows::readerRolePrintsFromTheWindows()
{
    SettingsSandbox sandbox;
    Settings settings;
    TestDatabase db;
    db.fillReferenceData();
    DataModule module(db.uriAs(u"test_reader"_s));
    ReportSet reports(module);
    MainWindow main(settings);
    main.openWindows(module, reports);
    auto *w = child<EditingWindow>(main, "TeacherListWindow");
    QVERIFY(showActive(*w));
    QStringList names;
    ReportPreview::setTestHook([&names](ReportPreview &preview) {
        for (const PreparedPage &page : preview.report().preparedPages())
            for (const PreparedObject &object : page.objects)
                if (object.name == u"frxDBPrepodsFIO")
                    names.append(object.text);
    });
    const auto unhook = qScopeGuard([] { ReportPreview::setTestHook(nullptr); });
    MessageRecorder messages;
    QTest::mouseClick(child<QToolButton>(w, "reportButton"), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(names,
             (QStringList{u"Иванов Иван Иванович"_s, u"Петрова Анна Сергеевна"_s,
                          u"Сидоров Пётр Алексеевич"_s}));
}

void TestServerWindows::serverFormGivesTheConnectionString_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("sslMode"); // index in the chooser
    QTest::addColumn<QString>("connection"); // empty: refused with warning
    QTest::addColumn<QString>("warning");
    QTest::newRow("server and database")
            << u"db.kafedra.local"_s << 5432 << u"orventa"_s << QString() << 0
            << u"host=db.kafedra.local port=5432 dbname=orventa"_s << QString();
    QTest::newRow("a user, another port, encryption required")
            << u" 10.0.0.5 "_s << 6543 << u"orventa"_s << u"ivanova"_s << 1
            << u"host=10.0.0.5 port=6543 dbname=orventa user=ivanova sslmode=require"_s
            << QString();
    QTest::newRow("values with blanks and quotes are quoted")
            << u"/var/run/my sockets"_s << 5432 << u"кафедра 'ИС'"_s << u"o\\neil"_s << 3
            << u"host='/var/run/my sockets' port=5432 dbname='кафедра \\'ИС\\''"
               " user='o\\\\neil' sslmode=disable"_s
            << QString();
    QTest::newRow("no server") << u"  "_s << 5432 << u"orventa"_s << QString() << 0 << QString()
                               << u"Укажите сервер базы данных."_s;
    QTest::newRow("no database") << u"db"_s << 5432 << QString() << QString() << 0 << QString()
                                 << u"Укажите базу данных на сервере."_s;
}

// The form's fields become a libpq connection string; a form without a server or a database is
// refused with a warning and stays open.
void TestServerWindows::serverFormGivesTheConnectionString()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(int, sslMode);
    QFETCH(QString, connection);
    QFETCH(QString, warning);
    ServerDialog dialog;
    dialog.show();
    child<QLineEdit>(dialog, "hostEdit")->setText(host);
    child<QSpinBox>(dialog, "portEdit")->setValue(port);
    child<QLineEdit>(dialog, "databaseEdit")->setText(database);
    child<QLineEdit>(dialog, "userEdit")->setText(user);
    child<QComboBox>(dialog, "sslModeChooser")->setCurrentIndex(sslMode);
    MessageRecorder messages;
    QTest::mouseClick(child<QPushButton>(dialog, "connectButton"), Qt::LeftButton);
    if (connection.isEmpty()) {
        QCOMPARE(messages.texts(), QStringList{warning});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        return;
    }
    QCOMPARE(messages.count(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.connectionString(), connection);
    QVERIFY(DatabaseLocation::parse(connection).isServer());
    saveRendering(dialog, u"server-dialog"_s);
}

// Start-up with nothing to open: the start dialog's "Подключиться к серверу…" leads to a server
// that is not there, which is refused with today's message, and the start dialog comes again; the
// real server then opens, and is remembered as given (it holds no password).
void TestServerWindows::startDialogConnectsToAServer()
{
    SettingsSandbox sandbox;
    Settings settings;
    DatabaseFiles files(settings, [](const QString &, bool) {});
    HelpWindow helpWindow;
    ContextHelp help(helpWindow);
    Workspace workspace(settings, files, help);
    TestDatabase db;
    db.fillReferenceData();
    const ServerParts server = partsOf(db.path());

    const QList<QPair<QString, QString>> answers{{db.dir(), server.database},
                                                 {server.host, server.database}};
    int asked = 0;
    const auto ask = [&]() -> QString {
        StartDialog dialog(files);
        const auto [host, database] = answers.value(asked++);
        bool filled = false;
        execWith(dialog, [&](StartDialog &start) {
            if (asked == 1)
                saveRendering(start, u"start-dialog"_s);
            ModalRunner fill([&](QWidget *modal) {
                child<QLineEdit>(modal, "hostEdit")->setText(host);
                child<QLineEdit>(modal, "databaseEdit")->setText(database);
                child<QLineEdit>(modal, "userEdit")->setText(u"test_editor"_s);
                QTest::mouseClick(child<QPushButton>(modal, "connectButton"), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>(start, "serverButton"), Qt::LeftButton);
            filled = fill.ran();
            if (start.isVisible())
                start.reject(); // a failed check: the test goes on to fail, not to hang
        });
        return filled ? dialog.chosenFile() : QString();
    };
    MessageRecorder messages;
    const QString opened = Startup::openDatabase(
            QString(), true, [&](const QString &database) { workspace.open(database); }, ask);
    QCOMPARE(asked, 2);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().constFirst().startsWith(
                     u"Не удалось подключиться к серверу базы данных «host=%1 port=5432 dbname=%2 "
                     "user=test_editor»:"_s.arg(db.dir(), server.database)),
             qPrintable(messages.texts().constFirst()));
    const QString expected
            = u"host=%1 port=5432 dbname=%2 user=test_editor"_s.arg(server.host, server.database);
    QCOMPARE(opened, expected);
    QCOMPARE(workspace.dataModule()->teachers.dataset->recordCount(), 3);
    QCOMPARE(workspace.mainWindow()->databaseFile(), expected);
    {
        const QToolButton *button = child<QToolButton>(*workspace.mainWindow(), "databaseButton");
        QCOMPARE(button->text(),
                 button->fontMetrics().elidedText(u"сервер: "_s + server.database, Qt::ElideMiddle,
                                                  button->width() - 8));
    }
    QCOMPARE(settings.lastDatabase(), expected);
    QCOMPARE(settings.recentDatabases(), QStringList{expected});
}

// The database menu's "Подключиться к серверу…" puts the program over the server in place of the
// file; the recent list then offers the file, and over the file, the server, which a recent file
// that is gone would not be.
void TestServerWindows::databaseMenuSwitchesBetweenAFileAndAServer()
{
    SettingsSandbox sandbox;
    Settings settings;
    DatabaseFiles files(settings, [](const QString &, bool) {});
    HelpWindow helpWindow;
    ContextHelp help(helpWindow);
    Workspace workspace(settings, files, help);
    TestDatabase file(Database::Engine::Sqlite);
    file.fillReferenceData();
    TestDatabase server;
    server.fillReferenceData();
    server.exec(u"INSERT INTO Disciplins (Name_discip) VALUES ('Алгебра')"_s);
    const ServerParts parts = partsOf(server.path());
    const QString location
            = u"host=%1 port=5432 dbname=%2 user=test_editor"_s.arg(parts.host, parts.database);
    const auto recentIn = [](MainWindow *window) {
        QMenu *menu = child<QToolButton>(*window, "databaseButton")->menu();
        menu->popup(QPoint(0, 0)); // fills it
        QStringList recent;
        for (const QAction *action : menu->actions())
            if (action->objectName() == u"recentDatabaseAction")
                recent << action->data().toString();
        menu->close();
        return recent;
    };

    workspace.open(file.path());
    QPointer<MainWindow> fileWindow = workspace.mainWindow();
    ModalRunner fill([&](QWidget *modal) {
        child<QLineEdit>(modal, "hostEdit")->setText(parts.host);
        child<QLineEdit>(modal, "databaseEdit")->setText(parts.database);
        child<QLineEdit>(modal, "userEdit")->setText(u"test_editor"_s);
        QTest::mouseClick(child<QPushButton>(modal, "connectButton"), Qt::LeftButton);
    });
    const QList<QAction *> actions
            = child<QToolButton>(*fileWindow, "databaseButton")->menu()->actions();
    QAction *connectAction = nullptr;
    for (QAction *action : actions)
        if (action->objectName() == u"connectToServerAction")
            connectAction = action;
    QVERIFY(connectAction);
    QCOMPARE(connectAction->text(), u"Подключиться к серверу…"_s);
    connectAction->trigger();
    QTRY_VERIFY(!fileWindow); // queued, then replaced
    QVERIFY(fill.ran());
    QCOMPARE(workspace.mainWindow()->databaseFile(), location);
    QCOMPARE(workspace.dataModule()->disciplines.dataset->recordCount(), 4);
    const QString fileName = QFileInfo(file.path()).absoluteFilePath();
    QCOMPARE(recentIn(workspace.mainWindow()), QStringList{fileName});

    QVERIFY(workspace.switchTo(file.path()));
    QCOMPARE(workspace.dataModule()->disciplines.dataset->recordCount(), 3);
    QCOMPARE(recentIn(workspace.mainWindow()), QStringList{location});
    QCOMPARE(settings.recentDatabases(), (QStringList{fileName, location}));
}

// A role that signs in with a password, none in .pgpass or PGPASSWORD: the password dialog asks
// for it, the database opens, and neither the settings file nor the window shows it. Given in
// the URI, it is used and never remembered either.
void TestServerWindows::passwordIsAskedForAndNeverRemembered()
{
    qunsetenv("PGPASSWORD");
    SettingsSandbox sandbox;
    Settings settings;
    DatabaseFiles files(settings, [](const QString &, bool) {});
    HelpWindow helpWindow;
    ContextHelp help(helpWindow);
    QStringList asked;
    Workspace workspace(settings, files, help, [&asked](const QString &database) {
        asked.append(database);
        return askForPassword(nullptr, database);
    });
    TestDatabase db;
    qputenv("PGPASSFILE", QFile::encodeName(db.dir() + u"/none"_s));
    const QString uri = db.uriAs(u"test_password"_s);

    QString label;
    ModalRunner typePassword([&label](QWidget *dialog) {
        label = dialog->findChild<QLabel *>()->text();
        saveRendering(*dialog, u"password-dialog"_s);
        auto *edit = dialog->findChild<QLineEdit *>();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        typeText(edit, Password);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    workspace.open(uri);
    QVERIFY(typePassword.ran());
    QCOMPARE(asked, QStringList{uri});
    QVERIFY2(label.contains(uri), qPrintable(label));
    QVERIFY(workspace.dataModule()->connection->mayWrite(u"Prepods"_s));

    // The password in the location itself.
    const QUrl url(uri);
    QUrl withPassword = url;
    withPassword.setPassword(Password);
    const QString given = withPassword.toString(QUrl::FullyEncoded);
    QVERIFY(given.contains(u':' + QString::fromLatin1(QUrl::toPercentEncoding(Password)) + u'@'));
    QVERIFY(workspace.switchTo(given));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(workspace.mainWindow()->databaseFile(), DatabaseLocation::parse(given).displayText());
    {
        const QToolButton *button = child<QToolButton>(*workspace.mainWindow(), "databaseButton");
        QCOMPARE(button->text(),
                 button->fontMetrics().elidedText(u"сервер: "_s + partsOf(uri).database,
                                                  Qt::ElideMiddle, button->width() - 8));
    }
    saveRendering(*workspace.mainWindow(), u"main-window-server"_s);

    const QString stored = settingsText(settings);
    QVERIFY(stored.contains(u"test_password"_s));
    QVERIFY(!stored.contains(Password));
    QVERIFY(!stored.contains(QString::fromLatin1(QUrl::toPercentEncoding(Password))));
    for (const QString &database : settings.recentDatabases())
        QVERIFY2(!database.contains(u':' + QString::fromLatin1(QUrl::toPercentEncoding(Password))),
                 qPrintable(database));
}

// orventa URI: the program opens the server database given, shows it without the password and
// remembers it so; the settings file holds no password.
void TestServerWindows::commandLineOpensAServer()
{
    TestDatabase db;
    db.fillReferenceData();
    QTemporaryDir config;
    QUrl url(db.uriAs(u"test_password"_s));
    url.setPassword(Password);
    const QString given = url.toString(QUrl::FullyEncoded);
    const QString shown = DatabaseLocation::parse(given).displayText();
    QVERIFY(!shown.contains(QString::fromLatin1(QUrl::toPercentEncoding(Password))));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    environment.insert(u"ORVENTA_QUIT_AFTER_MS"_s, u"0"_s);
    environment.insert(u"ORVENTA_NONINTERACTIVE"_s, u"1"_s);
    environment.remove(u"PGPASSWORD"_s);
    environment.insert(u"PGPASSFILE"_s, db.dir() + u"/none"_s);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(db.dir());
    program.start(QStringLiteral(ORVENTA_PROGRAM), {given});
    QVERIFY(program.waitForFinished(30000));
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(program.exitCode() == 0,
             qPrintable(output + QString::fromUtf8(program.readAllStandardError())));
    QVERIFY2(output.contains(u"database=" + shown + u'\n'), qPrintable(output));

    QFile file(config.path() + u"/orventa/orventa.ini"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    QVERIFY2(stored.contains(u"test_password@"_s), qPrintable(stored));
    QVERIFY(!stored.contains(Password));
    QVERIFY(!stored.contains(QString::fromLatin1(QUrl::toPercentEncoding(Password))));
}

QTEST_MAIN(TestServerWindows)
#include "tst_server_windows.moc"
