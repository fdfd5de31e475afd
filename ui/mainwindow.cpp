#include "ui/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QMouseEvent>
#include <QLayout>
#include <QScreen>
#include <QStyle>

#include "app/language.h"
#include "platform/platform.h"
#include "ui/formcustomizemessagebox.h"
#include "ui/formprompt.h"
#include "ui/maskwidget.h"
#include "ui/accessiblecontrols.h"
#include "ui/devicelist.h"
#include "ui/previewpane.h"
#include "ui/supportlinks.h"
#include "ui/windowdrag.h"
#include "ui_mainwindow.h"

MainWindow::MainWindow(QWidget* parent, Platform& platform, const UpgradeSetup& upgrades)
    : QMainWindow(parent), m_platform(platform), ui(new Ui::MainWindow)
{
    createCameraChannels();
    m_upgrade = new UpgradeSession(m_platform.massStorage(), upgrades, this);
    // Before the form: its controls are described to screen readers as they are made.
    AccessibleControls::install();
    ui->setupUi(this);
    m_preview = new PreviewPane({ui->labPreview, ui->labelTips, ui->labelStop, ui->labelloading, ui->labPreview_up,
                                 ui->labPreview_down, ui->labPreviewBusy},
                                this);
    createColourPage();
    createDeviceList();
    m_links = new SupportLinks(
        {ui->labelHyperlinksQuickStartGuide, ui->labelHyperlinksUserGuide, ui->labelHyperlinksContactSupport}, *this,
        m_styleIndex);
    connect(m_preview, &PreviewPane::picture, this, &MainWindow::slotOnReader);
    connect(m_preview, &PreviewPane::cameraBusy, this, &MainWindow::showCameraBusy);
    // The preview area follows the window's width up to the size resizeEvent
    // gives it; the form's minimum for it would keep the window at least
    // 1397 pixels wide.
    ui->labPreview->setMinimumSize(0, 0);
    ui->labPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Frameless from the start: changing the flags of a shown window hides it,
    // and display-mode sizing may already show it maximised.
    setWindowFlag(Qt::FramelessWindowHint);
    // The dialogs, children of the window, take its palette as they take its style sheet.
    setAttribute(Qt::WA_WindowPropagation);
    applyDisplayMode();
    initWidgets();
    initPageSwitches();
    initDialogOverlay();
    loadSettings();
    wireDeviceList();
    startProfileKeeper();
    startAbnormalWatcher();
    applyTheme(m_styleIndex);
    watchScreenCount();
    placeOnScreen();
    connectExtensionUnit();
    attachResizeBorders();
}

MainWindow::~MainWindow()
{
    m_preview->stopWorker();
    m_upgrade->stopWorkers();
    endPackageCheck();  // the busy cursor goes with a check that was running
    // The restart (and any way out but the close button) ends the window
    // without closeEvent: the bar's nodes are let go here, before the
    // platform they belong to.
    m_devices->releaseCamera();
    delete ui;
}

namespace {

// Sides of three layouts of the form that are left at the style's default
// margin. The form compiler writes such a side as 0 as soon as another side
// of the same layout is given, which set the "HD:" row and the "About" head
// apart from their neighbours and the Up arrow against the direction pad's
// rim; the sides are set again at start.
struct DefaultMarginSides
{
    const char* layout;
    bool left, top, right, bottom;
};

const DefaultMarginSides kDefaultMarginSides[] = {
    {"horizontalLayout", true, false, true, false},   // the "HD:" row
    {"horizontalLayout_3", true, false, true, true},  // the "About" head
    {"gridLayout_19", false, true, false, true},      // the direction pad
};

}  // namespace

void MainWindow::applyDefaultMargins()
{
    for (const DefaultMarginSides& sides : kDefaultMarginSides) {
        QLayout* layout = findChild<QLayout*>(QLatin1String(sides.layout));
        QWidget* owner = layout->parentWidget();
        const auto metric = [owner](QStyle::PixelMetric which) {
            return owner->style()->pixelMetric(which, nullptr, owner);
        };
        QMargins margins = layout->contentsMargins();
        if (sides.left) margins.setLeft(metric(QStyle::PM_LayoutLeftMargin));
        if (sides.top) margins.setTop(metric(QStyle::PM_LayoutTopMargin));
        if (sides.right) margins.setRight(metric(QStyle::PM_LayoutRightMargin));
        if (sides.bottom) margins.setBottom(metric(QStyle::PM_LayoutBottomMargin));
        layout->setContentsMargins(margins);
    }
}

