// The one reader of upgrade scripts, shared by the package check and the
// runner: any bytes are read without a fault, and whatever it accepts is
// what the boot loader reads the same way: printable ASCII within the
// command length, commands that look like boot-loader commands, file names
// with slashes only. The same bytes as a package's script plan alike.
//
// Input: the bytes of "auto_update.txt".
#include "tests/fuzz/fuzzinput.h"
#include "upgrade/scriptparser.h"
#include "upgrade/scriptplan.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace {

QString package()
{
    static QTemporaryDir folder;
    return folder.path();
}

bool printableAscii(const QByteArray& text)
{
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    writeFuzzFile(package() + "/kernel", QByteArray(100, 'k'));
    writeFuzzFile(package() + "/scripts/s.txt", "setenv nested 1\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const QByteArray bytes = input.bytes(size);
    const script::ScriptText text = script::readScript(bytes, "auto_update.txt");
    if (!text.refusal.isEmpty() && !text.lines.isEmpty())
        std::abort();
    for (const script::Line& line : text.lines) {
        if (!printableAscii(line.text) || line.text.size() > script::MaxCommandLength || line.text.isEmpty())
            std::abort();
        switch (line.kind) {
        case script::Line::Kind::Command: {
            const char first = line.text.at(0);
            if (first < 'a' || first > 'z')
                std::abort();
            break;
        }
        case script::Line::Kind::Download:
        case script::Line::Kind::Nested:
            if (line.path.contains('\\') || !printableAscii(line.path))
                std::abort();
            break;
        case script::Line::Kind::Skip:
        case script::Line::Kind::Refused:
            std::abort();  // neither is kept
        }
    }

    writeFuzzFile(package() + "/auto_update.txt", bytes);
    const script::Plan plan = script::planScript(package(), "auto_update.txt");
    for (const script::Step& step : plan.steps)
        if (!printableAscii(step.text) || !printableAscii(step.file))
            std::abort();
    // A script the reader refuses is never planned.
    if (plan.ok() && !text.refusal.isEmpty())
        std::abort();
    return 0;
}
