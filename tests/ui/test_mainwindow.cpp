// The main window as built: its form, its state right after construction,
// the page switches, the style sheets and themes, the language switch and
// dragging the frameless window.
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTextDocumentFragment>
#include <QtTest>

#include "app/language.h"
#include "platform/platform.h"
#include "platform/sim/bar/simbar.h"
#include "platform/sim/simplatform.h"
#include "messageboxwatch.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/mainwindow.h"
#include "ui/maskwidget.h"

namespace {

// One row of the form table: an object name and the class it must have, as C strings;
// formWidgets_data turns each row into a test row tagged with the name.
struct FormEntry {
    const char* name;
    const char* className;
};

// Every widget and layout of the form with its class, in form order.
const FormEntry kForm[] = {
#include "mainwindowform.inc"
};

// Looks up a descendant by type and object name; on a miss it warns with both the class and the
// name, then returns null, so the log says which lookup failed before the caller uses the result.
template <typename T>
T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// The event carries the local position from mapFromGlobal and the global one, and is delivered
// synchronously, so the window's handlers have run when this returns; `button` is the button that
// changed and `buttons` those held after the event.
void sendMouse(QWidget& window, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, window.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

// product.ini beside the test executable; init removes it before every test, so each starts
// without stored settings.
QString settingsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/product.ini");
}

// True only if the file opened and every byte was written; any earlier content is replaced.
bool writeSettings(const QByteArray& content)
{
    QFile file(settingsPath());
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

// The platform is built once for all tests and m_system points into it, so it is valid as long as
// m_platform lives; tests plug bars before they construct a window so that the window lists them.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Slots run in declaration order, so the window shared by the formWidgets rows exists only
    // until stateAfterConstruction resets it.
    void formWidgets_data();
    void formWidgets();
    void stateAfterConstruction();
    void emptyGridRowsTakeNoSpace_data();
    void emptyGridRowsTakeNoSpace();
    void pageSwitches_data();
    void pageSwitches();
    void pageSwitchRereadsSliders_data();
    void pageSwitchRereadsSliders();

    void changeStyle_data();
    void changeStyle();
    void sameSheetNotReapplied();
    void missingSheetLeavesStyle();
    void sheetWithoutPaletteColourKeepsPalette();
    void themeButtonSwitchesWholeWindow();
    void themeSetsListIconsExceptCurrent();

    void languageSwitchCancelled();
    void languageSwitchWritesAndRestarts_data();
    void languageSwitchWritesAndRestarts();
    void chineseForm();
    void rowsAndHeadsLineUp();
    void disabledSwitchShowsItsState_data();
    void disabledSwitchShowsItsState();

    void dragMovesWindow();
    void dragRestoresMaximisedAfterThreshold();

private:
    // A style sheet file with that content; its path, or empty on failure.
    QString writeSheet(const QString& name, const QByteArray& content)
    {
        // Each name gives its own file in the temporary directory; changeStyle passes its data
        // tag, so every row writes a separate sheet.
        const QString path = m_sheets.filePath(name + QStringLiteral(".css"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // Removed together with the sheets in it when the test object is destroyed.
    QTemporaryDir m_sheets;
    std::unique_ptr<SimPlatform> m_platform;  // the simulated bars the windows list
    // Not owning: the system belongs to m_platform and is set in initTestCase.
    SimSystem* m_system = nullptr;
    std::unique_ptr<MainWindow> m_formWindow;  // one window for the whole walk
};

void TestMainWindow::initTestCase()
{
    // Registers the compiled resources so the ":/qss/..." paths resolve before any window loads
    // its sheets or its movie.
    Q_INIT_RESOURCE(resources);
    m_platform = std::make_unique<SimPlatform>();
    m_system = &m_platform->system();
    // Without a valid directory every writeSheet call would return an empty path.
    QVERIFY(m_sheets.isValid());
}

void TestMainWindow::init()
{
    QFile::remove(settingsPath());
    // The language tests and chineseForm set this process-wide flag; each test starts with it
    // false.
    g_languageCN = false;
}

void TestMainWindow::formWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    for (const FormEntry& entry : kForm)
        QTest::newRow(entry.name) << QString::fromLatin1(entry.name) << QString::fromLatin1(entry.className);
    // The title bar buttons are checked as QPushButton in addition to the table rows.
    for (const char* button : {"btnMinimize", "btnMaximize", "btnCloseWindow", "btnModeLight", "btnLanguage"})
        QTest::newRow(button) << QString::fromLatin1(button) << QStringLiteral("QPushButton");
}

void TestMainWindow::formWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    // Built on the first row and kept for all the others, so the long form table costs a single
    // window construction.
    if (!m_formWindow)
        m_formWindow = std::make_unique<MainWindow>(nullptr, *m_platform);
    MainWindow& window = *m_formWindow;
    // The table's MainWindow row names the window itself, which findChild does not search; it only
    // looks through descendants.
    const QObject* found = name == QLatin1String("MainWindow") ? &window : window.findChild<QObject*>(name);
    QVERIFY2(found, qPrintable(name));
    // For the window itself the class must be MainWindow, whatever class the table lists for it.
    const QString expected = name == QLatin1String("MainWindow") ? QStringLiteral("MainWindow") : className;
    QCOMPARE(QString::fromLatin1(found->metaObject()->className()), expected);
}

void TestMainWindow::stateAfterConstruction()
{
    // Drops the shared window, so this test sees a fresh one and no later test keeps it alive.
    m_formWindow.reset();
    MainWindow window(nullptr, *m_platform);
    QCOMPARE(window.windowTitle(), QStringLiteral("VelQuarin Oria"));
    // No system title bar, which is why the window has its own drag handling tested below.
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(child<QStackedWidget>(window, "stackedWidgetMain")->currentIndex(), 0);
    QCOMPARE(child<QStackedWidget>(window, "stackedWidgetControl")->currentIndex(), 0);
    QVERIFY(child<QToolButton>(window, "btnNavControl")->isChecked());
    QVERIFY(!child<QToolButton>(window, "btnNavSupport")->isChecked());
    QVERIFY(child<QToolButton>(window, "btnVideoControl")->isChecked());
    QVERIFY(!child<QToolButton>(window, "btnColorControl")->isChecked());

    // These buttons work as toggles.
    for (const char* checkable : {"btnMirror", "btnHD", "btnDevInfoExtend", "btnDevUpdateExtend",
                                  "btnDevSupportExtend"})
        QVERIFY2(child<QPushButton>(window, checkable)->isCheckable(), checkable);
    // isHidden, not isVisible: the window is never shown here, so isVisible would be false for
    // every widget.
    for (const char* hidden : {"labelAuto", "checkBoxBrigtness", "checkBoxContract", "checkBoxHue",
                               "checkBoxSaturation", "checkBoxSharpness", "labelHDR", "btnHDR", "widgetHDR",
                               "label_xmos", "label_xmosVer", "btnAudioVersionPrompt", "progressBarUpdate"})
        QVERIFY2(child<QWidget>(window, hidden)->isHidden(), hidden);

    auto* list = child<QListWidget>(window, "listWidgetCamera");
    // The same 60 x 36 size at which themeSetsListIconsExceptCurrent renders the row icons.
    QCOMPARE(list->iconSize(), QSize(60, 36));
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QMovie* loading = child<QLabel>(window, "labelloading")->movie();
    QVERIFY(loading);
    QCOMPARE(loading->fileName(), QStringLiteral(":/qss/light/loading.gif"));
    // QMovie speed is a percentage, so 300 plays the animation at three times its normal rate.
    QCOMPARE(loading->speed(), 300);
    // The window opens the links itself, to say where no browser opens.
    QVERIFY(!child<QLabel>(window, "labelHyperlinksUserGuide")->openExternalLinks());
    // The label still takes focus by keyboard, although it does not open links itself.
    QCOMPARE(child<QLabel>(window, "labelHyperlinksUserGuide")->focusPolicy(), Qt::TabFocus);
}

void TestMainWindow::emptyGridRowsTakeNoSpace_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("rowBefore");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("spacing");
    // For the colour page, rows 4 and 6 around the empty row 5 must be one 24-pixel spacing apart;
    // an empty row counted with a spacing of its own on each side would give 48.
    QTest::newRow("video page, row 8") << "gridLayout_7" << 7 << 9 << 0;
    QTest::newRow("colour page, row 5") << "gridLayout_3" << 4 << 6 << 24;
}

void TestMainWindow::emptyGridRowsTakeNoSpace()
{
    QFETCH(QString, grid);
    QFETCH(int, rowBefore);
    QFETCH(int, rowAfter);
    QFETCH(int, spacing);
    MainWindow window(nullptr, *m_platform);
    // The window is shown and the layout's parent sized to its hint so that the cells get real
    // geometry; activate lays them out now instead of on a later event.
    window.show();
    auto* layout = window.findChild<QGridLayout*>(grid);
    QVERIFY(layout);
    layout->parentWidget()->resize(layout->parentWidget()->sizeHint());
    layout->activate();
    // QRect::bottom is top + height - 1, hence the extra -1 to get the pixel gap.
    QCOMPARE(layout->cellRect(rowAfter, 0).top() - layout->cellRect(rowBefore, 0).bottom() - 1, spacing);
}

void TestMainWindow::pageSwitches_data()
{
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QString>("firstButton");
    QTest::addColumn<QString>("secondButton");
    // Each row names a stack and the buttons for its pages 0 and 1.
    QTest::newRow("main pages") << "stackedWidgetMain" << "btnNavControl" << "btnNavSupport";
    QTest::newRow("control sub-pages") << "stackedWidgetControl" << "btnVideoControl" << "btnColorControl";
}

// The clicked button is checked and shows its page, the other is unchecked;
// clicking the checked button again keeps it checked.
void TestMainWindow::pageSwitches()
{
    QFETCH(QString, stack);
    QFETCH(QString, firstButton);
    QFETCH(QString, secondButton);
    MainWindow window(nullptr, *m_platform);
    auto* pages = window.findChild<QStackedWidget*>(stack);
    auto* first = window.findChild<QToolButton*>(firstButton);
    auto* second = window.findChild<QToolButton*>(secondButton);

    // The second button is clicked twice to check that clicking the checked button keeps it
    // checked, then the first to go back.
    for (QToolButton* clicked : {second, second, first}) {
        clicked->click();
        const bool firstClicked = clicked == first;
        QCOMPARE(pages->currentIndex(), firstClicked ? 0 : 1);
        QCOMPARE(first->isChecked(), firstClicked);
        QCOMPARE(second->isChecked(), !firstClicked);
    }
}

void TestMainWindow::pageSwitchRereadsSliders_data()
{
    QTest::addColumn<QString>("before");   // clicked before the camera changes, empty for none
    QTest::addColumn<QString>("clicked");  // clicked after
    QTest::addColumn<bool>("reread");
    // Only the switches to Controls and to Color Adjustment expect the new value; the "before"
    // click puts the window on the other page first.
    QTest::newRow("back to Controls") << "btnNavSupport" << "btnNavControl" << true;
    QTest::newRow("to Support") << "" << "btnNavSupport" << false;
    QTest::newRow("to Color Adjustment") << "" << "btnColorControl" << true;
    QTest::newRow("back to Video") << "btnColorControl" << "btnVideoControl" << false;
}

// Coming to the Controls page or the Color Adjustment sub-page with a camera
// open shows the camera's current values, also those changed meanwhile by
// another program; the other switches leave the sliders as they are.
void TestMainWindow::pageSwitchRereadsSliders()
{
    QFETCH(QString, before);
    QFETCH(QString, clicked);
    QFETCH(bool, reread);
    // Plugged before the window is constructed, so the window finds the bar and opens its camera.
    const int id = m_system->plugVideoBar(0);
    const auto unplug = qScopeGuard([this, id] { m_system->unplug(id); });  // also when a check fails
    MainWindow window(nullptr, *m_platform);
    auto* brightness = child<QSlider>(window, "sliderBrightness");
    QVERIFY(brightness->isEnabled());  // the bar's camera is open
    // This click comes before the value changes, so only the later click could pick the change up.
    if (!before.isEmpty())
        window.findChild<QToolButton*>(before)->click();
    const int shown = brightness->value();
    // A neighbouring value inside the slider range: with shown 100 and maximum 100 it is 99,
    // otherwise shown + 1.
    const int changed = shown == brightness->maximum() ? shown - 1 : shown + 1;
    // The value is changed on the bar itself, bypassing the window, as another program would.
    QCOMPARE(m_system->bar(id)->propertySet(simbar::CameraProperty::Brightness, changed, false), status::Ok);

    window.findChild<QToolButton*>(clicked)->click();
    // Rows that reread expect the camera's new value; the others the value shown before it
    // changed.
    QCOMPARE(brightness->value(), reread ? changed : shown);
}

void TestMainWindow::changeStyle_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("colour");
    // The expected colour is in QColor::name form, lower case: "#F5F5F5" in the sheet is compared
    // as "#f5f5f5".
    QTest::newRow("light first line") << QByteArray("QPalette{background:#F5F5F5;}*{outline:0px;color:#D7E2E9;}")
                                      << "#f5f5f5";
    QTest::newRow("dark first line") << QByteArray("QPalette{background:#1e1e1f;}*{outline:0px;color:#D7E2E9;}")
                                     << "#1e1e1f";
    // A sheet saved with a UTF-8 byte order mark must give the same colour, so the mark has to be
    // dropped before the colour is read at its index.
    QTest::newRow("byte-order mark is not text")
        << QByteArray("\xEF\xBB\xBFQPalette{background:#123456;}*{outline:0px;}") << "#123456";
}

