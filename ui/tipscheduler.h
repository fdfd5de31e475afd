#pragma once

#include <QObject>

// The "takes effect only if the camera is working" tip. When the camera did
// not take a value (its read-back differs), the tip is shown 500 ms later,
// but only with the camera open, the preview stopped (a stopped camera may
// ignore settings) and no colour-default restore in progress; after one tip
// no other is scheduled for 1500 ms, so a dragged slider raises one tip.
class TipScheduler : public QObject
{
    Q_OBJECT

public:
    static constexpr int kShowDelayMs = 500;
    static constexpr int kQuietPeriodMs = 1500;

    struct Conditions
    {
        bool valueDiffers;
        bool cameraOpen;
        bool previewRunning;
        bool restoringDefaults;
    };

    explicit TipScheduler(QObject* parent = nullptr);

    // Schedules a tip when the conditions call for one; true when it did.
    bool request(const Conditions& conditions);
    bool isPending() const { return m_pending; }
    void clearPending() { m_pending = false; }

signals:
    void showTip();        // 500 ms after a scheduled request
    void quietPeriodOver();  // 1500 ms after a scheduled request

private:
    bool m_pending = false;
};
