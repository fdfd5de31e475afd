#include "platform/sim/simulatorwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

#include "platform/sim/barpropertypanel.h"
#include "platform/sim/simsystem.h"

namespace {

enum Column { ColumnName, ColumnKind, ColumnUsbId, ColumnState, ColumnPort, ColumnSerial, ColumnCount };

QString kindText(SimSystem::DeviceKind kind)
{
    switch (kind) {
    case SimSystem::DeviceKind::VideoBar: return SimulatorWindow::tr("Video bar");
    case SimSystem::DeviceKind::Camera: return SimulatorWindow::tr("Other camera");
    case SimSystem::DeviceKind::Microphone: return SimulatorWindow::tr("Microphone");
    }
    return QString();
}

// Another maker's webcam: a vendor ID no branding accepts.
SimSystem::DeviceDescription otherCamera(int number)
{
    SimSystem::DeviceDescription description;
    description.kind = SimSystem::DeviceKind::Camera;
    description.friendlyName = QStringLiteral("USB2.0 HD UVC WebCam %1").arg(number);
    description.vendorId = 0x0BDA;
    description.productId = 0x58F4;
    return description;
}

QString stageText(simbar::BootStage stage)
{
    switch (stage) {
    case simbar::BootStage::Rom: return SimulatorWindow::tr("boot loader: ROM");
    case simbar::BootStage::Updater: return SimulatorWindow::tr("boot loader: Updater");
    case simbar::BootStage::UBoot: return SimulatorWindow::tr("boot loader: u-Boot");
    }
    return QString();
}

}  // namespace

