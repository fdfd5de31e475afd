#pragma once

#include "platform/status.h"

// Logs one failed platform call in the form support reads in every device log.
void logDeviceFailure(const char* function, const char* operation, Status code);
