#pragma once

#include <QString>

// Plain rules of the device list: which cameras a product family lists and
// how a camera's friendly name is shown.
namespace CameraListRules {

// A name longer than 15 characters that contains a blank loses its first
// word (usually the maker's name), so the rest fits the list and the badge.
QString displayName(const QString& friendlyName);

// The model token a friendly name must carry for the family ("KV05" for 0,
// "KX10" for 1); empty for a family outside the branding table.
QString familyToken(int productFamily);

// True when the name carries the family's token (exact, case-sensitive).
// A family without a token lists nothing.
bool nameFitsFamily(int productFamily, const QString& friendlyName);

}  // namespace CameraListRules
