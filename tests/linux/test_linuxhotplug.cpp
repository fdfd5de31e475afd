// Hot-plug through the udev monitor of a fake kernel: capture nodes coming and
// going, as the program's device-change news.
#include "platform/linux/linuxhotplug.h"
#include "tests/linux/linuxplatformfixtures.h"

#include <QSignalSpy>
#include <QtTest>

using namespace linuxtest;

class TestLinuxHotplug : public QObject {
    Q_OBJECT

private slots:
    void hotplugReportsCaptureNodesComingAndGoing();
};

void TestLinuxHotplug::hotplugReportsCaptureNodesComingAndGoing()
{
    // QSignalSpy stores arguments as QVariant, so Guid has to be registered before the spy records
    // one.
    qRegisterMetaType<Guid>();
    FakeKernel kernel;
    kernel.plugCamera(0, barOnPort(QStringLiteral("1-2")));  // there before the program started
    // Kept to match the removal of the camera that was present before the monitor started.
    const QString presentPath = listVideoInputs(kernel).value(0).path;

    LinuxHotplug hotplug(kernel);
    QSignalSpy changes(&hotplug, &HotplugPort::deviceInterfaceChanged);
    QVERIFY(hotplug.registerInterfaceClass(knownguids::InterfaceClassVideoCapture));
    QVERIFY(hotplug.registerInterfaceClass(knownguids::InterfaceClassDisk));

    kernel.plugCamera(4, barOnPort(QStringLiteral("1-3")), true);
    QVERIFY(changes.wait(2000));
    QTRY_COMPARE(changes.size(), 1);  // the capture node only, not the metadata node
    // Each signal carries arrival as argument 0, the interface class as 1 and the node path as 2.
    const QString pluggedPath = changes.at(0).at(2).toString();
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QCOMPARE(changes.at(0).at(1).value<Guid>(), knownguids::InterfaceClassVideoCapture);
    QCOMPARE(pluggedPath, listVideoInputs(kernel).value(1).path);

    changes.clear();
    kernel.unplugCamera(4, true);
    kernel.unplugCamera(0, true);
    // Removals arrive in unplug order, node 4 first, and the camera present before the monitor
    // started is reported as well.
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QCOMPARE(changes.at(0).at(2).toString(), pluggedPath);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QCOMPARE(changes.at(1).at(2).toString(), presentPath);
    QCOMPARE(kernel.openDescriptors(), 0);
}

QTEST_GUILESS_MAIN(TestLinuxHotplug)
#include "test_linuxhotplug.moc"
