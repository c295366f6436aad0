// Workbooks written as .xlsx and read back by unpacking the file: sheets in order, cells typed as
// the layer holds them, native charts over the ranges their sheets point at, and the failures.
#include "SheetDoubles.h"

#include "sheet/XLAccess.h"
#include "sheet/XlsxExport.h"

#include "model/ProgramTexts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString Data = QStringLiteral("Bearbeitete Vorgänge");

// One member of a zip file, through the unzip program; "" when it is not there.
QByteArray Member(const QString& zip, const QString& member) {
    QProcess unzip;
    // unzip reads a member's name as a pattern: "[Content_Types].xml" needs its brackets escaped.
    QString pattern = member;
    pattern.replace(u'[', QStringLiteral("\\[")).replace(u']', QStringLiteral("\\]"));
    unzip.start(QStringLiteral(UNZIP_PROGRAM), {QStringLiteral("-p"), zip, pattern});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

QStringList Members(const QString& zip) {
    QProcess unzip;
    unzip.start(QStringLiteral(UNZIP_PROGRAM), {QStringLiteral("-Z1"), zip});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList All(const QByteArray& xml, const char* pattern) {
    QStringList found;
    auto it = QRegularExpression(QLatin1String(pattern)).globalMatch(QString::fromUtf8(xml));
    while (it.hasNext())
        found.append(it.next().captured(1));
    return found;
}

// The formulas a chart's series refer to, per chart file, in file order.
QList<QStringList> ChartFormulas(const QString& zip) {
    QList<QStringList> charts;
    for (const QString& member : Members(zip))
        if (member.startsWith(QLatin1String("xl/charts/chart")))
            charts.append(All(Member(zip, member), "<c:f>([^<]*)</c:f>"));
    return charts;
}

// The XML parts of the file that a reader cannot parse, each with the reason; none for a sound file.
QStringList BrokenParts(const QString& zip) {
    QStringList broken;
    const QStringList members = Members(zip);
    EXPECT_FALSE(members.isEmpty());
    for (const QString& member : members) {
        if (!member.endsWith(u".xml") && !member.endsWith(u".rels")) continue;
        QXmlStreamReader reader(Member(zip, member));
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError()) broken << member + QStringLiteral(": ") + reader.errorString();
    }
    return broken;
}

// The texts of the elements named `element` in a part, as an XML reader gives them.
QStringList Texts(const QByteArray& xml, const QString& element) {
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.qualifiedName() == element)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return texts;
}

class XlsxExportTest : public ::testing::Test {
  protected:
    WorkbookRef Open(const QString& file) {
        QString folder = templates.Path();
        return xl.OpenWorkBook(folder, file);
    }
    SheetRef Sheet(const WorkbookRef& workbook, const char* name) {
        return xl.OpenSheet(workbook, QString::fromUtf8(name));
    }
    QString Target(const char* name) const { return out.filePath(QLatin1String(name)); }

    TemplateFolder templates;
    RecordingPrompt prompt;
    XLAccess xl{prompt};
    QTemporaryDir out;
};

