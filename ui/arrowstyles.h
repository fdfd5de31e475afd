#pragma once

#include <QString>

// Style sheets of the four direction-pad arrows in both themes. An arrow at
// its axis limit shows its disabled image.
namespace ArrowStyles {

enum class Arrow { Left, Right, Up, Down };

QString normal(Arrow arrow, bool dark);
QString disabled(Arrow arrow, bool dark);

// Which arrow of an axis sits at its limit: for pan Left at -30 and Right at
// 30, for tilt Down at -30 and Up at 30.
bool atLimit(Arrow arrow, int axisValue);

}  // namespace ArrowStyles