SimulatorWindow::SimulatorWindow(SimSystem& system, QWidget* parent)
    : QWidget(parent, Qt::Window), m_system(system)
{
    setWindowTitle(tr("Simulator"));
    setObjectName(QStringLiteral("SimulatorWindow"));

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setHorizontalHeaderLabels(
        {tr("Device"), tr("Kind"), tr("USB ID"), tr("State"), tr("USB port"), tr("Serial number")});
    // Every column as wide as its longest text ("boot loader: u-Boot"); the
    // name takes what is left.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* plugBar0 = new QPushButton(tr("Plug QX KV05 bar"), this);
    auto* plugBar1 = new QPushButton(tr("Plug Velquarin KX10 bar"), this);
    auto* plugOther = new QPushButton(tr("Plug other camera"), this);
    m_unplug = new QPushButton(tr("Unplug"), this);
    m_replug = new QPushButton(tr("Plug back"), this);
    m_restart = new QPushButton(tr("Restart bar"), this);
    m_faultCount = new QSpinBox(this);
    m_faultCount->setRange(1, 100);
    m_fail = new QPushButton(tr("Fail next transfers"), this);
    m_timeOut = new QPushButton(tr("Time out next transfers"), this);
    m_garble = new QPushButton(tr("Answer garbage"), this);
    m_clearFaults = new QPushButton(tr("Clear faults"), this);
    m_bootStage = new QComboBox(this);
    m_bootStage->addItems({tr("ROM"), tr("Updater"), tr("u-Boot")});
    m_bootLoader = new QPushButton(tr("Enter boot loader"), this);
    m_drop = new QPushButton(tr("Drop off after transfers"), this);
    m_audioFails = new QCheckBox(tr("Audio upgrade fails"), this);
    m_audioFails->setObjectName(QStringLiteral("audioFails"));
    m_audioWorkSeconds = new QSpinBox(this);
    m_audioWorkSeconds->setObjectName(QStringLiteral("audioWorkSeconds"));
    // Beyond 150 s the program stops waiting for the module's verdict.
    m_audioWorkSeconds->setRange(0, 200);
    m_audioWorkSeconds->setSuffix(tr(" s"));

    // Screen readers name each control by what it sets.
    m_table->setAccessibleName(tr("Simulated devices"));
    m_faultCount->setAccessibleName(tr("Transfers"));
    m_bootStage->setAccessibleName(tr("Boot loader stage"));
    m_audioWorkSeconds->setAccessibleName(tr("Audio module works for"));
    // At least three rows of devices show, whatever the language's fonts.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() +
                              3 * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth());

    // Two controls a row keep the window narrow enough to sit beside the
    // main window on a 1920 x 1080 screen.
    auto* buttons = new QGridLayout;
    const QList<QWidget*> pairs = {plugBar0, plugBar1, plugOther, m_unplug, m_replug, m_restart,
                                   m_bootStage, m_bootLoader};
    for (int i = 0; i < pairs.size(); ++i)
        buttons->addWidget(pairs[i], i / 2, i % 2);
    auto* faultCountRow = new QHBoxLayout;
    faultCountRow->addWidget(new QLabel(tr("Transfers:"), this));
    faultCountRow->addWidget(m_faultCount);
    faultCountRow->addStretch();
    auto* faults = new QGridLayout;
    const QList<QWidget*> faultButtons = {m_fail, m_timeOut, m_garble, m_drop, m_clearFaults};
    for (int i = 0; i < faultButtons.size(); ++i)
        faults->addWidget(faultButtons[i], i / 2, i % 2);
    auto* audioRow = new QHBoxLayout;
    audioRow->addWidget(new QLabel(tr("Audio module works for:"), this));
    audioRow->addWidget(m_audioWorkSeconds);
    audioRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    layout->addLayout(faultCountRow);
    layout->addLayout(faults);
    layout->addWidget(m_audioFails);
    layout->addLayout(audioRow);
    m_properties = new BarPropertyPanel(m_system, this);
    layout->addWidget(m_properties);

    connect(plugBar0, &QPushButton::clicked, this, [this] { m_system.plugVideoBar(0); });
    connect(plugBar1, &QPushButton::clicked, this, [this] { m_system.plugVideoBar(1); });
    connect(plugOther, &QPushButton::clicked, this, &SimulatorWindow::plugOtherCamera);
    connect(m_unplug, &QPushButton::clicked, this, &SimulatorWindow::unplugSelected);
    connect(m_replug, &QPushButton::clicked, this, &SimulatorWindow::replugSelected);
    connect(m_restart, &QPushButton::clicked, this, &SimulatorWindow::restartSelected);
    connect(m_fail, &QPushButton::clicked, this, [this] { failSelected(status::GeneralFailure); });
    connect(m_timeOut, &QPushButton::clicked, this, [this] { failSelected(status::TimedOut); });
    connect(m_garble, &QPushButton::clicked, this, &SimulatorWindow::garbleSelected);
    connect(m_clearFaults, &QPushButton::clicked, this, &SimulatorWindow::clearSelectedFaults);
    connect(m_bootLoader, &QPushButton::clicked, this, &SimulatorWindow::enterBootLoaderSelected);
    connect(m_drop, &QPushButton::clicked, this, &SimulatorWindow::dropSelected);
    connect(m_audioFails, &QCheckBox::toggled, this, &SimulatorWindow::setSelectedAudioOutcome);
    connect(m_audioWorkSeconds, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SimulatorWindow::setSelectedAudioOutcome);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &SimulatorWindow::updateControls);
    connect(&m_system, &SimSystem::devicesChanged, this, &SimulatorWindow::refresh);

    resize(minimumSizeHint().width(), sizeHint().height());
    refresh();
}

void SimulatorWindow::openBesideMainWindow(SimSystem& system)
{
    auto* window = new SimulatorWindow(system);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [window] { delete window; });

    QWidget* mainWindow = nullptr;
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel != window && topLevel->inherits("MainWindow"))
            mainWindow = topLevel;
    }
    if (mainWindow) {
        // The size the window will show at, its layout's minimum included.
        const QRect screen = mainWindow->screen()->availableGeometry();
        window->resize(window->size().expandedTo(window->minimumSizeHint()).boundedTo(screen.size()));
        // A maximised main window fills the screen: nothing moves it.
        const bool fills = mainWindow->isMaximized() || mainWindow->isFullScreen();
        // The preview and the device list stay in sight.
        QVector<QRect> keepClear;
        for (const char* name : {"labPreview", "listWidgetCamera"}) {
            const QWidget* part = mainWindow->findChild<QWidget*>(QLatin1String(name));
            if (part && part->isVisible())
                keepClear.append(QRect(part->mapToGlobal(QPoint(0, 0)), part->size()));
        }
        const Placement placed =
            placeBeside(screen, fills ? screen : mainWindow->frameGeometry(), window->size(), keepClear);
        if (!fills && placed.mainWindow != mainWindow->frameGeometry().topLeft())
            mainWindow->move(placed.mainWindow);
        window->move(placed.simulator);
    }
    window->show();
}