TEST_F(XlsxExportTest, AWorkbookReadsBackWithItsSheetsCellsAndChartRanges) {
    WorkbookRef workbook = Open(QStringLiteral("WorkstepAgent.xlt"));
    SheetRef data = Sheet(workbook, "Bearbeitete Vorgänge");
    // The table starts at B2, as with FirstRow 2 and FirstColumn 2.
    ASSERT_TRUE(xl.Paste(data, 2, 2,
                         QStringLiteral("Bearbeiter\tSchritt 1\tSchritt 2\tLetzter Bearbeiter\t\r"
                                        "=SUM(A1)\t1\t0\t1\t\r"
                                        "0815\t0\t-2\t0\t\r")));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Bearbeiter Diagramm"), data, 2, 2, 4, 4));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Bearbeitungsschritte Diagramm"), data, 4, 5, 2, 2));

    QString error;
    QStringList warnings;
    const QString file = Target("WorkstepAgent1.xlsx");
    ASSERT_TRUE(WriteXlsx(*workbook, file, &error, &warnings)) << error.toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

    EXPECT_EQ(All(Member(file, "xl/workbook.xml"), "<sheet name=\"([^\"]*)\""),
              QStringList({Data, "Bearbeiter Diagramm", "Bearbeitungsschritte Diagramm"}));

    const QByteArray sheet = Member(file, "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(sheet.contains("<f>")) << "no cell is a formula";
    // Numbers are numbers; names, "=SUM(A1)" and "0815" are shared strings.
    EXPECT_EQ(All(sheet, "<c r=\"([A-Z]+[0-9]+)\" t=\"s\""),
              QStringList({"B2", "C2", "D2", "E2", "B3", "B4"}));
    EXPECT_EQ(All(sheet, "<c r=\"[A-Z]+[0-9]+\"(?: s=\"[0-9]+\")?><v>(-?[0-9]+)</v>"),
              QStringList({"1", "0", "1", "0", "-2", "0"}));
    const QStringList strings = All(Member(file, "xl/sharedStrings.xml"), "<t[^>]*>([^<]*)</t>");
    EXPECT_TRUE(strings.contains("=SUM(A1)"));
    EXPECT_TRUE(strings.contains("0815"));

    const QString q = QStringLiteral("'Bearbeitete Vorgänge'!");
    const QList<QStringList> charts = ChartFormulas(file);
    ASSERT_EQ(charts.size(), 2);
    // Series in columns: categories down B, one series per step column.
    EXPECT_EQ(charts[0], QStringList({q + "$C$2", q + "$B$3:$B$4", q + "$C$3:$C$4", q + "$D$2",
                                      q + "$B$3:$B$4", q + "$D$3:$D$4"}));
    // Series in rows: categories along row 2 with the last-agent column, one series per agent.
    EXPECT_EQ(charts[1], QStringList({q + "$B$3", q + "$C$2:$E$2", q + "$C$3:$E$3", q + "$B$4",
                                      q + "$C$2:$E$2", q + "$C$4:$E$4"}));
    const QByteArray stacked = Member(file, "xl/charts/chart1.xml");
    EXPECT_TRUE(stacked.contains("<c:grouping val=\"stacked\"/>"));
    EXPECT_TRUE(stacked.contains("Schritte je Bearbeiter nach Bearbeitungsschritt"));
}

TEST_F(XlsxExportTest, TheAxisTitlesOfABarChartStayWithTheirAxes) {
    WorkbookRef workbook = Open(QStringLiteral("SingleOneAgent.xlt"));
    SheetRef data = Sheet(workbook, "Bearbeitete Vorgänge");
    ASSERT_TRUE(xl.Paste(data, 1, 1, QStringLiteral("Bearbeiter\tX\tY\t\rB\t2\t1\t\r")));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Kreisdiagramm"), data, 1, 1, 2, 3));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Balkendiagramm"), data, 1, 1, 2, 3));
    const QString file = Target("bars.xlsx");
    ASSERT_TRUE(WriteXlsx(*workbook, file));
    QByteArray bars;
    for (const QString& member : Members(file))
        if (member.startsWith(QLatin1String("xl/charts/")) && Member(file, member).contains("<c:barChart>"))
            bars = Member(file, member);
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_TRUE(bars.contains("<c:barDir val=\"bar\"/>"));
    const QString xml = QString::fromUtf8(bars);
    const QString categoryAxis = xml.mid(xml.indexOf(u"<c:catAx>"));
    const QString valueAxis = xml.mid(xml.indexOf(u"<c:valAx>"));
    EXPECT_TRUE(categoryAxis.left(categoryAxis.indexOf(u"</c:catAx>")).contains(u"Aufgabe"));
    EXPECT_TRUE(valueAxis.left(valueAxis.indexOf(u"</c:valAx>")).contains(u"Anzahl Schritte"));
}

