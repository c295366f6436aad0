/*
 * Joins the non-empty parts of a document's type, job and creation text with a comma and a blank;
 * ShownTitle passes each part through DisplayText first.
 */
#include "model/DocIdentifier.h"

#include "model/StringHelpers.h"

QString DocIdentifier::Title() const {
    QString title;
    for (const QString* part : {&DocType, &DocJob, &DocCreated})
        if (!part->isEmpty()) title += *part + QStringLiteral(", ");
    if (!title.isEmpty()) title.chop(2);
    return title;
}

QString DocIdentifier::ShownTitle() const {
    QString title;
    for (const QString* part : {&DocType, &DocJob, &DocCreated})
        if (!part->isEmpty()) title += DisplayText(*part) + QStringLiteral(", ");
    if (!title.isEmpty()) title.chop(2);
    return title;
}
