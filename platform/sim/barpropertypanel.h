#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;
class QSpinBox;
class SimSystem;
namespace simbar {
class SimBar;
}

// The Simulator window's row that changes a camera property of the selected
// bar directly, as a meeting program or v4l2-ctl would behind the main
// window's back, and that suspends and resumes the simulated computer.
class BarPropertyPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BarPropertyPanel(SimSystem& system, QWidget* parent = nullptr);

    // The bar whose properties are set; null disables the row.
    void setBar(std::shared_ptr<simbar::SimBar> bar);

private:
    void showSelectedProperty();
    void setSelectedProperty();

    SimSystem& m_system;
    std::shared_ptr<simbar::SimBar> m_bar;
    QComboBox* m_property;
    QSpinBox* m_value;
    QPushButton* m_set;
};