// Right of the main window, else left of it; where neither side has room,
// the main window moves over on its screen to make it; where the screen is
// too narrow for both, the Simulator sits on the screen's bottom edge where
// it covers none of `keepClear` (or, if it cannot help covering some, the
// least of it). It always stays whole on the
// screen.
SimulatorWindow::Placement SimulatorWindow::placeBeside(const QRect& screen, const QRect& mainFrame,
                                                        const QSize& size, const QVector<QRect>& keepClear)
{
    Placement placed{mainFrame.topLeft(), QPoint()};
    QRect main = mainFrame;
    if (main.right() + size.width() > screen.right() && main.left() - size.width() < screen.left() &&
        main.width() + size.width() <= screen.width()) {
        main.moveLeft(screen.left());
        placed.mainWindow = main.topLeft();
    }
    const auto onScreen = [&screen, &size](QPoint at) {
        at.setX(qBound(screen.left(), at.x(), screen.right() + 1 - size.width()));
        at.setY(qBound(screen.top(), at.y(), screen.bottom() + 1 - size.height()));
        return at;
    };
    if (main.right() + size.width() <= screen.right()) {
        placed.simulator = onScreen(QPoint(main.right() + 1, main.top()));
        return placed;
    }
    if (main.left() - size.width() >= screen.left()) {
        placed.simulator = onScreen(QPoint(main.left() - size.width(), main.top()));
        return placed;
    }
    // On the bottom edge: in its middle (below the preview of a wide
    // window), at its right end (over the settings), beside each part to
    // keep clear, at its left end; the first that covers the least.
    const int bottom = screen.bottom() + 1 - size.height();
    QVector<int> lefts{screen.left() + (screen.width() - size.width()) / 2, screen.right() + 1 - size.width()};
    for (const QRect& part : keepClear)
        lefts << part.right() + 1 << part.left() - size.width();
    lefts << screen.left();
    const auto covered = [&keepClear, &size](const QPoint& at) {
        qint64 area = 0;
        for (const QRect& part : keepClear) {
            const QRect both = part.intersected(QRect(at, size));
            area += qint64(both.width()) * both.height();
        }
        return area;
    };
    placed.simulator = onScreen(QPoint(lefts.first(), bottom));
    qint64 least = covered(placed.simulator);
    for (const int left : lefts) {
        const QPoint at = onScreen(QPoint(left, bottom));
        const qint64 area = covered(at);
        if (area < least) {
            least = area;
            placed.simulator = at;
        }
    }
    return placed;
}

void SimulatorWindow::plugOtherCamera()
{
    m_system.plugDevice(otherCamera(++m_otherCameras));
}

void SimulatorWindow::unplugSelected()
{
    m_system.unplug(selectedId());
}

// Unplugged by hand, the bar had no power: it forgets what it keeps only
// while powered, as a real one does.
void SimulatorWindow::replugSelected()
{
    m_system.replug(selectedId(), SimSystem::Power::Cycled);
}

void SimulatorWindow::restartSelected()
{
    m_system.restart(selectedId());
}

// Faults go to the boot loader while the bar is in one, else to the camera.
void SimulatorWindow::failSelected(Status failure)
{
    if (auto loader = m_system.bootLoader(selectedId()))
        loader->failNextTransfers(m_faultCount->value(), failure);
    else if (auto bar = m_system.bar(selectedId()))
        bar->failNextTransfers(m_faultCount->value(), failure);
}