// A chart without series (an empty table, or one without counts) cannot be drawn; its sheet says so
// instead of being a chart sheet without a chart, and the save warns.
TEST_F(XlsxExportTest, AChartWithoutSeriesBecomesANoteAndAWarning) {
    WorkbookRef workbook = Open(QStringLiteral("WorkstepAgent.xlt"));
    SheetRef data = Sheet(workbook, "Bearbeitete Vorgänge");
    ASSERT_TRUE(xl.Paste(data, 1, 1, QStringLiteral("Bearbeiter\tLetzter Bearbeiter\t\r")));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Bearbeiter Diagramm"), data, 1, 1, 1, 1));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Bearbeitungsschritte Diagramm"), data, 1, 1, 1, 2));
    const QString file = Target("empty.xlsx");
    QString error;
    QStringList warnings;
    ASSERT_TRUE(WriteXlsx(*workbook, file, &error, &warnings)) << error.toStdString();
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(u"Bearbeiter Diagramm"));
    EXPECT_TRUE(warnings[1].contains(u"Bearbeitungsschritte Diagramm"));
    EXPECT_EQ(All(Member(file, "xl/workbook.xml"), "<sheet name=\"([^\"]*)\""),
              QStringList({Data, "Bearbeiter Diagramm", "Bearbeitungsschritte Diagramm"}));
    EXPECT_TRUE(BrokenParts(file).isEmpty()) << BrokenParts(file).join(u'\n').toStdString();
    const QStringList members = Members(file);
    EXPECT_TRUE(ChartFormulas(file).isEmpty());
    for (const QString& member : members)
        EXPECT_FALSE(member.startsWith(u"xl/chartsheets/"))
            << member.toStdString() << ": a chart sheet needs its chart";
    EXPECT_TRUE(Texts(Member(file, "xl/sharedStrings.xml"), "t")
                    .contains(u"Für dieses Diagramm enthält die Tabelle keine Daten."));

    // A chart that has series keeps its chart sheet, and that sheet its drawing.
    ASSERT_TRUE(
        xl.Paste(data, 1, 1, QStringLiteral("Bearbeiter\tSchritt 1\tLetzter Bearbeiter\t\rA\t1\t1\t\r")));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Bearbeiter Diagramm"), data, 1, 1, 2, 2));
    ASSERT_TRUE(WriteXlsx(*workbook, file, &error, &warnings)) << error.toStdString();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(BrokenParts(file).isEmpty());
    int chartSheets = 0;
    for (const QString& member : Members(file))
        if (member.startsWith(u"xl/chartsheets/sheet")) {
            ++chartSheets;
            EXPECT_TRUE(Member(file, member).contains("<drawing r:id=")) << member.toStdString();
        }
    EXPECT_EQ(chartSheets, 1);
}

