#include "upgrade/packagepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString resolveInPackage(const QString& packageFolder, const QByteArray& name)
{
    const QString relative = QFile::decodeName(name);
    if (relative.isEmpty() || relative.startsWith('/') || relative.startsWith('\\')
        || relative.contains(QRegularExpression(QStringLiteral("^[A-Za-z]:"))))
        return QString();
    // Backslashes too: a package made on Windows may write them.
    for (const QString& step : relative.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (step == QLatin1String(".."))
            return QString();
    const QString folder = QFileInfo(packageFolder).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + '/' + relative;
    const QString real = QFileInfo(path).canonicalFilePath();
    // A file that does not exist fails when it is opened; one that does must
    // be inside the folder after its links are followed.
    if (!real.isEmpty() && !real.startsWith(folder + '/'))
        return QString();
    return path;
}
