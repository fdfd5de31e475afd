#include "upgrade/packagecontent.h"

#include "platform/extensionunitprotocol.h"
#include "upgrade/scriptplan.h"
#include "upgrade/upgradetext.h"

#include <QDebug>
#include <QFileInfo>
#include <QFileInfoList>

namespace {

const char Script[] = "auto_update.txt";
const char SystemImage[] = "miservice.ubifs";  // carries the model marker

// One audio image or none; several would leave the choice to chance.
QString audioImageProblem(const QString& folder)
{
    QFileInfoList images;
    const int count = findFilesBySuffix(folder, QStringLiteral("dfu"), images);
    if (count > 1)
        return upgradeText(QT_TRANSLATE_NOOP("Upgrade", "%1 audio images, the module takes one")).arg(count);
    if (count == 1 && (images.first().size() == 0 || images.first().size() > xu::MaxAudioImageSize))
        return upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the audio image has %1 bytes, not 1 to %2"))
            .arg(images.first().size())
            .arg(xu::MaxAudioImageSize);
    return QString();
}

// The audio image, if there is one, is checked like the script's images.
bool addAudioImage(const QString& folder, script::Plan& plan)
{
    QFileInfoList images;
    if (findFilesBySuffix(folder, QStringLiteral("dfu"), images) != 1)
        return true;
    const QByteArray name = images.first().fileName().toUtf8();
    script::Image image;
    QString why;
    if (!script::examineImage(folder, name, xu::MaxAudioImageSize, &image, &why)) {
        qWarning().noquote() << "package:" << why;
        return false;
    }
    plan.images.insert(name, image);
    return true;
}

// The system image among the images the script sends, by the file it is
// (the script may name it "./miservice.ubifs"); null when it sends none.
const script::Image* flashedSystemImage(const QString& folder, const script::Plan& plan)
{
    const QString systemImage = QFileInfo(folder + '/' + QLatin1String(SystemImage)).canonicalFilePath();
    for (const script::Image& image : plan.images)
        if (!systemImage.isEmpty() && QFileInfo(image.path).canonicalFilePath() == systemImage)
            return &image;
    return nullptr;
}

// A package that is not what it must be: `reason` for the log and the
// command line, `message` for the user.
PackageCheck badPackage(const QString& reason, const QString& message = packageFormatMessage())
{
    return refusedPackage(Failure::of(Failure::Kind::BadFile, reason).saying(message));
}

}  // namespace

PackageCheck refusedPackage(const Failure& failure)
{
    qWarning().noquote() << "package refused:" << failure.what;
    PackageCheck check;
    check.failure = failure;
    return check;
}

PackageCheck checkUnpackedPackage(const QString& folder, int currentModel)
{
    if (!checkPackageFiles(folder))
        return badPackage(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "an entry the package needs is missing")));
    const QString audioProblem = audioImageProblem(folder);
    if (!audioProblem.isEmpty())
        return badPackage(audioProblem);
    script::Plan plan = script::planScript(folder, Script);
    if (!plan.ok())
        return badPackage(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the script cannot run: ")) + plan.refusal);
    // The model and version shown and compared are those of what the bar
    // will run: a system image the script does not send says nothing.
    const script::Image* system = flashedSystemImage(folder, plan);
    if (!system)
        return badPackage(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the script does not send the system image "))
                          + QLatin1String(SystemImage));
    const int model = system->model;
    if (model < 0)
        return badPackage(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the system image names no model")),
                          packageCorruptedMessage());
    for (auto image = plan.images.cbegin(); image != plan.images.cend(); ++image)
        if (image->model >= 0 && image->model != model)
            return badPackage(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the script sends %1, an image for model "
                                                                       "%2, with a system image for model %3"))
                                  .arg(QString::fromUtf8(image.key()))
                                  .arg(image->model)
                                  .arg(model),
                              packageModelMismatchMessage());
    if (currentModel >= 0 && model != currentModel)
        return badPackage(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the package is for model %1, the bar is "
                                                                   "model %2"))
                              .arg(model)
                              .arg(currentModel),
                          packageModelMismatchMessage());
    PackageCheck check;
    check.failure = Failure();
    check.version = system->version;
    if (!addAudioImage(folder, plan))
        return badPackage(upgradeText(QT_TRANSLATE_NOOP("Upgrade", "the audio image cannot be read")));
    script::addRecoveryImages(folder, plan);
    check.plan = plan;
    return check;
}