// Names with control characters and the non-characters U+FFFE and U+FFFF: every part of the file
// stays well-formed, cells keep the characters by their codes, names and titles lose them.
TEST_F(XlsxExportTest, EveryPartStaysWellFormedWhateverTheNamesHold) {
    WorkbookRef workbook = Open(QStringLiteral("AgentMatrix.xlt"));
    SheetRef data = Sheet(workbook, "Bearbeitete Vorgänge");
    const QString a = QStringLiteral("Anna\x01 Adler\x1f");
    const QString b = QStringLiteral("Bernd") + QChar(0xFFFE) + QStringLiteral("Berg") + QChar(0xFFFF);
    const QString c = QStringLiteral("_x0041_ \x0b Carl");
    auto& sheet = static_cast<Worksheet&>(*data);
    const QStringList names{a, b, c};
    ASSERT_TRUE(sheet.SetCell(1, 1, QStringLiteral("von\\nach")));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sheet.SetCell(1, i + 2, names[i]));
        ASSERT_TRUE(sheet.SetCell(i + 2, 1, names[i]));
        for (int j = 0; j < 3; ++j)
            ASSERT_TRUE(sheet.SetCell(i + 2, j + 2, int64_t(i + j)));
    }
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Balkendiagramm"), data, 1, 1, 4, 4));
    const QString file = Target("control.xlsx");
    QString error;
    QStringList warnings;
    ASSERT_TRUE(WriteXlsx(*workbook, file, &error, &warnings)) << error.toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(BrokenParts(file).isEmpty()) << BrokenParts(file).join(u'\n').toStdString();
    const QStringList strings = Texts(Member(file, "xl/sharedStrings.xml"), "t");
    EXPECT_TRUE(strings.contains(u"Anna_x0001_ Adler_x001F_")) << strings.join(u'|').toStdString();
    EXPECT_TRUE(strings.contains(u"Bernd_xFFFE_Berg_xFFFF_")) << strings.join(u'|').toStdString();
    EXPECT_TRUE(strings.contains(u"_x005F_x0041_ _x000B_ Carl")) << strings.join(u'|').toStdString();
    // The chart's caches hold the same texts as the cells.
    const QStringList cached = Texts(Member(file, "xl/charts/chart1.xml"), "c:v");
    EXPECT_TRUE(cached.contains(u"Anna_x0001_ Adler_x001F_")) << cached.join(u'|').toStdString();

    // A sheet whose name holds such characters (no template can give one; a workbook made
    // another way might): the name loses them, and the charts still find the sheet.
    SheetTemplate odd;
    odd.sheets.push_back({QStringLiteral("Daten\x02"), Sheet::WorksheetKind, {}});
    SheetTemplate::SheetDesign chart;
    chart.name = QStringLiteral("Bild") + QChar(0xFFFF);
    chart.kind = Sheet::ChartKind;
    chart.chart.title = QStringLiteral("Titel\x03");
    odd.sheets.push_back(chart);
    SheetApplication application;
    auto made = application.AddWorkbook(QStringLiteral("Odd"), odd);
    ASSERT_TRUE(static_cast<Worksheet&>(*made->Sheets()[0]).Paste(1, 1, QStringLiteral("x\ta\t\ry\t1\t\r")));
    ASSERT_TRUE(static_cast<ChartSheet&>(*made->Sheets()[1])
                    .ChartWizard(static_cast<Worksheet&>(*made->Sheets()[0]).Range(1, 1, 2, 2)));
    const QString oddFile = Target("odd.xlsx");
    ASSERT_TRUE(WriteXlsx(*made, oddFile, &error)) << error.toStdString();
    EXPECT_TRUE(BrokenParts(oddFile).isEmpty()) << BrokenParts(oddFile).join(u'\n').toStdString();
    EXPECT_EQ(All(Member(oddFile, "xl/workbook.xml"), "<sheet name=\"([^\"]*)\""),
              QStringList({"Daten_", "Bild_"}));
    EXPECT_EQ(ChartFormulas(oddFile).value(0), QStringList({"Daten_!$B$1", "Daten_!$A$2", "Daten_!$B$2"}));
}

// Each used column is as wide as its longest cell, within bounds.
TEST_F(XlsxExportTest, ColumnsAreAsWideAsTheirContents) {
    WorkbookRef workbook = Open(QStringLiteral("TaskMatrix.xlt"));
    ASSERT_TRUE(xl.Paste(Sheet(workbook, "Bearbeitete Vorgänge"), 1, 1,
                         QStringLiteral("von\\nach\tBestellanforderung prüfen\t\rX\t12\t\r") +
                             QString(200, u'w') + QStringLiteral("\t1\t\r")));
    const QString file = Target("widths.xlsx");
    ASSERT_TRUE(WriteXlsx(*workbook, file));
    const QByteArray sheet = Member(file, "xl/worksheets/sheet1.xml");
    const QStringList widths = All(sheet, "<col min=\"[0-9]+\" max=\"[0-9]+\" width=\"([0-9.]+)\"");
    ASSERT_EQ(widths.size(), 2) << sheet.toStdString();
    EXPECT_GE(widths[0].toDouble(), 60) << "capped, but wide";
    EXPECT_LE(widths[0].toDouble(), 81);
    EXPECT_GE(widths[1].toDouble(), 25) << "\"Bestellanforderung prüfen\" fits";
    EXPECT_LE(widths[1].toDouble(), 30);
}

