#include "ui/packagechooser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QWidget>

QString chooseUpgradePackage(QWidget* parent)
{
    qInfo().noquote() << "app dir:" << QCoreApplication::applicationDirPath();
    const char* context = parent ? parent->metaObject()->className() : "MainWindow";
    QFileDialog chooser(parent, QCoreApplication::translate(context, "Open File"), QString(),
                        QCoreApplication::translate(context, "Upgrade File(*.zip)"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    // Modal to the window that asks alone: the program's other windows (the
    // Simulator's) stay usable while it is open.
    if (parent)
        chooser.setWindowModality(Qt::WindowModal);
    if (chooser.exec() != QDialog::Accepted)
        return QString();
    return chooser.selectedFiles().value(0);
}
