// The Support page over a simulated bar: the collapsible sections, the link
// colours, the audio-version bubble, the factory reset and the version.
#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTranslator>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "app/constants.h"
#include "platform/extensionunitprotocol.h"
#include "ui/formprompt.h"
#include "simwindowrig.h"

namespace {

// Sends only a left press, with no release, at the widget's centre; in sectionsFoldAndUnfold a
// press alone must toggle a section title, and two presses must log "label mouse clicked" twice.
void press(QWidget* widget)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Builds a hover event at local point (1,1) with an old position of (0,0) and sends it straight to
// the widget, so the label's text can be checked right after the call without running the event
// loop.
void sendHover(QWidget* widget, QEvent::Type type)
{
    // Qt 6.3 added the global position and calls the older form deprecated.
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    QHoverEvent event(type, QPointF(1, 1), QPointF(widget->mapToGlobal(QPoint(1, 1))), QPointF(0, 0));
#else
    // Same event without a global position, for Qt versions before 6.3.
    QHoverEvent event(type, QPointF(1, 1), QPointF(0, 0));
#endif
    QCoreApplication::sendEvent(widget, &event);
}

// Stands in for the desktop's web browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Each URL passed to open(), in order; one click on a link must add exactly one.
    QList<QUrl> opened;
public slots:
    // QDesktopServices::setUrlHandler is given this slot by its name "open", so it must stay a
    // slot with that name and a const QUrl& argument.
    void open(const QUrl& url) { opened.append(url); }
};

// Test fixture: one simulated video bar is plugged before the main window opens, and then the
// Support page is chosen through its navigation button, so each test starts on that page with a
// bar present.
struct SupportPage
{
    SimWindowRig rig;
    // Shared handle to the simulated bar, used to read its settings and arm faults on it directly
    // instead of through the window.
    std::shared_ptr<simbar::SimBar> bar;

    SupportPage()
    {
        bar = rig.system().bar(rig.system().plugVideoBar(0));
        rig.open();
        rig.widget<QAbstractButton>("btnNavSupport")->click();
    }

    // Looks a child up by object name through the rig; T defaults to QWidget for tests that only
    // need visibility.
    template <typename T = QWidget>
    T* widget(const char* name) { return rig.widget<T>(name); }
    // Reads the mirror value stored in the bar itself, so factoryReset sees what the bar kept, not
    // what the page shows.
    int mirror() const { return bar->settings().mirror; }
    // Sets mirror to 1 with a raw extension-unit command, giving factoryReset a non-default value:
    // a reset the bar takes brings it back to 0, while a cancelled or refused reset leaves 1.
    void setMirror()
    {
        const xu::Block block{xu::CmdMirror, 1, 1, 0, 0, 0, 0, 0};
        QCOMPARE(bar->xuSet(xu::SelectorCommand, block.data(), block.size()), status::Ok);
    }
};

}  // namespace

class TestSupportPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    // Qt runs init() before every test function and data row, so each logCount counts only lines
    // written by that run.
    void init() { SimWindowRig::clearLog(); }

    void sectionsFoldAndUnfold_data();
    void sectionsFoldAndUnfold();
    void linksTakeTheHoverAndThemeColours_data();
    void linksTakeTheHoverAndThemeColours();
    void linksSpeakChinese_data();
    void linksSpeakChinese();
    void audioVersionBubbleFitsItsText_data();
    void audioVersionBubbleFitsItsText();
    void linksOpenOrShowTheirAddress_data();
    void linksOpenOrShowTheirAddress();
    void factoryReset_data();
    void factoryReset();
    void showsTheProgramVersion();
};

// Each row names the fold button, the title label and the section body of one section by object
// name.
void TestSupportPage::sectionsFoldAndUnfold_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("section");
    QTest::newRow("device information") << "btnDevInfoExtend" << "labelDevInfo" << "widgetDevInfo";
    QTest::newRow("device update") << "btnDevUpdateExtend" << "labelDevUpdate" << "widgetDevUpdate";
    QTest::newRow("support links") << "btnDevSupportExtend" << "labelDevSupport" << "widgetDevSupport";
}

// A section starts unfolded; its button and a press on its title each toggle it, so two of each
// end where they began.
void TestSupportPage::sectionsFoldAndUnfold()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, section);
    SupportPage page;
    QWidget* body = page.widget(qPrintable(section));
    QVERIFY(!body->isHidden());
    page.widget<QAbstractButton>(qPrintable(button))->click();
    QVERIFY(body->isHidden());
    page.widget<QAbstractButton>(qPrintable(button))->click();
    QVERIFY(!body->isHidden());
    press(page.widget(qPrintable(title)));
    QVERIFY(body->isHidden());
    press(page.widget(qPrintable(title)));
    QVERIFY(!body->isHidden());
    QCOMPARE(SimWindowRig::logCount("label mouse clicked"), 2);
}

