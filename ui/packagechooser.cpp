#include "ui/packagechooser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QWidget>

#include "upgrade/upgradepackage.h"

PreparedPackage preparePackage(QWidget* parent)
{
    qInfo().noquote() << "app dir:" << QCoreApplication::applicationDirPath();
    const char* context = parent ? parent->metaObject()->className() : "MainWindow";
    PreparedPackage prepared;
    prepared.fileName = QFileDialog::getOpenFileName(parent, QCoreApplication::translate(context, "Open File"),
                                                     QString(),
                                                     QCoreApplication::translate(context, "Upgrade File(*.zip)"));
    if (prepared.fileName.isNull())
        return prepared;
    prepared.cancelled = false;
    prepared.filesPresent = unpackPackage(prepared.fileName, packageFolder());
    return prepared;
}
