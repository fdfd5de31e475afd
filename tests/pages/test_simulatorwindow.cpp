// The Simulator window of oria-sim drives the simulated system.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "platform/sim/simsystem.h"
#include "platform/sim/simulatorwindow.h"

namespace {

QPushButton* button(QWidget& window, const QString& text)
{
    for (QPushButton* candidate : window.findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    qWarning("no button %s", qPrintable(text));
    return nullptr;
}

QString cell(QTableWidget* table, int row, int column)
{
    return table->item(row, column)->text();
}

}  // namespace

class TestSimulatorWindow : public QObject
{
    Q_OBJECT

private slots:
    void plugsUnplugsAndRestarts();
    void armsFaultsOnTheSelectedBar();
    void putsTheSelectedBarInItsBootLoader();
};

void TestSimulatorWindow::plugsUnplugsAndRestarts()
{
    SimSystem system;
    system.setRestartDelay(50);
    SimulatorWindow window(system);
    auto* table = window.findChild<QTableWidget*>();
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!button(window, "Unplug")->isEnabled());

    button(window, "Plug Velquarin KX10 bar")->click();
    button(window, "Plug QX KV05 bar")->click();
    button(window, "Plug other camera")->click();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(cell(table, 0, 0), QStringLiteral("Velquarin Oria KX10"));
    QCOMPARE(cell(table, 0, 2), QStringLiteral("343b:010e"));
    QCOMPARE(cell(table, 2, 1), QStringLiteral("Other camera"));
    QVERIFY(!system.bar(system.devices()[2].id)->hasExtensionUnit());

    table->selectRow(1);
    button(window, "Unplug")->click();
    QVERIFY(!system.devices()[1].isPlugged());
    QCOMPARE(cell(table, 1, 3), QStringLiteral("unplugged"));
    QVERIFY(table->item(1, 0)->isSelected());
    QVERIFY(button(window, "Plug back")->isEnabled());
    QVERIFY(!button(window, "Restart bar")->isEnabled());
    button(window, "Plug back")->click();
    QVERIFY(system.devices()[1].isPlugged());

    button(window, "Restart bar")->click();
    QCOMPARE(cell(table, 1, 3), QStringLiteral("unplugged"));
    QTRY_COMPARE(cell(table, 1, 3), QStringLiteral("plugged in"));

    table->selectRow(2);  // another maker's camera cannot restart like a bar
    QVERIFY(!button(window, "Restart bar")->isEnabled());
}

void TestSimulatorWindow::armsFaultsOnTheSelectedBar()
{
    SimSystem system;
    SimulatorWindow window(system);
    const int id = system.plugVideoBar(0);
    window.findChild<QTableWidget*>()->selectRow(0);

    window.findChild<QSpinBox*>()->setValue(2);
    button(window, "Fail next transfers")->click();
    std::uint8_t reply[8] = {};
    auto bar = system.bar(id);
    QVERIFY(bar->xuGet(2, reply, sizeof reply) != status::Ok);
    QVERIFY(bar->xuGet(2, reply, sizeof reply) != status::Ok);
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::Ok);

    window.findChild<QSpinBox*>()->setValue(1);
    button(window, "Time out next transfers")->click();
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::TimedOut);
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::Ok);

    button(window, "Fail next transfers")->click();
    button(window, "Clear faults")->click();
    QCOMPARE(bar->xuGet(2, reply, sizeof reply), status::Ok);
}

void TestSimulatorWindow::putsTheSelectedBarInItsBootLoader()
{
    SimSystem system;
    SimulatorWindow window(system);
    const int id = system.plugVideoBar(1);
    auto* table = window.findChild<QTableWidget*>();
    table->selectRow(0);
    window.findChild<QComboBox*>()->setCurrentIndex(1);
    button(window, "Enter boot loader")->click();
    QVERIFY(!system.devices()[0].isPlugged());
    QCOMPARE(cell(table, 0, 3), QStringLiteral("boot loader: Updater"));
    QCOMPARE(int(system.massStorageDevices().size()), 1);

    // Faults now go to the boot loader: its next answer fails.
    button(window, "Fail next transfers")->click();
    const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    std::uint8_t data[36];
    QVERIFY(system.bootLoader(id)->execute(inquiry, 6, true, data, 36) != status::Ok);
    QCOMPARE(system.bootLoader(id)->execute(inquiry, 6, true, data, 36), status::Ok);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(data) + 16, 3), QByteArray("UPD"));
}

QTEST_MAIN(TestSimulatorWindow)
#include "test_simulatorwindow.moc"
