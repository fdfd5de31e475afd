// What a screen reader hears: every control that Tab reaches on each page
// of the window, and in the Simulator's window, has a name of its own (what
// it sets, not its value), in English and in Chinese; the support labels
// are links.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include "platform/sim/simulatorwindow.h"
#include "simwindowrig.h"

namespace {

// The controls of `top` that Tab can reach and that show, as (object name, accessible name).
QList<QPair<QString, QString>> focusableNames(QWidget* top)
{
    QList<QPair<QString, QString>> names;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(top))
            continue;
        // The editor inside a spin box hands its focus to its owner, which speaks for it.
        if (widget->focusProxy())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        names.append({widget->objectName(), accessible ? accessible->text(QAccessible::Name) : QString()});
    }
    return names;
}

// The window's (or the Simulator's) focusable controls on one page, in their order.
QList<QPair<QString, QString>> namesOn(const QString& page)
{
    SimWindowRig rig;
    rig.system().plugVideoBar(0);
    MainWindow& window = rig.open();
    std::unique_ptr<SimulatorWindow> simulator;
    QWidget* top = &window;
    if (page == QLatin1String("simulator")) {
        simulator = std::make_unique<SimulatorWindow>(rig.system());
        top = simulator.get();
    } else {
        // Tracking off: the direction pad, the zoom and the presets show.
        rig.widget<QComboBox>("comboBoxTrackMode")->setCurrentIndex(3);
        rig.widget<QAbstractButton>(qPrintable(page))->click();
    }
    top->show();
    return focusableNames(top);
}

// Letters in lower case: words, which a translation changes (unlike "HD").
bool hasWords(const QString& name)
{
    for (const QChar c : name)
        if (c.isLower())
            return true;
    return false;
}

}  // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void everyControlHasItsOwnName_data();
    void everyControlHasItsOwnName();
    void supportLabelsAreLinks();
};

void TestAccessibleNames::everyControlHasItsOwnName_data()
{
    QTest::addColumn<QString>("page");  // a page button, or "simulator"
    QTest::addColumn<bool>("chinese");
    for (bool chinese : {false, true}) {
        const char* language = chinese ? "Chinese" : "English";
        QTest::addRow("Video, %s", language) << "btnVideoControl" << chinese;
        QTest::addRow("Color Adjustment, %s", language) << "btnColorControl" << chinese;
        QTest::addRow("Support, %s", language) << "btnNavSupport" << chinese;
        QTest::addRow("Simulator, %s", language) << "simulator" << chinese;
    }
}

void TestAccessibleNames::everyControlHasItsOwnName()
{
    QFETCH(QString, page);
    QFETCH(bool, chinese);
    const auto english = namesOn(page);
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    const auto names = chinese ? namesOn(page) : english;
    QCoreApplication::removeTranslator(&translator);

    QVERIFY(names.size() > 3);
    QCOMPARE(names.size(), english.size());
    QMap<QString, QString> owners;  // accessible name -> object name
    for (int i = 0; i < names.size(); ++i) {
        const auto& [object, name] = names[i];
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(object + " has no name"));
        QVERIFY2(!owners.contains(name), qPrintable(QStringLiteral("%1 and %2 are both \"%3\"").arg(owners[name], object, name)));
        owners.insert(name, object);
        if (chinese && hasWords(name))
            QVERIFY2(name != english[i].second, qPrintable(object + " is not translated: " + name));
    }
}

void TestAccessibleNames::supportLabelsAreLinks()
{
    SimWindowRig rig;
    rig.system().plugVideoBar(0);
    MainWindow& window = rig.open();
    window.show();
    rig.widget<QAbstractButton>("btnNavSupport")->click();
    for (const char* name : {"labelHyperlinksUserGuide", "labelHyperlinksQuickStartGuide", "labelHyperlinksContactSupport"}) {
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(rig.widget<QLabel>(name));
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QVERIFY(link->actionInterface());
        QVERIFY(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    QAccessibleInterface* mode = QAccessible::queryAccessibleInterface(rig.widget<QComboBox>("comboBoxTrackMode"));
    QCOMPARE(mode->role(), QAccessible::ComboBox);
    QCOMPARE(mode->text(QAccessible::Name), QStringLiteral("Tracking mode"));
    QCOMPARE(mode->text(QAccessible::Value), rig.widget<QComboBox>("comboBoxTrackMode")->currentText());
}

QTEST_MAIN(TestAccessibleNames)
#include "test_accessiblenames.moc"