// The palette comes from the colour at index 20 of the sheet's text.
void TestMainWindow::changeStyle()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, colour);
    MainWindow window(nullptr, *m_platform);
    const QString path = writeSheet(QString::fromLatin1(QTest::currentDataTag()), content);
    QVERIFY(!path.isEmpty());

    window.changeStyle(path);
    // 0xFEFF is the byte order mark once decoded; the applied sheet must not keep it.
    QVERIFY(!window.styleSheet().startsWith(QChar(0xFEFF)));
    // "QPalette{background:" is 20 characters long, so the colour read at index 20 begins right
    // after it, e.g. "#1e1e1f".
    QVERIFY(window.styleSheet().startsWith(QLatin1String("QPalette{background:")));
    // Only the Button role is compared.
    QCOMPARE(window.palette().color(QPalette::Button).name(), colour);
}

// The same sheet again changes nothing: the window is not restyled.
void TestMainWindow::sameSheetNotReapplied()
{
    MainWindow window(nullptr, *m_platform);
    const QString path = writeSheet(QStringLiteral("same"), "QPalette{background:#abcdef;}*{outline:0px;}");
    QVERIFY(!path.isEmpty());

    window.changeStyle(path);
    QCOMPARE(window.styleSheet(), QStringLiteral("QPalette{background:#abcdef;}*{outline:0px;}"));
    // Counts StyleChange events reaching the window; returning false lets every event through
    // unchanged.
    struct StyleChanges : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::StyleChange ? 1 : 0;
            return false;
        }
    } changes;
    // Installed after the first apply, so only the second call with the same path is counted.
    window.installEventFilter(&changes);
    window.changeStyle(path);
    QCOMPARE(changes.count, 0);
}

