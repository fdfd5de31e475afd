#pragma once

#include <QString>

// One run's folder, "run-XXXXXX" below a parent folder: created empty and
// private to the user (0700), locked (flock on the folder itself) while its
// run lives, removed with everything in it when the object goes. A run that
// was killed leaves its folder unlocked; making a new run's folder removes
// every such leftover of the same user below the same parent, and only those.
class StagedPackage {
public:
    explicit StagedPackage(const QString& parentFolder);
    ~StagedPackage();
    StagedPackage(const StagedPackage&) = delete;
    StagedPackage& operator=(const StagedPackage&) = delete;

    bool isValid() const { return m_lock >= 0; }
    QString path() const { return isValid() ? m_path : QString(); }
    // Why the folder could not be created.
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_lock = -1;  // the folder, open and locked
};
