/*
 * Checks how a file dialog settles the extension of a saved name, and that the modal dialogs
 * register as open. One test calls the suffix rule directly; the others run real dialogs. Since
 * showing a dialog blocks the test, each queues a zero-delay timer first: it fires inside the
 * dialog's own event loop, inspects or fills in the dialog and closes it, and only then does the
 * blocked call return.
 */
#include "windows/QtFileDialogs.h"

#include "windows/CommandBoundary.h"
#include "windows/QtPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

TEST(QtFileDialogs, ASaveNameWithoutExtensionTakesThePickedType) {
    struct Case {
        const char* filter;
        const char* fallback;
        const char* expected;
    };
    // The picked filter wins over the fallback: the SVG filter with fallback png gives svg. A
    // filter that names no single type, such as *.* or an empty one, leaves the fallback.
    const Case cases[] = {
        {"PNG-Bild (*.png)", "png", "png"},
        {"SVG-Zeichnung (*.svg)", "png", "svg"},
        {"Einstellungen (*.set)", "SET", "SET"}, // the caller's spelling where only case differs
        {"Alle Dateien (*.*)", "AWB", "AWB"},
        {"Bilder (*.png *.svg)", "png", "png"},
        {"", "png", "png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFileDialogs::SuffixFor(QString::fromUtf8(c.filter), QString::fromUtf8(c.fallback))
                      .toStdString(),
                  c.expected)
            << c.filter;
}

TEST(QtFileDialogs, TheDialogSavesABareNameAsTheTypePickedInIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileRequest request;
    request.save = true;
    request.title = QStringLiteral("Zeichnung speichern");
    request.filter = QStringLiteral("PNG-Bild|*.png|SVG-Zeichnung|*.svg");
    request.defaultExt = QStringLiteral("png");
    request.folder = dir.path();
    request.fileName = QStringLiteral("Ansicht.png");
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        const QStringList filters = dialog->nameFilters();
        // Rejecting ends the blocked Run, so the test fails at the check of answered and does not
        // hang.
        if (filters.size() < 2) return dialog->reject();
        dialog->selectNameFilter(filters[1]);
        emit dialog->filterSelected(filters[1]); // what a pick in the type box sends
        // This is the object name Qt gives the name field of its own widget dialog; a native
        // dialog has no such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return dialog->reject();
        name->setText(QStringLiteral("bild"));
        answered = true;
        // accept is protected in QFileDialog but public in QDialog; being virtual, the call
        // through the base still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    QtFileDialogs dialogs;
    const QString file = dialogs.Run(request);
    ASSERT_TRUE(answered);
    EXPECT_EQ(file.toStdString(), dir.filePath(QStringLiteral("bild.svg")).toStdString());
}

// The program's message boxes and file dialogs count as open while they show, so the menus refuse
// the person's commands meanwhile; once closed they do not.
TEST(ModalDialogs, TheProgramsBoxesAndFileDialogsCountAsOpenWhileTheyShow) {
    struct Case {
        const char* name;
        std::function<void()> show;
    };
    QtPrompt prompt;
    QtFileDialogs files;
    const Case cases[] = {
        {"message box", [&] { prompt.MsgBox(QStringLiteral("Speichern?"), BoxYesNo + BoxQuestion); }},
        {"box with detail",
         [&] { prompt.MsgBoxDetail(QStringLiteral("Fehler"), QStringLiteral("Datei fehlt"), BoxOKOnly); }},
        {"file dialog", [&] { files.Run(FileRequest{}); }},
    };
    for (const Case& c : cases) {
        bool openMeanwhile = false;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            // Read before the reject below, while the dialog still shows; the flag starts false,
            // so a timer that never ran fails the check too.
            openMeanwhile = ModalDialogOpen();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
        EXPECT_FALSE(ModalDialogOpen()) << c.name;
        c.show();
        EXPECT_TRUE(shown) << c.name;
        EXPECT_TRUE(openMeanwhile) << c.name;
        EXPECT_FALSE(ModalDialogOpen()) << c.name << ": closed";
    }
}
