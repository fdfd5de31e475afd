#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

// Writes the archives the package tests unpack, with libarchive's writer:
// zips stored or deflated, with zip64 or encrypted entries, links, any
// names; and archives of other formats under a ".zip" name.
namespace archivewriter {

struct Entry {
    enum class Kind { File, Folder, Link };
    QByteArray name;
    QByteArray data;  // a link's target for a Link
    Kind kind = Kind::File;
};

enum class Format { Zip, Tar, SevenZip, Gzip };

struct Options {
    Format format = Format::Zip;
    bool deflate = true;        // zip: deflated, else stored
    bool zip64 = false;         // zip: zip64 records for every entry
    QByteArray passphrase;      // zip: encrypted entries (ZipCrypto)
};

inline Entry file(const QByteArray& name, const QByteArray& data)
{
    return {name, data, Entry::Kind::File};
}

// True when the whole archive was written to `path`.
inline bool write(const QString& path, const QVector<Entry>& entries, const Options& options = Options())
{
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive* a = writer.get();
    switch (options.format) {
    case Format::Zip:
        archive_write_set_format_zip(a);
        archive_write_set_option(a, "zip", "compression", options.deflate ? "deflate" : "store");
        if (options.zip64)
            archive_write_set_option(a, "zip", "zip64", "1");
        if (!options.passphrase.isEmpty()) {
            archive_write_set_option(a, "zip", "encryption", "zipcrypt");
            archive_write_set_passphrase(a, options.passphrase.constData());
        }
        break;
    case Format::Tar:
        archive_write_set_format_pax_restricted(a);
        break;
    case Format::SevenZip:
        archive_write_set_format_7zip(a);
        break;
    case Format::Gzip:
        archive_write_set_format_raw(a);
        archive_write_add_filter_gzip(a);
        break;
    }
    if (archive_write_open_filename(a, path.toLocal8Bit().constData()) != ARCHIVE_OK)
        return false;
    for (const Entry& item : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.name.constData());
        switch (item.kind) {
        case Entry::Kind::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), item.data.size());
            break;
        case Entry::Kind::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case Entry::Kind::Link:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink(entry.get(), item.data.constData());
            break;
        }
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
            return false;
        if (item.kind == Entry::Kind::File && !item.data.isEmpty()
            && archive_write_data(a, item.data.constData(), size_t(item.data.size())) != item.data.size())
            return false;
    }
    return archive_write_close(a) == ARCHIVE_OK;
}

}  // namespace archivewriter
