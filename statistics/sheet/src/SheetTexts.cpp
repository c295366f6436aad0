/*
 * Keeps the spreadsheet's own texts as German and English pairs in one table and picks from it by
 * id. The id is used directly as the index, so the table and the SheetTextId enum have to change
 * together. Texts come back with their %1, %2 markers still in place; the caller fills them in
 * with arg().
 */
#include "SheetTexts.h"

#include "model/ProgramTexts.h"

#include "model/Codes.h"

namespace {
// The entries are filled by position, German first; swapping the two members would swap the
// languages without any error from the compiler.
struct Pair {
    // Must be UTF-8, since SheetText decodes it as such; the umlauts depend on it.
    const char* german;
    // Needs the same % markers with the same meaning as the German text, because callers pass
    // their arguments without knowing the language. The "&" before a menu's access key may stand
    // at another letter.
    const char* english;
};
// In the order of SheetTextId.
const Pair Texts[] = {
    {"Die Tabelle passt nicht auf das Arbeitsblatt \"%1\": sie reicht bis Zeile %2, Spalte %3; ein "
     "Arbeitsblatt hat höchstens %4 Zeilen und %5 Spalten.",
     "The table does not fit on the worksheet \"%1\": it reaches row %2, column %3; a worksheet has at "
     "most %4 rows and %5 columns."},
    {"Der Bereich von Zeile %1, Spalte %2 bis Zeile %3, Spalte %4 liegt nicht auf dem Arbeitsblatt \"%5\".",
     "The range from row %1, column %2 to row %3, column %4 does not lie on the worksheet \"%5\"."},
    {"\"%1\" ist kein Tabellenblatt.", "\"%1\" is not a worksheet."},
    {"\"%1\" ist kein Diagrammblatt.", "\"%1\" is not a chart sheet."},
    {"Die Arbeitsmappe ist geschlossen.", "The workbook has been closed."},
    {"Statistik", "Statistics"},
    {"&Datei", "&File"},
    {"Arbeitsmappe speichern &unter...", "Save Workbook &As..."},
    {"In &Tabellenkalkulation öffnen", "&Open in Spreadsheet Program"},
    {"Arbeitsmappe s&chließen", "&Close Workbook"},
    {"&Schließen", "C&lose"},
    {"&Fenster", "&Window"},
    {"Ü&berlappend", "&Cascade"},
    {"&Nebeneinander", "&Tile"},
    {"Arbeitsmappe speichern", "Save Workbook"},
    {"Arbeitsmappe (*.xlsx)|*.xlsx", "Workbook (*.xlsx)|*.xlsx"},
    {"Die Arbeitsmappe konnte nicht gespeichert werden:\n%1", "The workbook could not be saved:\n%1"},
    {"Die Datei %1 konnte nicht in einer Tabellenkalkulation geöffnet werden.",
     "The file %1 could not be opened in a spreadsheet program."},
    {"Die Arbeitsmappe ist gespeichert, aber nicht vollständig:\n%1",
     "The workbook has been saved, but not completely:\n%1"},
    {"Diagramm \"%1\": nur die ersten %2 von %3 Reihen sind gespeichert.",
     "Chart \"%1\": only the first %2 of %3 series have been saved."},
    {"Arbeitsblatt \"%1\", Zelle %2: nur die ersten %3 Zeichen sind gespeichert.",
     "Worksheet \"%1\", cell %2: only the first %3 characters have been saved."},
    {"Diagramm \"%1\": die Tabelle hat keine Reihen; das Blatt ist ohne Diagramm gespeichert.",
     "Chart \"%1\": the table has no series; the sheet has been saved without a chart."},
    {"Für dieses Diagramm enthält die Tabelle keine Daten.", "The table holds no data for this chart."},
    {"&Kopieren", "&Copy"},
    {"Das Diagramm zeigt die ersten %1 von %2 Reihen mit den ersten %3 von %4 Kategorien; die Tabelle "
     "enthält alle.",
     "The chart shows the first %1 of %2 series with the first %3 of %4 categories; the table holds "
     "them all."},
    {"Das Diagramm zeigt die ersten %1 von %2 Reihen; die Tabelle enthält alle.",
     "The chart shows the first %1 of %2 series; the table holds them all."},
    {"Das Diagramm zeigt die ersten %1 von %2 Kategorien; die Tabelle enthält alle.",
     "The chart shows the first %1 of %2 categories; the table holds them all."},
    {"Das Blatt \"%1\" kann nicht angelegt werden: %2", "The sheet \"%1\" cannot be added: %2"},
    {"Das Blatt \"%1\" kann nicht geschrieben werden: %2", "The sheet \"%1\" cannot be written: %2"},
    {"Arbeitsblatt \"%1\", Zelle %2: %3", "Worksheet \"%1\", cell %2: %3"},
    {"Arbeitsblatt \"%1\", Spalte %2: %3", "Worksheet \"%1\", column %2: %3"},
    {"Das Diagramm des Blatts \"%1\" kann nicht angelegt werden.",
     "The chart of the sheet \"%1\" cannot be made."},
    {"Dem Diagramm \"%1\" kann keine Reihe hinzugefügt werden.",
     "A series cannot be added to the chart \"%1\"."},
    {"Die Segmente des Diagramms \"%1\" können nicht eingefärbt werden.",
     "The slices of the chart \"%1\" cannot be coloured."},
};
// SlicesNotColoured has to stay the last id: its value is 33, so 34 pairs are expected. This
// catches a missing or surplus pair but not two in the wrong order, which would show the wrong
// text. A new id goes before it, with its pair at the same place.
static_assert(std::size(Texts) == size_t(SheetTextId::SlicesNotColoured) + 1, "one pair per id");
} // namespace

QString SheetText(SheetTextId id) {
    // WindowTitle, for example, has the value 5 and picks the sixth pair, "Statistik" and
    // "Statistics". The index is not checked, so only real enumerators may be passed.
    const Pair& pair = Texts[size_t(id)];
    // Any language other than English gets the German text.
    return QString::fromUtf8(LanguageOffset() == LanguageOffsetEnglish ? pair.english : pair.german);
}
