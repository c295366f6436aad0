#pragma once

#include <QString>

class QFile;

/// Opens `fileName` in `file` for reading without waiting: a FIFO or a device would hold the open,
/// and the program, for good. Only a regular file opens; anything else fails with a `ModelError`
/// whose number says what the name is (`ErrFileMissing`, `ErrFileIsFolder`, `ErrFileNotRegular`,
/// `ErrFileLinkLoop`, `ErrFileNoPermission`, `ErrFileUnreadable`) and whose message gives the
/// reason without the name: the caller names the file once.
void OpenForReading(QFile& file, const QString& fileName);

/// Whether `fileName` opens as `OpenForReading` opens it; fails as it does. Nothing is read.
void CheckReadable(const QString& fileName);

/// Whether `number` is one of the numbers `OpenForReading` fails with.
bool IsFileFault(int number);
