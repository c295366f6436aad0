#include "windows/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(QtFileDialogs, ASaveNameWithoutExtensionTakesThePickedType) {
    struct Case {
        const char* filter;
        const char* fallback;
        const char* expected;
    };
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
        if (filters.size() < 2) return dialog->reject();
        dialog->selectNameFilter(filters[1]);
        emit dialog->filterSelected(filters[1]); // what a pick in the type box sends
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return dialog->reject();
        name->setText(QStringLiteral("bild"));
        answered = true;
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    QtFileDialogs dialogs;
    const QString file = dialogs.Run(request);
    ASSERT_TRUE(answered);
    EXPECT_EQ(file.toStdString(), dir.filePath(QStringLiteral("bild.svg")).toStdString());
}
