// A profile file as a person may have edited it: read or refused, never a
// crash; and a file that reads is written back into one that reads the same.
#include "profile/barprofile.h"
#include "tests/fuzz/fuzzinput.h"

#include <cstdlib>

namespace {
bool same(const BarProfileFile& a, const BarProfileFile& b)
{
    if (!(a.bar == b.bar) || a.bar.port != b.bar.port || a.autoApply != b.autoApply
        || a.profiles.size() != b.profiles.size())
        return false;
    for (int i = 0; i < a.profiles.size(); ++i) {
        const BarProfile& x = a.profiles[i];
        const BarProfile& y = b.profiles[i];
        if (x.name != y.name || x.settings != y.settings || x.speakerVolume != y.speakerVolume)
            return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    BarProfileFile file;
    QString problem;
    const BarProfileFile::Parse parsed = BarProfileFile::parse(bytes, &file, &problem);
    if (parsed != BarProfileFile::Parse::Ok) {
        if (problem.isEmpty())
            std::abort();  // a refusal always says why
        return 0;
    }
    BarProfileFile again;
    if (BarProfileFile::parse(file.toJson(), &again, &problem) != BarProfileFile::Parse::Ok || !same(file, again))
        std::abort();
    return 0;
}
