# Sourced by the guests whose programs run on the host's file system, after
# guest-camera.sh: mounts it (shared read-only over virtio-9p) at $host with
# the guest's own /dev, /proc, /sys, a /tmp in memory (with the runtime
# folder /tmp/runtime) and an empty /run (no udev daemon runs in the guest).
# What the guest takes from the host (RIG_HOST_*) may lie under the host's
# /tmp (a checkout there): those folders are held before the guest's /tmp
# covers the host's, and put back in place after.
host=/host
mkdir -p "$host"
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 hostroot "$host" ||
    { say "cannot mount the host's file system"; finish fail; }
held=
for path in $RIG_HOST_CLIENT $RIG_HOST_ORIACTL $RIG_HOST_RULES; do
    case $path in /tmp/?*/*) ;; *) continue ;; esac
    top=${path#/tmp/}
    top=${top%%/*}
    case " $held " in *" $top "*) continue ;; esac
    held="$held $top"
    { mkdir -p "/held/$top" && mount -o bind "$host/tmp/$top" "/held/$top"; } ||
        { say "cannot hold the host's /tmp/$top"; finish fail; }
done
{ mount -t devtmpfs devtmpfs "$host/dev" && mount -t proc proc "$host/proc" &&
  mount -t sysfs sysfs "$host/sys" && mount -t tmpfs tmpfs "$host/tmp" && mount -t tmpfs tmpfs "$host/run"; } ||
    { say "cannot mount the client's file systems"; finish fail; }
for top in $held; do
    { mkdir -p "$host/tmp/$top" && mount -o bind "/held/$top" "$host/tmp/$top"; } ||
        { say "cannot put the host's /tmp/$top back in place"; finish fail; }
done
mkdir -m 0700 "$host/tmp/runtime"