void TestMainWindow::missingSheetLeavesStyle()
{
    MainWindow window(nullptr, *m_platform);
    // A known sheet, set directly, to see whether it survives the failed changes.
    window.setStyleSheet(QStringLiteral("QWidget{}"));
    const QString missing = m_sheets.filePath(QStringLiteral("missing.css"));
    // ignoreMessage silences this exact warning and also makes the test fail if the warning is
    // never printed.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("read style failed. ") + missing));
    window.changeStyle(missing);
    QCOMPARE(window.styleSheet(), QStringLiteral("QWidget{}"));

    window.changeStyle(QString());  // an empty path does nothing
    QCOMPARE(window.styleSheet(), QStringLiteral("QWidget{}"));
}

void TestMainWindow::sheetWithoutPaletteColourKeepsPalette()
{
    MainWindow window(nullptr, *m_platform);
    // QPalette(QColor) builds a palette from that button colour, so Button is blue before the
    // change.
    window.setPalette(QPalette(QColor(Qt::blue)));
    const QString path = writeSheet(QStringLiteral("nopalette"), "QLabel{color:red;}");
    QVERIFY(!path.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("style has no palette colour, palette kept: ") + path));
    window.changeStyle(path);
    // The sheet is still applied; only the palette stays as it was.
    QCOMPARE(window.styleSheet(), QStringLiteral("QLabel{color:red;}"));
    QCOMPARE(window.palette().color(QPalette::Button), QColor(Qt::blue));
}

