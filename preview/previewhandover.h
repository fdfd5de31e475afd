#pragma once

#include <QSize>

#include <atomic>
#include <cstdint>

// What the preview's worker and the window share while a preview runs: the
// size the pictures are shown at, and the one picture on its way to the
// window. The worker sends a picture only when the window has taken the
// previous one and drops the others (counted), so that a window that is
// busy for a while never has more than one picture waiting for it. Any
// thread.
class PreviewHandOver
{
public:
    void setDisplaySize(const QSize& size);
    QSize displaySize() const;

    // The worker, before it sends a picture: true when none is on its way
    // (the new one then is); false when the window has not taken the last
    // one yet, which counts as a dropped picture.
    bool offer();
    // The window, as a picture arrives: true when it is to be shown; false
    // when the preview has been closed meanwhile (the picture is dropped
    // and nothing on the screen changes).
    bool take();
    // The window has stopped this preview: pictures still on their way are
    // dropped, and the worker sends no more.
    void close();
    bool isClosed() const;

    int dropped() const { return m_dropped; }

private:
    std::atomic<std::uint64_t> m_displaySize{0};  // width in the high half: read whole, never torn
    std::atomic<bool> m_inFlight{false};
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_dropped{0};
};