// Three links times two themes give six rows; the expected text colour is #000000 in the light
// theme and #F2F2F2 in the dark one.
void TestSupportPage::linksTakeTheHoverAndThemeColours_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("themeColour");
    for (const char* link : {"labelHyperlinksQuickStartGuide", "labelHyperlinksUserGuide",
                             "labelHyperlinksContactSupport"}) {
        QTest::addRow("%s light", link) << link << false << "#000000";
        QTest::addRow("%s dark", link) << link << true << "#F2F2F2";
    }
}

// From the starting theme, one call of on_btnModeLight_clicked, invoked by name, gives the dark
// colours. Hover enter alone keeps the theme colour, a hover move switches to #69d2aa and hover
// leave restores the theme colour.
void TestSupportPage::linksTakeTheHoverAndThemeColours()
{
    QFETCH(QString, link);
    QFETCH(bool, dark);
    QFETCH(QString, themeColour);
    SupportPage page;
    if (dark)
        QMetaObject::invokeMethod(&page.rig.window(), "on_btnModeLight_clicked");
    QLabel* label = page.widget<QLabel>(qPrintable(link));
    QVERIFY(label->text().contains(QStringLiteral("color: %1;").arg(themeColour)));

    sendHover(label, QEvent::HoverEnter);
    QVERIFY(label->text().contains(QStringLiteral("color: %1;").arg(themeColour)));
    sendHover(label, QEvent::HoverMove);
    QVERIFY(label->text().contains(QStringLiteral("color: #69d2aa;")));
    sendHover(label, QEvent::HoverLeave);
    QVERIFY(label->text().contains(QStringLiteral("color: %1;").arg(themeColour)));
}

// Each row gives a link's object name and the Chinese words its text must contain.
void TestSupportPage::linksSpeakChinese_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("word");
    QTest::newRow("documentation") << "labelHyperlinksQuickStartGuide" << QString::fromUtf8("文档");
    QTest::newRow("firmware") << "labelHyperlinksUserGuide" << QString::fromUtf8("应用程序和固件");
    QTest::newRow("contact") << "labelHyperlinksContactSupport" << QString::fromUtf8("联系支持");
}

// At start, after a theme change and under the cursor.
void TestSupportPage::linksSpeakChinese()
{
    QFETCH(QString, link);
    QFETCH(QString, word);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
    QCoreApplication::installTranslator(&translator);
    // Removes the translator however the test ends, even when a QVERIFY returns early, so later
    // tests run in English.
    const auto remove = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    SupportPage page;
    QLabel* label = page.widget<QLabel>(qPrintable(link));
    QVERIFY(label->text().contains(word));
    QMetaObject::invokeMethod(&page.rig.window(), "on_btnModeLight_clicked");
    QVERIFY(label->text().contains(word));
    sendHover(label, QEvent::HoverMove);
    QVERIFY(label->text().contains(word));
}

void TestSupportPage::audioVersionBubbleFitsItsText_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << false << "Audio Version:V2.0.5";
    QTest::newRow("Chinese") << true << QString::fromUtf8("音频版本：V2.0.5");
}

