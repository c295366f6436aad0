/*
 * Drives the spreadsheet application through one global object: starts it when first needed, makes
 * workbooks from template files, finds their sheets and fills them with tables and chart ranges.
 * The usual path is OpenWorkBook, OpenSheet, then Paste or ChartWizard, and at the end
 * CloseWorkBook or CloseSheet. Most failures are shown to the person through the prompt and come
 * back as null or false, so callers test the result and need no message of their own.
 */
#include "sheet/XLAccess.h"

#include "SheetTexts.h"

#include "windows/Prompt.h"

#include "model/Codes.h"
#include "model/MyDebug.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QFileInfo>

std::unique_ptr<XLAccess> TheXLAccess;

// Takes ownership and ties the object's life to the program's: the end handler empties the global,
// and the destructor then quits the application.
void InstallXLAccess(ProgramObjects& objects, std::unique_ptr<XLAccess> access) {
    TheXLAccess = std::move(access);
    objects.OnEnd([] { TheXLAccess.reset(); });
}

namespace {
void Log(const QString& text) {
    if (TheDebug) TheDebug->myLog(text);
}

// Null for a null sheet as well as for other kinds. The kind is tested first because the static
// cast checks nothing itself.
std::shared_ptr<Worksheet> AsWorksheet(const SheetRef& sheet) {
    return sheet && sheet->SheetKind() == Sheet::WorksheetKind ? std::static_pointer_cast<Worksheet>(sheet)
                                                               : nullptr;
}
} // namespace

XLAccess::XLAccess(Prompt& prompt, SheetStarter starter)
    : prompt_(prompt), starter_(std::move(starter)), trace_("XLAccess") {
    // An empty starter would throw when called, so OpenApplication can count on having one.
    if (!starter_) starter_ = [] { return std::make_shared<SheetApplication>(); };
}

XLAccess::~XLAccess() {
    if (IsApplicationAlive()) application_->Quit();
    application_.reset();
}

bool XLAccess::IsApplicationAlive() const {
    // The pointer can outlive the running application, so both are asked.
    return application_ && application_->IsAlive();
}

void XLAccess::Report(int textId) {
    ReportText(ResString(textId));
}

void XLAccess::ReportText(const QString& text) {
    prompt_.MsgBox(text, BoxOKOnly + BoxCritical, ResString(2000));
}

void XLAccess::Visible(bool bV) {
    if (application_) application_->SetVisible(bV);
}

bool XLAccess::Visible() const {
    return application_ && application_->Visible();
}

void XLAccess::WindowState(int nState) {
    // Indexed by nState: the order here has to match the State constants, and the range test must
    // come before the lookup.
    static const int states[] = {SheetStateNormal, SheetStateMinimized, SheetStateMaximized};
    if (!application_ || nState < StateNormal || nState > StateMaximized) return;
    application_->SetWindowState(states[nState]);
}

int XLAccess::WindowState() const {
    const int state = application_ ? application_->WindowState() : 0;
    if (state == SheetStateNormal) return StateNormal;
    if (state == SheetStateMaximized) return StateMaximized;
    // Whatever is neither normal nor maximized reads as minimized.
    return StateMinimized;
}

// Does nothing while the application runs. A starter that throws, returns null or yields an
// application that is not alive ends the same way: the pointer is dropped and one message is
// shown.
void XLAccess::OpenApplication() {
    if (IsApplicationAlive()) return;
    try {
        application_ = starter_();
    } catch (const std::exception& e) {
        Log(QStringLiteral("the spreadsheet could not start: ") + QString::fromUtf8(e.what()));
        application_.reset();
    }
    if (!IsApplicationAlive()) {
        application_.reset();
        Report(2201);
    }
}

WorkbookRef XLAccess::OpenWorkBook(QString& sPathName, const QString& sFileName) {
    if (!IsApplicationAlive()) OpenApplication();
    // Changes the caller's string: "data" becomes "data/" and stays so even if opening fails. An
    // empty path is left alone, so that the file name is not turned into one at the root.
    if (!sPathName.isEmpty() && !sPathName.endsWith(u'/') && !sPathName.endsWith(u'\\')) sPathName += u'/';
    // OpenApplication has already reported why the start failed; this second message tells that
    // the workbook is not there.
    if (!IsApplicationAlive()) {
        Report(2202);
        return nullptr;
    }
    // Every file counts as a template: each call makes a new workbook, and no workbook the person
    // may have edited is ever reused or discarded.
    QString error;
    // Folders from settings written elsewhere may use "\" as their separator.
    const QString fileName = QString(sPathName + sFileName).replace(u'\\', u'/');
    const std::optional<SheetTemplate> tmpl = SheetTemplate::Read(fileName, &error);
    if (!tmpl) {
        Log(QStringLiteral("workbook not opened: ") + error);
        // The reason names the file and its fault; shown as it stands, beneath the fixed text.
        prompt_.MsgBoxDetail(ResString(2202), ResString(7580) + u'\n' + DisplayText(error),
                             BoxOKOnly + BoxCritical, ResString(2000));
        return nullptr;
    }
    WorkbookRef workbook = application_->AddWorkbook(
        QFileInfo(sFileName).completeBaseName(), tmpl->InLanguage(LanguageOffset() == LanguageOffsetEnglish));
    if (!workbook) {
        Log(QStringLiteral("workbook not opened: the spreadsheet application has ended"));
        Report(2202);
    }
    return workbook;
}

