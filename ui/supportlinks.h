#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QLabel;
class QWidget;

// The Support page's three links to the maker's pages: their texts in the
// theme's colour, the hover colour under the cursor, and opening them in the
// desktop's web browser (or showing the address where none starts).
class SupportLinks : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QLabel* documentation;  // the product-resources page
        QLabel* firmware;       // the product-resources page
        QLabel* contact;        // the contact page
    };

    // `styleIndex`: the window's theme (0 light, otherwise dark), whose
    // colour a link takes back when the cursor leaves it.
    SupportLinks(const Widgets& widgets, QWidget& window, const int& styleIndex);

    bool isLink(const QObject* watched) const;
    // Hover moves and leaves over a link recolour it.
    void followHover(QObject* watched, QEvent* event);
    // The texts a theme change gives the links, in its colour.
    void updateLinkColors(const QString& colour);
    void openSupportLink(const QString& address);

private:
    // A link's text in a colour: as the theme sets it, or as hovering sets it
    // (the two product-resources links then open in a new browser window).
    QString linkText(const QLabel* link, const QString& colour, bool hovered) const;

    Widgets m_widgets;
    QWidget& m_window;
    const int& m_styleIndex;
};