void TestMainWindow::themeButtonSwitchesWholeWindow()
{
    MainWindow window(nullptr, *m_platform);
    // Each click flips the theme: from the light start the first goes dark, the second back to
    // light.
    auto* themeButton = child<QPushButton>(window, "btnModeLight");
    QLabel* loading = child<QLabel>(window, "labelloading");

    themeButton->click();
    QVERIFY(window.styleSheet().startsWith(QLatin1String("QPalette{background:#1e1e1f;}")));
    QCOMPARE(window.palette().color(QPalette::Button).name(), QStringLiteral("#1e1e1f"));
    // The loading animation follows the theme.
    QCOMPARE(loading->movie()->fileName(), QStringLiteral(":/qss/dark/loading.gif"));

    themeButton->click();
    QVERIFY(window.styleSheet().startsWith(QLatin1String("QPalette{background:#F5F5F5;}")));
    QCOMPARE(loading->movie()->fileName(), QStringLiteral(":/qss/light/loading.gif"));
}

// Rows other than the current one take the theme's device icon; the current
// row keeps the highlighted icon of the selection.
void TestMainWindow::themeSetsListIconsExceptCurrent()
{
    // Two bars, so the list has two rows and one of them is not the current one.
    const int first = m_system->plugVideoBar(0);
    const int second = m_system->plugVideoBar(0);
    {
        // The window lives in an inner scope so it is destroyed before the bars are unplugged.
        MainWindow window(nullptr, *m_platform);
        auto* list = child<QListWidget>(window, "listWidgetCamera");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentRow(), 0);
        // Icons are compared as images rendered at the list's 60 x 36 size, not as QIcon objects.
        const auto image = [](const QIcon& icon) { return icon.pixmap(60, 36).toImage(); };
        // The current row's icon, taken before any theme change.
        const QImage selected = image(list->item(0)->icon());

        child<QPushButton>(window, "btnModeLight")->click();
        QCOMPARE(image(list->item(1)->icon()), image(QIcon(QStringLiteral(":/qss/dark/kv-icon-dark.png"))));
        QCOMPARE(image(list->item(0)->icon()), selected);

        child<QPushButton>(window, "btnModeLight")->click();
        QCOMPARE(image(list->item(1)->icon()), image(QIcon(QStringLiteral(":/qss/light/kv-icon-normal.png"))));
        QCOMPARE(image(list->item(0)->icon()), selected);
    }
    m_system->unplug(second);
    m_system->unplug(first);
}

