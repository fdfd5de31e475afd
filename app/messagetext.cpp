/*
 * Gives program-worded texts in the chosen message language. The translator pointer is held
 * atomically, so one thread can set it while another reads it. messageText asks it first and falls
 * back to the English source. systemErrorText words common errno values with its own sources so
 * they pass through the same translator, and leaves the rest to strerror.
 */
#include "app/messagetext.h"

#include <QTranslator>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {
// Set by oriactl's main thread (or oria-sim's, per request) while package
// checks may read it on a worker thread.
std::atomic<const QTranslator*> g_translator{nullptr};

// glibc's own English texts, so that English output reads as before.
const char* errorSource(int error)
{
    // Each source is marked with QT_TRANSLATE_NOOP so the translation tools collect it under the
    // SystemError context; the macro itself yields the plain text.
    switch (error) {
    case EPERM: return QT_TRANSLATE_NOOP("SystemError", "Operation not permitted");
    case ENOENT: return QT_TRANSLATE_NOOP("SystemError", "No such file or directory");
    case EIO: return QT_TRANSLATE_NOOP("SystemError", "Input/output error");
    case ENXIO: return QT_TRANSLATE_NOOP("SystemError", "No such device or address");
    case EACCES: return QT_TRANSLATE_NOOP("SystemError", "Permission denied");
    case EBUSY: return QT_TRANSLATE_NOOP("SystemError", "Device or resource busy");
    case EEXIST: return QT_TRANSLATE_NOOP("SystemError", "File exists");
    case ENODEV: return QT_TRANSLATE_NOOP("SystemError", "No such device");
    case ENOTDIR: return QT_TRANSLATE_NOOP("SystemError", "Not a directory");
    case EISDIR: return QT_TRANSLATE_NOOP("SystemError", "Is a directory");
    case EINVAL: return QT_TRANSLATE_NOOP("SystemError", "Invalid argument");
    case EMFILE: return QT_TRANSLATE_NOOP("SystemError", "Too many open files");
    case ENOSPC: return QT_TRANSLATE_NOOP("SystemError", "No space left on device");
    case EROFS: return QT_TRANSLATE_NOOP("SystemError", "Read-only file system");
    case ENAMETOOLONG: return QT_TRANSLATE_NOOP("SystemError", "File name too long");
    case ELOOP: return QT_TRANSLATE_NOOP("SystemError", "Too many levels of symbolic links");
    case ETIMEDOUT: return QT_TRANSLATE_NOOP("SystemError", "Connection timed out");
    case EDQUOT: return QT_TRANSLATE_NOOP("SystemError", "Disk quota exceeded");
    // Null tells systemErrorText to ask strerror instead.
    default: return nullptr;
    }
}
}  // namespace

void MessageLanguage::setTranslator(const QTranslator* translator)
{
    // Only the pointer is stored, so the caller keeps the translator alive for as long as it stays
    // set.
    g_translator = translator;
}

const QTranslator* MessageLanguage::translator()
{
    return g_translator;
}

QString messageText(const char* context, const char* source)
{
    if (const QTranslator* translator = g_translator.load()) {
        const QString translated = translator->translate(context, source);
        // An empty result means the translator lacks this text; for example, with no Chinese
        // entry, "File exists" comes back as it stands.
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(source);
}

QString systemErrorText(int error)
{
    if (const char* source = errorSource(error))
        return messageText("SystemError", source);
    // strerror words the error in the C library's locale encoding, so the text is read as local
    // 8-bit.
    return QString::fromLocal8Bit(std::strerror(error));
}
