#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

/// Lets a window take the files dropped on it that `accepts` names; a drag that carries any other
/// file is refused as a whole. The files are opened once the drop has ended, in their order.
class FileDrop : public QObject {
  public:
    FileDrop(QWidget& window, std::function<bool(const QString& file)> accepts,
             std::function<void(const QStringList& files)> open);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool(const QString&)> accepts_;
    std::function<void(const QStringList&)> open_;
};
