#pragma once

// True while a camera is open on both channels; the main window keeps it,
// the audio-module upgrade reads it.
extern bool g_bOpenCamera;
