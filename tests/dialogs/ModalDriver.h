#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

/// Acts on each modal dialog the program opens, one step per dialog in order. A dialog that no step
/// is left for, or that a step leaves open, is cancelled, so a test never hangs in a modal loop.
class ModalDriver : public QObject {
  public:
    using Step = std::function<void(QDialog&)>;
    QList<Step> Steps;
    QStringList Seen; ///< class names of the dialogs met, in order

    ModalDriver() {
        connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
        timer_.start(5);
    }

    /// A step for a dialog of class `D`; another class fails the test.
    template <typename D> static Step On(std::function<void(D&)> act) {
        return [act](QDialog& dialog) {
            if (auto* d = qobject_cast<D*>(&dialog)) {
                act(*d);
            } else {
                ADD_FAILURE() << "expected " << D::staticMetaObject.className() << ", met "
                              << dialog.metaObject()->className();
            }
        };
    }

  private:
    void poll() {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("driven").toBool()) return;
        dialog->setProperty("driven", true);
        Seen << QString::fromLatin1(dialog->metaObject()->className());
        if (!Steps.isEmpty()) Steps.takeFirst()(*dialog);
        if (QDialog* open = dialog.data(); open && open->isVisible()) open->reject();
    }
    QTimer timer_;
};
