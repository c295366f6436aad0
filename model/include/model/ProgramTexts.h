#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

/// A text id that the table does not hold; its message names the id.
class TextMissing : public std::runtime_error {
  public:
    explicit TextMissing(int id);
    int Id() const { return id_; }

  private:
    int id_;
};

/// The numbered texts of the program: German at its id, English at id + 10000.
class TextTable {
  public:
    /// Reads the table's text form: per line an id, a tab and the text in double quotes; blank lines
    /// and lines starting with "#" are skipped. Nothing on a malformed line or an id given twice;
    /// `error` then names the line.
    static std::optional<TextTable> Parse(const QByteArray& data, QString* error = nullptr);

    bool Contains(int id) const { return texts_.contains(id); }
    /// The entry at `id`; throws `TextMissing` when there is none.
    QString At(int id) const;
    /// Every id held, ascending.
    QList<int> Ids() const;

  private:
    QHash<int, QString> texts_;
};

/// The program's own table, read from the embedded resource on first use.
const TextTable& ProgramTextTable();

/// The program's language offset: 0, or 10000 when `TheApplicationInfo` says English.
int LanguageOffset();

/// text(id): the entry at id plus the language offset, read anew at every call. Throws `TextMissing`.
QString ResString(int id);

/// text(id) with "|1", "|2", ... replaced by `values` in one pass, so a value holding "|2" stays as it
/// is.
QString FilledText(int id, const QStringList& values);

/// The entry at `id` without offset, "" when absent: the lookup `ApplicationInfo` reads its icon
/// counts through.
QString RawResString(int id);

/// Every id (without offset) asked of `ResString` so far in this process; tests check them against
/// both languages.
QSet<int> RequestedTextIds();
