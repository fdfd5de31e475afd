// The resource tree: every picture the program names exists and is real
// artwork, the loading animations play, and both style sheets parse and point
// only at pictures that exist.
#include "tests/logcapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Checks the resource tree against what the program and its two style sheets use. Each named
// picture must load, have its expected size and not be one flat colour; the loading GIFs must
// animate on their theme's background; and each sheet's first line, url() targets and selectors
// must hold up. The sheets are parsed with regular expressions: sheetUrls collects url()
// arguments, and sheetSelectors strips comments and takes the text before each brace.
// sheetAppliesWithoutWarnings builds widgets from Class#name selectors through widgetFor, applies
// a sheet to the whole application and fails on any warning that LogCapture records.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Every picture a style sheet draws, as written in its url(...).
QStringList sheetUrls(const QString& sheet)
{
    QStringList urls;
    // Captures everything between url( and the first closing bracket, so any quotes stay part of
    // the path.
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1).trimmed();
        // Each path appears once, in first-seen order, so every picture gets one data row.
        if (!urls.contains(path))
            urls << path;
    }
    return urls;
}

// The selectors of every rule, in order, comments removed.
QStringList sheetSelectors(const QString& sheet)
{
    QString text = sheet;
    // Non-greedy and matching across lines, so each comment is removed up to its own closing mark
    // only.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                   QRegularExpression::DotMatchesEverythingOption));
    QStringList selectors;
    // A rule is brace-free text followed by one brace pair; the selector is everything since the
    // previous closing brace, trimmed.
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{[^}]*\\}"));
    for (auto it = rule.globalMatch(text); it.hasNext();)
        selectors << it.next().captured(1).trimmed();
    return selectors;
}

bool hasMoreThanOneColour(const QImage& image)
{
    // As ARGB32, pixels from any format compare as plain values with alpha, so a fully transparent
    // picture also counts as one colour.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Callers check that the image is not null first, because pixel(0, 0) is read before the loop.
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != first)
                return true;
    return false;
}

// One widget of the class a selector names, so each rule is polished and drawn.
QWidget* widgetFor(const QString& className)
{
    // Built once. A class not listed falls back to a plain QWidget, so every selector still gets a
    // widget to style.
    static const QHash<QString, std::function<QWidget*()>> make = {
        {QStringLiteral("QPushButton"), [] { return new QPushButton(QStringLiteral("OK")); }},
        {QStringLiteral("QToolButton"), [] {
             auto* button = new QToolButton;
             button->setText(QStringLiteral("Controls"));
             // Checked, so the :checked rules are drawn too.
             button->setCheckable(true);
             button->setChecked(true);
             return button;
         }},
        {QStringLiteral("QLabel"), [] { return new QLabel(QStringLiteral("Label")); }},
        {QStringLiteral("QListWidget"), [] {
             auto* list = new QListWidget;
             list->addItems({QStringLiteral("Camera one"), QStringLiteral("Camera two")});
             // A current row gives the rules for selected items something to draw.
             list->setCurrentRow(0);
             return list;
         }},
        {QStringLiteral("QComboBox"), [] {
             auto* combo = new QComboBox;
             combo->addItems({QStringLiteral("50Hz"), QStringLiteral("60Hz")});
             return combo;
         }},
        {QStringLiteral("QSlider"), [] { return new QSlider(Qt::Horizontal); }},
        {QStringLiteral("QCheckBox"), [] { return new QCheckBox(QStringLiteral("Auto")); }},
        {QStringLiteral("QRadioButton"), [] { return new QRadioButton(QStringLiteral("On")); }},
        {QStringLiteral("QProgressBar"), [] {
             auto* bar = new QProgressBar;
             // A partial value, so both the filled part and the empty part show.
             bar->setValue(24);
             return bar;
         }},
        {QStringLiteral("QTextEdit"), [] { return new QTextEdit(QStringLiteral("Text")); }},
        {QStringLiteral("QScrollArea"), [] {
             auto* area = new QScrollArea;
             auto* content = new QLabel(QStringLiteral("Tall content"));
             // Taller than the area, so its scroll bars appear and their rules are drawn.
             content->setMinimumSize(50, 400);
             area->setWidget(content);
             return area;
         }},
        {QStringLiteral("QStackedWidget"), [] { return new QStackedWidget; }},
        {QStringLiteral("QDialog"), [] { return new QDialog; }},
        {QStringLiteral("QMainWindow"), [] { return new QMainWindow; }},
    };
    return make.contains(className) ? make.value(className)() : new QWidget;
}

}  // namespace

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void namedPictures_data();
    void namedPictures();
    void loadingAnimations_data();
    void loadingAnimations();
    void sheetFirstLine_data();
    void sheetFirstLine();
    void sheetPictures_data();
    void sheetPictures();
    void sheetAppliesWithoutWarnings_data();
    void sheetAppliesWithoutWarnings();
    void sheetsShareOneStructure();
};

