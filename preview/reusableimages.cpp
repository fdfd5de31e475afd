#include "preview/reusableimages.h"

#include <atomic>
#include <cstdlib>

namespace {

// One in the label, one on its way there, one being written. When the GUI
// thread falls behind, more are in flight and new ones are allocated.
const std::size_t kKeptImages = 3;

void freePixels(void* pixels)
{
    std::free(pixels);
}

}  // namespace

ReusableImages::ReusableImages(int rowAlignment)
    : m_rowAlignment(rowAlignment)
{
}

QImage& ReusableImages::take(const QSize& size, QImage::Format format)
{
    for (QImage& kept : m_kept) {
        if (kept.isDetached() && kept.size() == size && kept.format() == format) {
            // The last other holder let go on another thread: its reads of
            // the pixels happen before the writes that follow.
            std::atomic_thread_fence(std::memory_order_acquire);
            return kept;
        }
    }
    if (m_kept.size() < kKeptImages) {
        m_kept.push_back(allocate(size, format));
        return m_kept.back();
    }
    // All held, or of another size (the label was resized): one is given up
    // here and stays with whoever still holds it.
    QImage& replaced = m_kept[m_oldest];
    m_oldest = (m_oldest + 1) % m_kept.size();
    replaced = allocate(size, format);
    return replaced;
}

QImage ReusableImages::allocate(const QSize& size, QImage::Format format) const
{
    if (size.isEmpty())
        return QImage();
    const qsizetype rowBytes = qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() / 8;
    const qsizetype bytesPerLine = (rowBytes + m_rowAlignment - 1) / m_rowAlignment * m_rowAlignment;
    void* pixels = std::aligned_alloc(size_t(m_rowAlignment), size_t(bytesPerLine * size.height()));
    if (!pixels)
        return QImage();
    return QImage(static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine, format, &freePixels,
                  pixels);
}
