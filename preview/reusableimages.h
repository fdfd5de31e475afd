#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// The images the preview worker converts into, written again once every
// other holder (the pixmap in the label, a queued signal) has let go of
// them: a new 1.4 MB image per frame costs the allocation and the first
// touch of each of its pages. An image still held anywhere is never written.
class ReusableImages {
public:
    // Each row of the images starts at a multiple of `rowAlignment` bytes.
    explicit ReusableImages(int rowAlignment);

    // An image of this size and format held by nothing but this set, to be
    // written and then handed out as a copy (which shares its pixels). A
    // null image when it cannot be allocated.
    QImage& take(const QSize& size, QImage::Format format);

private:
    QImage allocate(const QSize& size, QImage::Format format) const;

    int m_rowAlignment;
    std::vector<QImage> m_kept;
    std::size_t m_oldest = 0;  // the next one given up when all are held
};