// Every picture path that the program's code names, with the size the widget
// that shows it expects (0 x 0: any size).
void TestResources::namedPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    // Expected sizes in pixels by role: title-bar buttons, small icons, camera previews and list
    // icons.
    const QSize title(36, 36), small(24, 24), preview(90, 90), listIcon(66, 36);
    const QStringList titleIcons = {"icon-mini", "icon-max", "icon-normal", "icon-close"};
    for (const QString& name : titleIcons) {
        QTest::newRow(qPrintable(name)) << QStringLiteral(":/qss/light/%1.png").arg(name) << title;
        QTest::newRow(qPrintable(name + "-hover"))
            << QStringLiteral(":/qss/light/%1-hover.png").arg(name) << title;
    }
    QTest::newRow("icon-mode-light") << ":/qss/light/icon-mode-light.png" << small;
    QTest::newRow("icon-mode-dark") << ":/qss/dark/icon-mode-dark.png" << small;
    QTest::newRow("icon-en") << ":/qss/light/icon-en.png" << small;
    QTest::newRow("icon-ch") << ":/qss/light/icon-ch.png" << small;

    // Each arrow has four pictures, light and dark, each normal and disabled; the dark normal name
    // ends in -dark.
    for (const QString arrow : {"up", "down", "left", "right"}) {
        QTest::newRow(qPrintable("light " + arrow))
            << QStringLiteral(":/qss/light/icon-arrow-%1.png").arg(arrow) << small;
        QTest::newRow(qPrintable("light " + arrow + " disabled"))
            << QStringLiteral(":/qss/light/icon-arrow-%1-disable.png").arg(arrow) << small;
        QTest::newRow(qPrintable("dark " + arrow))
            << QStringLiteral(":/qss/dark/icon-arrow-%1-dark.png").arg(arrow) << small;
        QTest::newRow(qPrintable("dark " + arrow + " disabled"))
            << QStringLiteral(":/qss/dark/icon-arrow-%1-disable.png").arg(arrow) << small;
    }

    QTest::newRow("camera_disable") << ":/qss/light/camera_disable.png" << preview;
    QTest::newRow("camera_disable-hover") << ":/qss/light/camera_disable-hover.png" << preview;
    QTest::newRow("camera_disable dark") << ":/qss/dark/camera_disable.png" << preview;
    QTest::newRow("icon-stop") << ":/qss/light/icon-stop.png" << preview;
    QTest::newRow("icon-stop-hover") << ":/qss/light/icon-stop-hover.png" << preview;

    QTest::newRow("kv-icon-normal") << ":/qss/light/kv-icon-normal.png" << listIcon;
    QTest::newRow("kv-icon-blue") << ":/qss/light/kv-icon-blue.png" << listIcon;
    QTest::newRow("kv-icon-dark") << ":/qss/dark/kv-icon-dark.png" << listIcon;
    QTest::newRow("kv-05-pic") << ":/qss/light/kv-05-pic.png" << listIcon;

    QTest::newRow("logo") << ":/image/logo.png" << QSize(158, 60);
    // A 0 x 0 size is empty, so the size check is skipped for the window icon.
    QTest::newRow("window icon") << ":/main.ico" << QSize(0, 0);
}

void TestResources::namedPictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QVERIFY2(QFile::exists(path), qPrintable(path + " is not in the resources"));
    // QImageReader gives an error string when reading fails, which goes into the failure message.
    QImageReader reader(path);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(path + ": " + reader.errorString()));
    if (!size.isEmpty())
        QCOMPARE(image.size(), size);
    QVERIFY2(hasMoreThanOneColour(image), qPrintable(path + " is blank"));
}

void TestResources::loadingAnimations_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QColor>("previewBackground");
    QTest::newRow("light") << ":/qss/light/loading.gif" << QColor("#eaeaea");
    QTest::newRow("dark") << ":/qss/dark/loading.gif" << QColor("#141415");
}

void TestResources::loadingAnimations()
{
    QFETCH(QString, path);
    QFETCH(QColor, previewBackground);

    QMovie movie(path);
    QVERIFY2(movie.isValid(), qPrintable(path + ": " + movie.lastErrorString()));
    QVERIFY2(movie.frameCount() > 1, qPrintable(path + " has a single frame"));
    // Frame 0 is checked for size, content and its corner colour.
    QVERIFY(movie.jumpToFrame(0));
    const QImage first = movie.currentImage();
    QCOMPARE(first.size(), QSize(90, 90));
    QVERIFY(hasMoreThanOneColour(first));
    // GIF has no soft transparency, so the frames carry the preview colour of
    // their theme; any other colour shows as a square around the spinner.
    QCOMPARE(first.pixelColor(0, 0).rgb(), previewBackground.rgb());
    // The next frame must differ from the first, or the spinner would not visibly move.
    QVERIFY(movie.jumpToNextFrame());
    QVERIFY2(movie.currentImage() != first, qPrintable(path + " does not move"));
}

void TestResources::sheetFirstLine_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("paletteColour");
    QTest::newRow("light") << ":/qss/light.css"
                           << "QPalette{background:#F5F5F5;}*{outline:0px;color:#D7E2E9;}" << "#F5F5F5";
    QTest::newRow("dark") << ":/qss/dark.css"
                          << "QPalette{background:#1e1e1f;}*{outline:0px;color:#D7E2E9;}" << "#1e1e1f";
}

