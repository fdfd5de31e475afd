#pragma once

#include <QColor>
#include <QWidget>

namespace Ui {
class FormPrompt;
}

// A speech bubble with a read-only text, its arrow pointing left at 40 % of
// its height; painted by hand so it can take the theme's colour.
class FormPrompt : public QWidget
{
    Q_OBJECT

public:
    explicit FormPrompt(QWidget* parent = nullptr);
    ~FormPrompt() override;

    // The arrow's tip: 5 pixels from the left edge, at this fraction of the height.
    static constexpr double kArrowPosition = 0.4;

    void setText(const QString& text);
    void setBackgroundColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui::FormPrompt* ui;
    QColor m_background{220, 220, 220, 255};
    double m_arrowPosition = kArrowPosition;
};
