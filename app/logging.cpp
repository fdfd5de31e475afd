#include "app/logging.h"

#include <cstdio>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Logging {

namespace {

const QString kConfiguredLogPath = QStringLiteral("~/.kv/kv.log");

// The objects below are never destroyed: messages may still arrive from
// static destructors after main() has returned.

// Resolved once at start-up, before any other thread exists; read-only after.
QString& resolvedLogPath()
{
    static QString* path = new QString;
    return *path;
}

// Serialises the size check, the renames and the append of every message.
QMutex& logLock()
{
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QString fileTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("-D- ");
    case QtWarningMsg: return QStringLiteral("-W- ");
    case QtCriticalMsg: return QStringLiteral("-C- ");
    case QtFatalMsg: return QStringLiteral("-F- ");
    case QtInfoMsg: return QStringLiteral("-I- ");
    }
    return QStringLiteral("-E- ");
}

QString debuggerTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral(" [Debug] ");
    case QtWarningMsg: return QStringLiteral(" [Warning] ");
    case QtCriticalMsg: return QStringLiteral(" [Critical] ");
    case QtFatalMsg: return QStringLiteral(" [Fatal] ");
    case QtInfoMsg: return QStringLiteral(" [Info] ");
    }
    return QStringLiteral(" [Error] ");
}

QString rotatedCopyPath(const QString& path, int number)
{
    return QStringLiteral("%1.%2").arg(path).arg(number);
}

// Moves a file over an existing one, as the platform's rename does on POSIX.
// A missing source simply fails, which rotation ignores.
void replaceFile(const QString& from, const QString& to)
{
    std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

void rotateIfTooLarge(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= kMaxLogFileSize)
        return;
    replaceFile(rotatedCopyPath(path, 1), rotatedCopyPath(path, 2));
    replaceFile(path, rotatedCopyPath(path, 1));
}

void writeToDebuggerOutput(const QString& line)
{
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

QString resolvePath(const QString& path, bool isDirectory, const QByteArray& initialContent)
{
    QString resolved = path;
    if (resolved.startsWith(QLatin1String("~/"))) {
        const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        resolved = QStringLiteral("%1/%2").arg(home, resolved.mid(2));
    }
    resolved.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isDirectory)
        return resolved;

    const int slash = resolved.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString dir = resolved.left(slash);
        if (!QDir().mkpath(dir))
            qWarning().noquote() << "Error, cannot create dir" << dir;
    }
    QFile file(resolved);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        file.write(initialContent);
        file.close();
    }
    return resolved;
}

void prepareLogFile()
{
    resolvedLogPath().clear();  // decided anew: nothing goes to an earlier one meanwhile
    resolvedLogPath() = resolvePath(kConfiguredLogPath, false, QByteArray());
    qDebug().noquote() << "log filepath:" << resolvedLogPath();
}

QString logFilePath()
{
    return resolvedLogPath();
}

QString functionName(const QString& signature)
{
    static const QRegularExpression* pattern = new QRegularExpression(QStringLiteral(".*\\s([^\\s]+)\\(.*"));
    const QRegularExpressionMatch match = pattern->match(signature);
    return match.hasMatch() ? match.captured(1) : signature;
}

// The multi-argument arg() substitutes all markers in one pass, so a message
// that itself contains "%1" is written as it stands.
QString fileLine(QtMsgType type, const char* file, int line, const char* function,
                 const QString& message, const QString& timestamp)
{
    if (!file)
        return QStringLiteral("[%1] %2: %3").arg(timestamp, fileTag(type), message);
    return QStringLiteral("[%1] %2 %3(%4) <<%5>>: %6")
        .arg(timestamp, fileTag(type), QString::fromUtf8(file), QString::number(line),
             QString::fromUtf8(function), message);
}

QString debuggerLine(QtMsgType type, const char* file, int line, const char* function,
                     const QString& message)
{
    if (!file)
        return QStringLiteral("%1%2").arg(debuggerTag(type), message);
    return QStringLiteral("%1(%2):%3<<%4>> %5")
        .arg(QString::fromUtf8(file), QString::number(line), debuggerTag(type),
             functionName(QString::fromUtf8(function)), message);
}

void appendLine(const QString& path, const QString& line)
{
    // Before the log file is known (a line logged while its folder is made,
    // or a user without a home) the line is lost: a file without a name
    // would only make Qt warn on standard error.
    if (path.isEmpty())
        return;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toLocal8Bit();
    QMutexLocker locker(&logLock());
    rotateIfTooLarge(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;  // the line is lost; logging never stops the program
    file.write(bytes);
    file.flush();
    file.close();
}

QString entryText(const QString& message)
{
    QString text = message;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void fileOnlyMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& rawMessage)
{
    const QString timestamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    appendLine(resolvedLogPath(),
               fileLine(type, context.file, context.line, context.function, entryText(rawMessage), timestamp));
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& rawMessage)
{
    fileOnlyMessageHandler(type, context, rawMessage);
    writeToDebuggerOutput(
        debuggerLine(type, context.file, context.line, context.function, entryText(rawMessage)));
}

}  // namespace Logging
