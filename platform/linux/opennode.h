#pragma once

#include "platform/linux/linuxsystem.h"

#include <QString>

#include <memory>

// An open device node, closed when the last holder lets go: a media source
// and the node instances created from it share one descriptor.
class OpenNode {
public:
    // Null (logged) when the node cannot be opened; `error` gets the errno.
    static std::shared_ptr<OpenNode> open(LinuxSystem& system, const QString& path, int* error = nullptr);
    ~OpenNode() { m_system.closeNode(m_fd); }
    OpenNode(const OpenNode&) = delete;
    OpenNode& operator=(const OpenNode&) = delete;

    LinuxSystem& system() const { return m_system; }
    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }

private:
    OpenNode(LinuxSystem& system, int fd, const QString& path)
        : m_system(system)
        , m_fd(fd)
        , m_path(path)
    {
    }
    LinuxSystem& m_system;
    int m_fd;
    QString m_path;
};