TEST_F(XlsxExportTest, WhatAFileCannotHoldIsLeftOutWithAWarning) {
    WorkbookRef workbook = Open(QStringLiteral("AgentMatrix.xlt"));
    SheetRef data = Sheet(workbook, "Bearbeitete Vorgänge");
    QString table = QStringLiteral("von\\nach\tA\t\r");
    const int rows = XlsxMaxSeriesPerChart + 45;
    for (int i = 1; i <= rows; ++i)
        table += QStringLiteral("E%1\t%1\t\r").arg(i);
    ASSERT_TRUE(xl.Paste(data, 1, 1, table));
    const QString longName(40000, u'x');
    static_cast<Worksheet&>(*data).SetCell(rows + 5, 1, longName);
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Balkendiagramm"), data, 1, 1, rows + 1, 2));

    const QString file = Target("many.xlsx");
    QString error;
    QStringList warnings;
    ASSERT_TRUE(WriteXlsx(*workbook, file, &error, &warnings)) << error.toStdString();
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.join(u'\n').contains(QString::number(rows)));
    EXPECT_EQ(Member(file, "xl/charts/chart1.xml").count("<c:ser>"), XlsxMaxSeriesPerChart);
    EXPECT_TRUE(Member(file, "xl/sharedStrings.xml").contains(QByteArray(32767, 'x')));
    EXPECT_FALSE(Member(file, "xl/sharedStrings.xml").contains(QByteArray(32768, 'x')));
}

