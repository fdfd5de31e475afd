#include "ui/formprompt.h"

#include <QPainter>

#include "ui_formprompt.h"

FormPrompt::FormPrompt(QWidget* parent) : QWidget(parent), ui(new Ui::FormPrompt)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Keeps the text inside the painted bubble and clear of its arrow.
    setContentsMargins(20, 20, 20, 20);
}

FormPrompt::~FormPrompt()
{
    delete ui;
}

void FormPrompt::setText(const QString& text)
{
    ui->textEditContent->setText(text);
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