void XLAccess::CloseWorkBook(WorkbookRef& xlWorkbook, bool /*bSave*/) {
    // A workbook made from a template has no file to save to; the window offers saving it.
    if (xlWorkbook) xlWorkbook->Close();
    // The caller's reference is emptied even when it was already null.
    xlWorkbook.reset();
}

// A null or closed workbook gives null without a message; only a missing sheet is reported.
SheetRef XLAccess::OpenSheet(const WorkbookRef& xlWorkbook, const QString& sSheetName) {
    if (!xlWorkbook || !xlWorkbook->IsOpen()) return nullptr;
    SheetRef sheet = xlWorkbook->FindSheet(sSheetName);
    if (!sheet) {
        Log(QStringLiteral("workbook %1 has no sheet \"%2\"").arg(xlWorkbook->Name(), sSheetName));
        Report(2203);
    }
    return sheet;
}

void XLAccess::CloseSheet(SheetRef& xlSheet, bool bSave) {
    if (xlSheet) {
        // Closes the whole workbook, not just this sheet. The parent is a local reference, so a
        // WorkbookRef the caller holds is not emptied.
        WorkbookRef parent = xlSheet->Parent();
        CloseWorkBook(parent, bSave);
    }
    xlSheet.reset();
}

QString XLAccess::PasteText(const QVariant& Data, std::optional<int> Direction) {
    if (Data.typeId() != QMetaType::QVariantList && Data.typeId() != QMetaType::QStringList)
        return Data.toString();
    // Without a direction the elements run across columns; any value other than 1 runs them down
    // rows.
    const QString end = Direction.value_or(1) == 1 ? NextColumn() : NextRow();
    QString text;
    for (const QVariant& element : Data.toList())
        text += element.toString() + end;
    return text;
}

// Shared gate of both Paste methods: returns the worksheet when the table fits, otherwise reports
// the first obstacle and returns null. The null test has to precede the kind test, whose message
// reads the sheet's name.
std::shared_ptr<Worksheet> XLAccess::PasteTarget(const SheetRef& xlSheet, int Column, int Row,
                                                 const TableSize& size) {
    const std::shared_ptr<Worksheet> sheet = AsWorksheet(xlSheet);
    if (!xlSheet || !xlSheet->Parent()) {
        ReportText(SheetText(SheetTextId::WorkbookClosed));
        return nullptr;
    }
    if (!sheet) {
        ReportText(SheetText(SheetTextId::NotAWorksheet).arg(xlSheet->Name()));
        return nullptr;
    }
    // Filled by TableFits, so the message can say how far the table would have reached.
    int64_t lastRow = 0, lastColumn = 0;
    if (!Worksheet::TableFits(Row, Column, size, lastRow, lastColumn)) {
        ReportText(SheetText(SheetTextId::TableTooLarge)
                       .arg(sheet->Name())
                       .arg(lastRow)
                       .arg(lastColumn)
                       .arg(SheetMaxRows)
                       .arg(SheetMaxColumns));
        return nullptr;
    }
    return sheet;
}

bool XLAccess::Paste(const SheetRef& xlSheet, int Column, int Row, const QVariant& Data,
                     std::optional<int> Direction) {
    // Settled before the data is turned into text. PasteTarget fails on these same conditions, so
    // it is called here for its message and the result is false.
    if (!xlSheet || !xlSheet->Parent() || !AsWorksheet(xlSheet))
        return PasteTarget(xlSheet, Column, Row, {}) != nullptr;
    const QString text = PasteText(Data, Direction);
    // The size is measured on the finished text, the same text that is pasted.
    const std::shared_ptr<Worksheet> sheet = PasteTarget(xlSheet, Column, Row, MeasureTable(text));
    return sheet && sheet->Paste(Row, Column, text);
}

bool XLAccess::Paste(const SheetRef& xlSheet, int Column, int Row, const CellTable& Table) {
    const std::shared_ptr<Worksheet> sheet = PasteTarget(xlSheet, Column, Row, Table.Size());
    return sheet && sheet->Put(Row, Column, Table);
}

bool XLAccess::ChartWizard(const SheetRef& chartSheet, const SheetRef& dataSheet, int row1, int column1,
                           int row2, int column2) {
    if (!chartSheet || !chartSheet->Parent() || !dataSheet || !dataSheet->Parent()) {
        ReportText(SheetText(SheetTextId::WorkbookClosed));
        return false;
    }
    const std::shared_ptr<Worksheet> data = AsWorksheet(dataSheet);
    if (!data) {
        ReportText(SheetText(SheetTextId::NotAWorksheet).arg(dataSheet->Name()));
        return false;
    }
    // The chart must stand in the same workbook as its data; a chart sheet from another workbook
    // gets the same message as a sheet of the wrong kind.
    if (chartSheet->SheetKind() != Sheet::ChartKind || chartSheet->Parent() != dataSheet->Parent()) {
        ReportText(SheetText(SheetTextId::NotAChartSheet).arg(chartSheet->Name()));
        return false;
    }
    const CellRange range = data->Range(row1, column1, row2, column2);
    if (!range.IsValid()) {
        ReportText(SheetText(SheetTextId::RangeOffSheet)
                       .arg(range.top)
                       .arg(range.left)
                       .arg(range.bottom)
                       .arg(range.right)
                       .arg(data->Name()));
        return false;
    }
    // The cast relies on the kind test above.
    return std::static_pointer_cast<ChartSheet>(chartSheet)->ChartWizard(range);
}
