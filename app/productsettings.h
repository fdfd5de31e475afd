#pragma once

#include <QRect>
#include <QString>

// The settings file "product.ini" in the application directory, or in the
// user's configuration folder where that directory is not writable. Every call
// opens the file, reads or writes, and closes it again; nothing keeps it open.
// A missing file or key reads as the default.
class ProductSettings
{
public:
    // What the main window reads while it is being built.
    struct WindowValues
    {
        int productFamily = 0;  // branding row; written by whoever installs the program
        QRect lastFrame;        // frame geometry at the last close (logged only)
        int styleIndex = 0;     // 0 light theme, otherwise dark
    };

    explicit ProductSettings(const QString& applicationDir);

    QString filePath() const;
    // The folder that holds the file for this application directory.
    static QString folderFor(const QString& applicationDir);
    static bool besideExecutable(const QString& applicationDir);

    bool languageCN() const;
    int productFamily() const;
    WindowValues windowValues() const;

    // Written at close: the four window keys, then the style, then the language.
    void saveOnClose(const QRect& frameGeometry, int styleIndex, bool languageCN);
    // Written by the language switch before it restarts the program.
    void saveStyleAndLanguage(int styleIndex, bool languageCN);

private:
    QString m_filePath;
};
