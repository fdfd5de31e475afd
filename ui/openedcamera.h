#pragma once

#include <atomic>

// True while a camera is open on both channels; the window's CameraSelection keeps it,
// the audio-module upgrade reads it on its own thread.
extern std::atomic_bool g_bOpenCamera;
