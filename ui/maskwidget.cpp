#include "ui/maskwidget.h"

#include <QApplication>
#include <QAtomicPointer>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>

namespace {
QAtomicPointer<MaskWidget> g_instance;
QMutex g_instanceLock;
}  // namespace

MaskWidget* MaskWidget::instance()
{
    if (MaskWidget* existing = g_instance.loadAcquire())
        return existing;
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance.loadAcquire())
        g_instance.storeRelease(new MaskWidget());
    return g_instance.loadAcquire();
}

MaskWidget::MaskWidget()
{
    setWindowOpacity(0.7);
    setBgColor(QColor(44, 44, 44, 255));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    qApp->installEventFilter(this);
}

void MaskWidget::setMainWidget(QWidget* widget)
{
    if (mainWidget != widget)
        mainWidget = widget;
}

void MaskWidget::setDialogNames(const QStringList& names)
{
    if (dialogNames != names)
        dialogNames = names;
}

void MaskWidget::setBgColor(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, colour);
    setPalette(pal);
    setAutoFillBackground(true);
}

void MaskWidget::setOpacity(double opacity)
{
    setWindowOpacity(opacity);
}

bool MaskWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (dialogNames.contains(watched->objectName())) {
            show();
            activateWindow();
            // The dialog was mapped before the mask: without a window manager
            // keeping it above, it would end up hidden under the mask.
            if (auto* dialog = qobject_cast<QWidget*>(watched)) {
                dialog->raise();
                dialog->activateWindow();
            }
        }
        break;
    case QEvent::Hide:
        if (dialogNames.contains(watched->objectName()))
            hide();
        break;
    case QEvent::WindowActivate:
        if (mainWidget && watched->objectName() == mainWidget->objectName() && isVisible())
            activateWindow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MaskWidget::showEvent(QShowEvent* event)
{
    if (mainWidget)
        setGeometry(mainWidget->geometry());
    QWidget::showEvent(event);
}
