// A selector or an on/off button bound to its row of the settings table, on
// a simulated bar: a value the bar reports for the row is shown without the
// widget's handler, and a value the bar refused leaves the user's choice.
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "device/bar.h"
#include "device/dshowcamerawrapper.h"
#include "platform/extensionunitprotocol.h"
#include "platform/sim/bar/simbar.h"
#include "platform/sim/simplatform.h"
#include "ui/choicebinding.h"

namespace {

// One bar, opened, with the power-line selector and the mirror button bound.
struct BoundBar
{
    SimPlatform platform;
    int id = platform.system().plugVideoBar(0);
    Bar bar{platform};
    QComboBox selector;
    QPushButton button;
    std::unique_ptr<ChoiceBinding> antiFlicker;
    std::unique_ptr<ChoiceBinding> mirror;

    BoundBar()
    {
        QList<CameraEntry> cameras;
        DShowCameraWrapper(platform.videoInputs()).ListCameras(cameras);
        bar.open(cameras.value(0));
        button.setCheckable(true);
        antiFlicker = std::make_unique<ChoiceBinding>(&selector, QStringLiteral("anti-flicker"), bar, false);
        mirror = std::make_unique<ChoiceBinding>(&button, QStringLiteral("mirror"), bar);
        antiFlicker->read();
        mirror->read();
    }

    ChoiceBinding& binding(bool onSelector) { return onSelector ? *antiFlicker : *mirror; }
    // The value the widget shows.
    int shown(bool onSelector) const
    {
        return onSelector ? selector.currentData().toInt() : int(button.isChecked());
    }
};

}  // namespace

class TestChoiceBinding : public QObject
{
    Q_OBJECT

private slots:
    void reportedValueShowsWithoutTheHandler_data();
    void reportedValueShowsWithoutTheHandler();
    void refusedValueKeepsTheUsersChoice_data();
    void refusedValueKeepsTheUsersChoice();
};

void TestChoiceBinding::reportedValueShowsWithoutTheHandler_data()
{
    QTest::addColumn<bool>("onSelector");
    QTest::addColumn<int>("value");
    QTest::newRow("selector: 60Hz") << true << 2;
    QTest::newRow("button: on") << false << 1;
}

// Another part of the program changes the row through the same bar: the
// widget follows, its handler (which would send the value back) does not
// run, and the other row's widget stays as it was.
void TestChoiceBinding::reportedValueShowsWithoutTheHandler()
{
    QFETCH(bool, onSelector);
    QFETCH(int, value);
    BoundBar s;
    const int otherBefore = s.shown(!onSelector);
    QSignalSpy selectorHandler(&s.selector, SIGNAL(currentIndexChanged(int)));
    QSignalSpy buttonHandler(&s.button, &QPushButton::toggled);

    QVERIFY(s.bar.apply(s.binding(onSelector).setting(), value).sent);
    QCOMPARE(s.shown(onSelector), value);
    QCOMPARE(s.binding(onSelector).value(), value);
    QCOMPARE(s.shown(!onSelector), otherBefore);
    QCOMPARE(selectorHandler.count() + buttonHandler.count(), 0);
}

void TestChoiceBinding::refusedValueKeepsTheUsersChoice_data()
{
    QTest::addColumn<bool>("onSelector");
    QTest::newRow("selector") << true;
    QTest::newRow("button") << false;
}

// The bar refuses the value and reads back the one it kept: the widget and
// the binding keep what the user chose, so the next click toggles from it.
void TestChoiceBinding::refusedValueKeepsTheUsersChoice()
{
    QFETCH(bool, onSelector);
    BoundBar s;
    ChoiceBinding& binding = s.binding(onSelector);
    const int kept = s.shown(onSelector);
    int chosen = 0;
    if (onSelector) {
        s.selector.setCurrentIndex(1 - s.selector.currentIndex());
        QVERIFY(binding.valueAt(s.selector.currentIndex(), &chosen));
    } else {
        s.button.click();
        chosen = int(s.button.isChecked());
    }
    QVERIFY(chosen != kept);

    s.platform.system().bar(s.id)->failNextTransfers(1, status::GeneralFailure);
    QVERIFY(!(onSelector ? binding.send(chosen) : binding.toggle()));
    int held = 0;
    QVERIFY(s.bar.read(binding.setting(), &held));
    QCOMPARE(held, kept);
    QCOMPARE(s.shown(onSelector), chosen);
    QCOMPARE(binding.value(), chosen);
}

QTEST_MAIN(TestChoiceBinding)
#include "test_choicebinding.moc"
