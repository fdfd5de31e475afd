/*
 * One overlay per process, created on first use, watches every event of the application: the Show
 * of a dialog whose object name is listed brings it up over the main widget with the dialog raised
 * above it, that dialog's Hide takes it down, and a Resize of the main widget keeps the overlay's
 * geometry matched. Until setMainWidget has been called, no Show brings it up.
 */
#include "ui/maskwidget.h"

#include <QApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

namespace {
// The overlay lives in the window it covers and goes with it; the next
// window gets a new one.
QPointer<MaskWidget> g_instance;
// Guards the check-and-create in instance(), so two threads cannot both build an overlay.
QMutex g_instanceLock;
}  // namespace

MaskWidget* MaskWidget::instance()
{
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance)
        g_instance = new MaskWidget();
    return g_instance.data();
}

MaskWidget::MaskWidget()
{
    setAttribute(Qt::WA_NoSystemBackground);  // the window shows through the colour
    hide();
    qApp->installEventFilter(this);
}

QColor MaskWidget::dimColour() const
{
    QColor colour = m_colour;
    // At the default opacity of 0.7, 30% of the window's own colour shows through the paint.
    colour.setAlphaF(m_opacity);
    return colour;
}

void MaskWidget::setMainWidget(QWidget* widget)
{
    if (mainWidget == widget)
        return;
    mainWidget = widget;
    setParent(widget);  // hides it
    if (widget)
        setGeometry(widget->rect());
}

void MaskWidget::setDialogNames(const QStringList& names)
{
    if (dialogNames != names)
        dialogNames = names;
}

void MaskWidget::setBgColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void MaskWidget::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

bool MaskWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (mainWidget && dialogNames.contains(watched->objectName())) {
            show();
            raise();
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
    case QEvent::Resize:
        if (watched == mainWidget)
            setGeometry(mainWidget->rect());
        break;
    default:
        break;
    }
    // The base filter lets every event go on to its object; the overlay only watches.
    return QWidget::eventFilter(watched, event);
}

void MaskWidget::showEvent(QShowEvent* event)
{
    if (mainWidget)
        setGeometry(mainWidget->rect());
    QWidget::showEvent(event);
}

void MaskWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), dimColour());
}
