/*
 * Runs a modal open or save dialog from a FileRequest and returns the one chosen path. The
 * request's filter pairs become Qt name filters, and the filter picked in the dialog in turn
 * decides which suffix a bare file name gets.
 */
#include "windows/QtFileDialogs.h"

#include "windows/CommandBoundary.h"

#include <QFileDialog>
#include <QRegularExpression>

// "Text|*.txt|All|*.*" becomes "Text (*.txt)" and "All (*.*)". A last part without a partner is
// dropped.
QStringList QtFileDialogs::NameFilters(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    return filters;
}

// "Text (*.txt)" gives txt. A filter with several patterns, or with *.*, names no single suffix
// and gives the fallback.
QString QtFileDialogs::SuffixFor(const QString& nameFilter, const QString& fallback) {
    static const QRegularExpression onePattern(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
    const QRegularExpressionMatch match = onePattern.match(nameFilter.trimmed());
    if (!match.hasMatch()) return fallback;
    const QString suffix = match.captured(1);
    // The caller's spelling wins where only the case differs: names are case-sensitive here.
    return suffix.compare(fallback, Qt::CaseInsensitive) == 0 ? fallback : suffix;
}

QString QtFileDialogs::Run(const FileRequest& request) {
    QFileDialog dialog(parent_, request.title, request.folder);
    dialog.setNameFilters(NameFilters(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultExt.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultExt);
        // A bare name takes the extension of the type the person picked, not always the first one.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, fallback = request.defaultExt](const QString& filter) {
                             dialog.setDefaultSuffix(SuffixFor(filter, fallback));
                         });
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    const ModalDialogScope open;
    // Cancelling gives a null string, so callers can tell it from a path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}
