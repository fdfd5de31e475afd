#pragma once

#include <QObject>

#include <array>

#include "ui/sliderbinding.h"

class Bar;

// The Color Adjustment page: the five colour rows, each a SliderBinding to
// its two settings of the table, and the "Default Settings" restore. The
// window forwards the page's slots here and re-reads the camera for it.
class ColourPage : public QObject
{
    Q_OBJECT

public:
    // The rows in the order of their property ids: brightness, contrast,
    // hue, saturation, sharpness.
    using Rows = std::array<SliderBinding::Widgets, 5>;

    ColourPage(const Rows& rows, Bar& bar, QObject* parent = nullptr);

    SliderBinding& row(StandardProperty property);
    void showRanges();
    void showLastRead();
    void setEnabled(bool enable);
    void showEmpty(bool empty);

    // While one lives, "Default Settings" runs: the sliders that follow the
    // camera raise no tip.
    class Restoring
    {
    public:
        explicit Restoring(ColourPage& page) : m_page(page) { m_page.m_restoring = true; }
        ~Restoring() { m_page.m_restoring = false; }
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;

    private:
        ColourPage& m_page;
    };
    bool restoringDefaults() const { return m_restoring; }
    // Sends each default, brightness, hue, contrast, saturation, sharpness.
    void sendDefaults();
    bool showsDefaults() const;

signals:
    // A value of the user's was sent; `kept`: the bar holds it now.
    void written(bool kept);

private:
    std::array<SliderBinding*, 5> m_rows;
    bool m_restoring = false;
};
