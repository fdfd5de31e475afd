/*
 * Shares the worker's and the window's state through atomics: the display size packed into one
 * 64-bit word, and one in-flight flag that offer sets and take clears, so at most one picture
 * waits.
 */
#include "preview/previewhandover.h"

void PreviewHandOver::setDisplaySize(const QSize& size)
{
    m_displaySize = (std::uint64_t(std::uint32_t(size.width())) << 32) | std::uint32_t(size.height());
}

QSize PreviewHandOver::displaySize() const
{
    const std::uint64_t packed = m_displaySize;
    return QSize(int(std::uint32_t(packed >> 32)), int(std::uint32_t(packed)));
}

bool PreviewHandOver::offer()
{
    if (m_closed)
        return false;
    bool inFlight = false;
    // Only a false-to-true swap succeeds, so of two racing offers one wins and the other counts as
    // dropped.
    if (m_inFlight.compare_exchange_strong(inFlight, true))
        return true;
    ++m_dropped;
    return false;
}

bool PreviewHandOver::take()
{
    m_inFlight = false;
    return !m_closed;
}

void PreviewHandOver::close()
{
    m_closed = true;
}

bool PreviewHandOver::isClosed() const
{
    return m_closed;
}
