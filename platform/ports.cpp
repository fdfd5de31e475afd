// Port registry; filled in by the device-access work.
