// The log's line builders on arbitrary file names, function signatures and
// messages: a message is written as it stands at the end of both lines,
// whatever markers ("%1") or characters it carries.
#include "app/logging.h"
#include "tests/fuzz/fuzzinput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    // Every value a QtMsgType can hold: the five types and the unnamed ones.
    const auto type = QtMsgType(input.byte() & 7);
    const bool withSource = input.byte() & 1;
    const int line = int(input.u16());
    const QByteArray file = input.text().toUtf8();
    const QByteArray function = input.text().toUtf8();
    const QString timestamp = input.text();
    const QString message = input.text();

    const char* fileName = withSource ? file.constData() : nullptr;
    const QString fileLine = Logging::fileLine(type, fileName, line, function.constData(), message, timestamp);
    const QString debuggerLine = Logging::debuggerLine(type, fileName, line, function.constData(), message);
    if (!fileLine.endsWith(message) || !debuggerLine.endsWith(message))
        std::abort();
    Logging::functionName(QString::fromUtf8(function));
    return 0;
}
