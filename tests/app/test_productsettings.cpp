/*
 * Tests ProductSettings, which reads and writes product.ini in a given folder: defaults when the
 * file is absent, parsing of each key, the keys written on close and on a language switch, a
 * warning when writing fails, and the move to the user configuration folder when the given folder
 * is not writable. Every test gets a fresh temporary directory from init, removed again by
 * cleanup. The getters read the file at each call, so a file written after the object is built is
 * still seen.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "app/productsettings.h"

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

class TestProductSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaultsWithoutFile();
    void valuesFromFile_data();
    void valuesFromFile();
    void closeWritesEveryKey();
    void languageSwitchKeepsOtherKeys();
    void unwritableFileIsLogged();
    void readOnlyProgramFolderUsesTheUserConfigFolder();

private:
    QTemporaryDir* m_dir = nullptr;
};

void TestProductSettings::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestProductSettings::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void TestProductSettings::defaultsWithoutFile()
{
    const ProductSettings settings(m_dir->path());
    QCOMPARE(settings.filePath(), m_dir->path() + "/product.ini");
    QCOMPARE(settings.languageCN(), false);
    QCOMPARE(settings.productFamily(), 0);
    const ProductSettings::WindowValues values = settings.windowValues();
    QCOMPARE(values.productFamily, 0);
    // Without a file the frame is the empty rectangle at 0,0, and family and style are 0.
    QCOMPARE(values.lastFrame, QRect(0, 0, 0, 0));
    QCOMPARE(values.styleIndex, 0);
    QVERIFY(!QFileInfo::exists(settings.filePath()));  // reading creates nothing
}

void TestProductSettings::valuesFromFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("languageCN");
    QTest::addColumn<int>("family");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("style");
    QTest::newRow("everything")
        << QByteArray("[ChangeLanguage]\nLanguageCN=true\n[product_model]\nmain=1\n"
                      "[window]\nleft=-8\ntop=20\nwidth=1440\nheight=772\n[style]\nindex=2\n")
        << true << 1 << QRect(-8, 20, 1440, 772) << 2;
    // Family 2 is returned as stored, although it lies outside the table.
    QTest::newRow("family outside the table") << QByteArray("[product_model]\nmain=2\n")
                                              << false << 2 << QRect(0, 0, 0, 0) << 0;
    // Values that do not parse fall back to the defaults: LanguageCN=0 reads as false, and "one"
    // and an empty index both read as 0.
    QTest::newRow("garbage values read as defaults")
        << QByteArray("[ChangeLanguage]\nLanguageCN=0\n[product_model]\nmain=one\n[style]\nindex=\n")
        << false << 0 << QRect(0, 0, 0, 0) << 0;
    // Binary bytes are not ini content and give every default.
    QTest::newRow("not an ini file") << QByteArray("\x01\x02 binary \xff\xfe") << false << 0
                                     << QRect(0, 0, 0, 0) << 0;
}

void TestProductSettings::valuesFromFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, languageCN);
    QFETCH(int, family);
    QFETCH(QRect, frame);
    QFETCH(int, style);
    const ProductSettings settings(m_dir->path());
    writeText(settings.filePath(), ini);
    QCOMPARE(settings.languageCN(), languageCN);
    QCOMPARE(settings.productFamily(), family);
    const ProductSettings::WindowValues values = settings.windowValues();
    QCOMPARE(values.productFamily, family);
    QCOMPARE(values.lastFrame, frame);
    QCOMPARE(values.styleIndex, style);
}

void TestProductSettings::closeWritesEveryKey()
{
    ProductSettings settings(m_dir->path());
    // The product family already in the file must survive saveOnClose, which writes window, style
    // and language.
    writeText(settings.filePath(), "[product_model]\nmain=1\n");
    settings.saveOnClose(QRect(-8, 20, 1440, 772), 2, true);

    const QString text = readText(settings.filePath());
    // The raw text is searched for each section and key=value line, so the keys are checked as
    // stored and not only as read back.
    for (const char* line : {"[window]", "left=-8", "top=20", "width=1440", "height=772", "[style]",
                             "index=2", "[ChangeLanguage]", "LanguageCN=true", "[product_model]", "main=1"})
        QVERIFY2(text.contains(QLatin1String(line)), line);

    const ProductSettings::WindowValues values = settings.windowValues();
    QCOMPARE(values.lastFrame, QRect(-8, 20, 1440, 772));
    QCOMPARE(values.styleIndex, 2);
    QCOMPARE(values.productFamily, 1);
    QCOMPARE(settings.languageCN(), true);
}

void TestProductSettings::languageSwitchKeepsOtherKeys()
{
    ProductSettings settings(m_dir->path());
    // saveStyleAndLanguage changes only style and language, so the frame saved before it stays.
    settings.saveOnClose(QRect(1, 2, 3, 4), 0, false);
    settings.saveStyleAndLanguage(1, true);
    QCOMPARE(settings.languageCN(), true);
    QCOMPARE(settings.windowValues().styleIndex, 1);
    QCOMPARE(settings.windowValues().lastFrame, QRect(1, 2, 3, 4));
}

void TestProductSettings::unwritableFileIsLogged()
{
    // A directory where the file should be: the write cannot succeed.
    QVERIFY(QDir(m_dir->path()).mkdir("product.ini"));
    ProductSettings settings(m_dir->path());
    // The warning must begin with this text, and the test fails if saveOnClose does not log it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cannot write settings file"));
    settings.saveOnClose(QRect(1, 2, 3, 4), 0, false);
}

void TestProductSettings::readOnlyProgramFolderUsesTheUserConfigFolder()
{
    // A folder nobody may write in, even the superuser the suite may run as.
    const QString program = QStringLiteral("/proc/self");
    QVERIFY(!QFileInfo(program).isWritable());
    const QTemporaryDir config;
    // Points the user configuration folder at a temporary directory, unset again once the file is
    // written.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    ProductSettings settings(program);
    settings.saveStyleAndLanguage(1, true);
    qunsetenv("XDG_CONFIG_HOME");
    // filePath still gives the configuration folder after XDG_CONFIG_HOME is unset, so the folder
    // was chosen by then, while a writable folder keeps the file in place.
    QCOMPARE(settings.filePath(), config.path() + "/velquarin-oria/product.ini");
    QVERIFY(ProductSettings(m_dir->path()).filePath().startsWith(m_dir->path()));
    QVERIFY(readText(settings.filePath()).contains("index=1"));
}

QTEST_GUILESS_MAIN(TestProductSettings)
#include "test_productsettings.moc"
