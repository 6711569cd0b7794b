// The transaction object and the built-in driver on SQLite files: DBParm and connect-string
// parsing, every way a connection can fail, the Access dialect (ucase, like) and the
// read-only guarantee.
#include "support/fakedriver.h"
#include "support/sample.h"

#include "db/connectstring.h"
#include "db/errors.h"
#include "db/pgconnectstring.h"
#include "db/sqliteconnection.h"
#include "db/transaction.h"
#include "text/upper.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

using dw::CellKind;
using dw::Transaction;

namespace {

const QString Password = QStringLiteral("t4m9x2q7w805");

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs one statement and returns its first column of every row as text ("<null>" for null).
QStringList column(dw::Connection &connection, const QString &sql, const std::vector<dw::Value> &params = {})
{
    dw::DbError error;
    auto cursor = connection.query(sql, params, error);
    if (!cursor) {
        QTest::qFail(qPrintable(QStringLiteral("query failed: ") + error.text), __FILE__, __LINE__);
        return {};
    }
    QStringList values;
    while (cursor->next()) {
        const auto text = cursor->utf8(0);
        values << (cursor->kind(0) == CellKind::Null
                       ? QStringLiteral("<null>")
                       : QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    if (cursor->error())
        QTest::qFail(qPrintable(cursor->error()->text), __FILE__, __LINE__);
    return values;
}

// Page 0 of an Access file without a password: its header block is stored RC4-encrypted,
// so an all-zero block is the key stream itself.
QByteArray jetPageZero()
{
    QByteArray page(4096, '\0');
    page.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    page[0x14] = 1;
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int k = 0, i = 0, j = 0; k < 128; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        page[0x18 + k] = char(s[(s[i] + s[j]) & 0xFF]);
    }
    return page;
}

// True while the process maps the file (Linux lists every map in /proc/self/maps).
bool mapped(const QString &file)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QFile::encodeName(QFileInfo(file).canonicalFilePath()));
}

} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_database;

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_database = path(QStringLiteral("zemparol.mdb"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_database).constData(), &db), SQLITE_OK);
        const char *script
            = "CREATE TABLE directorio (id INTEGER, nombre TEXT, tipo_miembro_red TEXT, todo TEXT);"
              "INSERT INTO directorio VALUES (1, 'María Núñez', 'Miembro Investigador', "
              "  'maría núñez bioquímica querétaro');"
              "INSERT INTO directorio VALUES (2, 'O''Brien Ölund', 'Miembro Externo', "
              "  'o''brien ölund enzimas');"
              "INSERT INTO directorio VALUES (3, '', NULL, NULL);"
              "INSERT INTO directorio VALUES (4, 'Ángel Ruiz_Paz', 'Miembro Estudiante', "
              "  'ángel ruiz_paz 100% enzimas');";
        QCOMPARE(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    void dbParmIsTakenApart_data()
    {
        QTest::addColumn<QString>("dbParm");
        QTest::addColumn<QString>("connectString");
        QTest::addColumn<QString>("connectOption");
        QTest::newRow("the program's string")
            << QStringLiteral("ConnectString='Driver={Microsoft Access Driver (*.mdb)}; "
                              "DBQ=zemparol.mdb;UID=admin;PWD=t4m9x2q7w805',"
                              "ConnectOption='SQL_DRIVER_CONNECT,SQL_DRIVER_NOPROMPT'")
            << QStringLiteral("Driver={Microsoft Access Driver (*.mdb)}; DBQ=zemparol.mdb;"
                              "UID=admin;PWD=t4m9x2q7w805")
            << QStringLiteral("SQL_DRIVER_CONNECT,SQL_DRIVER_NOPROMPT");
        QTest::newRow("only a data source")
            << QStringLiteral("ConnectString='DSN=zemparol;UID=admin;PWD=<******>'")
            << QStringLiteral("DSN=zemparol;UID=admin;PWD=<******>") << QString();
        QTest::newRow("names in any case, blanks around")
            << QStringLiteral(" connectoption = 'X' , CONNECTSTRING = 'DSN=a' ") << QStringLiteral("DSN=a")
            << QStringLiteral("X");
        QTest::newRow("doubled quote inside a value")
            << QStringLiteral("ConnectString='PWD=it''s'") << QStringLiteral("PWD=it's") << QString();
        QTest::newRow("double quotes and a comma inside")
            << QStringLiteral("ConnectString=\"DSN=a,b\",ConnectOption='Y'") << QStringLiteral("DSN=a,b")
            << QStringLiteral("Y");
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void dbParmIsTakenApart()
    {
        QFETCH(QString, dbParm);
        QFETCH(QString, connectString);
        QFETCH(QString, connectOption);
        QCOMPARE(Transaction::connectString(dbParm), connectString);
        QCOMPARE(Transaction::connectOption(dbParm), connectOption);
        QCOMPARE(Transaction::connectString(dbParm).isNull(), connectString.isNull());
    }

    void connectStringKeysAndBraces()
    {
        const dw::ConnectString parts(
            QStringLiteral("Driver={Microsoft Access Driver (*.mdb)}; DBQ=zemparol.mdb;UID=admin;"
                           "PWD={a;b}}c}; ;junk;dbq=second"));
        QCOMPARE(parts.value(QStringLiteral("driver")).value_or(QString()),
                 QStringLiteral("Microsoft Access Driver (*.mdb)"));
        // The blank before DBQ belongs to no key, and the first occurrence wins.
        QCOMPARE(parts.value(QStringLiteral("DBQ")).value_or(QString()), QStringLiteral("zemparol.mdb"));
        QCOMPARE(parts.value(QStringLiteral("Pwd")).value_or(QString()), QStringLiteral("a;b}c"));
        QCOMPARE(parts.value(QStringLiteral("UID")).value_or(QString()), QStringLiteral("admin"));
        QVERIFY(!parts.value(QStringLiteral("DSN")).has_value());
        QVERIFY(!parts.value(QStringLiteral("junk")).has_value());
    }

    void upperCasing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upper");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spanish") << QStringLiteral("maría núñez") << QStringLiteral("MARÍA NÚÑEZ");
        QTest::newRow("ascii edges") << QStringLiteral("`az{@AZ[09 _%") << QStringLiteral("`AZ{@AZ[09 _%");
        QTest::newRow("accents across eight-byte runs")
            << QStringLiteral("abcdefgñhijklmnopqrsátuvwxyzabcdefgh é")
            << QStringLiteral("ABCDEFGÑHIJKLMNOPQRSÁTUVWXYZABCDEFGH É");
        QTest::newRow("latin-1 oddities") << QStringLiteral("ÿ µ ÷ × þ ð") << QStringLiteral("Ÿ Μ ÷ × Þ Ð");
        QTest::newRow("one letter, two capitals")
            << QStringLiteral("straße ﬁn ﬃ ŉ") << QStringLiteral("STRASSE FIN FFI ʼN");
        QTest::newRow("two bytes growing to six")
            << QStringLiteral("ΐ") << QStringLiteral("\u0399\u0308\u0301");
        QTest::newRow("greek, cyrillic, armenian") << QStringLiteral("ωмир ա") << QStringLiteral("ΩМИР Ա");
        QTest::newRow("two bytes growing to three") << QStringLiteral("ɐ") << QStringLiteral("Ɐ");
        QTest::newRow("three and four bytes") << QStringLiteral("ⓐ漢𐐨x") << QStringLiteral("Ⓐ漢𐐀X");
    }
    void upperCasing()
    {
        QFETCH(QString, text);
        QFETCH(QString, upper);
        const QByteArray utf8 = text.toUtf8();
        const std::string result
            = dw::upperUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        QCOMPARE(QString::fromStdString(result), upper);
    }

    void upperCasingKeepsInvalidBytes()
    {
        const std::string broken("a\x80"
                                 "b\xC3"
                                 "c\xE2\x82"
                                 "d\xFF"
                                 "e",
                                 11);
        QCOMPARE(dw::upperUtf8(broken),
                 std::string("A\x80"
                             "B\xC3"
                             "C\xE2\x82"
                             "D\xFF"
                             "E",
                             11));
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<long>("code");

        QByteArray sqliteBytes;
        {
            QFile file(m_database);
            QVERIFY(file.open(QIODevice::ReadOnly));
            sqliteBytes = file.readAll();
        }
        const QByteArray jet = jetPageZero() + QByteArray(4096 * 2, '\0');

        QTest::newRow("absent") << QStringLiteral("absent.mdb") << QByteArray() << dw::dberror::FileMissing;
        QTest::newRow("a folder") << QStringLiteral("folder.mdb") << QByteArray()
                                  << dw::dberror::FileUnreadable;
        QTest::newRow("unreadable") << QStringLiteral("locked.mdb") << sqliteBytes
                                    << dw::dberror::FileUnreadable;
        QTest::newRow("text") << QStringLiteral("notes.mdb") << QByteArray("hola, no soy una base")
                              << dw::dberror::NotADatabase;
        QTest::newRow("empty") << QStringLiteral("empty.mdb") << QByteArray() << dw::dberror::NotADatabase;
        QTest::newRow("sqlite cut short")
            << QStringLiteral("cut.mdb") << sqliteBytes.left(sqliteBytes.size() / 2) << dw::dberror::Corrupt;
        QTest::newRow("sqlite header then garbage")
            << QStringLiteral("garbage.mdb")
            << sqliteBytes.left(100) + QByteArray(sqliteBytes.size() - 100, '\xA5') << dw::dberror::Corrupt;
        QTest::newRow("access header only")
            << QStringLiteral("header.mdb") << jet.left(3000) << dw::dberror::Corrupt;
        QTest::newRow("access pages cut mid-page")
            << QStringLiteral("midpage.mdb") << jet.left(4096 * 3 - 10) << dw::dberror::Corrupt;
        QTest::newRow("access pages of zeros") << QStringLiteral("zeros.mdb") << jet << dw::dberror::Corrupt;
        QByteArray ace = jet;
        ace.replace(4, 15, "Standard ACE DB");
        ace[0x14] = 3;
        QTest::newRow("a later Access format")
            << QStringLiteral("new.accdb") << ace << dw::dberror::Unsupported;
    }
    void connectFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(long, code);
        const QString file = path(name);
        if (name == u"folder.mdb") {
            QVERIFY(QDir().mkpath(file));
        } else if (name != u"absent.mdb") {
            writeFile(name, content);
        }
        // Root reads any file: the attempt is then made as nobody, through a folder nobody may
        // pass but not list.
        bool asNobody = false;
        const auto backToRoot = qScopeGuard([&] {
            if (asNobody && ::seteuid(0) != 0)
                qFatal("cannot return to root");
        });
        if (name == u"locked.mdb") {
            QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
            if (::geteuid() == 0) {
                QVERIFY(QFile::setPermissions(m_folder.path(),
                                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ExeGroup | QFile::ExeOther));
                asNobody = ::seteuid(65534) == 0;
            }
            if (const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY); fd >= 0) {
                ::close(fd);
                QSKIP("running with rights that read any file: no unreadable file can be made");
            }
        }
        Transaction transaction;
        QVERIFY(!testsupport::connectAccess(transaction, file, Password));
        QCOMPARE(transaction.SQLCode, -1L);
        QCOMPARE(transaction.SQLDBCode, code);
        QVERIFY2(transaction.SQLErrText.contains(name), qPrintable(transaction.SQLErrText));
        QVERIFY(!transaction.SQLErrText.contains(Password));
        QVERIFY(!transaction.isConnected());
        QVERIFY(!transaction.connection());
    }

    void passwordNeverInConnectFailure_data()
    {
        QTest::addColumn<QString>("connectString");
        QTest::addColumn<QString>("password");
        QTest::newRow("braced, holding a semicolon")
            << QStringLiteral("Driver={Falso};DBQ=datos.mdb;UID=ana;PWD={s3cr;et}")
            << QStringLiteral("s3cr;et");
        QTest::newRow("bare") << QStringLiteral("Driver={Falso};DBQ=datos.mdb;UID=ana;PWD=s3cret9")
                              << QStringLiteral("s3cret9");
    }
    void passwordNeverInConnectFailure()
    {
        QFETCH(QString, connectString);
        QFETCH(QString, password);
        // The driver quotes the connect string, the bare password and a braced one.
        testsupport::FakeDriver driver;
        driver.connectError = QStringLiteral("[Falso][Controlador] Conexión rechazada para \"%1\": la clave ")
            + password + QStringLiteral(" no vale (PASSWORD={") + password + QStringLiteral("}) usuario ana");
        Transaction transaction;
        transaction.DBMS = QStringLiteral("ODBC");
        transaction.DBParm = QStringLiteral("ConnectString='%1'").arg(connectString);
        transaction.connect();
        QCOMPARE(transaction.SQLCode, -1L);
        QCOMPARE(transaction.SQLDBCode, 28000L);
        QCOMPARE(transaction.SQLErrText,
                 QStringLiteral("[Falso][Controlador] Conexión rechazada para "
                                "\"Driver={Falso};DBQ=datos.mdb;UID=ana;PWD=****\": la clave **** no vale "
                                "(PASSWORD=****) usuario ana"));
    }

    // Strings PostgreSQL's client library reads go to it, every ODBC string to the driver
    // manager; the password of either never reaches a message.
    void postgresConnectStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("password");
        QTest::newRow("URI, user and password")
            << QStringLiteral("postgresql://lector:cl%3Bave@servidor/directorio") << true
            << QStringLiteral("cl;ave");
        QTest::newRow("URI, password as a parameter")
            << QStringLiteral("postgres://servidor:5433/directorio?sslmode=verify-full&password=s3c") << true
            << QStringLiteral("s3c");
        QTest::newRow("keywords, quoted password with ; and '")
            << QStringLiteral("host=servidor dbname=directorio password='a;b\\'c d'") << true
            << QStringLiteral("a;b'c d");
        QTest::newRow("keywords, bare password")
            << QStringLiteral(" host = servidor port=5432 password=s3c ") << true << QStringLiteral("s3c");
        QTest::newRow("keywords, no password") << QStringLiteral("service=directorio") << true << QString();
        QTest::newRow("ODBC, braced driver")
            << QStringLiteral("Driver={PostgreSQL Unicode};Server=s;Port=5432;Pwd=x") << false << QString();
        QTest::newRow("ODBC, no blanks")
            << QStringLiteral("Server=s;Port=5432;Database=d") << false << QString();
        QTest::newRow("ODBC, blanks after each pair")
            << QStringLiteral("Server=s; port=5432; Database=d; Uid=u") << false << QString();
        QTest::newRow("ODBC, data source") << QStringLiteral("DSN=zemparol;UID=admin") << false << QString();
        QTest::newRow("keywords naming a driver") << QStringLiteral("driver=x host=y") << false << QString();
        QTest::newRow("a file name") << QStringLiteral("zemparol.mdb") << false << QString();
    }

    void postgresConnectStrings()
    {
        QFETCH(QString, text);
        QFETCH(bool, postgres);
        QFETCH(QString, password);
        QCOMPARE(dw::isPostgresConnectString(text), postgres);
        if (!postgres)
            return;
        QCOMPARE(dw::postgresPassword(text), password);
        if (!password.isEmpty()) {
            QCOMPARE(dw::withoutPassword(QStringLiteral("clave «%1» rechazada").arg(password), text),
                     QStringLiteral("clave «****» rechazada"));
        }
        // A server that is not there: the client library's message after a Spanish one.
        Transaction transaction;
        transaction.DBMS = QStringLiteral("ODBC");
        transaction.DBParm = QStringLiteral("ConnectString='host=/nonexistent connect_timeout=1'");
        transaction.connect();
        QCOMPARE(transaction.SQLCode, -1L);
        QVERIFY2(transaction.SQLErrText.startsWith(
                     QStringLiteral("No se pudo conectar con el servidor PostgreSQL: ")),
                 qPrintable(transaction.SQLErrText));
    }

    void badSettingsFail()
    {
        Transaction transaction;
        transaction.DBMS = QStringLiteral("ODBC");
        transaction.DBParm = QStringLiteral("ConnectOption='SQL_DRIVER_NOPROMPT'");
        transaction.connect();
        QCOMPARE(transaction.SQLCode, -1L);
        QCOMPARE(transaction.SQLDBCode, dw::dberror::BadConnectString);

        transaction.DBParm = QStringLiteral("ConnectString='Driver={Microsoft Access Driver (*.mdb)};PWD=x'");
        transaction.connect();
        QCOMPARE(transaction.SQLDBCode, dw::dberror::BadConnectString);
        QVERIFY(transaction.SQLErrText.contains(u"DBQ"));

        QVERIFY(testsupport::connectAccess(transaction, m_database));
        transaction.DBMS = QStringLiteral("O90");
        transaction.connect();
        QCOMPARE(transaction.SQLCode, -1L);
        QCOMPARE(transaction.SQLDBCode, dw::dberror::NoInterface);
        QVERIFY2(!transaction.isConnected(), "a failed connect leaves no earlier connection open");
    }

    void sqliteFileConnectsAndAnswersTheAccessDialect()
    {
        Transaction transaction;
        // A failure first: a later success must clear its codes.
        QVERIFY(!testsupport::connectAccess(transaction, path(QStringLiteral("absent.mdb"))));
        QVERIFY(testsupport::connectAccess(transaction, m_database));
        QCOMPARE(transaction.SQLCode, 0L);
        QCOMPARE(transaction.SQLDBCode, 0L);
        QVERIFY(transaction.SQLErrText.isEmpty());
        dw::Connection &db = *transaction.connection();
        QCOMPARE(db.dialect(), dw::Dialect::SQLite);

        QCOMPARE(column(db, QStringLiteral("SELECT ucase(nombre) FROM directorio ORDER BY id")),
                 QStringList({QStringLiteral("MARÍA NÚÑEZ"), QStringLiteral("O'BRIEN ÖLUND"), QString(),
                              QStringLiteral("ÁNGEL RUIZ_PAZ")}));
        QCOMPARE(column(db, QStringLiteral("SELECT ucase(todo) FROM directorio WHERE id = 3")),
                 QStringList(QStringLiteral("<null>")));
        QCOMPARE(column(db, QStringLiteral("SELECT ucase(42)")), QStringList(QStringLiteral("42")));
        // The search condition the program builds: upper-cased column, upper-cased text.
        QCOMPARE(column(db, QStringLiteral("SELECT id FROM directorio WHERE ucase(todo) like '%NÚÑEZ%'")),
                 QStringList(QStringLiteral("1")));
        QCOMPARE(column(db, QStringLiteral("SELECT id FROM directorio WHERE ucase(todo) like '%ÖLUND%'")),
                 QStringList(QStringLiteral("2")));
        QCOMPARE(column(db, QStringLiteral("SELECT id FROM directorio WHERE ucase(todo) like '%Ó''B%'")),
                 QStringList());
        QCOMPARE(column(db, QStringLiteral("SELECT id FROM directorio WHERE ucase(todo) like '%O''B%'")),
                 QStringList(QStringLiteral("2")));
        // _ matches one character, accented or not; % matches any run; null never matches.
        QCOMPARE(column(db, QStringLiteral("SELECT id FROM directorio WHERE ucase(nombre) like '_NGEL%'")),
                 QStringList(QStringLiteral("4")));
        QCOMPARE(
            column(db, QStringLiteral("SELECT id FROM directorio WHERE ucase(todo) like '%%' ORDER BY id")),
            QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));

        // Arguments are bound, never pasted into the text.
        QCOMPARE(column(db, QStringLiteral("SELECT nombre FROM directorio WHERE nombre = ? OR id = ?"),
                        {dw::Value(QStringLiteral("O'Brien Ölund")), dw::Value(qint64(4))}),
                 QStringList({QStringLiteral("O'Brien Ölund"), QStringLiteral("Ángel Ruiz_Paz")}));
        QCOMPARE(column(db, QStringLiteral("SELECT ? IS NULL, ? + 0.5"), {dw::Value(), dw::Value(1.0)}),
                 QStringList(QStringLiteral("1")));

        dw::DbError error;
        QVERIFY(!db.query(QStringLiteral("SELECT id FROM directorio WHERE id = ?"), {}, error));
        QVERIFY(!error.text.isEmpty());
        QVERIFY(!db.query(QStringLiteral("SELECT directorio.enzimas FROM directorio"), {}, error));
        QVERIFY2(error.text.contains(u"directorio.enzimas"), qPrintable(error.text));
        QVERIFY(error.code != 0);
    }

    void cellsKeepTheirKinds()
    {
        Transaction transaction;
        QVERIFY(testsupport::connectAccess(transaction, m_database));
        dw::DbError error;
        auto cursor = transaction.connection()->query(
            QStringLiteral("SELECT id, nombre, tipo_miembro_red, 2.5 AS r FROM directorio WHERE id = 3"), {},
            error);
        QVERIFY(cursor);
        QCOMPARE(cursor->columnCount(), 4);
        QCOMPARE(cursor->columnName(3), QStringLiteral("r"));
        QVERIFY(cursor->next());
        QCOMPARE(cursor->kind(0), CellKind::Integer);
        QCOMPARE(cursor->integer(0), 3);
        QCOMPARE(cursor->kind(1), CellKind::Text);
        QVERIFY(cursor->utf8(1).empty());
        QCOMPARE(cursor->kind(2), CellKind::Null);
        QCOMPARE(cursor->kind(3), CellKind::Real);
        QCOMPARE(cursor->real(3), 2.5);
        QVERIFY(!cursor->next());
        QVERIFY(!cursor->next());
        QVERIFY(!cursor->error());

        // A cursor still open when the connection ends reads on safely.
        cursor = transaction.connection()->query(QStringLiteral("SELECT id FROM directorio"), {}, error);
        QVERIFY(cursor);
        transaction.disconnect();
        QVERIFY(!transaction.isConnected());
        int rows = 0;
        while (cursor->next())
            ++rows;
        QCOMPARE(rows, 4);
    }

    void mappedFileHeldOnlyWhileReading()
    {
#ifndef Q_OS_LINUX
        QSKIP("the maps of a process are read from /proc");
#endif
        sqlite3 *raw = nullptr;
        const QByteArray uri = "file:" + QFile::encodeName(m_database) + "?mode=ro";
        QCOMPARE(sqlite3_open_v2(uri.constData(), &raw, dw::readOnlyOpenFlags(), nullptr), SQLITE_OK);
        dw::SqliteHandle handle(raw);
        dw::enableMappedReads(handle.get());
        dw::SqliteConnection db(std::move(handle));
        QVERIFY(!mapped(m_database));

        const QString sql = QStringLiteral("SELECT id FROM directorio ORDER BY id");
        dw::DbError error;
        auto first = db.query(sql, {}, error);
        auto second = db.query(sql, {}, error);
        QVERIFY(first && second);
        QVERIFY(first->next());
        QVERIFY(second->next());
        QVERIFY(mapped(m_database));
        int rows = 1;
        while (first->next())
            ++rows;
        QCOMPARE(rows, 4);
        QVERIFY2(mapped(m_database), "a statement still reads");
        second.reset(); // given up half-way
        QVERIFY(!mapped(m_database));

        // The next statement maps the file again and reads the same rows.
        QCOMPARE(column(db, sql),
                 QStringList(
                     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QVERIFY(!mapped(m_database));
        QVERIFY(!first->next());
        QVERIFY(!first->error());
    }

    void awkwardFilesOpenWithoutTrace()
    {
        // A name SQLite would read as URI syntax, in a database left in WAL mode.
        const QString folder = path(QStringLiteral("año 100%#?"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("zemparol ñ.mdb"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA journal_mode = WAL; CREATE TABLE directorio (id INTEGER);"
                              "INSERT INTO directorio VALUES (7);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        const QStringList before = QDir(folder).entryList(QDir::Files);
        {
            Transaction transaction;
            QVERIFY2(testsupport::connectAccess(transaction, file), qPrintable(transaction.SQLErrText));
            QCOMPARE(column(*transaction.connection(), QStringLiteral("SELECT id FROM directorio")),
                     QStringList(QStringLiteral("7")));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }

    void databaseIsNeverWritten_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("insert") << QStringLiteral("INSERT INTO directorio (id) VALUES (9)");
        QTest::newRow("update") << QStringLiteral("UPDATE directorio SET nombre = 'x'");
        QTest::newRow("delete") << QStringLiteral("DELETE FROM directorio");
        QTest::newRow("create") << QStringLiteral("CREATE TABLE t (a)");
        QTest::newRow("temporary table") << QStringLiteral("CREATE TEMP TABLE t (a)");
        QTest::newRow("drop") << QStringLiteral("DROP TABLE directorio");
        QTest::newRow("alter") << QStringLiteral("ALTER TABLE directorio ADD COLUMN x");
        QTest::newRow("attach") << QStringLiteral("ATTACH DATABASE 'other.db' AS o");
        QTest::newRow("pragma write") << QStringLiteral("PRAGMA user_version = 7");
        QTest::newRow("pragma schema") << QStringLiteral("PRAGMA writable_schema = ON");
        QTest::newRow("vacuum") << QStringLiteral("VACUUM");
        QTest::newRow("begin") << QStringLiteral("BEGIN IMMEDIATE");
    }
    void databaseIsNeverWritten()
    {
        QFETCH(QString, statement);
        const QByteArray before = fileHash(m_database);
        QVERIFY(!before.isEmpty());
        {
            Transaction transaction;
            QVERIFY(testsupport::connectAccess(transaction, m_database));
            dw::DbError error;
            auto cursor = transaction.connection()->query(statement, {}, error);
            if (cursor) {
                QVERIFY(!cursor->next());
                QVERIFY(cursor->error());
            } else {
                QCOMPARE(error.code, dw::dberror::ReadOnly);
                QVERIFY2(error.text.contains(u"sólo para lectura"), qPrintable(error.text));
            }
            QCOMPARE(column(*transaction.connection(), QStringLiteral("SELECT count(*) FROM directorio")),
                     QStringList(QStringLiteral("4")));
        }
        QCOMPARE(fileHash(m_database), before);
        QVERIFY(!QFile::exists(m_database + QStringLiteral("-journal")));
        QVERIFY(!QFile::exists(path(QStringLiteral("other.db"))));
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
