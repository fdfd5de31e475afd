# Sourced by the guests whose programs run on the host's file system, after
# guest-camera.sh: mounts it (shared read-only over virtio-9p) at $host with
# the guest's own /dev, /proc, /sys, a /tmp in memory (with the runtime
# folder /tmp/runtime) and an empty /run (no udev daemon runs in the guest).
host=/host
mkdir -p "$host"
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 hostroot "$host" ||
    { say "cannot mount the host's file system"; finish fail; }
{ mount -t devtmpfs devtmpfs "$host/dev" && mount -t proc proc "$host/proc" &&
  mount -t sysfs sysfs "$host/sys" && mount -t tmpfs tmpfs "$host/tmp" && mount -t tmpfs tmpfs "$host/run"; } ||
    { say "cannot mount the client's file systems"; finish fail; }
mkdir -m 0700 "$host/tmp/runtime"
