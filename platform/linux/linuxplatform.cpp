// Linux platform; filled in by the Linux platform work.
