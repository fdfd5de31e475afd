#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The program's log: every qDebug/qInfo/qWarning/qCritical/qFatal becomes one
// line appended to "~/.kv/kv.log" (rotated, two copies kept) and one line on
// the debugger output, which is standard error here.
namespace Logging {

// Size above which the log file is rotated before the next line is appended.
constexpr qint64 kMaxLogFileSize = 5242880;

// Expands a leading "~/" to the home directory and turns backslashes into
// slashes. Unless the path names a directory, also creates the missing parent
// directories and, when no file exists yet, the file with the initial content.
QString resolvePath(const QString& path, bool isDirectory, const QByteArray& initialContent);

// Resolves the log file path, creates the file and remembers the path for the
// message handler. Called once at start-up before the handler is installed.
void prepareLogFile();

// The resolved log file path ("" before prepareLogFile()).
QString logFilePath();

// A message as one entry of the log: its trailing line breaks dropped (many
// messages end in "\n") and inner ones written as "\r\n", so that every
// line of the file ends in carriage return and line feed.
QString entryText(const QString& message);

// The process-wide Qt message handler.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
// The same into the log file only, for a command-line tool whose terminal
// carries its own answers and errors.
void fileOnlyMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Line building, exposed for the tests. A null file means the context carries
// no source location.
QString fileLine(QtMsgType type, const char* file, int line, const char* function,
                 const QString& message, const QString& timestamp);
QString debuggerLine(QtMsgType type, const char* file, int line, const char* function,
                     const QString& message);
// The qualified function name inside a signature such as
// "void MainWindow::closeEvent(QCloseEvent*)"; the signature itself when it
// does not have that shape.
QString functionName(const QString& signature);

// Rotates the file when it is larger than kMaxLogFileSize, then appends the
// line with "\r\n". Thread-safe: rotation and append happen under one lock.
void appendLine(const QString& path, const QString& line);

}  // namespace Logging
