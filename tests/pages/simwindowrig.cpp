#include "simwindowrig.h"

#include <QApplication>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>

#include "ui/formcustomizemessagebox.h"

namespace {

// The workers log from their own threads while a test counts the lines.
QMutex g_logLock;

QStringList& logLines()
{
    static QStringList lines;
    return lines;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    {
        const QMutexLocker lock(&g_logLock);
        logLines().append(message);
    }
    if (type >= QtCriticalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

SimWindowRig::SimWindowRig()
{
    m_savedEnvironment = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_RUNTIME_DIR")};
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.path().toUtf8());
    auto platform = std::make_unique<SimPlatform>();
    m_platform = platform.get();
    installPlatform(std::move(platform));
    m_platform->system().setRestartDelay(50);
    clearLog();
    qInstallMessageHandler(collect);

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
    m_window.reset();
    qInstallMessageHandler(nullptr);
    installPlatform(nullptr);
    qputenv("XDG_CONFIG_HOME", m_savedEnvironment.first);
    qputenv("XDG_RUNTIME_DIR", m_savedEnvironment.second);
}

MainWindow& SimWindowRig::open()
{
    m_window = std::make_unique<MainWindow>();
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
    const QMutexLocker lock(&g_logLock);
    int count = 0;
    for (const QString& line : logLines())
        count += line.contains(text) ? 1 : 0;
    return count;
}

void SimWindowRig::clearLog()
{
    const QMutexLocker lock(&g_logLock);
    logLines().clear();
}
