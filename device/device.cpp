// Device access; filled in by the device-access work.
