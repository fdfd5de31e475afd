// Simulated platform; filled in by the device-access work.
