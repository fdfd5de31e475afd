/*
 * Sets up a test environment for the main window. It points the XDG config and runtime variables
 * into a private temporary folder, creates the simulated platform and a log capture, and polls
 * every 5 ms to record and answer each visible customized message box. open() builds the window
 * over that platform. The destructor deletes the window, then the log, then the platform, and puts
 * the saved variables back.
 */
#include "simwindowrig.h"

#include <QApplication>
#include <QLabel>

#include "ui/formcustomizemessagebox.h"

SimWindowRig::SimWindowRig(const UpgradeSetup& upgrades) : m_upgrades(upgrades)
{
    if (m_upgrades.packageFolder.isEmpty())
        m_upgrades.packageFolder = m_home.filePath(QStringLiteral("package"));
    // Saved before they are overwritten so the destructor can restore what the process had.
    m_savedEnvironment = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_RUNTIME_DIR")};
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.path().toUtf8());
    m_platform = std::make_unique<SimPlatform>();
    m_platform->system().setRestartDelay(50);
    m_log = std::make_unique<LogCapture>(true);

    // Each box is answered from the timer, so a test that triggers one goes on without answering
    // it itself.
    QObject::connect(&m_boxAnswerer, &QTimer::timeout, [this] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<FormCustomizeMessagebox*>(top);
            if (box && box->isVisible()) {
                m_boxes.append(box->findChild<QLabel*>(QStringLiteral("labeltext"))->text());
                if (m_answerOk)
                    box->accept();
                else
                    box->reject();
            }
        }
    });
    m_boxAnswerer.start(5);
}

SimWindowRig::~SimWindowRig()
{
    // The window is destroyed first because it was built over *m_platform.
    m_window.reset();
    m_log.reset();
    m_platform.reset();
    qputenv("XDG_CONFIG_HOME", m_savedEnvironment.first);
    qputenv("XDG_RUNTIME_DIR", m_savedEnvironment.second);
}

MainWindow& SimWindowRig::open()
{
    m_window = std::make_unique<MainWindow>(nullptr, *m_platform, m_upgrades);
    return *m_window;
}

int SimWindowRig::plugBar(const QString& friendlyName)
{
    SimSystem::DeviceDescription description = SimSystem::videoBarDescription(0);
    description.friendlyName = friendlyName;
    return system().plugDevice(description);
}

int SimWindowRig::logCount(const QString& text)
{
    const LogCapture* log = LogCapture::current();
    return log ? log->count(text) : 0;
}

void SimWindowRig::clearLog()
{
    if (LogCapture* log = LogCapture::current())
        log->clear();
}
