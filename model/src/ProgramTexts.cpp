/*
 * Parses the table of program texts from a built-in resource once and answers look-ups by id.
 * ResString notes the id, adds the language offset and throws TextMissing where the table has no
 * entry; FilledText puts values into what ResString returns. RawResString takes the id as it is,
 * notes nothing and gives an empty string for an unknown one.
 */
#include "model/ProgramTexts.h"

#include "model/ApplicationInfo.h"
#include "model/Codes.h"

#include <QFile>
#include <QMutex>
#include <algorithm>

// Kept outside any namespace, because Q_INIT_RESOURCE declares a function that has to be found at
// global scope.
static void InitAppResources() {
    // The resource lives in a static library; naming it keeps the linker from dropping it.
    Q_INIT_RESOURCE(kelvo_model);
}

TextMissing::TextMissing(int id)
    : std::runtime_error("no program text with id " + std::to_string(id)), id_(id) {}

// Each entry is an id, a tab and a text in double quotes. The first bad line ends the parse with
// no table at all, so a caller never gets half of one; error, if given, receives the line number
// counted from 1.
std::optional<TextTable> TextTable::Parse(const QByteArray& data, QString* error) {
    TextTable table;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // With CRLF endings the split leaves a '\r', which would fail the check that the closing
        // quote comes last.
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        auto fail = [&](const char* why) {
            if (error) *error = QStringLiteral("line %1: %2").arg(i + 1).arg(QLatin1String(why));
            return std::nullopt;
        };
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) return fail("no tab after the id");
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        if (!ok || id < 0 || id > 32767) return fail("not an id");
        const qsizetype open = line.indexOf('"', tab);
        const qsizetype close = line.lastIndexOf('"');
        // Quotes inside the text are kept, since only the first and the last one delimit it: "a
        // "b" c" gives a "b" c. A single quote makes close equal to open and is refused.
        if (open != tab + 1 || close <= open || close != line.size() - 1)
            return fail("the text is not in double quotes");
        if (table.texts_.contains(id)) return fail("id given twice");
        table.texts_.insert(id, QString::fromUtf8(line.mid(open + 1, close - open - 1)));
    }
    return table;
}

QString TextTable::At(int id) const {
    auto it = texts_.constFind(id);
    if (it == texts_.constEnd()) throw TextMissing(id);
    return *it;
}

QList<int> TextTable::Ids() const {
    QList<int> ids = texts_.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

const TextTable& ProgramTextTable() {
    // A local static is initialised once even when several threads arrive together, and is only
    // read afterwards.
    static const TextTable table = [] {
        InitAppResources();
        QFile file(QStringLiteral(":/texts/texts.txt"));
        QString error;
        std::optional<TextTable> parsed;
        if (file.open(QIODevice::ReadOnly)) parsed = TextTable::Parse(file.readAll(), &error);
        // A broken build resource; every lookup then fails with the id it asked for.
        if (!parsed) qWarning("program texts unreadable: %s", qUtf8Printable(error));
        return parsed.value_or(TextTable());
    }();
    return table;
}

namespace {
QMutex requestedMutex;
QSet<int>& Requested() {
    static QSet<int> ids;
    return ids;
}
} // namespace

int LanguageOffset() {
    return TheApplicationInfo && TheApplicationInfo->nLanguage == LanguageOffsetEnglish
               ? LanguageOffsetEnglish
               : 0;
}

QString ResString(int id) {
    {
        QMutexLocker lock(&requestedMutex);
        // The id is noted without the language offset, so the set is the same in either language.
        Requested().insert(id);
    }
    return ProgramTextTable().At(id + LanguageOffset());
}

QString FilledText(int id, const QStringList& values) {
    const QString text = ResString(id);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A bar and one digit stand for a value, counted from 1. With the single value "x", "|1 to
        // |2" becomes "x to |2", as a number without a value stays as written. Inserted values are
        // not searched for bars.
        if (text.at(i) == u'|' && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            const qsizetype n = text.at(i + 1).digitValue();
            if (n >= 1 && n <= values.size()) {
                out += values.at(n - 1);
                ++i;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

QString RawResString(int id) {
    const TextTable& table = ProgramTextTable();
    return table.Contains(id) ? table.At(id) : QString();
}

QSet<int> RequestedTextIds() {
    QMutexLocker lock(&requestedMutex);
    return Requested();
}