TEST_F(XlsxExportTest, AFileAppearsWholeOrNotAtAll) {
    WorkbookRef workbook = Open(QStringLiteral("TaskMatrix.xlt"));
    ASSERT_TRUE(xl.Paste(Sheet(workbook, "Bearbeitete Vorgänge"), 1, 1, QStringLiteral("a\t1\t\r")));

    // An older file of the name is replaced as a whole.
    const QString file = Target("replaced.xlsx");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    ASSERT_TRUE(WriteXlsx(*workbook, file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(2) == "PK");

    struct Case {
        const char* name;
        QString fileName;
    };
    QDir(out.path()).mkdir(QStringLiteral("a folder.xlsx"));
    const Case cases[] = {
        {"folder missing", Target("missing/x.xlsx")},
        {"a folder in the way", Target("a folder.xlsx")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(WriteXlsx(*workbook, c.fileName, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(c.fileName)) << c.name << ": " << error.toStdString();
    }
    EXPECT_TRUE(QFileInfo(Target("a folder.xlsx")).isDir());
    // Nothing half-written is left behind.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a folder.xlsx", "replaced.xlsx"}));
}
} // namespace

// A legend of more entries than a chart leaves room for is left out (the names stand in the data
// sheet); a long one sits below the plot, a short one beside it. Names side by side stand upright.
TEST_F(XlsxExportTest, ALegendGoesBelowWhenLongAndIsLeftOutWhenItWouldHideThePlot) {
    struct Case {
        int series;
        const char* legend; // the position, or "" for none
    };
    const Case cases[] = {
        {3, "r"}, {20, "b"}, {int(XlsxMaxLegendEntries), "b"}, {int(XlsxMaxLegendEntries) + 1, ""}};
    for (const Case& c : cases) {
        WorkbookRef workbook = Open(QStringLiteral("AgentMatrix.xlt"));
        SheetRef data = Sheet(workbook, "Bearbeitete Vorgänge");
        QString table = QStringLiteral("von\\nach\t");
        for (int i = 1; i <= c.series; ++i)
            table += QStringLiteral("Bearbeiter %1/Einkauf/Firma/DE\t").arg(i);
        table += u'\r';
        for (int i = 1; i <= c.series; ++i) {
            table += QStringLiteral("Bearbeiter %1/Einkauf/Firma/DE\t").arg(i);
            for (int j = 1; j <= c.series; ++j)
                table += QString::number((i * j) % 5) + u'\t';
            table += u'\r';
        }
        ASSERT_TRUE(xl.Paste(data, 1, 1, table));
        ASSERT_TRUE(
            xl.ChartWizard(Sheet(workbook, "Balkendiagramm"), data, 1, 1, c.series + 1, c.series + 1));
        const QString file = Target("legend.xlsx");
        ASSERT_TRUE(WriteXlsx(*workbook, file));
        const QByteArray chart = Member(file, "xl/charts/chart1.xml");
        const QStringList position = All(chart, "<c:legendPos val=\"(\\w+)\"/>");
        EXPECT_EQ(position.value(0), QLatin1String(c.legend)) << c.series;
        EXPECT_EQ(chart.contains("<c:legend>"), *c.legend != 0) << c.series;
        if (c.series > 12) {
            EXPECT_TRUE(chart.contains("rot=\"-5400000\"")) << c.series;
        }
        xl.CloseWorkBook(workbook, false);
    }
}

namespace {
QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Files larger than `bytes` cannot be written while it lives: a disk that fills up, as the process
// sees it (a write past the limit fails with EFBIG).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*signal_)(int) = nullptr;
};
} // namespace

// A target that cannot take the workbook is refused with the reason; an older file stays as it was
// to the byte, and nothing half-written is left beside it.
TEST_F(XlsxExportTest, ATargetThatCannotTakeTheWorkbookIsRefusedWithItsReason) {
    WorkbookRef workbook = Open(QStringLiteral("TaskMatrix.xlt"));
    SheetRef data = Sheet(workbook, "Bearbeitete Vorgänge");
    // Enough numbers that the file cannot stay below a few kilobytes.
    QString table;
    for (int r = 1; r <= 60; ++r) {
        for (int c = 1; c <= 60; ++c)
            table += QString::number((r * 7919 + c * 104729) % 1000003) + u'\t';
        table += u'\r';
    }
    ASSERT_TRUE(xl.Paste(data, 1, 1, table));

    const QByteArray older = "an older file, to be kept as it is";
    auto olderFile = [&](const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    };
    QDir root(out.path());
    struct Case {
        const char* name;
        QString folder;
        QString reason;                      // what the message must hold beside the name
        std::function<void(QString&)> write; // the write with what it needs around it; none: as it is
        bool olderFileThere;
    };
    root.mkpath(QStringLiteral("folder/target.xlsx"));
    root.mkpath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(out.filePath(QStringLiteral("fifo/target.xlsx"))).constData(), 0600),
              0);
    for (const char* folder : {"full", "readonly"}) {
        root.mkpath(QLatin1String(folder));
        olderFile(out.filePath(QLatin1String(folder) + QStringLiteral("/target.xlsx")));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(out.filePath(QStringLiteral("readonly"))).constData(), 0555), 0);
    const bool superuser = ::geteuid() == 0; // writes into any folder
    const QString full = out.filePath(QStringLiteral("full/target.xlsx"));
    const Case cases[] = {
        {"a folder",
         "folder",
         ResString(7560).replace(QStringLiteral("|1"), out.filePath("folder/target.xlsx")),
         {},
         false},
        {"a FIFO",
         "fifo",
         ResString(7561).replace(QStringLiteral("|1"), out.filePath("fifo/target.xlsx")),
         {},
         false},
        {"a disk that is full", "full", SystemText(EFBIG),
         [&](QString& error) {
             FileSizeLimit limit(4096);
             EXPECT_FALSE(WriteXlsx(*workbook, full, &error));
         },
         true},
        {"a disk that runs full as the file is packed", "full", SystemText(ENOSPC),
         [&](QString& error) {
             InjectXlsxCloseError(ENOSPC);
             EXPECT_FALSE(WriteXlsx(*workbook, full, &error));
             InjectXlsxCloseError(0);
         },
         true},
        {"a read-only folder", "readonly", SystemText(EACCES), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder == u"readonly" && superuser) continue;
        const QString file = out.filePath(c.folder + QStringLiteral("/target.xlsx"));
        QString error;
        if (c.write)
            c.write(error);
        else
            EXPECT_FALSE(WriteXlsx(*workbook, file, &error));
        EXPECT_TRUE(error.startsWith(file)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString() << " lacks " << c.reason.toStdString();
        // The system's reason, not the name of the writer's step.
        EXPECT_FALSE(error.contains(QStringLiteral("Zip"), Qt::CaseInsensitive)) << error.toStdString();
        if (c.olderFileThere) {
            EXPECT_EQ(Bytes(file), older);
        }
        const QFileInfo info(file);
        EXPECT_TRUE(c.folder != u"folder" || info.isDir());
        EXPECT_TRUE(c.folder != u"fifo" || (info.exists() && !info.isFile()));
        EXPECT_EQ(QDir(out.filePath(c.folder))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"target.xlsx"}));
    }
    ::chmod(QFile::encodeName(out.filePath(QStringLiteral("readonly"))).constData(), 0755);

    // With room again, the same file is written and replaces the older one.
    QString error;
    ASSERT_TRUE(WriteXlsx(*workbook, full, &error)) << error.toStdString();
    EXPECT_TRUE(Bytes(full).startsWith("PK"));
}

