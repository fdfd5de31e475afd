#pragma once

#include <QDialog>

namespace Ui {
class FormAbnormal;
}

// Offered when a bar is found stuck in its boot loader. "Upgrade" asks for
// a package and accepts (result 1) once one is chosen; the window then
// checks it. A cancelled choice leaves the offer open.
class FormAbnormal : public QDialog {
    Q_OBJECT
public:
    explicit FormAbnormal(QWidget* parent = nullptr);
    ~FormAbnormal() override;
    // The package chosen with "Upgrade".
    QString packagePath() const { return m_packagePath; }

public slots:
    void on_btnUpgrade_clicked();
    void on_btnCancel_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Ui::FormAbnormal* ui;
    QString m_packagePath;
};
