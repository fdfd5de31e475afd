// The dialogs from the keyboard and for screen readers: the questions whose
// OK changes the device answer Cancel to Enter and to Escape, the focus then
// goes back to the button that opened them, Tab reaches every button and
// link, and each dialog is named by its heading.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/activewindow.h"
#include "ui/formabnormal.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/formupgrade.h"

namespace {

const QString kResetQuestion = QStringLiteral(
    "<h3>Restore Factory Defaults</h3>\r\nAre you sure you want to reset your device to factory settings?");

std::unique_ptr<QDialog> makeDialog(const QString& kind)
{
    if (kind == QLatin1String("reset")) {
        auto box = std::make_unique<FormCustomizeMessagebox>(kResetQuestion, 1, false);
        box->setCancelByDefault();
        return box;
    }
    if (kind == QLatin1String("upgrade"))
        return std::make_unique<FormUpgrade>();
    return std::make_unique<FormAbnormal>();
}

// A window with two buttons; the second opens the dialog.
struct Opener
{
    QWidget window;
    QPushButton* other;
    QPushButton* button;

    Opener()
    {
        auto* layout = new QVBoxLayout(&window);
        other = new QPushButton(QStringLiteral("Other"), &window);
        button = new QPushButton(QStringLiteral("Open"), &window);
        layout->addWidget(other);
        layout->addWidget(button);
        window.resize(600, 500);
        window.show();
        setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
    }
};

// Runs `act` on the dialog once its loop runs.
void whenShown(QDialog* dialog, const std::function<void()>& act)
{
    auto* poll = new QTimer;
    auto* shown = new QElapsedTimer;
    QObject::connect(poll, &QTimer::destroyed, [shown] { delete shown; });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, dialog, act] {
        if (!dialog->isVisible())
            return;
        // Keys go to the active window: on a busy machine the dialog becomes
        // active a moment after it shows (at most 5 s are waited for).
        if (!shown->isValid())
            shown->start();
        if (QApplication::activeWindow() != dialog && !shown->hasExpired(5000))
            return;
        poll->deleteLater();
        act();
    });
    poll->start(10);
}

}  // namespace

class TestDialogKeys : public QObject
{
    Q_OBJECT

private slots:
    void dangerousQuestionsAnswerCancel_data();
    void dangerousQuestionsAnswerCancel();
    void tabReachesEveryButtonAndLink_data();
    void tabReachesEveryButtonAndLink();
    void dialogsAreNamedByTheirHeading_data();
    void dialogsAreNamedByTheirHeading();
};

void TestDialogKeys::dangerousQuestionsAnswerCancel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    for (const char* kind : {"reset", "upgrade", "recovery"}) {
        QTest::addRow("%s, Enter", kind) << kind << int(Qt::Key_Return);
        QTest::addRow("%s, Escape", kind) << kind << int(Qt::Key_Escape);
    }
}

void TestDialogKeys::dangerousQuestionsAnswerCancel()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    Opener opener;
    std::unique_ptr<QDialog> dialog = makeDialog(kind);
    QPointer<QWidget> focusedInDialog;
    whenShown(dialog.get(), [&] {
        focusedInDialog = dialog->focusWidget();
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.get(), Qt::Key(key));
    });
    // The focus goes elsewhere meanwhile, as it does while a package is checked.
    opener.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(execCentredOver(*dialog, opener.window, opener.button), int(QDialog::Rejected));
    QVERIFY(focusedInDialog);
    QCOMPARE(focusedInDialog->objectName(), QStringLiteral("btnCancel"));
    // The window gives it the focus as it becomes active again.
    QCOMPARE(opener.window.focusWidget(), static_cast<QWidget*>(opener.button));
}

void TestDialogKeys::tabReachesEveryButtonAndLink_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("reached");
    QTest::newRow("reset") << "reset" << QStringList{"btnCancel", "btnOK"};
    QTest::newRow("upgrade") << "upgrade" << QStringList{"btnCancel", "btnOK"};
    QTest::newRow("recovery") << "recovery" << QStringList{"labelPrompt", "btnCancel", "btnUpgrade"};
}

void TestDialogKeys::tabReachesEveryButtonAndLink()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, reached);
    Opener opener;
    std::unique_ptr<QDialog> dialog = makeDialog(kind);
    QStringList visited;
    whenShown(dialog.get(), [&] {
        for (int i = 0; i < 8; ++i) {
            if (QWidget* now = QApplication::focusWidget())
                visited << now->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        dialog->reject();
    });
    execCentredOver(*dialog, opener.window, opener.button);
    for (const QString& name : reached)
        QVERIFY2(visited.contains(name), qPrintable(name + " not in " + visited.join(QLatin1Char(' '))));
}

void TestDialogKeys::dialogsAreNamedByTheirHeading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("reset") << "reset" << "Restore Factory Defaults";
    QTest::newRow("upgrade") << "upgrade" << "Get Ready to Upgrade.";
    QTest::newRow("recovery") << "recovery" << "Unknown Exception Detected";
}

void TestDialogKeys::dialogsAreNamedByTheirHeading()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    std::unique_ptr<QDialog> dialog = makeDialog(kind);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // A message without a heading is named by its first line.
    FormCustomizeMessagebox plain(QStringLiteral("The operation has timed out, please try again."), 0, false);
    QCOMPARE(QAccessible::queryAccessibleInterface(&plain)->text(QAccessible::Name),
             QStringLiteral("The operation has timed out, please try again."));
}

QTEST_MAIN(TestDialogKeys)
#include "test_dialogkeys.moc"