// The state every widget is in before any camera is known; the order is the
// one the pages rely on (the theme before the controls are disabled, the
// feature widgets hidden last so that nothing shows them again).
void MainWindow::initWidgets()
{
    applyDefaultMargins();
    createVideoPage();
    ui->widgetTitlebar->setLanguageIcon(g_languageCN);

    const std::initializer_list<QLabel*> watchedLabels{ui->labelDevInfo,
                                                       ui->labelDevUpdate,
                                                       ui->labelDevSupport,
                                                       ui->labPreview,
                                                       ui->labelStop,
                                                       ui->labelTips,
                                                       ui->labelHyperlinksUserGuide,
                                                       ui->labelHyperlinksQuickStartGuide,
                                                       ui->labelHyperlinksContactSupport};
    for (QLabel* watched : watchedLabels)
        watched->installEventFilter(this);

    ui->btnVideoControl->setChecked(true);
    ui->btnDevInfoExtend->setCheckable(true);
    ui->btnDevUpdateExtend->setCheckable(true);
    ui->btnDevSupportExtend->setCheckable(true);
    ui->progressBarUpdate->setRange(0, 100);
    ui->progressBarUpdate->hide();
    ui->labelLastUpgrade->hide();  // until an upgrade has ended

    showAppVersion();
    initKeyboard();

    ui->listWidgetCamera->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->listWidgetCamera->setIconSize(QSize(60, 36));

    applyTheme(m_styleIndex);
    setControlsEnabled(false);

    // Shown again by the pages for the models that have these features.
    const QList<QWidget*> features = {ui->labelAuto,          ui->checkBoxBrigtness, ui->checkBoxContract,
                                      ui->checkBoxHue,        ui->checkBoxSaturation, ui->checkBoxSharpness,
                                      ui->labelHDR,           ui->btnHDR,            ui->widgetHDR,
                                      ui->label_xmos,         ui->label_xmosVer,     ui->btnAudioVersionPrompt};
    for (QWidget* feature : features)
        feature->hide();
}

void MainWindow::initPageSwitches()
{
    m_navButtons = {ui->btnNavControl, ui->btnNavSupport};
    for (QToolButton* button : m_navButtons) {
        button->setProperty("chinese", g_languageCN);
        button->style()->polish(button);  // the sheet selects on that property
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(button, &QToolButton::clicked, this, &MainWindow::buttonClickedNavTop);
    }
    ui->btnNavControl->click();

    m_controlButtons = {ui->btnVideoControl, ui->btnColorControl};
    for (QToolButton* button : m_controlButtons) {
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(button, &QToolButton::clicked, this, &MainWindow::buttonColorControl);
    }
    ui->btnVideoControl->click();
}

void MainWindow::initDialogOverlay()
{
    MaskWidget* overlay = MaskWidget::instance();
    overlay->setMainWidget(this);
    overlay->setDialogNames({QStringLiteral("FormCustomizeMessagebox"), QStringLiteral("FormAbnormal"),
                             QStringLiteral("FormUpgrade")});
}

// The watcher that finds cameras stuck in a boot-loader state.

void MainWindow::watchScreenCount()
{
    const auto reportCount = [this] { slotScreenCountChanged(QGuiApplication::screens().size()); };
    connect(qApp, &QGuiApplication::screenAdded, this, reportCount);
    connect(qApp, &QGuiApplication::screenRemoved, this, reportCount);
}

int MainWindow::showMessage(const QString& text, bool autoClose)
{
    FormCustomizeMessagebox box(text, 0, autoClose);
    return execCentredOver(box, *this);
}

void MainWindow::closePrompt()
{
    if (!m_prompt)
        return;
    m_prompt->close();
    delete m_prompt;
    m_prompt = nullptr;
}

namespace {

// Checks the clicked button of a page switch and unchecks the others; its
// position is the page to show (0 when the click came from elsewhere).
int checkClickedButton(const QList<QToolButton*>& buttons, const QObject* clicked)
{
    int page = 0;
    for (int i = 0; i < buttons.size(); ++i) {
        const bool isClicked = buttons[i] == clicked;
        buttons[i]->setChecked(isClicked);
        if (isClicked)
            page = i;
    }
    return page;
}

}  // namespace

// Switching pages always closes the information bubble; coming back to the
// Controls page re-reads the sliders of an open camera.
void MainWindow::buttonClickedNavTop()
{
    const int page = checkClickedButton(m_navButtons, sender());
    ui->stackedWidgetMain->setCurrentIndex(page);
    closePrompt();
    if (page == 0)
        reloadSlidersIfCameraOpen();
}

void MainWindow::buttonColorControl()
{
    const int page = checkClickedButton(m_controlButtons, sender());
    ui->stackedWidgetControl->setCurrentIndex(page);
    if (page == 1)
        reloadSlidersIfCameraOpen();
}

// Presses on the watched labels are the labels' clicks: logged and, except
// on the links, kept from the labels themselves; everything else passes on.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool leftPress = event->type() == QEvent::MouseButtonPress &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (filterKeyEvent(watched, event))
        return true;
    if (event->type() == QEvent::MouseButtonPress && !leftPress)
        return QMainWindow::eventFilter(watched, event);
    if (leftPress)
        qDebug() << "label mouse clicked";
    filterPreviewEvent(watched, event);
    filterSupportEvent(watched, event);
    // A link needs its press to open on the release.
    return (leftPress && !m_links->isLink(watched)) || QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_upgrade->isUpgrading()) {
        showMessage(tr("Cannot exit during the upgrade process!"), true);
        event->ignore();
        return;
    }
    stopPackageCheck();  // closing while a package is checked cancels the check
    saveSettings();
    m_devices->closeCamera();
    event->accept();
}
