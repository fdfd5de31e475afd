/*
 * Checks both operands before the bar is opened, so a bad action or number is a usage error that
 * never reaches the device; "1" or "2" becomes the preset index given to the camera control.
 */
#include "cli/presetcommand.h"

#include "cli/commandcontext.h"
#include "cli/oriactllanguage.h"
#include "device/bar.h"

int presetCommand(const CommandContext& context, const ListedBar& bar, const QString& action, const QString& number)
{
    if ((action != QLatin1String("save") && action != QLatin1String("load"))
        || (number != QLatin1String("1") && number != QLatin1String("2")))
        return context.usage(oriactlText("preset takes save|load 1|2"));
    Bar open(context.platform);
    // A nonzero status from opening the bar becomes the command's exit status as it is.
    if (const int status = context.open(open, bar))
        return status;
    const bool done = action == QLatin1String("save") ? open.uvc().SavePreset(number.toInt())
                                                      : open.uvc().LoadPreset(number.toInt());
    return done ? ExitStatus::Done
                : context.fail(bar, oriactlText("the bar refused to %1 preset %2").arg(action, number));
}
