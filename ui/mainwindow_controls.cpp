// The Video page's named slots, forwarded to VideoPage, and what the window
// joins around it: the tip both Controls pages share, their controls enabled
// together, an opened bar read page by page.
#include "ui/mainwindow.h"

#include <QTimer>

#include "device/camerarefresh.h"
#include "device/videopagerules.h"
#include "ui/colourpage.h"
#include "ui/previewpane.h"
#include "ui/tipscheduler.h"
#include "ui/videopage.h"
#include "ui_mainwindow.h"

using VideoPageRules::kPan;
using VideoPageRules::kTilt;

// Construction step 4: the page fills its selectors.
void MainWindow::createVideoPage()
{
    m_tips = new TipScheduler(this);
    connect(m_tips, &TipScheduler::showTip, this, &MainWindow::slotShowTips);
    connect(m_tips, &TipScheduler::quietPeriodOver, this, &MainWindow::slotTipsTimeout);
    m_videoPage = new VideoPage(*ui, *m_bar, m_camera, this);
    connect(m_videoPage, &VideoPage::message, this, &MainWindow::showMessage);
    connect(m_videoPage, &VideoPage::tipWanted, this, &MainWindow::requestTip);
}

QString MainWindow::tipText() const
{
    return VideoPage::tipText();
}

// Once the loop runs: a refresh may be part of building the window.
void MainWindow::reportTimeoutOf(const CameraRefresh& refresh)
{
    if (refresh.timedOut())
        QTimer::singleShot(0, this, [this] { showMessage(VideoPage::timeoutText(), false); });
}

void MainWindow::requestTip(bool valueDiffers)
{
    m_tips->request({valueDiffers, m_camera.isOpen(), m_preview->isRunning(), m_colour->restoringDefaults()});
}

void MainWindow::slotShowTips()
{
    showMessage(tipText(), true);
    slotUpdateSliderValue(false);
}

void MainWindow::slotTipsTimeout()
{
    m_tips->clearPending();
}

void MainWindow::setControlsEnabled(bool enable)
{
    m_preview->settleIcons();
    m_videoPage->setEnabled(enable);
    m_colour->setEnabled(enable);
    if (!enable && !m_camera.isOpen())
        m_colour->showEmpty(true);
    for (QWidget* control : std::initializer_list<QWidget*>{ui->btnDefaultColor, ui->btnRestoreDefaults,
                                                            ui->btnUpgrade})
        control->setEnabled(enable);
    // Only the contrast and hue automatic modes are offered.
    for (QWidget* box : std::initializer_list<QWidget*>{ui->checkBoxSaturation, ui->checkBoxBrigtness,
                                                        ui->checkBoxSharpness})
        box->setEnabled(false);
}

// After each successful open, before the camera counts as open, so that the
// selector handlers run by it send nothing.
void MainWindow::queryAllSettings()
{
    m_videoPage->readModelAndSwitches();
    initSliders();
    m_videoPage->readZoomAndModes();
}

void MainWindow::refreshDirectionPadForTheme()
{
    m_videoPage->position().pad().setDarkTheme(m_styleIndex != 0);
}

void MainWindow::on_comboBoxTrackMode_currentIndexChanged(int index) { m_videoPage->chooseTrackingMode(index); }
void MainWindow::on_comboBoxTrackEffect_currentIndexChanged(int index) { m_videoPage->chooseTrackingEffect(index); }
void MainWindow::on_comboBoxTrackSpeend_currentIndexChanged(int index) { m_videoPage->chooseTrackingSpeed(index); }
void MainWindow::on_comboBoxAntiFlicker_currentIndexChanged(int index) { m_videoPage->chooseAntiFlicker(index); }
void MainWindow::on_btnHDR_clicked() { m_videoPage->toggleHdr(); }
void MainWindow::on_btnMirror_clicked() { m_videoPage->toggleMirror(); }
void MainWindow::on_btnHD_clicked() { m_videoPage->toggleHdMode(); }
void MainWindow::on_btnPreset1Set_clicked() { m_videoPage->position().savePreset(1); }
void MainWindow::on_btnPreset1Load_clicked() { m_videoPage->position().loadPreset(1); }
void MainWindow::on_btnPreset2Set_clicked() { m_videoPage->position().savePreset(2); }
void MainWindow::on_btnPreset2Load_clicked() { m_videoPage->position().loadPreset(2); }
void MainWindow::slotOnSetZoomValue(int value) { m_videoPage->position().setZoom(value); }
void MainWindow::slotOnSetsliderSpeakerVolumeValue(int value) { m_videoPage->setSpeakerVolume(value); }
void MainWindow::on_btnCameraUp_clicked() { m_videoPage->position().moveAxis(kTilt, +1); }
void MainWindow::on_btnCameraDown_clicked() { m_videoPage->position().moveAxis(kTilt, -1); }
void MainWindow::on_btnCameraLeft_clicked() { m_videoPage->position().moveAxis(kPan, -1); }
void MainWindow::on_btnCameraRight_clicked() { m_videoPage->position().moveAxis(kPan, +1); }
void MainWindow::slotOnUpdateYuntaiValue() { m_videoPage->position().reapplyPosition(); }
void MainWindow::slotRemeberYuntaiValue() { m_videoPage->position().rememberPosition(); }
