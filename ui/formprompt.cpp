#include "ui/formprompt.h"

#include <QLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include "ui_formprompt.h"

FormPrompt::FormPrompt(QWidget* parent) : QWidget(parent), ui(new Ui::FormPrompt)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Keeps the text inside the painted bubble and clear of its arrow.
    setContentsMargins(20, 20, 20, 20);
    // The bubble takes its text's size: nothing wraps, is cut off or scrolls.
    QTextEdit* edit = ui->textEditContent;
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setMaximumHeight(QWIDGETSIZE_MAX);
}

FormPrompt::~FormPrompt()
{
    delete ui;
}

void FormPrompt::setText(const QString& text)
{
    QTextEdit* edit = ui->textEditContent;
    edit->setText(text);
    // The style sheet's font and padding decide the size.
    ensurePolished();
    edit->ensurePolished();
    edit->document()->setDefaultFont(edit->font());
    const QSizeF textSize = edit->document()->size();
    const int frame = 2 * edit->frameWidth();  // the border and the padding
    edit->setFixedSize(qCeil(textSize.width()) + frame, qCeil(textSize.height()) + frame);
    layout()->activate();
    setFixedSize(sizeHint());
}

void FormPrompt::setBackgroundColor(const QColor& colour)
{
    m_background = colour;
    update();
}

void FormPrompt::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(QRectF(10, 10, w - 20, h - 20), 4, 4, Qt::AbsoluteSize);

    const double arrowY = h * m_arrowPosition;
    const QPointF arrow[3] = {QPointF(10, arrowY - 5), QPointF(5, arrowY), QPointF(10, arrowY + 5)};
    painter.drawPolygon(arrow, 3);
}