// The bubble shows its whole text on one line, without a scroll bar, next
// to its button, pressed from the keyboard; it goes when its section folds or the page changes.
void TestSupportPage::audioVersionBubbleFitsItsText()
{
    QFETCH(bool, chinese);
    QFETCH(QString, text);
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(ORIA_BIN_DIR "/zh_tr.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    // The minimum size is cleared first so the resize can reach 1440 x 860, giving the bubble
    // checks a known window.
    SupportPage page;
    MainWindow& window = page.rig.window();
    window.setMinimumSize(0, 0);
    window.resize(1440, 860);
    window.show();
    // Two passes, each closing the bubble a different way: by folding the device information
    // section, then by moving to the Control page; each pass reopens the Support page first.
    for (const char* closer : {"btnDevInfoExtend", "btnNavControl"}) {
        page.widget<QAbstractButton>("btnNavSupport")->click();
        // Wherever the pointer is: the bubble belongs to its button.
        QCursor::setPos(window.mapToGlobal(QPoint(window.width() - 5, window.height() - 5)));
        auto* button = page.widget<QAbstractButton>("btnAudioVersionPrompt");
        // Focus by tab, then Space, presses the button from the keyboard, with no mouse position
        // involved.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        auto* bubble = window.findChild<FormPrompt*>();
        QVERIFY(bubble);
        QVERIFY(bubble->isVisible());
        auto* content = bubble->findChild<QTextEdit*>();
        QCOMPARE(content->toPlainText(), text);
        // Scroll-bar maxima of 0 in both directions mean the whole text fits in the visible area.
        QCOMPARE(content->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(content->verticalScrollBar()->maximum(), 0);
        QVERIFY(bubble->rect().contains(content->geometry()));
        // The arrow's tip is just right of the button, at its middle; all of the bubble is inside the window.
        const QPoint tip = bubble->pos() + QPoint(5, qRound(bubble->height() * FormPrompt::kArrowPosition));
        // A strip 6 pixels wide and as tall as the button, starting at its right edge, in window
        // coordinates; the tip must fall inside it.
        const QRect beside = QRect(button->mapTo(&window, QPoint(button->width(), 0)), QSize(6, button->height()));
        QVERIFY2(beside.contains(tip), qPrintable(QStringLiteral("tip at %1,%2").arg(tip.x()).arg(tip.y())));
        QVERIFY(window.rect().contains(bubble->geometry()));

        page.widget<QAbstractButton>(closer)->click();
        QVERIFY2(!window.findChild<FormPrompt*>(), closer);
        // After the first pass folded device information, it is unfolded again so the second pass
        // finds the button shown.
        if (page.widget("widgetDevInfo")->isHidden())
            page.widget<QAbstractButton>("btnDevInfoExtend")->click();
    }
    QCoreApplication::removeTranslator(&translator);
}

void TestSupportPage::linksOpenOrShowTheirAddress_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QString>("address");
    // Both the documentation and the firmware link must lead to the product-resources address;
    // contact support has its own.
    const QString resources = Constants::kProductResourcesUrl;
    const QString contact = Constants::kContactUrl;
    for (bool browser : {true, false}) {
        const char* how = browser ? "browser" : "no browser";
        QTest::addRow("Documentation, %s", how) << "labelHyperlinksQuickStartGuide" << browser << resources;
        QTest::addRow("Application and Firmware, %s", how) << "labelHyperlinksUserGuide" << browser << resources;
        QTest::addRow("Contact Support, %s", how) << "labelHyperlinksContactSupport" << browser << contact;
    }
}

// A click on a link opens it in the desktop's browser; without one, a
// message shows the address.
void TestSupportPage::linksOpenOrShowTheirAddress()
{
    QFETCH(QString, link);
    QFETCH(bool, browser);
    QFETCH(QString, address);
    UrlCatcher catcher;
    // With a handler set for https, clicks go to the catcher instead of a real browser; it is
    // unset once the row is checked.
    if (browser)
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    SupportPage page;
    page.rig.window().show();
    auto* label = page.widget<QLabel>(qPrintable(link));
    // Clicks 6 pixels in from the label's left edge, at half its height.
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(6, label->height() / 2));
    if (browser) {
        QCOMPARE(catcher.opened.size(), 1);
        QVERIFY(catcher.opened.first().toString().startsWith(address));
        QVERIFY(page.rig.messageBoxes().isEmpty());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    } else {
        // Waits through the event loop, since the message box need not be recorded yet when the
        // click returns.
        QTRY_COMPARE(page.rig.messageBoxes().size(), 1);
        QVERIFY2(page.rig.messageBoxes().first().contains(address), qPrintable(page.rig.messageBoxes().first()));
    }
}

// Columns: the answer given to boxes, whether the bar refuses transfers, the mirror value expected
// afterwards, whether the restart note appears, and a log line expected once (none when empty).
void TestSupportPage::factoryReset_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("barFails");
    QTest::addColumn<int>("mirrorAfter");
    QTest::addColumn<bool>("restartNote");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("confirmed") << true << false << 0 << true << "Config default info";
    QTest::newRow("cancelled") << false << false << 1 << false << "";
    QTest::newRow("bar refuses") << true << true << 1 << false << "Reset default params failed.";
}

// Only the question and, after a reset the bar took, the restart note come
// from the reset (other boxes, such as a timeout of the window's own
// queries while the bar refuses everything, are not its business).
void TestSupportPage::factoryReset()
{
    QFETCH(bool, confirm);
    QFETCH(bool, barFails);
    QFETCH(int, mirrorAfter);
    QFETCH(bool, restartNote);
    QFETCH(QString, logLine);
    SupportPage page;
    page.setMirror();
    page.rig.answerBoxesWith(confirm);
    if (barFails)
        page.bar->failNextTransfers(1000, status::NotConnected);
    // Drops boxes recorded so far, so the first recorded box must be the reset's question.
    page.rig.clearMessageBoxes();
    page.widget<QAbstractButton>("btnRestoreDefaults")->click();
    page.bar->clearFaults();

    const QStringList boxes = page.rig.messageBoxes();
    QVERIFY(!boxes.isEmpty());
    QVERIFY(boxes.first().contains(QStringLiteral("Restore Factory Defaults")));
    const QString note = QStringLiteral("To complete this process, your device may take a few seconds to restart.");
    QCOMPARE(boxes.contains(note), restartNote);
    QCOMPARE(page.mirror(), mirrorAfter);
    if (!logLine.isEmpty())
        QCOMPARE(SimWindowRig::logCount(logLine), 1);
    QCOMPARE(SimWindowRig::logCount("Config default info"), restartNote ? 1 : 0);
    // This dialog-size line must appear once in all three rows, including the cancelled one.
    QCOMPARE(SimWindowRig::logCount("dlg.width(): 412 dlg.height(): 214"), 1);
}

void TestSupportPage::showsTheProgramVersion()
{
    SupportPage page;
    QCOMPARE(page.widget<QLabel>("labelAppVer")->text(), QStringLiteral("V1.3.5"));
}

QTEST_MAIN(TestSupportPage)
#include "test_supportpage.moc"
