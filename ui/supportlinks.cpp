/*
 * Sets up the three support labels' texts, recolours them on hover and on theme changes, and opens
 * an activated link through the desktop, with a message as the fallback. The colour lives only in
 * each label's rich text, so every change rebuilds the whole text through linkText. The caller
 * forwards hover events to followHover and theme colours to updateLinkColors.
 */
#include "ui/supportlinks.h"

#include <QDebug>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QUrl>

#include "app/constants.h"
#include "ui/formcustomizemessagebox.h"

namespace {

// The hover colour, followed by the light (style index 0) and dark themes' link colours.
const QString kHoverLinkColour = QStringLiteral("#69d2aa");
const QString kLightLinkColour = QStringLiteral("#000000");
const QString kDarkLinkColour = QStringLiteral("#F2F2F2");

}  // namespace

SupportLinks::SupportLinks(const Widgets& widgets, QWidget& window, const int& styleIndex)
    : QObject(&window)
    , m_widgets(widgets)
    , m_window(window)
    , m_styleIndex(styleIndex)
{
    for (QLabel* link : {m_widgets.documentation, m_widgets.firmware, m_widgets.contact}) {
        // A label gets hover events only with this attribute, and followHover needs them.
        link->setAttribute(Qt::WA_Hover);
        // The label passes its href here instead of opening it itself.
        connect(link, &QLabel::linkActivated, this, &SupportLinks::openSupportLink);
    }
    // These first texts carry a fixed grey until a theme change or a hover rebuilds them.
    m_widgets.documentation->setText(
        tr("<style> a {text-decoration: none} </style><a style='color: #595959;' href=\"%1/\">Documentation")
            .arg(Constants::kProductResourcesUrl));
    m_widgets.firmware->setText(
        tr("<style> a {text-decoration: none} </style><a style='color: #595959;' href=\"%1/\">Application and "
           "Firmware")
            .arg(Constants::kProductResourcesUrl));
    m_widgets.contact->setText(
        tr("<style> a {text-decoration: none} </style><a style='color: #595959;' href=\"%1/\">Contact Support")
            .arg(Constants::kContactUrl));
}

bool SupportLinks::isLink(const QObject* watched) const
{
    return watched == m_widgets.documentation || watched == m_widgets.firmware || watched == m_widgets.contact;
}

// A link opens in the desktop's web browser; where none can be started, the
// address is shown in a message, selectable, so that it can be copied.
void SupportLinks::openSupportLink(const QString& address)
{
    // openUrl returns false when nothing could be started for the address.
    if (QDesktopServices::openUrl(QUrl(address)))
        return;
    qWarning().noquote() << "No web browser opened for" << address;
    FormCustomizeMessagebox box(tr("No web browser could be opened. The page's address is:<br>%1").arg(address), 0,
                                false);
    box.setTextSelectable();
    execCentredOver(box, m_window);
}

QString SupportLinks::linkText(const QLabel* link, const QString& colour, bool hovered) const
{
    if (link == m_widgets.documentation)
        return tr("<style> a {text-decoration: none} </style><a style='color: %2;' href=\"%1\" "
                  "target=_blank>Documentation</a>")
            .arg(Constants::kProductResourcesUrl, colour);
    // Only the firmware link's text depends on hovered: when hovered, it opens in a new window and
    // its href has no trailing slash. The documentation and contact texts are the same either way.
    if (link == m_widgets.firmware && hovered)
        return tr("<style> a {text-decoration: none} </style><a style='color: %2;' href=\"%1\" "
                  "target=_blank>Application and Firmware</a>")
            .arg(Constants::kProductResourcesUrl, colour);
    if (link == m_widgets.firmware)
        return tr("<style> a {text-decoration: none} </style><a style='color: %2;' href=\"%1/\">Application and "
                  "Firmware")
            .arg(Constants::kProductResourcesUrl, colour);
    // Any other label falls through to the contact text.
    return tr("<style> a {text-decoration: none} </style><a style='color: %2;' href=\"%1/\">Contact Support")
        .arg(Constants::kContactUrl, colour);
}

void SupportLinks::updateLinkColors(const QString& colour)
{
    // Each label is rebuilt with hovered false, so the firmware link gets its trailing-slash href
    // back.
    for (QLabel* link : {m_widgets.documentation, m_widgets.firmware, m_widgets.contact})
        link->setText(linkText(link, colour, false));
}

// Links take the hover colour while the cursor moves over them and the
// theme's colour when it leaves.
void SupportLinks::followHover(QObject* watched, QEvent* event)
{
    if (!isLink(watched))
        return;
    auto* link = static_cast<QLabel*>(watched);
    // Every HoverMove rewrites the link in the hover colour. On leave, m_styleIndex, read at that
    // moment through its reference, picks the theme colour: 0 gives the light colour, and any
    // other value, such as 1, gives the dark one.
    if (event->type() == QEvent::HoverMove)
        link->setText(linkText(link, kHoverLinkColour, true));
    else if (event->type() == QEvent::HoverLeave)
        link->setText(linkText(link, m_styleIndex != 0 ? kDarkLinkColour : kLightLinkColour, true));
}
