/*
 * Maps a file failure's number to a program text and puts the file name in place of its "|1".
 */
#include "windows/FileFaultText.h"

#include "model/ProgramTexts.h"

#include "model/Codes.h"

QString FileFaultText(int number, const QString& file, const QString& reason) {
    int id = 0;
    switch (number) {
    case ErrFileMissing:
        id = 7300;
        break;
    case ErrFileIsFolder:
        id = 7520;
        break;
    case ErrFileNotRegular:
        id = 7521;
        break;
    case ErrFileLinkLoop:
        id = 7522;
        break;
    case ErrFileNoPermission:
        id = 7523;
        break;
    case ErrFileUnreadable:
        id = 7524;
        break;
    default:
        return {};
    }
    QString text = ResString(id).replace(QStringLiteral("|1"), file);
    // Only this text takes the reason, on a second line; an empty reason adds no line break.
    if (number == ErrFileUnreadable && !reason.isEmpty()) text += u'\n' + reason;
    return text;
}