// The window takes its palette colour from the seven characters at index 20.
void TestResources::sheetFirstLine()
{
    QFETCH(QString, path);
    QFETCH(QString, firstLine);
    QFETCH(QString, paletteColour);

    const QString sheet = readText(path);
    QVERIFY2(!sheet.isEmpty(), qPrintable(path + " cannot be read"));
    // Sections 0 to 0 give the text before the first newline.
    QCOMPARE(sheet.section(QLatin1Char('\n'), 0, 0), firstLine);
    // "QPalette{background:" is 20 characters long, so index 20 starts at the '#'; seven
    // characters cover '#' and six hex digits, for example #F5F5F5.
    QCOMPARE(sheet.mid(20, 7), paletteColour);
    // QColor must parse the text, so the window gets a real colour.
    QVERIFY(QColor(sheet.mid(20, 7)).isValid());
}

void TestResources::sheetPictures_data()
{
    QTest::addColumn<QString>("url");
    // One row per distinct url in each sheet, named by sheet and url; a sheet that cannot be read
    // adds no rows.
    for (const char* sheet : {":/qss/light.css", ":/qss/dark.css"})
        for (const QString& url : sheetUrls(readText(sheet)))
            QTest::newRow(qPrintable(QLatin1String(sheet) + " " + url)) << url;
}

void TestResources::sheetPictures()
{
    QFETCH(QString, url);
    // Only :/ paths pass, so no sheet points outside the resources.
    QVERIFY2(url.startsWith(QLatin1String(":/")), qPrintable(url + " is not a resource path"));
    const QImage image(url);
    QVERIFY2(!image.isNull(), qPrintable(url + " does not load"));
    QVERIFY2(hasMoreThanOneColour(image), qPrintable(url + " is blank"));
}

void TestResources::sheetAppliesWithoutWarnings_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("light") << ":/qss/light.css";
    QTest::newRow("dark") << ":/qss/dark.css";
}

// Applies a sheet to the application and draws one widget for every class and
// object name its rules select, in every state the rules style.
void TestResources::sheetAppliesWithoutWarnings()
{
    QFETCH(QString, path);
    const QString sheet = readText(path);

    QWidget host;
    host.setLayout(new QVBoxLayout);
    std::vector<std::unique_ptr<QWidget>> topLevels;
    // Only Class#name selectors make widgets. The object name is the key, so a name used with
    // several classes is made once, with the class of its first match.
    static const QRegularExpression selector(QStringLiteral("(Q[A-Za-z]+)#([A-Za-z0-9_]+)"));
    QSet<QString> made;
    for (auto it = selector.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        if (made.contains(match.captured(2)))
            continue;
        made.insert(match.captured(2));
        QWidget* widget = widgetFor(match.captured(1));
        widget->setObjectName(match.captured(2));
        // Dialogs and main windows are kept out of the layout as separate top-level windows, and
        // topLevels deletes them; the host owns everything in its layout.
        if (qobject_cast<QDialog*>(widget) || qobject_cast<QMainWindow*>(widget))
            topLevels.emplace_back(widget);
        else
            host.layout()->addWidget(widget);
    }
    // A disabled copy of each stateful control, for the :disabled rules.
    for (QWidget* widget : {static_cast<QWidget*>(new QCheckBox), static_cast<QWidget*>(new QComboBox),
                            static_cast<QWidget*>(new QSlider(Qt::Horizontal)),
                            static_cast<QWidget*>(new QPushButton)}) {
        widget->setEnabled(false);
        host.layout()->addWidget(widget);
    }

    QStringList warnings;
    {
        // The warnings Qt gives while the sheet is parsed and applied.
        const LogCapture log;
        // Set on the application, so top-level windows are styled too. The sheet is cleared before
        // the log is read, so later rows start unstyled.
        qApp->setStyleSheet(sheet);
        // A tall host gives every widget in the layout room to be laid out and drawn.
        host.resize(600, 3000);
        // grab renders off-screen, which forces polishing and painting under the sheet.
        host.grab();
        for (const auto& topLevel : topLevels)
            topLevel->grab();
        qApp->setStyleSheet(QString());
        warnings = log.warnings();
    }

    // Confirms that the selector search built widgets at all, using a name that
    // sheetsShareOneStructure checks is in the sheet.
    QVERIFY(made.contains(QStringLiteral("btnCameraUp")));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// The themes differ in colours and pictures only, so switching never leaves a
// rule of the other theme behind.
void TestResources::sheetsShareOneStructure()
{
    const QStringList light = sheetSelectors(readText(QStringLiteral(":/qss/light.css")));
    const QStringList dark = sheetSelectors(readText(QStringLiteral(":/qss/dark.css")));
    QVERIFY(light.contains(QStringLiteral("QPushButton#btnCameraUp")));
    // Comparing the whole lists checks order and count as well as names, leaving only the
    // declarations free to differ.
    QCOMPARE(dark, light);
}

// Gives a full QApplication, which the widgets and style sheets need.
QTEST_MAIN(TestResources)
#include "test_resources.moc"
