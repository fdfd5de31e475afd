#pragma once

#include <QDialog>
#include <QString>

class QTimer;
namespace Ui {
class FormCustomizeMessagebox;
}

// The program's only message box: a frameless rounded dialog with OK, an
// optional Cancel and an optional five-second closing countdown.
class FormCustomizeMessagebox : public QDialog
{
    Q_OBJECT

public:
    // buttonMode 1 shows Cancel beside OK; any other value OK alone.
    FormCustomizeMessagebox(const QString& text, int buttonMode, bool countdown,
                            QWidget* parent = nullptr);
    ~FormCustomizeMessagebox() override;

    static QString countdownText(int seconds);
    // For questions whose OK changes the device: Enter answers Cancel.
    void setCancelByDefault();
    // The text can be selected and copied (an address, say).
    void setTextSelectable();

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void slotOnTimeout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void stopCountdown();

    Ui::FormCustomizeMessagebox* ui;
    QString m_text;
    int m_buttonMode;
    bool m_countdown;
    QTimer* m_timer = nullptr;
    int m_seconds = 0;
};

// Centres a dialog over a window, makes it modal to that window and runs it;
// returns the dialog's result. The focus then returns to `opener`, or to the
// widget that had it when the dialog opened.
int execCentredOver(QDialog& dialog, QWidget& window, QWidget* opener = nullptr);
