/*
 * Reads and writes the product settings INI file. The constructor fixes the file path once: the
 * application folder when it is writable, otherwise a subfolder of the user's configuration
 * location. Each getter and saver then opens a fresh QSettings on that path, so a value saved by
 * one call is read by the next without any shared object. Saves end with a sync whose failure is
 * only logged.
 */
#include "app/productsettings.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "app/constants.h"

namespace {

const QString kLanguageKey = QStringLiteral("/ChangeLanguage/LanguageCN");
const QString kProductModelKey = QStringLiteral("/product_model/main");
const QString kLeftKey = QStringLiteral("/window/left");
const QString kTopKey = QStringLiteral("/window/top");
const QString kWidthKey = QStringLiteral("/window/width");
const QString kHeightKey = QStringLiteral("/window/height");
const QString kStyleKey = QStringLiteral("/style/index");

void writeStyleAndLanguage(QSettings& settings, int styleIndex, bool languageCN)
{
    // The style goes in as text; reading it with toInt turns "1" back into 1.
    settings.setValue(kStyleKey, QString::number(styleIndex));
    settings.setValue(kLanguageKey, languageCN);
}

// The user is not bothered with a failed write, but support can see it.
void syncAndLog(QSettings& settings)
{
    // sync writes now, so status reports this write and not a later one from the destructor.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning() << "cannot write settings file" << settings.fileName();
}

}  // namespace

ProductSettings::ProductSettings(const QString& applicationDir)
    : m_filePath(QStringLiteral("%1/%2").arg(folderFor(applicationDir), Constants::kSettingsFileName))
{
}

// An installed program's folder belongs to root; the build folder or a
// copied folder keeps its settings beside the executable.
QString ProductSettings::folderFor(const QString& applicationDir)
{
    // When the folder is not writable, the same fixed subfolder of the user's configuration
    // location serves every installed copy.
    if (QFileInfo(applicationDir).isWritable())
        return applicationDir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velquarin-oria");
}

bool ProductSettings::besideExecutable(const QString& applicationDir)
{
    // True exactly when the application folder is writable, because folderFor then returns the
    // text it was given.
    return folderFor(applicationDir) == applicationDir;
}

QString ProductSettings::filePath() const
{
    return m_filePath;
}

bool ProductSettings::languageCN() const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    return settings.value(kLanguageKey).toBool();
}

int ProductSettings::productFamily() const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    // A missing key or file gives family 0, the first branding row.
    return settings.value(kProductModelKey, 0).toInt();
}

ProductSettings::WindowValues ProductSettings::windowValues() const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    WindowValues values;
    values.productFamily = settings.value(kProductModelKey, 0).toInt();
    // Each missing key reads as 0, so with no file the frame is the empty rectangle at the origin.
    values.lastFrame = QRect(settings.value(kLeftKey, 0).toInt(), settings.value(kTopKey, 0).toInt(),
                             settings.value(kWidthKey, 0).toInt(), settings.value(kHeightKey, 0).toInt());
    values.styleIndex = settings.value(kStyleKey, 0).toInt();
    return values;
}

void ProductSettings::saveOnClose(const QRect& frameGeometry, int styleIndex, bool languageCN)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(kLeftKey, QString::number(frameGeometry.x()));
    settings.setValue(kTopKey, QString::number(frameGeometry.y()));
    settings.setValue(kWidthKey, QString::number(frameGeometry.width()));
    settings.setValue(kHeightKey, QString::number(frameGeometry.height()));
    // Style and language go after the four window keys, the same order as saveStyleAndLanguage
    // uses.
    writeStyleAndLanguage(settings, styleIndex, languageCN);
    syncAndLog(settings);
}

void ProductSettings::saveStyleAndLanguage(int styleIndex, bool languageCN)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    writeStyleAndLanguage(settings, styleIndex, languageCN);
    syncAndLog(settings);
}
