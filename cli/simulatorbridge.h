#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

class Platform;
class QLocalServer;

// oriactl on the bars of a running oria-sim: oria-sim serves oriactl's
// commands on a local socket in the user's runtime folder, and
// `oriactl --sim-window COMMAND ...` sends its arguments there instead of
// running on bars of its own. So a profile saved through oriactl is the one
// the window's bar has. Commands that wait long (upgrade, recover, watch) are
// refused: they would hold the window. The answer is in the language of the
// oriactl that asks (its locale's), not the window's.
class SimulatorCommandServer : public QObject {
    Q_OBJECT
public:
    // Serves the commands on `platform`'s bars, which it outlives.
    SimulatorCommandServer(Platform& platform, int productFamily, QObject* parent = nullptr);
    // False (logged) when the socket cannot be had.
    bool listen();

    static QString socketPath();

private:
    void serveNext();

    QLocalServer* m_server;
    Platform& m_platform;
    int m_family;
};

// Sends one command line to oria-sim and prints its answers; the exit
// status is the command's (1 when oria-sim does not answer within 30 s).
int runOnSimulatorWindow(const QStringList& arguments, QTextStream& out, QTextStream& err);
