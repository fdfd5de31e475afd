/*
 * Defines the process-wide language flag, which starts as English.
 */
#include "app/language.h"

bool g_languageCN = false;
