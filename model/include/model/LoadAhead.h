#pragma once

#include <QtGlobal>

/// How the documents of a large analysis file are read ahead on helper threads while the loading
/// thread indexes them. Tests set small values to reach the helpers with small files; the values
/// are read when a load starts and must not change during one.
struct LoadAhead {
    int helpers = 3; ///< at most this many helper threads (fewer on a machine with fewer cores); 0: none
    int chunk = 256; ///< neighbouring documents a helper reads in one go
    int from = 1024; ///< documents a file needs before helpers start
    /// Bytes of a file read at a time, only as far as its data reaches; the memory for them starts
    /// at 16 pieces and doubles as the data needs.
    qint64 piece = qint64{4} << 20;

    static LoadAhead& Settings();
};
