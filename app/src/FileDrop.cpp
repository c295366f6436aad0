/*
 * Lets a window take files dropped on it, by filtering the window's events. A drag is welcomed at
 * its entry only if its URLs are all local files that accepts_ approves; the drop tests them again
 * and passes the approved paths to open_ from the event loop. Other events go on to the base
 * class.
 */
#include "app/FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

// The window is the parent and deletes this filter along with itself.
FileDrop::FileDrop(QWidget& window, std::function<bool(const QString& file)> accepts,
                   std::function<void(const QStringList& files)> open)
    : QObject(&window), accepts_(std::move(accepts)), open_(std::move(open)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const QList<QUrl> urls = enter->mimeData()->urls();
        // The test for emptiness is needed because all_of is true for an empty list, as with
        // dragged plain text.
        const bool ours = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [this](const QUrl& url) {
            return url.isLocalFile() && accepts_(url.toLocalFile());
        });
        if (ours) {
            enter->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList files;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile() && accepts_(url.toLocalFile())) files.append(url.toLocalFile());
        if (!files.isEmpty()) {
            drop->acceptProposedAction();
            // The open asks its questions after the drop has ended, not inside the drag's own loop.
            QTimer::singleShot(0, this, [this, files] { open_(files); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
