#pragma once

#include <QDialog>

namespace Ui {
class FormUpgrade;
}

// The last confirmation before an upgrade touches the device: OK accepts
// (result 1), Cancel closes (result 0).
class FormUpgrade : public QDialog {
    Q_OBJECT
public:
    explicit FormUpgrade(QWidget* parent = nullptr);
    ~FormUpgrade() override;
    // Adds the firmware version the package flashes to the prompt (nothing
    // when it names none).
    void showVersion(const QString& version);

public slots:
    void on_btnCancel_clicked();
    void on_btnOK_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Ui::FormUpgrade* ui;
};
