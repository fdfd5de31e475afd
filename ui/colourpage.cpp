/*
 * Groups five SliderBinding rows, one per colour property, and forwards range, enable and default
 * operations to each row. It re-emits each row's written signal as its own. The Restoring guard
 * flags a running "Default Settings" while it lives.
 */
#include "ui/colourpage.h"

#include <algorithm>

namespace {

using P = StandardProperty;
// Same order as Rows, so rows[i] binds to kRowProperties[i].
constexpr P kRowProperties[] = {P::Brightness, P::Contrast, P::Hue, P::Saturation, P::Sharpness};

}  // namespace

ColourPage::ColourPage(const Rows& rows, Bar& bar, QObject* parent) : QObject(parent)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Parented to the page, so the rows are deleted with it.
        m_rows[i] = new SliderBinding(rows[i], bar, kRowProperties[i], this);
        connect(m_rows[i], &SliderBinding::written, this, &ColourPage::written);
    }
}

SliderBinding& ColourPage::row(StandardProperty property)
{
    // The property's position in kRowProperties is its index into m_rows.
    return *m_rows[std::find(std::begin(kRowProperties), std::end(kRowProperties), property) - kRowProperties];
}

void ColourPage::showRanges()
{
    for (SliderBinding* row : m_rows)
        row->showRange();
}

void ColourPage::showLastRead()
{
    for (SliderBinding* row : m_rows)
        row->showLastRead();
}

void ColourPage::setEnabled(bool enable)
{
    for (SliderBinding* row : m_rows)
        row->setEnabled(enable);
}

void ColourPage::showEmpty(bool empty)
{
    for (SliderBinding* row : m_rows)
        row->showEmpty(empty);
}

void ColourPage::sendDefaults()
{
    // This send order differs from the row order on purpose of the header's rule: brightness, hue,
    // contrast, saturation, sharpness.
    for (P property : {P::Brightness, P::Hue, P::Contrast, P::Saturation, P::Sharpness})
        row(property).restoreDefault();
}

bool ColourPage::showsDefaults() const
{
    // True only when every row shows its default.
    return std::all_of(m_rows.begin(), m_rows.end(), [](const SliderBinding* row) { return row->showsDefault(); });
}
