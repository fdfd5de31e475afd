#pragma once

// Process-wide interface language: true for Chinese, false for English.
// Set once at start-up from the settings file; only the language switch
// flips it (and then restarts the program).
extern bool g_languageCN;
