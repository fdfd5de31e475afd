#pragma once

class QMutex;

// This process's turns at the bars' boot loaders: an upgrade run holds it
// from its start to its end, and the boot-loader watcher probes only while
// it can take it at once. A probe therefore never falls between the
// commands of an upgrade (an INQUIRY between an image's header, data and
// status would break it), and an upgrade begins only once a probe that is
// under way has ended.
QMutex& bootLoaderAccess();