void SimulatorWindow::garbleSelected()
{
    if (auto loader = m_system.bootLoader(selectedId()))
        loader->answerGarbage(m_faultCount->value());
    else if (auto bar = m_system.bar(selectedId()))
        bar->answerGarbage(m_faultCount->value());
}

void SimulatorWindow::dropSelected()
{
    if (auto loader = m_system.bootLoader(selectedId()))
        loader->vanishAfterTransfers(m_faultCount->value());
    else if (auto bar = m_system.bar(selectedId()))
        bar->vanishAfterTransfers(m_faultCount->value());
}

void SimulatorWindow::clearSelectedFaults()
{
    if (auto loader = m_system.bootLoader(selectedId()))
        loader->clearFaults();
    if (auto bar = m_system.bar(selectedId()))
        bar->clearFaults();
}

// The verdict holds for the bar's upgrades from now on. The program asks
// for it once a second, so each working poll is a second of work.
void SimulatorWindow::setSelectedAudioOutcome()
{
    if (auto bar = m_system.bar(selectedId()))
        bar->setAudioUpgradeOutcome(!m_audioFails->isChecked(), m_audioWorkSeconds->value());
}

void SimulatorWindow::showSelectedAudioOutcome()
{
    const auto bar = m_system.bar(selectedId());
    if (!bar)
        return;
    const QSignalBlocker blockFails(m_audioFails);
    const QSignalBlocker blockSeconds(m_audioWorkSeconds);
    m_audioFails->setChecked(!bar->audioUpgradeSucceeds());
    m_audioWorkSeconds->setValue(bar->audioUpgradeWorkingPolls());
}

void SimulatorWindow::enterBootLoaderSelected()
{
    m_system.enterBootLoader(selectedId(), static_cast<simbar::BootStage>(m_bootStage->currentIndex()));
}

// Rebuilds the table from the system, keeping the selected device selected.
void SimulatorWindow::refresh()
{
    const int selected = selectedId();
    const auto& devices = m_system.devices();
    m_table->setRowCount(int(devices.size()));
    for (int row = 0; row < int(devices.size()); ++row) {
        const SimSystem::Device& device = devices[size_t(row)];
        const QString cells[ColumnCount] = {
            device.description.friendlyName, kindText(device.description.kind),
            QStringLiteral("%1:%2")
                .arg(device.description.vendorId, 4, 16, QLatin1Char('0'))
                .arg(device.description.productId, 4, 16, QLatin1Char('0')),
            device.isPlugged() ? tr("plugged in")
            : m_system.bootLoader(device.id) ? stageText(m_system.bootLoader(device.id)->stage())
                                              : tr("unplugged"),
            device.usbPortPath, device.description.serialNumber};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);  // whole, where the column cuts it
            item->setData(Qt::UserRole, device.id);
            m_table->setItem(row, column, item);
        }
        if (device.id == selected)
            m_table->selectRow(row);
    }
    // The highlighted row is the selected one from the start: the buttons act on it at once.
    if (m_table->selectedItems().isEmpty() && m_table->rowCount() > 0)
        m_table->selectRow(qBound(0, m_table->currentRow(), m_table->rowCount() - 1));
    updateControls();
}

void SimulatorWindow::updateControls()
{
    const SimSystem::Device* device = m_system.device(selectedId());
    const bool plugged = device && device->isPlugged();
    const bool bar = device && device->bar && device->description.kind == SimSystem::DeviceKind::VideoBar;
    const bool inBootLoader = device && m_system.bootLoader(device->id);
    m_unplug->setEnabled(plugged || inBootLoader);
    m_replug->setEnabled(device && !plugged && !inBootLoader);
    m_restart->setEnabled(plugged && bar);
    for (QPushButton* button : {m_fail, m_timeOut, m_garble, m_drop, m_clearFaults})
        button->setEnabled(device && device->bar);
    m_bootLoader->setEnabled(bar);
    m_audioFails->setEnabled(bar);
    m_audioWorkSeconds->setEnabled(bar);
    showSelectedAudioOutcome();
    m_properties->setBar(plugged && device->bar ? device->bar : nullptr);
}

int SimulatorWindow::selectedId() const
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toInt();
}
