#include "model/ReasonTexts.h"

#include "model/ProgramTexts.h"

QString FieldText(FileField field) {
    const int index = static_cast<int>(field);
    const QStringList names = ResString(ReasonText::FieldNames).split(u'|');
    // A table short of names still names the field, by its number.
    return index < names.size() ? names.at(index) : QStringLiteral("#%1").arg(index);
}

QString FieldName::Text() const {
    return label_ ? QString::fromLatin1(label_) : FieldText(field_);
}
