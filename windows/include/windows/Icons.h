#pragma once

#include <QList>
#include <QPixmap>

/// The program's icons by id, drawn in code: 1 the program; 3001-3024 agents, 3101-3124 tasks,
/// 3201-3224 and 3301-3324 their marked forms, 3401-3430 agent-task combinations and 3501-3530
/// marked; 3600 the drag icon, 3601 the animation marker, 7005 the welcome picture. A null pixmap
/// for any other id.
QPixmap ResIcon(int id);

/// Images numbered from 1, as the drawing engine reads them.
class PictureList {
  public:
    void Add(const QPixmap& image) { images_.append(image); }
    void Clear() { images_.clear(); }
    int Count() const { return static_cast<int>(images_.size()); }
    /// Image `index` (1-based); a null pixmap outside 1..Count.
    QPixmap Image(int index) const { return index >= 1 && index <= Count() ? images_[index - 1] : QPixmap(); }

  private:
    QList<QPixmap> images_;
};
