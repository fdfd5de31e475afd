#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads a fuzz input front to back as the values a target needs; past the
// end every read gives zero or an empty text, so any input is a whole case.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }

    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_at++]; }

    std::uint16_t u16() { return std::uint16_t(byte() | (byte() << 8)); }

    // Up to `count` bytes.
    QByteArray bytes(std::size_t count)
    {
        const std::size_t n = qMin(count, m_size - qMin(m_at, m_size));
        const QByteArray result(reinterpret_cast<const char*>(m_data + m_at), int(n));
        m_at += n;
        return result;
    }

    // The bytes up to the next NUL (or the end), as UTF-8.
    QString text()
    {
        const std::size_t start = m_at;
        while (!atEnd() && m_data[m_at] != 0) ++m_at;
        const QString result = QString::fromUtf8(reinterpret_cast<const char*>(m_data + start), int(m_at - start));
        byte();  // the NUL
        return result;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The program logs every exchange; over millions of inputs that would only
// slow the fuzzer down. Fatal messages still abort.
inline void silenceLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Writes a file (with its folders) of the package a target works on; a file
// that cannot be written ends the run.
inline void writeFuzzFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(content);
}
