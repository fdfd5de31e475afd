#include "ui/packagechooser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QWidget>

QString chooseUpgradePackage(QWidget* parent)
{
    qInfo().noquote() << "app dir:" << QCoreApplication::applicationDirPath();
    const char* context = parent ? parent->metaObject()->className() : "MainWindow";
    return QFileDialog::getOpenFileName(parent, QCoreApplication::translate(context, "Open File"), QString(),
                                        QCoreApplication::translate(context, "Upgrade File(*.zip)"));
}
