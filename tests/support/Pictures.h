#pragma once

// Pictures of windows for review, written by the offscreen window tests of every folder.
#include <QDir>
#include <QString>
#include <QWidget>

/// Writes a picture of the widget into the build's pictures folder (PICTURE_DIR) as `name`.png.
inline void SavePicture(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(PICTURE_DIR));
    widget.grab().save(QStringLiteral(PICTURE_DIR "/") + name + QStringLiteral(".png"));
}