void TestMainWindow::languageSwitchCancelled()
{
    MainWindow window(nullptr, *m_platform);
    // The overlay covers a window on screen (Qt 6 does not show a hidden
    // parent for its dialog).
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSize questionSize;
    bool dimmed = false;
    // Registered before the click; the checks after the click rely on the question having been
    // answered, and cancelled here, before click() returns.
    whenMessageBoxShows([&](FormCustomizeMessagebox* box) {
        questionSize = box->size();
        dimmed = MaskWidget::instance()->isVisible();
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    child<QPushButton>(window, "btnLanguage")->click();
    QCOMPARE(questionSize, QSize(450, 180));
    QVERIFY(dimmed);  // the window's overlay covers it while the question is open
    // Cancelling takes the overlay away again.
    QVERIFY(!MaskWidget::instance()->isVisible());
    QVERIFY(!g_languageCN);
    // A cancelled switch writes no settings file.
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestMainWindow::languageSwitchWritesAndRestarts_data()
{
    QTest::addColumn<QByteArray>("storedStyle");  // the [style] index in product.ini, empty for none
    QTest::addColumn<bool>("themeButton");        // the theme button is clicked before the switch
    QTest::addColumn<bool>("chineseBefore");
    QTest::addColumn<QString>("writtenIndex");
    QTest::newRow("light, to Chinese") << QByteArray() << false << false << "0";
    QTest::newRow("dark by the theme button, to Chinese") << QByteArray() << true << false << "1";
    QTest::newRow("dark as read, to English") << QByteArray("1") << false << true << "1";
    // Stored dark plus one theme click gives light, so "0" is written.
    QTest::newRow("dark as read, one click gives light") << QByteArray("1") << true << false << "0";
    // Any index other than "0" makes the window start dark, and it is written back as read.
    QTest::newRow("index 2 as read is written unchanged") << QByteArray("2") << false << false << "2";
}

// The switch writes the style index and the flipped language, then ends the
// event loop with the restart code a second later; the theme thus survives
// the restart.
void TestMainWindow::languageSwitchWritesAndRestarts()
{
    QFETCH(QByteArray, storedStyle);
    QFETCH(bool, themeButton);
    QFETCH(bool, chineseBefore);
    QFETCH(QString, writtenIndex);
    if (!storedStyle.isEmpty())
        QVERIFY(writeSettings("[style]\nindex=" + storedStyle + "\n"));
    g_languageCN = chineseBefore;

    MainWindow window(nullptr, *m_platform);
    if (themeButton)
        child<QPushButton>(window, "btnModeLight")->click();
    // Every written index other than "0" expects the dark sheet.
    const bool dark = writtenIndex != QLatin1String("0");
    QCOMPARE(window.styleSheet().startsWith(QLatin1String("QPalette{background:#1e1e1f;}")), dark);
    whenMessageBoxShows([](FormCustomizeMessagebox* box) {
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    // Started before the click, to measure the delay before the loop ends.
    QElapsedTimer clock;
    clock.start();
    child<QPushButton>(window, "btnLanguage")->click();

    QCOMPARE(g_languageCN, !chineseBefore);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // The language is stored as the flipped flag in text form: "true" when switching to Chinese.
    QCOMPARE(settings.value(QStringLiteral("/ChangeLanguage/LanguageCN")).toString(),
             chineseBefore ? QStringLiteral("false") : QStringLiteral("true"));
    QCOMPARE(settings.value(QStringLiteral("/style/index")).toString(), writtenIndex);

    // The application's own loop, as the start-up code runs it: unlike a local
    // loop it clears the quit request when it returns, so later rows can run
    // their dialogs.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // Ends the loop with -1 after five seconds, so a missing restart fails the comparison instead
    // of hanging the run.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(5000);
    QCOMPARE(QCoreApplication::exec(), 773);
    // At least 900 ms leaves room for timer slack below the one-second delay.
    QVERIFY(clock.elapsed() >= 900);
    window.changeStyle(QStringLiteral(":/qss/light.css"));  // light again for the next tests
}

// With the Chinese translation installed every text of the form is Chinese.
void TestMainWindow::chineseForm()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
    // Installed before the window is constructed, so its texts are translated when they are set.
    QCoreApplication::installTranslator(&translator);
    g_languageCN = true;
    {
        MainWindow window(nullptr, *m_platform);
        // Three or more ASCII letters in a row count as untranslated text; runs of one or two
        // letters pass.
        const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
        // What a label shows: rich text (the links) without its markup.
        for (QLabel* label : window.findChildren<QLabel*>()) {
            const QString shown = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
            QVERIFY2(!shown.contains(latin), qPrintable(label->objectName() + ": " + shown));
        }
        // Button texts are plain, so they are checked as they stand.
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
            QVERIFY2(!button->text().contains(latin), qPrintable(button->objectName() + ": " + button->text()));
        QCOMPARE(child<QToolButton>(window, "btnNavControl")->text(), QStringLiteral("控制"));
    }
    // Removed so later tests see the untranslated texts again.
    QCoreApplication::removeTranslator(&translator);
}

void TestMainWindow::dragMovesWindow()
{
    MainWindow window(nullptr, *m_platform);
    // Without this the 400 x 300 geometry could be enlarged to the window's minimum size.
    window.setMinimumSize(0, 0);
    window.showNormal();
    window.setGeometry(100, 100, 400, 300);
    QVERIFY(!window.isMaximized());
    const QPoint start = window.pos();

    // Press at (50, 20) in the window and move to (80, 60): the window must move by the same (30,
    // 40).
    sendMouse(window, QEvent::MouseButtonPress, start + QPoint(50, 20), Qt::LeftButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, start + QPoint(80, 60), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.pos(), start + QPoint(30, 40));
    sendMouse(window, QEvent::MouseButtonRelease, start + QPoint(80, 60), Qt::LeftButton, Qt::NoButton);
    // After the release a move, even a large one, leaves the window where it is.
    sendMouse(window, QEvent::MouseMove, start + QPoint(200, 200), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window.pos(), start + QPoint(30, 40));  // released: no longer follows

    // A right press does not drag.
    sendMouse(window, QEvent::MouseButtonPress, start + QPoint(80, 60), Qt::RightButton, Qt::RightButton);
    // The window stays at the (30, 40) offset from its start.
    sendMouse(window, QEvent::MouseMove, start + QPoint(10, 10), Qt::NoButton, Qt::RightButton);
    QCOMPARE(window.pos(), start + QPoint(30, 40));
}

// The maximised window stays put for 14 moves and comes out on the 15th,
// under the cursor at the same relative horizontal position.
void TestMainWindow::dragRestoresMaximisedAfterThreshold()
{
    MainWindow window(nullptr, *m_platform);
    window.setMinimumSize(0, 0);
    window.showNormal();
    // Set before maximising, so the normal geometry to come back to is 400 x 300.
    window.setGeometry(50, 40, 400, 300);
    window.showMaximized();
    QVERIFY(window.isMaximized());
    const QRect maximised = window.geometry();
    const QRect normal = window.normalGeometry();

    // Pressed in the horizontal middle of the maximised window, 10 pixels below its top.
    const QPoint press = maximised.topLeft() + QPoint(maximised.width() / 2, 10);
    sendMouse(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    const QPoint offset = press - window.pos();
    const QPoint cursor = press + QPoint(20, 30);
    // The same position is sent each time, so what brings the window out is the number of moves,
    // not the distance.
    for (int move = 1; move <= 14; ++move) {
        sendMouse(window, QEvent::MouseMove, cursor, Qt::NoButton, Qt::LeftButton);
        QVERIFY2(window.isMaximized(), qPrintable(QString::number(move)));
    }
    sendMouse(window, QEvent::MouseMove, cursor, Qt::NoButton, Qt::LeftButton);
    QVERIFY(!window.isMaximized());
    // The press keeps its share of the width: with a maximised width of 1920, a normal one of 400
    // and an offset of 960, scaledX is 960 * 400 / 1920 = 200; the division truncates.
    const int scaledX = offset.x() * normal.width() / maximised.width();
    // The vertical offset is kept unscaled, and the restored window has its normal size.
    QCOMPARE(window.geometry(), QRect(QPoint(cursor.x() - scaledX, cursor.y() - offset.y()), normal.size()));
    // Once restored, the maximise button shows the maximise icon again.
    QVERIFY(child<QPushButton>(window, "btnMaximize")->styleSheet().contains(QLatin1String("icon-max.png")));

    // The next move drags the restored window along.
    sendMouse(window, QEvent::MouseMove, cursor + QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    // After restoring, the window follows the cursor by the same (5, 5).
    QCOMPARE(window.pos(), QPoint(cursor.x() - scaledX, cursor.y() - offset.y()) + QPoint(5, 5));
}

// Rows whose layouts leave their side margins to the style line up with
// their neighbours that give them.
void TestMainWindow::rowsAndHeadsLineUp()
{
    MainWindow window(nullptr, *m_platform);
    // A fixed size, so the layouts place their rows the same way on every run.
    window.resize(1602, 900);
    window.show();
    const auto left = [&](const char* name) { return child<QWidget>(window, name)->mapTo(&window, QPoint()).x(); };
    QCOMPARE(left("labelHDR_3"), left("labelHDR_2"));  // "HD:" under "Mirror:"
    // Allows two pixels of difference between the two extend buttons.
    QVERIFY(qAbs(left("btnDevInfoExtend") - left("btnDevSupportExtend")) <= 2);
}

void TestMainWindow::disabledSwitchShowsItsState_data()
{
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<int>("dark");
    for (const char* name : {"btnMirror", "btnHD"}) {
        // addRow formats the tag, e.g. "btnMirror dark".
        QTest::addRow("%s light", name) << name << 0;
        QTest::addRow("%s dark", name) << name << 1;
    }
}

void TestMainWindow::disabledSwitchShowsItsState()
{
    QFETCH(QString, switchName);
    QFETCH(int, dark);
    MainWindow window(nullptr, *m_platform);
    // A nonzero dark row loads the dark sheet, zero the light one.
    window.changeStyle(dark ? QStringLiteral(":/qss/dark.css") : QStringLiteral(":/qss/light.css"));
    window.show();
    auto* button = child<QPushButton>(window, qPrintable(switchName));
    // The switch is disabled first, then grabbed in both states.
    button->setEnabled(false);
    button->setChecked(false);
    const QImage off = button->grab().toImage();
    button->setChecked(true);
    const QImage on = button->grab().toImage();
    // Light is restored before the check, because a failed QVERIFY returns at once and would leave
    // the dark sheet for later tests.
    window.changeStyle(QStringLiteral(":/qss/light.css"));
    // Even disabled, the checked switch must look different from the unchecked one.
    QVERIFY(on != off);
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order:
// initTestCase once, init before each test.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