// A sheet of more cells than the writer holds at once is written a row at a time: the cells read
// back as they are, numbers as numbers and names as texts of their own.
TEST_F(XlsxExportTest, ALargeSheetIsWrittenRowByRowAndReadsBack) {
    WorkbookRef workbook = Open(QStringLiteral("AgentMatrix.xlt"));
    auto data = std::static_pointer_cast<Worksheet>(Sheet(workbook, "Bearbeitete Vorgänge"));
    constexpr int n = 560; // above a quarter of a million cells
    const CellTable table = DiagonalMatrix(n);
    ASSERT_TRUE(xl.Paste(data, 1, 1, table));
    ASSERT_TRUE(xl.ChartWizard(Sheet(workbook, "Balkendiagramm"), data, 1, 1, n + 1, n + 1));
    const QString file = Target("large.xlsx");
    QString error;
    QStringList warnings;
    ASSERT_TRUE(WriteXlsx(*workbook, file, &error, &warnings)) << error.toStdString();
    // The chart holds as many series as a chart can; the warning counts them all.
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.first().contains(QString::number(n))) << warnings.first().toStdString();
    EXPECT_EQ(Member(file, "xl/charts/chart1.xml").count("<c:ser>"), XlsxMaxSeriesPerChart);
    EXPECT_TRUE(BrokenParts(file).isEmpty()) << BrokenParts(file).join(u'\n').toStdString();

    QXmlStreamReader reader(Member(file, "xl/worksheets/sheet1.xml"));
    int64_t cells = 0, sum = 0, zeros = 0;
    QMap<QString, QString> seen; // a few cells by their reference
    const QSet<QString> wanted{"A1", "B1", "A2", "B2", "C2", "C3", "B3", "UO561", "UN561", "UO1"};
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != u"c") continue;
        ++cells;
        const QString ref = reader.attributes().value(QStringLiteral("r")).toString();
        const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        bool number = false;
        const int64_t v = value.toLongLong(&number);
        if (number) {
            sum += v;
            zeros += v == 0;
        }
        if (wanted.contains(ref)) seen.insert(ref, value);
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(cells, int64_t(n + 1) * (n + 1));
    EXPECT_EQ(sum, int64_t(n) * (n + 1) / 2);
    EXPECT_EQ(zeros, int64_t(n) * n - n);
    const QMap<QString, QString> expected{{"A1", "von\\nach"},
                                          {"B1", "Bearbeiter 1"},
                                          {"A2", "Bearbeiter 1"},
                                          {"B2", "1"},
                                          {"C2", "0"},
                                          {"C3", "2"},
                                          {"B3", "0"},
                                          {"UO561", "560"},
                                          {"UN561", "0"},
                                          {"UO1", "Bearbeiter 560"}};
    EXPECT_EQ(seen, expected);
    // Nothing of the writer's own is left beside the file.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"large.xlsx"}));
}
