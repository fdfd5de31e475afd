#pragma once

#include "platform/status.h"

#include <QVector>
#include <QWidget>

class BarPropertyPanel;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class SimSystem;

// The "Simulator" window of oria-sim: lists the simulated devices and lets a
// person plug and unplug video bars of both brandings and other makers'
// cameras, restart a bar, put it in a stage of its boot loader, make its
// next transfers (or its boot loader's) fail, and choose how its audio
// module fares in an upgrade, set its camera properties directly and
// suspend and resume the computer, so that the main window's reactions can be
// tried by hand.
class SimulatorWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SimulatorWindow(SimSystem& system, QWidget* parent = nullptr);

    // Opens the window beside the program's main window. It never keeps the
    // program running on its own and is deleted when the program quits.
    static void openBesideMainWindow(SimSystem& system);

    // Where the main window (its frame's top left) and the Simulator window
    // go on the main window's screen. `keepClear`: the parts of the main
    // window, on the screen, that the Simulator must leave to be seen (the
    // preview, the device list) where it cannot go beside.
    struct Placement
    {
        QPoint mainWindow;
        QPoint simulator;
    };
    static Placement placeBeside(const QRect& screen, const QRect& mainFrame, const QSize& size,
                                 const QVector<QRect>& keepClear = {});

private:
    void plugOtherCamera();
    void unplugSelected();
    void replugSelected();
    void restartSelected();
    void failSelected(Status failure);
    void garbleSelected();
    void clearSelectedFaults();
    void enterBootLoaderSelected();
    void dropSelected();
    void setSelectedAudioOutcome();
    void showSelectedAudioOutcome();
    void refresh();
    void updateControls();
    int selectedId() const;  // 0 when no row is selected

    SimSystem& m_system;
    QTableWidget* m_table;
    QPushButton* m_unplug;
    QPushButton* m_replug;
    QPushButton* m_restart;
    QPushButton* m_fail;
    QPushButton* m_timeOut;  // a bar whose firmware hangs: each transfer times out
    QPushButton* m_garble;
    QPushButton* m_clearFaults;
    QComboBox* m_bootStage;
    QPushButton* m_bootLoader;
    QPushButton* m_drop;
    QSpinBox* m_faultCount;
    QCheckBox* m_audioFails;
    QSpinBox* m_audioWorkSeconds;  // one status poll of the upgrade a second
    BarPropertyPanel* m_properties;  // camera properties set behind the main window's back
    int m_otherCameras = 0;
};
