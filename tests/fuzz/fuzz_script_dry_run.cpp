// The dry run of a package's script: any set of scripts is planned within
// its bounds, a plan that is accepted runs at least one command, names only
// regular files of the package within their size bound, and nothing beside
// the package folder finds its way into it: every command of the plan is a
// line of a file of the package, the three scripts or the kernel a script
// may name as one (the scripts beside the package hold commands of their
// own, but the input may write those too, so the plan is compared with the
// package's files, not with them).
//
// Input: three texts separated by NUL bytes: "auto_update.txt",
// "scripts/a.txt" and "scripts/b.txt" (the package also holds "kernel",
// the folder "boot", and a link "linked.bin" to its kernel).
#include "tests/fuzz/fuzzinput.h"
#include "upgrade/scriptparser.h"
#include "upgrade/scriptplan.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QByteArray OutsideCommand = "setenv outside 1";
const QByteArray Kernel(1000, 'k');  // printable: as a script, one long command
const QByteArray ByteOrderMark = "\xEF\xBB\xBF";

// The input's lines as a command of the plan would read: blanks folded,
// the byte-order mark at the start of the script dropped.
QSet<QByteArray> linesOf(QByteArray text)
{
    if (text.startsWith(ByteOrderMark))
        text = text.mid(ByteOrderMark.size());
    QSet<QByteArray> lines;
    for (const QByteArray& line : text.split('\n'))
        lines.insert(line.simplified());
    return lines;
}

QTemporaryDir* root()
{
    static QTemporaryDir folder;
    return &folder;
}

QString package()
{
    return root()->path() + QStringLiteral("/pkg");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    writeFuzzFile(package() + "/kernel", Kernel);
    QDir().mkpath(package() + "/boot");
    QFile::link(package() + "/kernel", package() + "/linked.bin");
    // Beside the package: a script and an image that no plan may take.
    writeFuzzFile(root()->path() + "/pkg-other/outside.txt", OutsideCommand + "\n");
    writeFuzzFile(root()->path() + "/outside.txt", OutsideCommand + "\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const QByteArray texts[] = {input.text().toUtf8(), input.text().toUtf8(), input.text().toUtf8()};
    writeFuzzFile(package() + "/auto_update.txt", texts[0]);
    writeFuzzFile(package() + "/scripts/a.txt", texts[1]);
    writeFuzzFile(package() + "/scripts/b.txt", texts[2]);
    QSet<QByteArray> written = linesOf(Kernel);
    for (const QByteArray& text : texts)
        written.unite(linesOf(text));

    const script::Plan plan = script::planScript(package(), "auto_update.txt");
    if (!plan.ok()) {
        if (!plan.steps.isEmpty())
            std::abort();
        return 0;
    }
    if (plan.steps.size() > script::MaxRunLines)
        std::abort();
    bool command = false;
    for (const script::Step& step : plan.steps) {
        if (step.text.size() > script::MaxCommandLength || !written.contains(step.text))
            std::abort();
        if (step.kind == script::Step::Kind::Command)
            command = true;
        QString why;
        if (step.kind == script::Step::Kind::Download
            && script::packageFile(package(), step.file, script::MaxImageSize, &why).isEmpty())
            std::abort();
    }
    if (!command)
        std::abort();
    return 0;
}
