#pragma once

#include <QDialog>

namespace Ui {
class FormAbnormal;
}

// Offered when a bar is found stuck in its boot loader. "Upgrade" asks for
// a package and accepts (result 1) once one with the required files is
// unpacked; a cancelled choice or an unusable package leaves it open.
class FormAbnormal : public QDialog {
    Q_OBJECT
public:
    explicit FormAbnormal(QWidget* parent = nullptr);
    ~FormAbnormal() override;

public slots:
    void on_btnUpgrade_clicked();
    void on_btnCancel_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Ui::FormAbnormal* ui;
};
