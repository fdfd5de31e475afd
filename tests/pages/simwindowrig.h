#pragma once

#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "platform/sim/simplatform.h"
#include "tests/logcapture.h"
#include "ui/mainwindow.h"

// The main window over a fresh simulated system, with every message box
// answered (with OK unless told otherwise) and remembered, and the program's log lines collected.
class SimWindowRig
{
public:
    // `upgrades`: where the window's upgrades unpack (by default a folder
    // of the rig's own).
    explicit SimWindowRig(const UpgradeSetup& upgrades = UpgradeSetup());
    ~SimWindowRig();

    SimPlatform& platform() { return *m_platform; }
    SimSystem& system() { return m_platform->system(); }
    HotplugPort& hotplug() { return m_platform->hotplug(); }
    // Builds the window over the devices plugged so far.
    MainWindow& open();
    MainWindow& window() { return *m_window; }

    template <typename T>
    T* widget(const char* name) const
    {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }

    // Message boxes from now on are answered with Cancel (false) or OK.
    void answerBoxesWith(bool ok) { m_answerOk = ok; }
    // Texts of the message boxes shown so far, in order.
    const QStringList& messageBoxes() const { return m_boxes; }
    void clearMessageBoxes() { m_boxes.clear(); }
    // Log lines of the rig alive now containing `text`.
    static int logCount(const QString& text);
    static void clearLog();

    // A video bar of family 0's branding under its own friendly name.
    int plugBar(const QString& friendlyName);

private:
    // The profiles and the runtime locks of this rig only: a profile the
    // person running the tests saved for a simulated bar stays out of them.
    QTemporaryDir m_home;
    QPair<QByteArray, QByteArray> m_savedEnvironment;  // restored when the rig goes
    std::unique_ptr<SimPlatform> m_platform;  // outlives the window
    std::unique_ptr<LogCapture> m_log;  // from the rig's start until its window is gone
    UpgradeSetup m_upgrades;
    std::unique_ptr<MainWindow> m_window;
    QTimer m_boxAnswerer;
    QStringList m_boxes;
    bool m_answerOk = true;
};
