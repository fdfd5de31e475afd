/*
 * Table-driven checks of the model catalogue: matching camera friendly names to model rows,
 * parsing vendor and product ids from device identity strings, branding per product family, and
 * connection state texts in two languages. Each function is called on its own with no shared
 * state, and the test needs no application object.
 */
#include <QtTest>

#include "app/modelcatalogue.h"

using namespace ModelCatalogue;

class TestModelCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void modelLookup_data();
    void modelLookup();
    void vendorProductParse_data();
    void vendorProductParse();
    void parseLogsDecimalIds();
    void branding_data();
    void branding();
    void stateText_data();
    void stateText();
};

void TestModelCatalogue::modelLookup_data()
{
    QTest::addColumn<QString>("friendlyName");
    QTest::addColumn<int>("model");
    QTest::newRow("exact row 5") << "Oria KX10" << 5;
    // Matching ignores case and finds the model name anywhere in the friendly name.
    QTest::newRow("row 5 inside, mixed case") << "VelQuarin oRIA kx10 Camera" << 5;
    QTest::newRow("first row") << "QX-T48-000" << 0;
    QTest::newRow("last row") << "USB ORBIT 01K" << 7;
    // When two model names occur, the row earlier in the table is returned.
    QTest::newRow("two names: earlier row wins") << "ORBIT 01K / ORBIT 100" << 1;
    // kNoModel is returned when nothing matches, and also for an empty name.
    QTest::newRow("no display name") << "Integrated Webcam" << kNoModel;
    QTest::newRow("empty") << "" << kNoModel;
}

void TestModelCatalogue::modelLookup()
{
    QFETCH(QString, friendlyName);
    QFETCH(int, model);
    QCOMPARE(modelIndexForName(friendlyName), model);
}

void TestModelCatalogue::vendorProductParse_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("vendor");
    QTest::addColumn<quint32>("product");
    // Put into both outputs before every call, so rows where parsing stops early expect this value
    // unchanged.
    const quint32 untouched = 0xDEADBEEF;
    // Lower-case vid_ and pid_, each with hex digits followed by '&', parse to 0x343B and 0x010E;
    // any text after that is ignored.
    QTest::newRow("bar") << "vid_343b&pid_010e&mi_00" << true << 0x343Bu << 0x010Eu;
    QTest::newRow("device path")
        << "\\\\?\\usb#vid_1d6b&pid_0104&mi_00#6&1a2b3c4d&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"
        << true << 0x1D6Bu << 0x0104u;
    // Upper-case prefixes are not found, so parsing fails without writing either output.
    QTest::newRow("upper case") << "VID_343B&PID_010E&MI_00" << false << untouched << untouched;
    QTest::newRow("empty") << "" << false << untouched << untouched;
    QTest::newRow("no vid") << "usb&pid_010e&" << false << untouched << untouched;
    QTest::newRow("no ampersand") << "vid_343b" << false << untouched << untouched;
    // An '&' ahead of vid_ makes parsing fail with both outputs unchanged.
    QTest::newRow("ampersand before vid") << "x&vid_343b&pid_010e&" << false << untouched << untouched;
    // An empty vendor text still succeeds and yields vendor 0.
    QTest::newRow("empty vendor text") << "vid_&pid_010e&" << true << 0u << 0x010Eu;
    // A product that is not hex fails after the vendor has already been written, and the product
    // is set to 0.
    QTest::newRow("product not hex") << "vid_343b&pid_01zz&" << false << 0x343Bu << 0u;
    QTest::newRow("no ampersand after pid") << "vid_343b&pid_010e" << false << untouched << untouched;
    QTest::newRow("pid missing") << "vid_343b&mi_00&" << false << untouched << untouched;
    QTest::newRow("ampersand before pid") << "vid_343b&mi_00&pid_010e&" << false << untouched << untouched;
}

void TestModelCatalogue::vendorProductParse()
{
    QFETCH(QString, identity);
    QFETCH(bool, ok);
    QFETCH(quint32, vendor);
    QFETCH(quint32, product);
    quint32 vendorId = 0xDEADBEEF;
    quint32 productId = 0xDEADBEEF;
    QCOMPARE(parseVendorProduct(identity, &vendorId, &productId), ok);
    QCOMPARE(vendorId, vendor);
    QCOMPARE(productId, product);
}

void TestModelCatalogue::parseLogsDecimalIds()
{
    // The parser logs both ids in decimal: 0x343B is 13371 and 0x010E is 270.
    QTest::ignoreMessage(QtDebugMsg, "vid: 13371  pid: 270");
    // Null output pointers are accepted; only the log line and the result are checked.
    QVERIFY(parseVendorProduct(QStringLiteral("vid_343b&pid_010e&mi_00"), nullptr, nullptr));
}

void TestModelCatalogue::branding_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<quint32>("vendor");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("token");
    QTest::newRow("family 0") << 0 << 0x1D6Bu << "QX" << "KV05";
    QTest::newRow("family 1") << 1 << 0x343Bu << "Velquarin" << "KX10";
    // Families without a row of their own, such as 2, 255 or -1, give empty branding with vendor
    // 0.
    QTest::newRow("family 2 lists nothing") << 2 << 0u << "" << "";
    QTest::newRow("unset family") << 255 << 0u << "" << "";
    QTest::newRow("negative") << -1 << 0u << "" << "";
}

void TestModelCatalogue::branding()
{
    QFETCH(int, family);
    QFETCH(quint32, vendor);
    QFETCH(QString, manufacturer);
    QFETCH(QString, token);
    const Branding row = brandingFor(family);
    QCOMPARE(row.vendorId, vendor);
    QCOMPARE(row.manufacturer, manufacturer);
    QCOMPARE(row.cameraNameToken, token);
}

void TestModelCatalogue::stateText_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("text");
    // State 0 is connected, 1 disconnected and 2 restarting; other values such as 3 or -1 give an
    // empty string in either language.
    QTest::newRow("connected en") << 0 << false << "CONNECTED";
    QTest::newRow("disconnected en") << 1 << false << "DISCONNECTED";
    QTest::newRow("connected zh") << 0 << true << QString::fromUtf8("已连接");
    QTest::newRow("disconnected zh") << 1 << true << QString::fromUtf8("未连接");
    QTest::newRow("restarting en") << 2 << false << "RESTARTING";
    QTest::newRow("restarting zh") << 2 << true << QString::fromUtf8("正在重启");
    QTest::newRow("unknown en") << 3 << false << "";
    QTest::newRow("unknown zh") << -1 << true << "";
}

void TestModelCatalogue::stateText()
{
    QFETCH(int, state);
    QFETCH(bool, chinese);
    QFETCH(QString, text);
    QCOMPARE(connectionStateText(state, chinese), text);
}

QTEST_APPLESS_MAIN(TestModelCatalogue)
#include "test_modelcatalogue.moc"
