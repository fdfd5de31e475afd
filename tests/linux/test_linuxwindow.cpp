// The program's window over the Linux platform, with the fake kernel behind
// it: the bar is listed and opened through V4L2 and the extension unit, and
// follows the udev hot-plug events.
#include "app/modelcatalogue.h"
#include "platform/linux/linuxplatform.h"
#include "tests/linux/fakekernel.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

namespace {

FakeKernel::UsbCamera kv05Bar(const QString& port)
{
    FakeKernel::UsbCamera camera;
    camera.port = port;
    camera.vendorId = 0x1d6b;  // the branding of product family 0, the default
    camera.productId = 0x010e;
    camera.product = QStringLiteral("KV05-000");
    return camera;
}

}  // namespace

class TestLinuxWindow : public QObject {
    Q_OBJECT

private slots:
    void listsOpensAndFollowsABar();
    void restartWithTheBarOpenReleasesItsNodes();
};

void TestLinuxWindow::listsOpensAndFollowsABar()
{
    auto owned = std::make_unique<FakeKernel>();
    FakeKernel& kernel = *owned;
    QVERIFY(kernel.isValid());
    kernel.plugCamera(0, kv05Bar(QStringLiteral("1-2")));
    kernel.addVirtualCamera(2, QStringLiteral("Dummy video device"));
    const std::unique_ptr<Platform> platform = createLinuxPlatform(std::move(owned));

    // Any message box would stop the test: answer it and remember it.
    QStringList boxes;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&boxes] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<FormCustomizeMessagebox*>(top);
            if (box && box->isVisible()) {
                boxes << box->findChild<QLabel*>(QStringLiteral("labeltext"))->text();
                box->accept();
            }
        }
    });
    answerer.start(5);
    {
        MainWindow window(nullptr, *platform);
        auto* list = window.findChild<QListWidget*>(QStringLiteral("listWidgetCamera"));
        auto* state = window.findChild<QLabel*>(QStringLiteral("labelState"));
        QVERIFY(list && state);
        QCOMPARE(list->count(), 1);  // the virtual camera is not a bar
        QCOMPARE(state->text(), ModelCatalogue::connectionStateText(ModelCatalogue::kStateConnected, false));
        // Opening the bar asked it for its settings over the extension unit.
        QVERIFY(!kernel.extensionUnitQueries().isEmpty());

        kernel.plugCamera(4, kv05Bar(QStringLiteral("1-3")), true);
        QTRY_COMPARE(list->count(), 2);
        kernel.unplugCamera(0, true);
        QTRY_COMPARE(list->count(), 1);
        kernel.unplugCamera(4, true);
        QTRY_COMPARE(list->count(), 0);
    }
    QCOMPARE(boxes, QStringList());
}

// The language switch leaves the event loop without closeEvent. The window
// must still let go of the bar's nodes, the process-wide bound camera's
// included, before the platform goes: closed later, at exit, they would be
// closed through the deleted platform.
void TestLinuxWindow::restartWithTheBarOpenReleasesItsNodes()
{
    auto owned = std::make_unique<FakeKernel>();
    FakeKernel& kernel = *owned;
    QVERIFY(kernel.isValid());
    kernel.plugCamera(0, kv05Bar(QStringLiteral("1-2")));
    const std::unique_ptr<Platform> platform = createLinuxPlatform(std::move(owned));
    {
        MainWindow window(nullptr, *platform);
        QVERIFY(kernel.openDescriptors() > 0);
        QVERIFY(QMetaObject::invokeMethod(&window, "slotRestartApp"));
    }
    QCOMPARE(kernel.openDescriptors(), 0);
}

QTEST_MAIN(TestLinuxWindow)
#include "test_linuxwindow.moc"
